#include "export/ui/CGDSExportOptions.h"

#include "database/dialog_validators.h"
#include "export/export_settings.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int k_id_sagitta = 2065;
}

CGDSExportOptions::CGDSExportOptions(QWidget* parent) : CExchangeDialog(parent, 2054) {
    setWindowTitle("Export GDS-TXT Options");
    setObjectName("gdsExportOptions");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Arc to Chords Conversion", this);
    auto* form = new QFormLayout(group);
    const CString text = g_app_settings.get(settings_field::gds_sagitta).to_text_with_unit();
    sagitta_ = add(k_id_sagitta, new QLineEdit(QString::fromUtf8(text.GetString()), group));
    form->addRow("Sagitta:", sagitta_);
    layout->addWidget(group);
    add_ok_cancel(layout);
}

bool CGDSExportOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString text(sagitta_->text().toUtf8().constData());
    if (!ddv_length(&dx, k_id_sagitta, text))
        return false;
    g_app_settings.set(settings_field::gds_sagitta, VALUE_WITH_UNITS(text));
    return true;
}
