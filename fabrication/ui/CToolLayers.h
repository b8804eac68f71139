#pragma once
// The shared "Layer Selection" page of the operation sheets: the source layers (a layer list of
// the active layers with data, preselected from the caller's remembered set when it shares a
// layer with them, else all), one destination or padmaster layer (by mode: 0 and 6 a destination
// with "Same", 1 and 7 the padmaster layer, 2 the fill layer, 3 the first new shapes layer, 5
// none) and the check "Clear destination layers first" when a clear mask is given. OK writes the
// destination into g_destination_layer (or the padmaster into g_padmaster_layer), the clear bit
// into the caller's flags byte, the picked bit of every layer descriptor and the remembered set.
// User-interface thread only.

#include "app/dialogs/CPropertyPage.h"
#include "database/LAYER_CHOOSER_BASE.h"

#include <cstdint>

class CLayersCombo;
class CLayersSelect;
class QCheckBox;

class CToolLayers : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_list = 1063,
        k_id_list_label = 1495,
        k_id_combo = 1394,
        k_id_combo_label = 1430,
        k_id_clear = 1395
    };
    CToolLayers(int single_layer, LAYER_CHOOSER_BASE* remembered, int mode, uint8_t* flags,
                uint8_t clear_mask, const char* source_label);

    CLayersSelect* layer_list() const { return list_; }
    CLayersCombo* combo() const { return combo_; }
    const LAYER_CHOOSER_BASE& layers() const { return layers_; }
    void OnOK() override;

private:
    LAYER_CHOOSER_BASE* remembered_;
    int mode_;
    uint8_t* flags_;
    uint8_t clear_mask_;
    LAYER_CHOOSER_BASE layers_;
    CLayersSelect* list_ = nullptr;
    CLayersCombo* combo_ = nullptr;
    QCheckBox* clear_ = nullptr;
};
