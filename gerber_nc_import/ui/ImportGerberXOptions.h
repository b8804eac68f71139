#pragma once
// The "RS274-X Options" page of "Gerber Options For Import": the positive rotation sense and the
// rotation centre of aperture macros, how a negative layer starts, and whether "LN" names the
// layer. OK stores them in the import fields of the option record (import_settings.h).

#include "app/dialogs/CPropertyPage.h"

class QButtonGroup;
class QCheckBox;

class ImportGerberXOptions : public CPropertyPage {
    Q_OBJECT
public:
    ImportGerberXOptions();
    void OnOK() override;

private:
    QButtonGroup* rotation_;
    QButtonGroup* centre_;
    QButtonGroup* negative_;
    QCheckBox* ln_names_;
};
