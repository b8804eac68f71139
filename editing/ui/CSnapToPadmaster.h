#pragma once
// The "Snap Settings" page of the "Snap To Padmaster" sheet: the snap tolerance (a dimension in
// the current user unit), "Snap traces in addition to pads" and "Select result". OK stores the
// tolerance and the two bits of the snap-to-padmaster flags. Also the sheet itself: the layer
// page (padmaster mode), the options page and this page, then, on OK, the options applied and
// the snap run. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"
#include "database/LAYER_CHOOSER_BASE.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QLineEdit;

class CSnapToPadmaster : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_tolerance = 1180, k_id_traces = 1350, k_id_select = 1351 };
    explicit CSnapToPadmaster(uint8_t* flags);

    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    uint8_t* flags_;
    QLineEdit* tolerance_;
    QCheckBox* traces_;
    QCheckBox* select_;
};

// Runs the sheet; on OK applies the options (milestone through `save_milestone`) and snaps the
// picked layers to the padmaster layer. False on Cancel.
bool run_snap_to_padmaster_sheet(QWidget* parent, const std::function<bool()>& save_milestone);
// The source layers the sheet's layer page remembers (empty at start, kept until the program
// ends).
extern LAYER_CHOOSER_BASE g_snap_padmaster_layers;
