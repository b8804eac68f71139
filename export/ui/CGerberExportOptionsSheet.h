#pragma once
// "Gerber Options For Export": File Format, Data Format (export mode), Fields, RS274-X Options,
// Polygons and Miscellaneous. Choosing X2 on the first page greys the Fields, RS274-X Options and
// Polygons pages (and the Data Format page but its units) at once. OK stores the opened pages.

#include "app/dialogs/CPropertySheet.h"
#include "foundation/geometry_types.h"

class CGerberExportOptionsSheet : public CPropertySheet {
    Q_OBJECT
public:
    CGerberExportOptionsSheet(QWidget* parent, lPOINT origin);
};

// Runs the sheet with the origin shown on its Miscellaneous page; true on OK.
bool show_gerber_export_options(QWidget* parent, lPOINT origin);
