#pragma once
// The RS274-X Options page of the Gerber export sheet: the follow-up polarity of negative
// layers and the RS-274X option bits. Greyed while X2 is chosen; then OK keeps the stored bits.

#include "app/dialogs/CPropertyPage.h"

class QCheckBox;
class QRadioButton;

class CExtendedOptions : public CPropertyPage {
    Q_OBJECT
public:
    CExtendedOptions();
    void load() override;
    void OnOK() override;

private:
    QRadioButton* lpd_;
    QRadioButton* lpc_;
    QCheckBox* thermal_;
    QCheckBox* step_repeat_;
    QCheckBox* time_stamp_;
    QCheckBox* layer_name_;
    QCheckBox* outline_;
};
