#pragma once
// The Miscellaneous page of the Gerber export sheet: the origin (absolute, or the cursor when the
// export dialog opened, shown on the page), the aperture size warnings with their thresholds in
// the display unit, and duplicate pads.

#include "app/dialogs/CPropertyPage.h"
#include "foundation/geometry_types.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CExportMisc : public CPropertyPage {
    Q_OBJECT
public:
    explicit CExportMisc(lPOINT origin);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    QRadioButton* absolute_;
    QRadioButton* cursor_;
    QCheckBox* warn_small_;
    QCheckBox* warn_large_;
    QLineEdit* small_;
    QLineEdit* large_;
    QCheckBox* duplicates_;
    int32_t lower_ = 0, upper_ = 0;
};
