#pragma once
// The "Options" page of "Drill Options": the first new D code of NC tools (10 to 99999, the
// standard range message otherwise) and whether G92/G93, M49 and FA leave the zero alone.
// Stored on the page's OK in the drill fields of the option record (import_settings.h).

#include "app/dialogs/CPropertyPage.h"

#include <cstdint>

class QCheckBox;
class QLineEdit;

class CImportDrillOptions : public CPropertyPage {
    Q_OBJECT
public:
    CImportDrillOptions();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    QLineEdit* first_dcode_;
    QCheckBox* ignore_zero_set_;
    int32_t value_ = 0;
};
