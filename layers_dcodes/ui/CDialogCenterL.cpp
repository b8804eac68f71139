/*
 * Asks whether layers are centred singly or as a group. The two radio buttons share a parent, so
 * Qt keeps them exclusive and together() needs to look at just one of them.
 */
#include "layers_dcodes/ui/CDialogCenterL.h"

#include "layers_dcodes/ui/picker_rows.h"

#include <QRadioButton>
#include <QVBoxLayout>

CDialogCenterL::CDialogCenterL(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Center Layers In Frame");
    individually_ = new QRadioButton("&Individually (layer by layer)", this);
    together_ = new QRadioButton("&Together (as a group)", this);
    together_->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(individually_);
    layout->addWidget(together_);
    add_ok_cancel_row(this, layout);
}

bool CDialogCenterL::together() const {
    return together_->isChecked();
}
