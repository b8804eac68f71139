#include "app/dialogs/CDialogSwapLayers.h"

#include "app/selection_edit_commands.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_services.h"
#include "layers_dcodes/ui/CLayersCombo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

CDialogSwapLayers::CDialogSwapLayers(unsigned command, QWidget* parent) : QDialog(parent) {
    setObjectName("dialog344");
    setWindowTitle(command == 32843   ? "Swap Layers"
                   : command == 33160 ? "Replicate Layer"
                                      : "Transfer Layer");
    const LAYER_CHOOSER_BASE layers = LAYER_CHOOSER_BASE::range_of(1, 255);
    current_ = new CLayersCombo(this);
    current_->setObjectName("control1212");
    const int current = g_db_services.current_layer ? g_db_services.current_layer() : 1;
    current_->set_selected(current >= 1 && current <= 255 ? current : 1);
    current_->FillFromSet(layers);
    // Filled first, so that the preset does not change the current layer.
    current_->change_current = true;
    destination_ = new CLayersCombo(this);
    destination_->setObjectName("control1213");
    destination_->set_selected(
        g_destination_layer >= 1 && g_destination_layer <= 255 ? g_destination_layer : 1);
    destination_->FillFromSet(layers);
    auto* current_text = new QLabel("&Current layer:", this);
    current_text->setBuddy(current_);
    auto* destination_text = new QLabel("&Destination layer:", this);
    destination_text->setBuddy(destination_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(current_text, current_);
    form->addRow(destination_text, destination_);
    form->addRow(buttons);
}

int CDialogSwapLayers::current_layer() const {
    return current_->selected_layer();
}

int CDialogSwapLayers::destination_layer() const {
    return destination_->selected_layer();
}

void CDialogSwapLayers::accept() {
    g_destination_layer = destination_layer();
    QDialog::accept();
}
