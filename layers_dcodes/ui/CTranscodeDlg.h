#pragma once
// "Transcode": the parameters of the D Codes table's Transcode (the target range as D-code range
// text, the swell amount as a length in the current user units, and "Only": the current layer
// instead of the active layers). OK stores them into the parameters it was given only when the
// range parses ("%s is not a valid D Code range") and the amount is a valid coordinate;
// otherwise the dialog stays open on the field. "Frame Selection" chooses every element, only
// those inside the job's frame or only those outside it. User-interface thread only; runs
// through run_modal.

#include "app/dialogs/CExchangeDialog.h"

struct TRANSCODE_TO_RANGE_PARAMS;

class CTranscodeDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_range = 1167,
        k_id_swell = 1131,
        k_id_only = 1251,
        k_id_no_frame = 1524,
        k_id_inside_frame = 1329,
        k_id_outside_frame = 1111,
    };
    CTranscodeDlg(TRANSCODE_TO_RANGE_PARAMS* params, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    TRANSCODE_TO_RANGE_PARAMS* params_;
};
