/*
 * The RS274-X fields of the option record are shown as three radio groups and a check box, and
 * OnOK writes them back. Rotation sense and the LN box are bits 1 and 2 of gerber_rs274x_flags;
 * the rotation centre and the negative start are stored as plain button indexes.
 */
#include "gerber_nc_import/ui/ImportGerberXOptions.h"

#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

ImportGerberXOptions::ImportGerberXOptions() : CPropertyPage("RS274-X Options", 1112) {
    using namespace settings_field;
    const uint8_t flags = g_app_settings.get(gerber_rs274x_flags);
    auto* layout = new QVBoxLayout(this);
    auto* macro = new QGroupBox("\"AM\" (Aperture Macro) Rotation", this);
    auto* inner = new QVBoxLayout(macro);
    // Both rotation groups are owned by the inner box and go into its layout, so they appear
    // nested under the macro title. A set bit 1 means clockwise.
    rotation_ = add_radio_group(macro, inner, "rotation",
                                "Positive rotation is:", {"Coun&terclockwise (*)", "Clock&wise"},
                                (flags & 1) ? 1 : 0);
    centre_ =
        add_radio_group(macro, inner, "centre",
                        "Rotate around:", {"Center of each &primitive", "&Aperture center (*)"},
                        g_app_settings.get(gerber_rotation_centre));
    layout->addWidget(macro);
    negative_ =
        add_radio_group(this, layout, "negative",
                        "Negative layer starts with:", {"LP&D", "LP&C", "Auto&matic (recommended)"},
                        g_app_settings.get(gerber_negative_start));
    ln_names_ = add_named_check(this, layout, "lnNamesLayer", "\"LN\" directive sets layer &name",
                                flags & 2);
    layout->addWidget(new QLabel(
        "Items marked with (*) correspond to the definition in the Gerber manual (Revision I2)",
        this));
    layout->addStretch();
}

void ImportGerberXOptions::OnOK() {
    using namespace settings_field;
    // Bits other than 1 and 2 are kept. A stored 5 with counterclockwise chosen and the LN box
    // ticked becomes 6.
    uint8_t flags = g_app_settings.get(gerber_rs274x_flags);
    flags = with_bits(flags, 1, checked_index(rotation_) == 1);
    flags = with_bits(flags, 2, ln_names_->isChecked());
    g_app_settings.set(gerber_rs274x_flags, flags);
    // With no button checked the index is -1, and the stored value stays as it is.
    if (checked_index(centre_) >= 0)
        g_app_settings.set(gerber_rotation_centre, uint8_t(checked_index(centre_)));
    if (checked_index(negative_) >= 0)
        g_app_settings.set(gerber_negative_start, uint8_t(checked_index(negative_)));
}
