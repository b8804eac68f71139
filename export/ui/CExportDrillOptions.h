#pragma once
// The "Options" page of the NC export sheet: both coordinates in each block, step-and-repeat
// codes, and the tool-parameter header and trailer (NC flag bits 1, 4 and 0 of the export
// format). Edits the sheet's copy of the options.

#include "app/dialogs/CPropertyPage.h"
#include "export/NC_EXPORT_OPTIONS.h"

class QCheckBox;

class CExportDrillOptions : public CPropertyPage {
    Q_OBJECT
public:
    explicit CExportDrillOptions(NC_EXPORT_OPTIONS* options);
    void OnOK() override;

private:
    NC_EXPORT_OPTIONS* options_;
    QCheckBox* both_;
    QCheckBox* codes_;
    QCheckBox* parameters_;
};
