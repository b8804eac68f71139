#include "polysets/group_intersections.h"

#include "database/db_lengths.h"
#include "foundation/progress.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/GRP_QT.h"
#include "polysets/boolean_engine.h"
#include "polysets/pkPOLY_QT.h"

#include <map>

void intersect_pair(pkPOLY& x, pkPOLY& y, lPOLYGROUP_CHAIN& out) {
    x.ensure_index(true);
    y.ensure_index(true);
    if (!x.group || !y.group)
        return;
    const INTERACTION_RESULT r = x.interaction(y);
    if (r == INTERACTION_APART)
        return;
    if (r == INTERACTION_FIRST_INSIDE && !y.hole_tree) {
        out.push_front(new lPOLYGROUP(*x.group));
        return;
    }
    if (r == INTERACTION_SECOND_INSIDE && !x.hole_tree) {
        out.push_front(new lPOLYGROUP(*y.group));
        return;
    }
    intersect_indexed_groups(x, y, out);
}

void intersect_overlapping_pairs(lPOLYGROUP_CHAIN& chain) {
    PROGRESS_CONTEXT progress;
    GRP_QT_SCOPE restore(g_current_grp_qt);
    std::unique_ptr<GRP_QT> set = GRP_QT::from_chain(chain);
    set->build_tree();
    lPOLYGROUP_CHAIN out;
    while (set->root) {
        // The probe leaves the tree before its partners are searched: each pair once.
        GRP_QT_ENTRY_PTR probe = set->root->pop_first();
        if (!probe)
            break;
        probe->ensure_index();
        if (!probe->group())
            continue;
        PKPOLY_PROBE_SCOPE published(&probe->poly);
        set->root->find_first(
            [&](GRP_QT_ENTRY& e) {
                e.ensure_index();
                if (e.group())
                    intersect_pair(probe->poly, e.poly, out);
                return false;
            },
            probe->box);
    }
    chain = std::move(out);
}

void lPOLYGROUP_CHAIN::combine_each_with(const lPOLYGROUP& group) {
    if (!head)
        return;
    lPOLYGROUP_CHAIN out;
    for (const lPOLYGROUP* g = head; g; g = g->next) {
        lPOLYGROUP_CHAIN pair;
        pair.push_front(new lPOLYGROUP(group));
        pair.push_front(new lPOLYGROUP(*g));
        intersect_overlapping_pairs(pair);
        out.splice_front(pair.head);
        pair.head = nullptr;
    }
    *this = std::move(out);
}

void intersect_chain_with_chain(lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b) {
    POLY_OP_SCOPE scope;
    std::unique_ptr<GRP_QT> set = GRP_QT::from_chain(a);
    set->build_tree();
    lPOLYGROUP_CHAIN result;
    if (set->root) {
        for (const lPOLYGROUP* g = b.head; g; g = g->next) {
            if (!g->polygons)
                continue;
            pkPOLY probe(std::make_unique<lPOLYGROUP>(*g));
            probe.ensure_index(true);
            if (!probe.group)
                continue;
            GRP_QT_SCOPE current(set.get());
            PKPOLY_PROBE_SCOPE published(&probe);
            set->root->find_first(
                [&](GRP_QT_ENTRY& e) {
                    e.ensure_index();
                    if (e.group())
                        intersect_pair(probe, e.poly, result);
                    return false;
                },
                probe.outline_box());
        }
    }
    a = std::move(result);
}

void intersect_groups_of_chain(lPOLYGROUP_CHAIN& chain) {
    chain.remove_empty();
    if (!chain.head || !chain.head->next)
        return;
    chain.orient(true);
    PKPOLY_LIST list = make_pkpoly_list(chain);
    std::map<const pkPOLY*, size_t> order;
    for (const auto& r : list)
        order.emplace(r.get(), order.size());
    pkPOLY_QT tree;
    tree.from_list(list);
    lPOLYGROUP_CHAIN out;
    for (const auto& x : list) {
        if (!x->group)
            continue;
        tree.walk_in_box(tree.root.get(), x->outline_box(), [&](pkPOLY& y) {
            // Each unordered pair once: only with the entries that come before x.
            if (y.group && order[&y] < order[x.get()])
                intersect_pair(*x, y, out);
            return false;
        });
    }
    tree.clear();
    chain = std::move(out);
}

namespace {

// G is covered by the entry's group: a different group whose box holds G's box and whose
// outline holds the middle of G's first edge.
bool covers(GRP_QT_ENTRY& e, const lPOLYGROUP* g) {
    if (e.group() == g || !g->polygons || !e.box.contains_rect(g->polygons->box))
        return false;
    e.ensure_index();
    if (!e.group() || !e.poly.outline_index)
        return false;
    const lPOINT m = g->polygons->first_edge_midpoint();
    return e.poly.outline_index->point_test(m.x, m.y, 1) != 0;
}

std::list<lPOLYGROUP*> pending_groups(GRP_QT& set) {
    set.drop_tree();
    std::list<lPOLYGROUP*> out = set.groups.to_list();
    set.build_tree();
    return out;
}

} // namespace

void layer_nested_groups(const std::list<lPOLYGROUP*>& groups, NESTED_LAYER_CALLBACK callback,
                         void* context) {
    POLY_OP_SCOPE scope;
    GRP_QT set(0, 1);
    const uint32_t tolerance = uint32_t(std::max(0, to_db_units(0.01)));
    for (const lPOLYGROUP* g : groups) {
        if (!g)
            continue;
        lPOLYGROUP_CHAIN one;
        one.push_front(new lPOLYGROUP(*g));
        normalize_group_chain(one, 1, tolerance);
        set.groups.splice_front(one.head);
        one.head = nullptr;
    }
    set.recompute_from_chain();
    std::list<lPOLYGROUP*> pending = pending_groups(set);
    // Groups whose holes meet other groups are merged first.
    bool merge = false;
    for (lPOLYGROUP* g : pending) {
        for (const lPOLY* h = g->holes(); h && !merge; h = h->next) {
            lPOLYGROUP hole(*h);
            merge = set.find_interacting(&hole, [g](GRP_QT_ENTRY& e) {
                return e.group() != g && g_current_pkpoly->interaction(e.poly) == INTERACTION_MEET;
            }) != nullptr;
        }
        if (merge)
            break;
    }
    if (merge) {
        set.normalize();
        pending = pending_groups(set);
    }
    while (!pending.empty()) {
        std::list<lPOLYGROUP*> layer;
        for (auto it = pending.begin(); it != pending.end();) {
            lPOLYGROUP* g = *it;
            const bool covered =
                set.root && set.root->find_first([g](GRP_QT_ENTRY& e) { return covers(e, g); },
                                                 g->polygons->box) != nullptr;
            if (covered) {
                ++it;
                continue;
            }
            layer.push_back(g);
            it = pending.erase(it);
        }
        if (layer.empty()) {
            layer.push_back(pending.front());
            pending.pop_front();
        }
        callback(layer, context);
        for (lPOLYGROUP* g : layer) {
            // A copy: the walk goes on reading the query box after the group is freed.
            const lRECT box = g->polygons->box;
            set.root->remove_if(
                [g](GRP_QT_ENTRY& e) {
                    if (e.group() != g)
                        return false;
                    delete e.take_group();
                    return true;
                },
                box);
        }
    }
}
