/*
 * Shows the settings byte mda_options as a pair of radio buttons and six check boxes. The
 * constructor and OnOK both walk k_checks by index, so checks_[i] belongs to the bit in
 * k_checks[i], and a new entry needs the array sizes and both loops changed together.
 */
#include "export/ui/CMdaOptions.h"

#include "export/export_settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The check boxes in page order with their bits (bit 0 is the units pair).
const struct {
    int id;
    const char* text;
    uint8_t bit;
} k_checks[6] = {
    {1873, "Output &Carriage Return/Line Feed", 0x02},
    {1874, "Merge &paint and scratch", 0x04},
    {1875, "Output &frame dimensions as film size", 0x08},
    {1876, "Force &unique layer names", 0x10},
    {1877, "Output cursor position as &X, Y offset", 0x20},
    {1878, "Output &BTIenv comments (useful for Korvath products only)", 0x40},
};
} // namespace

CMdaOptions::CMdaOptions() : CPropertyPage("MDA Options", 1870) {
    auto* layout = new QVBoxLayout(this);
    const uint8_t options = g_app_settings.get(settings_field::mda_options);
    auto* units = new QGroupBox("Aperture Units", this);
    auto* row = new QVBoxLayout(units);
    mils_ = add(1871, new QRadioButton("&Mils", units));
    database_units_ = add(1872, new QRadioButton("&Database units", units));
    row->addWidget(mils_);
    row->addWidget(database_units_);
    layout->addWidget(units);
    (options & 0x01 ? mils_ : database_units_)->setChecked(true);
    for (int i = 0; i < 6; ++i)
        checks_[i] = add_check(k_checks[i].id, k_checks[i].text, layout, options & k_checks[i].bit);
    layout->addStretch();
}

void CMdaOptions::OnOK() {
    // Starts from the stored byte and not from zero, so that bit 0x80, which has no control here,
    // survives. For example, a stored 0x81 with database units and only the 0x04 box checked
    // becomes 0x84.
    uint8_t options = g_app_settings.get(settings_field::mda_options);
    options = with_bits(options, 0x01, mils_->isChecked());
    for (int i = 0; i < 6; ++i)
        options = with_bits(options, k_checks[i].bit, checks_[i]->isChecked());
    g_app_settings.set(settings_field::mda_options, options);
}
