/*
 * Inserts pads, traces and arcs at points given by the client, and selects a trace by its two end
 * points. Coordinates pass through client_point, which converts and checks them, before anything
 * in the job or the selection is touched. The inserting handlers then fill an ELEMENT_VALUE and
 * hand it to insert_element, which switches the global insertion layers off for the call and puts
 * them back. SelectTrace instead walks the shown layers of one element table and passes what it
 * found to the selection change.
 */
#include "automation/edit_members.h"

#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/aperture_text.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "foundation/messages.h"
#include "geometry/lARC.h"
#include "view/element_insertion.h"
#include "view/selection_mode.h"
#include "view/view_window_ops.h"

#include <cmath>

using json = nlohmann::json;

namespace {

// A point of the client in database units (relative to the cursor when asked); false when it
// is not a valid point.
bool client_point(double x, double y, bool from_cursor, lPOINT& out) {
    // A point the job cannot hold fails the call with error 136 and the coordinate.
    int32_t dx = 0, dy = 0;
    if (!script_coordinate_arg(x, dx) || !script_coordinate_arg(y, dy))
        return false;
    // Two valid coordinates can add up to more than 32 bits hold, so the sum is made in 64 bits
    // and checked again before it is narrowed.
    int64_t px = dx, py = dy;
    if (from_cursor) {
        px += view_cursor().x;
        py += view_cursor().y;
    }
    if (std::llabs(px) > MAX_VALID_COORD || std::llabs(py) > MAX_VALID_COORD) {
        // Reports the numbers as the client sent them, not the sum with the cursor.
        report_error(136, format_string("%.10g, %.10g", x, y).GetString());
        return false;
    }
    out = lPOINT(int32_t(px), int32_t(py));
    return true;
}

// Inserts with the layers for insert at their first choice (off) for the call.
void insert_element(ELEMENT_VALUE& value) {
    // g_insert_layers is shared with interactive inserts, so it must be restored on both ways out,
    // the thrown one included.
    const INSERT_LAYERS saved = g_insert_layers;
    g_insert_layers.enabled = false;
    try {
        insert_value(value, true);
    } catch (...) {
        g_insert_layers = saved;
        throw;
    }
    g_insert_layers = saved;
}

// Takes absolute points, but the element keeps its ends relative to the centre: centre (100, 100)
// and start (150, 100) store the start as (50, 0).
void insert_arc(const lPOINT& centre, const lPOINT& start, const lPOINT& end, bool ccw) {
    ELEMENT_VALUE v;
    v.kind = KIND_ARC;
    v.arc.centre = centre;
    v.arc.start = start - centre;
    v.arc.end = end - centre;
    v.arc.complete(ccw);
    insert_element(v);
}

// Carries the wanted end points into the walk and the match out of it; `found` stays empty until
// trace_leaf fills it.
struct TraceSearch {
    END_PTS wanted;
    DBP found;
};

// Callback for walk_regions: returns false once a match is stored and true otherwise, also for
// regions of other kinds.
bool trace_leaf(REGION* region, void* context) {
    auto* search = static_cast<TraceSearch*>(context);
    if (region->kind != KIND_TRACE)
        return true;
    for (ITEM_LINK* item = region->items.next; item; item = item->next) {
        const DBP element{region, item};
        const END_PTS s = element.segment_offset();
        // Both ends must be equal in database units; there is no tolerance.
        if (s.p1 == search->wanted.p1 && s.p2 == search->wanted.p2) {
            search->found = element;
            return false;
        }
    }
    return true;
}

json select_trace(AutomationCall& call) {
    lPOINT a, b;
    // A bad point returns before the selection is prepared, so the existing selection stays as it
    // was.
    if (!client_point(call.arg_double(1), call.arg_double(2), false, a) ||
        !client_point(call.arg_double(3), call.arg_double(4), false, b))
        return 0;
    const int mode = parse_abs_rel(call.arg_text(0));
    // A new selection starts empty, whether or not the element is found.
    const int source = selection_mode_prepare(mode);
    TraceSearch search;
    search.wanted = END_PTS(a, b);
    // Remove looks among the selected elements, New and Add among the others.
    ELEMENT_TABLE& table = ELEMENT_TABLES[source];
    // A trace in a hidden table or on a hidden layer is not found. Each loop also tests `found`,
    // so the search ends at the first match in layer order.
    if (table.is_shown())
        for (int l = 1; l <= table.highest_layer && search.found.empty(); ++l) {
            if (!table.layers[l].is_shown())
                continue;
            for (SUBLAYER* s = table.layers[l].head; s && search.found.empty(); s = s->next)
                walk_regions(s, true, true, SR_EXPAND, trace_leaf, &search);
        }
    DBP_COLLECTION collection;
    if (!search.found.empty())
        collection.items.push_back(search.found);
    // Mode 0 goes on with an empty collection, so the selection change still runs; the other modes
    // have nothing to do. Either way the client gets 0.
    if (search.found.empty() && mode != 0)
        return 0;
    change_selection_of_collection(collection, mode, true);
    return search.found.empty() ? 0 : 1;
}

} // namespace

// Moves the start point to the origin and solves for the point equally far from all three. For
// (10, 0), (0, 10), (-10, 0) the offsets are (-10, 10) and (-20, 0), d is 400 and the centre comes
// out as (0, 0), counter-clockwise because d is positive.
std::optional<lPOINT> three_point_centre(const lPOINT& start, const lPOINT& mid, const lPOINT& end,
                                         bool& ccw) {
    const double ax = start.x, ay = start.y;
    const double bx = double(mid.x) - ax, by = double(mid.y) - ay;
    const double cx = double(end.x) - ax, cy = double(end.y) - ay;
    const double d = 2.0 * (bx * cy - by * cx);
    // d is zero for points on one line and also when two of them coincide. `ccw` is left unset on
    // both failing returns.
    if (d == 0.0)
        return std::nullopt;
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = ax + (cy * b2 - by * c2) / d;
    const double uy = ay + (bx * c2 - cx * b2) / d;
    // Nearly straight points put the centre very far away. The test comes before the rounding to
    // 32 bits, and its negated form refuses NaN too.
    if (!(std::fabs(ux) <= MAX_VALID_COORD) || !(std::fabs(uy) <= MAX_VALID_COORD))
        return std::nullopt;
    ccw = d > 0;
    return lPOINT(int32_t(std::lround(ux)), int32_t(std::lround(uy)));
}

void install_edit_automation_members() {
    set_member_handler("InsertPad", [](AutomationCall& call) -> json {
        lPOINT p;
        if (client_point(call.arg_double(1), call.arg_double(2), call.arg_long(0) != 0, p)) {
            ELEMENT_VALUE v;
            v.kind = KIND_PAD;
            v.point = p;
            insert_element(v);
        }
        return nullptr;
    });
    set_member_handler("InsertTrace", [](AutomationCall& call) -> json {
        const bool cursor = call.arg_long(0) != 0;
        lPOINT a, b;
        if (client_point(call.arg_double(1), call.arg_double(2), cursor, a) &&
            client_point(call.arg_double(3), call.arg_double(4), cursor, b)) {
            ELEMENT_VALUE v;
            v.kind = KIND_TRACE;
            v.seg = END_PTS(a, b);
            insert_element(v);
        }
        return nullptr;
    });
    set_member_handler("InsertArc", [](AutomationCall& call) -> json {
        // With FromCursor the centre moves by the cursor, and the ends, kept relative to the
        // centre, move with it.
        const bool cursor = call.arg_long(0) != 0;
        lPOINT centre, a, b;
        // The centre is arguments 5 and 6, behind the two ends. This arc always runs
        // counter-clockwise from the first end to the second.
        if (client_point(call.arg_double(5), call.arg_double(6), cursor, centre) &&
            client_point(call.arg_double(1), call.arg_double(2), cursor, a) &&
            client_point(call.arg_double(3), call.arg_double(4), cursor, b))
            insert_arc(centre, a, b, true);
        return nullptr;
    });
    set_member_handler("InsertThreePointArc", [](AutomationCall& call) -> json {
        lPOINT s, m, e;
        if (!client_point(call.arg_double(0), call.arg_double(1), false, s) ||
            !client_point(call.arg_double(2), call.arg_double(3), false, m) ||
            !client_point(call.arg_double(4), call.arg_double(5), false, e))
            return nullptr;
        bool ccw = false;
        const std::optional<lPOINT> centre = three_point_centre(s, m, e, ccw);
        // Without a centre nothing is inserted and no error is reported. Otherwise the computed
        // direction makes the arc pass through the middle point.
        if (centre)
            insert_arc(*centre, s, e, ccw);
        return nullptr;
    });
    set_member_handler("SelectTrace", select_trace);
}
