#pragma once
// "Import Netlist Options": the layer the netlist import starts at (every layer 1 to 255
// listed, g_import_start_layer selected), adding features from record 317 and renaming N/C to
// N/C-x. OK reads the layer number from the box (a missing or invalid number keeps the dialog
// open with a message), sets g_import_start_layer and stores the two option bits.

#include "app/dialogs/CExchangeDialog.h"

class QCheckBox;
class QComboBox;

class CImportNetlistOptions : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CImportNetlistOptions(QWidget* parent);
    QComboBox* layers() const { return layers_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QComboBox* layers_;
    QCheckBox* add_feature_;
    QCheckBox* rename_nc_;
};
