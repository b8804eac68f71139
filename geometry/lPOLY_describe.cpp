/*
 * Builds the text in one pass over the vertex array, stepping by each vertex's own size because
 * arc vertices take more words than straight ones. The summary line is always written for a
 * non-empty polygon, and detail decides whether the walk is skipped, stops after one edge or runs
 * to the end.
 */
#include "geometry/lPOLY_describe.h"

#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"

#include <cmath>

CString describe_lpoly(const lPOLY* poly, int detail) {
    if (!poly || !poly->coords || poly->count < 1)
        return "lPOLY is empty";
    const int edges = poly->count - (poly->is_open() ? 1 : 0);
    CString out;
    out.Format("%d edges. %s", edges,
               point_to_text(poly->box.xmin, poly->box.ymin, " ", false).GetString());
    CString head;
    head.Format("  (id=%u, size=%d) %s normalized=%d\n", poly->serial, poly->used,
                poly->orientation_name(), (poly->flags & POLY_NORMALIZED) ? 1 : 0);
    out += head;
    if (detail < 1)
        return out;
    const int32_t last = poly->last_vertex_index();
    for (int32_t i = 0; i < poly->used; i += poly->vertex_size(i)) {
        // The last vertex of an open polyline starts no edge, matching the count above.
        if (poly->is_open() && i == last)
            break;
        const lPOINT p = poly->vertex_point(i);
        CString line;
        line.Format(" (%d:%d %d", i, p.x, p.y);
        if (poly->is_arc_vertex(i)) {
            const lPOLY_EDGE e = poly->get_edge(i);
            // A factor of zero or less falls back to 1, which avoids dividing by zero and prints
            // the radius in database units.
            const double factor = g_user_unit_factor > 0 ? g_user_unit_factor : 1.0;
            CString arc;
            arc.Format(" C=%d %d r=%g f=%X Angle=%.1f %s", poly->coords[i + 1], poly->coords[i + 2],
                       poly->coords[i + 3] / factor, unsigned(poly->coords[i + 4]),
                       e.sweep_angle() * 180.0 / M_PI, e.is_ccw() ? "CCW" : "CW");
            line += arc;
        }
        out += line + ")\n";
        if (detail < 2)
            break;
    }
    return out;
}
