#pragma once
// The NC tool dialogs over the job's tool table (database/TOOL_TABLE.h):
//  - NcToolsListCtrl: the tool list, four columns "T#", "Type", "Diameter" (user unit), "Count"
//    (empty for 0), one row per tool with the tool number as its item data; a click on a
//    header sorts by tool number, type code, diameter or count when sorting is allowed.
//  - CToolSettings ("Tool Settings (T%d)" or "(for selected tools)"): diameter and hole type of
//    one tool; OK stores them (set_tool_size_and_type).
//  - CSetupToolcodes (Setup > Tool Codes..., Shift+F5): all tools 1..255 with their use counts,
//    "Type + Diameter", "Type Only", "Transcode Selected...", "Transcode By Size...", the report
//    file name with "Browse..." and "Generate" (the drill report). In Map Tool mode (a D code to
//    map) it proposes a tool for a drill D code and returns the chosen tool number.
//  - CSelectNcTools (Select > Drill And Rout..., Ctrl+Shift+T): the tools used in the visible
//    layers with their element counts (step-and-repeat copies counted); "Select" selects every
//    element of the chosen tools on those layers.
// Every accepted change is stored at once; closing the setup dialog after a change redraws the
// view and reloads an open D Codes table. User-interface thread only; run through run_modal.

#include "app/dialogs/CExchangeDialog.h"
#include "database/TOOL_TABLE.h"
#include "export/tool_transcoding.h"

#include <QTreeWidget>

#include <map>
#include <set>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

// Stores {tool, diameter, type} without parameters; redraws when the tool is used, marks the
// job changed. False when the tool table refused it.
bool set_tool_size_and_type(int tool, int32_t diameter, int type);

class NcToolsListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    NcToolsListCtrl(QWidget* parent, bool sortable);
    // One row per tool of counts, in ascending tool order.
    void fill(const std::map<int, uint32_t>& counts);
    void refresh_row(int tool);
    // Selected tools in row order; the tool of a row; the row of a tool (-1 when none).
    std::vector<int> selected_tools() const;
    int tool_of(QTreeWidgetItem* item) const;
    QTreeWidgetItem* item_of(int tool) const;

    std::map<int, uint32_t> counts;
};

class CToolSettings : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_diameter = 1310, k_id_type = 1341 };
    // tool: the tool whose values are shown; several: "for selected tools" in the title.
    CToolSettings(int tool, bool several, QWidget* parent = nullptr);
    QComboBox* type_list() const { return type_; }
    int32_t diameter() const { return diameter_; }
    int type() const { return type_code_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    int tool_;
    QComboBox* type_;
    int32_t diameter_ = 0;
    int type_code_ = 4;
};

class CSetupToolcodes : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_list = 1332,
        k_id_type_diameter = 1798,
        k_id_type_only = 1799,
        k_id_transcode_selected = 1161,
        k_id_transcode_by_size = 1765,
        k_id_report_name = 1530,
        k_id_browse = 1346,
        k_id_generate = 1797,
        k_id_tool_number = 1886,
    };
    // dcode: the drill D code to map (Map Tool mode), null for the setup table.
    explicit CSetupToolcodes(int dcode = 0, QWidget* parent = nullptr);
    ~CSetupToolcodes() override;

    NcToolsListCtrl* list() const { return list_; }
    int chosen_tool() const { return chosen_; }
    bool changed() const { return changed_; }

    void type_and_diameter();
    void type_only();
    void transcode_selected();
    void transcode_by_size();
    void generate_report();

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool need_selection() const;
    void fill_list();
    void propose(int tool);

    int dcode_;
    int chosen_ = 0;
    bool changed_ = false;
    TOOL_DESC kept_;
    NcToolsListCtrl* list_;
};

class CSelectNcTools : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CSelectNcTools(QWidget* parent = nullptr);
    NcToolsListCtrl* list() const { return list_; }
    QLabel* layers_text() const { return layers_; }
    // The tools of the selected rows, after OK.
    const std::set<int>& chosen() const { return chosen_; }
    const TOOL_COUNTS& counts() const { return counts_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    TOOL_COUNTS counts_;
    std::set<int> chosen_;
    NcToolsListCtrl* list_;
    QLabel* layers_;
};

// Setup > Tool Codes...: the setup dialog; Select > Drill And Rout...: the selection dialog and,
// on Select, the selection of the chosen tools' elements (the number selected; -1 cancelled).
void run_tool_codes_dialog();
int run_select_nc_tools_dialog();
// Selects every element of the tools whose group lies on one of the layers; the number.
int select_tool_elements(const std::set<int>& tools, const std::set<int>& layers);
