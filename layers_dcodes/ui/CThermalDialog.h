#pragma once
// "Thermal": outer and inner diameter, number of cuts (1 to 8), cut width and first cut angle
// of the working aperture. A cut below 8 mils asks warning 9 first; No closes the dialog with
// the aperture unchanged. Values that give no thermal keep the dialog open on the cut width.
// User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

struct APERTURE;

class CThermalDialog : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_outer = 1280,
        k_id_inner = 1281,
        k_id_cuts = 1282,
        k_id_cut = 1283,
        k_id_angle = 1284
    };
    CThermalDialog(APERTURE* aperture, QWidget* parent = nullptr);
    void accept() override;

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    APERTURE* aperture_;
};
