/*
 * Turns visible negative layers into positive ones by putting a filled board shape beneath their
 * contents. The shape comes from the largest board outline element, or else from the job frame,
 * and is settled before anything changes. A first undo scope deletes elements that lie off the
 * board; a second moves the remaining sublayers up by one, adds the board polygon as sublayer 1
 * and clears the negative flag.
 */
#include "editing/negative_to_positive.h"

#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/UNDO_NODE.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_layer_payloads.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "polyops/board_outline.h"
#include "polyops/element_outlines.h"
#include "polysets/pkPOLY.h"
#include "view/VIEW_OVERLAYS.h"

#include <cmath>
#include <vector>

namespace {

lRECT group_box(const lPOLYGROUP& g) {
    lRECT box;
    poly_chain_bbox(box, g.polygons);
    return box;
}

// Deletes (recorded) the elements of the set's layers whose outline has a group that misses the
// board outline; the number deleted.
int trim_outside(const LAYER_CHOOSER_BASE& set, pkPOLY& board) {
    const lRECT board_box = group_box(*board.group);
    ELEMENT_OUTLINER outliner;
    int deleted = 0;
    process_two_tables_guarded(0, set, ELEMENT_VISITOR{}, [&] {
        REGION* r = g_current_block;
        lPOLYGROUP_CHAIN outline;
        outliner.add_item(*r, g_walk_cursor.item, lPOINT{0, 0}, outline);
        lRECT box = lRECT::empty();
        for (const lPOLYGROUP* g = outline.head; g; g = g->next)
            box.include(group_box(*g));
        // Quick way out: with two opposite corners of the element's whole box on the board, the
        // costlier polygon test is skipped.
        if (!box.is_inverted() && board.contains_point(box.xmin, box.ymin) &&
            board.contains_point(box.xmax, box.ymax))
            return ACT_KEEP;
        // An element without any outline counts as outside and is deleted.
        bool outside = outline.is_empty();
        for (const lPOLYGROUP* g = outline.head; g && !outside; g = g->next) {
            if (g->is_empty() || group_box(*g).is_disjoint(board_box)) {
                outside = true;
                break;
            }
            // The probe owns its polygon, hence the copy. One group apart from the board is enough
            // to delete the element, while an element whose groups all overlap the edge is kept
            // whole.
            pkPOLY probe(std::make_unique<lPOLYGROUP>(*g));
            outside = probe.interaction(board) == INTERACTION_APART;
        }
        if (!outside)
            return ACT_KEEP;
        ++deleted;
        return ACT_DELETE;
    });
    return deleted;
}

} // namespace

std::unique_ptr<lPOLYGROUP> negative_conversion_outline() {
    if (const lPOLYGROUP* best = largest_board_outline_element())
        return std::make_unique<lPOLYGROUP>(lPOLY(*best->outline())); // the outline only
    const lRECT frame = job_frame();
    // An inverted or flat frame would give a board without area. The error is raised before any
    // undo scope is opened, so the layers are untouched.
    if (frame.is_inverted() || (frame.xmin == frame.xmax && frame.ymin == frame.ymax) ||
        frame.width() <= 0 || frame.height() <= 0)
        throw_error("Frame is empty. You need a frame or board outline layer");
    return std::make_unique<lPOLYGROUP>(lPOLY(frame));
}

int convert_negative_to_positive(LAYER_CHOOSER_BASE set) {
    // The set is the function's own copy, so narrowing it does not affect the caller.
    set.keep_if([](int l) { return layer_desc(l).is_negative(); });
    set.keep_if([](int l) { return layer_desc(l).is_visible(); });
    if (set.count() == 0) {
        show_status("There are no negative layers to process");
        return 0;
    }
    std::unique_ptr<lPOLYGROUP> outline = negative_conversion_outline();
    lPOLYGROUP_CHAIN oriented;
    // The chain takes ownership of the outline here. The board test and each layer's polygon later
    // receive copies of its oriented head.
    oriented.push_front(outline.release());
    oriented.orient(true);
    pkPOLY board(std::make_unique<lPOLYGROUP>(*oriented.head));
    {
        UndoStepScope trim;
        trim_outside(set, board);
        refresh_highest_layers(3);
    }
    std::vector<int> layers = set.to_vector();
    {
        UndoStepScope convert;
        // Recorded while the negative flags are still set, since the loop below clears them.
        undo_record_layer_change(k_undo_made_positive, set);
        for (const int l : layers) {
            for (int t = 0; t < 2; ++t) {
                LAYER_DATA& layer = ELEMENT_TABLES[t].layers[l];
                if (!layer.has_data())
                    continue;
                undo_record_layer(&layer, 1);
                // Sublayers 1 and 2 become 2 and 3, for example, which leaves number 1 free for
                // the board polygon.
                for (SUBLAYER* s = layer.head; s; s = s->next)
                    move_region_list(ELEMENT_TABLES[t + 2].layers[l].get_sublayer(s->number + 1), s,
                                     true);
            }
            {
                // Sits outside the table loop, so a layer with no data still gets its board
                // polygon. The region has to be added first, because add_polygon_item is not told
                // a place.
                CURRENT_ELEMENT_SAVER saver;
                EL_PLACE{2, l, 1}.add_region(KIND_POLYGON, NO_SLOT);
                add_polygon_item(new lPOLYGROUP(*oriented.head));
            }
            LAYER_DESCRIPTORS[l].state &= uint8_t(~LAYER_NEGATIVE);
        }
        refresh_highest_layers(15);
        // Runs once, after the new contents of all the layers have been placed in tables 2 and 3.
        commit_pending_swapped(false, true, false);
        refresh_highest_layers(3);
        g_view_dirty = 1;
        g_db_services.mark_data_changed();
    }
    show_status("%s converted to positive", describe_capitalised(set).GetString());
    return int(layers.size());
}
