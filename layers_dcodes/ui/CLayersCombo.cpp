/*
 * Keeps a combo box of layers and the number of its selected layer in step. FillFromSet rebuilds
 * the items with signals blocked, so only a later index change reaches selection_changed, which
 * stores the layer and may pass it on as the current layer.
 */
#include "layers_dcodes/ui/CLayersCombo.h"

#include "database/db_services.h"
#include "database/layer_names.h"
#include "layers_dcodes/layer_pickers.h"

#include <QListView>

CLayersCombo::CLayersCombo(QWidget* parent, int mode_) : QComboBox(parent), mode(mode_) {
    // Every row the same height: uniform items also keep long lists fast.
    auto* list = new QListView(this);
    list->setUniformItemSizes(true);
    setView(list);
    connect(this, &QComboBox::currentIndexChanged, this, &CLayersCombo::selection_changed);
}

int CLayersCombo::AddLayerToCombo(int layer) {
    const QSignalBlocker block(this);
    addItem(QString::fromLocal8Bit(format_layer_map_entry(layer, mode).GetString()), layer);
    return count() - 1;
}

void CLayersCombo::FillFromSet(const LAYER_CHOOSER_BASE& set) {
    std::vector<int> layers;
    const int index = layer_combo_items(set, with_layer0, &selected_, &layers);
    // The first item added to an empty combo becomes current by itself; unblocked, that would
    // overwrite selected_ and, with change_current set, change the current layer during a refill.
    const QSignalBlocker block(this);
    clear();
    for (int layer : layers)
        AddLayerToCombo(layer);
    setCurrentIndex(index);
}

bool CLayersCombo::select_layer(int layer) {
    const int index = findData(layer);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    // No signal comes when the item was already current, so the number is stored here too.
    selected_ = layer;
    return true;
}

void CLayersCombo::selection_changed(int index) {
    // Index -1 means that no item is current; the last selected layer is kept.
    if (index < 0)
        return;
    selected_ = itemData(index).toInt();
    if (change_current && g_db_services.set_current_layer)
        g_db_services.set_current_layer(selected_);
}
