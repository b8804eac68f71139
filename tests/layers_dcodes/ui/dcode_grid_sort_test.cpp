// The D Codes grid sorts in its own model: by every column, both ways, equal cells in D-code
// order; the selection and the current row stay on their D codes through a sort; rows added,
// deleted, changed or reloaded under a sort show in their sorted places; column -1 gives the
// number order back.
#include "database/DCODE_TABLE.h"
#include "layers_dcodes/dcode_grid_cells.h"
#include "layers_dcodes/ui/DC_GRID.h"
#include "platform/ui/test_application.h"
#include "support/database_aperture_env.h"

#include <QHeaderView>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class DcodeGridSort : public ApertureEnv {
protected:
    void SetUp() override {
        test_application();
        ApertureEnv::SetUp();
        // Sizes repeat every four D codes and shapes every three, so every column has ties.
        const int shapes[] = {k_shape_circle, k_shape_square, k_shape_rectangle};
        for (int n = 11; n <= 40; ++n) {
            const int shape = shapes[n % 3];
            const int32_t x = (n % 4 + 1) * 5 * k_mil;
            ASSERT_TRUE(
                define_dcode(make(shape, x, shape == k_shape_rectangle ? x / 2 : 0), n));
            find_dcode(n)->flashes = uint32_t(n % 5 == 0 ? 0 : n % 3);
        }
        window_ = std::make_unique<QWidget>();
        grid_ = std::make_unique<DC_GRID>(window_.get(), QString());
        grid_->set_redraw(false);
        grid_->fill();
        grid_->set_redraw(true);
    }
    void TearDown() override {
        grid_.reset();
        window_.reset();
        ApertureEnv::TearDown();
    }

    DC_GRID& grid() { return *grid_; }
    void sort(int column, Qt::SortOrder order) { grid().control()->sortByColumn(column, order); }
    std::vector<int> shown_dcodes() {
        std::vector<int> out;
        for (int r = 0; r <= grid().last_row(); ++r)
            out.push_back(grid().row_dcode(r));
        return out;
    }
    // The D codes as a stable sort of the number order by the column's cells puts them.
    static std::vector<int> expected(int column, Qt::SortOrder order) {
        std::vector<int> numbers;
        for_each_dcode([&](DIX_DESC& e) { numbers.push_back(e.number); });
        std::sort(numbers.begin(), numbers.end());
        const auto cell = [&](int n) { return dcode_grid_cell(*find_dcode(n), column); };
        std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) {
            const int c = dcode_grid_compare(column, cell(a), cell(b));
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        return numbers;
    }
    std::set<int> selected_dcodes() {
        std::set<int> out;
        for (int r : grid().selected_rows())
            out.insert(grid().row_dcode(r));
        return out;
    }

    std::unique_ptr<QWidget> window_;
    std::unique_ptr<DC_GRID> grid_;
};

TEST_F(DcodeGridSort, EveryColumnBothWaysEqualCellsInNumberOrder) {
    for (int column = 0; column < k_dcode_grid_columns; ++column)
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            sort(column, order);
            EXPECT_EQ(shown_dcodes(), expected(column, order))
                << "column " << column << (order == Qt::AscendingOrder ? " up" : " down");
            // The cells shown are the row's own.
            QAbstractItemModel* m = grid().control()->model();
            for (int r = 0; r <= grid().last_row(); ++r)
                ASSERT_EQ(m->index(r, column).data().toString(),
                          QString::fromLatin1(
                              dcode_grid_cell(*find_dcode(grid().row_dcode(r)), column).GetString()));
        }
    sort(-1, Qt::AscendingOrder);
    std::vector<int> numbers = shown_dcodes();
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << "column -1: number order";
}

TEST_F(DcodeGridSort, SelectionAndCurrentRowFollowTheirDcodes) {
    grid().select_only_row(grid().find_row(17));
    for (int n : {12, 23, 36})
        grid().set_row_selected(grid().find_row(n), true);
    const std::set<int> picked{12, 17, 23, 36};
    ASSERT_EQ(selected_dcodes(), picked);
    for (int column : {2, 6, 1, 0})
        for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
            sort(column, order);
            EXPECT_EQ(selected_dcodes(), picked) << "column " << column;
            EXPECT_EQ(grid().row_dcode(grid().current_row()), 17) << "column " << column;
            EXPECT_EQ(grid().find_row(17), grid().current_row());
        }
}

TEST_F(DcodeGridSort, RowsAddedDeletedChangedAndReloadedKeepTheSort) {
    sort(2, Qt::DescendingOrder);
    // Added: D5 and D41 of a size met before, D42 larger than all; D43 made by the grid
    // (no size: last).
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 10 * k_mil, 0), 5));
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 10 * k_mil, 0), 41));
    ASSERT_TRUE(define_dcode(make(k_shape_square, 90 * k_mil, 0), 42));
    for (int n : {5, 41, 42})
        grid().append_row(0, n);
    EXPECT_EQ(grid().find_row(42), 0) << "the largest X first";
    const int made = grid().find_or_add_row(43);
    EXPECT_EQ(made, grid().last_row());
    EXPECT_EQ(grid().row_dcode(made), 43);
    EXPECT_EQ(shown_dcodes(), expected(2, Qt::DescendingOrder));
    // Deleted: the row shown, not the row of that number.
    const int gone = grid().row_dcode(3);
    grid().delete_row(3);
    EXPECT_EQ(grid().find_row(gone), -1);
    remove_dcode(find_dcode(gone));
    EXPECT_EQ(shown_dcodes(), expected(2, Qt::DescendingOrder));
    // Changed: D20 grows past all others and moves to the top, still current.
    grid().select_only_row(grid().find_row(20));
    find_dcode(20)->aperture.x = 200 * k_mil;
    grid().refresh_current_row();
    EXPECT_EQ(grid().find_row(20), 0);
    EXPECT_EQ(grid().current_row(), 0);
    EXPECT_EQ(shown_dcodes(), expected(2, Qt::DescendingOrder));
    // Reloaded with drawing off: the sort stays.
    grid().set_row_selected(grid().find_row(33), true);
    grid().reload(true);
    EXPECT_EQ(shown_dcodes(), expected(2, Qt::DescendingOrder));
    EXPECT_EQ(selected_dcodes(), (std::set<int>{20, 33}));
    EXPECT_EQ(grid().control()->horizontalHeader()->sortIndicatorSection(), 2);
}

} // namespace
