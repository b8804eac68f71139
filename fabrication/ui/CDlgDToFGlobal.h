#pragma once
// "Convert Drawn Pads In Selection": the method that finds drawn pads (standalone islands or
// guided by a layer, with its margin), the size range, the shape tolerance, the custom-shape
// switches and the first number and resolution of the new D codes. It opens with the kept
// settings (fabrication/draw_to_flash.h); OK checks every length, the D-code number and that
// From is not larger than To, and stores them; a bad value keeps the dialog open on its field.
// Cancel changes nothing. User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class CLayersCombo;
class QCheckBox;
class QRadioButton;

class CDlgDToFGlobal : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_standalone = 1830,
        k_id_guided = 1831,
        k_id_guide_layer = 1832,
        k_id_margin = 1823,
        k_id_from = 1521,
        k_id_to = 1522,
        k_id_tolerance = 1520,
        k_id_custom = 1829,
        k_id_concave = 1833,
        k_id_start = 1351,
        k_id_browse = 1346,
        k_id_resolution = 1352,
    };
    explicit CDlgDToFGlobal(QWidget* parent = nullptr);

    QRadioButton* radio(int id) const;
    QCheckBox* check(int id) const;
    CLayersCombo* guide_combo() const;
    // The guide layer of an accepted dialog when the method is guided, else 0.
    int chosen_guide_layer() const;

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};
