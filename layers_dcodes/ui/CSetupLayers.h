#pragma once
// The Layers Table (Setup > Layers..., F10): a modal dialog over a table of the job's layers,
// one row per layer (labels "L#") or per board layer ("BL#", the By Board Layer box), eleven
// columns (layers_table_rows.h). Cells edit names, types, board layers, colours and the
// visible, negative, scratch and fill bits through the layer setters; a value typed into a
// selected row is given to every selected row. Buttons select rows and delete, swap, replicate
// or transfer the layers of the selected rows; the right button opens the table's menu. While
// it is open every layer setter refreshes its row (g_layer_ui_hooks.refresh_table_row). The
// column widths are kept in the registry section given. One table at a time; user-interface
// thread only.

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QMenu;
class QTableView;
class LayersTableModel;
class LAYERS_TABLE_ROWS;

class CSetupLayers : public QDialog {
    Q_OBJECT
public:
    // post: hands a command of the table's menu to the main frame (the names file and the type
    // guess); ask_range: asks a destination range ("Transfer Selected Layers To"), false on
    // Cancel; registry_section: where the column widths live ("" keeps none).
    struct Services {
        std::function<void(unsigned id)> post;
        std::function<bool(const QString& caption, QString* range)> ask_range;
        QString registry_section;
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

protected:
    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int current_row() const;
    int current_layer_of_table() const;
    void run_menu_command(unsigned id);
    void save_widths() const;
    void restore_widths();

    Services services_;
    std::unique_ptr<LAYERS_TABLE_ROWS> rows_;
    LayersTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QCheckBox* by_board_ = nullptr;
    std::vector<QWidget*> layer_mode_buttons_;
};

// Display mode of the next opening in this run (By Board Layer state kept by OK).
extern bool g_layers_table_by_board_layer;
