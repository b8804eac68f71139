/*
 * Three radio groups are loaded from the drill fields of g_app_settings, and OnOK writes the
 * checked indexes back. The button index is the stored value, so reordering the texts would change
 * what a saved setting means.
 */
#include "gerber_nc_import/ui/CImportExcellonOptions.h"

#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QButtonGroup>
#include <QVBoxLayout>

CImportExcellonOptions::CImportExcellonOptions() : CPropertyPage("Excellon", 1115) {
    using namespace settings_field;
    auto* layout = new QVBoxLayout(this);
    format_ = add_radio_group(this, layout, "format", "Format", {"Format&1", "Format&2"},
                              g_app_settings.get(nc_format2) ? 1 : 0);
    block_delete_ = add_radio_group(this, layout, "blockDelete", "Block Delete (\"/\")",
                                    {"Follow &BLKD command", "&Read in always", "Delete &always"},
                                    g_app_settings.get(nc_block_delete));
    m00_ = add_radio_group(this, layout, "m00", "M00",
                           {"Treat as &end of program", "&Ignore", "Increment &tool"},
                           g_app_settings.get(nc_m00));
    layout->addStretch();
}

void CImportExcellonOptions::OnOK() {
    using namespace settings_field;
    g_app_settings.set(nc_format2, uint8_t(checked_index(format_) == 1 ? 1 : 0));
    // A stored value outside 0 to 2 leaves the group with no button checked, and checked_index
    // then gives -1. Skipping the write keeps the old value; the cast alone would turn -1 into
    // 255.
    if (checked_index(block_delete_) >= 0)
        g_app_settings.set(nc_block_delete, uint8_t(checked_index(block_delete_)));
    if (checked_index(m00_) >= 0)
        g_app_settings.set(nc_m00, uint8_t(checked_index(m00_)));
}
