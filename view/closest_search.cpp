/*
 * Finds the elements at the smallest distance from a point and picks one of them.
 * find_closest_element resets the process-wide distance and candidate list, then search_leaf
 * measures the items of each walked region and hands survivors to offer or offer_end, which shrink
 * g_nearest_distance as they go. choose_closest_candidate must run after it, as it reads the list
 * and g_query_point. step_active_element goes another way: it counts through the filtered walk and
 * makes the element it finds the only candidate.
 */
#include "view/closest_search.h"

#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/VIEW_WINDOW.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "foundation/messages.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"
#include "view/element_descriptions.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

std::vector<CLOSEST_CANDIDATE> g_closest_candidates;
int32_t g_active_index = -1;

namespace {

// Halves go up, so 2.5 gives 3; the callers pass distances, which are not negative.
uint32_t round_half_away(double v) {
    return static_cast<uint32_t>(std::floor(v + 0.5));
}

uint32_t point_distance(const lPOINT& a, int32_t x, int32_t y) {
    return a.distance_rounded(x, y);
}

} // namespace

// The default candidate test: D-code filter, then the selection filter on the loaded value.
bool candidate_passes_filter(REGION* region, ITEM_LINK* item) {
    if (!region_passes_dcode_filter(g_selection_state, region->kind, region->slot))
        return false;
    ELEMENT_VALUE& v = g_element_value;
    const EL_PLACE place = EL_PLACE::of_region(region);
    // load_item gets only the kind and the item, so table, layer, sublayer and slot are filled in
    // from the region first.
    v.table = place.table;
    v.layer = place.layer;
    v.sublayer = place.sublayer;
    v.slot = region->slot;
    v.load_item(region->kind, item);
    return element_passes_select_filter(v);
}

bool candidate_has_net(REGION* region, ITEM_LINK* item) {
    if (!region_passes_dcode_filter(g_selection_state, region->kind, region->slot) ||
        region->kind > KIND_PATH)
        return false;
    // A null word counts as carrying no net.
    const int32_t* word = item_net_word(region->kind, item);
    return word && net_word_has_net(*word);
}

// An assigned test stays in force for later searches until the pointer is set again.
bool (*g_candidate_filter)(REGION* region, ITEM_LINK* item) = candidate_passes_filter;

namespace {

// Keeps ties: with a best of 10, a distance of 10 joins the list, 7 empties it and becomes the new
// best, and 12 is dropped. The best starts at the caller's limit, so an element exactly at the
// limit is still taken. NO_DISTANCE needs its own test because an unlimited search starts with
// that same value as its best.
void offer(REGION* region, ITEM_LINK* item, uint32_t d) {
    if (d == NO_DISTANCE || d > g_nearest_distance)
        return;
    if (d < g_nearest_distance) {
        g_nearest_distance = d;
        g_closest_candidates.clear();
    }
    // The copy's offset is stored with the element because CURRENT_SR_OFFSET changes as the walk
    // goes on.
    g_closest_candidates.push_back(
        {DBP{region, item}, lPOINT(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y)});
}

struct SEARCH_KINDS {
    bool pads = true, traces = true, polygons = true;
    bool ends_only = false;
    // The visible area of the view; inverted while there is no view, which limits nothing.
    lRECT visible;
};

// The pick box of a group in the coordinates of the copy being walked: the visible area grown
// by half the group's aperture extent.
lRECT pick_box(const SEARCH_KINDS& kinds, const REGION* region) {
    if (kinds.visible.is_inverted())
        return lRECT(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    int32_t hx = 0, hy = 0;
    // Kinds above KIND_ARC keep a growth of zero, so their pick box is the plain visible area.
    if (region->kind <= KIND_ARC)
        aperture_half_size(region->slot, &hx, &hy);
    lRECT box = kinds.visible;
    box.inflate_xy(hx, hy);
    // Shifting the box back by the copy's offset makes it comparable with stored coordinates. A
    // visible x range of 100 to 200 grown by 5 is 95 to 205, and in a copy offset by 50 it becomes
    // 45 to 155.
    return box.offset_by(lPOINT(-CURRENT_SR_OFFSET.x, -CURRENT_SR_OFFSET.y));
}

// The line distance of the ends-only tie break: the segment rule for a trace, the arc rule for
// an arc, at a query point relative to the element's own copy.
uint32_t line_distance(int kind, const ITEM_LINK* item, int32_t qx, int32_t qy) {
    if (kind == KIND_TRACE)
        return distance_to_segment(static_cast<const TRACE_ITEM*>(item)->seg, qx, qy);
    if (kind == KIND_ARC)
        return distance_to_arc(static_cast<const ARC_ITEM*>(item)->arc, qx, qy);
    return NO_DISTANCE;
}

// The ends-only rule: an end distance equal to the best is ranked by the line distance against
// the most recently appended candidate: nearer replaces the list, equal joins it.
void offer_end(REGION* region, ITEM_LINK* item, uint32_t d, int32_t qx, int32_t qy) {
    if (d == NO_DISTANCE || d > g_nearest_distance)
        return;
    // While the list is empty there is nothing to rank against, so a distance equal to the limit
    // goes to offer.
    if (d == g_nearest_distance && !g_closest_candidates.empty()) {
        const CLOSEST_CANDIDATE& last = g_closest_candidates.back();
        // The last candidate may lie in another copy, so the query point is shifted by that
        // candidate's own offset, not by the current one.
        const int32_t lx = g_query_point.x - last.offset.x, ly = g_query_point.y - last.offset.y;
        const uint32_t mine = line_distance(region->kind, item, qx, qy);
        const uint32_t theirs = line_distance(last.element.region->kind, last.element.item, lx, ly);
        // Two traces that share their nearest end tie on the end distance; if their line distances
        // are 5 and 20, the one with 5 stays alone. If the perpendicular foot misses both, each
        // side is NO_DISTANCE and both stay. A pad also ranks as NO_DISTANCE, so a trace with a
        // measurable line distance displaces it.
        if (mine > theirs)
            return;
        if (mine < theirs)
            g_closest_candidates.clear();
        g_closest_candidates.push_back(
            {DBP{region, item}, lPOINT(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y)});
        return;
    }
    offer(region, item, d);
}

// An end outside the box is ignored even when it is the nearer one. With neither end inside, the
// result is NO_DISTANCE, which drops the element.
uint32_t nearer_end_in_box(const END_PTS& e, const lRECT& box, int32_t qx, int32_t qy) {
    uint32_t d = NO_DISTANCE;
    if (box.contains(e.p1))
        d = point_distance(e.p1, qx, qy);
    if (box.contains(e.p2))
        d = std::min(d, point_distance(e.p2, qx, qy));
    return d;
}

// Brings 64-bit distances into the 32-bit scale; negative and too large values both become
// NO_DISTANCE and so can never win by wrapping round.
uint32_t as_distance(int64_t d) {
    return d < 0 || d >= int64_t(NO_DISTANCE) ? NO_DISTANCE : uint32_t(d);
}

// A polygon whose outline has arc edges may bulge out of its stored box.
bool box_holds_polygon(const ITEM_LINK* item) {
    // A missing outline gives false, so such a polygon is measured instead of being skipped by its
    // box.
    const lPOLY* outline = static_cast<const POLY_ITEM*>(item)->group.outline();
    return outline && !outline->has_arcs();
}

// Judges the group as a whole first, then its items, going from cheap box tests to the exact
// distance and last to the filter. Every path returns true, also when the group is skipped.
bool search_leaf(REGION* region, void* context) {
    const auto* kinds = static_cast<const SEARCH_KINDS*>(context);
    const int kind = region->kind;
    // A path is searched when pads or polygons are wanted, so a search for traces alone leaves it
    // out.
    const bool wanted = (kind == KIND_PAD && kinds->pads) ||
                        ((kind == KIND_TRACE || kind == KIND_ARC) && kinds->traces) ||
                        (kind == KIND_PATH && (kinds->pads || kinds->polygons)) ||
                        ((kind == KIND_POLYGON || kind == KIND_COMPONENT) && kinds->polygons);
    if (!wanted)
        return true;
    // The query point in the coordinates of the copy being walked.
    const int32_t qx = g_query_point.x - CURRENT_SR_OFFSET.x;
    const int32_t qy = g_query_point.y - CURRENT_SR_OFFSET.y;
    // A group whose box is farther than the best distance holds no candidate (an element is never
    // nearer than its box, and rounding keeps the order). Polygon boxes leave out arc bulges, so
    // polygons are judged element by element.
    if (kind <= KIND_ARC && !region->box.is_inverted() &&
        region->box.distance_to_point(qx, qy) > g_nearest_distance)
        return true;
    const lRECT box = pick_box(*kinds, region);
    // Outlined kinds are candidates only where their box meets the pick box.
    if (kind >= KIND_POLYGON && !region->box.is_inverted() && region->box.is_disjoint(box))
        return true;
    for (ITEM_LINK* item = region->items.next; item; item = item->next) {
        if (kind >= KIND_POLYGON) {
            const lRECT item_box = DBP{region, item}.extent(false);
            // Pads, traces and arcs have no such test, so without ends_only the pick box does not
            // limit them.
            if (item_box.is_disjoint(box))
                continue;
            // The box is a lower bound for the distance only while the outline has no arcs; other
            // outlines go on to the exact measure.
            if (kind == KIND_POLYGON && box_holds_polygon(item) &&
                item_box.distance_to_point(qx, qy) > g_nearest_distance)
                continue;
        }
        uint32_t d = NO_DISTANCE;
        bool by_ends = false;
        switch (kind) {
        case KIND_PAD:
            d = point_distance(static_cast<PAD_ITEM*>(item)->pos, qx, qy);
            break;
        case KIND_TRACE: {
            const END_PTS& s = static_cast<TRACE_ITEM*>(item)->seg;
            if (kinds->ends_only) {
                d = nearer_end_in_box(s, box, qx, qy);
                by_ends = true;
                break;
            }
            d = distance_to_segment(s, qx, qy);
            // The perpendicular foot lies beyond an end, so the nearer end is the closest point.
            // For a trace from (0,0) to (10,0) and a query at (13,4), the end (10,0) gives 5.
            if (d == NO_DISTANCE)
                d = std::min(point_distance(s.p1, qx, qy), point_distance(s.p2, qx, qy));
            break;
        }
        case KIND_ARC: {
            const lARC& a = static_cast<ARC_ITEM*>(item)->arc;
            if (kinds->ends_only) {
                by_ends = true;
                // The two ends only decide whether the arc takes part. The distance also counts
                // the axis points it passes, so it can be smaller than the distance to either end.
                if (nearer_end_in_box(END_PTS(a.start_abs(), a.end_abs()), box, qx, qy) !=
                    NO_DISTANCE)
                    d = distance_to_arc_points(a, qx, qy);
                break;
            }
            d = distance_to_arc(a, qx, qy);
            // Outside the sweep there is no radial distance, so the arc's ends and passed axis
            // points are measured instead.
            if (d == NO_DISTANCE)
                d = distance_to_arc_points(a, qx, qy);
            break;
        }
        case KIND_PATH:
            d = as_distance(
                static_cast<PATH_ITEM*>(item)->path.distance_to_point(lPOINT(qx, qy), 2, true));
            break;
        default:
            d = as_distance(DBP{region, item}.distance_to(lPOINT(qx, qy), nullptr));
            break;
        }
        // The filter loads the element: only for elements that can still be candidates.
        if (d == NO_DISTANCE || d > g_nearest_distance || !g_candidate_filter(region, item))
            continue;
        if (by_ends)
            offer_end(region, item, d, qx, qy);
        else
            offer(region, item, d);
    }
    return true;
}

} // namespace

uint32_t distance_to_segment(const END_PTS& s, int32_t x, int32_t y) {
    // The coordinates are widened before subtracting because the difference of two int32_t values
    // can overflow 32 bits.
    const int64_t vx = int64_t(s.p2.x) - s.p1.x, vy = int64_t(s.p2.y) - s.p1.y;
    // A zero-length segment has no direction and would lead to a division by a zero length below.
    if (vx == 0 && vy == 0)
        return s.p1.distance_rounded(x, y);
    const int64_t wx = int64_t(x) - s.p1.x, wy = int64_t(y) - s.p1.y;
    const int64_t dot = vx * wx + vy * wy;
    const int64_t vv = vx * vx + vy * vy;
    // dot / vv is the place of the foot along the segment, 0 at p1 and 1 at p2, and both ends
    // still count as on it. For (0,0) to (10,0) and a query at (13,4), dot is 130 and vv is 100,
    // so the foot is past p2.
    if (dot < 0 || dot > vv)
        return NO_DISTANCE;
    // The cross product is the area spanned by the segment and the vector to the query point;
    // divided by the length it gives the height. For (0,0) to (10,0) and a query at (4,3) that is
    // 30 / 10 = 3.
    const double cross = std::fabs(double(vx) * double(wy) - double(vy) * double(wx));
    const uint32_t length = hypot_rounded(vx, vy);
    return round_half_away(cross / double(length));
}

uint32_t distance_to_arc(const lARC& a, int32_t x, int32_t y) {
    if (!a.is_full_circle() && !a.arc_covers_point(x, y))
        return NO_DISTANCE;
    const double to_centre = std::hypot(double(x) - a.centre.x, double(y) - a.centre.y);
    // The absolute value treats both sides of the curve alike: with radius 10, a point 7 or 13
    // from the centre is 3 away.
    return round_half_away(std::fabs(to_centre - a.radius));
}

uint32_t distance_to_arc_points(const lARC& a, int32_t x, int32_t y) {
    // Room for the start, the end and at most four axis points between them.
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
        // These points are relative to the centre, like the four set above; the loop below adds
        // the centre to both sorts.
        n = a.axis_points(points, true);
    }
    uint32_t best = NO_DISTANCE;
    for (int i = 0; i < n; ++i)
        best = std::min(best, (points[i] + a.centre).distance_rounded(x, y));
    return best;
}

void find_closest_element(const lPOINT& point, uint32_t limit, int tables, bool ends_only,
                          int walk_mode) {
    g_closest_candidates.clear();
    g_query_point = point;
    g_nearest_distance = limit;
    SEARCH_KINDS kinds;
    kinds.ends_only = ends_only;
    kinds.visible = g_view_state.view_box;
    // Code 1 leaves pads, codes 2, 3 and 5 to 9 leave traces and arcs, and 4 and 24 leave the
    // outlined kinds; other codes restrict nothing.
    switch (g_selection_state.type_filter_code()) {
    case 1:
        kinds.traces = kinds.polygons = false;
        break;
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        kinds.pads = kinds.polygons = false;
        break;
    case 4:
    case 24:
        kinds.pads = kinds.traces = false;
        break;
    default:
        break;
    }
    // The display mask can only narrow the choice further, so a kind that is switched off is not
    // picked even when the type filter names it.
    kinds.pads = kinds.pads && (ELEMENT_DISPLAY_MASK & DISPLAY_PADS);
    kinds.traces = kinds.traces && (ELEMENT_DISPLAY_MASK & DISPLAY_TRACES);
    kinds.polygons = kinds.polygons && (ELEMENT_DISPLAY_MASK & DISPLAY_POLYGONS);
    const LAYER_CHOOSER_BASE set = operation_layer_set();
    // Table 1, the selected elements, is walked first. Among ties with equal sort keys its
    // elements therefore stay ahead of table 0 in the stable sort of choose_closest_candidate.
    for (int table : {1, 0}) {
        if (!(tables == 4 || tables == table) || !ELEMENT_TABLES[table].is_shown())
            continue;
        for (int l = 0; set.next(l);) {
            // Leaving the loop here relies on the set giving its layers in rising order.
            if (l > ELEMENT_TABLES[table].highest_layer)
                break;
            if ((layer_state_bits(l) & LAYER_NEGATIVE) && !(walk_mode & 4))
                continue;
            LAYER_DATA& data = ELEMENT_TABLES[table].layers[l];
            if (!data.is_shown())
                continue;
            // Every copy of a step-and-repeat block is a place of its own to pick at.
            for (SUBLAYER* s = data.head; s; s = s->next)
                if ((walk_mode & 2) || !s->is_scratch())
                    walk_regions(s, true, (walk_mode & 1) != 0, (walk_mode & 1) ? SR_EXPAND : 0,
                                 search_leaf, &kinds);
        }
    }
    // The default filter leaves the last tested element loaded here, so it is cleared once the
    // walk is done.
    g_element_value.reset();
}

const CLOSEST_CANDIDATE* choose_closest_candidate(ELEMENT_VALUE& out, const ELEMENT_VALUE* previous,
                                                  bool ends_only) {
    if (g_closest_candidates.empty())
        return nullptr;
    using KEY = std::tuple<int32_t, int32_t, int, int32_t>;
    auto key_of = [](const CLOSEST_CANDIDATE& c) {
        const EL_PLACE p = EL_PLACE::of_region(c.element.region);
        return KEY{p.layer, p.sublayer, c.element.region->kind, c.element.region->slot};
    };
    // Pointers are sorted, so the candidate list keeps its own order and the returned pointer
    // refers into it. That pointer holds only until the list is next changed.
    std::vector<const CLOSEST_CANDIDATE*> order;
    for (const CLOSEST_CANDIDATE& c : g_closest_candidates)
        order.push_back(&c);
    std::stable_sort(order.begin(), order.end(),
                     [&](const auto* a, const auto* b) { return key_of(*a) < key_of(*b); });
    const CLOSEST_CANDIDATE* taken = order.front();
    // A previous value that matches none of the ties leaves the first one taken.
    if (previous && previous->kind != KIND_NONE) {
        const KEY wanted{previous->layer, previous->sublayer, previous->kind, previous->slot};
        for (size_t i = 0; i < order.size(); ++i)
            if (key_of(*order[i]) == wanted) {
                // The modulus wraps from the last tie to the first: with three ties and the match
                // at index 2, (2 + 1) % 3 gives 0.
                taken = order[(i + 1) % order.size()];
                break;
            }
    }
    // previous may be the same object as out, as in find_closest_to_cursor, so it must be read
    // before this load overwrites it.
    out.load(taken->element);
    out.offset = taken->offset;
    g_active_index = -1;
    const LIST_HOLDER* block = taken->element.region->enclosing_block();
    if (block && block->holder_kind == HOLDER_TEXT) {
        // An element of a text block picks the whole block.
        const auto* text = static_cast<const TEXT_BLOCK*>(block);
        const REGION* owner = static_cast<const REGION*>(block->owner);
        // Drops the inner element loaded above, so that none of its data stays in a value that now
        // stands for the block. The offset has to be set again afterwards.
        out.reset();
        const EL_PLACE place = EL_PLACE::of_region(owner);
        out.kind = KIND_TEXT;
        out.slot = owner->slot;
        out.table = place.table;
        out.layer = place.layer;
        out.sublayer = place.sublayer;
        out.point = text->origin;
        out.seg = END_PTS(text->origin, text->origin);
        out.offset = taken->offset;
        return taken;
    }
    const lPOINT q = g_query_point;
    if (out.kind == KIND_POLYGON)
        out.attach_to_point(q.x, q.y, false);
    else if (out.kind == KIND_TRACE || out.kind == KIND_ARC)
        out.choose_end(q.x, q.y, false);
    (void)ends_only; // ends-only picking ranks candidates; the chosen end is the nearer one
    return taken;
}

lPOINT closest_point_of_value(const ELEMENT_VALUE& value, bool ends_only) {
    if (ends_only || value.kind == KIND_PAD || value.kind == KIND_TEXT)
        return value.selected_point();
    const lPOINT q = g_query_point;
    if (value.kind == KIND_TRACE) {
        const END_PTS e = value.edge_ends();
        return closest_point_on_segment(e, q.x, q.y);
    }
    if (value.kind == KIND_ARC) {
        // The arc lacks the copy offset while the query point is absolute, so a local arc is moved
        // and the value stays unchanged.
        lARC a = value.arc;
        a.centre = a.centre + value.offset;
        return arc_closest_point(a, q.x, q.y);
    }
    if (const lPOLY* p = value.edge_poly()) {
        // A vertex number outside the outline falls back to edge 0.
        lPOLY_EDGE e = p->get_edge(value.vertex < p->used ? value.vertex : 0);
        e.translate(value.offset);
        return edge_closest_point(e, q.x, q.y);
    }
    return value.selected_point();
}

const CLOSEST_CANDIDATE* find_closest_to_cursor(ELEMENT_VALUE& value, int tables, bool ends_only,
                                                bool centre, uint32_t limit) {
    // Not read again: it acts through its lifetime, so it must stay in scope for the whole search.
    const TRANSFORM_STATE saved;
    find_closest_element(view_cursor(), limit, tables, ends_only, 7);
    const CLOSEST_CANDIDATE* taken = choose_closest_candidate(value, &value, ends_only);
    if (taken && centre) {
        const lPOINT p = closest_point_of_value(value, ends_only);
        center_on(p.x, p.y, true);
    }
    return taken;
}

namespace {

// The element at a position of the filtered walk; empty past the end.
DBP filtered_element_at(int32_t index) {
    DBP found;
    int32_t position = 0;
    for_each_filtered_element(
        [&] {
            // The count is compared before it is raised. With index 2, the first two calls see 0
            // and 1 and go on, and the third sees 2 and keeps the element.
            if (position++ < index)
                return true;
            found = g_walk_cursor;
            return false;
        },
        3, true);
    return found;
}

// The position of an element in the filtered walk; -1 when it is not met.
int32_t filtered_position_of(const ITEM_LINK* item) {
    // Counts with the same walk arguments as filtered_element_at; if the two differed, a position
    // found here would name another element there.
    int32_t position = -1, visited = 0;
    for_each_filtered_element(
        [&] {
            if (g_walk_cursor.item == item) {
                position = visited;
                return false;
            }
            ++visited;
            return true;
        },
        3, true);
    return position;
}

void make_active_element(const DBP& element) {
    // As the only candidate, the element lets a later step find its position again when
    // g_active_index has been set back to -1.
    g_closest_candidates.assign(1, CLOSEST_CANDIDATE{element, lPOINT()});
    g_picked_element.load(element);
    describe_and_take_over(g_selection_state, g_picked_element);
    const lPOINT p = g_picked_element.selected_point();
    center_on(p.x, p.y, true);
}

} // namespace

bool step_active_element(int direction) {
    // Emptied first, so a step that finds nothing leaves no old element behind.
    g_picked_element.reset();
    DBP element;
    if (direction != 0) {
        // A pick sets the index to -1, so stepping resumes from the last candidate's place in the
        // walk. If that is not met, the index stays -1 and Next starts at 0.
        if (g_active_index < 0 && !g_closest_candidates.empty())
            g_active_index = filtered_position_of(g_closest_candidates.back().element.item);
        if (direction < 0) {
            --g_active_index;
            // With five elements, Previous from position 0 goes to 4. With none, the index becomes
            // -1 and the lookup below ends in the error.
            if (g_active_index < 0) {
                const int32_t count = for_each_filtered_element([] { return true; }, 3, true);
                g_active_index = count - 1;
                if (count > 0)
                    sound_warning_beep();
            }
        } else {
            ++g_active_index;
        }
        if (g_active_index >= 0)
            element = filtered_element_at(g_active_index);
        if (element.empty() && g_active_index > 0)
            sound_warning_beep(); // past the last: round to the first
    }
    // Reached by First, by a Next past the last and when nothing matches; the lookup at 0 tells
    // the last two apart.
    if (element.empty()) {
        g_active_index = 0;
        element = filtered_element_at(0);
        if (element.empty()) {
            g_active_index = -1;
            report_error(110);
            return false;
        }
    }
    make_active_element(element);
    return true;
}
