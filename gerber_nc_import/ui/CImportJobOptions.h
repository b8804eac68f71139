#pragma once
// "Import Job Options": the layer the job import starts at, from a list of every layer with
// g_import_start_layer selected. The chosen layer is chosen_layer(); the import command makes
// it the start layer after OK.

#include "app/dialogs/CExchangeDialog.h"

class QComboBox;

class CImportJobOptions : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CImportJobOptions(QWidget* parent);
    QComboBox* layers() const { return layers_; }
    int chosen_layer() const { return chosen_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QComboBox* layers_;
    int chosen_ = 0;
};
