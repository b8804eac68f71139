#pragma once
// The "Excellon" page of "Drill Options": Format 1 or 2, how block delete ("/") is read and
// what M00 does. Stored on the page's OK in the drill fields of the option record.

#include "app/dialogs/CPropertyPage.h"

class QButtonGroup;

class CImportExcellonOptions : public CPropertyPage {
    Q_OBJECT
public:
    CImportExcellonOptions();
    void OnOK() override;

private:
    QButtonGroup* format_;
    QButtonGroup* block_delete_;
    QButtonGroup* m00_;
};
