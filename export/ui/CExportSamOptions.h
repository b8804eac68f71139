#pragma once
// The "Sieb + Meyer Options" page of the NC export sheet: the zero-set offset (M49,FA from the
// cursor, shown), the time-stamp header, the M codes at the top and the bottom, tool parameters
// in the tool table, rout tool diameters as negative numbers, table feed as an integer and the
// G11 mode. Edits the sheet's copy of the options.

#include "app/dialogs/CPropertyPage.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "foundation/geometry_types.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class CExportSamOptions : public CPropertyPage {
    Q_OBJECT
public:
    CExportSamOptions(NC_EXPORT_OPTIONS* options, lPOINT cursor);
    void OnOK() override;

private:
    NC_EXPORT_OPTIONS* options_;
    QCheckBox* zero_set_;
    QCheckBox* time_stamp_;
    QLineEdit* top_;
    QLineEdit* bottom_;
    QCheckBox* parameters_;
    QCheckBox* negative_;
    QCheckBox* integer_feed_;
    QButtonGroup* g11_;
};
