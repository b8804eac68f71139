#pragma once
// Go > Closest Active Element > Auto-Snap: the active switch (1828) and the tolerance (1493, a
// length in the user unit). OK checks the tolerance as a dimension (the dialog stays open with
// the length parser's message when it is not one) and stores both in the settings.
// User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"

class QCheckBox;

class CDlgAutoSnap : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CDlgAutoSnap(QWidget* parent = nullptr);

    QCheckBox* active_box() const { return active_; }
    bool active = false;
    int32_t tolerance = 0;

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QCheckBox* active_ = nullptr;
};

// Runs the dialog over the settings; OK stores them.
void run_auto_snap_dialog(QWidget* parent);
