// Segment-to-arc and arc-to-arc distances against dense sampling of the arcs: the sampled minimum
// is an upper bound a fraction of a unit above the true distance.

#include "geometry/distance.h"
#include "geometry/edge_distance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Draws reproducible random arcs and points: the same seed gives the same cases on a given
// standard library. Centres stay within 1000 of the origin on each axis and radii between 10 and
// 500.
class ArcMaker {
public:
    explicit ArcMaker(uint64_t seed) : rng_(seed) {}

    lPOINT point() { return {coord_(rng_), coord_(rng_)}; }

    // A clockwise arc whose integer ends lie on its integer circle (rounded).
    bool arc(lARC& a) {
        const int32_t r = radius_(rng_);
        const double a0 = angle_(rng_), sweep = sweep_(rng_);
        // The arc is reset first, so nothing from an earlier use survives. The two ends are stored
        // relative to the centre, not as absolute positions.
        a = lARC();
        a.centre = point();
        a.start = {round_to_int(r * std::cos(a0)), round_to_int(r * std::sin(a0))};
        a.end = {round_to_int(r * std::cos(a0 - sweep)), round_to_int(r * std::sin(a0 - sweep))};
        a.complete(false);
        // Rounding can leave the two ends at different radii, or on the same point for a sweep
        // near a full turn. The caller must skip the arc on false, because it has already been
        // overwritten.
        return a.radius_mismatch() == 0 && !a.is_full_circle();
    }

private:
    std::mt19937_64 rng_;
    std::uniform_int_distribution<int32_t> coord_{-1000, 1000}, radius_{10, 500};
    std::uniform_real_distribution<double> angle_{0, 6.283}, sweep_{0.1, 6.0};
};

std::vector<dPOINT> samples(const lARC& a, int n) {
    std::vector<dPOINT> pts;
    // The angle falls as k grows because the arcs run clockwise. Both ends are included, giving n
    // + 1 points.
    const double as = std::atan2(double(a.start.y), double(a.start.x)), sweep = a.sweep_angle();
    for (int k = 0; k <= n; ++k) {
        const double t = as - sweep * k / n;
        pts.emplace_back(a.centre.x + a.radius * std::cos(t), a.centre.y + a.radius * std::sin(t));
    }
    return pts;
}

TEST(EdgeDistanceProperty, SegmentToArc) {
    ArcMaker m(21);
    int measured = 0;
    for (int i = 0; i < 3000; ++i) {
        lARC a;
        if (!m.arc(a))
            continue;
        const END_PTS seg(m.point(), m.point());
        double oracle = INFINITY;
        for (const dPOINT& p : samples(a, 3000)) {
            // Only the arc is sampled. At radius 500 and sweep 6, 3000 steps lie about one unit
            // apart.
            const dPOINT c = closest_dpoint_on_segment(seg, p.x, p.y);
            oracle = std::min(oracle, std::hypot(c.x - p.x, c.y - p.y));
        }
        const uint32_t d = segment_arc_closest(seg, a);
        ASSERT_LE(std::fabs(double(d) - oracle), 1.0) << i;
        // The pair left by the call above is compared too, with a wider limit because both of its
        // points are rounded.
        ASSERT_LE(std::fabs(g_edge_pair.p1.distance(g_edge_pair.p2) - oracle), 2.0) << i;
        ++measured;
    }
    // Guards against a run in which nearly all arcs were skipped and nothing was tested.
    EXPECT_GT(measured, 1000);
}

TEST(EdgeDistanceProperty, ArcToArc) {
    ArcMaker m(22);
    int measured = 0;
    for (int i = 0; i < 400; ++i) {
        lARC a, b;
        if (!m.arc(a) || !m.arc(b))
            continue;
        // Coarser sampling than for segments, since all 501 x 501 pairs are compared.
        const std::vector<dPOINT> sa = samples(a, 500), sb = samples(b, 500);
        double oracle = INFINITY;
        for (const dPOINT& p : sa)
            for (const dPOINT& q : sb)
                oracle = std::min(oracle, std::hypot(p.x - q.x, p.y - q.y));
        const uint32_t d = arc_arc_closest(a, b);
        ASSERT_LE(std::fabs(double(d) - oracle), 1.5) << i;
        ++measured;
    }
    EXPECT_GT(measured, 100);
}

} // namespace
