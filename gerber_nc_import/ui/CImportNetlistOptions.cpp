/*
 * An editable layer box and two check boxes are loaded from g_import_start_layer and
 * netlist_options. The saving exchange checks the layer first and only then writes the global and
 * the option bits.
 */
#include "gerber_nc_import/ui/CImportNetlistOptions.h"

#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

CImportNetlistOptions::CImportNetlistOptions(QWidget* parent) : CExchangeDialog(parent, 1852) {
    using namespace settings_field;
    setWindowTitle("Import Netlist Options");
    setObjectName("netlistImportOptions");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layers_ = new QComboBox(this);
    // The user may type a bare number as well as pick a list line, which is why the exchange
    // parses the text and does not use the current index.
    layers_->setEditable(true);
    add_field(1248, layers_);
    fill_layer_combo(layers_, g_import_start_layer);
    form->addRow("&Layers Start At:", layers_);
    layout->addLayout(form);
    const uint8_t options = g_app_settings.get(netlist_options);
    add_feature_ = add_named_check(this, layout, "addFeature", "&Add feature (if present in 317)",
                                   options & 1);
    rename_nc_ = add_named_check(this, layout, "renameNc", "Rename &N/C to N/C-x", options & 2);
    add_ok_cancel(layout);
}

bool CImportNetlistOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    using namespace settings_field;
    if (!dx.saving)
        return true;
    const int layer = layer_number_of(layers_);
    // Failing before the first write leaves both the start layer and the option bits as they were.
    if (layer == 0)
        return dx.fail(1248, "Please enter a layer number between 1 and 255.");
    g_import_start_layer = layer;
    // Only bits 1 and 2 change: a stored 7 with just the rename box ticked becomes 6.
    uint8_t options = g_app_settings.get(netlist_options);
    options = uint8_t(add_feature_->isChecked() ? (options | 1) : (options & ~1));
    options = uint8_t(rename_nc_->isChecked() ? (options | 2) : (options & ~2));
    g_app_settings.set(netlist_options, options);
    return true;
}
