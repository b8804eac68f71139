#pragma once
// The D Codes setup table's grid: DC_LIST_BASE over a QTableView (DC_GRID_CTRL) of eight
// columns (dcode_grid_cells.h) whose rows sort by a click on a column header in the model
// itself: it keeps the rows in D-code number order and shows them through a permutation,
// sorted stably with the grid's own comparison (selection and current row follow their rows).
// Rows of DC_LIST_BASE are the rows as shown (sorted). While drawing is off, appended
// rows are gathered and handed to the view in one reset. The column widths persist in the
// registry ("<section>", "F5_Grid_Ctrl_Cols", eight integers joined by ", "): read when the
// columns are set up, written when the grid goes only when they changed. User-interface
// thread only.

#include "layers_dcodes/DC_LIST_BASE.h"
#include "layers_dcodes/dcode_grid_cells.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class DcGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        int number = 0;
        bool used = false;
        std::array<CString, k_dcode_grid_columns> cells;
        // The sort keys of the cells read so far (bit c of `keyed` for column c; a text
        // key's text is the cell itself): a column sorted again reads no cell again.
        static_assert(k_dcode_grid_columns <= 8);
        mutable uint8_t keyed = 0;
        mutable std::array<int8_t, k_dcode_grid_columns> key_rank{};
        mutable std::array<double, k_dcode_grid_columns> key_value{};
        DCODE_GRID_SORT_KEY sort_key(int column) const;
    };

    explicit DcGridModel(QObject* parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Column -1 shows the rows in number order. Equal cells keep number order in both orders.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A row's cells from the D-code table (a number without a D code keeps only its column 0).
    static Row make_row(int number);

    // The rows in number order; the view's row r shows rows()[source_row(r)].
    const std::vector<Row>& rows() const { return rows_; }
    int source_row(int view_row) const;
    int view_row(int source_row) const;
    int sort_column() const { return sort_column_; }

    // Replacing every row: between the two calls the view asks nothing; the end sorts the
    // new rows by the current column.
    void begin_refill();
    void append_quietly(Row row) { rows_.push_back(std::move(row)); }
    void clear_quietly() { rows_.clear(); }
    void end_refill();
    void clear();
    // One row added (in number order; returns its index in rows()) or removed (a row as
    // shown); an added row shows in its sorted place.
    int insert_row(Row row);
    void remove_view_row(int view_row);
    // A row's new cells; under a sort the row moves to its new place.
    void replace_row(int source_row, Row row);

private:
    // The shown order of the current column from the rows (stable: number order among equals).
    std::vector<int> sorted_order() const;
    void set_positions();
    // Shows the rows in the order next, moving the persistent indexes with their rows.
    void apply_order(std::vector<int> next);

    std::vector<Row> rows_;      // in number order
    std::vector<int> order_;     // shown row -> row of rows_
    std::vector<int> position_;  // row of rows_ -> shown row
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
    bool refilling_ = false;
};

class DC_GRID_CTRL : public QTableView {
    Q_OBJECT
public:
    DC_GRID_CTRL(QWidget* parent, QString registry_section);
    ~DC_GRID_CTRL() override;

    // Sets the header texts and the widths kept in the registry (sized to the content when
    // none are kept), and remembers them as the saved widths.
    void init_columns();
    // Writes the widths when any differs from the saved ones.
    void persist_widths();

    std::array<int, k_dcode_grid_columns> saved_widths{};
    int saved_sort_column = -1;
    bool saved_ascending = true;

private:
    QString registry_section_;
};

class DC_GRID : public DC_LIST_BASE {
public:
    DC_GRID(QWidget* parent, QString registry_section);
    ~DC_GRID() override;

    DC_GRID_CTRL* control() const { return view_; }
    DcGridModel* model() const { return model_; }
    std::function<void()> on_selection_changed;

    void init_columns() { view_->init_columns(); }
    void clear_rows() override;
    void set_redraw(bool on) override;
    int last_row() const override;
    int selected_count() const override;
    void append_row(int index, int dcode) override;
    int find_or_add_row(int dcode) override;
    std::vector<int> selected_rows() const override;
    bool is_row_selected(int row) const override;
    int current_row() const override;
    void ensure_row_visible(int row) override;
    void delete_row(int row) override;
    void set_row_selected(int row, bool on) override;
    void select_only_row(int row) override;
    int row_dcode(int row) const override;
    int find_row(int dcode) const override;
    void refresh_current_row() override;
    void select_all() override;
    void save_order() override;
    void restore_order() override;
    void notify_owner() override;
    void repaint() override;
    // The row under a point of the view's viewport; -1 when none.
    int row_at(const QPoint& point) const;
    // Prints the table through a print dialog.
    void print();

private:
    void flush();

    DC_GRID_CTRL* view_;
    DcGridModel* model_;
    int redraw_off_ = 0;
    bool staged_ = false; // rows appended while drawing was off, not yet shown
    bool quiet_ = false;
};
