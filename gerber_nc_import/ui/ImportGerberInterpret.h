#pragma once
// The "File Interpretation" page of "Gerber Options For Import": how the Gerber reader reads
// D03, repeated flashes, D04-D09, isolated D01, zero-length draws, block ends, inexact arcs, data
// after M02 and a D code change without a D field. Each choice is a radio group; OK stores them
// in the import fields of the option record (import_settings.h).

#include "app/dialogs/CPropertyPage.h"

class QButtonGroup;

class ImportGerberInterpret : public CPropertyPage {
    Q_OBJECT
public:
    ImportGerberInterpret();
    void OnOK() override;

private:
    QButtonGroup* d03_;
    QButtonGroup* flashes_;
    QButtonGroup* d04_;
    QButtonGroup* isolated_;
    QButtonGroup* zero_length_;
    QButtonGroup* end_of_block_;
    QButtonGroup* arcs_;
    QButtonGroup* after_m02_;
    QButtonGroup* missing_d_;
};
