#include "layers_dcodes/ui/CTranscodeDCDlg.h"

#include "app/dialog_exchange.h"
#include "database/DCODE_TABLE.h"
#include "database/dialog_validators.h"
#include "layers_dcodes/transcode_target.h"
#include "app/modal_dialogs.h"
#include "layers_dcodes/ui/CSetupDCodes.h"
#include "view/selection_state.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CTranscodeDCDlg::CTranscodeDCDlg(QWidget* parent) : CExchangeDialog(parent, 515) {
    setWindowTitle("Transcode Selection to D Code");
    auto* layout = new QVBoxLayout(this);
    const char* texts[3] = {"&First Unmapped", "&Current", "&Last Used"};
    const int ids[3] = {k_id_first_unmapped, k_id_current, k_id_last_used};
    for (int m = 0; m < 3; ++m) {
        modes_[m] = add(ids[m], new QRadioButton(texts[m], this));
        layout->addWidget(modes_[m]);
    }
    auto* form = new QFormLayout;
    auto* number = add(k_id_number, new QLineEdit(this));
    form->addRow("&D Code:", number);
    layout->addLayout(form);
    auto* browse = add(k_id_browse, new QPushButton("<--- &Browse...", this));
    layout->addWidget(browse);
    description_ = add(k_id_description, new QLabel(this));
    description_->setMinimumWidth(260);
    layout->addWidget(description_);
    add_ok_cancel(layout);

    const int mode = g_transcode_target_mode >= 0 && g_transcode_target_mode <= 2
                         ? g_transcode_target_mode
                         : k_target_first_unmapped;
    const int current = g_selection_state.dcode();
    const int start = transcode_target_for_mode(mode, current);
    // The way that gave the number is the one marked (Last Used without a last target starts
    // on the first unmapped D code).
    int shown_mode = mode;
    if (mode == k_target_last && g_transcode_last_target <= 0)
        shown_mode = k_target_first_unmapped;
    if (mode == k_target_current && current <= 0)
        shown_mode = k_target_first_unmapped;
    modes_[shown_mode]->setChecked(true);
    show_number(start);
    modes_[k_target_last]->setEnabled(g_transcode_last_target > 0);

    connect(modes_[k_target_first_unmapped], &QRadioButton::clicked, this,
            [this] { show_number(first_unmapped_dcode()); });
    connect(modes_[k_target_current], &QRadioButton::clicked, this,
            [this] { show_number(g_selection_state.dcode()); });
    connect(modes_[k_target_last], &QRadioButton::clicked, this, [this] {
        if (g_transcode_last_target > 0)
            show_number(g_transcode_last_target);
    });
    connect(number, &QLineEdit::textChanged, this, [this] { refresh_description(); });
    connect(browse, &QPushButton::clicked, this, [this] { browse_table(); });
}

void CTranscodeDCDlg::browse_table() {
    // The field's D code gets its table slot first (a missing one is made without a shape), so
    // that the table opens on it.
    bool ok = false;
    int number = edit(k_id_number)->text().trimmed().toInt(&ok);
    if (ok && number >= k_min_dcode_number && number <= k_max_dcode_number)
        find_or_add_dcode_slot(number);
    else
        number = 0;
    CSetupDCodes table("Transcode To D Code", &number, CSetupDCodes::Services{}, this);
    if (run_modal(table) != QDialog::Accepted || number <= 0)
        return;
    show_number(number);
    accept();
}

void CTranscodeDCDlg::show_number(int number) {
    edit(k_id_number)->setText(QString::number(number));
    refresh_description();
}

void CTranscodeDCDlg::refresh_description() {
    bool ok = false;
    const int n = edit(k_id_number)->text().trimmed().toInt(&ok);
    const DIX_DESC* e = ok ? find_dcode(n) : nullptr;
    description_->setText(e ? QString::fromLatin1(e->aperture.describe().GetString()) : QString());
}

int CTranscodeDCDlg::checked_mode() const {
    for (int m = 0; m < 3; ++m)
        if (modes_[m]->isChecked())
            return m;
    return k_target_first_unmapped;
}

bool CTranscodeDCDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    int32_t number = 0;
    if (!exchange_int_field(dx, k_id_number, CString(edit(k_id_number)->text().toStdString()),
                            &number, 0, 0) ||
        !ddv_dcode_number(&dx, k_id_number, number))
        return false;
    if (!dx.saving)
        return true;
    const int mode = checked_mode();
    if (accept_transcode_target(number, mode) == k_no_dcode_slot)
        return dx.fail(k_id_number, "More than 10000 D Codes needed");
    if (mode == k_target_current)
        g_selection_state.set_current_dcode(number);
    number_ = number;
    return true;
}
