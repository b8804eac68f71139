/*
 * Shows an NC_FORMAT record and a coding byte in lists, radio groups and a check box, and writes
 * them back through the same pointers in OnOK. The constructor fills the controls and keeps only
 * the pointers, so the record and the byte must outlive the page. A button's place in its group is
 * the value stored for it, so reordering labels would change what is saved. Controls that a form
 * leaves out stay null, and OnOK passes over their settings.
 */
#include "gerber_nc_import/ui/CDrillFormat.h"

#include "gerber_nc_import/ui/option_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {
// Entry n stands at index n, so the index is the digit count itself; a stored value above 6 shows
// as 0, and OK then stores that 0.
QComboBox* digit_list(QWidget* owner, const char* name, int value) {
    auto* box = new QComboBox(owner);
    box->setObjectName(name);
    for (int n = 0; n <= 6; ++n)
        box->addItem(QString::number(n));
    box->setCurrentIndex(value >= 0 && value <= 6 ? value : 0);
    return box;
}
} // namespace

CDrillFormat::CDrillFormat(NC_FORMAT* format, uint8_t* coding, bool show_language, bool export_form)
    : CPropertyPage("Data Format", 1084), format_(format), coding_(coding),
      export_form_(export_form) {
    auto* layout = new QVBoxLayout(this);
    if (show_language)
        language_ = add_radio_group(this, layout, "language", "Language",
                                    {"E&xcellon", "&Wessel", "Sieb && Me&yer"}, format->language);
    auto* form = new QFormLayout;
    left_ = digit_list(this, "left", format->integer_digits);
    right_ = digit_list(this, "right", format->decimal_digits);
    form->addRow("&Left of decimal:", left_);
    form->addRow("&Right of decimal:", right_);
    layout->addLayout(form);
    zeros_ = add_radio_group(this, layout, "zeros", "Zeros",
                             {"Omit &trailing zeros", "Omit leading &zeros", "All &digits present",
                              "Explicit de&cimal point"},
                             format->zero_mode());
    position_ =
        add_radio_group(this, layout, "position", "Position Coordinates",
                        {"&Incremental", "&Absolute"}, (format->format_flags & 0x02) ? 1 : 0);
    units_ = add_radio_group(this, layout, "units", "Units", {"Englis&h", "&Metric"},
                             (format->format_flags & 0x04) ? 1 : 0);
    if (!export_form)
        opposite_ = add_named_check(this, layout, "opposite", "Tool diameters in &opposite units",
                                    (format->nc_flags & 0x80) != 0);
    // A coding byte above 2 selects the first button, ASCII.
    coding_group_ =
        add_radio_group(this, layout, "coding", "Character Coding",
                        {"A&SCII", "E&BCDIC", "&EIA RS-244"}, *coding <= 2 ? *coding : 0);
    layout->addStretch();
    if (!export_form) {
        // The idClicked signal comes from user clicks only, so the first state has to be set by
        // the direct call below.
        connect(zeros_, &QButtonGroup::idClicked, this, [this] { enable_digit_lists(); });
        enable_digit_lists();
    }
}

void CDrillFormat::enable_digit_lists() {
    // Mode 0 (trailing zeros omitted) needs the left count, mode 1 the right one, mode 2 both, and
    // mode 3, with its explicit point, neither.
    const int mode = checked_index(zeros_);
    left_->setEnabled(mode == 0 || mode == 2);
    right_->setEnabled(mode == 1 || mode == 2);
}

void CDrillFormat::OnOK() {
    NC_FORMAT& f = *format_;
    if (language_ && checked_index(language_) >= 0)
        f.language = uint8_t(checked_index(language_));
    // Greyed lists are stored too, with the value they show.
    f.integer_digits = uint8_t(left_->currentIndex());
    f.decimal_digits = uint8_t(right_->currentIndex());
    // A negative index means that no button is checked; the stored mode then stays.
    if (checked_index(zeros_) >= 0)
        f.set_zero_mode(checked_index(zeros_));
    f.format_flags = with_bits(f.format_flags, 0x02, checked_index(position_) == 1);
    f.format_flags = with_bits(f.format_flags, 0x04, checked_index(units_) == 1);
    if (opposite_)
        f.nc_flags = with_bits(f.nc_flags, 0x80, opposite_->isChecked());
    if (checked_index(coding_group_) >= 0)
        *coding_ = uint8_t(checked_index(coding_group_));
}
