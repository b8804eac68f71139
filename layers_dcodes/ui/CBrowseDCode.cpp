/*
 * Lets the user pick one row of a D code list while a picture follows the current row, and on OK
 * writes that row's number through the caller's pointer. The pointer is both input and output, so
 * it must stay valid as long as the dialog. The two helpers wrap this for a text field.
 */
#include "layers_dcodes/ui/CBrowseDCode.h"

#include "app/modal_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "layers_dcodes/ui/DCODE_IMAGE.h"
#include "layers_dcodes/ui/DC_LIST.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdlib>

CBrowseDCode::CBrowseDCode(int* dcode, QWidget* parent)
    : CExchangeDialog(parent, 463), dcode_(dcode), list_(std::make_unique<DC_LIST>(this, false)) {
    setWindowTitle("Pick a D Code");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(list_->control(), 1);
    picture_ = new DCODE_IMAGE(this);
    row->addWidget(picture_);
    layout->addLayout(row);
    add_field(k_id_list, list_->control());
    add_field(k_id_picture, picture_);
    add_ok_cancel(layout);
    // Uses picture_, so the picture has to be created before this handler is set.
    list_->on_selection_changed = [this] { show_current(); };
    list_->on_double_click = [this] { accept(); };
    list_->set_redraw(false);
    list_->fill();
    list_->set_redraw(true);
    list_->make_dcode_current(*dcode_);
    show_current();
}

CBrowseDCode::~CBrowseDCode() = default;

// The member is declared as a QLabel, but the constructor puts a DCODE_IMAGE there, which makes
// the cast valid.
void CBrowseDCode::show_current() {
    static_cast<DCODE_IMAGE*>(picture_)->show_dcode(list_->row_dcode(list_->current_row()));
}

bool CBrowseDCode::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    // With an empty list OK is refused and the caller's number stays unchanged.
    if (list_->last_row() < 0)
        return dx.fail(k_id_list, "There is no D Code to pick");
    *dcode_ = list_->row_dcode(list_->current_row());
    return true;
}

bool browse_dcode_into_edit(QLineEdit* edit, QWidget* parent) {
    if (!edit)
        return false;
    // atoi reads empty or non-numeric text as 0, so the picker opens whatever the field holds.
    int dcode = std::atoi(edit->text().toLatin1().constData());
    CBrowseDCode browse(&dcode, parent);
    if (run_modal(browse) != QDialog::Accepted)
        return false;
    edit->setText(QString::number(dcode));
    return true;
}

bool browse_dcode_into_field(CExchangeDialog& dialog, int id) {
    return browse_dcode_into_edit(dialog.edit(id), &dialog);
}
