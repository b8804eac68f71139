// Grouping polygons into outlines with holes, level after level, and the hole handling of the
// modes (crossing holes split off, overlapping holes merged, overlaps of merged holes read
// even-odd).

#include "polyops/group_polygons.h"

#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/group_chain_repair.h"
#include "polyops/set_operations.h"
#include "polysets/edge_contacts.h"
#include "polysets/pkPOLY.h"
#include "polysets/pkPOLY_PG.h"
#include "polysets/regroup_chain.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

int32_t g_grouping_remaining = 0;

namespace {

using CONTAINS = bool (*)(const pkPOLY_PG& a, const pkPOLY_PG& b);

bool contains_touching(const pkPOLY_PG& a, const pkPOLY_PG& b) {
    return &a != &b && polygon_inside(a, b, false);
}

bool contains_strictly(const pkPOLY_PG& a, const pkPOLY_PG& b) {
    return &a != &b && polygon_inside(a, b, true);
}

double single_area(const lPOLY& p) {
    lPOLY copy(p);
    copy.next = nullptr;
    return std::abs(copy.area());
}

bool contains_by_area(const pkPOLY_PG& a, const pkPOLY_PG& b) {
    if (&a == &b)
        return false;
    const int cls = classify_polygon_against(b, a);
    if (cls == 0 || cls == 1)
        return true;
    if (cls != 5)
        return false;
    const double aa = single_area(*a.poly), ab = single_area(*b.poly);
    if (!(aa > ab) || ab <= 0)
        return false;
    lPOLY ca(*a.poly), cb(*b.poly);
    ca.next = cb.next = nullptr;
    pkPOLY pa(std::make_unique<lPOLYGROUP>(ca));
    pkPOLY pb(std::make_unique<lPOLYGROUP>(cb));
    lPOLYGROUP_CHAIN common;
    intersect_groups(pa, common, pb);
    return std::abs(common.area()) / ab > 0.5;
}

CONTAINS g_contains = contains_touching;

// One polygon (with whatever travels behind it) and its edge index. Owns the polygon chain
// until it is handed to a group.
struct ITEM {
    lPOLY* poly = nullptr;
    std::unique_ptr<pkPOLY_PG> index;

    explicit ITEM(lPOLY* p) : poly(p), index(std::make_unique<pkPOLY_PG>(*p)) {}
    ITEM(ITEM&& o) noexcept : poly(o.poly), index(std::move(o.index)) { o.poly = nullptr; }
    ITEM& operator=(ITEM&&) = delete;
    ITEM(const ITEM&) = delete;
    ~ITEM() { free_poly_chain(poly); }
    lPOLY* release() {
        index.reset();
        lPOLY* p = poly;
        poly = nullptr;
        return p;
    }
    const lRECT& box() const { return poly->box; }
};

// Whether some other item of `items` contains item k.
bool contained_by_other(const std::vector<ITEM>& items, size_t k) {
    for (size_t j = 0; j < items.size(); ++j)
        if (j != k && !items[j].box().is_disjoint(items[k].box()) &&
            g_contains(*items[j].index, *items[k].index))
            return true;
    return false;
}

// Sets progress aside (quiet) or gives it the grouping prefix, and restores it.
class GROUPING_PROGRESS {
public:
    explicit GROUPING_PROGRESS(bool quiet) : quiet_(quiet), saved_top_(g_progress_top) {
        if (quiet_)
            g_progress_top = nullptr;
        else if (g_progress_top)
            saved_prefix_ = progress_swap_prefix("Grouping polygons");
    }
    ~GROUPING_PROGRESS() {
        if (quiet_)
            g_progress_top = saved_top_;
        else if (g_progress_top)
            progress_restore_prefix(saved_prefix_);
    }
    GROUPING_PROGRESS(const GROUPING_PROGRESS&) = delete;
    GROUPING_PROGRESS& operator=(const GROUPING_PROGRESS&) = delete;

private:
    bool quiet_;
    PROGRESS_CONTEXT* saved_top_;
    CString saved_prefix_;
};

// A new group (tag -64) owning the polygon and everything chained behind it.
lPOLYGROUP* group_with_holes(lPOLY* p) {
    auto* g = new lPOLYGROUP;
    g->polygons = p;
    return g;
}

void count_outline() {
    --g_grouping_remaining;
    if (g_grouping_remaining % 8 == 0)
        progress_count_throttled(g_grouping_remaining);
}

// The regions covered by an even, non-zero number of the chain's groups: where merged holes
// overlapped, the overlap is material again. Pairs that do not overlap are passed over; when no
// pair overlaps, the answer is empty.
lPOLYGROUP_CHAIN overlaps_read_even_odd(const lPOLYGROUP_CHAIN& holes) {
    lPOLYGROUP_CHAIN out;
    bool any = false;
    for (const lPOLYGROUP* a = holes.head; a && !any; a = a->next)
        for (const lPOLYGROUP* b = a->next; b && !any; b = b->next)
            any = groups_overlap(*a, *b);
    if (!any)
        return out;
    lPOLYGROUP_CHAIN oriented(holes);
    oriented.orient(true);
    // The union counts the winding of the rings (every group's own region counted once), the
    // plain reading of all rings together is their even-odd.
    lPOLYGROUP_CHAIN all(combine_groups(oriented.head, nullptr, SET_CLEAN_OUTLINE));
    lPOLYGROUP_CHAIN odd(combine_groups(oriented.head, nullptr, SET_UNION));
    out.head = combine_groups(all.head, odd.head, SET_DIFFERENCE);
    return out;
}

// Puts the finished group of outline P (holes linked behind it) at the head of `out`.
void finish_outline_group(lPOLYGROUP_CHAIN& out, lPOLY* p, int mode, bool quiet) {
    int holes = 0;
    for (const lPOLY* h = p->next; h; h = h->next)
        ++holes;
    if (holes < 2 || mode < 1 || mode > 5) {
        out.push_front(group_with_holes(p));
        return;
    }
    std::unique_ptr<lPOLYGROUP> group(group_with_holes(p));
    if (mode == 1 || mode == 2) {
        std::vector<lPOLY*> list;
        for (lPOLY* h = group->detach_holes(); h;) {
            lPOLY* n = h->next;
            h->next = nullptr;
            list.push_back(h);
            h = n;
        }
        std::vector<std::unique_ptr<pkPOLY_PG>> index;
        for (lPOLY* h : list)
            index.push_back(std::make_unique<pkPOLY_PG>(*h));
        std::vector<bool> alive(list.size(), true);
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = 0; j < list.size(); ++j)
                if (j != i && alive[j] && !list[i]->box.is_disjoint(list[j]->box) &&
                    edge_trees_meet(index[i]->root.get(), index[j]->root.get())) {
                    alive[i] = false;
                    break;
                }
        index.clear();
        // Kept holes go back in their order; crossing ones become outlines of their own.
        for (size_t k = list.size(); k-- > 0;)
            if (alive[k])
                group->add_hole(list[k]);
        for (size_t k = 0; k < list.size(); ++k)
            if (!alive[k])
                out.push_front(new_poly_group(list[k]));
        out.push_front(group.release());
        return;
    }
    lPOLYGROUP_CHAIN c = holes_as_groups(*group);
    untangle_group_chain(c, 10);
    const int c1 = c.count();
    lPOLYGROUP_CHAIN d;
    if (mode == 5)
        d = c;
    regroup_chain(c, true);
    const int c2 = c.count();
    if (c1 != c2 && !quiet)
        ask_warning(70, 0);
    // attach_merged_holes: the merged holes behind P; islands inside them stay material.
    for (lPOLYGROUP* g = c.head; g; g = g->next) {
        if (!g->polygons)
            continue;
        lPOLY* outline = g->polygons;
        lPOLY* islands = outline->next;
        outline->next = nullptr;
        g->polygons = nullptr;
        group->add_hole(outline);
        while (islands) {
            lPOLY* n = islands->next;
            islands->next = nullptr;
            out.push_front(new_poly_group(islands));
            islands = n;
        }
    }
    if (mode == 5) {
        lPOLYGROUP_CHAIN material = overlaps_read_even_odd(d);
        out.splice_front(material.head);
        material.head = nullptr;
    }
    out.push_front(group.release());
}

} // namespace

lPOLYGROUP_CHAIN holes_as_groups(lPOLYGROUP& group) {
    lPOLYGROUP_CHAIN c;
    for (lPOLY* h = group.detach_holes(); h;) {
        lPOLY* n = h->next;
        h->next = nullptr;
        c.push_front(new_poly_group(h));
        h = n;
    }
    return c;
}

int group_polygons(lPOLYGROUP_CHAIN& chain, int mode, bool quiet) {
    const int n = chain.count();
    g_grouping_remaining = n;
    if (n < 2)
        return n;
    GROUPING_PROGRESS progress(quiet);
    switch (mode) {
    case 0:
        g_contains = contains_by_area;
        break;
    case 1:
    case 3:
    case 5:
        g_contains = contains_touching;
        break;
    case 2:
    case 4:
        g_contains = contains_strictly;
        break;
    default:
        break;
    }
    // Work on a copy: the chain is replaced only when the grouping is complete.
    std::vector<ITEM> tree;
    tree.reserve(size_t(n));
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        if (!g->polygons)
            continue;
        lPOLY* p = copy_poly_chain(g->polygons);
        p->flags &= ~0x800000u;
        try {
            tree.emplace_back(p); // its edge tree refuses a malformed ring by throwing
        } catch (...) {
            free_poly_chain(p);
            throw;
        }
    }
    lPOLYGROUP_CHAIN out;
    while (!tree.empty()) {
        std::vector<bool> is_outline(tree.size(), false);
        size_t found = 0;
        for (size_t k = 0; k < tree.size(); ++k)
            if (!contained_by_other(tree, k)) {
                is_outline[k] = true;
                ++found;
                count_outline();
            }
        if (found == 0)
            std::fill(is_outline.begin(), is_outline.end(), true);
        std::vector<ITEM> outlines, rest;
        for (size_t k = 0; k < tree.size(); ++k)
            (is_outline[k] ? outlines : rest).push_back(std::move(tree[k]));
        tree.clear();
        std::vector<bool> is_hole(rest.size(), false);
        for (size_t k = 0; k < rest.size(); ++k)
            if (!contained_by_other(rest, k)) {
                is_hole[k] = true;
                count_outline();
            }
        for (size_t k = 0; k < rest.size(); ++k) {
            if (!is_hole[k]) {
                tree.push_back(std::move(rest[k]));
                continue;
            }
            ITEM* owner = nullptr;
            for (ITEM& o : outlines)
                if (!o.box().is_disjoint(rest[k].box()) && g_contains(*o.index, *rest[k].index)) {
                    owner = &o;
                    break;
                }
            if (!owner) {
                // The test placed it under no outline (a test that is not transitive, or
                // outlines that contain each other): it is an outline of the next level, not lost.
                tree.push_back(std::move(rest[k]));
                continue;
            }
            lPOLY* h = rest[k].release();
            lPOLY* tail = h;
            while (tail->next)
                tail = tail->next;
            tail->next = owner->poly->next;
            owner->poly->next = h;
        }
        for (ITEM& o : outlines)
            finish_outline_group(out, o.release(), mode, quiet);
    }
    out.orient(true);
    chain = std::move(out);
    return 0;
}

void group_polygons_dedup(lPOLYGROUP_CHAIN& chain) {
    if (chain.count() < 2)
        return;
    lPOLYGROUP_CHAIN work(chain);
    normalize_group_chain(work, 2, 10);
    work.orient(true);
    std::vector<lPOLYGROUP*> groups;
    for (lPOLYGROUP* g = work.head; g; g = g->next)
        groups.push_back(g);
    std::vector<bool> gone(groups.size(), false);
    for (size_t i = 0; i < groups.size(); ++i)
        for (size_t j = 0; j < groups.size(); ++j) {
            if (i == j || gone[j] || !groups[i]->polygons || !groups[j]->polygons)
                continue;
            if (groups[i]->outline()->box.is_disjoint(groups[j]->outline()->box))
                continue;
            if (!polygons_cross(*groups[i]->outline(), *groups[j]->outline()) &&
                !groups_overlap(*groups[i], *groups[j]))
                continue;
            if (groups_match_within(*groups[i], 30, *groups[j])) {
                gone[i] = true;
                break;
            }
        }
    lPOLYGROUP_CHAIN kept;
    for (size_t i = groups.size(); i-- > 0;)
        if (!gone[i])
            kept.push_front(new lPOLYGROUP(*groups[i]));
    // Grouped with the touching test, overlapping holes merged, quietly.
    if (kept.count() >= 2)
        group_polygons(kept, 3, true);
    chain = std::move(kept);
}
