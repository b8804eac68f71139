/*
 * Decides which items of a group a selection frame takes. item_selector drops a group that
 * region_frame_test can rule out, then picks a test function by mode and group kind; that function
 * is run per item, with g_walk_cursor set on the item. The tests take no arguments, so the frame,
 * the mode, the inside flag and, for pads in line mode, the slot and outline travel in globals. A
 * returned test therefore fits just the group it was picked for, and holds while the frame stays
 * installed.
 */
#include "database/selection_frame.h"

#include "database/aperture_services.h"
#include "geometry/edge_queries.h"
#include "geometry/intersection.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_EDGE.h"

const END_PTS* g_selection_frame = nullptr;
int32_t g_frame_mode = 0;
uint8_t g_select_inside = 1;
lPOLYGROUP_CHAIN* g_frame_pad_outline = nullptr;
FRAME_PAD_OUTLINE_BUILDER g_frame_pad_outline_builder = nullptr;

namespace {

// The slot of the pad group being tested in line mode.
int g_frame_pad_slot = NO_SLOT;

lRECT window() {
    return lRECT(g_selection_frame->p1.x, g_selection_frame->p1.y, g_selection_frame->p2.x,
                 g_selection_frame->p2.y);
}

// Passes a point on the wanted side of the window. With the window (0,0)-(100,100), the border
// point (100,50) counts as contained: it passes when g_select_inside is 1 and fails when it is 0.
bool point_test(lPOINT p) {
    return window().contains(p) == (g_select_inside != 0);
}

const ITEM_LINK* cursor_item() {
    return g_walk_cursor.item;
}

const ITEM_KIND_OPS* ops_of(int kind) {
    return kind >= KIND_POLYGON && kind <= KIND_COMPONENT ? &g_item_kind_ops[kind - KIND_POLYGON]
                                                          : nullptr;
}

bool pad_window() {
    return point_test(static_cast<const PAD_ITEM*>(cursor_item())->pos);
}

bool polygon_meets_segment(const lPOLYGROUP& g, const END_PTS& line);

// The line, moved by minus the pad position, meets the outline of the pad's aperture (holes and
// clear parts included); without an outline builder, the aperture's dark primitives.
bool pad_line() {
    lPOINT pos = static_cast<const PAD_ITEM*>(cursor_item())->pos;
    // Moving the line instead of the outline lets one outline about the origin serve the whole
    // group. For a pad at (50,20), the line (40,20)-(60,20) becomes (-10,0)-(10,0).
    END_PTS s(g_selection_frame->p1 - pos, g_selection_frame->p2 - pos);
    if (!g_frame_pad_outline_builder)
        return aperture_meets_segment(g_frame_pad_slot, &s);
    lARC straight;
    straight.start = s.p1;
    straight.end = s.p2;
    for (const lPOLYGROUP* g = g_frame_pad_outline ? g_frame_pad_outline->head : nullptr; g;
         g = g->next) {
        if (polygon_meets_segment(*g, s))
            return true;
        // A line that only touches the outline (a tangent, or through a corner) is within
        // rounding of an edge.
        bool touches = false;
        for (const lPOLY* p = g->polygons; p && !touches; p = p->next)
            p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
                touches = touches || edge_distance(e, e.flags, straight, 0) == 0;
            });
        if (touches)
            return true;
    }
    return false;
}

void free_frame_pad_outline() {
    lPOLYGROUP_CHAIN* outline = g_frame_pad_outline;
    g_frame_pad_outline = nullptr;
    delete outline;
}

bool trace_window() {
    const END_PTS& s = static_cast<const TRACE_ITEM*>(cursor_item())->seg;
    lRECT w = window();
    if (g_select_inside)
        return w.contains_segment(s);
    // For outside, the two ends decide: with the window (0,0)-(100,100), a trace from (-10,50) to
    // (110,50) passes although it runs through the window.
    return !w.contains(s.p1) && !w.contains(s.p2);
}

bool trace_touching() {
    const END_PTS& s = static_cast<const TRACE_ITEM*>(cursor_item())->seg;
    // A trace wholly on the wanted side need not cross the border, so one end is tested too; p1 is
    // enough, because a trace with ends on both sides does cross it.
    return s.crosses_rect(window()) || point_test(s.p1);
}

bool trace_line() {
    return static_cast<const TRACE_ITEM*>(cursor_item())
        ->seg.intersects_segment(*g_selection_frame);
}

bool arc_window() {
    return frame_box_test(static_cast<const ARC_ITEM*>(cursor_item())->arc.bounding_box());
}

bool arc_touching() {
    const lARC& a = static_cast<const ARC_ITEM*>(cursor_item())->arc;
    return a.intersects_rect(window()) || point_test(a.end_abs());
}

bool arc_line() {
    const lARC& a = static_cast<const ARC_ITEM*>(cursor_item())->arc;
    return !intersect_arc_segment(a, *g_selection_frame).p1.is_invalid();
}

// Polygons: some edge of the outline or a hole meets the window (crosses its border or lies in
// it), and the line meets the group (crosses an edge, or an end lies inside).
bool polygon_edges_meet_rect(const lPOLYGROUP& g, const lRECT& w) {
    bool meets = false;
    for (const lPOLY* p = g.polygons; p && !meets; p = p->next)
        p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
            // An edge lying wholly in the window need not cross its border, so its bounding box is
            // tested as well. A window deep inside the polygon meets no edge and gives false here.
            meets =
                meets || edge_intersects_box(e, e.flags, w) || w.contains_rect(e.bounding_box());
        });
    return meets;
}

bool polygon_meets_segment(const lPOLYGROUP& g, const END_PTS& line) {
    // A line wholly inside the polygon crosses no edge, so the ends are tested first; when both
    // are outside, a line that meets the group must cross an edge.
    if (g.contains_point(line.p1.x, line.p1.y) || g.contains_point(line.p2.x, line.p2.y))
        return true;
    lARC straight;
    straight.start = line.p1;
    straight.end = line.p2;
    bool meets = false;
    for (const lPOLY* p = g.polygons; p && !meets; p = p->next)
        p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
            meets = meets || edges_intersect(e, e.flags, straight, 0);
        });
    return meets;
}

bool polygon_touching() {
    const lPOLYGROUP& g = static_cast<const POLY_ITEM*>(cursor_item())->group;
    return polygon_edges_meet_rect(g, window()) ||
           point_test(item_reference_point(KIND_POLYGON, cursor_item()));
}

bool polygon_line() {
    return polygon_meets_segment(static_cast<const POLY_ITEM*>(cursor_item())->group,
                                 *g_selection_frame);
}

int current_kind() {
    return g_walk_cursor.region ? int(g_walk_cursor.region->kind) : int(KIND_NONE);
}

bool shape_window() {
    lRECT box = item_extent(current_kind(), cursor_item());
    // An inverted box has no usable corners; without this check it could pass the outside test.
    return !box.is_inverted() && frame_box_test(box);
}

bool shape_touching() {
    const ITEM_KIND_OPS* ops = ops_of(current_kind());
    if (!ops)
        return false;
    if (ops->edges_meet_rect && ops->edges_meet_rect(cursor_item(), window()))
        return true;
    return ops->reference_point && point_test(ops->reference_point(cursor_item()));
}

bool shape_line() {
    const ITEM_KIND_OPS* ops = ops_of(current_kind());
    return ops && ops->meets_segment && ops->meets_segment(cursor_item(), *g_selection_frame);
}

} // namespace

bool always_true() {
    return true;
}

bool frame_box_test(const lRECT& box) {
    lRECT w = window();
    bool a = w.contains(box.xmin, box.ymin), b = w.contains(box.xmax, box.ymax);
    // A box with one corner in the window and one outside it fails both tests.
    return g_select_inside ? a && b : !a && !b;
}

bool region_frame_test(const REGION* region) {
    const bool line = g_frame_mode == 2;
    lRECT extent = region->extent(line, true);
    if (line)
        return extent.is_disjoint(lRECT(*g_selection_frame));
    if (g_select_inside)
        return extent.is_disjoint(window());
    // A group wholly in the window has no item outside it, so it can be skipped.
    return extent.is_inside(window());
}

ITEM_TEST item_selector(bool frame, const REGION* region) {
    if (!frame)
        return always_true;
    // The null check has to come first, because region_frame_test dereferences the frame.
    if (!g_selection_frame || region_frame_test(region))
        return nullptr;
    switch (g_frame_mode) {
    case 0:
    case 1: {
        const bool touching = g_frame_mode == 1;
        switch (region->kind) {
        case KIND_PAD:
            // Pads are judged by their position alone, so both window modes share one test.
            return pad_window;
        case KIND_TRACE:
            return touching ? trace_touching : trace_window;
        case KIND_ARC:
            return touching ? arc_touching : arc_window;
        case KIND_POLYGON:
            return touching ? polygon_touching : shape_window;
        case KIND_PATH:
        case KIND_COMPONENT:
            return touching ? shape_touching : shape_window;
        default:
            return nullptr;
        }
    }
    case 2:
        switch (region->kind) {
        case KIND_PAD:
            // pad_line reads the slot from this global, so it is set before the test is handed
            // out.
            g_frame_pad_slot = region->slot;
            if (g_frame_pad_outline_builder) {
                // The outline of the previous pad group is freed first; overwriting the pointer
                // would leak it.
                free_frame_pad_outline();
                g_frame_pad_outline = g_frame_pad_outline_builder(region->slot);
                if (!g_frame_pad_outline || g_frame_pad_outline->is_empty())
                    return nullptr; // no outline: never selected by a line
            } else if (!aperture_meets_segment(region->slot, nullptr)) {
                // The call passes no segment, so its answer concerns the aperture alone and rules
                // out the whole pad group before its items are tested.
                return nullptr;
            }
            return pad_line;
        case KIND_TRACE:
            return trace_line;
        case KIND_ARC:
            return arc_line;
        case KIND_POLYGON:
            return polygon_line;
        case KIND_PATH:
        case KIND_COMPONENT:
            return shape_line;
        default:
            return nullptr;
        }
    default:
        return nullptr;
    }
}

FRAME_SCOPE::FRAME_SCOPE(const END_PTS* frame, int mode) : saved_(g_selection_frame) {
    // A null frame leaves the current frame and mode in force.
    if (frame) {
        g_selection_frame = frame;
        g_frame_mode = mode;
    }
}

FRAME_SCOPE::~FRAME_SCOPE() {
    g_selection_frame = saved_;
    g_frame_mode = 0;
    // The slot and the outline belong to the last pad group given to item_selector, so a line test
    // for pads must not be run after the scope has ended.
    g_frame_pad_slot = NO_SLOT;
    free_frame_pad_outline();
}
