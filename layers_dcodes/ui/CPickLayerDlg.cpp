/*
 * Asks for one layer through an editable combo. The constructor reads *layer to preselect it, and
 * accept() writes *layer only after the entry has been read as a layer, so Cancel and refused
 * entries leave the caller's value alone. The pointer is kept, so the caller's variable must
 * outlive the dialog.
 */
#include "layers_dcodes/ui/CPickLayerDlg.h"

#include "database/dialog_validators.h"
#include "foundation/DATA_EXCHANGE.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_pickers.h"
#include "layers_dcodes/ui/CLayersCombo.h"

#include "layers_dcodes/ui/picker_rows.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CPickLayerDlg::CPickLayerDlg(const char* title, int* layer, const char* prompt,
                             const LAYER_CHOOSER_BASE* candidates, int mode, bool with_layer0,
                             QWidget* parent)
    : QDialog(parent), layer_(layer) {
    setObjectName("dialog343");
    setWindowTitle(QString::fromLocal8Bit(title ? title : ""));
    auto* text = new QLabel(QString::fromLocal8Bit(prompt ? prompt : "\n\nPick layer below"), this);
    text->setObjectName("control1893");
    text->setWordWrap(true);
    combo_ = new CLayersCombo(this, mode);
    combo_->setObjectName("control1212");
    combo_->with_layer0 = with_layer0;
    combo_->setEditable(true);
    // Without NoInsert, Enter in the edit field would add the typed text to the list as a new
    // item.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    LAYER_CHOOSER_BASE set;
    if (candidates) {
        set = *candidates;
    } else {
        set = LAYER_CHOOSER_BASE::all_layers();
        if (with_layer0) {
            set.base = -1;
            set.set(0, true);
        }
    }
    combo_->set_selected(*layer);
    combo_->FillFromSet(set);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(combo_);
    add_ok_cancel_row(this, layout);
    resize(360, sizeHint().height());
}

void CPickLayerDlg::accept() {
    const QByteArray typed = combo_->currentText().toLocal8Bit();
    int layer = 0;
    if (!read_layer_entry(typed.constData(), combo_->with_layer0, &layer)) {
        // The shared layer-number check words the message.
        DATA_EXCHANGE dx;
        // This second read is made only for its message: read_layer_entry has already refused the
        // text. If the shared check finds no fault with it, the fixed sentence is shown instead.
        read_layer_number_text(&dx, 1212, CString(typed.constData()));
        show_error_text(dx.ok() ? "You need to type a layer number" : dx.message.GetString());
        combo_->setFocus();
        combo_->lineEdit()->selectAll();
        return;
    }
    *layer_ = layer;
    QDialog::accept();
}
