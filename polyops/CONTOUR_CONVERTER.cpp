/*
 * Finds closed loops among the traces and arcs of each sublayer and replaces them with polygons or
 * pads. find_contours turns elements into edges, traces the loops and notes the elements used in
 * to_delete; sublayer_contours moves the loops into chain; per_sublayer or add_contour_polygons
 * then drains chain into the pending table. contours_to_polygons deletes the noted elements only
 * after the last layer, so an exception before that leaves them undeleted. flash_contours takes
 * the same path with a narrower accept filter and a callback that makes pads.
 */
#include "polyops/CONTOUR_CONVERTER.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/aperture_primitives.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_visits.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/EDGE.h"
#include "polyops/edge_connectivity.h"
#include "polyops/group_polygons.h"
#include "polyops/intersecting_traces.h"
#include "polyops/self_crossing_split.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

CONTOUR_CONVERTER g_contour_converter;
lPOINT g_open_loop_location = lPOINT::invalid();

namespace {

// The geometry of an edge as it was filed in the end-point tree, so that the edges of a closed
// path lead back to their elements.
using EDGE_KEY =
    std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int, uint32_t>;

// Filing and lookup both build their keys here, so they agree on the form of an edge; the gap
// marker is left out of the compared flags.
EDGE_KEY key_of(const lPOLY_EDGE& e) {
    return {e.start.x, e.start.y,   e.end.x,
            e.end.y,   e.centre.x,  e.centre.y,
            e.radius,  e.quadrants, e.flags & ~EDGE_GAP_MARKER};
}

// The edge as the tracer takes it: straight, or the element's clockwise arc in traversal form.
lPOLY_EDGE tracer_edge(const EDGE& e) {
    lPOLY_EDGE t = e.edge;
    if (e.is_arc())
        t.from_clockwise_form();
    return t;
}

uint32_t tolerance_in_db(const VALUE_WITH_UNITS& v) {
    const int d = v.to_db_size();
    // Any negative size means no limit. A bare cast would turn -100 into the finite limit
    // 4294967196.
    return d < 0 ? UINT32_MAX : uint32_t(d);
}

bool is_trace_or_arc(const REGION& r) {
    return r.kind == KIND_TRACE || r.kind == KIND_ARC;
}

} // namespace

void CONTOUR_CONVERTER::reset_results() {
    chain.clear();
    to_delete = DBP_COLLECTION{};
    smallest_gap = UINT32_MAX;
    reported_gap = VALUE_WITH_UNITS{};
    g_open_loop_location = lPOINT::invalid();
}

// Full circles become polygons at once; the other edges go through the end-point tree. The
// polygons are held by raw pointers, so an exception frees them here, before the caller has
// received the list.
std::list<lPOLY*> CONTOUR_CONVERTER::find_contours(SUBLAYER& sublayer,
                                                   const std::function<bool(const REGION&)>& filter,
                                                   int pass) {
    std::list<lPOLY*> result;
    DBP_LIST candidates;
    for (REGION* r = sublayer.first; r; r = r->next)
        if (is_trace_or_arc(*r) && filter(*r))
            candidates.add_region_items(r);

    // A multimap, because coincident traces share a key. A loop edge takes out one entry, so the
    // second copy of a doubled trace is not deleted along with the first.
    std::multimap<EDGE_KEY, DBP> owners;
    EDGE_CHAIN chain_of_edges;
    lRECT bounds;
    try {
        for (const DBP& d : candidates.items) {
            const EDGE e(d);
            if (e.is_invalid())
                continue;
            if (e.is_circle()) {
                // A full circle is already a closed loop, so it needs neither the tree nor the
                // accept filter.
                result.push_back(new lPOLY(e.edge.centre.x, e.edge.centre.y, 2 * e.edge.radius));
                to_delete.items.push_back(d);
                continue;
            }
            const lPOLY_EDGE t = tracer_edge(e);
            if (t.is_degenerate())
                continue;
            owners.emplace(key_of(t), d);
            chain_of_edges.push_back(t);
        }
        if (chain_of_edges.edges.empty())
            return result;

        CONNECTED_lPOLY_EDGES_TREE tree(chain_of_edges, tolerance_in_db(gap_tolerance), 1);
        tree.filter = [this, &owners](const std::list<EDGE_AT_POINT>& path, const lPOLY& poly) {
            // A refused loop leaves before owners or to_delete is touched, so its traces are kept.
            if (!accept(poly))
                return false;
            for (const EDGE_AT_POINT& r : path) {
                // A bridged gap has no element behind it, so there is nothing to delete.
                if (r.edge.flags & EDGE_GAP_MARKER)
                    continue;
                const auto it = owners.find(key_of(r.edge));
                if (it == owners.end())
                    continue;
                to_delete.items.push_back(it->second);
                owners.erase(it);
            }
            return true;
        };
        const lPOINT open_before = g_trace_open_point;
        // The tracer passes the open end through this global, which starts from the location known
        // so far.
        g_trace_open_point = g_open_loop_location;
        const uint32_t gap_before = smallest_gap;
        while (tree.trace_next(smallest_gap, 1, result)) {
            ++loops_;
            if (progress)
                show_progress("Contours in layer %d: %d", layer_, loops_);
            throw_if_user_abort();
        }
        // smallest_gap carries over between sublayers, and the location is replaced only when the
        // gap shrinks, so the two describe the same dead end. After a gap of 40, an open end with
        // a gap of 55 changes neither.
        if (smallest_gap < gap_before)
            g_open_loop_location = g_trace_open_point;
        g_trace_open_point = open_before;
        (void)pass;
    } catch (...) {
        for (lPOLY* p : result)
            delete p;
        throw;
    }
    return result;
}

void CONTOUR_CONVERTER::sublayer_contours(SUBLAYER& sublayer) {
    std::list<lPOLY*> found;
    try {
        if (!zero_width) {
            // Fill apertures are searched separately for y values 0, 1 and 2, so a loop is not put
            // together from traces whose apertures differ in y.
            for (int pass = 0; pass < 3; ++pass) {
                std::list<lPOLY*> some = find_contours(
                    sublayer,
                    [pass](const REGION& r) {
                        const APERTURE* a = aperture_of_slot(r.slot);
                        return a && a->shape == k_shape_fill && a->y == pass;
                    },
                    pass);
                found.splice(found.end(), some);
            }
        } else {
            std::list<lPOLY*> some = find_contours(
                sublayer,
                [](const REGION& r) {
                    const APERTURE* a = aperture_of_slot(r.slot);
                    if (!a)
                        return false;
                    const lPOINT size = a->get_size(false);
                    return size.x == 0 && size.y == 0;
                },
                0);
            found.splice(found.end(), some);
        }
    } catch (...) {
        for (lPOLY* p : found)
            delete p;
        throw;
    }
    if (found.empty())
        return;
    // Ungrouped loops go to the chain as they were found, without the split at self-crossings
    // below.
    if (!group) {
        chain.take_polygons(found);
        return;
    }
    show_progress("Grouping polygons");
    while (!found.empty()) {
        std::unique_ptr<lPOLY> p(found.front());
        found.pop_front();
        std::list<lPOLY> pieces = split_self_intersecting_polygon(*p, 0);
        // No pieces means that the polygon goes on unchanged, and release() gives it to its group.
        // Otherwise each piece gets a group of its own and the unique_ptr frees the original.
        if (pieces.empty()) {
            chain.push_front(new_poly_group(p.release()));
            continue;
        }
        for (lPOLY& piece : pieces)
            if (!piece.is_degenerate())
                chain.push_front(new_poly_group(new lPOLY(std::move(piece))));
    }
    // Grouping waits until all loops of the sublayer are in the chain, so that an outline and its
    // holes can meet whichever was found first.
    group_polygons(chain, int(grouping_mode), false);
}

// Does not call reset_results(), so groups, traces to delete and the smallest gap add up over
// several layers until the caller resets them.
void CONTOUR_CONVERTER::convert_layer_contours(LAYER_DATA& layer) {
    layer_ = layer.layer;
    for (SUBLAYER* s = layer.head; s; s = s->next)
        sublayer_contours(*s);
}

int CONTOUR_CONVERTER::contours_to_polygons() {
    reset_results();
    progress = 1;
    loops_ = 0;
    const int saved_target = g_target_table;
    g_target_table = 3;
    // The destructor puts the target table back on a normal return and also when a callback fails
    // or the user aborts.
    struct RESTORE_TARGET {
        int table;
        ~RESTORE_TARGET() { g_target_table = table; }
    } restore{saved_target};

    ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = 1; l <= table.highest_layer && l < 256; ++l) {
        LAYER_DATA& layer = table.layers[l];
        if (!layer.is_shown())
            continue;
        // Has to come before the search: loops are joined at end points, and two crossing traces
        // share none until they are cut there.
        if (break_first)
            break_layer_crossings(layer);
        layer_ = l;
        loops_ = 0;
        // A callback may add sublayers (new elements go to the pending table, never here), but
        // the next link is read first all the same.
        for (SUBLAYER* s = layer.head; s;) {
            SUBLAYER* next = s->next;
            sublayer_contours(*s);
            if (!chain.is_empty()) {
                // A callback has to empty the chain. Groups left in it would be handed over again
                // with the next sublayer and end up at the wrong place.
                if (per_sublayer)
                    per_sublayer(*s);
                else
                    add_contour_polygons(*this, *s);
            }
            s = next;
        }
    }
    if (smallest_gap != UINT32_MAX && report_open) {
        VALUE_WITH_UNITS gap;
        // The gap is unsigned but set_db gets an int, so larger values are capped at INT32_MAX
        // instead of turning negative.
        gap.set_db(int(std::min<uint32_t>(smallest_gap, INT32_MAX)));
        if (gap_tolerance.unit >= 0)
            gap = VALUE_WITH_UNITS(gap.in_unit(gap_tolerance.unit), gap_tolerance.unit);
        reported_gap = gap;
    }
    show_status("Removing F traces");
    const int n = delete_listed_elements(to_delete);
    return n < 0 ? 0 : n;
}

void add_contour_polygons(CONTOUR_CONVERTER& converter, SUBLAYER& sublayer) {
    const EL_PLACE at = EL_PLACE::of_sublayer(&sublayer);
    // The region comes first because the call that adds the polygons names no layer or sublayer.
    EL_PLACE{3, at.layer, at.sublayer}.add_region(KIND_POLYGON, NO_SLOT);
    lPOLYGROUP* groups = converter.chain.head;
    // Detaching the head leaves the chain empty for the next sublayer and keeps it from holding
    // groups that were passed on.
    converter.chain.head = nullptr;
    add_polygon_chain_items(groups);
}

CString open_contour_text(const CONTOUR_CONVERTER& converter) {
    if (converter.smallest_gap == UINT32_MAX || g_open_loop_location.is_invalid())
        return CString();
    const CString where = format_user_length(g_open_loop_location.x) + ", " +
                          format_user_length(g_open_loop_location.y);
    const CString gap =
        format_user_length(int32_t(std::min<uint32_t>(converter.smallest_gap, INT32_MAX)));
    CString text;
    text.Format(". Open found at %s (gap=%s)", where.GetString(), gap.GetString());
    return text;
}

namespace {

struct PAD_RECORD {
    int kind = 0; // 0 round, 1 rectangle
    int32_t first = 0, second = 0;
    int32_t angle = 0; // whole degrees, 0 to 359
    lPOINT centre;

    // The centre is left out, so equal shapes at different positions share one D code. The angle
    // matters only for rectangles.
    bool same_shape(const PAD_RECORD& o) const {
        return kind == o.kind && first == o.first && second == o.second &&
               (kind == 0 || angle == o.angle);
    }
};

// Halves away from zero to the nearest even number.
int32_t round_to_even(int32_t v) {
    // 7 becomes 3.5, rounds to 4 and returns 8; -7 returns -8; 6 stays 6.
    return int32_t(2 * std::lround(double(v) / 2.0));
}

lPOINT box_centre(const lRECT& b) {
    // The sum is formed in 64 bits because two large coordinates can overflow 32. The division
    // truncates toward zero: -5 and 2 give -1.
    return lPOINT(int32_t((int64_t(b.xmin) + b.xmax) / 2), int32_t((int64_t(b.ymin) + b.ymax) / 2));
}

APERTURE aperture_of(const PAD_RECORD& r) {
    APERTURE a;
    if (r.kind == 0) {
        a.reset(k_shape_circle);
        a.x = r.first;
        a.y = 0;
        return a;
    }
    // Quarter turns need no rotated shape, only a swap of the sides at 90 and 270 degrees: 40 by
    // 20 at 90 becomes 20 by 40. Equal sides make a square aperture, whose y is 0.
    const int quarter = r.angle % 90 == 0 ? r.angle / 90 : -1;
    if (quarter >= 0) {
        const bool swapped = quarter % 2 == 1;
        const int32_t w = swapped ? r.second : r.first;
        const int32_t h = swapped ? r.first : r.second;
        if (w == h) {
            a.reset(k_shape_square);
            a.x = w;
            a.y = 0;
        } else {
            a.reset(k_shape_rectangle);
            a.x = w;
            a.y = h;
        }
        return a;
    }
    a.reset(k_shape_rectangle);
    a.x = r.first;
    a.y = r.second;
    // At other angles the plain rectangle is made custom first, because the rotation works on a
    // custom aperture.
    if (!a.convert_to_custom() || !rotate_custom_aperture(a, r.angle))
        throw KRV_EXCEPTION(CString("The rotated rectangle could not be made a custom shape"));
    return a;
}

} // namespace

// Empties the chain into plain records, sorts them by shape, then adds one pad region for each run
// of equal shapes. Rounding sizes and angles to even values lets loops that differ by a unit or so
// share a D code.
int contours_to_pads(CONTOUR_CONVERTER& converter, SUBLAYER& sublayer) {
    std::vector<PAD_RECORD> records;
    while (lPOLYGROUP* g = converter.chain.pop_front()) {
        std::unique_ptr<lPOLYGROUP> group(g);
        const lPOLY* outline = group->polygons;
        if (!outline)
            continue;
        PAD_RECORD r;
        r.centre = box_centre(outline->box);
        int32_t sides[2];
        double radians = 0;
        if (outline->is_rectangle(sides, &radians)) {
            r.kind = 1;
            r.first = round_to_even(sides[0]);
            r.second = round_to_even(sides[1]);
            const double a = radians * 180.0 / M_PI;
            // Rounds to the nearest even degree: 30.4 gives 30, and -30 gives 360 - 30 = 330. A
            // small negative angle such as -0.5 gives 360, which the check below brings back to 0.
            const int32_t even = int32_t(2 * std::floor((std::fabs(a) + 1) / 2));
            r.angle = a < 0 ? 360 - even : even;
            if (r.angle >= 360)
                r.angle -= 360;
        } else {
            // A circle: the box of its arcs is the circle's own.
            lPOLY_EDGE e;
            int32_t i = 0;
            outline->next_edge(e, i);
            r.kind = 0;
            // One arc holds the centre and radius of the whole circle; if the first edge is
            // straight, the box supplies both.
            r.centre = e.is_arc() ? e.centre : r.centre;
            r.first = r.second = e.is_arc() ? 2 * e.radius : int32_t(outline->box.width());
        }
        records.push_back(r);
    }
    // The loop below compares neighbours only, so equal shapes must be adjacent. Pads within a run
    // keep the order in which their loops were found.
    std::stable_sort(records.begin(), records.end(), [](const PAD_RECORD& a, const PAD_RECORD& b) {
        return std::tie(a.kind, a.first, a.second, a.angle) <
               std::tie(b.kind, b.first, b.second, b.angle);
    });
    const EL_PLACE at = EL_PLACE::of_sublayer(&sublayer);
    int pads = 0;
    for (size_t i = 0; i < records.size();) {
        size_t j = i + 1;
        while (j < records.size() && records[j].same_shape(records[i]))
            ++j;
        const APERTURE a = aperture_of(records[i]);
        int slot = k_no_dcode_slot;
        if (!get_dcode_slot_for(&slot, a, 5, 10, false))
            throw KRV_EXCEPTION(CString());
        EL_PLACE{3, at.layer, at.sublayer}.add_region(KIND_PAD, slot);
        // Moves i to the end of the run, which is why the outer loop has no step of its own.
        for (; i < j; ++i)
            pads += add_pad_item(records[i].centre) ? 1 : 0;
    }
    return pads;
}

int flash_contours(int* pads_out) {
    CONTOUR_CONVERTER converter;
    converter.gap_tolerance = VALUE_WITH_UNITS(0.25, 1);
    converter.group = 0;
    converter.report_open = 0;
    converter.break_first = 0;
    converter.zero_width = 1;
    converter.progress = 1;
    // Other shapes are refused while tracing, so their traces stay, and contours_to_pads can take
    // whatever is not a rectangle as round.
    converter.accept = [](const lPOLY& p) { return p.is_circle() || p.is_rectangle(nullptr); };
    int pads = 0;
    // The callback refers to the converter that stores it and to the local count; it runs inside
    // contours_to_polygons below, while both still exist.
    converter.per_sublayer = [&](SUBLAYER& s) { pads += contours_to_pads(converter, s); };
    show_status("Converting to pads");
    const int n = converter.contours_to_polygons();
    if (pads_out)
        *pads_out = pads;
    return n;
}

int break_layer_crossings(LAYER_DATA& layer) {
    DBP_LIST elements;
    collect_visible_paint_traces(layer, elements);
    elements.items.remove_if([](const DBP& d) {
        return d.kind() == KIND_ARC && static_cast<const ARC_ITEM*>(d.item)->arc.is_full_circle();
    });
    std::list<EDGE> pieces;
    break_intersecting_traces(pieces, elements);
    // After the call, elements holds the traces that were broken; an empty list means that there
    // is nothing to replace.
    if (elements.items.empty())
        return 0;
    const int saved_target = g_target_table;
    g_target_table = 3;
    add_edges_as_elements(pieces, 3);
    g_target_table = saved_target;
    DBP_COLLECTION broken;
    broken.items.assign(elements.items.begin(), elements.items.end());
    const int n = delete_listed_elements(broken);
    // The commit moves the pieces out of the pending table, so a search of the layer that follows,
    // as in contours_to_polygons, finds them in place of the broken traces.
    commit_pending_to(true, true, false);
    return n;
}
