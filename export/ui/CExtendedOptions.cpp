#include "export/ui/CExtendedOptions.h"

#include "export/export_settings.h"
#include "export/ui/CGerberFileFormat.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

CExtendedOptions::CExtendedOptions() : CPropertyPage("RS274-X Options", 1854) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Negative layers (IPNEG) continue with", this);
    auto* row = new QHBoxLayout(group);
    lpd_ = add(1855, new QRadioButton("LP&D", group));
    lpc_ = add(1856, new QRadioButton("LP&C", group));
    row->addWidget(lpd_);
    row->addWidget(lpc_);
    layout->addWidget(group);
    const uint8_t a = g_app_settings.get(settings_field::rs274x_options_a);
    const uint8_t b = g_app_settings.get(settings_field::rs274x_options_b);
    (a & RS274X_A_FOLLOW_UP_CLEAR ? lpc_ : lpd_)->setChecked(true);
    thermal_ = add_check(1857, "Output &Thermal primitive (7)", layout, a & RS274X_A_THERMAL);
    step_repeat_ =
        add_check(1858, "Output Step &And Repeat codes (SR)", layout, a & RS274X_A_STEP_REPEAT);
    time_stamp_ = add_check(1859, "Output time stamp &header", layout, a & RS274X_A_TIME_STAMP);
    layer_name_ = add_check(1860, "Output LN (La&yer Name)", layout, b & RS274X_B_LAYER_NAME);
    outline_ = add_check(1861, "Output rotated and complex shapes as outline", layout,
                         b & RS274X_B_OUTLINE);
    layout->addStretch();
}

void CExtendedOptions::load() {
    enable_controls(!x2_selected_in_sheet(*this));
}

void CExtendedOptions::OnOK() {
    if (x2_selected_in_sheet(*this))
        return;
    uint8_t a = g_app_settings.get(settings_field::rs274x_options_a);
    uint8_t b = g_app_settings.get(settings_field::rs274x_options_b);
    a = with_bits(a, RS274X_A_FOLLOW_UP_CLEAR, lpc_->isChecked());
    a = with_bits(a, RS274X_A_THERMAL, thermal_->isChecked());
    a = with_bits(a, RS274X_A_STEP_REPEAT, step_repeat_->isChecked());
    a = with_bits(a, RS274X_A_TIME_STAMP, time_stamp_->isChecked());
    b = with_bits(b, RS274X_B_LAYER_NAME, layer_name_->isChecked());
    b = with_bits(b, RS274X_B_OUTLINE, outline_->isChecked());
    g_app_settings.set(settings_field::rs274x_options_a, a);
    g_app_settings.set(settings_field::rs274x_options_b, b);
}
