#pragma once
// The sheet of the single-shape draw-to-flash commands: the layer page (old shapes layers and the
// first new shapes layer), for Conversion Library the "Library" page that edits
// `g_shape_library` at once (kept even when the sheet is cancelled), "Old Shapes" (action and
// first transfer layer), "Options" (option bits, size tolerance, insert mode) and, for Single
// Shape, "Pad D Code". OK stores the parameters (DTOF_PARAMS); Cancel stores nothing.
// Also the list helpers of the program's report lists. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "fabrication/single_shape.h"

#include <QTreeWidget>

#include <functional>

class CLayersCombo;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// Columns of letter widths: each column n times the width of "M" in the list's font.
void add_list_columns(QTreeWidget* list, const std::vector<std::pair<const char*, int>>& columns);
// Error 87 with "one entry" / "%d entries" and the noun when fewer than n rows are selected (0);
// else the number of selected rows.
int require_selected_rows(QTreeWidget* list, int n, const char* noun);
// The function for every selected row in ascending order; false as soon as it answers false.
bool for_each_selected_row(QTreeWidget* list, const std::function<bool(int)>& function);

// The library list: keys Insert (add), Delete (delete the selected rows) and Space (toggle
// active); its context menu holds the same three commands.
class CDtofShapesList : public QTreeWidget {
    Q_OBJECT
public:
    enum { k_cmd_add = 33075, k_cmd_delete = 33076, k_cmd_active = 33077 };
    explicit CDtofShapesList(QWidget* parent = nullptr);
    // Runs one of the three commands; true (handled).
    bool on_command(unsigned id);
    // Shows library entry `index` in its row.
    void show_row(int index);
    void append_row();
    void fill();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class CDToFShapesPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_list = 1514,
        k_id_old_file = 1516,
        k_id_old_dcode = 1517,
        k_id_new_file = 1518,
        k_id_new_dcode = 1519
    };
    CDToFShapesPage();
    CDtofShapesList* list() const { return list_; }
    // The File and D Code buttons (column 0 old shape, 1 new shape).
    void choose_file(int column);
    void choose_dcode(int column);

private:
    CDtofShapesList* list_;
};

class COldShapesPage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_action = 1523, k_id_transfer = 1396 };
    explicit COldShapesPage(DTOF_PARAMS* params);
    void OnOK() override;
    QComboBox* action() const { return action_; }

private:
    DTOF_PARAMS* params_;
    QComboBox* action_;
    CLayersCombo* transfer_;
};

class CDToFOptionsPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_centres = 1513,
        k_id_frame = 1348,
        k_id_outlines = 1511,
        k_id_rotations = 1509,
        k_id_milestone = 1403,
        k_id_dimensions = 1512,
        k_id_tolerance = 1520,
        k_id_unmodified = 1794,
        k_id_rotated = 1795,
        k_id_filleted = 1796
    };
    explicit CDToFOptionsPage(DTOF_PARAMS* params);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    DTOF_PARAMS* params_;
    int32_t tolerance_ = 0;
    QLineEdit* tolerance_edit_;
    QButtonGroup* insert_mode_;
};

class CPadDCodePage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_dcode = 1280, k_id_this = 1557, k_id_first_unused = 1558 };
    explicit CPadDCodePage(DTOF_PARAMS* params);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    DTOF_PARAMS* params_;
    int dcode_ = 0;
    QLineEdit* dcode_edit_;
    QRadioButton* first_unused_;
};

// The layers remembered by the draw-to-flash sheet.
extern LAYER_CHOOSER_BASE g_dtof_layers;

// Builds and runs the sheet ("Drawn Pads" with the library page, else "Single Shape" with the
// pad D-code page); on OK the parameters are stored (and a milestone saved when asked through
// save_milestone). False after Cancel.
bool run_dtof_sheet(QWidget* parent, bool library, const std::function<bool()>& save_milestone);
