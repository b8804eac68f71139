#pragma once
// "Target": the diameter (a dimension, X) and the target type 0 to 14 (Y) of the working
// aperture. User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

struct APERTURE;

class CTargetDialog : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_diameter = 1280, k_id_type = 1281 };
    CTargetDialog(APERTURE* aperture, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    APERTURE* aperture_;
};
