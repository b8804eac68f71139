#pragma once
// "Export ODB++ Options": the panel size (two lengths with their units) and whether N pads are
// written as holes or as round pads. OK checks both lengths (greater than 0 and within the
// coordinate range) and stores them as typed, with their units.

#include "app/dialogs/CExchangeDialog.h"

class QLineEdit;
class QRadioButton;

class CDlgODBExportOptions : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CDlgODBExportOptions(QWidget* parent);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QLineEdit* width_;
    QLineEdit* height_;
    QRadioButton* hole_;
    QRadioButton* round_;
};
