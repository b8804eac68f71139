#pragma once
// "Scale Dimensions of Selected Elements ": the X and Y factors (reals larger than 0, shown as
// "%.10g"), where to scale from (the centre of the selected elements, the cursor, the origin),
// "Scale D Codes of selected elements also" and the "Transcode to:" range. OK stores them into
// the parameters and the settings only when every field is valid ("%g is not a valid scale
// factor", "%s is not a valid D Code range"); otherwise the dialog stays open on the field.
// User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class QButtonGroup;
struct SCALE_PARAMS;

class CEditScale : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_x = 1322,
        k_id_y = 1147,
        k_id_centre = 1325,
        k_id_cursor = 1326,
        k_id_origin = 1327,
        k_id_scale_dcodes = 1323,
        k_id_range = 1167,
    };
    explicit CEditScale(SCALE_PARAMS* params, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    SCALE_PARAMS* params_;
    QButtonGroup* origin_ = nullptr;
};
