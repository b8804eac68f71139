// Polygon transforms that rebuild a polygon edge by edge through a collector: the current
// coordinate transform applied to an lPOLY, and rotations of groups and chains of groups.

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/transform.h"

#include <cmath>

namespace {

constexpr double k_pi = 3.14159265358979323846;

} // namespace

// Maps the polygon edge by edge through the current global transform. The polygon itself is
// replaced only once the collector has delivered a result, so a false return leaves it as it was.
bool lPOLY::apply_transform(bool keep_orientation) {
    if (is_degenerate())
        return false;
    lPOLY_COLLECTOR c;
    c.start();
    c.set_open(is_open());
    const int32_t last = last_vertex_index();
    // A closed ring ends when the next index wraps to 0; an open path ends at its last vertex,
    // which no edge leaves.
    for (int32_t i = 0;;) {
        if (is_open() && i == last)
            break;
        lPOLY_EDGE e = get_edge(i);
        const bool arc = e.is_arc();
        const double before = arc ? e.sweep_angle() : 0.0;
        e.transform(keep_orientation);
        // A small arc that rounding turned inside out would sweep nearly a whole turn.
        const bool inverted =
            arc && e.is_arc() && before < k_pi / 2 && e.sweep_angle() > 1.5 * k_pi;
        if (!e.is_degenerate() && !inverted)
            c.add_edge(e);
        i = next_vertex_index(i);
        if (i == 0)
            break;
    }
    const uint32_t kept = flags & (POLY_NOT_OWNED | POLY_OPEN);
    lPOLY rebuilt;
    if (!c.get(rebuilt))
        return false;
    rebuilt.recount();
    rebuilt.fix_arc_records();
    // The list link and serial belong to this polygon's place in its group, so they are carried
    // across the move. Without that, a caller walking the list through next could lose the rest of
    // it.
    const lPOLY* saved_next = next;
    const uint32_t saved_serial = serial;
    *this = std::move(rebuilt);
    next = const_cast<lPOLY*>(saved_next);
    serial = saved_serial;
    flags = (flags & ~(POLY_NOT_OWNED | POLY_OPEN)) | (kept & POLY_OPEN);
    if (!keep_orientation)
        flags &= ~(POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
    return true;
}

void lPOLYGROUP::rotate(double degrees) {
    // A NaN angle compares unequal to 0, hence the separate test.
    if (degrees == 0.0 || std::isnan(degrees))
        return;
    TRANSFORM_STATE saved;
    // A result of 0 means whole turns, such as 360 or -720, which leave the points where they are.
    if (current_rotation.set_angle_and_apply(degrees) == 0)
        return;
    for (lPOLY* p = polygons; p; p = p->next)
        if (!p->is_degenerate())
            p->apply_transform(true);
    // Runs over degenerate polygons too, which the loop before skipped.
    for (lPOLY* p = polygons; p; p = p->next)
        p->normalize(4, 3);
}

// Uses whatever transform the caller has installed, where rotate() installs its own. Degenerate
// holes are removed last because the mapping and normalising of the outlines can produce them.
void lPOLYGROUP::apply_transform(bool keep_orientation) {
    for (lPOLY* p = polygons; p; p = p->next) {
        if (!p->is_degenerate())
            p->apply_transform(keep_orientation);
        p->normalize(4, 3);
    }
    remove_degenerate_holes();
}

void lPOLYGROUP_CHAIN::rotate(double degrees, bool rotate_boxes) {
    if (degrees == 0.0 || std::isnan(degrees) || !head)
        return;
    for (lPOLYGROUP* g = head; g; g = g->next) {
        if (!g->polygons) {
            continue;
        }
        // Taken before the rotation, as a rectangle polygon. With rotate_boxes the first polygon's
        // box becomes the extent of this turned rectangle, not the tight extent of the outline: a
        // round outline 100 wide turned by 45 degrees gets a box about 141 wide.
        lPOLY former_box(g->polygons->box);
        g->rotate(degrees);
        if (rotate_boxes && g->polygons) {
            former_box.rotate(degrees);
            g->polygons->box = former_box.box;
        }
    }
}
