#pragma once
// The Fields page of the Gerber export sheet: the block layout bits of the field flags and the
// flash sequence (kept while the program runs). Greyed while X2 is chosen.

#include "app/dialogs/CPropertyPage.h"

class QCheckBox;
class QComboBox;

class CExportFields : public CPropertyPage {
    Q_OBJECT
public:
    CExportFields();
    void load() override;
    void OnOK() override;

private:
    QCheckBox* bits_[6];
    QCheckBox* final_move_;
    QComboBox* flash_;
};
