#include "components/ui/CDialogComponent.h"

#include "foundation/number_text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

CDialogComponent::CDialogComponent(QWidget* parent) : CExchangeDialog(parent, 2054) {
    setWindowTitle("Component");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* designator_edit = add(k_id_designator, new QLineEdit(this));
    auto* rotation_edit = add(k_id_rotation, new QLineEdit("0", this));
    auto* designator_label = new QLabel("&Reference Designator:", this);
    designator_label->setBuddy(designator_edit);
    auto* rotation_label = new QLabel("R&otation (degrees, clockwise):", this);
    rotation_label->setBuddy(rotation_edit);
    form->addRow(designator_label, designator_edit);
    form->addRow(rotation_label, rotation_edit);
    layout->addLayout(form);
    layout->addWidget(add(k_id_mirror, new QCheckBox("&Mirror X", this)));
    add_ok_cancel(layout);
    setMinimumWidth(320);
}

bool CDialogComponent::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString text(edit(k_id_designator)->text().toLatin1().toStdString());
    const QString rotation_text = edit(k_id_rotation)->text().trimmed();
    bool number = false;
    const double value = rotation_text.toDouble(&number);
    if (!number || !std::isfinite(value))
        return dx.fail(k_id_rotation, "Please enter a number.");
    if (value < -360.0 || value > 360.0)
        return dx.fail(k_id_rotation, "Please enter a number between -360 and 360.");
    if (text.IsEmpty())
        return dx.fail(k_id_designator, "Missing reference designator");
    designator = text;
    rotation = value;
    mirror = static_cast<QCheckBox*>(field(k_id_mirror))->isChecked() ? 1 : 0;
    return true;
}
