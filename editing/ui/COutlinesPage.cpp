/*
 * Shows the outline parameters on a property page and writes them back. The constructor fills the
 * widgets from g_outline_params, DoDataExchange checks the texts and keeps the parsed lengths in
 * members, and OnOK copies those members into g_outline_params without checking them again. OnOK
 * therefore relies on a successful DoDataExchange having run first.
 */
#include "editing/ui/COutlinesPage.h"

#include "database/dialog_validators.h"
#include "editing/outline_generation.h"
#include "foundation/coord_text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdint>
#include <cstdlib>

namespace {

QString length_text(int32_t db) {
    return QString::fromUtf8(db_to_text(db).GetString());
}

} // namespace

COutlinesPage::COutlinesPage() : CPropertyPage("Outlines Settings", 365) {
    const OUTLINE_PARAMS& p = g_outline_params;
    auto* layout = new QVBoxLayout(this);
    traces_ = add_check(k_id_traces, "Outline &traces in addition to pads", layout,
                        (p.flags & k_outline_traces_also) != 0);
    auto* form = new QFormLayout();
    min_size_ = add(k_id_min_size, new QLineEdit(length_text(p.min_size), this));
    form->addRow("&Minimum D Code size that is outlined:", min_size_);
    layout->addLayout(form);
    auto* margins = new QGroupBox("Expand Outlines By", this);
    auto* margin_form = new QFormLayout(margins);
    // The parameters hold twice the margin, so half of it is shown: a stored 200 appears as the
    // text for 100, and OnOK doubles it again.
    x_margin_ = add(k_id_x_margin, new QLineEdit(length_text(p.x_margin2 / 2), margins));
    y_margin_ = add(k_id_y_margin, new QLineEdit(length_text(p.y_margin2 / 2), margins));
    margin_form->addRow("&X margin:", x_margin_);
    margin_form->addRow("&Y margin:", y_margin_);
    layout->addWidget(margins);
    auto* output = new QGroupBox("Output", this);
    auto* output_layout = new QVBoxLayout(output);
    // Both buttons have the same parent, which makes them mutually exclusive in Qt; OnOK can
    // therefore read f_traces_ alone.
    polygons_ = add(k_id_polygons, new QRadioButton("&Polygons", output));
    f_traces_ = add(k_id_f_traces, new QRadioButton("&F trace contours", output));
    output_layout->addWidget(polygons_);
    output_layout->addWidget(f_traces_);
    layout->addWidget(output);
    ((p.flags & k_outline_f_traces) ? f_traces_ : polygons_)->setChecked(true);
    layout->addStretch();
}

bool COutlinesPage::DoDataExchange(DATA_EXCHANGE& dx) {
    const CString min_size(min_size_->text().trimmed().toUtf8().constData());
    const CString x(x_margin_->text().trimmed().toUtf8().constData());
    const CString y(y_margin_->text().trimmed().toUtf8().constData());
    if (!ddv_dimension(&dx, k_id_min_size, min_size) || !ddv_coordinate(&dx, k_id_x_margin, x) ||
        !ddv_coordinate(&dx, k_id_y_margin, y))
        return false;
    // Parsing waits until all three texts have passed, so a text rejected above leaves the earlier
    // values untouched.
    min_size_value_ = parse_length(min_size);
    x_value_ = parse_length(x);
    y_value_ = parse_length(y);
    // The 64-bit type keeps the absolute value and the doubling from overflowing. The limit is on
    // the doubled margin, in both directions: 500000000 passes, 500000001 and -500000001 fail, so
    // the products in OnOK fit in int32_t.
    if (std::abs(int64_t(x_value_)) * 2 > 1000000000)
        return dx.fail(k_id_x_margin, "The X margin is too large");
    if (std::abs(int64_t(y_value_)) * 2 > 1000000000)
        return dx.fail(k_id_y_margin, "The Y margin is too large");
    return true;
}

void COutlinesPage::OnOK() {
    OUTLINE_PARAMS& p = g_outline_params;
    p.flags = with_bits(p.flags, k_outline_traces_also, traces_->isChecked());
    p.flags = with_bits(p.flags, k_outline_f_traces, f_traces_->isChecked());
    p.min_size = min_size_value_;
    p.x_margin2 = 2 * x_value_;
    p.y_margin2 = 2 * y_value_;
}
