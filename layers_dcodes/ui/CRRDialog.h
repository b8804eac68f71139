#pragma once
// "Rounded Rectangle": X, Y and the corner radius (data word) of the working aperture, each a
// dimension (the radius checked first). User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

struct APERTURE;

class CRRDialog : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_x = 1280, k_id_y = 1281, k_id_radius = 1282 };
    CRRDialog(APERTURE* aperture, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    APERTURE* aperture_;
};
