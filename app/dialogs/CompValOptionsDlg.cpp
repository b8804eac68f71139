#include "app/dialogs/CompValOptionsDlg.h"

#include "analyses/component_validation.h"
#include "database/dialog_validators.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CompValOptionsDlg::CompValOptionsDlg(QWidget* parent) : CExchangeDialog(parent, 867) {
    setWindowTitle("Components Validation Options");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const VALUE_WITH_UNITS margin = comp_val_margin();
    const CString text = margin.value == 0 ? CString("0") : margin.to_text_unit(-1);
    auto* edit = add(k_id_margin, new QLineEdit(QString::fromUtf8(text.GetString()), this));
    form->addRow("Board &Outline Margin:", edit);
    layout->addLayout(form);
    auto* box = add(k_id_connectors, new QCheckBox("&Connectors Also", this));
    box->setChecked(comp_val_connectors_also());
    layout->addWidget(box);
    add_ok_cancel(layout);
}

QCheckBox* CompValOptionsDlg::connectors() const {
    return qobject_cast<QCheckBox*>(field(k_id_connectors));
}

bool CompValOptionsDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    const CString text(edit(k_id_margin)->text().toStdString());
    if (!ddv_dimension(&dx, k_id_margin, text))
        return false;
    if (dx.saving) {
        set_comp_val_margin(VALUE_WITH_UNITS(text));
        set_comp_val_connectors_also(connectors()->isChecked());
    }
    return dx.ok();
}
