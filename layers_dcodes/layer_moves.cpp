#include "layers_dcodes/layer_moves.h"

#include "database/ELEMENT_TABLE.h"
#include "database/UNDO_NODE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"

#include <climits>
#include <vector>

int move_layers_by(int dx, int dy, const LAYER_CHOOSER_BASE& layers) {
    if (dx == 0 && dy == 0)
        return 0;
    // Layers not moved carry the "no offset" mark.
    std::vector<lPOINT> offsets(256, lPOINT(INT32_MAX, INT32_MAX));
    int moved = 0;
    {
        BUSY_GUARD busy(1);
        UndoStepScope step;
        layers.for_each([&](int l) {
            if (l < 1 || l > 255 || !layer_has_data(l))
                return;
            for (int t = 0; t < 2; ++t)
                ELEMENT_TABLES[t].layers[l].translate(lPOINT(dx, dy));
            offsets[static_cast<size_t>(l)] = lPOINT(dx, dy);
            ++moved;
        });
        if (moved)
            undo_record_payload(k_undo_layer_offsets, offsets.data());
    }
    if (moved) {
        g_view_dirty = 1;
        g_db_services.mark_data_changed();
    }
    report_operation_count(moved, "layer", "moved");
    return moved;
}
