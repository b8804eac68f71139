#pragma once
// The D Codes setup table (Setup > D Codes..., F5): every D code of the job in the sortable grid
// (DC_GRID) with the aperture of the single selected D code drawn beside it (DCODE_IMAGE), and
// the table's own menu bar, context menu, double clicks and single-key commands (the D-code key
// table, an event filter on the grid). Given a caption the same dialog is a D-code picker: the
// caption is its title, the Operations and Custom Apertures menus are removed and Cancel is
// offered. OK stores the current row's D code into the caller's variable.
//
// Every command that changes D codes is one undo step (the D-code operations record the table)
// and the table then reloads keeping its selection. While the table is open,
// CSetupDCodes::current() answers it and refresh_dcode_setup_table() reloads it. One table at a
// time; user-interface thread only; runs through run_modal.

#include "layers_dcodes/ui/DC_GRID.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class DCODE_IMAGE;
class QMenuBar;
class QMenu;
class QAction;
class QPushButton;

class CSetupDCodes : public QDialog {
    Q_OBJECT
public:
    struct Services {
        // Runs a command of the main window at once (Unique Shapes); false when it has none.
        std::function<bool(unsigned id)> run_command;
        // Registry key of the grid's column widths ("" keeps none).
        QString registry_section;
    };

    // caption: null for the setup table itself, any text for a picker. result: receives the
    // current row's D code on OK; its D code is the row made current at the start.
    CSetupDCodes(const char* caption, int* result, Services services, QWidget* parent = nullptr);
    ~CSetupDCodes() override;

    static CSetupDCodes* current();

    DC_GRID& grid() { return *grid_; }
    DCODE_IMAGE* preview() const { return preview_; }
    QMenuBar* menu_bar() const { return menu_bar_; }
    // The menu item of a command; null when the table has none (or the picker removed it).
    QAction* action(unsigned id) const;
    // Runs one of the table's commands as its menu item does.
    void run_command(unsigned id);
    // The command a key of the D-code key table stands for; 0 for keys it does not translate.
    static unsigned key_command(int key, Qt::KeyboardModifiers modifiers);
    // Reloads the rows keeping the selection and applies pending D-code changes.
    void reload_table();
    // The number of selected rows whose D code is of one shape; -1 when they differ or none.
    int picked_shape() const;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void build_menus(bool picker);
    void prepare_menus();
    void update_preview();
    void show_shape_popup();
    void on_double_click(const QModelIndex& index);

    void insert_dcode();
    void delete_selected();
    void delete_unused();
    void select_by(unsigned id);
    void select_by_size(unsigned id);
    void change_picked_shape(unsigned id);
    void edit_picked_dimensions();
    void set_picked_angle();
    void layer_usage();
    void table_operation(unsigned id);
    void transcode_to_range();
    void select_pads_and_traces();
    void next_unused();
    void view_macro_primitives();
    void export_custom_files();
    void import_custom_files();
    void replace_with_primitives();
    void replace_with_subfigures();
    void convert_to_builtin();

    Services services_;
    int* result_;
    std::unique_ptr<DC_GRID> grid_;
    DCODE_IMAGE* preview_ = nullptr;
    QMenuBar* menu_bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::map<unsigned, QAction*> actions_;
    std::map<unsigned, std::function<void()>> handlers_;
};

// Reloads the open D Codes setup table keeping its selection; nothing when none is open.
void refresh_dcode_setup_table();
// Runs the table for Setup > D Codes...: the current D code is the starting row; afterwards the
// row's D code becomes current.
void run_dcode_setup_table(const CSetupDCodes::Services& services);
