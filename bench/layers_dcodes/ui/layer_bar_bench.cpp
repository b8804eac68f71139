// The layer bar with 255 loaded layers, on Qt's offscreen platform: one visibility toggle (a
// double click on a row, with the repaint it causes) against a full reset of the bar's rows.
// Counter: `toggle_vs_reset` should stay at or below 1/50 (0.02).
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "platform/HeadlessMessageSink.h"

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

void load_255_layers() {
    static HeadlessMessageSink sink(nullptr);
    set_message_sink(&sink);
    g_verbosity = 0;
    clear_database(true, false);
    for (int l = 1; l <= 255; ++l) {
        EL_PLACE{0, l, 1}.add_region(KIND_PAD, 10);
        ELEMENT_TABLES[0].raise_highest(l);
        add_pad_item(lPOINT(1000 * l, 500 * l));
        LAYER_DESCRIPTORS[l].name.Format("layer%d.gbr", l);
        LAYER_DESCRIPTORS[l].state |= LAYER_VISIBLE;
    }
}

template <class F> double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ToggleAgainstReset(benchmark::State& state) {
    application();
    load_255_layers();
    QMainWindow window;
    auto* bar = new CLayersToolbar(&window);
    window.addDockWidget(Qt::LeftDockWidgetArea, bar);
    install_layer_bar_hooks();
    window.resize(400, 900);
    window.show();
    QApplication::processEvents();
    double toggle = 0, reset = 0;
    int runs = 0;
    for (auto _ : state) {
        toggle += seconds([&] {
            bar->double_click_layer(20, Qt::NoModifier);
            QApplication::processEvents();
        });
        reset += seconds([&] {
            bar->reset_rows();
            QApplication::processEvents();
        });
        ++runs;
    }
    state.counters["toggle_vs_reset"] = runs ? toggle / reset : 0;
    clear_database(true, false);
}
BENCHMARK(BM_ToggleAgainstReset)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
