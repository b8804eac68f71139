#include "polysets/regroup_chain.h"

#include "geometry/POLY_OP_SCOPE.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/boolean_engine.h"

#include <set>

namespace {

bool entry_is_empty(const pkPOLY& e) {
    return !e.group || e.group->is_empty();
}

int32_t box_end(const lRECT& b, int axis) {
    return axis == 0 ? b.xmax : b.ymax;
}

int32_t box_start(const lRECT& b, int axis) {
    return axis == 0 ? b.xmin : b.ymin;
}

int compare_ints(int64_t a, int64_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

void free_group_of(pkPOLY& e) {
    e.free_index();
    e.group.reset();
}

} // namespace

namespace {

// By the box's low end on the axis, then the other low end ascending; then the high ends
// descending, the axis first.
int compare_boxes_on(const pkPOLY& a, const pkPOLY& b, int axis) {
    const lRECT p = a.outline_box(), q = b.outline_box();
    const int32_t pk[4] = {box_start(p, axis), box_start(p, 1 - axis), box_end(p, axis),
                           box_end(p, 1 - axis)};
    const int32_t qk[4] = {box_start(q, axis), box_start(q, 1 - axis), box_end(q, axis),
                           box_end(q, 1 - axis)};
    for (int i = 0; i < 2; ++i)
        if (int c = compare_ints(pk[i], qk[i]))
            return c;
    for (int i = 2; i < 4; ++i)
        if (int c = compare_ints(qk[i], pk[i]))
            return c;
    return 0;
}

} // namespace

int compare_boxes_x(const pkPOLY& a, const pkPOLY& b) {
    return compare_boxes_on(a, b, 0);
}

int compare_boxes_y(const pkPOLY& a, const pkPOLY& b) {
    return compare_boxes_on(a, b, 1);
}

void sort_group_list(PKPOLY_LIST& list, int (*compare)(const pkPOLY&, const pkPOLY&)) {
    // std::list::sort is stable: entries with equal boxes keep their order, the final
    // tie-break that makes every run give the same result.
    list.sort([&](const std::unique_ptr<pkPOLY>& a, const std::unique_ptr<pkPOLY>& b) {
        return compare(*a, *b) < 0;
    });
}

void move_groups_to_chain(PKPOLY_LIST& list, lPOLYGROUP_CHAIN& chain) {
    for (std::unique_ptr<pkPOLY>& e : list) {
        e->free_index();
        if (lPOLYGROUP* g = e->group.release()) {
            g->next = chain.head;
            chain.head = g;
        }
    }
    list.clear();
}

int merge_pair(pkPOLY& a, pkPOLY& b) {
    const INTERACTION_RESULT r = a.interaction(b);
    if (r == INTERACTION_APART)
        return 0;
    // A group inside the outline of one without holes adds nothing to it; nor does a copy.
    if ((r == INTERACTION_SECOND_INSIDE && !a.hole_tree) ||
        (r == INTERACTION_MEET && a.group->equals(*b.group))) {
        free_group_of(b);
        return 1;
    }
    if (r == INTERACTION_FIRST_INSIDE && !b.hole_tree) {
        free_group_of(a);
        return 2;
    }
    return merge_indexed_groups(a, b);
}

std::unique_ptr<pkPOLY> merge_into(PKPOLY_LIST& list, std::unique_ptr<pkPOLY> e, int32_t end,
                                   int axis) {
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = list.begin(); it != list.end();) {
            pkPOLY& f = **it;
            if (box_start(f.outline_box(), axis) > end)
                break;
            f.ensure_index(true);
            const int r = entry_is_empty(f) ? 0 : merge_pair(*e, f);
            if (r != 0) {
                if (r == 2)
                    e = std::move(*it);
                list.erase(it);
                if (entry_is_empty(*e))
                    return nullptr;
                // A merged group that crosses itself would be repaired here by the group-chain
                // repair; until that repair exists the entry stays as merged.
                e->ensure_index(true);
                end = std::max(end, box_end(e->outline_box(), axis));
                merged = true;
                break;
            }
            if (entry_is_empty(*e))
                return nullptr;
            if (entry_is_empty(f))
                it = list.erase(it);
            else
                ++it;
        }
    }
    return e;
}

void merge_sorted_groups(PKPOLY_LIST& list) {
    size_t tall = 0;
    for (const auto& e : list) {
        const lRECT b = e->outline_box();
        if (b.height() > b.width())
            ++tall;
    }
    const int axis = tall > list.size() - tall ? 0 : 1;
    sort_group_list(list, axis == 0 ? compare_boxes_x : compare_boxes_y);
    PKPOLY_LIST out;
    while (!list.empty()) {
        std::unique_ptr<pkPOLY> e = std::move(list.front());
        list.pop_front();
        e->ensure_index(true);
        if (entry_is_empty(*e))
            continue;
        const int32_t end = box_end(e->outline_box(), axis);
        if (std::unique_ptr<pkPOLY> r = merge_into(list, std::move(e), end, axis))
            out.push_back(std::move(r));
    }
    list = std::move(out);
}

void regroup_chain(lPOLYGROUP_CHAIN& chain, bool /*allow_strips*/) {
    chain.remove_empty();
    chain.orient(true);
    if (!chain.head || !chain.head->next)
        return;
    // The union does not depend on the strip partition; the sweep serves every input size.
    PKPOLY_LIST list = make_pkpoly_list(chain);
    merge_sorted_groups(list);
    chain.clear();
    move_groups_to_chain(list, chain);
}

void regroup_chain_scoped(lPOLYGROUP_CHAIN& chain) {
    POLY_OP_SCOPE scope;
    regroup_chain(chain, true);
}

void lPOLYGROUP::remove_duplicate_holes(uint32_t tolerance) {
    if (!polygons || !polygons->next || !polygons->next->next)
        return;
    const uint32_t t = std::max<uint32_t>(tolerance, 5);
    uint32_t n = 0;
    for (const lPOLY* h = holes(); h; h = h->next)
        ++n;
    BOX_TREE kept;
    kept.init(polygons->box, n);
    std::set<lPOLY*> duplicates;
    try {
        for (lPOLY* h = holes(); h; h = h->next) {
            if (h->is_degenerate()) {
                duplicates.insert(h);
                continue;
            }
            auto copy = std::make_unique<lPOLY>(*h);
            copy->next = nullptr;
            pkPOLY_PG probe(*copy);
            lRECT near = copy->box;
            near.inflate(int32_t(t));
            const bool matched = kept.any_entry(
                [&](BOX_TREE_ENTRY& entry) {
                    pkPOLY_PG other;
                    other.root.reset(static_cast<BBNODE*>(entry.root));
                    other.poly = static_cast<lPOLY*>(entry.item);
                    const bool same = pkPOLY_PG::matches_within(probe, t, other);
                    (void)other.root.release();
                    return same;
                },
                near);
            if (matched) {
                duplicates.insert(h);
                continue;
            }
            BOX_TREE_ENTRY entry;
            entry.root = probe.root.release();
            entry.item = copy.release();
            entry.box = h->box;
            kept.insert(entry);
        }
    } catch (...) {
        kept.clear_with_polygons();
        throw;
    }
    kept.clear_with_polygons();
    remove_holes_if([&](lPOLY* h) { return duplicates.count(h) != 0; });
}
