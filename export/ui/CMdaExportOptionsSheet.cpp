/*
 * Assembles the four pages of the MDA export options and runs them modally. Page 0 is the data
 * format page here, so the cast in x2_selected_in_sheet finds no file format page and the answer
 * is false for any page that asks.
 */
#include "export/ui/CMdaExportOptionsSheet.h"

#include "app/modal_dialogs.h"
#include "export/export_settings.h"
#include "export/ui/CExportFields.h"
#include "export/ui/CExportMisc.h"
#include "export/ui/CGerberFileFormat.h"
#include "export/ui/CMdaOptions.h"
#include "gerber_nc_import/ui/CGerberFormat.h"

CMdaExportOptionsSheet::CMdaExportOptionsSheet(QWidget* parent, lPOINT origin)
    : CPropertySheet(parent, "Gerber Options For Export") {
    setObjectName("mdaExportOptions");
    // No File Format page here: nothing is greyed for X2.
    add_page(new CGerberFormat(CGerberFormat::Export, settings_field::gerber_export_format,
                               x2_selected_in_sheet));
    add_page(new CExportFields);
    add_page(new CMdaOptions);
    add_page(new CExportMisc(origin));
}

bool show_mda_export_options(QWidget* parent, lPOINT origin) {
    CMdaExportOptionsSheet sheet(parent, origin);
    return run_modal(sheet) == QDialog::Accepted;
}
