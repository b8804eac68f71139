/*
 * Turns a board into a list of flat faces once, in the constructor, and projects that list for
 * whatever camera and window size it is given. The constructor takes centre and radius from the
 * board's bounds before adding faces, since faces are stored relative to that centre and the scale
 * divides by that radius. project and to_window use the same rotation, scale and pan, so a point
 * mapped by one lands on the faces returned by the other. The view's state lives in the caller's
 * camera, not in the scene.
 */
#include "viewer3d/SCENE_3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double k_pi = 3.14159265358979323846;

struct ROTATION {
    double m[3][3];
    VEC3 apply(const VEC3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
};

// Turn about z by yaw, then about x by pitch.
ROTATION rotation_of(const CAMERA_3D& c) {
    const double a = c.yaw * k_pi / 180, b = c.pitch * k_pi / 180;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // With yaw and pitch both 180, as bottom_view sets them, the diagonal is -1, 1, -1 and the
    // rest is 0: left and right swap, up stays up and the underside faces the viewer.
    return {{{ca, -sa, 0}, {cb * sa, cb * ca, -sb}, {sb * sa, sb * ca, cb}}};
}

// Pixels per millimetre. The radius is half the board's diagonal, so at zoom 1 the diagonal takes
// 90 % of the window's shorter side: radius 50 in 800 x 600 gives 0.45 * 600 / 50 = 5.4, and 100
// mm become 540 pixels. The lower limit of 1 keeps the scale above 0 for an empty window.
double fit_scale(double radius, int width, int height, double zoom) {
    return 0.45 * std::max(1, std::min(width, height)) / radius * zoom;
}

} // namespace

RGBA_3D layer_colour_3d(const char* name) {
    struct ENTRY {
        const char* name;
        RGBA_3D colour;
    };
    static const ENTRY table[] = {
        {"CP", {212, 170, 64, 255}},  // copper (gold finish)
        {"MS", {24, 112, 56, 225}},   // soldermask, a little translucent over copper
        {"SK", {242, 242, 236, 255}}, // silkscreen
        {"SP", {150, 152, 160, 255}}, // solder paste
        {"ST", {196, 200, 212, 110}}, // stencil sheet, see-through
    };
    // Two letters decide, so the upper and lower layer of a kind (CPU, CPL) share one colour.
    for (const ENTRY& e : table)
        if (std::strncmp(name, e.name, 2) == 0)
            return e.colour;
    return {178, 158, 96, 255}; // board body (glass epoxy)
}

void CAMERA_3D::rotate(double dyaw, double dpitch) {
    yaw = std::fmod(yaw + dyaw, 360.0);
    pitch = std::fmod(pitch + dpitch, 360.0);
}

void CAMERA_3D::zoom_at(double factor, double x, double y, int width, int height) {
    const double z = std::clamp(zoom * factor, 0.05, 500.0);
    // The factor really applied, after the clamp; with the requested one the picture would slide
    // at the zoom limits. Example: x = 500 in a window 800 wide with no pan is 100 from the
    // centre; doubling would move it to 200, so pan_x becomes -100 and it stays at 500.
    const double f = z / zoom;
    // The window point keeps its place: the offset from the window's centre scales with zoom.
    const double ox = x - width / 2.0 - pan_x, oy = y - height / 2.0 - pan_y;
    pan_x -= ox * (f - 1);
    pan_y -= oy * (f - 1);
    zoom = z;
}

SCENE_3D::SCENE_3D(const BOARD_3D& board) {
    // A board without any point keeps this unit box, which gives the scene a usable centre and
    // radius.
    double xmin = 0, ymin = 0, xmax = 1, ymax = 1;
    board.bounds(xmin, ymin, xmax, ymax);
    cx_ = (xmin + xmax) / 2;
    cy_ = (ymin + ymax) / 2;
    radius_ = std::max(1e-3, std::hypot(xmax - xmin, ymax - ymin) / 2);

    const double half = std::max(board.thickness, 1e-3) / 2;
    // Copper is far thinner than the body; the planes above it are kept a visible step apart
    // only for the stencil, which stands off the board.
    const double step = std::max(board.copper_thickness, half * 0.004);
    const LAYER_3D* body = board.layer("BOL");
    const LAYER_3D* upper = board.layer("BOLU");
    const LAYER_3D* lower = board.layer("BOLL");
    const RGBA_3D body_colour = layer_colour_3d("BOL");
    // The side files replace the body's triangles on their own face only; the walls of the edge
    // and holes still come from BOL over the full thickness.
    if (body) {
        add_plane(upper ? *upper : *body, half, body_colour);
        add_plane(lower ? *lower : *body, -half, body_colour);
        add_walls(*body, -half, half, false, body_colour);
    }
    // Blind vias reach from their side to the board's middle.
    if (upper)
        add_walls(*upper, 0, half, true, body_colour);
    if (lower)
        add_walls(*lower, -half, 0, true, body_colour);
    struct STACK {
        const char* name;
        double offset;
    };
    // Offsets count in steps from the board's face. With thickness 1.6 and copper 0.035, half is
    // 0.8 and step 0.035: copper lies at 0.835, soldermask at 0.87, silkscreen at 0.905, paste at
    // 0.9225, and the stencil at 0.8 + max(0.175, 0.16) = 0.975.
    const STACK stack[] = {{"CP", 1}, {"MS", 2}, {"SK", 3}, {"SP", 3.5}};
    for (int side = 0; side < 2; ++side) {
        const double sign = side == 0 ? 1 : -1;
        const char suffix = side == 0 ? 'U' : 'L';
        for (const STACK& s : stack) {
            const std::string name = std::string(s.name) + suffix;
            if (const LAYER_3D* l = board.layer(name.c_str()))
                add_plane(*l, sign * (half + s.offset * step), layer_colour_3d(name.c_str()));
        }
        const std::string stencil = std::string("ST") + suffix;
        if (const LAYER_3D* l = board.layer(stencil.c_str()))
            add_plane(*l, sign * (half + std::max(5 * step, half * 0.2)),
                      layer_colour_3d(stencil.c_str()));
    }
}

void SCENE_3D::add_plane(const LAYER_3D& layer, double z, const RGBA_3D& colour) {
    for (const TRIANGLE_2D& t : layer.triangles) {
        FACE f;
        for (int k = 0; k < 3; ++k)
            f.p[k] = {t.p[k].x - cx_, t.p[k].y - cy_, z};
        f.colour = colour;
        // The height before any turning; project orders the planes by it.
        f.level = z;
        faces_.push_back(f);
    }
}

void SCENE_3D::add_walls(const LAYER_3D& layer, double z0, double z1, bool vias_only,
                         const RGBA_3D& colour) {
    for (const LOOP_2D& loop : layer.loops) {
        if (vias_only && !loop.via)
            continue;
        const size_t n = loop.points.size();
        for (size_t i = 0; i < n; ++i) {
            const POINT_2D& a = loop.points[i];
            const POINT_2D& b = loop.points[(i + 1) % n];
            FACE f;
            f.count = 4;
            f.p[0] = {a.x - cx_, a.y - cy_, z0};
            f.p[1] = {b.x - cx_, b.y - cy_, z0};
            f.p[2] = {b.x - cx_, b.y - cy_, z1};
            f.p[3] = {a.x - cx_, a.y - cy_, z1};
            f.colour = colour;
            f.wall = true;
            faces_.push_back(f);
        }
        if (vias_only && n >= 3) {
            // The blind hole's floor in the board's middle, a fan over the drilled circle.
            const double floor = z0 == 0 ? z0 : z1;
            for (size_t i = 1; i + 1 < n; ++i) {
                FACE f;
                f.p[0] = {loop.points[0].x - cx_, loop.points[0].y - cy_, floor};
                f.p[1] = {loop.points[i].x - cx_, loop.points[i].y - cy_, floor};
                f.p[2] = {loop.points[i + 1].x - cx_, loop.points[i + 1].y - cy_, floor};
                f.colour = colour;
                // Counted as a wall so that it is sorted by depth among the hole's sides instead
                // of being painted with the layer planes.
                f.wall = true;
                faces_.push_back(f);
            }
        }
    }
}

void SCENE_3D::to_window(const CAMERA_3D& camera, int width, int height, double x, double y,
                         double z, double& wx, double& wy) const {
    const ROTATION r = rotation_of(camera);
    const double s = fit_scale(radius_, width, height, camera.zoom);
    const VEC3 v = r.apply({x - cx_, y - cy_, z});
    wx = width / 2.0 + camera.pan_x + s * v.x;
    wy = height / 2.0 + camera.pan_y - s * v.y;
}

std::vector<SCREEN_POLY> SCENE_3D::project(const CAMERA_3D& camera, int width, int height) const {
    const ROTATION r = rotation_of(camera);
    const double s = fit_scale(radius_, width, height, camera.zoom);
    const double ox = width / 2.0 + camera.pan_x, oy = height / 2.0 + camera.pan_y;
    // Which side of the board faces the viewer: the sign of the board normal's depth.
    const double near_sign = r.m[2][2] >= 0 ? 1 : -1;
    VEC3 light = {-0.35, 0.45, 0.82};
    const double ll = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    light = {light.x / ll, light.y / ll, light.z / ll};

    struct ORDERED {
        int group;  // 0 far planes, 1 walls, 2 near planes
        double key; // within the group, smaller first
        size_t face;
    };
    std::vector<ORDERED> order;
    order.reserve(faces_.size());
    for (size_t i = 0; i < faces_.size(); ++i) {
        const FACE& f = faces_[i];
        if (f.wall) {
            double depth = 0;
            for (int k = 0; k < f.count; ++k)
                depth += r.apply(f.p[k]).z;
            order.push_back({1, depth / f.count, i});
        } else {
            // Positive on the side facing the viewer. Seen from above, lower copper at -0.835 goes
            // to group 0 ahead of the body's lower face at -0.8, and upper copper at 0.835 to
            // group 2; from below the signs and the groups swap.
            const double h = f.level * near_sign;
            order.push_back({h < 0 ? 0 : 2, h, i});
        }
    }
    // Stable, so faces with equal keys, such as the triangles of one plane, keep the order in
    // which the constructor added them.
    std::stable_sort(order.begin(), order.end(), [](const ORDERED& a, const ORDERED& b) {
        return a.group != b.group ? a.group < b.group : a.key < b.key;
    });

    std::vector<SCREEN_POLY> out;
    out.reserve(order.size());
    for (const ORDERED& o : order) {
        const FACE& f = faces_[o.face];
        SCREEN_POLY p;
        p.count = f.count;
        VEC3 v[4];
        for (int k = 0; k < f.count; ++k) {
            v[k] = r.apply(f.p[k]);
            p.x[k] = ox + s * v[k].x;
            p.y[k] = oy - s * v[k].y;
        }
        // Flat shading: the face's normal against the light, both sides lit alike.
        const VEC3 a = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
        const VEC3 b = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
        VEC3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        double shade = 1;
        // A face whose first three corners lie on one line has no normal to divide by and keeps
        // its full colour.
        if (nl > 0) {
            const double d = std::fabs((n.x * light.x + n.y * light.y + n.z * light.z) / nl);
            // Runs from 0.45 for a face edge-on to the light up to 1, so the scaled colour parts
            // still fit in a byte.
            shade = 0.45 + 0.55 * d;
        }
        p.colour = f.colour;
        p.colour.r = std::uint8_t(std::lround(f.colour.r * shade));
        p.colour.g = std::uint8_t(std::lround(f.colour.g * shade));
        p.colour.b = std::uint8_t(std::lround(f.colour.b * shade));
        out.push_back(p);
    }
    return out;
}
