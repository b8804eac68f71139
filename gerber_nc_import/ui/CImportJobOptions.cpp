/*
 * A combo box offers the layers with g_import_start_layer selected, and the saving exchange keeps
 * the choice in chosen_. The global itself is only read here.
 */
#include "gerber_nc_import/ui/CImportJobOptions.h"

#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

CImportJobOptions::CImportJobOptions(QWidget* parent) : CExchangeDialog(parent, 1853) {
    setWindowTitle("Import Job Options");
    setObjectName("jobImportOptions");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layers_ = new QComboBox(this);
    add_field(1248, layers_);
    fill_layer_combo(layers_, g_import_start_layer);
    form->addRow("&Layers Start At:", layers_);
    layout->addLayout(form);
    add_ok_cancel(layout);
}

bool CImportJobOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    chosen_ = layer_number_of(layers_);
    // chosen_ is assigned before this test, so a failed exchange leaves it at 0, which is no valid
    // layer.
    if (chosen_ == 0)
        return dx.fail(1248, "Please enter a layer number between 1 and 255.");
    return true;
}
