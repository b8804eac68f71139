#pragma once
// "Round Chamfer for Polygons": the options of Add Round Chamfers, by radius or by the largest
// distance of the arc from the vertex, and the two lengths (each a length greater than 0 with an
// optional unit; the display unit when none is typed). OK stores the method and both lengths in
// the settings only when both pass; otherwise the dialog stays open on the field. Cancel leaves
// the settings as they were. User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class CRoundChamfersDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_by_radius = 2058, k_id_by_offset = 2021, k_id_radius = 1153, k_id_offset = 1506 };
    explicit CRoundChamfersDlg(QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};
