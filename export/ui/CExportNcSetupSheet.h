#pragma once
// "Export NC Setup": the Data Format (language shown, export form), Origin, Options, Excellon
// Options, Sieb + Meyer Options and Rout Options pages over one copy of the NC export options.
// OK runs the opened pages' OnOK in page order (a value shown on two pages takes the later
// page's) and then stores the copy in the option record; Cancel changes nothing.

#include "app/dialogs/CPropertySheet.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "foundation/geometry_types.h"

class CExportNcSetupSheet : public CPropertySheet {
    Q_OBJECT
public:
    CExportNcSetupSheet(QWidget* parent, lPOINT cursor);
    const NC_EXPORT_OPTIONS& options() const { return options_; }

private:
    NC_EXPORT_OPTIONS options_;
};

// Runs the sheet with the cursor shown on its origin and zero-set pages; true on OK (the options
// are then stored).
bool show_nc_export_setup(QWidget* parent, lPOINT cursor);
