// The Layers Table with 255 loaded layers, on Qt's offscreen platform: opening it (built, shown
// and painted) against a QTableView over a QStandardItemModel holding the same cells, and one
// setter's row refresh against a full rebuild of the rows. Counters: `open_vs_standard_model`
// should stay at or below 2, `row_refresh_vs_reset` at or below 1/50 (0.02).
//
// Last measured (RelWithDebInfo, a loaded machine): row_refresh_vs_reset 0.002-0.007 (a row
// out of sight: the view repaints nothing), a reset 1.9-3.6 ms. `shown_row_refresh_vs_reset`
// (a row in sight, one setter changing one cell) is held to the same 1/50: 0.07-0.14 while a
// row's refresh was one signal over its 11 cells (Qt 6.4 repaints the whole viewport for a
// range); 0.05-0.08 with one signal per cell; 0.010-0.017 at load 25-27 (a reset 5.6-10.6 ms)
// now that only the cells whose shown value changed are signalled (here the Negative box).
// open_vs_standard_model 0.91-1.05 at the same load.
#include "layers_dcodes/ui/CSetupLayers.h"

#include "bench/layers_dcodes/ui/loaded_layers_ui.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>


namespace {

// The table's cells copied into a standard model, shown the same way.
double open_standard_model(const QAbstractItemModel& source) {
    return elapsed_seconds([&] {
        QStandardItemModel model(source.rowCount(), source.columnCount());
        for (int r = 0; r < source.rowCount(); ++r)
            for (int c = 0; c < source.columnCount(); ++c)
                model.setItem(r, c, new QStandardItem(source.index(r, c).data().toString()));
        QTableView view;
        view.setModel(&model);
        view.resize(900, 600);
        view.show();
        QApplication::processEvents();
        view.grab();
    });
}

void BM_OpenLayersTable(benchmark::State& state) {
    offscreen_application();
    load_255_layers();
    double table = 0, standard = 0;
    int runs = 0;
    for (auto _ : state) {
        table += elapsed_seconds([&] {
            CSetupLayers dialog(CSetupLayers::Services{});
            dialog.resize(900, 600);
            dialog.show();
            QApplication::processEvents();
            dialog.grab();
        });
        CSetupLayers source(CSetupLayers::Services{});
        standard += open_standard_model(*source.table()->model());
        ++runs;
    }
    state.counters["open_vs_standard_model"] = runs ? table / standard : 0;
    clear_database(true, false);
}
BENCHMARK(BM_OpenLayersTable)->Unit(benchmark::kMillisecond)->Iterations(5);

// Delivers what a change posted, then runs the event loop once: one pass of processEvents alone
// leaves events posted while it ran (a reset's relayout and repaint) to the next pass, that is
// to the next timed block; timed with the refresh after it, they made a refresh look 0.08 to
// 0.18 of a reset.
void settle() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

void BM_RowRefreshAgainstReset(benchmark::State& state) {
    offscreen_application();
    load_255_layers();
    CSetupLayers dialog(CSetupLayers::Services{});
    dialog.resize(900, 600);
    dialog.show();
    settle();
    double refresh = 0, shown = 0, reset = 0;
    int runs = 0;
    for (auto _ : state) {
        // Each with the repaint it causes: layer 128's row is out of sight, layer 3's shown.
        refresh += elapsed_seconds([&] {
            LAYER_DESCRIPTORS[128].state ^= LAYER_NEGATIVE;
            dialog.refresh_layer(128);
            settle();
        });
        shown += elapsed_seconds([&] {
            LAYER_DESCRIPTORS[3].state ^= LAYER_NEGATIVE;
            dialog.refresh_layer(3);
            settle();
        });
        reset += elapsed_seconds([&] {
            dialog.rebuild_rows();
            settle();
        });
        ++runs;
    }
    state.counters["row_refresh_vs_reset"] = runs ? refresh / reset : 0;
    state.counters["shown_row_refresh_vs_reset"] = runs ? shown / reset : 0;
    state.counters["reset_ms"] = runs ? reset / runs * 1e3 : 0;
    clear_database(true, false);
}
BENCHMARK(BM_RowRefreshAgainstReset)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
