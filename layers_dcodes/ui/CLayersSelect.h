#pragma once
// The layer list box: one row per layer of the caller's set, "%2d) B%d (%s) %s", with the layer
// as item data. With a single-choice layer one row is chosen at a time; otherwise several
// (Ctrl+A and Ctrl+I of CListBoxWSel). The caller's set is both the candidates and, after
// every change, the chosen layers. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/ui/CListBoxWSel.h"

class CLayersSelect : public CListBoxWSel {
    Q_OBJECT
public:
    // set: the caller's set (not owned; must outlive the list). single: the single-choice layer
    // (0: several may be chosen). excluded: a layer not preselected.
    CLayersSelect(LAYER_CHOOSER_BASE* set, int single = 0, int excluded = 0,
                  QWidget* parent = nullptr);

    // Fills the rows from the caller's set (see layer_select_rows) with an optional preselect
    // set; the caller's set becomes the selected layers.
    void fill(const LAYER_CHOOSER_BASE* preselect = nullptr);

private:
    void selection_changed();

    LAYER_CHOOSER_BASE* set_;
    int single_;
    int excluded_;
};
