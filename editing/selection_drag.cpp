/*
 * Picks an outline for the current selection and hands it to the edit tracker, which shares
 * ownership of it while it is dragged. start_selection_drag chooses the shape and the reference
 * point, and set_dragged_outline swaps them into the tracker between draw(false) and draw(true).
 */
#include "editing/selection_drag.h"

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"
#include "view/EDIT_TRACKER.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

void set_dragged_outline(std::shared_ptr<const lPOLYGROUP_CHAIN> outline, lPOINT reference) {
    EDIT_TRACKER& t = g_edit_tracker;
    // Drawn off while the old outline and reference are still in place; changing them first would
    // leave the tracker working with a shape it had not drawn.
    t.draw(false);
    t.dragged_outline.reset();
    t.flags &= uint8_t(~tracker_flag::dragged_outline);
    if (outline) {
        t.dragged_outline = std::move(outline);
        t.drag_reference = reference;
        t.flags |= tracker_flag::dragged_outline;
    }
    t.draw(true);
}

void start_selection_drag(const lRECT* box, bool from_cursor) {
    const lRECT extent = box ? *box : ELEMENT_TABLES[1].extent(false, false, true);
    if (extent.is_inverted()) {
        set_dragged_outline(nullptr, lPOINT(0, 0));
        return;
    }
    std::shared_ptr<const lPOLYGROUP_CHAIN> shape;
    const DBP single = single_selected_element();
    if (!single.empty() && single.kind() != KIND_SR) {
        std::unique_ptr<lPOLYGROUP_CHAIN> own = outline(single);
        // A missing outline or a chain without a head falls through to the box below.
        if (own && own->head)
            shape = std::move(own);
    }
    if (!shape) {
        auto chain = std::make_shared<lPOLYGROUP_CHAIN>();
        chain->assign_polygon(lPOLY(extent));
        shape = std::move(chain);
    }
    set_dragged_outline(std::move(shape),
                        from_cursor ? view_cursor() : lPOINT(extent.xmin, extent.ymin));
}
