#pragma once
// Random polygons with arcs and holes for the geometry cross-checks. Every vertex lies exactly
// on a lattice circle (x^2 + y^2 = r^2 in integers), so every arc is exact: its stored centre,
// radius and ends describe the same circle for every library that reads it.

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

// The lattice points of the circle of radius r about the origin, sorted by angle.
inline std::vector<lPOINT> lattice_circle_points(int32_t r) {
    std::vector<lPOINT> out;
    for (int64_t x = -r; x <= r; ++x) {
        const int64_t yy = int64_t(r) * r - x * x;
        const int64_t y = int64_t(std::llround(std::sqrt(double(yy))));
        for (int64_t c : {y - 1, y, y + 1}) {
            if (c >= 0 && c * c == yy) {
                out.push_back({int32_t(x), int32_t(c)});
                if (c != 0)
                    out.push_back({int32_t(x), int32_t(-c)});
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    std::sort(out.begin(), out.end(), [](lPOINT a, lPOINT b) {
        return std::atan2(double(a.y), double(a.x)) < std::atan2(double(b.y), double(b.x));
    });
    return out;
}

// A counter-clockwise star-shaped ring about `centre` through lattice directions of the circle
// of radius `unit` (scaled by 1, 2 or 3): consecutive vertices on the same circle are joined,
// by chance, by the arc of that circle (never two arcs in a row). No angular gap exceeds 90
// degrees, so the disc of radius 0.7 unit about the centre lies inside.
inline lPOLY random_star_polygon(std::mt19937& rng, lPOINT centre, int32_t unit,
                                 const std::vector<lPOINT>& directions, bool with_arcs) {
    const size_t n = directions.size();
    std::vector<size_t> picked;
    std::uniform_int_distribution<int> keep(0, 2);
    for (size_t i = 0; i < n; ++i)
        if (keep(rng) == 0 || i % (n / 8) == 0)
            picked.push_back(i);
    std::uniform_int_distribution<int> level(1, 3), coin(0, 1);
    std::vector<int> levels(picked.size());
    for (int& l : levels)
        l = level(rng);
    lPOLY_COLLECTOR c;
    c.start();
    bool previous_arc = true; // (so that the closing edge never continues an arc either)
    for (size_t k = 0; k < picked.size(); ++k) {
        const size_t k2 = (k + 1) % picked.size();
        const lPOINT d = directions[picked[k]];
        const lPOINT p = centre + lPOINT{d.x * levels[k], d.y * levels[k]};
        c.add_point(p);
        // No two arcs in a row: the vertex array stays in its one canonical form (arcs cut
        // only at axis crossings), which joined-arc round trips reproduce word for word.
        const bool arc =
            with_arcs && !previous_arc && k2 != 0 && levels[k] == levels[k2] && coin(rng);
        previous_arc = arc;
        if (arc) {
            const lPOINT d2 = directions[picked[k2]];
            lARC a; // clockwise from the next vertex back to this one: traversed counter-clockwise
            a.centre = centre;
            a.start = lPOINT{d2.x * levels[k], d2.y * levels[k]};
            a.end = lPOINT{d.x * levels[k], d.y * levels[k]};
            a.radius = unit * levels[k];
            a.update_quadrants();
            c.add_arc(a, 1);
        }
    }
    lPOLY poly;
    c.get(poly);
    poly.recount();
    return poly;
}

// An outline of lattice radius 5525 (up to 3 x) about `centre` with up to `max_holes` holes
// of radius 65 (up to 3 x) on a grid well inside it, all with arcs by chance.
inline std::unique_ptr<lPOLYGROUP> random_group_with_holes(std::mt19937& rng, lPOINT centre,
                                                           int max_holes) {
    static const std::vector<lPOINT> big = lattice_circle_points(5525);
    static const std::vector<lPOINT> small = lattice_circle_points(65);
    auto group = std::make_unique<lPOLYGROUP>(random_star_polygon(rng, centre, 5525, big, true));
    std::uniform_int_distribution<int> pick(0, 1);
    int holes = 0;
    for (int gx = -2; gx <= 2 && holes < max_holes; ++gx) {
        for (int gy = -2; gy <= 2 && holes < max_holes; ++gy) {
            if (pick(rng) == 0)
                continue;
            const lPOINT hc = centre + lPOINT{gx * 700, gy * 700};
            group->add_hole(new lPOLY(random_star_polygon(rng, hc, 65, small, true)));
            ++holes;
        }
    }
    return group;
}
