#pragma once
// "Component": the reference designator ("&Reference Designator:"), the rotation in degrees
// clockwise ("R&otation (degrees, clockwise):", -360 to 360) and the "&Mirror X" check box.
// It opens empty, at 0 and clear; OK with an empty designator shows "Missing reference
// designator" and stays open. User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class CDialogComponent : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_designator = 1001, k_id_rotation = 1002, k_id_mirror = 1003 };
    explicit CDialogComponent(QWidget* parent = nullptr);

    CString designator;
    double rotation = 0.0;
    int mirror = 0;

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};
