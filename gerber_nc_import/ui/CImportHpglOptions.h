#pragma once
// The HPGL import page (sheet "HPGL Options"): zero-length draws as pads or ignored, the first
// new D code (10 to 99899), ignoring IP commands, isotropic scaling, the automatic text D code
// and ignoring polygon fills. store() writes the HPGL fields of the option record; the sheet's
// owner calls it when the sheet returned OK. The pen-aperture bit is left as it is.

#include "app/dialogs/CPropertyPage.h"

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class CImportHpglOptions : public CPropertyPage {
    Q_OBJECT
public:
    CImportHpglOptions();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void store() const;

private:
    QButtonGroup* zero_length_;
    QLineEdit* first_dcode_;
    QCheckBox* ignore_ip_;
    QCheckBox* isotropic_;
    QCheckBox* text_dcode_;
    QCheckBox* ignore_fills_;
    int32_t value_ = 0;
};
