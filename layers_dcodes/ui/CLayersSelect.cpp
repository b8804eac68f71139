/*
 * Presents the caller's set as rows and overwrites that set at each selection change. A repeated
 * fill() therefore starts from the layers chosen so far, unless the caller restores the set first.
 */
#include "layers_dcodes/ui/CLayersSelect.h"

#include "layers_dcodes/layer_pickers.h"
#include "layers_dcodes/ui/picker_rows.h"

CLayersSelect::CLayersSelect(LAYER_CHOOSER_BASE* set, int single, int excluded, QWidget* parent)
    : CListBoxWSel(parent), set_(set), single_(single), excluded_(excluded) {
    if (single_ != 0)
        setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, &CLayersSelect::selection_changed);
}

void CLayersSelect::fill(const LAYER_CHOOSER_BASE* preselect) {
    fill_picker_rows(this, layer_select_rows(set_, single_, excluded_, preselect));
}

void CLayersSelect::selection_changed() {
    *set_ = chosen_picker_layers(this, 0);
}
