#pragma once
// "Step And Repeat Selected Elements" (and, in change mode, "Change Step And Repeat Parameters"):
// the number of images in X and Y (1 to 2147483647), the step distances as lengths in the
// current unit, the spacing mode and, outside change mode, "Use step and repeat &blocks". OK
// writes the grid into the current parameters (editing/step_repeat.h) only when every field
// passed its check. User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"
#include "database/sr_blocks.h"

class QCheckBox;
class QRadioButton;

class CDialogSR : public CExchangeDialog {
    Q_OBJECT
public:
    static constexpr int k_id_nx = 1315, k_id_ny = 1147, k_id_dx = 1317, k_id_dy = 1318;
    static constexpr int k_id_mode0 = 1319, k_id_mode1 = 1320, k_id_mode2 = 1321;
    static constexpr int k_id_blocks = 1749;

    // From the parameters and the step-and-repeat flags (bit 0: to edges or centres, bit 1: to
    // centres, bit 2: use blocks).
    CDialogSR(bool change_mode, const SR_PARAMS& params, uint8_t flags, QWidget* parent = nullptr);

    SR_PARAMS params() const { return params_; }
    int mode() const { return mode_; }
    bool use_blocks() const { return blocks_; }
    // The flags byte as the dialog leaves it.
    uint8_t flags() const;

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    bool change_mode_;
    SR_PARAMS params_;
    int mode_ = 0;
    bool blocks_ = true;
};
