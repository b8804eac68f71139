#include "polyops/set_operations.h"

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/group_chain_repair.h"
#include "polyops/self_crossing_split.h"
#include "polyops/slab_slicing.h"
#include "polysets/boolean_engine.h"
#include "polysets/pkPOLY.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Owns a result chain until it is handed on.
struct CHAIN_OWNER {
    lPOLYGROUP* head = nullptr;
    ~CHAIN_OWNER() { free_poly_group_chain(head); }
    lPOLYGROUP* release() {
        lPOLYGROUP* h = head;
        head = nullptr;
        return h;
    }
    int count() const {
        int n = 0;
        for (const lPOLYGROUP* g = head; g; g = g->next)
            ++n;
        return n;
    }
};

bool outline_marked(const pkPOLY& p) {
    return p.group && p.group->polygons && (p.group->polygons->flags & POLY_MARK);
}

// The polygon id (tag bits 6 to 31) of `from` with the group's own bits 0 to 5.
void take_polygon_id(lPOLYGROUP& g, int32_t from) {
    g.tag = int32_t((uint32_t(from) & ~63u) | (uint32_t(g.tag) & 63u));
}

void mark_outlines(lPOLYGROUP* head, bool mark) {
    if (!mark)
        return;
    for (lPOLYGROUP* g = head; g; g = g->next)
        if (g->polygons)
            g->polygons->flags |= POLY_MARK;
}

bool coincide(pkPOLY& a, pkPOLY& b, uint32_t tolerance) {
    lPOINT place;
    return a.matches_within(b, tolerance, place);
}

} // namespace

lPOLYGROUP* combine_groups(const lPOLYGROUP* a, const lPOLYGROUP* b, SET_MODE mode) {
    SET_OPERATION op(a, b, mode);
    return op.run();
}

pkPOLY* union_groups(pkPOLY* a, pkPOLY* b) {
    a->ensure_index(true);
    b->ensure_index(true);
    if (!b->group)
        return a->group ? a : nullptr;
    if (!a->group)
        return nullptr;
    if (coincide(*a, *b, 3)) {
        b->free_index();
        b->group.reset();
        return a;
    }
    CHAIN_OWNER result{combine_groups(a->group.get(), b->group.get(), SET_UNION)};
    if (result.count() != 1)
        return nullptr;
    std::unique_ptr<lPOLYGROUP> g(result.release());
    take_polygon_id(*g, a->group->tag);
    mark_outlines(g.get(), outline_marked(*a) || outline_marked(*b));
    a->assign(std::move(g));
    b->free_index();
    b->group.reset();
    return a;
}

bool union_into(lPOLYGROUP& a, const lPOLYGROUP& b) {
    CHAIN_OWNER rest{combine_groups(&b, &a, SET_DIFFERENCE)};
    if (!rest.head)
        return false;
    CHAIN_OWNER result{combine_groups(&a, &b, SET_UNION)};
    if (result.count() != 1)
        return false;
    const int32_t tag = a.tag;
    a.assign_copy(*result.head);
    a.tag = tag;
    return true;
}

void intersect_groups(pkPOLY& a, lPOLYGROUP_CHAIN& out, pkPOLY& b) {
    a.ensure_index(true);
    b.ensure_index(true);
    if (!a.group || !b.group)
        return;
    CHAIN_OWNER result;
    if (coincide(a, b, 0))
        result.head = new lPOLYGROUP(*a.group);
    else
        result.head = combine_groups(a.group.get(), b.group.get(), SET_INTERSECTION);
    mark_outlines(result.head, outline_marked(a) || outline_marked(b));
    lPOLYGROUP* h = result.release();
    lPOLYGROUP* tail = h;
    while (tail && tail->next)
        tail = tail->next;
    if (tail) {
        tail->next = out.head;
        out.head = h;
    }
}

namespace {

// Whether a vertex of `a` lies inside `b` more than a unit from its boundary (the vertex and
// its four neighbours a unit away all inside): the two share area there, whatever the engine's
// rounding made of the feature the vertex belongs to.
bool has_vertex_deep_inside(const lPOLYGROUP& a, pkPOLY& b) {
    for (const lPOLY* p = a.polygons; p; p = p->next)
        for (int32_t i = 0; i < p->used; i += p->vertex_size(i)) {
            const lPOINT v = p->vertex_point(i);
            if (!b.strictly_contains_point(v.x, v.y))
                continue;
            if (b.strictly_contains_point(v.x + 1, v.y) &&
                b.strictly_contains_point(v.x - 1, v.y) &&
                b.strictly_contains_point(v.x, v.y + 1) && b.strictly_contains_point(v.x, v.y - 1))
                return true;
        }
    return false;
}

// a's pieces after a difference that cut it: out gets them, with a's polygon id and the outline
// mark, and a is emptied; 1 when nothing of a is left, 3 otherwise.
int take_difference(std::list<lPOLYGROUP*>& out, pkPOLY& a, CHAIN_OWNER& result, bool marked) {
    a.free_index();
    if (!result.head) {
        a.group.reset();
        return 1;
    }
    mark_outlines(result.head, marked);
    const int32_t id = a.group->tag;
    for (lPOLYGROUP* g = result.head; g; g = g->next)
        take_polygon_id(*g, id);
    std::list<lPOLYGROUP*> pieces;
    lPOLYGROUP_CHAIN::move_to_list(pieces, result.head);
    out.splice(out.end(), pieces);
    a.group.reset();
    return 3;
}

} // namespace

int subtract_group(std::list<lPOLYGROUP*>& out, pkPOLY& a, pkPOLY& b) {
    a.ensure_index(true);
    b.ensure_index(true);
    if (!a.group)
        return 1;
    if (!b.group)
        return 0;
    // No shortcut for groups that coincide within a few units: what a holds beyond b may still
    // be wider than the engine's rounding (a small box across b's corner, all its vertices
    // within 3 units of b, leaves an L with arms 2 units wide), and only the run tells.
    // One run gives the difference and tells whether the two share any area (when they only
    // touch, a stays as it is). Should that run fail, the intersection alone decides as before
    // whether the failure matters.
    CHAIN_OWNER result;
    try {
        SET_OPERATION op(a.group.get(), b.group.get(), SET_DIFFERENCE);
        result.head = op.run();
        // A spike of a narrower than a couple of units reaching into b may be read as no area
        // where it crosses b's boundary, so that no bundle shows the two overlapping; the
        // difference has still cut it off, and a must not stay whole with its tip inside b.
        if (!op.operands_overlap() && !has_vertex_deep_inside(*a.group, b))
            return 0;
    } catch (const std::runtime_error&) {
        CHAIN_OWNER common{combine_groups(a.group.get(), b.group.get(), SET_INTERSECTION)};
        if (!common.head)
            return 0;
        throw;
    }
    return take_difference(out, a, result, outline_marked(a) || outline_marked(b));
}

int subtract_groups(std::list<lPOLYGROUP*>& out, pkPOLY& a, pkPOLY* const* cutters, size_t count) {
    if (count == 1)
        return subtract_group(out, a, *cutters[0]);
    a.ensure_index(true);
    if (!a.group)
        return 1;
    std::vector<pkPOLY*> used;
    for (size_t k = 0; k < count; ++k) {
        cutters[k]->ensure_index(true);
        if (cutters[k]->group)
            used.push_back(cutters[k]);
    }
    if (used.empty())
        return 0;
    if (used.size() == 1)
        return subtract_group(out, a, *used[0]);
    // The cutters' groups run as one chain, the engine's second operand; their own links are
    // given back whatever happens.
    struct LINKED {
        std::vector<pkPOLY*>& c;
        std::vector<lPOLYGROUP*> saved;
        explicit LINKED(std::vector<pkPOLY*>& cutters) : c(cutters) {
            for (size_t k = 0; k < c.size(); ++k) {
                saved.push_back(c[k]->group->next);
                c[k]->group->next = k + 1 < c.size() ? c[k + 1]->group.get() : nullptr;
            }
        }
        ~LINKED() {
            for (size_t k = 0; k < c.size(); ++k)
                c[k]->group->next = saved[k];
        }
    };
    CHAIN_OWNER result;
    bool marked = outline_marked(a);
    for (pkPOLY* c : used)
        marked = marked || outline_marked(*c);
    {
        LINKED linked(used);
        SET_OPERATION op(a.group.get(), used.front()->group.get(), SET_DIFFERENCE);
        result.head = op.run();
        if (!op.operands_overlap()) {
            bool deep = false;
            for (pkPOLY* c : used)
                deep = deep || has_vertex_deep_inside(*a.group, *c);
            if (!deep)
                return 0;
        }
    }
    return take_difference(out, a, result, marked);
}

namespace {

void clean_group(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out, SET_MODE mode) {
    lPOLYGROUP* h = combine_groups(&group, nullptr, mode);
    lPOLYGROUP* tail = h;
    while (tail && tail->next)
        tail = tail->next;
    if (tail) {
        tail->next = out.head;
        out.head = h;
    }
}

} // namespace

void clean_group_winding(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    clean_group(group, out, SET_CLEAN_WINDING);
}

void clean_group_outline(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    clean_group(group, out, SET_CLEAN_OUTLINE);
}

void clean_group_positive(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    clean_group(group, out, SET_CLEAN_POSITIVE);
}

namespace {

// The polygon sets' union: 1 when a holds it; 2 when a was empty and b is the union; 0 when the
// two are apart or touch at a point only (neither changed).
int merge_hook(pkPOLY& a, pkPOLY& b) {
    if (!a.group)
        return b.group ? 2 : 0;
    return union_groups(&a, &b) ? 1 : 0;
}

// e minus the cutter, the pieces moved into the chain in the engine's order.
int subtract_hook(pkPOLY& e, pkPOLY& cutter, lPOLYGROUP_CHAIN& pieces) {
    std::list<lPOLYGROUP*> out;
    const int r = subtract_group(out, e, cutter);
    for (auto it = out.rbegin(); it != out.rend(); ++it)
        pieces.push_front(*it);
    return r;
}

int subtract_all_hook(pkPOLY& e, pkPOLY* const* cutters, size_t count, lPOLYGROUP_CHAIN& pieces) {
    std::list<lPOLYGROUP*> out;
    const int r = subtract_groups(out, e, cutters, count);
    for (auto it = out.rbegin(); it != out.rend(); ++it)
        pieces.push_front(*it);
    return r;
}

void intersect_hook(pkPOLY& a, pkPOLY& b, lPOLYGROUP_CHAIN& out) {
    intersect_groups(a, out, b);
}

} // namespace

void install_boolean_engine() {
    g_boolean_engine.merge = merge_hook;
    g_boolean_engine.subtract = subtract_hook;
    g_boolean_engine.subtract_all = subtract_all_hook;
    g_boolean_engine.intersect = intersect_hook;
    g_boolean_engine.repair = repair_group_chain;
    g_boolean_engine.first_self_crossing = first_self_crossing;
    install_slab_slicing();
}
