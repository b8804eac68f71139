#pragma once
// "Round Chamfer for Polygons": how Add Round Chamfers rounds the corners between two straight
// edges of a polygon: by the arc's radius ("By Radius:") or by the largest distance from the
// vertex to the arc ("By Offset:"). It opens with the kept method and lengths; OK stores them
// (editing/polygon_edit.h) when both lengths are valid (greater than 0), else keeps the dialog
// open on the field. Cancel changes nothing. User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class QRadioButton;

class CRoundChamfersDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_by_radius = 2058, k_id_by_offset = 2021, k_id_radius = 1153, k_id_offset = 1506 };
    explicit CRoundChamfersDlg(QWidget* parent = nullptr);

    QRadioButton* radio(int id) const;

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};
