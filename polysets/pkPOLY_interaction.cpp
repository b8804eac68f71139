// How two indexed groups interact: apart, one inside the other, boundaries meeting; whether one
// contains the other or both coincide within a tolerance. Boxes prune first; containment falls
// back to one representative point (the first vertex), on the premise that two boundaries that
// do not meet leave one group wholly inside or wholly outside the other.

#include "geometry/PIP_TOLERANCE_SCOPE.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/edge_contacts.h"
#include "polysets/pkPOLY.h"

#include <limits>
#include <vector>

namespace {

// A hole entry {edge-tree root, polygon} seen as a pkPOLY_PG without taking the tree.
class ENTRY_VIEW {
public:
    explicit ENTRY_VIEW(BOX_TREE_ENTRY& e) {
        pg.root.reset(static_cast<BBNODE*>(e.root));
        pg.poly = static_cast<lPOLY*>(e.item);
    }
    ~ENTRY_VIEW() { (void)pg.root.release(); }
    ENTRY_VIEW(const ENTRY_VIEW&) = delete;
    ENTRY_VIEW& operator=(const ENTRY_VIEW&) = delete;

    pkPOLY_PG pg;
};

lRECT polygon_box(const pkPOLY_PG* p) {
    return p && p->poly ? p->poly->box : lRECT::empty();
}

uint32_t raised(uint32_t tolerance) {
    return tolerance < 6 ? 5 : tolerance;
}

bool boxes_near(const lRECT& a, const lRECT& b, uint32_t tolerance) {
    return END_PTS(a.min_corner(), a.max_corner())
        .is_near(END_PTS(b.min_corner(), b.max_corner()), int32_t(tolerance));
}

int hole_count(const lPOLYGROUP& g) {
    int n = 0;
    for (const lPOLY* h = g.holes(); h; h = h->next)
        ++n;
    return n;
}

lPOINT first_vertex(const pkPOLY& p) {
    return p.group->polygons->vertex_point(0);
}

// Every edge start and midpoint of the polygon passes the test; else `place` is the first that
// does not.
template <class WITHIN> bool vertices_pass(const lPOLY& poly, WITHIN within, lPOINT& place) {
    bool ok = true;
    poly.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        if (!ok)
            return;
        for (const lPOINT& p : {e.start_point(), e.mid_point()})
            if (ok && !within(p)) {
                ok = false;
                place = p;
            }
    });
    return ok;
}

// Whether the outline of `inner`, whose boundary does not meet `outer`'s, lies inside `outer`. A
// point within pip_tolerance of a boundary counts as on it, and an outline running just clear of
// the other's boundary (half a unit outside a circle) would be taken for inside at such a point:
// the answer is read at the first edge start or midpoint clear of `outer`'s boundary, at the first
// vertex when none is.
bool outline_inside(pkPOLY& inner, pkPOLY& outer) {
    constexpr int on_boundary = std::numeric_limits<int>::min();
    const lRECT box = outer.outline_box();
    const lPOLY& outline = *inner.group->outline();
    int inside = -1;
    // Whether the answer is read at p (p clear of outer's boundary).
    auto read_at = [&](const lPOINT& p) {
        const int t = box.contains(p.x, p.y) ? outer.point_test(dPOINT(p.x, p.y), on_boundary) : 0;
        if (t == on_boundary)
            return false;
        inside = t != 0;
        return true;
    };
    // The edges as for_each_edge_ptr gives them, read from the vertex array: each start is its
    // vertex, and the edge is made only for its midpoint (an arc's takes its angles), read only
    // where the start is on the boundary.
    if (outline.coords && outline.count >= 2) {
        const int32_t end = outline.is_open() ? outline.last_vertex_index() : outline.used;
        for (int32_t i = 0; i < end; i += outline.vertex_size(i))
            if (read_at(outline.vertex_point(i)) || read_at(outline.get_edge(i).mid_point()))
                break;
    }
    if (inside >= 0)
        return inside == 1;
    const lPOINT v = first_vertex(inner);
    return outer.contains_point(v.x, v.y);
}

} // namespace

INTERACTION_RESULT pair_edge_trees_meet(pkPOLY_PG* a, pkPOLY_PG* b) {
    return edge_trees_meet(a->root.get(), b->root.get()) ? INTERACTION_FIRST_INSIDE
                                                         : INTERACTION_APART;
}

INTERACTION_RESULT pair_edge_trees_cross(pkPOLY_PG* a, pkPOLY_PG* b) {
    return edge_trees_cross(a->root.get(), b->root.get()) ? INTERACTION_FIRST_INSIDE
                                                          : INTERACTION_APART;
}

INTERACTION_RESULT pair_contact_crosses(pkPOLY_PG* a, pkPOLY_PG* b) {
    return edge_contact_class(*a, *b) == 3 ? INTERACTION_FIRST_INSIDE : INTERACTION_APART;
}

INTERACTION_RESULT pair_hole_point_inside(pkPOLY_PG* a, pkPOLY_PG* b) {
    const lPOINT p = b->first_point();
    return !p.is_invalid() && a->contains_point(p.x, p.y) ? INTERACTION_FIRST_INSIDE
                                                          : INTERACTION_APART;
}

int hole_list_query(pkPOLY_PG* p, BOX_TREE::NODE& node, const PAIR_FUNCTION& f, int order) {
    const lRECT pb = polygon_box(p);
    if (node.entries.empty() || node.entries_box.is_disjoint(pb))
        return 0;
    int result = 0;
    for (BOX_TREE_ENTRY& e : node.entries) {
        if (e.box.is_disjoint(pb))
            continue;
        ENTRY_VIEW hole(e);
        const INTERACTION_RESULT r = order ? f(&hole.pg, p) : f(p, &hole.pg);
        if (r == INTERACTION_FIRST_INSIDE)
            return 1;
        if (r == INTERACTION_SECOND_INSIDE) {
            hole.pg.poly->flags |= HOLE_REMOVE_FROM_GROUP;
            result = 2;
        } else if (r == INTERACTION_MEET) {
            hole.pg.poly->flags |= HOLE_REMOVE_FROM_TREE;
            result = 2;
        }
    }
    return result;
}

int hole_tree_query(pkPOLY_PG* p, BOX_TREE::NODE* node, const PAIR_FUNCTION& f, int order) {
    if (!node || node->box.is_disjoint(polygon_box(p)))
        return 0;
    int result = hole_list_query(p, *node, f, order);
    if (result == 1)
        return 1;
    if (node->children)
        for (int k = 3; k >= 0; --k) {
            const int r = hole_tree_query(p, (*node->children)[size_t(k)].get(), f, order);
            if (r == 1)
                return 1;
            if (r == 2)
                result = 2;
        }
    return result;
}

int hole_trees_query(BOX_TREE& a, BOX_TREE& b, const PAIR_FUNCTION& f) {
    int result = 0;
    const bool hit = a.walk_until([&](BOX_TREE_ENTRY& e) {
        ENTRY_VIEW hole(e);
        const int r = hole_tree_query(&hole.pg, b.root.get(), f, 0);
        if (r == 2)
            result = 2;
        return r == 1;
    });
    return hit ? 1 : result;
}

bool pkPOLY::query_holes(pkPOLY_PG* p, const PAIR_FUNCTION& f, int order) {
    if (!hole_tree)
        return false;
    const int r = hole_tree_query(p, hole_tree->root.get(), f, order);
    if (r == 1)
        return true;
    if (r == 2)
        remove_marked_holes(polygon_box(p));
    return false;
}

void pkPOLY::remove_marked_holes(const lRECT& box) {
    if (!hole_tree || !group)
        return;
    size_t count = 0;
    hole_tree->remove_if(
        [&](BOX_TREE_ENTRY& e) {
            lPOLY* hole = static_cast<lPOLY*>(e.item);
            if (!(hole->flags & (HOLE_REMOVE_FROM_GROUP | HOLE_REMOVE_FROM_TREE)))
                return false;
            hole->flags &= ~HOLE_REMOVE_FROM_TREE;
            delete static_cast<BBNODE*>(e.root);
            e.root = nullptr;
            if (hole->flags & HOLE_REMOVE_FROM_GROUP)
                ++count;
            return true;
        },
        box);
    for (lPOLY* prev = group->polygons; count > 0 && prev && prev->next;) {
        lPOLY* h = prev->next;
        if (h->flags & HOLE_REMOVE_FROM_GROUP) {
            prev->next = h->next;
            h->next = nullptr;
            delete h;
            --count;
        } else {
            prev = h;
        }
    }
}

bool pkPOLY::edges_interact(pkPOLY& a, pkPOLY& b, const PAIR_FUNCTION& f) {
    a.ensure_index(true);
    b.ensure_index(true);
    if (!a.group || !b.group || a.outline_box().is_disjoint(b.outline_box()))
        return false;
    if (f(a.outline_index.get(), b.outline_index.get()) == INTERACTION_FIRST_INSIDE)
        return true;
    if (a.query_holes(b.outline_index.get(), f, 1) || b.query_holes(a.outline_index.get(), f, 0))
        return true;
    if (a.hole_tree && b.hole_tree) {
        const int r = hole_trees_query(*a.hole_tree, *b.hole_tree, f);
        if (r == 1)
            return true;
        if (r == 2) {
            a.remove_marked_holes(b.outline_box());
            b.remove_marked_holes(a.outline_box());
        }
    }
    return false;
}

INTERACTION_RESULT pkPOLY::interaction(pkPOLY& b) {
    ensure_index(true);
    b.ensure_index(true);
    if (!group || !b.group || outline_box().is_disjoint(b.outline_box()))
        return INTERACTION_APART;
    // Without holes only the outlines' trees are walked (edges_interact's first test), here
    // without the call through the pair function.
    const bool meet = !hole_tree && !b.hole_tree
                          ? edge_trees_meet(outline_index->root.get(), b.outline_index->root.get())
                          : edges_interact(*this, b, pair_edge_trees_meet);
    if (meet)
        return INTERACTION_MEET;
    if (outline_box().is_inside(b.outline_box()))
        return outline_inside(*this, b) ? INTERACTION_FIRST_INSIDE : INTERACTION_APART;
    return outline_inside(b, *this) ? INTERACTION_SECOND_INSIDE : INTERACTION_APART;
}

namespace {

// Each small outline's leaves are read once for a test, for the test of its size and for the
// walk (into room kept on each thread, not made again at every test). The first group's reading
// is kept for the next test of the same group (`kept_a` names its outline, null where nothing
// is kept: a first test forgets what an earlier one read; small_rings_meet leaves the reading
// as read, small_ring_meets_tree uses it up).
struct GROUP_READS {
    SMALL_RING_LEAVES a, b;
    const lPOLY* kept_a = nullptr;
    bool small_a = false;
};

INTERACTION_RESULT oriented_interaction(pkPOLY& a, pkPOLY& b, bool again) {
    thread_local GROUP_READS reads;
    if (!again)
        reads.kept_a = nullptr;
    // Whether the group has a hole tree, or would have one once indexed.
    auto holed = [](const pkPOLY& e) {
        return e.is_indexed() ? e.hole_tree != nullptr : e.group->holes() != nullptr;
    };
    if (!a.group || !b.group || holed(a) || holed(b)) {
        reads.kept_a = nullptr;
        return a.interaction(b);
    }
    if (a.outline_box().is_disjoint(b.outline_box()))
        return INTERACTION_APART;
    // A small outline's edges are read as they are; a larger one's through its tree.
    const lPOLY &pa = *a.group->polygons, &pb = *b.group->polygons;
    SMALL_RING_LEAVES &read_a = reads.a, &read_b = reads.b;
    if (reads.kept_a != &pa) {
        reads.small_a = read_small_ring(pa, read_a);
        reads.kept_a = &pa;
    }
    const bool small_a = reads.small_a, small_b = read_small_ring(pb, read_b);
    if (!small_a && !small_b) {
        reads.kept_a = nullptr;
        return a.interaction(b);
    }
    int meet;
    if (small_a && small_b) {
        meet = small_rings_meet_at_all(pa, read_a, pb, read_b);
    } else {
        pkPOLY& large = small_a ? b : a;
        large.ensure_index(true);
        if (small_a)
            reads.kept_a = nullptr;
        meet = small_a ? small_ring_meets_tree(pa, read_a, large.outline_index->root.get(), true)
                       : small_ring_meets_tree(pb, read_b, large.outline_index->root.get(), false);
    }
    if (meet > 0)
        return INTERACTION_MEET;
    if (a.outline_box().is_inside(b.outline_box()))
        return outline_inside(a, b) ? INTERACTION_FIRST_INSIDE : INTERACTION_APART;
    return outline_inside(b, a) ? INTERACTION_SECOND_INSIDE : INTERACTION_APART;
}

} // namespace

INTERACTION_RESULT oriented_groups_interaction(pkPOLY& a, pkPOLY& b) {
    return oriented_interaction(a, b, false);
}

INTERACTION_RESULT oriented_groups_interaction_again(pkPOLY& a, pkPOLY& b) {
    return oriented_interaction(a, b, true);
}

bool polygon_vertices_within(const lPOLY& poly, const pkPOLY_PG& b, uint32_t tolerance) {
    lPOINT place;
    return vertices_pass(
        poly, [&](const lPOINT& p) { return b.point_within(p.x, p.y, tolerance); }, place);
}

bool polygon_vertices_within_group(const lPOLY& poly, pkPOLY& b, uint32_t tolerance,
                                   lPOINT& place) {
    return vertices_pass(
        poly, [&](const lPOINT& p) { return b.point_within(p.x, p.y, tolerance); }, place);
}

bool group_vertices_within(const lPOLYGROUP& group, pkPOLY& b, uint32_t tolerance, lPOINT& place) {
    for (const lPOLY* p = group.polygons; p; p = p->next)
        if (!polygon_vertices_within_group(*p, b, tolerance, place))
            return false;
    return true;
}

bool pkPOLY::point_within(int32_t x, int32_t y, uint32_t limit) {
    ensure_index(true);
    if (!group)
        return false;
    if (outline_index->point_within(x, y, limit))
        return true;
    if (!hole_tree)
        return false;
    lRECT probe = lRECT::of_point({x, y});
    probe.inflate(int32_t(std::min<uint32_t>(limit, 0x3FFFFFFF)));
    return hole_tree->any_entry(
        [&](BOX_TREE_ENTRY& e) {
            return edge_tree_point_within(static_cast<BBNODE*>(e.root), {x, y}, limit);
        },
        probe);
}

bool pkPOLY::matches_within(pkPOLY& b, uint32_t tolerance, lPOINT& place) {
    tolerance = raised(tolerance);
    ensure_index(true);
    b.ensure_index(true);
    if (!group || !b.group)
        return false;
    if (!boxes_near(outline_box(), b.outline_box(), tolerance) ||
        hole_count(*group) != hole_count(*b.group)) {
        place = first_vertex(*this);
        return false;
    }
    return group_vertices_within(*group, b, tolerance, place) &&
           group_vertices_within(*b.group, *this, tolerance, place);
}

bool pkPOLY_PG::matches_within(const pkPOLY_PG& a, uint32_t tolerance, const pkPOLY_PG& b) {
    tolerance = raised(tolerance);
    if (!a.poly || !b.poly || !boxes_near(a.poly->box, b.poly->box, tolerance))
        return false;
    return polygon_vertices_within(*a.poly, b, tolerance) &&
           polygon_vertices_within(*b.poly, a, tolerance);
}

BOX_TREE_ENTRY* pkPOLY::find_matching_hole(pkPOLY_PG& p, uint32_t tolerance) {
    tolerance = raised(tolerance);
    ensure_index(true);
    if (!hole_tree || !p.poly)
        return nullptr;
    BOX_TREE_ENTRY* found = nullptr;
    hole_tree->any_entry(
        [&](BOX_TREE_ENTRY& e) {
            if (!boxes_near(e.box, p.poly->box, tolerance))
                return false;
            ENTRY_VIEW hole(e);
            if (!pkPOLY_PG::matches_within(hole.pg, tolerance, p))
                return false;
            found = &e;
            return true;
        },
        p.poly->box);
    return found;
}

int pkPOLY::contains_group(pkPOLY& b, uint32_t tolerance) {
    tolerance = raised(tolerance);
    ensure_index(true);
    b.ensure_index(true);
    if (!group || !b.group)
        return 0;
    const lRECT ab = outline_box(), bb = b.outline_box();
    // Groups that coincide within the tolerance are answered first: one shifted by less than the
    // tolerance does not lie inside the other's box, yet it is the same shape.
    lRECT grown = ab;
    grown.inflate(int32_t(tolerance));
    if (!bb.is_inside(grown))
        return 0;
    lPOINT place;
    if (boxes_near(ab, bb, tolerance) && hole_count(*group) == hole_count(*b.group) &&
        group_vertices_within(*group, b, tolerance, place) &&
        group_vertices_within(*b.group, *this, tolerance, place))
        return -1;
    if (!bb.is_inside(ab))
        return 0;
    const lPOINT v = first_vertex(b);
    if (!contains_point(v.x, v.y))
        return 0;
    if (!boundaries_meet(b)) {
        if (!hole_tree)
            return 1;
        // A hole of this group inside b takes part of b away.
        const bool hole_inside_b = hole_tree->any_entry(
            [&](BOX_TREE_ENTRY& e) {
                const lPOINT h = static_cast<lPOLY*>(e.item)->vertex_point(0);
                return b.contains_point(h.x, h.y);
            },
            bb);
        return hole_inside_b ? 0 : 1;
    }
    if (edges_interact(*this, b, pair_edge_trees_cross))
        return 0;
    PIP_TOLERANCE_SCOPE coarse(false);
    bool inside = true;
    b.outline_index->all_edges([&](const lpEDGE_PTR& ep) {
        const lPOLY_EDGE e = ep.poly->get_edge(ep.index);
        for (const lPOINT& p : {e.start_point(), e.mid_point()})
            inside = inside && contains_point(p.x, p.y);
        return inside;
    });
    return inside ? 1 : 0;
}

bool pkPOLY::holes_self_intersect(BOX_TREE& holes, bool strict) {
    return holes.walk_until([&](BOX_TREE_ENTRY& e) {
        const BBNODE* t = static_cast<const BBNODE*>(e.root);
        return edge_trees_intersect(t, t, strict);
    });
}

void pkPOLY::collect_edge_crossings(const lPOLY_EDGE& e, std::list<lPOINT>& out) {
    ensure_index(true);
    if (!group)
        return;
    std::set<EDGE_HIT> hits;
    outline_index->edge_hits(e, hits);
    if (hole_tree)
        hole_tree->query(e.bounding_box(), [&](BOX_TREE_ENTRY& entry) {
            ENTRY_VIEW hole(entry);
            hole.pg.edge_hits(e, hits);
        });
    for (const EDGE_HIT& h : hits)
        out.push_back(h.point);
}

bool pkPOLY::edge_crossings(const lPOLY_EDGE& e) {
    std::list<lPOINT> pts;
    collect_edge_crossings(e, pts);
    return !pts.empty();
}

bool pkPOLY::contains_segment(const END_PTS& s) {
    ensure_index(true);
    if (!group)
        return false;
    if (any_edge_in_box(s.bounding_box(), [&](const lpEDGE_PTR& ep) {
            return segment_edge_crosses(ep.poly->get_edge(ep.index), s);
        }))
        return false;
    const lPOINT m = segment_midpoint(s);
    return contains_point(m.x, m.y);
}

bool lPOLYGROUP_CHAIN::interacts_with(const lPOLYGROUP_CHAIN& other) const {
    if (get_bbox().is_disjoint(other.get_bbox()))
        return false;
    for (const lPOLYGROUP* a = head; a; a = a->next)
        for (const lPOLYGROUP* b = other.head; b; b = b->next)
            if (a->polygons && b->polygons && !a->polygons->box.is_disjoint(b->polygons->box) &&
                !groups_apart(*a, *b))
                return true;
    return false;
}
