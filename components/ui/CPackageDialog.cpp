/*
 * Edits two caller-owned strings and writes them back only when both pass validation. The
 * constructor fills the edits from the strings, and DoDataExchange carries the texts back on
 * saving, so both pointers must be non-null and outlive the dialog.
 */
#include "components/ui/CPackageDialog.h"

#include "database/dialog_validators.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CPackageDialog::CPackageDialog(CString* name, CString* part_number, QWidget* parent)
    : CExchangeDialog(parent, 2052), name_(name), part_number_(part_number) {
    setWindowTitle("Package Info");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* name_edit = add(k_id_name, new QLineEdit(QString::fromLatin1(name->GetString()), this));
    auto* part_edit =
        add(k_id_part_number, new QLineEdit(QString::fromLatin1(part_number->GetString()), this));
    auto* name_label = new QLabel("&Name:", this);
    name_label->setBuddy(name_edit);
    auto* part_label = new QLabel("Manufacturer &Part Number:", this);
    part_label->setBuddy(part_edit);
    form->addRow(name_label, name_edit);
    form->addRow(part_label, part_edit);
    layout->addLayout(form);
    add_ok_cancel(layout);
    setMinimumWidth(360);
}

bool CPackageDialog::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    CString name(edit(k_id_name)->text().toLatin1().toStdString());
    CString part(edit(k_id_part_number)->text().toLatin1().toStdString());
    // Both checks run on local copies before either target is assigned, so a refusal leaves both
    // strings as they were. The name is checked first, and if it fails the part number is not
    // examined.
    if (!ddv_not_empty(&dx, k_id_name, name) || !ddv_not_empty(&dx, k_id_part_number, part))
        return false;
    *name_ = name;
    *part_number_ = part;
    return true;
}
