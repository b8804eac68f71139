/*
 * Replaces a straight draw with the hexagon that a rectangular aperture covers on its way. The
 * aperture is first reduced to a width, a height and a turn; its corners are then set about the
 * origin, swept along +x by the draw's length, and the result is turned to the draw's direction
 * and moved to the start point. Two cheaper tests answer from the aperture alone, before a draw is
 * known. No state is kept between calls.
 */
#include "gerber_nc_import/draw_to_polygon.h"

#include "database/APERTURE.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include <cmath>
#include <memory>

namespace {

// The rectangle a draw sweeps: width and height and its own turn (radians); false when the
// aperture has none.
bool swept_rectangle(const APERTURE& a, int32_t& w, int32_t& h, double& turn) {
    turn = 0;
    switch (a.shape) {
    case k_shape_square:
        w = h = a.x;
        return true;
    case k_shape_rectangle:
        w = a.x;
        h = a.y;
        return true;
    case k_shape_diamond:
        // X is the diamond's diagonal, so the side is X / 2 * sqrt(2): an X of 100 gives 50 *
        // 1.41421, rounded to 71, and the square is then turned by 45 degrees.
        w = h = int32_t(std::lround(a.x * 0.5 * 1.4142135623730951));
        turn = 0.7853981633974483;
        return true;
    case k_shape_custom: {
        lPOINT size;
        double degrees = 0;
        if (!a.macro_single_rectangle(size, degrees))
            return false;
        w = size.x;
        h = size.y;
        turn = degrees * 0.017453292519943295;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool draw_aperture_supported(const APERTURE& a) {
    if (a.rotation != 0.0)
        return false;
    switch (a.shape) {
    case k_shape_circle:
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_diamond:
    case k_shape_fill:
    case k_shape_undefined:
    case k_shape_drill:
        return true;
    case k_shape_custom: {
        lPOINT size;
        double degrees = 0;
        return a.macro_single_rectangle(size, degrees);
    }
    default:
        return false;
    }
}

// True is only a maybe: a custom shape passes without a look at its macro, and DrawToPolygon can
// still give null for it.
bool aperture_may_sweep(const APERTURE& a) {
    return a.rotation == 0.0 && (a.shape == k_shape_square || a.shape == k_shape_rectangle ||
                                 a.shape == k_shape_diamond || a.shape == k_shape_custom);
}

lPOLYGROUP* DrawToPolygon(lPOINT s, lPOINT e, const APERTURE& a, uint32_t import_kind) {
    // A rotated aperture or a shape with no rectangle to sweep stays as it is.
    if (a.rotation != 0.0)
        return nullptr;
    int32_t w = 0, h = 0;
    double a0 = 0;
    if (!swept_rectangle(a, w, h, a0))
        return nullptr;
    if ((a.shape == k_shape_square || a.shape == k_shape_rectangle) &&
        (import_kind == 0 || s.x == e.x || s.y == e.y))
        return nullptr;
    if (std::max(w, h) < 2)
        return nullptr;
    const double d = std::atan2(double(e.y) - s.y, double(e.x) - s.x);
    double t = a0;
    if (import_kind == 3) {
        t = a0 - d;
        // A rectangle looks the same after half a turn, so shifting by pi changes only which
        // corner is which.
        if (t > M_PI / 2)
            t -= M_PI;
        else if (t < -M_PI / 2)
            t += M_PI;
    }
    // The corners about the centre (halves towards zero), turned by t.
    const int32_t hw = w / 2, hh = h / 2;
    // Counter-clockwise from the top right. With an odd width of 5, hw is 2 and x runs from -2 to
    // 3, so the full width is kept.
    const lPOINT plain[4] = {{w - hw, h - hh}, {-hw, h - hh}, {-hw, -hh}, {w - hw, -hh}};
    const double c = std::cos(t), sn = std::sin(t);
    lPOINT corner[4];
    for (int k = 0; k < 4; ++k)
        corner[k] = {int32_t(std::lround(plain[k].x * c - plain[k].y * sn)),
                     int32_t(std::lround(plain[k].x * sn + plain[k].y * c))};
    const int32_t length =
        int32_t(std::lround(std::hypot(double(e.x) - s.x, double(e.y) - s.y)));
    // The top corner (the last of equals) starts the hexagon the rectangle sweeps along +x.
    int top = 0;
    // The walk is counter-clockwise, so top + 2 is the opposite, lowest corner. The hexagon goes
    // down one side of the start rectangle to it, crosses to the end rectangle and climbs back up
    // the other side.
    for (int k = 1; k < 4; ++k)
        if (corner[k].y >= corner[top].y)
            top = k;
    const lPOINT moved(length, 0);
    const lPOINT hexagon[6] = {corner[top],
                               corner[(top + 1) % 4],
                               corner[(top + 2) % 4],
                               corner[(top + 2) % 4] + moved,
                               corner[(top + 3) % 4] + moved,
                               corner[top] + moved};
    auto outline = std::make_unique<lPOLY>(hexagon, 6);
    if (outline->count < 3 || outline->is_degenerate())
        return nullptr;
    // The sweep still starts at the origin here, so it must be turned before it is moved to s.
    outline->rotate(d / 0.017453292519943295);
    outline->translate(s);
    if (outline->count < 3 || outline->is_degenerate())
        return nullptr;
    auto* group = new lPOLYGROUP();
    // The group takes over the outline, and the caller takes over the group.
    group->polygons = outline.release();
    return group;
}
