/*
 * Shows layers or board-layer numbers as rows to choose from and hands the chosen ones back
 * through the caller's set. The sign of which_ decides the kind of number, both when the rows are
 * built and when they are read back, so the two places must agree. The caller's set must outlive
 * the dialog, since accept() writes through the pointer.
 */
#include "layers_dcodes/ui/CLayersListDialog.h"

#include "layers_dcodes/layer_pickers.h"
#include "layers_dcodes/ui/picker_rows.h"
#include "platform/ui/CListBoxWSel.h"

#include <QLabel>
#include <QVBoxLayout>

CLayersListDialog::CLayersListDialog(LAYER_CHOOSER_BASE* set, int which, const char* title,
                                     int mode, const char* prompt, VALIDATOR validator,
                                     QWidget* parent)
    : QDialog(parent), set_(set), which_(which), validator_(std::move(validator)) {
    setObjectName("dialog474");
    setWindowTitle(title ? title : which < 0 ? "Board Layers" : "Layers");
    list_ = new CListBoxWSel(this);
    list_->setObjectName("control1514");
    list_->setUniformItemSizes(true);
    const std::vector<LAYER_PICKER_ROW> rows =
        which < 0 ? board_layer_rows(*set) : layer_list_rows(*set, which, mode);
    fill_picker_rows(list_, rows);
    auto* text = new QLabel(prompt ? QString::fromLocal8Bit(prompt) : QString(), this);
    text->setObjectName("control1893");
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(list_, 1);
    add_ok_cancel_row(this, layout);
    resize(420, 460);
}

LAYER_CHOOSER_BASE CLayersListDialog::chosen() const {
    return chosen_picker_layers(list_, which_ < 0 ? -1 : 0);
}

void CLayersListDialog::choose(const LAYER_CHOOSER_BASE& set) {
    // The rows change one at a time; the block hides the half-done selections from listeners.
    const QSignalBlocker block(list_);
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        item->setSelected(set.contains(item->data(Qt::UserRole).toInt()));
    }
}

void CLayersListDialog::accept() {
    const LAYER_CHOOSER_BASE set = chosen();
    // The validator sees the new choice before the caller's set is touched, so a refusal has
    // nothing to undo.
    if (validator_ && !validator_(set))
        return;
    *set_ = set;
    QDialog::accept();
}
