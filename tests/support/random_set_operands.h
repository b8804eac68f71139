#pragma once
// Seeded random operand pairs for the Boolean engine's cross-checks and benchmark: groups at a
// chosen scale (coordinates up to +/-1e8) made of boxes, circles, star-shaped polygons and
// stadiums (straight edges joined by arcs), many with holes (inside, concentric, or touching the
// outline at a point or along an edge), their corners mostly on a coarse grid so that shared
// vertices, collinear overlaps and coincident edges are common; the second operand is often the
// first one again, mirrored, or moved by a grid step.

#include "geometry/lPOLYGROUP.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

inline lPOLY random_ring_of(const std::vector<int32_t>& xy) {
    std::vector<lPOINT> pts;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        pts.push_back(lPOINT{xy[i], xy[i + 1]});
    return lPOLY(pts.data(), int(pts.size()));
}

inline lPOLY random_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return random_ring_of({x0, y0, x1, y0, x1, y1, x0, y1});
}

struct RandomShapes {
    std::mt19937_64 rng;
    int64_t scale = 1000;
    int64_t grid = 125;
    explicit RandomShapes(uint64_t seed) : rng(seed) {}

    int64_t uniform(int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    int32_t on_grid(int64_t lo, int64_t hi) {
        if (chance(0.3))
            return int32_t(uniform(lo, hi));
        return int32_t(grid * uniform(lo / grid, hi / grid));
    }

    // A stadium: two half circles joined by straight edges, counter-clockwise.
    lPOLY stadium(int32_t x0, int32_t x1, int32_t y, int32_t r) {
        const int32_t arc = ARC_VERTEX_ARC | ARC_VERTEX_CCW;
        const std::vector<int32_t> w = {
            x0, y - r, ARC_MARKER, x1, y, r, arc, x1, y - r, ARC_MARKER, x1, y, r, arc, x1 + r, y,
            x1, y + r, ARC_MARKER, x0, y, r, arc, x0, y + r, ARC_MARKER, x0, y, r, arc, x0 - r, y};
        lPOLY p;
        p.set_coords_checked(w.data(), int32_t(w.size()), "stadium");
        return p;
    }

    lPOLY shape(int32_t cx, int32_t cy, int32_t size) {
        switch (uniform(0, 3)) {
        case 0: {
            const int32_t w = std::max<int32_t>(1, on_grid(1, size)),
                          h = std::max<int32_t>(1, on_grid(1, size));
            return random_box(cx - w, cy - h, cx + w, cy + h);
        }
        case 1:
            return lPOLY::from_circle(cx, cy, std::max<int32_t>(2, on_grid(1, size)));
        case 2: {
            const int n = int(uniform(3, 8));
            std::vector<double> angles;
            for (int k = 0; k < n; ++k)
                angles.push_back(std::uniform_real_distribution<double>(0, 2 * M_PI)(rng));
            std::sort(angles.begin(), angles.end());
            std::vector<int32_t> xy;
            for (double t : angles) {
                const double r = double(std::max<int32_t>(2, on_grid(size / 4, size)));
                xy.push_back(int32_t(std::lround(cx + r * std::cos(t))));
                xy.push_back(int32_t(std::lround(cy + r * std::sin(t))));
            }
            lPOLY p = random_ring_of(xy);
            if (p.count >= 3 && std::abs(p.area()) > 0)
                return p;
            return random_box(cx - size, cy - size, cx + size, cy + size);
        }
        default: {
            const int32_t r = std::max<int32_t>(2, on_grid(1, size / 2));
            const int32_t half = on_grid(0, size);
            return stadium(cx - half, cx + half, cy, r);
        }
        }
    }

    std::unique_ptr<lPOLYGROUP> group() {
        const int32_t cx = on_grid(-scale / 2, scale / 2), cy = on_grid(-scale / 2, scale / 2);
        const int32_t size = int32_t(std::max<int64_t>(grid, uniform(grid, scale / 2)));
        lPOLY outline = shape(cx, cy, size);
        auto g = std::make_unique<lPOLYGROUP>(outline);
        if (chance(0.4)) {
            // A hole well inside, or touching the outline: concentric, tangent inside, or a
            // box sharing part of an edge with a box outline.
            const lRECT& box = outline.box;
            const int32_t w = box.xmax - box.xmin, h = box.ymax - box.ymin;
            if (w > 8 && h > 8) {
                const int kind = int(uniform(0, 2));
                lPOLY hole;
                if (kind == 0)
                    hole = random_box(box.xmin + w / 4, box.ymin + h / 4, box.xmax - w / 4,
                                      box.ymax - h / 4);
                else if (kind == 1)
                    hole =
                        random_box(box.xmin, box.ymin + h / 4, box.xmin + w / 2, box.ymax - h / 4);
                else
                    hole =
                        lPOLY::from_circle(box.xmin + w / 2, box.ymin + h / 2, std::min(w, h) / 4);
                // Only holes that stay inside the outline (touching is allowed).
                bool inside = hole.count >= 3;
                for (int32_t i = 0; inside && i < hole.used; i += hole.vertex_size(i)) {
                    const lPOINT v = hole.vertex_point(i);
                    inside = outline.contains_point(v.x, v.y) != 0;
                }
                if (inside) {
                    // A hole sharing an edge with the outline meets it along that edge.
                    auto probe = std::make_unique<lPOLYGROUP>(outline);
                    probe->add_hole(new lPOLY(hole));
                    if (kind == 1 || !probe->has_crossings(true))
                        g = std::move(probe);
                }
            }
        }
        return g;
    }

    // The second operand: often the first one again, mirrored, or moved by the grid.
    std::unique_ptr<lPOLYGROUP> partner(const lPOLYGROUP& a) {
        const double p = std::uniform_real_distribution<double>(0, 1)(rng);
        if (p < 0.1)
            return std::make_unique<lPOLYGROUP>(a);
        if (p < 0.25) {
            auto g = std::make_unique<lPOLYGROUP>(a);
            const lPOINT shift{int32_t(grid * uniform(-2, 2)), int32_t(grid * uniform(-2, 2))};
            for (lPOLY* q = g->polygons; q; q = q->next)
                q->translate(shift);
            return g;
        }
        if (p < 0.35) {
            auto g = std::make_unique<lPOLYGROUP>(a);
            g->mirror(true);
            return g;
        }
        return group();
    }
};

// The pair of case n (its own seed; the scale cycles through 1e3, 1e5 and 1e8).
inline std::pair<std::unique_ptr<lPOLYGROUP>, std::unique_ptr<lPOLYGROUP>>
random_operand_pair(int n) {
    RandomShapes gen(0x5e70 + uint64_t(n));
    const int64_t scales[] = {1000, 100000, 100000000};
    gen.scale = scales[n % 3];
    gen.grid = std::max<int64_t>(1, gen.scale / 8);
    auto a = gen.group();
    auto b = gen.partner(*a);
    return {std::move(a), std::move(b)};
}
