// The layer bar with 255 loaded layers, on Qt's offscreen platform: one visibility toggle (a
// double click on a row, with the repaint it causes) against a full reset of the bar's rows.
// Counter: `toggle_vs_reset` should stay at or below 1/50 (0.02).
#include "layers_dcodes/ui/CLayersToolbar.h"

#include "bench/layers_dcodes/ui/loaded_layers_ui.h"

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>


namespace {

void BM_ToggleAgainstReset(benchmark::State& state) {
    offscreen_application();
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
        toggle += elapsed_seconds([&] {
            bar->double_click_layer(20, Qt::NoModifier);
            QApplication::processEvents();
        });
        reset += elapsed_seconds([&] {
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
