#pragma once
// "Trim Selected Traces": Connect with the largest gap closed ("traces closer than:"), Clip
// with the largest clipped length and the largest clipped part in percent of a trace's total
// length. Both lengths are checked as lengths, the percent must lie in 0 to 100; on OK the trim
// parameters of the settings take the values (the percent as a fraction). User-interface
// thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class CTrimTracesDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_connect = 1961,
        k_id_gap = 1493,
        k_id_clip = 1115,
        k_id_length = 1494,
        k_id_percent = 1495,
    };
    explicit CTrimTracesDlg(QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};
