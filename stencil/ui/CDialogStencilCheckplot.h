#pragma once
// "Stencil Checkplot Options" (dialog 2076): the stencil wall thickness (edit 1280, a length
// above 0 in the display unit unless a unit follows) and the decimal digits of the checkplot's
// numbers (edit 2080, an integer 0 to 3). OK writes both to the caller's variables; Cancel
// changes nothing. User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"
#include "foundation/values_with_units.h"

#include <cstdint>

class CDialogStencilCheckplot : public CExchangeDialog {
    Q_OBJECT
public:
    enum : int { k_id_thickness = 1280, k_id_decimals = 2080 };
    CDialogStencilCheckplot(VALUE_WITH_UNITS* thickness, int32_t* decimals,
                            QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    VALUE_WITH_UNITS* thickness_;
    int32_t* decimals_;
};

// The dialog on the kept thickness and decimals; true (both stored) on OK.
bool run_stencil_checkplot_options(QWidget* parent);
