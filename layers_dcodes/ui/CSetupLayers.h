#pragma once
// The Layers Table (Setup > Layers..., F10): a modal dialog over a table of the job's layers,
// one row per layer (labels "L#") or per board layer ("BL#", the By Board Layer box), eleven
// columns (layers_table_rows.h). Cells edit names, types, board layers, colours and the
// visible, negative, scratch and fill bits through the layer setters; a value typed into a
// selected row is given to every selected row. Buttons select rows and delete, swap, replicate
// or transfer the layers of the selected rows; the right button opens the table's menu (with Ctrl
// and Shift the grid's own menu, which copies the selected rows). While
// it is open every layer setter refreshes its row (g_layer_ui_hooks.refresh_table_row). The
// column widths are kept in the registry section given. One table at a time; user-interface
// thread only.

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QMouseEvent;
class QMenu;
class QModelIndex;
class QTableView;
class LayersTableModel;
class LAYERS_TABLE_ROWS;

class CSetupLayers : public QDialog {
    Q_OBJECT
public:
    // post: hands a command of the table's menu to the main frame (the names file and the type
    // guess); ask_range: asks a destination range ("Transfer Selected Layers To"), false on
    // Cancel; registry_section: where the column widths and the placement live ("" keeps
    // none); choose_names: the "Layer Name(s)" file dialog starting from a name (the chosen full
    // paths in order, none on Cancel); job_title and job_folder: for the printed title and the
    // Path... choices.
    struct Services {
        std::function<void(unsigned id)> post;
        std::function<bool(const QString& caption, QString* range)> ask_range;
        QString registry_section;
        std::function<QStringList(const QString& start)> choose_names;
        std::function<QString()> job_title;
        std::function<QString()> job_folder;
    };

    explicit CSetupLayers(Services services, QWidget* parent = nullptr);
    ~CSetupLayers() override;

    static CSetupLayers* current();
    QTableView* table() const { return table_; }
    QCheckBox* by_board_layer_box() const { return by_board_; }
    const LAYERS_TABLE_ROWS& rows() const { return *rows_; }
    // "L#" or "BL#".
    QString row_header_title() const;

    // The rows' layers.
    std::vector<int> selected_layers() const;
    void select_rows(const std::vector<int>& rows);
    // Buttons and menu entries (also driven by tests).
    void select_all_rows();
    void select_no_rows();
    void invert_rows();
    void select_loaded_rows();
    int delete_selected();
    // mode: 0 transfer, 1 replicate, 2 swap.
    void move_selected(int mode);
    void set_by_board_layer(bool on);
    // The table's menu for the row (-1: no row) and column; shown by the right button.
    QMenu* make_context_menu(int row, int column);
    void refresh_layer(int layer);
    void rebuild_rows();
    // Path...: the name choices for the selected rows' layers (error 93 without a selection).
    void change_name_paths();
    // The colour command: CLayerColor for the current row's layer; on OK every selected row
    // takes the colour when the current row is selected.
    void colour_command();
    // The "Layer Name(s)" files name the layers from the current row's layer on; the number of
    // layers named.
    int name_layers_from_files();
    // Prints the rows through the print dialog, titled "Layers" and the job's title.
    void print_table();
    // The grid's own menu (the right button with Ctrl and Shift held, Alt not): "&Copy" puts the
    // selected rows on the clipboard, "Select &All" selects every row.
    QMenu* make_grid_menu();
    // The column titles and then the selected rows as shown (row label first, "X" for a ticked
    // box), cells separated by tabs, one line each.
    QString selected_rows_text() const;

protected:
    void accept() override;
    // Every way of closing keeps the column widths and the placement.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static QString shown_text(const QModelIndex& index);
    int current_row() const;
    int current_layer_of_table() const;
    void run_menu_command(unsigned id);
    void save_widths() const;
    void restore_widths();
    void restore_placement();
    void add_paint_and_scratch_menu(QMenu* menu, int layer);

    Services services_;
    std::unique_ptr<LAYERS_TABLE_ROWS> rows_;
    LayersTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QCheckBox* by_board_ = nullptr;
    std::vector<QWidget*> layer_mode_buttons_;
};

// Display mode of the next opening in this run (By Board Layer state kept by OK).
extern bool g_layers_table_by_board_layer;
