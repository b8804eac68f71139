/*
 * Lets the user pick source layers and, except in mode 5, one target layer, then publishes the
 * picks on OK. The list is given a pointer to layers_, which the constructor fills first and OnOK
 * reads at the end. mark_picked passes that set on to the layer descriptors, where the fill
 * command later looks for its sources.
 */
#include "fabrication/ui/CToolLayers.h"

#include "database/ELEMENT_TABLE.h"
#include "database/layer_sets.h"
#include "editing/tool_layers.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CLayersSelect.h"
#include "view/selection_state.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Lets an empty or hidden layer be offered as a destination.
bool always_true(int) {
    return true;
}

bool padmaster_mode(int mode) {
    return mode == 1 || mode == 7;
}

} // namespace

CToolLayers::CToolLayers(int single_layer, LAYER_CHOOSER_BASE* remembered, int mode, uint8_t* flags,
                         uint8_t clear_mask, const char* source_label)
    : CPropertyPage("Layer Selection", single_layer ? 377 : 348), remembered_(remembered),
      mode_(mode), flags_(flags), clear_mask_(clear_mask) {
    layers_.init_from_predicate(is_layer_active_with_data, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        add(k_id_list_label, new QLabel(source_label ? source_label : "&Source Layers:", this)));
    list_ = add(k_id_list, new CLayersSelect(&layers_, single_layer, 0, this));
    layout->addWidget(list_);
    // In mode 5 combo_ stays null, which is why OnOK tests it.
    if (mode != 5) {
        const char* label = padmaster_mode(mode) ? "&Padmaster Layer:"
                            : mode == 2          ? "&Fill Layer:"
                            : mode == 3          ? "&First New Shapes Layer:"
                                                 : "First &Destination Layer:";
        layout->addWidget(add(k_id_combo_label, new QLabel(label, this)));
        combo_ = add(k_id_combo, new CLayersCombo(this, 2));
        combo_->with_layer0 = !padmaster_mode(mode);
        LAYER_CHOOSER_BASE offered;
        if (padmaster_mode(mode)) {
            // The global takes the proposal while the page is built; OnOK then replaces it with
            // the layer chosen in the combo.
            g_padmaster_layer = proposed_padmaster_layer(g_selection_state.layer);
            combo_->set_selected(g_padmaster_layer);
            offered.init_from_predicate(is_layer_active_with_data, 0);
        } else {
            combo_->set_selected(g_destination_layer);
            offered.init_from_predicate(always_true, -1);
        }
        combo_->FillFromSet(offered);
        layout->addWidget(combo_);
    }
    // A fill can start with no data on any active layer; layer 1 then keeps the source list from
    // being empty.
    if (mode == 2 && !layers_.any())
        layers_.set(1, true);
    // With 3 and 7 remembered but only 1 and 2 offered, nothing is shared and the list gets null
    // instead of a set that would select none of its rows.
    const bool preselect = remembered && remembered->any() && remembered->intersects(layers_);
    list_->fill(preselect ? remembered : nullptr);
    mark_picked(layers_);
    if (clear_mask) {
        clear_ = add(k_id_clear, new QCheckBox("&Clear destination layers first", this));
        clear_->setChecked(flags && (*flags & clear_mask));
        layout->addWidget(clear_);
    }
    layout->addStretch();
}

void CToolLayers::OnOK() {
    if (combo_) {
        if (padmaster_mode(mode_))
            g_padmaster_layer = combo_->selected_layer();
        else
            g_destination_layer = combo_->selected_layer();
    }
    // Both tests are needed: clear_ exists only for a nonzero mask, and a caller may give a mask
    // without a flags byte.
    if (flags_ && clear_)
        *flags_ = with_bits(*flags_, clear_mask_, clear_->isChecked());
    mark_picked(layers_);
    if (remembered_)
        *remembered_ = layers_;
}
