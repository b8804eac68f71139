#pragma once
// "Polygon Outline (F)": the polygon id (X) and the fill polarity "Auto", "POEX", "POIN" (Y) of
// the working aperture. User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

struct APERTURE;

class CFShapeDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_polygon = 1280, k_id_polarity = 1281 };
    CFShapeDlg(APERTURE* aperture, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    APERTURE* aperture_;
};
