#pragma once
// "Import Bitmap Options": whether the darker or the lighter pixels are copper, and the
// intensity (0.0 to 100.0 percent, the range message otherwise) where white starts. Stored on OK.

#include "app/dialogs/CExchangeDialog.h"

class QButtonGroup;
class QLineEdit;

class CImportBitmapOptions : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CImportBitmapOptions(QWidget* parent);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QButtonGroup* copper_;
    QLineEdit* white_;
};
