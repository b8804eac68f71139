/*
 * Edits the first new D code and the zero-set switch of the NC import. DoDataExchange checks the
 * number and keeps it in value_, and OnOK stores it, so a successful saving exchange has to come
 * before OnOK.
 */
#include "gerber_nc_import/ui/CImportDrillOptions.h"

#include "app/dialog_exchange.h"
#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CImportDrillOptions::CImportDrillOptions() : CPropertyPage("Options", 1114) {
    using namespace settings_field;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    first_dcode_ = add(1280, new QLineEdit(this));
    first_dcode_->setText(QString::number(g_app_settings.get(nc_first_new_dcode)));
    form->addRow("First New &D Code:", first_dcode_);
    layout->addLayout(form);
    ignore_zero_set_ =
        add_named_check(this, layout, "ignoreZeroSet", "Ignore Zero Set (&G92/G93; M49,FA)",
                        g_app_settings.get(nc_ignore_zero_set) != 0);
    layout->addStretch();
}

bool CImportDrillOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    // Takes 10 to 99999. Nothing reaches the settings here, so a refused number leaves them
    // unchanged.
    return exchange_int(dx, CString(first_dcode_->text().toUtf8().constData()), &value_, 10, 99999);
}

void CImportDrillOptions::OnOK() {
    using namespace settings_field;
    g_app_settings.set(nc_first_new_dcode, value_);
    // The check box needs no range check, so it is read only at this point.
    g_app_settings.set(nc_ignore_zero_set, uint8_t(ignore_zero_set_->isChecked() ? 1 : 0));
}
