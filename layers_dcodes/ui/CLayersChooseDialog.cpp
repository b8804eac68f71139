/*
 * Lets the user type a set of layers or pick it from a list, with an optional board layer check
 * box. The text field holds the working state: typed_set() turns it into a set whenever one is
 * needed, both for the list dialog and for OK. The caller's set and board flag are written only in
 * accept(), after the validator has agreed.
 */
#include "layers_dcodes/ui/CLayersChooseDialog.h"

#include "database/layer_sets.h"
#include "foundation/messages.h"
#include "layers_dcodes/ui/CLayersListDialog.h"
#include "platform/ui/run_modal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The set and the board flag are the caller's and must stay valid until the dialog is done. A null
// board means no check box, and an empty validator lets every set through.
CLayersChooseDialog::CLayersChooseDialog(const char* title, LAYER_CHOOSER_BASE* set, bool* board,
                                         VALIDATOR validator, QWidget* parent)
    : QDialog(parent), set_(set), board_(board), validator_(std::move(validator)) {
    setObjectName("dialog479");
    setWindowTitle(QString::fromLocal8Bit(title ? title : ""));
    auto* label = new QLabel("&Layer(s):", this);
    text_ = new QLineEdit(QString::fromLocal8Bit(set->to_text().GetString()), this);
    text_->setObjectName("control1299");
    label->setBuddy(text_);
    list_button_ = new QPushButton("<", this);
    list_button_->setObjectName("control1754");
    // Push buttons in a dialog are auto-default in Qt, so without this Enter could open the list
    // instead of pressing OK.
    list_button_->setAutoDefault(false);
    connect(list_button_, &QPushButton::clicked, this, &CLayersChooseDialog::open_list);
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(text_, 0, 1);
    grid->addWidget(list_button_, 0, 2);
    if (board_) {
        board_check_ = new QCheckBox("&Board Layer", this);
        board_check_->setObjectName("control1857");
        board_check_->setChecked(*board_);
        grid->addWidget(board_check_, 1, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 3);
    text_->selectAll();
    text_->setFocus();
}

// The check box exists only when the caller gave a board flag; without it the answer is false.
bool CLayersChooseDialog::board_mode() const {
    return board_check_ && board_check_->isChecked();
}

// Reads the text afresh on each call. The base is -1 with the board box checked and 0 otherwise,
// and it is set before the text is read.
LAYER_CHOOSER_BASE CLayersChooseDialog::typed_set() const {
    LAYER_CHOOSER_BASE set;
    set.base = board_mode() ? -1 : 0;
    // The layer-list reader takes a blank text as a prefix of "All".
    if (empty_names_no_layer_ && text_->text().trimmed().isEmpty()) {
        // A default range stands for the blank text, and returning here keeps that text from the
        // reader.
        set.init_from_range(LAYER_RANGE(), set.base);
        return set;
    }
    init_from_text(set, text_->text().toLocal8Bit().constData());
    return set;
}

void CLayersChooseDialog::open_list() {
    // The list dialog edits a local set, and the text changes only when it is accepted.
    LAYER_CHOOSER_BASE set = typed_set();
    CLayersListDialog list(&set, board_mode() ? -1 : 0, nullptr, 3, nullptr, {}, this);
    if (run_modal(list) != QDialog::Accepted)
        return;
    text_->setText(QString::fromLocal8Bit(set.to_text().GetString()));
}

void CLayersChooseDialog::accept() {
    const LAYER_CHOOSER_BASE set = typed_set();
    // A refused set keeps the dialog open with the text selected for retyping. No message is shown
    // here, so the validator has to give its own.
    if (validator_ && !validator_(set)) {
        text_->setFocus();
        text_->selectAll();
        return;
    }
    *set_ = set;
    if (board_)
        *board_ = board_mode();
    QDialog::accept();
}

// Accepts a set with at least one layer and otherwise shows the error itself before returning
// false, as accept() expects of a validator.
bool require_some_layer(const LAYER_CHOOSER_BASE& set) {
    if (set.any())
        return true;
    show_error("Type at least one layer: numbers and ranges such as 1-3, 7, or All");
    return false;
}
