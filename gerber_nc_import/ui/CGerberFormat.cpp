/*
 * Edits a three-byte format record held in g_app_settings, using four two-way flag groups and two
 * digit boxes. The constructor puts the stored values into the controls; load only decides which
 * of them are enabled, by the zero omission on import or by the X2 answer on export. OnOK stores
 * the state of all controls, greyed ones included.
 */
#include "gerber_nc_import/ui/CGerberFormat.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct FlagGroup {
    const char* title;
    const char* clear_text;
    const char* set_text;
};
// The index is the flag's bit number, and each row gives the text for the bit clear, then for the
// bit set. If the order changes, k_units_bit must follow the Units row.
const FlagGroup k_groups[4] = {
    {"Omit Zeros", "&Trailing", "Leadin&g"},
    {"Position Coordinates", "&Incremental", "&Absolute"},
    {"Units", "Englis&h", "&Metric"},
    {"Arc Interpretation", "&Quadrant", "&360 Degree"},
};
constexpr int k_units_bit = 2;

} // namespace

CGerberFormat::CGerberFormat(Mode mode, Setting<std::array<uint8_t, 3>> record,
                             std::function<bool(const CPropertyPage&)> x2_chosen)
    : CPropertyPage("Data Format", 1110), mode_(mode), record_(record),
      x2_chosen_(std::move(x2_chosen)) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    left_ = new QComboBox(this);
    right_ = new QComboBox(this);
    left_->setObjectName("leftOfDecimal");
    right_->setObjectName("rightOfDecimal");
    for (int i = 0; i <= 6; ++i) {
        left_->addItem(QString::number(i));
        right_->addItem(QString::number(i));
    }
    form->addRow("&Left of decimal:", left_);
    form->addRow("&Right of decimal:", right_);
    layout->addLayout(form);
    const std::array<uint8_t, 3> format = g_app_settings.get(record_);
    for (int bit = 0; bit < 4; ++bit) {
        auto* group = new QGroupBox(k_groups[bit].title, this);
        group->setObjectName(QString("formatGroup%1").arg(bit));
        auto* row = new QHBoxLayout(group);
        buttons_[bit][0] = new QRadioButton(k_groups[bit].clear_text, group);
        buttons_[bit][1] = new QRadioButton(k_groups[bit].set_text, group);
        row->addWidget(buttons_[bit][0]);
        row->addWidget(buttons_[bit][1]);
        // Flags of 6 (binary 0110) check Trailing, Absolute, Metric and Quadrant.
        buttons_[bit][(format[0] >> bit) & 1]->setChecked(true);
        layout->addWidget(group);
    }
    // A digit count above 6 shows as 6, and OK then stores that 6.
    left_->setCurrentIndex(format[1] <= 6 ? format[1] : 6);
    right_->setCurrentIndex(format[2] <= 6 ? format[2] : 6);
    layout->addStretch();
    if (mode_ == Import) {
        connect(buttons_[0][0], &QRadioButton::clicked, this, [this] { follow_zeros(); });
        connect(buttons_[0][1], &QRadioButton::clicked, this, [this] { follow_zeros(); });
    }
}

// Gives null for a bit above 3.
QRadioButton* CGerberFormat::flag_button(uint8_t bit, bool set) const {
    return bit < 4 ? buttons_[bit][set ? 1 : 0] : nullptr;
}

void CGerberFormat::follow_zeros() {
    // Trailing zeros omitted: the integer digits fix the point; leading: the decimals do.
    const bool leading = buttons_[0][1]->isChecked();
    left_->setEnabled(!leading);
    right_->setEnabled(leading);
}

void CGerberFormat::load() {
    if (mode_ == Import) {
        // The clicked signals do not report the setChecked calls of the constructor, so the boxes
        // are matched to the loaded flag here.
        follow_zeros();
        return;
    }
    // Without an x2_chosen function the controls stay enabled.
    const bool on = !(x2_chosen_ && x2_chosen_(*this));
    left_->setEnabled(on);
    right_->setEnabled(on);
    // The parent of a button is its group box, so one call greys both choices.
    for (int bit = 0; bit < 4; ++bit)
        if (bit != k_units_bit)
            buttons_[bit][0]->parentWidget()->setEnabled(on);
}

void CGerberFormat::OnOK() {
    // The record is read afresh because only bits 0 to 3 have controls here and the others must
    // keep their value.
    std::array<uint8_t, 3> format = g_app_settings.get(record_);
    for (int bit = 0; bit < 4; ++bit)
        format[0] = with_bits(format[0], uint8_t(1u << bit), buttons_[bit][1]->isChecked());
    format[1] = uint8_t(left_->currentIndex());
    format[2] = uint8_t(right_->currentIndex());
    g_app_settings.set(record_, format);
}
