#include "export/ui/CDlgODBExportOptions.h"

#include "database/dialog_validators.h"
#include "export/export_settings.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int k_id_width = 1352;
constexpr int k_id_height = 2057;

QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}
CString from_qt(const QLineEdit* edit) {
    return CString(edit->text().toUtf8().constData());
}
} // namespace

CDlgODBExportOptions::CDlgODBExportOptions(QWidget* parent) : CExchangeDialog(parent, 866) {
    setWindowTitle("Export ODB++ Options");
    setObjectName("odbExportOptions");
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QGroupBox("\"panel_size\"", this);
    auto* form = new QFormLayout(panel);
    const APP_SETTINGS& a = g_app_settings;
    const auto length_edit = [&](int id, Setting<VALUE_WITH_UNITS> field) {
        return add(id, new QLineEdit(to_qt(a.get(field).to_text_with_unit()), panel));
    };
    width_ = length_edit(k_id_width, settings_field::odb_panel_width);
    height_ = length_edit(k_id_height, settings_field::odb_panel_height);
    form->addRow("&Width:", width_);
    form->addRow("&Height:", height_);
    layout->addWidget(panel);
    auto* pads = new QGroupBox("Export N pads as", this);
    auto* row = new QHBoxLayout(pads);
    hole_ = add(2066, new QRadioButton("ho&le", pads));
    round_ = add(1937, new QRadioButton("&round", pads));
    row->addWidget(hole_);
    row->addWidget(round_);
    layout->addWidget(pads);
    (a.get(settings_field::odb_n_pads_as_hole) ? hole_ : round_)->setChecked(true);
    add_ok_cancel(layout);
}

bool CDlgODBExportOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString width = from_qt(width_), height = from_qt(height_);
    if (!ddv_length(&dx, k_id_width, width) || !ddv_length(&dx, k_id_height, height))
        return false;
    APP_SETTINGS& a = g_app_settings;
    a.set(settings_field::odb_panel_width, VALUE_WITH_UNITS(width));
    a.set(settings_field::odb_panel_height, VALUE_WITH_UNITS(height));
    a.set(settings_field::odb_n_pads_as_hole, uint8_t(hole_->isChecked() ? 1 : 0));
    return true;
}
