#include "gerber_nc_import/ui/import_option_sheets.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/modal_dialogs.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/CDrillFormat.h"
#include "gerber_nc_import/ui/CGerberFormat.h"
#include "gerber_nc_import/ui/CImportDrillOptions.h"
#include "gerber_nc_import/ui/CImportExcellonOptions.h"
#include "gerber_nc_import/ui/CImportGerberOptions.h"
#include "gerber_nc_import/ui/CImportHpglOptions.h"
#include "gerber_nc_import/ui/ImportGerberInterpret.h"
#include "gerber_nc_import/ui/ImportGerberXOptions.h"

namespace {

// Runs the sheet over the record's import fields; `after_ok` stores what waits for the sheet's
// OK. The readers take the fields only after OK.
template <class AfterOk> bool run_import_sheet(CPropertySheet& sheet, AfterOk after_ok) {
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    after_ok();
    apply_import_settings(g_app_settings);
    return true;
}

} // namespace

bool show_gerber_import_options(QWidget* parent) {
    keep_import_settings(g_app_settings);
    CPropertySheet sheet(parent, "Gerber Options For Import");
    sheet.setObjectName("gerberImportOptions");
    sheet.add_page(new CGerberFormat(CGerberFormat::Import, settings_field::gerber_import_format));
    sheet.add_page(new ImportGerberInterpret);
    sheet.add_page(new ImportGerberXOptions);
    auto* auto_features = new CImportGerberOptions;
    sheet.add_page(auto_features);
    return run_import_sheet(sheet, [auto_features] { auto_features->store(); });
}

bool show_drill_import_options(QWidget* parent) {
    keep_import_settings(g_app_settings);
    CPropertySheet sheet(parent, "Drill Options");
    sheet.setObjectName("drillImportOptions");
    // The NC data format the reader starts from, in the page's record form.
    NC_IMPORT_OPTIONS o = g_nc_import_options;
    NC_FORMAT format{uint8_t(o.language), o.zero_flags, o.format.flags, o.format.integer_digits,
                     o.format.decimal_digits};
    uint8_t coding = o.character_coding;
    sheet.add_page(new CImportDrillOptions);
    sheet.add_page(new CImportExcellonOptions);
    // The page offers the first three languages; a file read as Router table or PMJ keeps its
    // language.
    sheet.add_page(
        new CDrillFormat(&format, &coding, o.language <= k_nc_language_sieb_meyer, false));
    return run_import_sheet(sheet, [&] {
        o.language = int8_t(format.language);
        o.zero_flags = format.nc_flags;
        o.format.flags = format.format_flags;
        o.format.integer_digits = format.integer_digits;
        o.format.decimal_digits = format.decimal_digits;
        o.character_coding = coding;
        keep_nc_import_format(g_app_settings, o);
    });
}

bool show_hpgl_import_options(QWidget* parent) {
    CPropertySheet sheet(parent, "HPGL Options");
    sheet.setObjectName("hpglImportOptions");
    auto* page = new CImportHpglOptions;
    sheet.add_page(page);
    return run_import_sheet(sheet, [page] { page->store(); });
}
