// The D-code list of the pickers with 10,000 D codes: a plain fill against a reload that keeps a
// 5,000-row selection (every other row) and the current row. Target: the reload takes at most
// 1.5 times the plain fill. Qt's offscreen platform; the list is shown in a small window.

#include "database/DCODE_TABLE.h"
#include "layers_dcodes/ui/DC_LIST.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct Fixture {
    int argc = 1;
    char name[8] = "quillon";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<DC_LIST> list;

    Fixture() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        clear_dcode_table();
        APERTURE round;
        round.reset(k_shape_circle);
        for (int n = 10; n < 10010; ++n) {
            round.x = 1000 + n;
            if (!define_dcode(round, n))
                std::abort();
        }
        window = std::make_unique<QWidget>();
        list = std::make_unique<DC_LIST>(window.get(), true);
        window->resize(400, 600);
        window->show();
        QApplication::processEvents();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DcListPlainFill(benchmark::State& state) {
    DC_LIST& list = *fixture().list;
    for (auto _ : state) {
        list.set_redraw(false);
        list.clear_rows();
        list.fill();
        list.set_redraw(true);
        QApplication::processEvents();
    }
    state.counters["rows"] = list.last_row() + 1;
}
BENCHMARK(BM_DcListPlainFill)->Unit(benchmark::kMillisecond);

void BM_DcListReloadKeepingSelection(benchmark::State& state) {
    DC_LIST& list = *fixture().list;
    list.set_redraw(false);
    list.clear_rows();
    list.fill();
    list.set_redraw(true);
    for (auto _ : state) {
        state.PauseTiming();
        list.set_redraw(false);
        for (int row = 0; row <= list.last_row(); row += 2)
            list.set_row_selected(row, true);
        list.set_redraw(true);
        list.ensure_row_visible(5000);
        state.ResumeTiming();
        list.reload(true);
        QApplication::processEvents();
    }
    state.counters["selected"] = static_cast<double>(list.selected_rows().size());
}
BENCHMARK(BM_DcListReloadKeepingSelection)->Unit(benchmark::kMillisecond);

} // namespace
