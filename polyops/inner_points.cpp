// Points that surely lie inside a ring or a group: the labels, markers and seed points of the
// polygon code. A corner a few units inside the ring at one of its vertices is tried vertex by
// vertex; the middle of the box is tried first for a group.

#include "geometry/edge_intersection.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/pkPOLY.h"

#include <memory>

namespace {

// The first corner `distance` inside the outline (50, then 10, then 2 units) that the indexed
// point test finds strictly inside the group; the outline's first vertex when none.
lPOINT interior_point_search(pkPOLY& indexed) {
    const lPOLY& outline = *indexed.group->polygons;
    for (const int32_t distance : {50, 10, 2}) {
        for (int32_t i = 0; i < outline.used; i += outline.vertex_size(i)) {
            const lPOINT p = offset_vertex_point(outline, i, -distance);
            if (p.is_invalid() || !outline.box.contains(p))
                continue;
            if (indexed.point_test(dPOINT(p.x, p.y), 0) != 0)
                return p;
        }
    }
    return outline.vertex_point(0);
}

bool outside_every_hole(const lPOLYGROUP& g, lPOINT p) {
    for (const lPOLY* h = g.holes(); h; h = h->next)
        if (h->contains_point(p.x, p.y))
            return false;
    return true;
}

} // namespace

lPOINT lPOLY::interior_point() const {
    if (!coords || count < 1)
        return lPOINT::invalid();
    pkPOLY indexed(std::make_unique<lPOLYGROUP>(*this));
    indexed.ensure_index(true);
    if (!indexed.group)
        return vertex_point(0);
    return interior_point_search(indexed);
}

lPOINT pkPOLY::interior_point() {
    ensure_index(true);
    if (!group)
        return lPOINT::invalid();
    return interior_point_search(*this);
}

lPOINT lPOLYGROUP::inner_point() const {
    const lPOLY* outline = polygons;
    if (!outline || !outline->coords || outline->count < 1)
        return lPOINT::invalid();
    // A middle point on the boundary is not inside: it must lie strictly inside the outline and
    // off every hole.
    const lPOINT m = mid_point(outline->box.min_corner(), outline->box.max_corner());
    if (outline->strictly_contains_point(m.x, m.y) && outside_every_hole(*this, m))
        return m;
    // Corners 10 units in; a ring narrower than 20 units has none inside, so corners 2 units in
    // are tried next. A corner counts only strictly inside the outline: one that reaches the
    // far side of a narrow ring lies on its boundary, not inside.
    for (const int32_t distance : {10, 2}) {
        for (int32_t i = 0; i < outline->used; i += outline->vertex_size(i)) {
            const lPOINT p = offset_vertex_point(*outline, i, -distance);
            if (!p.is_invalid() && outline->strictly_contains_point(p.x, p.y) &&
                outside_every_hole(*this, p))
                return p;
        }
    }
    return outline->vertex_point(0);
}
