#pragma once
// "HPGL Export Options": how pads are cut (not at all, pen down, circles). The caller stores the
// choice in the cutter pads option on OK.

#include "app/dialogs/CExchangeDialog.h"

class QRadioButton;

class CDlgHPGLExportOptions : public CExchangeDialog {
    Q_OBJECT
public:
    CDlgHPGLExportOptions(QWidget* parent, int pads);
    // 0 none, 1 pen down, 2 circles.
    int pads() const;
    void set_pads(int pads);

protected:
    bool DoDataExchange(DATA_EXCHANGE&) override { return true; }

private:
    QRadioButton* buttons_[3];
};
