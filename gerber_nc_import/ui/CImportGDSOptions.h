#pragma once
// "Import GDS-TXT Options": grouping polygons (counter-clockwise ones become holes) and keeping
// the file's layer numbers. OK stores both in the option record.

#include "app/dialogs/CExchangeDialog.h"

class QCheckBox;

class CImportGDSOptions : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CImportGDSOptions(QWidget* parent);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QCheckBox* group_;
    QCheckBox* layer_numbers_;
};
