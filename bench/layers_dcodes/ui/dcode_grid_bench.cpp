// The D Codes setup table with 10,000 D codes of mixed shapes. Targets: the table opens (rows
// filled, shown, one event pass) in at most 2 times what a QTableView takes for a
// QStandardItemModel of the same cells; a sort by any column takes at most 3 times a
// std::stable_sort of the same keys (each cell's sort key read before the clock starts) with
// the same comparison. Qt's offscreen platform.
//
// Last measured (RelWithDebInfo, a loaded machine, CPU time): the grid sorts in its own model
// (a permutation of its rows, each row's keys read once per column) at 1.2 to 2.3 times the
// plain stable sort over the eight columns (0.31-0.54 ms against 0.17-0.40 ms); the sort
// through a QSortFilterProxyModel it replaced took 2.3 ms on the Shape column alone, the
// cheapest proxy sort possible (BM_CheapestProxySortOfTheShapeLetters) 2.2-3.5 ms. The table
// opens in 51 ms against 2,076 ms for the standard model.

#include "database/DCODE_TABLE.h"
#include "layers_dcodes/dcode_grid_cells.h"
#include "layers_dcodes/ui/DC_GRID.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

namespace {

struct Fixture {
    int argc = 1;
    char name[8] = "quillon";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;

    Fixture() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        clear_dcode_table();
        const int shapes[] = {k_shape_circle, k_shape_square, k_shape_rectangle, k_shape_obround,
                              k_shape_octagon};
        for (int n = 10; n < 10010; ++n) {
            APERTURE a;
            a.reset(shapes[n % 5]);
            a.x = 1000 + (n * 7919) % 50000;
            a.y = a.shape == k_shape_rectangle || a.shape == k_shape_obround ? 500 + n % 3000 : 0;
            if (!define_dcode(a, n))
                std::abort();
            DIX_DESC* e = find_dcode(n);
            e->flashes = static_cast<uint32_t>((n * 31) % 97);
            e->traces = static_cast<uint32_t>((n * 17) % 13);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_StandardItemModelTableOpens(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        QWidget window;
        auto* view = new QTableView(&window);
        auto* model = new QStandardItemModel(0, k_dcode_grid_columns, view);
        for (int i = 0; i < g_dcode_table.count; ++i) {
            const DIX_DESC& e = g_dcode_table.entries[g_dcode_table.index[i].slot];
            QList<QStandardItem*> row;
            for (int c = 0; c < k_dcode_grid_columns; ++c)
                row.push_back(
                    new QStandardItem(QString::fromLatin1(dcode_grid_cell(e, c).GetString())));
            model->appendRow(row);
        }
        view->setModel(model);
        view->setSortingEnabled(true);
        window.resize(700, 500);
        view->resize(700, 500);
        window.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StandardItemModelTableOpens)->Unit(benchmark::kMillisecond);

void BM_DcodeGridOpens(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        QWidget window;
        DC_GRID grid(&window, QString());
        grid.set_redraw(false);
        grid.fill();
        grid.set_redraw(true);
        grid.init_columns();
        window.resize(700, 500);
        grid.control()->resize(700, 500);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(grid.last_row());
    }
}
BENCHMARK(BM_DcodeGridOpens)->Unit(benchmark::kMillisecond);

void BM_DcodeGridSorts(benchmark::State& state) {
    fixture();
    QWidget window;
    DC_GRID grid(&window, QString());
    grid.set_redraw(false);
    grid.fill();
    grid.set_redraw(true);
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        grid.control()->sortByColumn(-1, Qt::AscendingOrder);
        grid.model()->sort(-1);
        state.ResumeTiming();
        grid.model()->sort(column, Qt::AscendingOrder);
    }
}
BENCHMARK(BM_DcodeGridSorts)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_StableSortOfTheSameKeys(benchmark::State& state) {
    fixture();
    const int column = static_cast<int>(state.range(0));
    std::vector<CString> cells;
    for (int i = 0; i < g_dcode_table.count; ++i)
        cells.push_back(
            dcode_grid_cell(g_dcode_table.entries[g_dcode_table.index[i].slot], column));
    // The keys read before the clock starts: only the sort is timed.
    std::vector<DCODE_GRID_SORT_KEY> keys;
    for (const CString& c : cells)
        keys.push_back(dcode_grid_sort_key(column, c));
    std::vector<int> order(keys.size());
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return dcode_grid_compare_keys(keys[size_t(a)], keys[size_t(b)]) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_StableSortOfTheSameKeys)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The floor of any sort through a QSortFilterProxyModel: the same 10,000 rows, the proxy's
// lessThan reading one precomputed byte per row (the Shape column's letter), the cheapest
// comparison there is. What this takes beyond BM_StableSortOfTheSameKeys/1 is Qt's own cost
// of a proxy sort (the source indexes it makes per comparison, its mapping and the layout
// change), which no comparison of ours can remove.
class LetterModel : public QAbstractTableModel {
public:
    explicit LetterModel(std::vector<char> letters) : letters_(std::move(letters)) {}
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(letters_.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : k_dcode_grid_columns;
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    char letter(int row) const { return letters_[size_t(row)]; }

private:
    std::vector<char> letters_;
};

class LetterProxy : public QSortFilterProxyModel {
protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const auto* m = static_cast<const LetterModel*>(sourceModel());
        return m->letter(left.row()) < m->letter(right.row());
    }
};

void BM_CheapestProxySortOfTheShapeLetters(benchmark::State& state) {
    fixture();
    std::vector<char> letters;
    for (int i = 0; i < g_dcode_table.count; ++i)
        letters.push_back(
            dcode_grid_cell(g_dcode_table.entries[g_dcode_table.index[i].slot], 1)[0]);
    LetterModel model(std::move(letters));
    LetterProxy proxy;
    proxy.setSourceModel(&model);
    for (auto _ : state) {
        state.PauseTiming();
        proxy.sort(-1);
        state.ResumeTiming();
        proxy.sort(1, Qt::AscendingOrder);
    }
}
BENCHMARK(BM_CheapestProxySortOfTheShapeLetters)->Unit(benchmark::kMillisecond);

} // namespace
