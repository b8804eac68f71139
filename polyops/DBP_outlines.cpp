/*
 * Turns database elements into area outlines and answers questions about them: distance, overlap,
 * area and an inner point. Most queries go through element_outline, which picks a way to build the
 * area by region kind and returns a chain the caller owns. Pads take their outline from a cache
 * with room for one custom aperture, or build it afresh. build_aperture_outline leaves its result
 * in the shared aperture_groups chain, so its groups are taken over before anything else builds
 * there. The functions at the end work from the walk cursor, an element record or a walk over
 * sublayers.
 */
#include "polyops/DBP_outlines.h"

#include "database/APERTURE.h"
#include "database/COMP_ITEM_BASE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY_EDGE.h"
#include "polyops/element_outlines.h"
#include "polysets/aperture_outlines.h"
#include "polysets/pkPOLY.h"
#include "polysets/stroke_outlines.h"

#include <algorithm>
#include <cmath>

namespace {

// The cached custom outline and the aperture (and its slot) it was built for. The cache is keyed
// so that asking for a second custom pad never answers the first pad's outline.
lPOLYGROUP_CHAIN g_cached_pad_outline;
// The key is the aperture's address, not its contents. An aperture edited in place therefore still
// matches, and its old outline is served until free_cached_outline runs.
const APERTURE* g_cached_aperture = nullptr;
int32_t g_cached_slot = NO_SLOT;
// Remembers a failed build as well, so an aperture that yields no outline is not built again for
// every pad that asks.
bool g_cached_ok = false;

// The result points at the global chain itself, placed about the origin. A request for another
// aperture or slot replaces its contents, so a caller that needs two outlines must copy the first.
const lPOLYGROUP_CHAIN* cached_custom_outline(const APERTURE& a, int32_t slot) {
    if (g_cached_aperture != &a || g_cached_slot != slot) {
        // Must come before the key is stored, because freeing also resets the key.
        free_cached_outline();
        g_cached_aperture = &a;
        g_cached_slot = slot;
        g_cached_ok = build_aperture_outline(a);
        if (g_cached_ok) {
            // The groups change owner by pointer. Clearing the source head keeps two chains from
            // holding, and later freeing, the same groups.
            g_cached_pad_outline.head = aperture_groups.head;
            aperture_groups.head = nullptr;
            g_cached_pad_outline.orient(true);
        }
    }
    return g_cached_ok ? &g_cached_pad_outline : nullptr;
}

// A polygon's outline is cleaned at a hundredth of a mil.
uint32_t polygon_clean_tolerance() {
    // At 2540 units per mil, 25.4 rounds to a tolerance of 25. Below 50 units per mil the result
    // rounds to 0.
    return static_cast<uint32_t>(std::lround(g_db_units_per_mil / 100.0));
}

// The outline of a pad of the slot's aperture at the position: the cached custom outline or the
// aperture's own outline. Empty without area.
lPOLYGROUP_CHAIN pad_outline_at(const APERTURE* a, int32_t slot, lPOINT at) {
    lPOLYGROUP_CHAIN out;
    if (!a)
        return out;
    if (aperture_has_custom_outline(*a)) {
        // This is a copy because the translation below must not move the cached outline. If it
        // did, a pad at (500, 200) would leave the cache shifted by that much for the next pad.
        if (const lPOLYGROUP_CHAIN* c = cached_custom_outline(*a, slot))
            out = *c;
    } else if (build_aperture_outline(*a)) {
        out.head = aperture_groups.head;
        aperture_groups.head = nullptr;
        out.orient(true);
    }
    if (!out.is_empty() && (at.x != 0 || at.y != 0))
        out.translate(at);
    return out;
}

// Oriented (outlines counter-clockwise, holes clockwise) and normalised, empty groups dropped.
void finish(lPOLYGROUP_CHAIN& chain) {
    chain.orient(true);
    chain.remove_empty();
}

// The casts rely on region.kind alone, so the item must belong to that region. The result ignores
// step-and-repeat: callers that walk expanded copies add the copy offset themselves.
lPOLYGROUP_CHAIN element_outline(const REGION& region, ITEM_LINK* item) {
    lPOLYGROUP_CHAIN out;
    switch (region.kind) {
    case KIND_PAD:
        // Needs no finish, since pad_outline_at has already oriented whatever it returns.
        out = pad_outline_at(aperture_of_slot(region.slot), region.slot,
                             static_cast<PAD_ITEM*>(item)->pos);
        return out;
    case KIND_POLYGON: {
        ELEMENT_OUTLINER().add_item(region, item, {0, 0}, out);
        // Cleaning runs before finish, so a group that cleaning leaves empty is dropped with the
        // others.
        for (lPOLYGROUP* g = out.head; g; g = g->next)
            g->clean(1, polygon_clean_tolerance());
        finish(out);
        return out;
    }
    case KIND_TRACE:
    case KIND_ARC:
    case KIND_PATH:
        ELEMENT_OUTLINER().add_item(region, item, {0, 0}, out);
        finish(out);
        return out;
    case KIND_COMPONENT: {
        // The shared pointer keeps the footprint alive while it is copied, and finish then changes
        // only the copy.
        const std::shared_ptr<const lPOLYGROUP_CHAIN> footprint =
            static_cast<COMP_ITEM_BASE*>(item)->package();
        if (footprint)
            out = *footprint;
        finish(out);
        return out;
    }
    default:
        return out;
    }
}

// The flags stay as a new lPOLY_EDGE has them, so this depends on the default being a straight
// edge.
lPOLY_EDGE centre_line_edge(const END_PTS& s) {
    lPOLY_EDGE e;
    e.start = s.p1;
    e.end = s.p2;
    return e;
}

lPOLY_EDGE centre_line_edge(const lARC& arc) {
    lPOLY_EDGE e;
    // Assigns only the lARC part, so the flags must be set separately. Without the arc flag, the
    // start and end, which an arc stores relative to its centre, would be read as positions.
    static_cast<lARC&>(e) = arc;
    e.flags = EDGE_ARC | EDGE_CW_FORM;
    return e;
}

// The centre line meets the group: it crosses a boundary, or its first point lies inside.
bool centre_line_meets(const lPOLYGROUP& group, const lPOLY_EDGE& edge, lPOINT first) {
    // The index takes ownership of its group, hence the copy. Copying and indexing cost time for
    // each group, which is why the caller compares boxes first.
    pkPOLY indexed(std::make_unique<lPOLYGROUP>(group));
    // The inside test catches a line that crosses nothing because it lies wholly within the group,
    // such as (10, 10) to (20, 20) in a square from 0 to 100. One point is enough: without a
    // crossing, the whole line is on one side.
    return indexed.edge_crossings(edge) || indexed.contains_point(first.x, first.y);
}

bool centre_line_meets_groups(const lPOLYGROUP_CHAIN& groups, const lPOLY_EDGE& edge,
                              lPOINT first) {
    // An arc can bulge past its end points, so its box comes from the curve and not from the ends.
    const lRECT box =
        edge.is_arc() ? edge.bounding_box() : END_PTS{edge.start, edge.end}.bounding_box();
    // The box of the first polygon stands for the whole group, which holds as long as the group's
    // other polygons lie within it.
    for (const lPOLYGROUP* g = groups.head; g; g = g->next)
        if (g->polygons && !g->polygons->box.is_disjoint(box) && centre_line_meets(*g, edge, first))
            return true;
    return false;
}

} // namespace

// A custom shape without a primitive list fails this test, and its pads then go through the
// ordinary aperture path, uncached.
bool aperture_has_custom_outline(const APERTURE& a) {
    return (a.shape == k_shape_custom || a.shape == k_shape_named_custom) &&
           a.primitive_list() != nullptr;
}

// The key is reset together with the groups. If it stayed, the next request for the same aperture
// would match and get the emptied chain.
void free_cached_outline() {
    g_cached_pad_outline.clear();
    g_cached_aperture = nullptr;
    g_cached_slot = NO_SLOT;
    g_cached_ok = false;
}

std::unique_ptr<lPOLYGROUP_CHAIN> outline(const DBP& element) {
    if (element.empty())
        return nullptr;
    auto out = std::make_unique<lPOLYGROUP_CHAIN>(element_outline(*element.region, element.item));
    if (out->is_empty())
        return nullptr;
    return out;
}

lPOLYGROUP_CHAIN outline_polygons(const DBP& element) {
    if (element.empty())
        return {};
    return element_outline(*element.region, element.item);
}

lPOINT point_on_element(const DBP& element) {
    switch (element.kind()) {
    case KIND_PAD: {
        const lPOINT at = static_cast<PAD_ITEM*>(element.item)->pos;
        const lPOLYGROUP_CHAIN* c = custom_pad_outline(element);
        // The cached outline lies about the origin, so its inner point is moved to the pad: (3, 4)
        // for a pad at (100, 50) gives (103, 54).
        return c && !c->is_empty() ? c->inner_point() + at : at;
    }
    case KIND_POLYGON: {
        const lPOLYGROUP& g = static_cast<POLY_ITEM*>(element.item)->group;
        return g.polygons ? g.inner_point() : g_neutral_point;
    }
    case KIND_PATH: {
        // The centre of a path can lie off the band that is milled, for instance in the middle of
        // a closed loop. An inner point of the swept area is therefore preferred, and the centre
        // serves only when the sweep is empty.
        const lPOLYGROUP_CHAIN swept = element_outline(*element.region, element.item);
        return swept.is_empty() ? element.center() : swept.inner_point();
    }
    default:
        return element.center();
    }
}

const lPOLYGROUP_CHAIN* custom_pad_outline(const DBP& element) {
    if (element.kind() != KIND_PAD)
        return nullptr;
    const APERTURE* a = element.aperture();
    if (!a || !aperture_has_custom_outline(*a))
        return nullptr;
    return cached_custom_outline(*a, element.region->slot);
}

bool intersects_groups(const DBP& element, const lPOLYGROUP_CHAIN& groups) {
    if (element.empty() || groups.is_empty())
        return false;
    // A cheap rejection before any outline or index is built.
    if (element.extent(true).is_disjoint(groups.get_bbox()))
        return false;
    switch (element.kind()) {
    case KIND_TRACE: {
        // The width counts only in the box test above. A trace 10 wide along y = 0 passes that
        // test against a group starting at y = 3, yet the answer is false because its centre line
        // stays outside.
        const END_PTS& s = static_cast<TRACE_ITEM*>(element.item)->seg;
        return centre_line_meets_groups(groups, centre_line_edge(s), s.p1);
    }
    case KIND_ARC: {
        const lARC& arc = static_cast<ARC_ITEM*>(element.item)->arc;
        return centre_line_meets_groups(groups, centre_line_edge(arc), arc.start_abs());
    }
    case KIND_PATH: {
        // The drawn path edge by edge (an open path without its closing edge).
        const ROUTING_PATH& path = static_cast<PATH_ITEM*>(element.item)->path;
        const lPOLY& poly = path.path;
        if (poly.count < 1)
            return false;
        // Four vertices make four edges when closed and three when open. An open path with a
        // single vertex has no edges and gives false.
        const int32_t edges = path.is_closed() ? poly.count : poly.count - 1;
        for (int32_t i = 0; i < edges; ++i) {
            const lPOLY_EDGE e = poly.get_edge_cw(i);
            if (centre_line_meets_groups(groups, e, e.start_point()))
                return true;
        }
        return false;
    }
    default: {
        const lPOLYGROUP_CHAIN own = element_outline(*element.region, element.item);
        return own.interacts_with(groups);
    }
    }
}

double current_element_area() {
    const std::unique_ptr<lPOLYGROUP_CHAIN> chain = outline(g_walk_cursor);
    return chain ? chain->area() : 0.0;
}

int collect_paint_outlines(SUBLAYER* first, lPOLYGROUP_CHAIN& out) {
    int added = 0;
    for (SUBLAYER* s = first; s; s = s->next) {
        auto visit = [&](REGION* r) {
            if (r->is_scratch())
                return true;
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                lPOLYGROUP_CHAIN one = element_outline(*r, i);
                // The offset is read inside the callback because it belongs to the copy being
                // visited. With an offset of (1000, 0), the same item contributes an outline 1000
                // units to the right.
                if (CURRENT_SR_OFFSET.x != 0 || CURRENT_SR_OFFSET.y != 0)
                    one.translate({CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y});
                added += out.splice_front(one.head);
                // The groups now belong to out. Dropping the head stops the local chain from
                // freeing them when it goes out of scope.
                one.head = nullptr;
            }
            return true;
        };
        // The walk takes a plain function and a context pointer, so a lambda without captures
        // casts the context back to visit. visit lives on this stack frame and must outlast the
        // walk.
        walk_regions(
            s, false, true, SR_EXPAND,
            [](REGION* r, void* context) { return (*static_cast<decltype(visit)*>(context))(r); },
            &visit);
    }
    return added;
}

std::unique_ptr<lPOLYGROUP_CHAIN> make_pad_outline_groups(bool from_value) {
    // With nothing under the cursor, the slot becomes NO_SLOT and the position a default point, so
    // neither null pointer is followed.
    const int32_t slot = from_value ? g_element_value.slot
                                    : (g_walk_cursor.region ? g_walk_cursor.region->slot : NO_SLOT);
    const lPOINT at = from_value           ? g_element_value.point
                      : g_walk_cursor.item ? static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos
                                           : lPOINT{};
    auto out = std::make_unique<lPOLYGROUP_CHAIN>(pad_outline_at(aperture_of_slot(slot), slot, at));
    if (out->is_empty())
        return nullptr;
    return out;
}

std::unique_ptr<lPOLYGROUP> make_trace_outline_group(bool from_value) {
    const APERTURE* a = aperture_of_slot(g_element_value.slot);
    if (!a || (!from_value && !g_walk_cursor.item))
        return nullptr;
    const END_PTS seg =
        from_value ? g_element_value.seg : static_cast<TRACE_ITEM*>(g_walk_cursor.item)->seg;
    std::unique_ptr<lPOLYGROUP> g = make_draw_group(seg, *a);
    if (g)
        g->orient(true);
    return g;
}

std::unique_ptr<lPOLYGROUP> make_arc_outline_group(bool from_value) {
    const APERTURE* a = aperture_of_slot(g_element_value.slot);
    if (!a || (!from_value && !g_walk_cursor.item))
        return nullptr;
    const lARC& arc =
        from_value ? g_element_value.arc : static_cast<ARC_ITEM*>(g_walk_cursor.item)->arc;
    auto g = std::make_unique<lPOLYGROUP>();
    arc_stroke_group(*g, arc, a->get_size(true).x, 1);
    if (g->is_empty())
        return nullptr;
    g->orient(true);
    return g;
}

OUTLINE_HOLDER value_outline_holder(const ELEMENT_VALUE& value) {
    // Forces a custom aperture to be outlined as it is now, even when its address and slot match
    // the cached key. The holder gets its own copy, so the second call below does not affect it.
    free_cached_outline();
    OUTLINE_HOLDER holder;
    auto chain = std::make_unique<lPOLYGROUP_CHAIN>();
    if (value.kind == KIND_PAD) {
        *chain =
            pad_outline_at(aperture_of_slot(value.slot), value.slot, value.point + value.offset);
    } else {
        ELEMENT_OUTLINER().add_value(value, *chain);
        finish(*chain);
    }
    free_cached_outline();
    if (!chain->is_empty())
        holder.chain = std::move(chain);
    return holder;
}

bool later_sublayers_touch_groups(int32_t stop, LAYER_DATA& layer, const lPOLYGROUP_CHAIN& groups) {
    if (groups.is_empty())
        return false;
    // The sublayer numbered stop is itself not examined. If none carries that number, the walk
    // goes on through the first sublayer of the layer.
    for (SUBLAYER* s = layer.tail; s && s->number != stop; s = s->prev) {
        bool touched = false;
        auto visit = [&](REGION* r) {
            const APERTURE* a = aperture_of_slot(r->slot);
            const bool stroked =
                r->kind == KIND_PAD || r->kind == KIND_TRACE || r->kind == KIND_ARC;
            // Flashes, draws and arcs of an aperture without width have no area.
            if (stroked && (!a || a->get_size(true).x == 0))
                return true;
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                lPOLYGROUP_CHAIN own = element_outline(*r, i);
                if (CURRENT_SR_OFFSET.x != 0 || CURRENT_SR_OFFSET.y != 0)
                    own.translate({CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y});
                if (own.interacts_with(groups)) {
                    // The answer leaves the callback through this flag, since the result of
                    // walk_regions is not used. Returning false asks the walk to stop early.
                    touched = true;
                    return false;
                }
            }
            return true;
        };
        walk_regions(
            s, false, true, SR_EXPAND,
            [](REGION* r, void* context) { return (*static_cast<decltype(visit)*>(context))(r); },
            &visit);
        if (touched)
            return true;
    }
    return false;
}

int32_t distance_to(const DBP& element, lPOINT p, lPOINT* nearest, bool centre_only) {
    // custom_pad_outline fills the cache as a side effect, and outline then copies from it, so the
    // aperture is not built twice.
    if (!centre_only && element.kind() == KIND_PAD && custom_pad_outline(element)) {
        if (const std::unique_ptr<lPOLYGROUP_CHAIN> shape = outline(element)) {
            double best = HUGE_VAL;
            lPOINT at;
            const auto consider = [&](const lPOINT& q) {
                // The subtraction is done in double, because the difference of two 32-bit
                // coordinates can overflow.
                const double d = std::hypot(double(p.x) - q.x, double(p.y) - q.y);
                if (d < best) {
                    best = d;
                    at = q;
                }
            };
            // Holes are measured like outlines, and a point within the copper is not at distance
            // 0: the middle of a square pad 100 wide is 50 from its edge.
            for (const lPOLYGROUP* g = shape->head; g; g = g->next)
                for (const lPOLY* poly = g->polygons; poly; poly = poly->next)
                    poly->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
                        if (e.is_arc())
                            consider(arc_closest_point(edge_clockwise_arc(e, e.flags), p.x, p.y));
                        else
                            consider(closest_point_on_segment(END_PTS(e.start, e.end), p.x, p.y));
                    });
            // Still infinite when the outline had no edges. The query then falls through to the
            // handle's own distance.
            if (best != HUGE_VAL) {
                if (nearest)
                    *nearest = at;
                // Rounds to the nearest unit, so 4.6 gives 5. The cap matters for far points:
                // offsets of 2,000,000,000 on both axes give about 2.83 billion, more than an
                // int32_t holds.
                return static_cast<int32_t>(std::min<double>(std::llround(best), INT32_MAX));
            }
        }
    }
    return element.distance_to(p, nearest);
}
