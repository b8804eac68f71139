#include "polyops/medial_axis.h"

#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/set_operations.h"

#include <cmath>
#include <new>
#include <utility>

namespace WMAT {

PolygonToWMAT::PolygonToWMAT(const lPOLYGROUP& group) : group_(group), poly_(group_.polygons) {}

bool PolygonToWMAT::next_edge(EDGE_RECORD& out) {
    while (poly_) {
        if (poly_->count >= 2 && index_ < poly_->used) {
            const lPOLY_EDGE e = poly_->get_edge(index_);
            index_ = poly_->next_vertex_index(index_);
            if (index_ == 0)
                index_ = poly_->used; // the ring is done
            lPOLY_EDGE t = e;
            t.from_clockwise_form();
            const lPOINT a = t.start_point(), b = t.end_point();
            out = EDGE_RECORD{double(a.x), double(a.y), double(b.x), double(b.y)};
            if (t.is_arc()) {
                out.cx = t.centre.x;
                out.cy = t.centre.y;
                out.orientation = t.is_ccw() ? 1 : -1;
            }
            if (a == b && !t.is_arc())
                continue;
            return true;
        }
        poly_ = poly_->next;
        index_ = 0;
    }
    return false;
}

} // namespace WMAT

namespace {

// The arc's centre on the perpendicular bisector of its chord, so that both ends lie on the
// circle the kit sees.
void centre_on_chord_bisector(WMAT::EDGE_RECORD& r) {
    const double mx = (r.sx + r.ex) / 2, my = (r.sy + r.ey) / 2;
    double nx = -(r.ey - r.sy), ny = r.ex - r.sx;
    const double len = std::hypot(nx, ny);
    if (len == 0)
        return;
    nx /= len;
    ny /= len;
    const double k = (r.cx - mx) * nx + (r.cy - my) * ny;
    r.cx = mx + k * nx;
    r.cy = my + k * ny;
}

void feed(VORONOI_KIT& kit, WMAT::IInput& source) {
    kit.reset();
    WMAT::EDGE_RECORD r;
    while (source.next_edge(r)) {
        if (r.orientation == 0) {
            kit.AddVoronoiSegment(r.sx, r.sy, r.ex, r.ey);
        } else {
            centre_on_chord_bisector(r);
            kit.AddVoronoiArc(r.sx, r.sy, r.ex, r.ey, r.cx, r.cy, r.orientation);
        }
    }
    kit.compute_diagram(1);
}

// Runs the step; on any failure the kit's data go first.
template <typename F> void with_kit(F&& step) {
    try {
        step();
    } catch (...) {
        g_voronoi_kit.release();
        throw;
    }
    g_voronoi_kit.release();
}

} // namespace

void compute_medial_axis(WMAT::IInput& source, double angle, double distance,
                         const MEDIAL_AXIS_CALLBACK& callback) {
    with_kit([&] {
        feed(g_voronoi_kit, source);
        g_voronoi_kit.medial_axis(angle, distance, callback);
    });
}

void largest_inscribed_circle_raw(WMAT::IInput& source, double& cx, double& cy, double& radius) {
    with_kit([&] {
        feed(g_voronoi_kit, source);
        g_voronoi_kit.inscribed_circle(cx, cy, radius);
    });
}

INSCRIBED_CIRCLE largest_inscribed_circle(const lPOLYGROUP& group) {
    INSCRIBED_CIRCLE out;
    if (group.is_empty())
        return out;
    lPOLYGROUP copy(group);
    copy.orient(true);
    // Rings that touch or overlap themselves (keyholes, cut-in lines) are taken apart by the
    // Boolean engine first: the diagram needs sites that meet only at their ends.
    lPOLYGROUP_CHAIN clean;
    clean_group_positive(copy, clean);
    lPOLYGROUP all;
    lPOLY** tail = &all.polygons;
    for (lPOLYGROUP* g = clean.head; g; g = g->next) {
        *tail = g->polygons;
        g->polygons = nullptr;
        while (*tail)
            tail = &(*tail)->next;
    }
    if (!all.polygons)
        return out;
    WMAT::PolygonToWMAT source(all);
    double cx = 0, cy = 0;
    largest_inscribed_circle_raw(source, cx, cy, out.radius);
    out.centre = lPOINT{int32_t(std::llround(cx)), int32_t(std::llround(cy))};
    return out;
}

double inscribed_radius(const lPOLY* poly) {
    if (!poly || poly->is_degenerate())
        return 0;
    return largest_inscribed_circle(lPOLYGROUP(*poly)).radius;
}

double inscribed_area_ratio(const lPOLY& poly) {
    const double area = std::fabs(poly.area());
    if (area == 0)
        return 0;
    const double r = inscribed_radius(&poly);
    return 3.14159265358979323846 * r * r / area;
}
