#include "view/closest_search.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "foundation/messages.h"
#include "geometry/distance.h"
#include "geometry/lARC.h"
#include "view/ELEMENT_VALUE.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

std::vector<CLOSEST_CANDIDATE> g_closest_candidates;

namespace {

uint32_t round_half_away(double v) {
    return static_cast<uint32_t>(std::floor(v + 0.5));
}

uint32_t point_distance(const lPOINT& a, int32_t x, int32_t y) {
    return a.distance_rounded(x, y);
}

// The default candidate test: D-code filter, then the selection filter on the loaded value.
bool candidate_passes_filter(REGION* region, ITEM_LINK* item) {
    if (!region_passes_dcode_filter(g_selection_state, region->kind, region->slot))
        return false;
    ELEMENT_VALUE& v = g_element_value;
    const EL_PLACE place = EL_PLACE::of_region(region);
    v.table = place.table;
    v.layer = place.layer;
    v.sublayer = place.sublayer;
    v.slot = region->slot;
    v.load_item(region->kind, item);
    return element_passes_select_filter(v);
}

void offer(REGION* region, ITEM_LINK* item, uint32_t d) {
    if (d == NO_DISTANCE || d > g_nearest_distance)
        return;
    if (d < g_nearest_distance) {
        g_nearest_distance = d;
        g_closest_candidates.clear();
    }
    g_closest_candidates.push_back({DBP{region, item}, lPOINT(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y)});
}

struct SEARCH_KINDS {
    bool pads = true, traces = true;
};

bool search_leaf(REGION* region, void* context) {
    const auto* kinds = static_cast<const SEARCH_KINDS*>(context);
    const int kind = region->kind;
    if (!((kind == KIND_PAD && kinds->pads) ||
          ((kind == KIND_TRACE || kind == KIND_ARC) && kinds->traces)))
        return true;
    // The query point in the coordinates of the copy being walked.
    const int32_t qx = g_query_point.x - CURRENT_SR_OFFSET.x;
    const int32_t qy = g_query_point.y - CURRENT_SR_OFFSET.y;
    for (ITEM_LINK* item = region->items.next; item; item = item->next) {
        if (!candidate_passes_filter(region, item))
            continue;
        uint32_t d = NO_DISTANCE;
        if (kind == KIND_PAD) {
            d = point_distance(static_cast<PAD_ITEM*>(item)->pos, qx, qy);
        } else if (kind == KIND_TRACE) {
            const END_PTS& s = static_cast<TRACE_ITEM*>(item)->seg;
            d = distance_to_segment(s, qx, qy);
            if (d == NO_DISTANCE)
                d = std::min(point_distance(s.p1, qx, qy), point_distance(s.p2, qx, qy));
        } else {
            const lARC& a = static_cast<ARC_ITEM*>(item)->arc;
            d = distance_to_arc(a, qx, qy);
            if (d == NO_DISTANCE)
                d = distance_to_arc_points(a, qx, qy);
        }
        offer(region, item, d);
    }
    return true;
}

} // namespace

uint32_t distance_to_segment(const END_PTS& s, int32_t x, int32_t y) {
    const int64_t vx = int64_t(s.p2.x) - s.p1.x, vy = int64_t(s.p2.y) - s.p1.y;
    if (vx == 0 && vy == 0)
        return s.p1.distance_rounded(x, y);
    const int64_t wx = int64_t(x) - s.p1.x, wy = int64_t(y) - s.p1.y;
    const int64_t dot = vx * wx + vy * wy;
    const int64_t vv = vx * vx + vy * vy;
    if (dot < 0 || dot > vv)
        return NO_DISTANCE;
    const double cross = std::fabs(double(vx) * double(wy) - double(vy) * double(wx));
    const uint32_t length = hypot_rounded(vx, vy);
    return round_half_away(cross / double(length));
}

uint32_t distance_to_arc(const lARC& a, int32_t x, int32_t y) {
    if (!a.is_full_circle() && !a.arc_covers_point(x, y))
        return NO_DISTANCE;
    const double to_centre =
        std::hypot(double(x) - a.centre.x, double(y) - a.centre.y);
    return round_half_away(std::fabs(to_centre - a.radius));
}

uint32_t distance_to_arc_points(const lARC& a, int32_t x, int32_t y) {
    lPOINT points[6];
    int n = 0;
    if (a.is_full_circle()) {
        const int32_t r = a.radius;
        points[0] = lPOINT(r, 0);
        points[1] = lPOINT(0, -r);
        points[2] = lPOINT(-r, 0);
        points[3] = lPOINT(0, r);
        n = 4;
    } else {
        n = a.axis_points(points, true);
    }
    uint32_t best = NO_DISTANCE;
    for (int i = 0; i < n; ++i)
        best = std::min(best, (points[i] + a.centre).distance_rounded(x, y));
    return best;
}

void find_closest_element(const lPOINT& point, uint32_t limit, int tables, int walk_mode) {
    g_closest_candidates.clear();
    g_query_point = point;
    g_nearest_distance = limit;
    SEARCH_KINDS kinds;
    switch (g_selection_state.type_filter_code()) {
    case 1:
        kinds.traces = false;
        break;
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        kinds.pads = false;
        break;
    case 4:
    case 24:
        // Distances to polygon outlines are not built: say so rather than find nothing quietly.
        show_status("The closest-element search does not measure polygons yet: no element found");
        kinds.pads = kinds.traces = false;
        break;
    default:
        break;
    }
    kinds.pads = kinds.pads && (ELEMENT_DISPLAY_MASK & DISPLAY_PADS);
    kinds.traces = kinds.traces && (ELEMENT_DISPLAY_MASK & DISPLAY_TRACES);
    const LAYER_CHOOSER_BASE set = operation_layer_set();
    for (int table : {1, 0}) {
        if (!(tables == 4 || tables == table) || !ELEMENT_TABLES[table].is_shown())
            continue;
        for (int l = 0; set.next(l);) {
            if (l > ELEMENT_TABLES[table].highest_layer)
                break;
            if ((layer_state_bits(l) & LAYER_NEGATIVE) && !(walk_mode & 4))
                continue;
            walk_layer_data(ELEMENT_TABLES[table].layers[l], true, (walk_mode & 1) != 0,
                            (walk_mode & 2) != 0, search_leaf, &kinds);
        }
    }
    g_element_value.reset();
}

const CLOSEST_CANDIDATE* choose_closest_candidate(ELEMENT_VALUE& out,
                                                  const ELEMENT_VALUE* previous) {
    if (g_closest_candidates.empty())
        return nullptr;
    using KEY = std::tuple<int32_t, int32_t, int, int32_t>;
    auto key_of = [](const CLOSEST_CANDIDATE& c) {
        const EL_PLACE p = EL_PLACE::of_region(c.element.region);
        return KEY{p.layer, p.sublayer, c.element.region->kind, c.element.region->slot};
    };
    std::vector<const CLOSEST_CANDIDATE*> order;
    for (const CLOSEST_CANDIDATE& c : g_closest_candidates)
        order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
        return key_of(*a) < key_of(*b);
    });
    const CLOSEST_CANDIDATE* taken = order.front();
    if (previous && previous->kind != KIND_NONE) {
        const KEY wanted{previous->layer, previous->sublayer, previous->kind, previous->slot};
        for (size_t i = 0; i < order.size(); ++i)
            if (key_of(*order[i]) == wanted) {
                taken = order[(i + 1) % order.size()];
                break;
            }
    }
    out.load(taken->element);
    // The point the value reports is where the element was met.
    const lPOINT off = taken->offset;
    out.point = out.point + off;
    out.seg = END_PTS(out.seg.p1 + off, out.seg.p2 + off);
    out.arc.centre = out.arc.centre + off;
    return taken;
}
