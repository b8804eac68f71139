#include "editing/ui/CEditScale.h"

#include "database/DCODES_LIST.h"
#include "database/dialog_validators.h"
#include "editing/scale_swell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

QString factor_text(double f) {
    CString text;
    text.Format("%.10g", f);
    return QString::fromLatin1(text.GetString());
}

// A real larger than 0, the whole text read.
bool read_factor(const QString& text, double* out) {
    const std::string s = text.trimmed().toStdString();
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !std::isfinite(v))
        return false;
    *out = v;
    return v > 0.0;
}

} // namespace

CEditScale::CEditScale(SCALE_PARAMS* params, QWidget* parent)
    : CExchangeDialog(parent, 300), params_(params) {
    setWindowTitle("Scale Dimensions of Selected Elements ");
    auto* layout = new QVBoxLayout(this);
    auto* factors = new QGroupBox("Scale Factors", this);
    auto* form = new QFormLayout(factors);
    form->addRow("&X:", add(k_id_x, new QLineEdit(factor_text(params->x_factor))));
    form->addRow("&Y:", add(k_id_y, new QLineEdit(factor_text(params->y_factor))));
    layout->addWidget(factors);

    auto* location = new QGroupBox("Scale Location", this);
    auto* column = new QVBoxLayout(location);
    origin_ = new QButtonGroup(this);
    const struct {
        int id;
        const char* text;
    } radios[] = {{k_id_centre, "Scale from &center of selected elements"},
                  {k_id_cursor, "Scale from current cursor &position"},
                  {k_id_origin, "Scale from &origin (0, 0)"}};
    for (int i = 0; i < 3; ++i) {
        auto* button = add(radios[i].id, new QRadioButton(radios[i].text, location));
        origin_->addButton(button, i);
        column->addWidget(button);
        button->setChecked(i == params->origin_mode);
    }
    layout->addWidget(location);

    auto* dcodes =
        add(k_id_scale_dcodes, new QCheckBox("Scale &D Codes of selected elements also", this));
    dcodes->setChecked(g_app_settings.get(settings_field::scale_flags) & k_scale_dcodes_flag);
    layout->addWidget(dcodes);
    auto* range_form = new QFormLayout;
    range_form->addRow("&Transcode to:",
                       add(k_id_range, new QLineEdit(QString::fromLatin1(
                                           format_dcode_range(params->scale_range).GetString()))));
    layout->addLayout(range_form);
    add_ok_cancel(layout);
}

bool CEditScale::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    double factors[2] = {0.0, 0.0};
    const int ids[2] = {k_id_x, k_id_y};
    for (int i = 0; i < 2; ++i) {
        const bool ok = read_factor(edit(ids[i])->text(), &factors[i]);
        if (!ddv_value(&dx, ids[i], factors[i], ok, "%g is not a valid scale factor",
                       "larger than 0"))
            return false;
    }
    DC_RANGE range;
    if (!ddv_dcode_range(&dx, k_id_range, CString(edit(k_id_range)->text().toStdString()), range))
        return false;
    params_->x_factor = factors[0];
    params_->y_factor = factors[1];
    params_->origin_mode = static_cast<uint8_t>(std::max(0, origin_->checkedId()));
    params_->scale_range = range;
    uint8_t flags = g_app_settings.get(settings_field::scale_flags);
    const bool on = static_cast<QCheckBox*>(field(k_id_scale_dcodes))->isChecked();
    flags = on ? flags | k_scale_dcodes_flag : flags & ~k_scale_dcodes_flag;
    g_app_settings.set(settings_field::scale_flags, flags);
    return true;
}
