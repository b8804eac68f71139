#pragma once
// "Select Pads/Polygons By Ratio In Current Layer": the wall thickness of a stencil, the ratio
// to test (aspect or area, each with its threshold) and whether the pads larger or smaller than
// the threshold are wanted. It opens with the answers the settings keep and stores the new ones
// only on an OK whose checks all passed (exchange_pads_by_ratio). User-interface thread only.

#include "app/dialog_exchange.h"
#include "app/dialogs/CExchangeDialog.h"

class QRadioButton;

class CSelectPadsByRatio : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CSelectPadsByRatio(QWidget* parent = nullptr);
    QRadioButton* radio(int id) const;
    // What the fields hold now.
    RATIO_CHOICE choice() const;

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};

// Runs the dialog; true after OK (the settings then hold the answers).
bool run_select_pads_by_ratio_dialog();
