/*
 * Builds the tabbed options sheet of the Gerber export and runs it modally. The file format page
 * drives the others: its choice_changed signal reloads the later pages that are already open, and
 * a load() such as the one in CPolygonsPage then asks the first page whether X2 is chosen.
 */
#include "export/ui/CGerberExportOptionsSheet.h"

#include "app/modal_dialogs.h"
#include "export/export_settings.h"
#include "export/ui/CExportFields.h"
#include "export/ui/CExportMisc.h"
#include "export/ui/CExtendedOptions.h"
#include "export/ui/CGerberFileFormat.h"
#include "export/ui/CPolygonsPage.h"
#include "gerber_nc_import/ui/CGerberFormat.h"

CGerberExportOptionsSheet::CGerberExportOptionsSheet(QWidget* parent, lPOINT origin)
    : CPropertySheet(parent, "Gerber Options For Export") {
    setObjectName("gerberExportOptions");
    auto* file_format = new CGerberFileFormat;
    // Has to stay the first page: x2_selected_in_sheet looks only at page 0, and the reload loop
    // below starts at 1 to pass over it.
    add_page(file_format);
    add_page(new CGerberFormat(CGerberFormat::Export, settings_field::gerber_export_format,
                               x2_selected_in_sheet));
    add_page(new CExportFields);
    add_page(new CExtendedOptions);
    add_page(new CPolygonsPage);
    add_page(new CExportMisc(origin));
    // The pages that X2 fixes follow the choice while the user clicks.
    connect(file_format, &CGerberFileFormat::choice_changed, this, [this] {
        for (int i = 1; i < page_count(); ++i)
            if (page(i)->opened())
                page(i)->load();
    });
}

bool show_gerber_export_options(QWidget* parent, lPOINT origin) {
    CGerberExportOptionsSheet sheet(parent, origin);
    return run_modal(sheet) == QDialog::Accepted;
}
