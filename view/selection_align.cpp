/*
 * Aligning turns a box into a reference point, once for the picked element and once for each
 * element visited, and moves the latter by the difference. align_selection_to puts the picked
 * point into g_align_target and then runs align_current as the action for the four movable kinds.
 * g_align_mode enters both points, so it has to be set beforehand and stay the same during the
 * run. An inverted box stands for "no outline" throughout.
 */
#include "view/selection_align.h"

#include "database/ELEMENT_TABLE.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_EDGE.h"
#include "polyops/element_outlines.h"
#include "view/closest_search.h"
#include "view/element_clipping.h"
#include "view/selection_engine.h"
#include "view/view_window_ops.h"

uint8_t g_align_mode = 0;
lPOINT g_align_target;

namespace {

lRECT chain_box(const lPOLYGROUP_CHAIN& chain) {
    // The box starts out inverted and stays so when no group has an outline; the callers test for
    // that.
    lRECT box;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        if (const lPOLY* outline = g->outline())
            box.include(ring_extent_with_arcs(*outline));
    return box;
}

ACT_V align_current() {
    const lRECT box = align_outline_box(g_walk_cursor);
    if (box.is_inverted())
        return ACT_KEEP;
    // Both points have 0 in the coordinate that the mode ignores, so the move is along one axis.
    // In mode 3 a target at x = 500 and a left edge at 320 give (180, 0).
    const lPOINT offset = g_align_target - align_reference(box);
    if (offset == lPOINT(0, 0))
        return ACT_KEEP;
    // The recording has to come before the change, while the item still holds its old coordinates.
    undo_record_current_item(1);
    switch (g_walk_cursor.kind()) {
    case KIND_PAD:
        static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos += offset;
        break;
    case KIND_TRACE: {
        // Moving both ends by the same offset keeps length and direction.
        END_PTS& s = static_cast<TRACE_ITEM*>(g_walk_cursor.item)->seg;
        s.p1 += offset;
        s.p2 += offset;
        break;
    }
    case KIND_ARC:
        static_cast<ARC_ITEM*>(g_walk_cursor.item)->arc.centre += offset;
        break;
    default:
        // Only polygons get here: for kinds other than these four the box is inverted and the
        // function has already returned.
        static_cast<POLY_ITEM*>(g_walk_cursor.item)->group.translate(offset);
        break;
    }
    return ACT_MOVE;
}

} // namespace

lPOINT align_reference(const lRECT& box) {
    // The halving rounds toward zero: edges at 7 and 10 give 8. A centre can therefore be half a
    // unit off.
    const lPOINT mid((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2);
    switch (g_align_mode) {
    case 0:
        return {0, box.ymax};
    case 1:
        return {0, mid.y};
    case 2:
        return {0, box.ymin};
    case 3:
        return {box.xmin, 0};
    case 4:
        return {mid.x, 0};
    default:
        return {box.xmax, 0};
    }
}

lRECT align_outline_box(const DBP& element) {
    const int kind = element.kind();
    if (kind == KIND_POLYGON) {
        lRECT box;
        if (const lPOLY* outline = static_cast<POLY_ITEM*>(element.item)->group.outline())
            box = ring_extent_with_arcs(*outline);
        return box;
    }
    if (kind != KIND_PAD && kind != KIND_TRACE && kind != KIND_ARC)
        return lRECT();
    lPOLYGROUP_CHAIN outline;
    // The zero offset gives the outline in the element's own coordinates, the ones that
    // align_current changes.
    ELEMENT_OUTLINER().add_item(*element.region, element.item, lPOINT(0, 0), outline);
    const lRECT box = chain_box(outline);
    if (!box.is_inverted())
        return box;
    // An aperture of no area (a zero-width outline trace, say) covers only the element's own
    // line or point: that is what it is aligned by.
    switch (kind) {
    case KIND_PAD:
        return lRECT::of_point(static_cast<PAD_ITEM*>(element.item)->pos);
    case KIND_TRACE: {
        const END_PTS& s = static_cast<TRACE_ITEM*>(element.item)->seg;
        // A level or upright trace gives a box without height or width, which still counts as an
        // outline.
        lRECT line = lRECT::of_point(s.p1);
        line.include(lRECT::of_point(s.p2));
        return line;
    }
    default:
        return static_cast<ARC_ITEM*>(element.item)->arc.bounding_box();
    }
}

bool align_selection_to(const DBP& picked) {
    const lRECT box = align_outline_box(picked);
    if (box.is_inverted()) {
        report_error(31);
        return false;
    }
    // The target must stand before the run starts, as align_current reads it for each element. The
    // picked element may be selected itself: its offset is then (0, 0) and it stays where it is.
    g_align_target = align_reference(box);
    UndoStepScope undo;
    KIND_ACTIONS actions;
    for (int k : {KIND_PAD, KIND_TRACE, KIND_ARC, KIND_POLYGON})
        actions.action[k] = align_current;
    // The run covers the layers up to the highest one in use in table 1, the selected elements.
    g_op_layer_range = LAYER_RANGE{1, ELEMENT_TABLES[1].highest_layer};
    const bool ok = guarded_layer_range_operation(false, actions, false, 2, false);
    finish_operation(ok, nullptr, "aligned", false);
    return ok;
}

bool align_selection_to_picked() {
    find_closest_element(view_cursor(), 0xFFFFFFFFu, 1, pick_ends_only(), 0);
    // A tied candidate without an outline (a trace of a zero-size aperture meeting the picked
    // one, say) gives nothing to align to: the next one with an outline is taken.
    DBP picked;
    for (const CLOSEST_CANDIDATE& c : g_closest_candidates)
        if (c.element.kind() <= KIND_POLYGON && !align_outline_box(c.element).is_inverted()) {
            picked = c.element;
            break;
        }
    // picked holds its own copy of the reference, so the candidate list can go before the
    // alignment runs.
    g_closest_candidates.clear();
    if (picked.empty()) {
        report_error(31);
        return false;
    }
    return align_selection_to(picked);
}
