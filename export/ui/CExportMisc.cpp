#include "export/ui/CExportMisc.h"

#include "app/dialog_exchange.h"
#include "database/dialog_validators.h"
#include "export/export_settings.h"
#include "foundation/coord_text.h"
#include "foundation/item_text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int k_id_small = 1311;
constexpr int k_id_large = 2037;

QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}
} // namespace

CExportMisc::CExportMisc(lPOINT origin) : CPropertyPage("Miscellaneous", 1851) {
    auto* layout = new QVBoxLayout(this);
    auto* origin_group = new QGroupBox("Origin", this);
    auto* origin_box = new QVBoxLayout(origin_group);
    absolute_ = add(1525, new QRadioButton("&Absolute origin (0, 0)", origin_group));
    cursor_ = add(1526, new QRadioButton("Present &cursor location", origin_group));
    auto* where = add(
        1966, new QLabel(to_qt(parenthesize(point_to_xy_text(origin.x, origin.y))), origin_group));
    origin_box->addWidget(absolute_);
    origin_box->addWidget(cursor_);
    origin_box->addWidget(where);
    layout->addWidget(origin_group);
    (g_export_origin_absolute ? absolute_ : cursor_)->setChecked(true);

    const APP_SETTINGS& a = g_app_settings;
    const uint8_t opt_a = a.get(settings_field::rs274x_options_a);
    auto* warn_group = new QGroupBox("Warn for D Codes of diameter...", this);
    auto* grid = new QGridLayout(warn_group);
    warn_small_ = add(2036, new QCheckBox("...&smaller than:", warn_group));
    warn_large_ = add(1077, new QCheckBox("...lar&ger than:", warn_group));
    warn_small_->setChecked(opt_a & RS274X_A_WARN_SMALL);
    warn_large_->setChecked(opt_a & RS274X_A_WARN_LARGE);
    lower_ = a.get(settings_field::export_lower_threshold);
    upper_ = a.get(settings_field::export_upper_threshold);
    small_ = add(k_id_small, new QLineEdit(to_qt(db_length_text(lower_)), warn_group));
    large_ = add(k_id_large, new QLineEdit(to_qt(db_length_text(upper_)), warn_group));
    grid->addWidget(warn_small_, 0, 0);
    grid->addWidget(small_, 0, 1);
    grid->addWidget(warn_large_, 1, 0);
    grid->addWidget(large_, 1, 1);
    layout->addWidget(warn_group);
    duplicates_ =
        add_check(2016, "Export &duplicate pads", layout, a.get(settings_field::export_misc) & 1);
    layout->addWidget(new QLabel("Only useful when the output is NOT for making artwork. Cutting "
                                 "devices may need duplicate pads.",
                                 this));
    layout->addStretch();
}

bool CExportMisc::DoDataExchange(DATA_EXCHANGE& dx) {
    const CString small(small_->text().toUtf8().constData());
    const CString large(large_->text().toUtf8().constData());
    if (!ddv_dimension(&dx, k_id_small, small) || !ddv_dimension(&dx, k_id_large, large))
        return false;
    lower_ = parse_length(small);
    upper_ = parse_length(large);
    return true;
}

void CExportMisc::OnOK() {
    APP_SETTINGS& a = g_app_settings;
    a.set(settings_field::export_misc,
          with_bits(a.get(settings_field::export_misc), 1, duplicates_->isChecked()));
    g_export_origin_absolute = absolute_->isChecked();
    uint8_t opt_a = a.get(settings_field::rs274x_options_a);
    opt_a = with_bits(opt_a, RS274X_A_WARN_SMALL, warn_small_->isChecked());
    opt_a = with_bits(opt_a, RS274X_A_WARN_LARGE, warn_large_->isChecked());
    a.set(settings_field::rs274x_options_a, opt_a);
    a.set(settings_field::export_lower_threshold, lower_);
    a.set(settings_field::export_upper_threshold, upper_);
}
