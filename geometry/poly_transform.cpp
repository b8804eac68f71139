/*
 * Maps arcs, edges, polygons and groups through an explicit affine transformation passed as an
 * argument. A group hands each polygon on, a polygon splits into a chain of edges, and each edge
 * is mapped and put back in the storage form it had. A lone arc has its own path, which swaps its
 * ends under a mirror where an edge toggles a direction flag.
 */
#include "geometry/poly_transform.h"

#include "geometry/EDGE_CHAIN.h"

#include <algorithm>
#include <utility>

// Compares the two products of the determinant. Negating x alone gives 0 > -1, so true; a
// determinant of zero counts as no mirror.
bool transform_mirrors(const TWO_D_TRANSFORMATION& t) {
    return t.m10 * t.m01 > t.m00 * t.m11;
}

// Arc ends are stored relative to the centre, so they are made absolute before mapping and
// relative again after it.
void TransformSegment(const TWO_D_TRANSFORMATION& t, lARC& arc) {
    lPOINT s = t.apply(arc.start + arc.centre);
    lPOINT e = t.apply(arc.end + arc.centre);
    lPOINT c = t.apply(arc.centre);
    arc.centre = c;
    arc.start = s - c;
    arc.end = e - c;
    arc.radius = arc.max_end_radius();
    if (arc.is_full_circle()) {
        arc = lARC::make_circle(c, arc.radius);
        return;
    }
    // The ends trade places so that the arc stays in clockwise storage.
    if (transform_mirrors(t))
        std::swap(arc.start, arc.end);
    arc.update_quadrants();
}

void TransformEdge(const TWO_D_TRANSFORMATION& t, lPOLY_EDGE& e) {
    if (!e.is_arc()) {
        e.start = t.apply(e.start);
        e.end = t.apply(e.end);
        return;
    }
    // Work in traversal form: the edge still runs from the image of its start to the image of
    // its end; only its sense flips under a mirror.
    const bool cw_form = e.in_cw_form();
    e.from_clockwise_form();
    // Read before mapping: afterwards, equal ends could also mean a short arc that rounding
    // collapsed.
    const bool circle = e.is_full_circle();
    const bool mirrored = transform_mirrors(t);
    lPOINT s = t.apply(e.start + e.centre);
    lPOINT en = t.apply(e.end + e.centre);
    lPOINT c = t.apply(e.centre);
    if (!circle && s == en) {
        e.start = e.end = s;
        e.flags &= ~(EDGE_ARC | EDGE_CCW | EDGE_CW_FORM);
        e.centre = {0, 0};
        e.radius = 0;
        e.quadrants = 0;
        return;
    }
    e.centre = c;
    e.start = s - c;
    e.end = en - c;
    if (mirrored)
        e.flags ^= EDGE_CCW;
    if (circle) {
        int32_t r = e.max_end_radius();
        uint32_t flags = e.flags;
        static_cast<lARC&>(e) = lARC::make_circle(c, r);
        // Assigning a fresh circle overwrites the arc part of the edge, so the flags, including a
        // sense just flipped, are put back.
        e.flags = flags;
    } else {
        e.complete_arc();
    }
    if (cw_form)
        e.to_clockwise_form();
}

void TransformPolygon(const TWO_D_TRANSFORMATION& t, lPOLY& poly) {
    EDGE_CHAIN chain(poly, false);
    for (lPOLY_EDGE& e : chain.edges)
        TransformEdge(t, e);
    poly.assign_edge_chain(chain);
    if (transform_mirrors(t))
        poly.flags &= ~(POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
}

bool TransformGroup(const TWO_D_TRANSFORMATION& t, lPOLYGROUP& group) {
    for (lPOLY* p = group.polygons; p; p = p->next)
        TransformPolygon(t, *p);
    group.orient(true);
    return group.normalize_protected();
}

std::function<void(lPOLY_EDGE&)> edge_transformer(const TWO_D_TRANSFORMATION& t) {
    // Captures the transformation by value, so the function may outlive the argument.
    return [t](lPOLY_EDGE& e) { TransformEdge(t, e); };
}

std::function<void(lPOLY&)> polygon_transformer(const TWO_D_TRANSFORMATION& t) {
    return [t](lPOLY& p) { TransformPolygon(t, p); };
}
