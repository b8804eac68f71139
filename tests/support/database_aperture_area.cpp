/*
 * Estimates the area a primitive list covers by testing the centres of an n by n grid laid over
 * the list's bounding box. For each centre, sampled_list_area goes through the records in list
 * order and asks record_covers about each; the last record that covers the point decides by its
 * polarity whether it counts. The distance and polygon helpers work in doubles on the records'
 * integer body words.
 */
#include "database_aperture_env.h"

#include <cmath>
#include <vector>

namespace {

// The length of (dx, dy): the sampled coordinates are far from overflow, where std::hypot spends
// most of its time.
double record_distance(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

double seg_distance(double px, double py, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    // A segment of zero length gets t = 0, so the distance is taken to its first point and nothing
    // is divided by zero.
    double t = len2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return record_distance(px - (x1 + t * dx), py - (y1 + t * dy));
}

bool in_polygon(double px, double py, const int32_t* xy, int n) {
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // Only edges with ends on different sides of py get to the division, so horizontal ones
        // never divide by zero.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

} // namespace

bool record_covers(const PRIM_TYPE* r, double px, double py) {
    const int32_t* b = r->body();
    switch (r->type) {
    case k_prim_circle:
        return record_distance(px - b[1], py - b[2]) <= b[0] / 2.0;
    case k_prim_rect:
        return std::fabs(px - b[2]) <= b[0] / 2.0 && std::fabs(py - b[3]) <= b[1] / 2.0;
    case k_prim_line_round:
        return seg_distance(px, py, b[1], b[2], b[3], b[4]) <= b[0] / 2.0;
    case k_prim_line_square: {
        const double dx = b[3] - b[1], dy = b[4] - b[2];
        const double len = record_distance(dx, dy);
        if (len == 0)
            return std::fabs(px - b[1]) <= b[0] / 2.0 && std::fabs(py - b[2]) <= b[0] / 2.0;
        const double ux = dx / len, uy = dy / len;
        // t runs along the line and s across it: for (0,0) to (10,0) of width 4, the point (3,1)
        // gives t = 3 and s = 1, which is covered.
        const double t = (px - b[1]) * ux + (py - b[2]) * uy;
        const double s = -(px - b[1]) * uy + (py - b[2]) * ux;
        return t >= 0 && t <= len && std::fabs(s) <= b[0] / 2.0;
    }
    case k_prim_ring: {
        const double d = record_distance(px - b[2], py - b[3]);
        return d <= b[0] / 2.0 && d >= b[1] / 2.0;
    }
    case k_prim_outline:
    case k_prim_outline2:
        return in_polygon(px, py, b, r->vertices);
    case k_prim_arc:
    case k_prim_arc2:
        return std::fabs(record_distance(px - b[5], py - b[6]) - b[7]) <= b[0] / 2.0;
    default:
        return false;
    }
}

double sampled_list_area(const PRIM_LIST_HEADER* list, int n) {
    lRECT box;
    all_bounding_box(list, box);
    if (box.is_inverted())
        return 0;
    std::vector<const PRIM_TYPE*> records;
    for_each_primitive_fn(list, [&](const PRIM_TYPE* r) {
        records.push_back(r);
        return true;
    });
    const double w = double(box.xmax) - box.xmin, h = double(box.ymax) - box.ymin;
    const double cw = w / n, ch = h / n;
    long hits = 0;
    for (int i = 0; i < n; ++i) {
        const double px = box.xmin + (i + 0.5) * cw;
        for (int j = 0; j < n; ++j) {
            const double py = box.ymin + (j + 0.5) * ch;
            bool on = false;
            for (const PRIM_TYPE* r : records)
                if (record_covers(r, px, py))
                    on = r->polarity != 0;
            hits += on;
        }
    }
    // Each hit stands for one cell: a 400 by 300 box with n = 600 adds 1/3 per hit.
    return hits * cw * ch;
}
