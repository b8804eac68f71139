#pragma once
// The "Filleting" sheet: the layer page, the options page, "Fillet Type" (`CFilletPage`),
// "Snowman" (`CSnomanPage`) and "Teardrop" (`CTeardropPage`). The pages start from the settings
// and, when visited, store what they show into the sheet's working values; OK then writes the
// settings in one order (the type, the snowman values, the teardrop values) and runs the
// filleting. Both the Snowman and the Teardrop page show the first new D code: the page of the
// chosen fillet type is written last, so its value is the one kept. Cancel changes nothing.
// User-interface thread only.

#include "app/dialogs/CPropertyPage.h"

#include <cstdint>
#include <functional>

class QComboBox;
class QLineEdit;
class QRadioButton;

// What the visited pages hand to the sheet.
struct FILLET_SHEET_VALUES {
    uint8_t flags = 0;
    bool type_set = false;
    bool snowman_set = false;
    double reduction = 0, centre = 0, tolerance = 0;
    int32_t snowman_first_dcode = 0;
    int round_index = 0;
    bool teardrop_set = false;
    double endpoint = 0;
    int32_t teardrop_first_dcode = 0;
};

class CFilletPage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_snowman = 1404, k_id_teardrop = 1405 };
    explicit CFilletPage(FILLET_SHEET_VALUES* values);
    void OnOK() override;

private:
    FILLET_SHEET_VALUES* values_;
    QRadioButton* teardrop_;
};

class CSnomanPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_reduction = 1433,
        k_id_pad_only = 1407,
        k_id_pad_and_trace = 1408,
        k_id_centre = 1432,
        k_id_existing = 1410,
        k_id_new = 1411,
        k_id_first_dcode = 1413,
        k_id_tolerance = 1412,
        k_id_round = 1434
    };
    explicit CSnomanPage(FILLET_SHEET_VALUES* values);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    FILLET_SHEET_VALUES* values_;
    QLineEdit* reduction_;
    QRadioButton* pad_and_trace_;
    QLineEdit* centre_;
    QRadioButton* make_new_;
    QLineEdit* first_;
    QLineEdit* tolerance_;
    QComboBox* round_;
};

class CTeardropPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_endpoint = 1491,
        k_id_first_dcode = 1413,
        k_id_trace_dcode = 1410,
        k_id_new = 1411
    };
    explicit CTeardropPage(FILLET_SHEET_VALUES* values);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    FILLET_SHEET_VALUES* values_;
    QLineEdit* endpoint_;
    QLineEdit* first_;
    QRadioButton* make_new_;
};

// Writes the values of the visited pages into the settings in the sheet's order.
void store_fillet_sheet_values(const FILLET_SHEET_VALUES& values);

// Runs the sheet; on OK applies the options (milestone through `save_milestone`), stores the
// settings and runs the filleting over the picked layers. False on Cancel.
bool run_filleting_sheet(QWidget* parent, const std::function<bool()>& save_milestone);
