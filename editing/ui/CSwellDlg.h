#pragma once
// "Swell Selection": the amount ("By:", a length in the current unit unless a unit follows, or
// a percentage when the text holds "%"), the "Transcode to:" range and the options "Transcode
// all swelled D Codes" and "Avoid rounded corners for polygons". OK stores them into the swell
// parameters and the settings only when the amount is a valid coordinate (or a number followed
// by "%") and the range parses; otherwise the dialog stays open on the field.
// User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

struct SWELL_PARAMS;

class CSwellDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_amount = 1131,
        k_id_range = 1167,
        k_id_transcode_all = 1844,
        k_id_sharp_corners = 1845,
    };
    explicit CSwellDlg(SWELL_PARAMS* params, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    SWELL_PARAMS* params_;
};
