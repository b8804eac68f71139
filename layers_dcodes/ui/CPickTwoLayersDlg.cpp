/*
 * Lets the user pick two different layers from one candidate set. The constructor fills both
 * combos and derives the second start position from the first; accept() compares the two choices,
 * and the caller reads them through first_layer() and second_layer().
 */
#include "layers_dcodes/ui/CPickTwoLayersDlg.h"

#include "layers_dcodes/ui/CLayersCombo.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

CPickTwoLayersDlg::CPickTwoLayersDlg(const char* title, const char* first_label,
                                     const char* second_label, const LAYER_CHOOSER_BASE& candidates,
                                     int mode, QWidget* parent)
    : QDialog(parent) {
    setObjectName("dialog903");
    setWindowTitle(QString::fromLocal8Bit(title ? title : "Pick Layers"));
    first_ = new CLayersCombo(this, mode);
    first_->setObjectName("control1298");
    second_ = new CLayersCombo(this, mode);
    second_->setObjectName("control1395");
    first_->set_selected(1);
    first_->FillFromSet(candidates);
    second_->FillFromSet(candidates);
    // The min keeps the index on the last item. With one candidate both combos show the same
    // layer, and OK is refused; with no items the index is -1, which Qt takes as no selection.
    second_->setCurrentIndex(std::min(first_->currentIndex() + 1, second_->count() - 1));
    auto* first_text = new QLabel(QString::fromLocal8Bit(first_label ? first_label : "1:"), this);
    first_text->setObjectName("control2075");
    first_text->setBuddy(first_);
    auto* second_text =
        new QLabel(QString::fromLocal8Bit(second_label ? second_label : "2:"), this);
    second_text->setObjectName("control2076");
    second_text->setBuddy(second_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept() is virtual, so this connection reaches the override below and its test for equal
    // layers.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(first_text, first_);
    form->addRow(second_text, second_);
    form->addRow(buttons);
}

int CPickTwoLayersDlg::first_layer() const {
    return first_->selected_layer();
}

int CPickTwoLayersDlg::second_layer() const {
    return second_->selected_layer();
}

void CPickTwoLayersDlg::accept() {
    if (first_layer() == second_layer())
        return;
    QDialog::accept();
}
