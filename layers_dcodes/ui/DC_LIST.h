#pragma once
// The D-code list of the pickers and dialogs: DC_LIST_BASE over a list view (DC_LBOX_CTRL)
// whose model holds the D-code number of each row and shows dcode_row_text in columns. While
// drawing is off (set_redraw(false)) rows and selection changes are gathered and handed to the
// view in one piece when it is switched on again, so a reload of thousands of rows costs about
// what a plain fill does. The owner hears of selection changes and double clicks through the
// two callbacks. User-interface thread only.

#include "layers_dcodes/DC_LIST_BASE.h"

#include <QAbstractListModel>
#include <QListView>

#include <functional>
#include <vector>

class DC_LIST;

// The model of the rows: the D-code number of each row.
class DcodeRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DcodeRowsModel(QObject* parent) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    std::vector<int> numbers;

private:
    // The list changes the rows and tells the views through the model's protected signals.
    friend class DC_LIST;
};

class DC_LBOX_CTRL : public QListView {
    Q_OBJECT
public:
    explicit DC_LBOX_CTRL(QWidget* parent);
    // A command sent on double click instead of the owner's double-click callback (0: none).
    uint32_t dblclk_command = 0;

Q_SIGNALS:
    // Select all ran (also on a list without rows): the dialog that embeds the list hears of it.
    void all_selected();
};

class DC_LIST : public DC_LIST_BASE {
public:
    // extended: several rows may be selected (Ctrl and Shift clicks).
    DC_LIST(QWidget* parent, bool extended);
    ~DC_LIST() override;

    DC_LBOX_CTRL* control() const { return view_; }
    // The row text, with the D code's figures.
    static CString row_text(const DIX_DESC& entry);

    std::function<void()> on_selection_changed; // the owner's preview repaint
    std::function<void()> on_double_click;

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
    void notify_owner() override;
    void repaint() override;
    bool refresh_unchanged_rows() override;

    // Inserts the row of an entry at its place in number order; returns the row.
    int insert_dcode_row(const DIX_DESC& entry);

private:
    void apply_pending_selection();

    DC_LBOX_CTRL* view_;
    DcodeRowsModel* model_;
    bool extended_;
    int redraw_off_ = 0;
    std::vector<char> pending_; // selection gathered while drawing is off
    int pending_current_ = -1;  // the current row while drawing is off
    bool quiet_ = false;        // selection changes made by the model itself
};
