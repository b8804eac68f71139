#include "export/ui/CExportNcSetupSheet.h"

#include "app/modal_dialogs.h"
#include "export/ui/CDlgExportRoutOptions.h"
#include "export/ui/CExportDrillOptions.h"
#include "export/ui/CExportExcOptions.h"
#include "export/ui/CExportSamOptions.h"
#include "export/ui/COriginPage.h"
#include "gerber_nc_import/ui/CDrillFormat.h"

CExportNcSetupSheet::CExportNcSetupSheet(QWidget* parent, lPOINT cursor)
    : CPropertySheet(parent, "Export NC Setup"), options_(nc_export_options()) {
    setObjectName("exportNcSetup");
    add_page(new CDrillFormat(&options_.format, &options_.character_coding, true, true));
    add_page(new COriginPage(cursor));
    add_page(new CExportDrillOptions(&options_));
    add_page(new CExportExcOptions(&options_, cursor));
    add_page(new CExportSamOptions(&options_, cursor));
    add_page(new CDlgExportRoutOptions(&options_));
}

bool show_nc_export_setup(QWidget* parent, lPOINT cursor) {
    CExportNcSetupSheet sheet(parent, cursor);
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    set_nc_export_options(sheet.options());
    return true;
}
