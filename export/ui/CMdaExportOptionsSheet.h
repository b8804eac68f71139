#pragma once
// The options of the MDA Autoplot export, captioned like the Gerber sheet: Data Format (export
// mode), Fields, MDA Options and Miscellaneous. OK stores the opened pages.

#include "app/dialogs/CPropertySheet.h"
#include "foundation/geometry_types.h"

class CMdaExportOptionsSheet : public CPropertySheet {
    Q_OBJECT
public:
    CMdaExportOptionsSheet(QWidget* parent, lPOINT origin);
};

// Runs the sheet with the origin shown on its Miscellaneous page; true on OK.
bool show_mda_export_options(QWidget* parent, lPOINT origin);
