// The Layers Table with 255 loaded layers, on Qt's offscreen platform: opening it (built, shown
// and painted) against a QTableView over a QStandardItemModel holding the same cells, and one
// setter's row refresh against a full rebuild of the rows. Counters: `open_vs_standard_model`
// should stay at or below 2, `row_refresh_vs_reset` at or below 1/50 (0.02).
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

void BM_RowRefreshAgainstReset(benchmark::State& state) {
    offscreen_application();
    load_255_layers();
    CSetupLayers dialog(CSetupLayers::Services{});
    dialog.resize(900, 600);
    dialog.show();
    QApplication::processEvents();
    double refresh = 0, reset = 0;
    int runs = 0;
    for (auto _ : state) {
        // Each with the repaint it causes.
        refresh += elapsed_seconds([&] {
            LAYER_DESCRIPTORS[128].state ^= LAYER_NEGATIVE;
            dialog.refresh_layer(128);
            QApplication::processEvents();
        });
        reset += elapsed_seconds([&] {
            dialog.rebuild_rows();
            QApplication::processEvents();
        });
        ++runs;
    }
    state.counters["row_refresh_vs_reset"] = runs ? refresh / reset : 0;
    clear_database(true, false);
}
BENCHMARK(BM_RowRefreshAgainstReset)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
