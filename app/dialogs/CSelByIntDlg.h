#pragma once
// "Select By Intersection" (Select > By Intersection...): the reference and destination layers
// (the active layers that hold selected elements), the relations a destination element must
// meet, the margin that grows the destination elements, and the same-polarity check. It opens
// with the values of the last OK, which it keeps for the run; the margin must be a valid
// dimension. User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"

#include <cstdint>

class CLayersCombo;
class QCheckBox;
class QLineEdit;

// The remembered options (the dialog's defaults).
struct SEL_BY_INT_OPTIONS {
    int reference_layer = 1;
    int destination_layer = 1;
    double margin = 0.0; // in the user unit
    uint32_t flags = 0x101;
};
extern SEL_BY_INT_OPTIONS g_sel_by_int_options;

class CSelByIntDlg : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CSelByIntDlg(QWidget* parent = nullptr);
    CLayersCombo* reference_combo() const { return reference_; }
    CLayersCombo* destination_combo() const { return destination_; }
    QLineEdit* margin_edit() const { return margin_; }
    // The check box of a relation flag (0x001, 0x002, 0x004, 0x008, 0x100).
    QCheckBox* check(uint32_t flag) const;
    // The margin typed, in database units (valid after an accepted OK).
    int32_t margin_db() const { return margin_db_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    CLayersCombo* reference_ = nullptr;
    CLayersCombo* destination_ = nullptr;
    QLineEdit* margin_ = nullptr;
    int32_t margin_db_ = 0;
};

// Select > By Intersection...: the dialog, then the selection; false after Cancel.
bool run_select_by_intersection(QWidget* parent);
