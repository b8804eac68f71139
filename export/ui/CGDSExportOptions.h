#pragma once
// "Export GDS-TXT Options": the sagitta of the chords that replace arcs, a length with its unit.
// OK checks it (greater than 0 and within the coordinate range) and stores it as typed.

#include "app/dialogs/CExchangeDialog.h"

class QLineEdit;

class CGDSExportOptions : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CGDSExportOptions(QWidget* parent);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QLineEdit* sagitta_;
};
