/*
 * Two check boxes are loaded from the GDS fields of g_app_settings in the constructor and written
 * back when the data exchange runs in its saving direction. There is no input to validate, so the
 * exchange returns true on both paths.
 */
#include "gerber_nc_import/ui/CImportGDSOptions.h"

#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

CImportGDSOptions::CImportGDSOptions(QWidget* parent) : CExchangeDialog(parent, 1851) {
    using namespace settings_field;
    setWindowTitle("Import GDS-TXT Options");
    setObjectName("gdsImportOptions");
    auto* layout = new QVBoxLayout(this);
    group_ = add_named_check(this, layout, "groupPolygons", "&Group polygons",
                             g_app_settings.get(gds_group_polygons) != 0);
    layout->addWidget(new QLabel("(CCW polygons will be considered holes)", this));
    layer_numbers_ = add_named_check(this, layout, "preserveLayers", "Preserve &layer numbers",
                                     g_app_settings.get(gds_preserve_layer_numbers) != 0);
    group_->setToolTip("Polygons inside others become their holes");
    layer_numbers_->setToolTip("Read each GDS layer into the job's layer of the same number");
    add_ok_cancel(layout);
}

bool CImportGDSOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    using namespace settings_field;
    // The loading direction has nothing to do, because the constructor has already set the boxes.
    if (!dx.saving)
        return true;
    // Any nonzero stored value shows as ticked, so saving brings it back to exactly 1.
    g_app_settings.set(gds_group_polygons, uint8_t(group_->isChecked() ? 1 : 0));
    g_app_settings.set(gds_preserve_layer_numbers, uint8_t(layer_numbers_->isChecked() ? 1 : 0));
    return true;
}
