#pragma once
// The "Origin" page of the NC export sheet: the absolute origin (0, 0) or the cursor position
// when the export dialog opened (shown on the page). The choice is the export's origin choice
// (g_export_origin_absolute), shared with the Gerber export.

#include "app/dialogs/CPropertyPage.h"
#include "foundation/geometry_types.h"

class QRadioButton;

class COriginPage : public CPropertyPage {
    Q_OBJECT
public:
    explicit COriginPage(lPOINT cursor);
    void OnOK() override;

private:
    QRadioButton* absolute_;
    QRadioButton* cursor_;
};
