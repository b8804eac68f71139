#pragma once
// The "Generate Soldermask" sheet: "Layer Selection" (CSolderLayersPage: the padmaster and
// soldermask layers and "Clear Soldermask Layer First"), the shared "Options" page (current D
// code, reference frame, milestone), "D Codes" (CSolderOptionsPage: rounding, existing or new
// D codes, tolerance, first new D code, rounded corner radius) and "Swell"
// (CSolderSwellPage: by percentage or fixed amount, the percentage method, heat reliefs and
// traces). Pages store into the sheet's values only when they were visited; OK then writes the
// settings and runs the generation. A bad value keeps the sheet open on its page with the
// validator's message. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"
#include "foundation/values_with_units.h"

#include <cstdint>
#include <functional>

class CLayersCombo;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// What the visited pages hand to the sheet (read from the settings when the sheet is built).
struct SOLDER_SHEET_VALUES {
    int padmaster = 1, soldermask = 1;
    uint8_t flags = 0;
    uint8_t round_index = 1;
    int32_t tolerance = 0;
    int32_t first_new_dcode = 100;
    VALUE_WITH_UNITS corner_radius;
    uint8_t mode = 1, method = 1;
    double percentage = 110.0;
    int32_t amount = 0;
};

class CSolderLayersPage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_padmaster = 1394, k_id_soldermask = 1396, k_id_clear = 1395 };
    explicit CSolderLayersPage(SOLDER_SHEET_VALUES* values);
    CLayersCombo* padmaster() const { return padmaster_; }
    CLayersCombo* soldermask() const { return soldermask_; }
    void OnOK() override;

private:
    SOLDER_SHEET_VALUES* values_;
    CLayersCombo* padmaster_;
    CLayersCombo* soldermask_;
    QCheckBox* clear_;
};

class CSolderOptionsPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_round = 1434,
        k_id_existing = 1410,
        k_id_new = 1411,
        k_id_tolerance = 1412,
        k_id_first_dcode = 1413,
        k_id_radius = 1414
    };
    explicit CSolderOptionsPage(SOLDER_SHEET_VALUES* values);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    SOLDER_SHEET_VALUES* values_;
    QComboBox* round_;
    QRadioButton* make_new_;
    QLineEdit* tolerance_;
    QLineEdit* first_;
    QLineEdit* radius_;
};

class CSolderSwellPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_by_percentage = 1435,
        k_id_by_amount = 1436,
        k_id_percentage = 1437,
        k_id_amount = 1438,
        k_id_method = 1440, // the five method buttons are 1440 .. 1444
        k_id_heat = 1445,
        k_id_traces = 1446
    };
    explicit CSolderSwellPage(SOLDER_SHEET_VALUES* values);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    SOLDER_SHEET_VALUES* values_;
    QRadioButton* by_amount_;
    QLineEdit* percentage_;
    QLineEdit* amount_;
    QRadioButton* methods_[5];
    QCheckBox* heat_;
    QCheckBox* traces_;
};

// Special Modules > Soldermask/paste > Generate Soldermask From Padmaster: the sheet; on OK the
// options page's actions (milestone through save_milestone), the settings, the generation.
// False on Cancel.
bool run_generate_soldermask_sheet(QWidget* parent, const std::function<bool()>& save_milestone);
