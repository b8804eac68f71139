/*
 * Chooses the D code that new elements take: the current one, or a fixed number kept as the insert
 * override. The dialog starts from the override in force, and the saving exchange sets or clears
 * it. An override of 0 stands for none throughout.
 */
#include "layers_dcodes/ui/CDCodesForInsertDialog.h"

#include "app/dialog_exchange.h"
#include "app/modal_dialogs.h"
#include "database/db_services.h"
#include "layers_dcodes/ui/CBrowseDCode.h"
#include "view/element_insertion.h"
#include "view/selection_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CDCodesForInsertDialog::CDCodesForInsertDialog(QWidget* parent) : CExchangeDialog(parent, 1847) {
    setWindowTitle("Insert With D Code...");
    auto* layout = new QVBoxLayout(this);
    auto* current = new QRadioButton("&Current D Code", this);
    layout->addWidget(current);
    layout->addWidget(new QLabel("(Shown in the Current Element toolbar)", this));
    auto* row = new QHBoxLayout;
    auto* specified = new QRadioButton("&Specified D Code", this);
    // With an override of 200 the field shows 200 and the second button is on; with 0 it shows the
    // selection state's D code and the first button is on.
    const int shown = g_dcode_override ? g_dcode_override : g_selection_state.dcode();
    auto* number = new QLineEdit(QString::number(shown), this);
    auto* browse = new QPushButton("<", this);
    row->addWidget(specified);
    row->addWidget(number);
    row->addWidget(browse);
    layout->addLayout(row);
    (g_dcode_override ? specified : current)->setChecked(true);
    add_field(k_id_current, current);
    add_field(k_id_specified, specified);
    add_field(k_id_number, number);
    add_field(k_id_browse, browse);
    add_ok_cancel(layout);
    // Picking a number from the list also turns on the specified choice, since the number is
    // ignored under the other one.
    connect(browse, &QPushButton::clicked, this, [this, specified] {
        if (browse_dcode_into_field(*this, k_id_number))
            specified->setChecked(true);
    });
}

bool CDCodesForInsertDialog::DoDataExchange(DATA_EXCHANGE& dx) {
    int32_t number = 0;
    if (!exchange_int_field(dx, k_id_number, CString(edit(k_id_number)->text().toStdString()),
                            &number, 10, 99999))
        return false;
    if (!dx.saving)
        return true;
    const bool specified = static_cast<QRadioButton*>(field(k_id_specified))->isChecked();
    // Choosing the current D code stores 0, which clears any earlier override.
    set_dcode_override(specified ? number : 0);
    return true;
}

void run_insert_dcode_dialog() {
    CDCodesForInsertDialog dialog;
    // The redraw hook may be unset, so it is tested before the call.
    if (run_modal(dialog) == QDialog::Accepted && g_db_services.redraw_view)
        g_db_services.redraw_view();
}
