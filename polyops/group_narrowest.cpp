/*
 * Finds a group's narrowest place by measuring gaps between its rings first, then the holes' own
 * notches, and last the outline's width, which must beat both those results and the caller's
 * limit. The point pair leaves through the process-wide g_closest_pair, so callers read it before
 * the next search. A chain hands its best distance so far to each group as the limit. The tree
 * walk at the end is independent of these searches.
 */
#include "polyops/group_narrowest.h"

#include "geometry/distance.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/transform.h"
#include "polyops/polygon_width.h"
#include "polysets/GRP_QT.h"
#include "polysets/pkPOLY_PG.h"

#include <algorithm>
#include <memory>

namespace {

uint32_t pair_length(const END_PTS& s) {
    // A pair with an invalid end counts as NO_DISTANCE, which the strict comparison in consider
    // can never accept.
    if (s.p1.is_invalid() || s.p2.is_invalid())
        return NO_DISTANCE;
    return segment_length(s);
}

// The best distance so far and its pair.
struct BEST_PAIR {
    uint32_t distance = NO_DISTANCE;
    END_PTS pair = END_PTS::invalid();

    void consider(const END_PTS& p) {
        const uint32_t d = pair_length(p);
        if (d < distance) {
            distance = d;
            pair = p;
        }
    }
};

// Every hole of the group, alone (reversed when asked) with its edge tree, to fn.
void for_each_hole_tree(const lPOLYGROUP& group, bool reversed,
                        const std::function<void(const pkPOLY_PG&)>& fn) {
    for (const lPOLY* h = group.holes(); h; h = h->next) {
        lPOLY hole(*h);
        // Unlinked so that the edge tree covers this one ring and not the holes behind it.
        hole.next = nullptr;
        if (reversed)
            hole.reverse();
        fn(pkPOLY_PG(hole));
    }
}

} // namespace

uint32_t group_narrowest(const lPOLYGROUP& group, bool use_set_search) {
    return group_narrowest(group, use_set_search, NO_DISTANCE);
}

uint32_t group_narrowest(const lPOLYGROUP& group, bool use_set_search, uint32_t limit) {
    TRANSFORM_STATE saved_transform;
    const lPOLY* outline = group.outline();
    if (!outline)
        return NO_DISTANCE;
    BEST_PAIR best;
    if (group.holes()) {
        if (use_set_search) {
            GRP_QT set;
            for (const lPOLY* p = outline; p; p = p->next)
                set.push_group(new lPOLYGROUP(*p));
            best.distance = smallest_gap(set);
            // Copied at once, because the width search below may overwrite the global pair.
            best.pair = g_closest_pair;
        } else {
            lPOLY outline_copy(*outline);
            outline_copy.next = nullptr;
            const pkPOLY_PG outline_tree(outline_copy);
            for_each_hole_tree(group, false, [&](const pkPOLY_PG& hole) {
                best.consider(outline_tree.closest_points(hole));
            });
        }
        // A hole's own narrow places, across the material around it.
        for_each_hole_tree(group, true, [&](const pkPOLY_PG& hole) {
            best.consider(hole.closest_self_points(best.distance));
        });
    }
    lPOLY outline_only(*outline);
    outline_only.next = nullptr;
    // With a gap of 40 and a limit of 25 the bound is 25; a width not below 25 is dropped and 40
    // is returned, which is still not below the limit.
    const uint32_t bound = std::min(best.distance, limit);
    const uint32_t width = polygon_width(outline_only, bound);
    if (width < bound)
        return width; // polygon_width left its pair in g_closest_pair
    // Puts back the pair that belongs to the returned distance, whatever the width search left
    // there.
    g_closest_pair = best.pair;
    return best.distance;
}

END_PTS chain_narrowest(const lPOLYGROUP_CHAIN& chain, bool use_set_search) {
    uint32_t best = NO_DISTANCE;
    END_PTS pair{0, 0, 0, 0};
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        const uint32_t d = group_narrowest(*g, use_set_search, best);
        if (d < best) {
            best = d;
            pair = g_closest_pair;
        }
    }
    return pair;
}

bool any_polygon_in_tree(const GRP_QT_NODE* node, std::function<bool(const pkPOLY_PG&)> f) {
    // Tested before the node, so an empty f throws even for a null node.
    if (!f)
        throw std::bad_function_call();
    if (!node)
        return false;
    if (node->entries)
        for (const GRP_QT_ENTRY_PTR& entry : node->entries->entries)
            if (entry && entry->poly.outline_index && f(*entry->poly.outline_index))
                return true;
    // Null children need no test here, since the call itself answers false for them.
    for (int q = 3; q >= 0; --q)
        if (any_polygon_in_tree(node->child(q), f))
            return true;
    return false;
}
