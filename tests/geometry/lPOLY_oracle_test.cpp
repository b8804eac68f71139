// Measures of random polygons with arcs checked against Boost.Geometry on densified outlines,
// and properties of normalisation on random noisy rings.

#include "geometry/lPOLY.h"
#include "geometry/lPOLY_COLLECTOR.h"

#include <boost/geometry.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace bg = boost::geometry;

namespace {

using BPoint = bg::model::d2::point_xy<double>;
using BRing = bg::model::ring<BPoint, false /* counter-clockwise */, true /* closed */>;

constexpr double PI = 3.14159265358979323846;

// An arc from absolute start s to end e about centre c, traversed counter-clockwise or not, in
// the collector's clockwise storage.
lARC make_arc(lPOINT s, lPOINT e, lPOINT c, bool ccw) {
    lARC a;
    a.centre = c;
    a.start = (ccw ? e : s) - c;
    a.end = (ccw ? s : e) - c;
    a.radius = int32_t(vector_length(a.start));
    a.update_quadrants();
    if (ccw)
        a.quadrants |= ARC_FROM_CCW;
    return a;
}

// A rectangle whose corners are random: sharp, rounded (convex quarter arc) or notched (concave
// quarter arc centred on the corner). Corner arcs end on axis points, so they are exact.
lPOLY random_rounded_rect(std::mt19937& rng, bool reverse) {
    std::uniform_int_distribution<int32_t> pos(-5000000, 5000000), size(1000000, 4000000);
    int32_t x0 = pos(rng), y0 = pos(rng);
    int32_t x1 = x0 + size(rng), y1 = y0 + size(rng);
    std::uniform_int_distribution<int32_t> rad(1, 400000), kind(0, 2);
    // Corners counter-clockwise from the bottom right; (in, out) directions of the path.
    const lPOINT corner[4] = {{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    const lPOINT in_dir[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    lPOLY_COLLECTOR c;
    c.start();
    for (int k = 0; k < 4; ++k) {
        lPOINT v = corner[k], din = in_dir[k], dout = in_dir[(k + 1) % 4];
        int t = kind(rng);
        if (t == 0) {
            c.add_point(v);
            continue;
        }
        int32_t r = rad(rng);
        lPOINT s = v - lPOINT{din.x * r, din.y * r};
        lPOINT e = v + lPOINT{dout.x * r, dout.y * r};
        if (t == 1) // rounded: centre inside, counter-clockwise
            c.add_arc(make_arc(s, e, s + lPOINT{dout.x * r, dout.y * r}, true), -1);
        else // notched: centre on the corner, clockwise
            c.add_arc(make_arc(s, e, v, false), -1);
    }
    lPOLY p;
    c.make_polygon(p);
    if (reverse)
        p.reverse();
    return p;
}

// A circle of random centre and radius, either sense.
lPOLY random_circle(std::mt19937& rng, bool reverse) {
    std::uniform_int_distribution<int32_t> pos(-5000000, 5000000), dia(100000, 6000000);
    lPOLY p(pos(rng), pos(rng), dia(rng));
    if (reverse)
        p.reverse();
    return p;
}

// A random star-shaped ring of straight edges.
lPOLY random_star(std::mt19937& rng, bool reverse) {
    std::uniform_int_distribution<int32_t> pos(-5000000, 5000000), n(5, 40);
    std::uniform_real_distribution<double> rr(300000, 3000000);
    lPOINT centre{pos(rng), pos(rng)};
    int count = n(rng);
    std::vector<lPOINT> pts;
    for (int i = 0; i < count; ++i) {
        double a = 2 * PI * i / count, r = rr(rng);
        pts.push_back(centre + lPOINT{int32_t(std::lround(r * std::cos(a))),
                                      int32_t(std::lround(r * std::sin(a)))});
    }
    lPOLY p(pts.data(), int(pts.size()));
    if (reverse)
        p.reverse();
    return p;
}

// The outline as a densely sampled ring (arcs at their stored radius).
BRing densify(const lPOLY& p) {
    BRing ring;
    for (int32_t i = 0;;) {
        lPOLY_EDGE e = p.get_edge(i);
        lPOINT s = e.start_point();
        if (!e.is_arc()) {
            ring.push_back(BPoint(s.x, s.y));
        } else {
            double a0 = std::atan2(double(e.start.y), double(e.start.x));
            double a1 = std::atan2(double(e.end.y), double(e.end.x));
            double sweep = a1 - a0;
            if (e.is_ccw() && sweep < 0)
                sweep += 2 * PI;
            if (!e.is_ccw() && sweep > 0)
                sweep -= 2 * PI;
            const int steps = 4096;
            ring.push_back(BPoint(s.x, s.y));
            for (int k = 1; k < steps; ++k) {
                double a = a0 + sweep * k / steps;
                ring.push_back(BPoint(e.centre.x + e.radius * std::cos(a),
                                      e.centre.y + e.radius * std::sin(a)));
            }
        }
        i = p.next_vertex_index(i);
        if (i == 0)
            break;
    }
    ring.push_back(ring.front());
    return ring;
}

using MAKER = lPOLY (*)(std::mt19937&, bool);

class Oracle : public ::testing::TestWithParam<std::pair<const char*, MAKER>> {};

TEST_P(Oracle, MeasuresAgreeWithDensifiedOutline) {
    std::mt19937 rng(1234);
    const MAKER make = GetParam().second;
    for (int trial = 0; trial < 60; ++trial) {
        lPOLY p = make(rng, trial % 2 == 1);
        ASSERT_FALSE(p.is_degenerate());
        BRing ring = densify(p);
        const double size = std::hypot(double(p.box.width()), double(p.box.height()));

        double area = bg::area(ring);
        EXPECT_NEAR(p.area(), area, 1e-6 * std::fabs(area)) << trial;
        EXPECT_EQ(p.is_clockwise(), area < 0) << trial;
        double per = bg::perimeter(ring);
        EXPECT_NEAR(p.perimeter(), per, 1e-6 * per) << trial;
        BPoint cen;
        bg::centroid(ring, cen);
        lPOINT c = p.centroid();
        EXPECT_NEAR(c.x, cen.x(), 1e-6 * size + 0.5) << trial;
        EXPECT_NEAR(c.y, cen.y(), 1e-6 * size + 0.5) << trial;

        // Containment of random points away from the boundary (within 1.0 counts as on it).
        std::uniform_int_distribution<int32_t> px(p.box.xmin - 1000, p.box.xmax + 1000);
        std::uniform_int_distribution<int32_t> py(p.box.ymin - 1000, p.box.ymax + 1000);
        BRing ccw_ring = ring;
        if (area < 0)
            bg::reverse(ccw_ring);
        for (int k = 0; k < 200; ++k) {
            BPoint q(px(rng), py(rng));
            if (bg::distance(q, bg::model::linestring<BPoint>(ring.begin(), ring.end())) < 1.5)
                continue;
            bool inside = bg::within(q, ccw_ring);
            EXPECT_EQ(p.contains_point(int32_t(q.x()), int32_t(q.y())), inside ? 1 : 0)
                << trial << " at " << q.x() << "," << q.y();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Oracle,
                         ::testing::Values(std::make_pair("rounded_rects", &random_rounded_rect),
                                           std::make_pair("circles", &random_circle),
                                           std::make_pair("stars", &random_star)),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(NormalizeProperties, IdempotentAndAreaWithinTolerance) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int32_t> jitter(-1, 1), coin(0, 5);
    for (int trial = 0; trial < 300; ++trial) {
        // A star ring with extra vertices: repeats, points a unit off an edge, tiny spikes.
        lPOLY base = random_star(rng, trial % 2 == 1);
        std::vector<int32_t> w;
        for (int32_t i = 0;;) {
            lPOINT a = base.vertex_point(i);
            int32_t n = base.next_vertex_index(i);
            lPOINT b = base.vertex_point(n);
            w.push_back(a.x);
            w.push_back(a.y);
            int t = coin(rng);
            if (t == 0) {
                w.push_back(a.x);
                w.push_back(a.y);
            } else if (t == 1) {
                lPOINT m = mid_point(a, b);
                w.push_back(m.x + jitter(rng));
                w.push_back(m.y + jitter(rng));
            } else if (t == 2) {
                w.push_back(a.x + jitter(rng));
                w.push_back(a.y + jitter(rng));
                w.push_back(a.x);
                w.push_back(a.y);
            }
            i = n;
            if (i == 0)
                break;
        }
        lPOLY p;
        p.set_coords_checked(w.data(), int32_t(w.size()), "test");
        const double before = p.area(), per = p.perimeter();
        p.normalize(4, 3);
        ASSERT_FALSE(p.is_degenerate());
        // Every removed vertex lay within 0.7 of the remaining outline.
        EXPECT_LE(std::fabs(p.area() - before), 0.7 * per) << trial;
        lPOLY once = p;
        EXPECT_FALSE(p.renormalize(3)) << trial;
        EXPECT_TRUE(p == once) << trial;
    }
}

} // namespace
