/*
 * Turns the rows from drill_layer_rows into a list and the user's selection into a layer set. The
 * list's enabled state doubles as the mark for real rows: the constructor disables it when it adds
 * the placeholder, and chosen() then returns the empty set instead of reading the placeholder as a
 * layer.
 */
#include "layers_dcodes/ui/CPickDrillLayerDlg.h"

#include "layers_dcodes/layer_pickers.h"
#include "layers_dcodes/ui/picker_rows.h"
#include "platform/ui/CListBoxWSel.h"
#include "platform/ui/run_modal.h"

#include <QLabel>
#include <QVBoxLayout>

CPickDrillLayerDlg::CPickDrillLayerDlg(const char* title, bool single, QWidget* parent)
    : QDialog(parent) {
    setObjectName(single ? "dialog1838" : "dialog1839");
    setWindowTitle(title ? QString::fromLocal8Bit(title) : QString("Pick Drill Layer"));
    auto* text = new QLabel(single ? "Pick one of the available drill layers:"
                                   : "Select from the available drill layers:",
                            this);
    // Both lists are used through the QListWidget base pointer, so filling and reading are the
    // same for one or several choices.
    list_ = single ? new QListWidget(this) : new CListBoxWSel(this);
    list_->setObjectName("control1063");
    text->setBuddy(list_);
    const std::vector<LAYER_PICKER_ROW> rows = drill_layer_rows();
    fill_picker_rows(list_, rows);
    if (rows.empty()) {
        new QListWidgetItem(k_no_drill_layers, list_);
        list_->setEnabled(false);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(list_, 1);
    add_ok_cancel_row(this, layout);
}

LAYER_CHOOSER_BASE CPickDrillLayerDlg::chosen() const {
    return list_->isEnabled() ? chosen_picker_layers(list_, 0) : LAYER_CHOOSER_BASE();
}

bool pick_drill_layers(const char* title, LAYER_CHOOSER_BASE* out, bool single) {
    CPickDrillLayerDlg dialog(title, single);
    // *out is overwritten on Cancel too; a caller that needs its earlier set must keep a copy.
    const bool ok = run_modal(dialog) == QDialog::Accepted;
    *out = ok ? dialog.chosen() : LAYER_CHOOSER_BASE();
    return ok;
}
