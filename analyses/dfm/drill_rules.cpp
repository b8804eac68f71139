/*
 * Tests drilled holes in two stages that share the analysis object. The steps for a drill layer
 * check the holes themselves, move the layer's polygon set into drill_sets and note the groups of
 * nonplated holes in g_nonplated_holes. The function for a copper layer then measures the holes of
 * the applicable sets against the copper and picks the rule by whether the hole is nonplated and
 * whether copper surrounds it. The sets must therefore be ready before the copper layers run. The
 * noted groups are bare pointers into those sets, so they are cleared at both ends of a run.
 */
#include "analyses/dfm/drill_rules.h"

#include "analyses/dfm/DFM_ANALYSIS.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/db_lengths.h"
#include "database/element_walks.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "database/region_apertures.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/distance.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/GRP_QT.h"
#include "polysets/proximity.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Calls fn(region, aperture, point) for every pad item (step-and-repeat copies included) of the
// layer in the unselected and the selected table.
template <class FN> void for_each_pad_point(int layer, FN fn) {
    for (int table : {0, 1})
        for (const SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_PAD)
                    continue;
                const APERTURE* a = aperture_of_slot(r->slot);
                for (const lPOINT& p : point_list_of_region(r))
                    fn(*r, a, p);
            }
}

bool is_drill_aperture(const APERTURE* a) { return a && a->shape == k_shape_drill; }

// The hole sets' nonplated holes (by group).
std::set<const lPOLYGROUP*> g_nonplated_holes;

// The neighbour points into the vector that holds the holes, so that vector must not grow once
// links are set.
struct Hole {
    int32_t x = 0, y = 0;
    uint32_t diameter = 0;
    Hole* neighbour = nullptr;
};

// The distance between the centres less both radii, negative when the holes overlap. The radii are
// halved as integers: centres 30 apart with diameters 25 and 10 give 30 - 5 - 12 = 13.
int64_t signed_gap(const Hole& a, const Hole& b) {
    const double d = std::hypot(double(a.x) - b.x, double(a.y) - b.y);
    return std::llround(d) - int64_t(b.diameter / 2) - int64_t(a.diameter / 2);
}
uint32_t gap_of(const Hole& a, const Hole& b) {
    return uint32_t(std::max<int64_t>(0, signed_gap(a, b)));
}

// The point where the segment from the circle's centre leaves it.
lPOINT leave_circle(const END_PTS& seg, double radius) {
    const double dx = double(seg.p2.x) - seg.p1.x, dy = double(seg.p2.y) - seg.p1.y;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return seg.p1;
    return lPOINT(int32_t(std::llround(seg.p1.x + dx * radius / len)),
                  int32_t(std::llround(seg.p1.y + dy * radius / len)));
}

} // namespace

void check_hole_spacing(DFM_ANALYSIS& a) {
    a.progress("Looking for hole spacing violations in layer %d");
    std::vector<Hole> holes;
    for_each_pad_point(a.current_layer, [&](const REGION&, const APERTURE* ap, const lPOINT& p) {
        if (!is_drill_aperture(ap))
            return;
        const uint32_t d = uint32_t(ap->get_size(false).x);
        if (d != 0)
            holes.push_back(Hole{p.x, p.y, d, nullptr});
    });
    if (holes.empty())
        return;
    const uint32_t small_limit = uint32_t(a.hole_spacing);
    const uint32_t large_limit = uint32_t(a.hole_spacing_large);
    const uint32_t large_from = uint32_t(a.hs_diam_large);
    uint32_t largest = 0;
    for (const Hole& h : holes)
        largest = std::max(largest, h.diameter);
    // Two holes can violate only when their centres lie within the larger spacing plus the
    // largest diameter (the sum of two radii) of each other.
    const int64_t reach = int64_t(largest) + std::max(small_limit, large_limit);
    std::vector<Hole*> by_x;
    for (Hole& h : holes)
        by_x.push_back(&h);
    std::stable_sort(by_x.begin(), by_x.end(), [](const Hole* p, const Hole* q) { return p->x < q->x; });
    const auto neighbour_gap = [](const Hole& h) {
        return h.neighbour ? gap_of(h, *h.neighbour) : 0xFFFFFFFFu;
    };
    for (size_t i = 0; i < by_x.size(); ++i) {
        Hole& h = *by_x[i];
        for (size_t j = i + 1; j < by_x.size(); ++j) {
            Hole& c = *by_x[j];
            // The list is sorted by x, so once one hole is out of reach the later ones are too. A
            // largest diameter of 40 with limits 10 and 15 gives a reach of 55.
            if (int64_t(c.x) - h.x > reach)
                break;
            if (std::llabs(int64_t(c.y) - h.y) > reach)
                continue;
            const uint32_t gap = gap_of(h, c);
            // The larger hole of the pair picks the limit: with large_from at 100, diameters 60
            // and 100 use the large limit, 60 and 99 the small one. A limit of 0 reports nothing,
            // because no gap is below it.
            const uint32_t limit =
                std::max(h.diameter, c.diameter) < large_from ? small_limit : large_limit;
            if (gap >= limit)
                continue;
            // Both holes are updated, each keeping its closest offender; on a tie the one found
            // first stays. A hole without a neighbour counts as 0xFFFFFFFF away.
            if (gap < neighbour_gap(h))
                h.neighbour = &c;
            if (gap < neighbour_gap(c))
                c.neighbour = &h;
        }
    }
    std::set<END_PTS> reported;
    for (Hole& h : holes) {
        if (!h.neighbour)
            continue;
        const Hole& n = *h.neighbour;
        END_PTS seg(lPOINT(h.x, h.y), lPOINT(n.x, n.y));
        // Separated holes are shown from rim to rim. When they touch or overlap there is no gap to
        // draw, so the segment stays between the centres.
        if (signed_gap(h, n) > 0) {
            const END_PTS back(seg.p2, seg.p1);
            const lPOINT e1 = leave_circle(seg, double(h.diameter) * 0.5);
            const lPOINT e2 = leave_circle(back, double(n.diameter) * 0.5);
            seg = END_PTS(e1, e2);
        }
        // Two holes that are each other's nearest give the same segment from both sides;
        // normalizing makes the two equal, so the second is skipped.
        seg.normalize();
        if (!reported.insert(seg).second)
            continue;
        a.add_segment_violation(seg, nullptr, "Hole spacing");
    }
}

void run_drill_violations(DFM_ANALYSIS& a) {
    a.check_drill = 1;
    if (a.annular_ring) {
        // The margin grows to at least twice the larger ring, computed in 64 bits and capped at
        // INT32_MAX: rings of 30 and 50 ask for 100, and a larger margin already set is kept.
        const int64_t m = 2 * int64_t(std::max(a.annular_ring_outer, a.annular_ring_inner));
        if (uint64_t(m) > uint32_t(a.search_margin))
            a.search_margin = int32_t(std::min<int64_t>(m, INT32_MAX));
    }
    // Stale entries would do harm: a new group allocated at an old address would pass for
    // nonplated.
    g_nonplated_holes.clear();
    run_dfm_check(a, "Drill Violations", "Drill", drill_violations_in_layer, false);
    g_nonplated_holes.clear();
}

void prepare_drill_layer(DFM_ANALYSIS& a, int layer) {
    if (!a.annular_ring && !a.plated_clearance && !a.nonplated_clearance)
        return;
    load_dfm_layer(a, layer);
    // drill_sets takes over the loaded set. The analysis gets an empty one in its place, because
    // drill_violations_in_layer dereferences polygons without a null test.
    auto set = std::move(a.polygons);
    a.polygons = std::make_unique<GRP_QT>(0, 1);
    set->layer = uint32_t(layer);
    set->build_tree();
    for_each_pad_point(layer, [&](const REGION&, const APERTURE* ap, const lPOINT& p) {
        if (!is_drill_aperture(ap) || ap->effective_tool_type() != k_tool_nonplated)
            return;
        // The pointer stays valid when the set goes into drill_sets below, since only its
        // ownership moves and not the groups.
        if (GRP_QT_ENTRY* e = set->find_at_point(p.x, p.y))
            g_nonplated_holes.insert(e->group());
    });
    a.drill_sets.push_back(std::move(set));
}

void check_drill_holes(DFM_ANALYSIS& a, int layer) {
    if (!a.min_drill_size_on && !a.double_hits && !a.hole_spacing_on)
        return;
    a.current_layer = layer;
    a.progress("Looking for drill violations in layer %d");
    if (a.double_hits) {
        // A hit is a tool number with a position, so different tools at one point are no double
        // hit. The first hit passes and later ones are reported: three equal hits give two
        // findings.
        std::set<std::tuple<int, int32_t, int32_t>> seen;
        for_each_pad_point(layer, [&](const REGION& r, const APERTURE*, const lPOINT& p) {
            const int tool = region_tool_number(r);
            if (tool < 1)
                return;
            if (!seen.emplace(tool, p.x, p.y).second)
                a.add_point_violation_text(p.x, p.y, "Double hits violation");
        });
    }
    if (a.min_drill_size_on) {
        for_each_pad_point(layer, [&](const REGION&, const APERTURE* ap, const lPOINT& p) {
            if (!is_drill_aperture(ap)) {
                a.add_point_violation_text(p.x, p.y, "Drill size violation - not a drill hole");
                return;
            }
            const int32_t size = ap->get_size(false).x;
            if (size >= a.min_drill_size)
                return;
            const CString text = format_string(
                "Drill size violation (%s): %s", format_db_length(size - a.min_drill_size).GetString(),
                ap->describe().GetString());
            a.add_point_violation_text(p.x, p.y, text);
        });
    }
    if (a.hole_spacing_on)
        check_hole_spacing(a);
}

// The first two types count for whichever layer is current. The next four count when the lookup by
// the current layer's bnum lists the drill layer, and other types do not count.
bool drill_layer_applies(const DFM_ANALYSIS& a, int drill_layer) {
    const int type = layer_desc(drill_layer).type;
    if (type == k_lt_dri || type == k_lt_pth)
        return true;
    if (type == k_lt_via || type == k_lt_vid || type == k_lt_bli || type == k_lt_bur)
        return via_layers_at_board_layer(0, layer_desc(a.current_layer).bnum).contains(drill_layer);
    return false;
}

void drill_violations_in_layer(DFM_ANALYSIS& a) {
    GRP_QT& copper = *a.polygons;
    if (copper.is_empty() || !is_copper_layer(a.current_layer))
        return;
    copper.build_tree();
    if (!copper.root)
        return;
    const bool outer = is_outer_copper_layer(a.current_layer);
    const int32_t ring = outer ? a.annular_ring_outer : a.annular_ring_inner;
    const int32_t clearance = outer ? a.clearance_outer : a.clearance_inner;
    // Sets how far around a hole copper is looked for: the largest of the three distances plus one
    // unit, so 10, 8 and 12 give 13.
    const int64_t reach =
        std::max<int64_t>({int64_t(ring), int64_t(clearance), int64_t(a.clearance_nonplated), 0}) + 1;
    for (const auto& holes : a.drill_sets) {
        const int drill_layer = int(holes->layer);
        if (!drill_layer_applies(a, drill_layer) || !holes->root)
            continue;
        a.progress("Looking for drill violations in layer %d");
        a.other_layer = drill_layer;
        holes->root->walk([&](GRP_QT_ENTRY& he) {
            const lPOLYGROUP* hole = he.group();
            if (!hole || !hole->outline())
                return;
            const bool nonplated = g_nonplated_holes.count(hole) != 0;
            // The nearest copper group (one excluded) and the distance of the boundaries.
            const auto nearest = [&](const lPOLYGROUP* skip, END_PTS& pair) {
                uint32_t best = 0xFFFFFFFFu;
                const GRP_QT_ENTRY* best_entry = nullptr;
                lRECT box = he.box;
                box.xmin = int32_t(std::max<int64_t>(INT32_MIN, box.xmin - reach));
                box.ymin = int32_t(std::max<int64_t>(INT32_MIN, box.ymin - reach));
                box.xmax = int32_t(std::min<int64_t>(INT32_MAX, box.xmax + reach));
                box.ymax = int32_t(std::min<int64_t>(INT32_MAX, box.ymax + reach));
                copper.root->find_first(
                    [&](GRP_QT_ENTRY& ce) {
                        if (!ce.group() || ce.group() == skip)
                            return false;
                        const uint32_t d =
                            poly_chain_distance(hole->polygons, ce.group()->polygons);
                        if (d < best) {
                            best = d;
                            // g_closest_pair belongs to the latest measurement, so it has to be
                            // copied before the next group is measured.
                            pair = g_closest_pair;
                            best_entry = &ce;
                        }
                        return best == 0;
                    },
                    box);
                return std::make_pair(best, best_entry);
            };
            END_PTS pair;
            auto [d, entry] = nearest(nullptr, pair);
            const lPOINT first = hole->outline()->vertex_point(0);
            const lRECT hb = hole->outline()->box;
            const lPOINT centre(int32_t((int64_t(hb.xmin) + hb.xmax) / 2),
                                int32_t((int64_t(hb.ymin) + hb.ymax) / 2));
            // Boundaries that meet are a finding whichever rule is on, and no further rule is
            // tried for the hole.
            if (entry && d == 0) {
                a.add_segment_violation(pair);
                return;
            }
            GRP_QT_ENTRY* holder = const_cast<GRP_QT_ENTRY*>(entry);
            // Since the boundaries do not meet here, one vertex of the hole tells on which side of
            // this polygon's boundary the whole hole lies.
            const bool inside = holder && holder->poly.contains_point(first.x, first.y);
            if (inside) {
                // Inside copper, d is the width left between the hole and the copper's boundary:
                // with a ring of 10, a plated hole at 9 is a finding and one at 10 passes. A
                // nonplated hole is reported at any distance.
                if (!nonplated && a.annular_ring && d < uint32_t(ring))
                    a.add_segment_violation(pair);
                else if (nonplated && a.nonplated_clearance)
                    a.add_segment_violation(pair);
                if (a.plated_clearance && clearance != 0) {
                    END_PTS other_pair;
                    // The surrounding group is skipped because it would come out nearest again;
                    // this measures the distance to other copper.
                    auto [d2, other] = nearest(holder->group(), other_pair);
                    if (other && d2 < uint32_t(clearance))
                        a.add_segment_violation(other_pair);
                }
            } else if (nonplated) {
                if (a.nonplated_clearance && entry && d < uint32_t(a.clearance_nonplated))
                    a.add_segment_violation(pair);
            } else if (a.plated_clearance) {
                // With a clearance of 0, a plated hole outside copper is a point finding at the
                // middle of its box, whether or not copper lies nearby.
                if (clearance == 0)
                    a.add_point_violation(centre.x, centre.y);
                else if (entry && d < uint32_t(clearance))
                    a.add_segment_violation(pair);
            }
        });
    }
    a.other_layer = 0;
}
