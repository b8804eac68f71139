#include "view/ui/tracker_paths.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "view/RenderState.h"
#include "view/view_window_ops.h"

#include <cmath>

namespace {

constexpr double k_degrees = 57.29577951308232;

QPointF pixel(double x, double y) {
    // Through the view's mapping; its rounding is the same for every shape.
    const lPOINT p = db_to_screen(int32_t(std::lround(x)), int32_t(std::lround(y)));
    return QPointF(p.x, p.y);
}

// An arc about c of radius r from angle a0 (database angle, counter-clockwise from +x) through
// `sweep` radians (positive counter-clockwise). Database counter-clockwise stays
// counter-clockwise on screen because the view flips y once; Qt counts its angles the same way.
void add_arc(QPainterPath& path, lPOINT c, double r, double a0, double sweep) {
    const QPointF centre = pixel(c.x, c.y);
    const double rx = r * g_view_scale.sx, ry = r * g_view_scale.sy;
    const QRectF box(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
    path.arcTo(box, a0 * k_degrees, sweep * k_degrees);
}

double angle_of(lPOINT v) {
    return std::atan2(double(v.y), double(v.x));
}

// The clockwise sweep of an arc record (a full circle: a whole turn).
double clockwise_sweep(const lARC& arc) {
    if (arc.is_full_circle())
        return 2 * 3.14159265358979323846;
    double s = angle_of(arc.start) - angle_of(arc.end);
    while (s <= 0)
        s += 2 * 3.14159265358979323846;
    return s;
}

} // namespace

void add_poly_to_path(QPainterPath& path, const lPOLY& poly, lPOINT offset) {
    const EDGE_CHAIN chain(poly, true);
    bool first = true;
    for (const lPOLY_EDGE& e : chain.edges) {
        const lPOINT s = e.start_point() + offset, t = e.end_point() + offset;
        if (first) {
            path.moveTo(pixel(s.x, s.y));
            first = false;
        }
        if (!e.is_arc()) {
            path.lineTo(pixel(t.x, t.y));
            continue;
        }
        // The radius is the mean of the two radius vectors' lengths.
        const lPOINT c = e.centre + offset;
        const lPOINT rs = s - c, re = t - c;
        const double r = (std::hypot(double(rs.x), double(rs.y)) +
                          std::hypot(double(re.x), double(re.y))) / 2;
        double sweep = angle_of(re) - angle_of(rs);
        const double turn = 2 * 3.14159265358979323846;
        if (e.is_ccw()) {
            while (sweep <= 0)
                sweep += turn;
        } else {
            while (sweep >= 0)
                sweep -= turn;
        }
        if (s == t)
            sweep = e.is_ccw() ? turn : -turn;
        add_arc(path, c, r, angle_of(rs), sweep);
    }
    if (!first && !poly.is_open())
        path.closeSubpath();
}

QPainterPath group_chain_path(const lPOLYGROUP_CHAIN& chain, lPOINT offset) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->outline(); p; p = p->next)
            add_poly_to_path(path, *p, offset);
    return path;
}

QPainterPath tracker_shape_path(const TRACKER_SHAPE& shape) {
    QPainterPath path;
    switch (shape.kind) {
    case TRACKER_SHAPE::Line:
        path.moveTo(pixel(shape.ends.p1.x, shape.ends.p1.y));
        path.lineTo(pixel(shape.ends.p2.x, shape.ends.p2.y));
        break;
    case TRACKER_SHAPE::Box: {
        const QPointF a = pixel(shape.ends.p1.x, shape.ends.p1.y);
        const QPointF b = pixel(shape.ends.p2.x, shape.ends.p2.y);
        path.addRect(QRectF(a, b).normalized());
        break;
    }
    case TRACKER_SHAPE::Arc: {
        const lARC& a = shape.arc;
        const lPOINT s = a.start_abs();
        path.moveTo(pixel(s.x, s.y));
        add_arc(path, a.centre, a.radius, angle_of(a.start), -clockwise_sweep(a));
        break;
    }
    case TRACKER_SHAPE::Outline:
        if (shape.outline)
            path = group_chain_path(*shape.outline, shape.offset);
        break;
    case TRACKER_SHAPE::Marker: {
        const QPointF m = pixel(shape.ends.p1.x, shape.ends.p1.y);
        path.moveTo(m + QPointF(-4, -4));
        path.lineTo(m + QPointF(4, 4));
        path.moveTo(m + QPointF(-4, 4));
        path.lineTo(m + QPointF(4, -4));
        break;
    }
    }
    return path;
}
