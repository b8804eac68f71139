/*
 * Seven check boxes are loaded from four fields of the option record, and store() writes them
 * back. Four of the boxes share the bits of aperture_import_flags, one is a single bit of
 * pick_and_load_flags, and two have a field of their own. The autoload box also decides whether
 * the three aperture-file boxes below it can be used.
 */
#include "gerber_nc_import/ui/CImportGerberOptions.h"

#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QCheckBox>
#include <QVBoxLayout>

CImportGerberOptions::CImportGerberOptions() : CPropertyPage("Auto Features", 1113) {
    using namespace settings_field;
    const uint8_t aperture = g_app_settings.get(aperture_import_flags);
    auto* layout = new QVBoxLayout(this);
    autoload_ = add_named_check(this, layout, "autoload", "&Autoload Aperture Files",
                                g_app_settings.get(autoload_apertures) != 0);
    same_units_ = add_named_check(this, layout, "sameUnits", "All aperture files use same &units",
                                  aperture & 1);
    gerber_units_ = add_named_check(this, layout, "gerberUnits",
                                    "&Gerber units same as aperture file", aperture & 2);
    info_inside_ = add_named_check(this, layout, "infoInside",
                                   "Ap info &inside Gerber file (not 274-X)", aperture & 4);
    // This is bit 8 of pick_and_load_flags; the polygon box below uses bit 8 of
    // aperture_import_flags. The two must not be mixed up.
    transcode_ = add_named_check(this, layout, "autotranscode", "Autotranscode &D Codes",
                                 g_app_settings.get(pick_and_load_flags) & 8);
    correct_polygons_ = add_named_check(this, layout, "correctPolygons",
                                        "Correct self-intersecting pol&ygons", aperture & 8);
    c_to_n_ = add_named_check(this, layout, "cToN", "Map C shapes to &N for DRI layers",
                              g_app_settings.get(map_c_to_n_on_drill) != 0);
    autoload_->setToolTip("Load the aperture list found beside each Gerber file");
    transcode_->setToolTip("Give a file's D code the job's D code of the same aperture");
    correct_polygons_->setToolTip("Repair polygons whose outline crosses itself");
    layout->addStretch();
    connect(autoload_, &QCheckBox::clicked, this, [this] { follow_autoload(); });
    // The clicked signal comes from the user's clicks and not from setChecked, so the first
    // enabled state has to be set by hand.
    follow_autoload();
}

// Only the enabled state changes. A greyed box keeps its tick, and store() still writes it, so the
// refinements survive switching autoload off and on again.
void CImportGerberOptions::follow_autoload() {
    const bool on = autoload_->isChecked();
    same_units_->setEnabled(on);
    gerber_units_->setEnabled(on);
    info_inside_->setEnabled(on);
}

void CImportGerberOptions::store() const {
    using namespace settings_field;
    g_app_settings.set(autoload_apertures, uint8_t(autoload_->isChecked() ? 1 : 0));
    // The current byte is the starting point so that bits without a box here are kept. A stored
    // 0x13 with only the Gerber units and polygon boxes ticked becomes 0x10 + 2 + 8 = 0x1A.
    uint8_t aperture = g_app_settings.get(aperture_import_flags);
    aperture = with_bits(aperture, 1, same_units_->isChecked());
    aperture = with_bits(aperture, 2, gerber_units_->isChecked());
    aperture = with_bits(aperture, 4, info_inside_->isChecked());
    aperture = with_bits(aperture, 8, correct_polygons_->isChecked());
    g_app_settings.set(aperture_import_flags, aperture);
    g_app_settings.set(pick_and_load_flags, with_bits(g_app_settings.get(pick_and_load_flags), 8,
                                                      transcode_->isChecked()));
    g_app_settings.set(map_c_to_n_on_drill, uint8_t(c_to_n_->isChecked() ? 1 : 0));
}
