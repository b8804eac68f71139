/*
 * Edits a D code list as one line of range text. The constructor writes the list out as text, the
 * "<" button lets CBrowseDCodes change that text, and the saving exchange parses it back into the
 * caller's list.
 */
#include "layers_dcodes/ui/CDCodesChooseDlg.h"

#include "app/modal_dialogs.h"
#include "database/DCODES_LIST.h"
#include "layers_dcodes/ui/CBrowseDCodes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDCodesChooseDlg::CDCodesChooseDlg(const char* caption, DCODES_LIST* list, QWidget* parent)
    : CExchangeDialog(parent, 478), list_(list) {
    setWindowTitle(caption && *caption ? caption : "D Codes");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("DCode(s):", this));
    auto* text = new QLineEdit(QString::fromLatin1(list->to_text().text.GetString()), this);
    add_field(k_id_text, text);
    row->addWidget(text, 1);
    auto* browse = new QPushButton("<", this);
    browse->setToolTip("Choose from list of D Codes");
    add_field(k_id_browse, browse);
    row->addWidget(browse);
    layout->addLayout(row);
    add_ok_cancel(layout);
    connect(browse, &QPushButton::clicked, this, [this, text] {
        // The browser works on a copy of the typed text, so cancelling it leaves the field as it
        // was.
        CString current(text->text().toStdString());
        CBrowseDCodes dialog(&current, this);
        if (run_modal(dialog) == QDialog::Accepted)
            text->setText(QString::fromLatin1(current.GetString()));
    });
}

bool CDCodesChooseDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    // Parsing goes into a local list, so text that does not read leaves the caller's list
    // unchanged.
    DCODES_LIST read;
    if (!read.from_text(CString(edit(k_id_text)->text().toStdString())))
        return dx.fail(k_id_text,
                       "Invalid D Code or D Codes list\nValid example: 15-17, 200, 302-400");
    *list_ = read;
    return true;
}

// An empty list after OK also gives false, so true promises the caller at least one range.
bool choose_dcodes_dialog(const char* caption, DCODES_LIST& list) {
    CDCodesChooseDlg dialog(caption, &list);
    return run_modal(dialog) == QDialog::Accepted && !list.empty();
}
