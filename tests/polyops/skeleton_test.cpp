// Skeletons: the pruning of the graph step on hand-made axes (the rectangle skeleton pruned at
// L = 1000 and kept at L = 600, the single pass, a whole short chain, isolated points), the
// medial axis made even, end points and orientation angles, and the skeleton of every
// silkscreen stroke of a real board lying inside its outline with one end point per stroke end.

#include "polyops/skeleton.h"

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "support/geos_polygons.h"
#include "support/gerber_region_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const lRECT k_box{-100000, -100000, 100000, 100000};

// A rectangle's axis: a central segment whose ends each carry two branches of length 707 to
// the corners.
std::vector<END_PTS> rectangle_axis() {
    return {{0, 0, 500, 500},
            {0, 1000, 500, 500},
            {500, 500, 1500, 500},
            {1500, 500, 2000, 0},
            {1500, 500, 2000, 1000}};
}

std::vector<END_PTS> normalized(std::vector<END_PTS> v) {
    for (END_PTS& s : v)
        s.normalize();
    std::sort(v.begin(), v.end());
    return v;
}

TEST(SkeletonPruning, RectangleBranchesGoAtL1000) {
    const auto kept = skeleton_from_axis(normalized(rectangle_axis()), k_box, false, 500);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], (END_PTS{500, 500, 1500, 500}));
}

TEST(SkeletonPruning, NothingIsPrunedAtL600) {
    const auto kept = skeleton_from_axis(normalized(rectangle_axis()), k_box, false, 300);
    EXPECT_EQ(kept.size(), 5u);
}

TEST(SkeletonPruning, CompleteKeepsEverySegmentInTheGrownBox) {
    auto axis = normalized(rectangle_axis());
    axis.push_back({2000, 0, 2200, 0}); // its far end lies outside the box grown by 100
    const auto kept = skeleton_from_axis(axis, lRECT{0, 0, 2000, 1000}, true, 500);
    EXPECT_EQ(kept.size(), 5u);
}

TEST(SkeletonPruning, SinglePassLeavesNewDeadEnds) {
    // A junction at (0, 0) with two short branches (100) and a third (300) to a second junction
    // that carries two long branches. The short ones go; the junction keeps its degree, so the
    // branch of 300 that now ends there is not pruned again, though it is no longer than L.
    const std::vector<END_PTS> axis = normalized({{0, 0, -100, 0},
                                                  {0, 0, 0, -100},
                                                  {0, 0, 300, 0},
                                                  {300, 0, 9000, 3000},
                                                  {300, 0, 9000, -3000}});
    const auto kept = skeleton_from_axis(axis, k_box, false, 200);
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_TRUE(std::find(kept.begin(), kept.end(), END_PTS{0, 0, 300, 0}) != kept.end());
}

TEST(SkeletonPruning, OneShortChainGivesItsMiddleNotTheOrigin) {
    // The whole skeleton is one chain no longer than L: pruning takes it all; the pad lands at
    // the middle of the chain, never at the job origin.
    const std::vector<END_PTS> axis =
        normalized({{10000, 20000, 10400, 20000}, {10400, 20000, 10400, 20400}});
    const auto kept = skeleton_from_axis(axis, k_box, false, 1000);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].p1, kept[0].p2);
    EXPECT_EQ(kept[0].p1, (lPOINT{10400, 20000}));
}

TEST(SkeletonPruning, IsolatedPointsGiveTheMiddleOne) {
    const std::vector<END_PTS> axis = {END_PTS::from_point({0, 0}), END_PTS::from_point({10, 0}),
                                       END_PTS::from_point({20, 0})};
    const auto kept = skeleton_from_axis(axis, k_box, false, 100);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], END_PTS::from_point({10, 0}));
    EXPECT_TRUE(skeleton_from_axis({}, k_box, false, 100).empty());
}

TEST(Skeleton, MedialAxisCoordinatesAreEven) {
    lPOLYGROUP g(lPOLY(lRECT{0, 0, 2001, 1001}));
    const auto axis = collect_skeleton_segments(g);
    ASSERT_FALSE(axis.empty());
    for (const END_PTS& s : axis) {
        EXPECT_EQ(s.p1.x % 2, 0);
        EXPECT_EQ(s.p1.y % 2, 0);
        EXPECT_EQ(s.p2.x % 2, 0);
        EXPECT_EQ(s.p2.y % 2, 0);
        EXPECT_FALSE(s.p2 < s.p1);
    }
    // The rectangle's backbone at L = 1000.
    const auto backbone = skeleton_segments(g, false, 500);
    ASSERT_FALSE(backbone.empty());
    for (const END_PTS& s : backbone) {
        EXPECT_NEAR(s.p1.y, 500, 2);
        EXPECT_NEAR(s.p2.y, 500, 2);
    }
}

TEST(Skeleton, EndpointsOfARectangleAreItsCorners) {
    const auto ends = skeleton_endpoints(lPOLYGROUP(lPOLY(lRECT{0, 0, 2000, 1000})));
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end()));
    EXPECT_NEAR(ends[0].x, 0, 2);
    EXPECT_NEAR(ends[3].x, 2000, 2);
}

struct ANGLE_CASE {
    std::string name;
    std::vector<lPOINT> ring;
    double angle;
};

class OrientationAngle : public ::testing::TestWithParam<ANGLE_CASE> {};

TEST_P(OrientationAngle, FromTheLongestStraightEdge) {
    const ANGLE_CASE& c = GetParam();
    lPOLY p(c.ring.data(), int(c.ring.size()));
    EXPECT_DOUBLE_EQ(polygon_orientation_angle(p), c.angle);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, OrientationAngle,
    ::testing::Values(ANGLE_CASE{"Up", {{0, 0}, {0, 100}, {-3, 50}}, 90},
                      ANGLE_CASE{"Down", {{0, 0}, {0, -100}, {3, -50}}, -90},
                      ANGLE_CASE{"DownLeft", {{0, 0}, {-100, -100}, {-40, -60}}, 45},
                      ANGLE_CASE{"Shallow", {{0, 0}, {300, 100}, {0, 2}}, 18.435}),
    [](const auto& info) { return info.param.name; });

TEST(OrientationAngle, TinyEdgesTakeTheBackbone) {
    // A ring of edges no longer than 5: a thin horizontal sliver drawn in steps of 4.
    std::vector<lPOINT> pts;
    for (int x = 0; x <= 40; x += 4)
        pts.push_back({x, 0});
    for (int x = 40; x >= 0; x -= 4)
        pts.push_back({x, 3});
    lPOLY p(pts.data(), int(pts.size()));
    const double a = polygon_orientation_angle(p);
    EXPECT_TRUE(a == 0 || std::fabs(a) < 10) << a;
}

struct STROKE {
    std::unique_ptr<lPOLYGROUP> outline;
    int32_t radius;
    std::vector<lPOINT> ends; // the draw's two ends; none for a dot
};

// The draws of round apertures of a Gerber file as stroke outlines.
std::vector<STROKE> read_strokes(const std::string& path) {
    std::vector<STROKE> out;
    for (const ROUND_DRAW& d : read_round_draws(path)) {
        const int32_t r = d.width / 2;
        lPOLY p = stroke_outline(d.p1, d.p2, r);
        if (!p.is_degenerate())
            out.push_back({std::make_unique<lPOLYGROUP>(p), r,
                           d.p1 == d.p2 ? std::vector<lPOINT>{} : std::vector<lPOINT>{d.p1, d.p2}});
    }
    return out;
}

// The places where a set of segments ends: its points of degree 1, those within `near` of
// each other counted as one place (the flattened round cap of a stroke leaves a few short
// stubs about its centre).
std::vector<lPOINT> end_places(const std::vector<END_PTS>& segments, double near) {
    std::map<lPOINT, int> degree;
    for (const END_PTS& s : segments)
        if (s.p1 != s.p2) {
            ++degree[s.p1];
            ++degree[s.p2];
        }
    std::vector<lPOINT> places;
    for (const auto& [p, d] : degree) {
        if (d != 1)
            continue;
        const bool known = std::any_of(places.begin(), places.end(), [&](const lPOINT& q) {
            return std::hypot(double(q.x) - p.x, double(q.y) - p.y) <= near;
        });
        if (!known)
            places.push_back(p);
    }
    return places;
}

// The silkscreen strokes of a real board: the backbone (pruned at the stroke's width) lies
// inside the stroke's outline grown by 1 unit and ends once at each end of the stroke.
TEST(Skeleton, SilkscreenStrokesOfARealBoard) {
    GeosContext geos;
    GEOSContextHandle_t ctx = geos.ctx;
    const std::vector<STROKE> strokes =
        read_strokes(QUILLON_TESTDATA_DIR "/gerbv/example/orcad/rs232_cm.sst");
    ASSERT_GT(strokes.size(), 10u);
    int index = 0;
    for (const STROKE& stroke : strokes) {
        ++index;
        const std::vector<END_PTS> backbone =
            skeleton_segments(*stroke.outline, false, stroke.radius);
        ASSERT_FALSE(backbone.empty()) << index;
        GEOSGeometry* poly = geos_polygon(ctx, *stroke.outline);
        GEOSGeometry* grown = GEOSBuffer_r(ctx, poly, 1.0, 8);
        for (const END_PTS& s : backbone) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, 2, 2);
            GEOSCoordSeq_setXY_r(ctx, seq, 0, s.p1.x, s.p1.y);
            GEOSCoordSeq_setXY_r(ctx, seq, 1, s.p2.x, s.p2.y);
            GEOSGeometry* line = GEOSGeom_createLineString_r(ctx, seq);
            EXPECT_EQ(GEOSCovers_r(ctx, grown, line), 1) << "stroke " << index;
            GEOSGeom_destroy_r(ctx, line);
        }
        GEOSGeom_destroy_r(ctx, grown);
        GEOSGeom_destroy_r(ctx, poly);
        // One end place at each end of the draw, near the centre of its cap.
        const std::vector<lPOINT> places = end_places(backbone, stroke.radius);
        EXPECT_EQ(places.size(), stroke.ends.size()) << "stroke " << index;
        for (const lPOINT& end : stroke.ends)
            EXPECT_TRUE(std::any_of(places.begin(), places.end(),
                                    [&](const lPOINT& q) {
                                        return std::hypot(double(q.x) - end.x,
                                                          double(q.y) - end.y) <= stroke.radius;
                                    }))
                << "stroke " << index;
    }
}

} // namespace
