#pragma once
// The "Excellon Options" page of the NC export sheet: Format 1 or 2, the zero-set offset (G93
// from the cursor, shown), R repeat blocks, the INCH/METRIC line and its digit pattern, the
// G90/G91 and M71/M72 lines, tool parameters in the tool table and the M16 retract mode. Edits
// the sheet's copy of the options.

#include "app/dialogs/CPropertyPage.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "foundation/geometry_types.h"

class QButtonGroup;
class QCheckBox;

class CExportExcOptions : public CPropertyPage {
    Q_OBJECT
public:
    CExportExcOptions(NC_EXPORT_OPTIONS* options, lPOINT cursor);
    void OnOK() override;

private:
    NC_EXPORT_OPTIONS* options_;
    QButtonGroup* format_;
    QCheckBox* zero_set_;
    QCheckBox* repeat_blocks_;
    QCheckBox* inch_metric_;
    QCheckBox* omit_mn_;
    QCheckBox* g90_;
    QCheckBox* parameters_;
    QButtonGroup* m16_;
};
