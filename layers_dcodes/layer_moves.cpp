/*
 * Moves layers and works out the offsets that centre them. move_layers_by and the two centring
 * functions turn their request into (layer, offset) pairs and hand them to move_layers_by_offsets,
 * which filters the pairs, translates both element tables, records the offsets for undo and then
 * reports. Centring compares the midpoints of data extents, where an inverted rectangle means that
 * no data was found.
 */
#include "layers_dcodes/layer_moves.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/UNDO_NODE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/layer_operations.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Sums in 64 bits, since two 32-bit coordinates can overflow when added. The division drops the
// fraction towards zero, so -3 and 0 give -1.
lPOINT centre_of(const lRECT& r) {
    return lPOINT(int32_t((int64_t(r.xmin) + r.xmax) / 2), int32_t((int64_t(r.ymin) + r.ymax) / 2));
}

lRECT layer_extent_both(int layer) {
    return extent_all_tables(false, false, true, layer);
}

} // namespace

void report_layers_moved(int count, const std::vector<std::pair<int, lPOINT>>& moved,
                         const lPOINT* common) {
    // A single moved layer is named with its own offset, whether or not a common one was given.
    if (count == 1 && !moved.empty()) {
        show_status_text(format_string("Layer %d moved by %s", moved.front().first,
                                       point_paren_text(moved.front().second).GetString())
                             .GetString());
        return;
    }
    if (count == 1) {
        show_status_text("Nothing moved");
        return;
    }
    if (common)
        report_operation_count(
            count, "layer",
            format_string("moved by %s", point_paren_text(*common).GetString()).GetString());
    else
        report_operation_count(count, "layer", "moved");
}

int move_layers_by_offsets(const std::vector<std::pair<int, lPOINT>>& moves, const lPOINT* common) {
    // Layers not moved carry the "no offset" mark.
    std::vector<lPOINT> offsets(256, lPOINT(INT32_MAX, INT32_MAX));
    // The pairs really applied, kept so that the report does not name a skipped layer.
    std::vector<std::pair<int, lPOINT>> done;
    int moved = 0;
    {
        BUSY_GUARD busy(1);
        UndoStepScope step;
        // The first pair for a layer wins: its x offset replaces the mark, so a later pair for
        // that layer fails the last test. The range test comes first because l indexes the tables.
        for (const auto& [l, d] : moves) {
            if (l < 1 || l > 255 || !layer_has_data(l) || (d.x == 0 && d.y == 0) ||
                offsets[static_cast<size_t>(l)].x != INT32_MAX)
                continue;
            for (int t = 0; t < 2; ++t)
                ELEMENT_TABLES[t].layers[l].translate(d);
            offsets[static_cast<size_t>(l)] = d;
            done.emplace_back(l, d);
            ++moved;
        }
        // The payload is indexed by layer number, so entry 0 stays unused, and it has to be
        // recorded while the step is still open.
        if (moved)
            undo_record_payload(k_undo_layer_offsets, offsets.data());
    }
    if (moved) {
        g_view_dirty = 1;
        g_db_services.mark_data_changed();
    }
    report_layers_moved(moved, done, common);
    return moved;
}

int move_layers_by(int dx, int dy, const LAYER_CHOOSER_BASE& layers) {
    // Returns without a report, unlike an empty layer set, which goes on and is reported with a
    // count of 0.
    if (dx == 0 && dy == 0)
        return 0;
    std::vector<std::pair<int, lPOINT>> moves;
    layers.for_each([&](int l) { moves.emplace_back(l, lPOINT(dx, dy)); });
    const lPOINT common(dx, dy);
    return move_layers_by_offsets(moves, &common);
}

int center_layers_in_frame(int first, int last, bool together, const lRECT& frame) {
    const lPOINT target = centre_of(frame);
    std::vector<std::pair<int, lPOINT>> moves;
    first = std::max(first, 1);
    last = std::min(last, 255);
    // Each layer gets its own offset: with the frame's centre at 20, a box from 0 to 10 has centre
    // 5 and moves by 15.
    if (!together) {
        for (int l = first; l <= last; ++l) {
            if (!LAYER_DESCRIPTORS[l].is_visible() || !layer_has_data(l))
                continue;
            const lRECT box = layer_extent_both(l);
            if (box.is_inverted())
                continue;
            const lPOINT c = centre_of(box);
            moves.emplace_back(l, lPOINT(target.x - c.x, target.y - c.y));
        }
        return move_layers_by_offsets(moves, nullptr);
    }
    // The union covers the visible loaded layers from 1 to 255, not just first to last, so the
    // offset does not depend on the range asked for.
    LAYER_CHOOSER_BASE active;
    for (int l = 1; l <= 255; ++l)
        active.set(l, LAYER_DESCRIPTORS[l].is_visible() && layer_has_data(l));
    const lRECT box = layer_set_extent(active, false, false, true);
    if (box.is_inverted())
        return 0;
    const lPOINT c = centre_of(box);
    const lPOINT d(target.x - c.x, target.y - c.y);
    // The whole range is listed; move_layers_by_offsets drops the layers without elements.
    for (int l = first; l <= last; ++l)
        moves.emplace_back(l, d);
    return move_layers_by_offsets(moves, &d);
}

int center_layer_to_layers(int layer) {
    const lRECT own = layer_extent_both(layer);
    if (own.is_inverted()) {
        report_error(103, layer);
        return -1;
    }
    LAYER_CHOOSER_BASE others;
    for (int l = 1; l <= 255; ++l)
        others.set(l, l != layer && LAYER_DESCRIPTORS[l].is_visible() && layer_has_data(l));
    // With no other layer to measure, an inverted rectangle stands in, so the test below reports
    // error 104 for this case too.
    const lRECT box = others.any() ? extent_unselected_selected(false, false, true, &others)
                                   : lRECT(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    if (box.is_inverted()) {
        report_error(104);
        return -1;
    }
    const lPOINT a = centre_of(own), b = centre_of(box);
    const lPOINT d(b.x - a.x, b.y - a.y);
    if (d.x == 0 && d.y == 0) {
        // Equal centres do not mean equal boxes: 0 to 10 and 2 to 8 both have centre 5.
        const bool same = own.xmin == box.xmin && own.ymin == box.ymin && own.xmax == box.xmax &&
                          own.ymax == box.ymax;
        show_status_text(same ? "Current layer is already centered"
                              : "Current layer is already centered (but boundaries are different)");
        return 0;
    }
    return move_layers_by_offsets({{layer, d}}, nullptr);
}
