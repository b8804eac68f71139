/*
 * Runs the width, spacing and minimum-value checks over copper layers, with DFM_ANALYSIS as the
 * shared state. The entry points adjust the sizes in the analysis or gather board outline edges,
 * then pass a per-layer function to run_dfm_check. That function reads the layer's polygon groups
 * from the analysis and reports findings as segment violations or point markers. The violation
 * checks report what falls under a limit, while the minimum checks keep the smallest width or gap
 * of a layer. Several measuring calls leave their point pair in the global g_closest_pair, so it
 * has to be copied before the next such call.
 */
#include "analyses/dfm/dfm_checks.h"

#include "analyses/dfm/DFM_ANALYSIS.h"
#include "analyses/dfm/width_spacing.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"
#include "polyops/group_narrowest.h"
#include "polyops/polygon_offset.h"
#include "polyops/polygon_width.h"
#include "polysets/BBNODE.h"
#include "polysets/GRP_QT.h"
#include "polysets/proximity.h"
#include "view/markers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Findings of the width and spacing measurement become segment markers.
class DFM_WV_COLLECTOR : public DIM_VIOLATION_COLLECTOR {
public:
    explicit DFM_WV_COLLECTOR(DFM_ANALYSIS& analysis) : analysis_(analysis) {}
    void callback(const END_PTS& segment, uint32_t, const lPOLY* poly) override {
        analysis_.add_segment_violation(segment, poly, nullptr);
    }

private:
    DFM_ANALYSIS& analysis_;
};

// The marker's box is collapsed to the single point: both corners hold p.
void append_point_marker(int layer, const lPOINT& p) {
    GX_MARKER m;
    m.kind = 1;
    m.layer = layer;
    m.box[0] = m.box[2] = p.x;
    m.box[1] = m.box[3] = p.y;
    m.scale = 1.0;
    add_marker(g_marker_list, std::move(m));
}

} // namespace

// Returns the smallest distance between two groups, holes included, and stores its end points in
// pair. The caller takes NO_DISTANCE to mean that no pair was found.
uint32_t closest_group_boundaries(GRP_QT& set, END_PTS& pair) {
    // The outlines' answer bounds the search; only pairs with a hole can beat it.
    CLOSEST_PAIR_STATE state;
    state.distance = smallest_gap(set);
    // Must directly follow smallest_gap, which leaves the points belonging to its distance in this
    // global.
    state.pair = g_closest_pair;
    std::vector<const lPOLYGROUP*> groups;
    set.for_each_group([&](lPOLYGROUP* g) {
        if (g->outline())
            groups.push_back(g);
    });
    // Ascending left edges are what allow the inner loop below to break instead of continue.
    std::sort(groups.begin(), groups.end(), [](const lPOLYGROUP* a, const lPOLYGROUP* b) {
        return a->outline()->box.xmin < b->outline()->box.xmin;
    });
    std::vector<std::unique_ptr<BBNODE>> trees(groups.size());
    // A group's edge tree is built on first use and kept, since one group can meet many partners
    // while others are ruled out by their boxes alone.
    const auto tree_of = [&](size_t i) {
        if (!trees[i])
            trees[i] = build_group_edge_tree(*groups[i]);
        return trees[i].get();
    };
    // Both loops stop at distance 0, as nothing can be closer.
    for (size_t i = 0; i < groups.size() && state.distance != 0; ++i) {
        const lRECT& bi = groups[i]->outline()->box;
        for (size_t j = i + 1; j < groups.size() && state.distance != 0; ++j) {
            const lRECT& bj = groups[j]->outline()->box;
            // With a distance of 50 and bi.xmax 1000, a group starting at 1050 cannot improve the
            // result, and neither can any later one, whose xmin is at least as large. The
            // subtraction is done in 64 bits so that far apart coordinates do not overflow.
            if (int64_t(bj.xmin) - bi.xmax >= int64_t(state.distance))
                break;
            // Two groups without holes were already compared by smallest_gap.
            if (!groups[i]->holes() && !groups[j]->holes())
                continue;
            // The gap between the boxes is a lower bound for the gap between the edges, so this
            // saves building trees.
            if (box_distance(bi, bj) >= state.distance)
                continue;
            edge_tree_closest_pair(tree_of(i), tree_of(j), state);
        }
        // Polled on every 256th group, the first included.
        if ((i & 255) == 0)
            throw_if_user_abort();
    }
    pair = state.pair;
    return state.distance;
}

std::vector<lPOINT> collect_zero_size_elements(int layer, const LIMITS_INDEX& limits) {
    std::vector<lPOINT> out;
    for (int table : {0, 1})
        for (const SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_PAD && r->kind != KIND_TRACE && r->kind != KIND_ARC &&
                    r->kind != KIND_TEXT)
                    continue;
                const APERTURE* a = aperture_of_slot(r->slot);
                if (!a)
                    continue;
                // One zero dimension is enough: a 0 by 100 aperture counts as zero size.
                const lPOINT size = a->get_size(false);
                if (size.x != 0 && size.y != 0)
                    continue;
                for (const ITEM_LINK* item = r->first_item(); item; item = item->next) {
                    lPOINT p(0, 0);
                    if (r->kind == KIND_PAD)
                        p = static_cast<const PAD_ITEM*>(item)->pos;
                    else if (r->kind == KIND_TRACE) {
                        const END_PTS& e = static_cast<const TRACE_ITEM*>(item)->seg;
                        // Summed in 64 bits: two x values of 2,000,000,000 would overflow a 32-bit
                        // sum, though their midpoint fits.
                        p = lPOINT(int32_t((int64_t(e.p1.x) + e.p2.x) / 2),
                                   int32_t((int64_t(e.p1.y) + e.p2.y) / 2));
                    } else if (r->kind == KIND_ARC)
                        p = static_cast<const ARC_ITEM*>(item)->arc.mid_point();
                    // Points that hit the limits are left out; without a limits tree none are.
                    if (limits.has_tree() && limits.hits_point(p))
                        continue;
                    out.push_back(p);
                }
            }
    return out;
}

// ---- feature size ----

void run_width_violations(DFM_ANALYSIS& a) {
    // Method 0 depends on the feature size, method 1 on the sliver size and method 2 on both. A
    // feature size of 3 or less cannot be used, because 3 is subtracted below: method 0 then has
    // nothing to check and method 2 falls back to slivers only.
    a.check_drill = 0;
    a.check_width = 1;
    if (a.width_method == 0 && uint32_t(a.feature_size) <= 3)
        a.check_width = 0;
    else if (a.width_method == 2 && uint32_t(a.feature_size) <= 3)
        a.width_method = 1;
    else if (a.width_method == 1 && a.sliver_size == 0)
        a.check_width = 0;
    // The limit is lowered by 3 and, above 100, rounded down to a multiple of 10: 1257 becomes
    // 1254, then 1250, while 90 becomes 87 and stays. The result is written back for
    // width_violations_in_layer to read.
    uint32_t f = uint32_t(a.feature_size) - 3;
    if (f > 100)
        f = f / 10 * 10;
    a.feature_size = int32_t(f);
    if (a.check_width)
        run_dfm_check(a, "Feature Size Violations", "Width", width_violations_in_layer, false);
}

void width_violations_in_layer(DFM_ANALYSIS& a) {
    a.progress("Looking for violations in layer %d");
    // Zero-size elements are taken from the element tables, not from the polygons, and are marked
    // whenever the feature size takes part in the check.
    if (a.width_method != 1)
        for (const lPOINT& p : collect_zero_size_elements(a.current_layer, a.limits))
            append_point_marker(a.current_layer, p);
    DFM_WV_COLLECTOR collector(a);
    WIDTH_CHECK_PARAMS params;
    params.mode = uint32_t(a.width_method);
    params.feature_limit = uint32_t(a.feature_size);
    params.sliver_limit = uint32_t(a.sliver_size);
    params.target = &collector;
    std::vector<lPOLYGROUP*> groups;
    a.polygons->for_each_group([&](lPOLYGROUP* g) { groups.push_back(g); });
    params.groups_left = int32_t(groups.size());
    for (lPOLYGROUP* g : groups)
        check_width_of_group(params, *g);
}

// ---- spacing ----

void run_spacing_violations(DFM_ANALYSIS& a) {
    a.check_drill = 0;
    // Acid traps are looked for within one area, so they need that switch as well as at least one
    // of the two trap kinds.
    if (!a.spacing_between_areas &&
        !(a.spacing_within_area && (a.open_acid_traps || a.closed_acid_traps)))
        return;
    // The search margin is raised to at least twice the spacing: spacing 1000 lifts a margin of
    // 1500 to 2000 and leaves 3000 alone. The product is formed in 64 bits and capped at
    // INT32_MAX.
    if (uint32_t(a.spacing) * 2ull > uint32_t(a.search_margin))
        a.search_margin = int32_t(std::min<uint64_t>(2ull * uint32_t(a.spacing), INT32_MAX));
    run_dfm_check(a, "Spacing Violations", "Spacing", spacing_violations_in_layer, false);
}

void spacing_violations_in_layer(DFM_ANALYSIS& a) {
    a.progress("Looking for spacing violations in layer %d");
    if (a.spacing_between_areas) {
        // Spacings above 20 get a tolerance of 2 units: 250 is checked as 248, while 20 stays 20.
        const uint32_t limit = a.spacing > 20 ? uint32_t(a.spacing - 2) : uint32_t(a.spacing);
        DFM_WV_COLLECTOR collector(a);
        check_spacing_between_groups(*a.polygons, limit, collector);
    }
    if (a.spacing_within_area && (a.open_acid_traps || a.closed_acid_traps)) {
        a.progress("Looking for acid traps in layer %d");
        std::vector<lPOLYGROUP*> groups;
        a.polygons->for_each_group([&](lPOLYGROUP* g) { groups.push_back(g); });
        int n = 0;
        for (lPOLYGROUP* g : groups) {
            if (++n % 16 == 0)
                progress_count_throttled(n);
            // find_acid_traps examines current_group and uses it to tell this copper from other
            // areas, so it must be set before each call.
            a.current_group = g;
            find_acid_traps(a);
        }
        a.current_group = nullptr;
        progress_set_prefix("%s", "");
    }
}

// ---- minimum values ----

bool find_minimum_values(DFM_ANALYSIS& a, int mode) {
    // Mode 1 measures width, any other mode spacing. Outline edges left from an earlier run are
    // cleared first.
    a.bol_layer = 0;
    a.bol_edges.clear();
    if (mode != 1 && a.check_bol) {
        a.bol_layer = first_layer_of_types(k_lt_bol, k_lt_bol);
        if (a.bol_layer != 0) {
            load_dfm_layer(a, a.bol_layer);
            a.polygons->for_each_group([&](lPOLYGROUP* g) {
                for (const lPOLY* p = g->polygons; p; p = p->next) {
                    // The edges are copied by value, because the polygons they come from are
                    // released before the layers are run.
                    int32_t i = 0;
                    for (int32_t k = 0; k < p->count; ++k, i = p->next_vertex_index(i))
                        a.bol_edges.push_back(p->get_edge_cw(i));
                }
            });
            a.polygons->release(true);
        }
        // Reached both when no outline layer exists and when it holds no edges. Declining the
        // warning cancels the run; accepting it continues with copper spacing only.
        if (a.bol_edges.empty()) {
            if (!show_warning_text(2, false, "There is no BOL layer to check against"))
                return false;
            a.bol_layer = 0;
        }
    }
    if (mode == 1)
        return run_dfm_check(a, "Minimum Feature Width", "Width", minimum_width_in_layer, true);
    return run_dfm_check(a, "Minimum Spacing", "Spacing", minimum_spacing_in_layer, true);
}

void minimum_width_in_layer(DFM_ANALYSIS& a) {
    if (is_drill_layer(a.current_layer))
        return;
    progress_set_prefix("%s", "Finding min feature");
    const std::vector<lPOINT> zero = collect_zero_size_elements(a.current_layer, a.limits);
    // No width can be smaller than zero, so the first such element settles the layer and nothing
    // is measured.
    if (!zero.empty()) {
        append_point_marker(a.current_layer, zero.front());
        return;
    }
    std::vector<lPOLYGROUP*> groups;
    // Groups whose outline box hits the limits are not measured, even if only part of the box
    // does.
    a.polygons->for_each_group([&](lPOLYGROUP* g) {
        if (g->outline() && !(a.limits.has_tree() && a.limits.hits_box(g->outline()->box)))
            groups.push_back(g);
    });
    uint32_t best = NO_DISTANCE;
    END_PTS best_pair;
    int left = int(groups.size());
    for (lPOLYGROUP* g : groups) {
        progress_count_throttled(left--);
        throw_if_user_abort();
        // Edges of holes count towards the threshold too.
        int32_t edges = 0;
        for (const lPOLY* p = g->polygons; p; p = p->next)
            edges += p->count;
        uint32_t w;
        if (edges > 8000) {
            // Very detailed outlines are measured smoothed by a quarter mil.
            const int32_t t = int32_t(std::llround(0.25 * g_db_units_per_mil));
            // Works on a copy, so the layer's own group keeps its shape. The offsets may leave
            // several groups in the chain, hence the loop over all of them.
            lPOLYGROUP_CHAIN copy;
            copy.push_back(new lPOLYGROUP(*g));
            offset_group_chain(copy, t, false);
            offset_group_chain(copy, -t, false);
            w = NO_DISTANCE;
            for (const lPOLYGROUP* c = copy.head; c; c = c->next) {
                // The smallest width so far is passed along as a bound. The pair is saved only
                // when the overall best improves, and at once, before another call replaces it.
                const uint32_t cw = group_narrowest(*c, true, std::min(w, best));
                if (cw < w) {
                    w = cw;
                    if (cw < best)
                        best_pair = g_closest_pair;
                }
            }
        } else {
            w = group_narrowest(*g, true, best);
            if (w < best)
                best_pair = g_closest_pair;
        }
        if (w < best)
            best = w;
    }
    // At most one segment is reported per layer, the narrowest place found.
    if (best != NO_DISTANCE)
        a.add_segment_violation(best_pair);
}

void minimum_spacing_in_layer(DFM_ANALYSIS& a) {
    if (is_drill_layer(a.current_layer))
        return;
    GRP_QT& set = *a.polygons;
    bool recorded = false;
    if (!set.is_empty()) {
        // The tree is dropped before groups are removed, so that it does not refer to them, and
        // the set's totals are recomputed afterwards. This changes the layer's own set, so the
        // outline comparison below sees the reduced set too.
        if (a.limits.has_tree()) {
            set.drop_tree();
            set.groups.remove_if_fn([&](lPOLYGROUP* g) {
                return g->outline() && a.limits.hits_box(g->outline()->box);
            });
            set.recompute_from_chain();
        }
        if (set.count() >= 2) {
            TRANSFORM_STATE saved;
            END_PTS pair;
            const uint32_t d = closest_group_boundaries(set, pair);
            if (d != NO_DISTANCE) {
                a.add_segment_violation(pair);
                recorded = true;
            }
        }
        // The outline layer is not measured against itself. This part also runs with a single
        // group, so a layer can yield two findings: copper to copper and copper to outline.
        if (layer_desc(a.current_layer).type != k_lt_bol && !a.bol_edges.empty()) {
            // The nearest approach of the copper to the board outline; the best distance is
            // kept across all groups and edges.
            set.build_tree();
            CLOSEST_PAIR_STATE best;
            set.for_each_group([&](lPOLYGROUP* g) {
                const std::unique_ptr<BBNODE> tree = build_group_edge_tree(*g);
                for (const lPOLY_EDGE& e : a.bol_edges)
                    edge_vs_tree_closest(e, tree.get(), best);
            });
            if (best.distance != NO_DISTANCE) {
                // other_layer names the outline layer just for this one violation and is then
                // restored.
                const int32_t saved_other = a.other_layer;
                a.other_layer = a.bol_layer;
                a.add_segment_violation(best.pair);
                a.other_layer = saved_other;
                recorded = true;
            }
        }
    }
    // A layer without any finding, including an empty one, still gets an entry; drill layers
    // returned earlier and get none.
    if (!recorded)
        add_no_spacing_entry(a.current_layer);
}
