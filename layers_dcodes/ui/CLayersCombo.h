#pragma once
// The layer combo box: one item per layer, each item's text the layer's entry
// (format_layer_map_entry in the combo's entry mode) and its data the layer number. Every item
// has the same height. A selection change makes the item's layer the selected layer and, when
// the combo is marked so, the current layer. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

#include <QComboBox>

class CLayersCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CLayersCombo(QWidget* parent = nullptr, int mode = 0);

    // A selection change also changes the current layer.
    bool change_current = false;
    // Layer 0 ("Same") may be listed.
    bool with_layer0 = false;
    // The format_layer_map_entry mode of the item texts.
    int mode = 0;

    // Adds the entry of a layer; its index.
    int AddLayerToCombo(int layer);
    // One item per layer of the set (ascending, from layer 0 when with_layer0); an empty set
    // gives the item of layer 1. The selected layer's item is selected, else the first item,
    // whose layer becomes the selected layer.
    void FillFromSet(const LAYER_CHOOSER_BASE& set);
    int selected_layer() const { return selected_; }
    // The layer FillFromSet selects when it is listed.
    void set_selected(int layer) { selected_ = layer; }
    // Selects the item of a layer when it is listed; whether it was.
    bool select_layer(int layer);

private:
    void selection_changed(int index);

    int selected_ = 1;
};
