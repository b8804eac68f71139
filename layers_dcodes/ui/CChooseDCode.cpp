/*
 * Edits one D code number, typed or taken from the list picker, with 10 and 99999 as its limits.
 * choose_dcode_dialog then passes the accepted number to get_or_create_dcode and returns that
 * call's result, so false can mean a cancel or a D code that could not be provided.
 */
#include "layers_dcodes/ui/CChooseDCode.h"

#include "app/dialog_exchange.h"
#include "app/modal_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "layers_dcodes/ui/CBrowseDCode.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CChooseDCode::CChooseDCode(int* dcode, const char* caption, bool browse, const char* note,
                           QWidget* parent)
    : CExchangeDialog(parent, 464), dcode_(dcode) {
    // A null or empty caption gives the default title.
    setWindowTitle(caption && *caption ? caption : "D Code");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* number = new QLineEdit(QString::number(*dcode), this);
    add_field(k_id_number, number);
    form->addRow("&D Code:", number);
    layout->addLayout(form);
    if (browse) {
        auto* button = new QPushButton("<--- &Browse...", this);
        add_field(k_id_browse, button);
        layout->addWidget(button);
        // The picker has already written its number into the field, so accepting here treats the
        // pick like a typed number confirmed with OK. After a cancelled pick this dialog stays
        // open.
        connect(button, &QPushButton::clicked, this, [this] {
            if (browse_dcode_into_field(*this, k_id_number))
                accept();
        });
    }
    auto* note_label = new QLabel(note ? note : "", this);
    note_label->setWordWrap(true);
    add_field(k_id_note, note_label);
    layout->addWidget(note_label);
    add_ok_cancel(layout);
}

bool CChooseDCode::DoDataExchange(DATA_EXCHANGE& dx) {
    return exchange_int_field(dx, k_id_number, CString(edit(k_id_number)->text().toStdString()),
                              dcode_, 10, 99999);
}

bool choose_dcode_dialog(int* dcode, const char* title, const char* note) {
    CChooseDCode dialog(dcode, title, true, note);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    // The slot is needed only for the call and is then dropped; the caller gets the number through
    // dcode.
    int slot = k_no_dcode_slot;
    return get_or_create_dcode(&slot, *dcode);
}
