// Segment outline polygons: flat, square and round ends.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct EndCase {
    const char* name;
    int style;
    std::vector<lPOINT> vertices;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class SegmentOutlineEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(SegmentOutlineEnds, Vertices) {
    const lPOLY p(END_PTS({0, 0}, {100, 0}), 20, GetParam().style);
    std::vector<lPOINT> got;
    p.for_each_vertex([&](lPOINT v) { got.push_back(v); });
    EXPECT_EQ(got, GetParam().vertices);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentOutlineEnds,
    ::testing::Values(EndCase{"Flat", 0, {{0, -10}, {100, -10}, {100, 10}, {0, 10}}},
                      EndCase{"Square", 2, {{-10, -10}, {110, -10}, {110, 10}, {-10, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentOutline, RoundEndsAreHalfCircles) {
    const lPOLY p(END_PTS({0, 0}, {100, 0}), 20, 1);
    ASSERT_FALSE(p.is_degenerate());
    EXPECT_NEAR(std::fabs(p.area()), 100.0 * 20 + M_PI * 100, 1.0);
    EXPECT_EQ(p.box, (lRECT{-10, -10, 110, 10}));
    EDGE_CHAIN chain(p, true);
    int arcs = 0;
    for (const lPOLY_EDGE& e : chain.edges)
        if (e.is_arc()) {
            ++arcs;
            EXPECT_EQ(e.radius, 10);
            EXPECT_TRUE(e.centre == (lPOINT{0, 0}) || e.centre == (lPOINT{100, 0}));
        }
    EXPECT_EQ(arcs, 2);
}

struct RoundEndCase {
    const char* name;
    lPOINT p1, p2;
    int width;
};

void PrintTo(const RoundEndCase& c, std::ostream* os) {
    *os << c.name;
}

class SegmentOutlineRoundEnds : public ::testing::TestWithParam<RoundEndCase> {};

// The caps are the pen's circles: centred on the segment's ends, of radius width / 2, their ends
// whole points whose distance from the end rounds to that radius. A cap about a point moved off
// the end (or ending off its circle and refitted about a moved centre) lies up to a unit inside
// the pen's circle, and where a polyline turns, the next trace's cap about the same end is taken
// for the same circle by the union, which kept the inner one.
TEST_P(SegmentOutlineRoundEnds, CapsRunOnThePensCircles) {
    const RoundEndCase& c = GetParam();
    const lPOLY p(END_PTS(c.p1, c.p2), c.width, 1);
    ASSERT_FALSE(p.is_degenerate());
    const int32_t hw = c.width / 2;
    const EDGE_CHAIN chain(p, true);
    int arcs = 0;
    for (const lPOLY_EDGE& e : chain.edges) {
        if (!e.is_arc())
            continue;
        ++arcs;
        EXPECT_TRUE(e.centre == c.p1 || e.centre == c.p2)
            << "centre (" << e.centre.x << ", " << e.centre.y << ")";
        EXPECT_EQ(e.radius, hw);
        for (const lPOINT q : {e.start_point(), e.end_point()})
            EXPECT_EQ(std::llround(std::hypot(double(q.x) - e.centre.x, double(q.y) - e.centre.y)),
                      hw)
                << "(" << q.x << ", " << q.y << ") about (" << e.centre.x << ", " << e.centre.y
                << ")";
    }
    EXPECT_GE(arcs, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentOutlineRoundEnds,
    ::testing::Values(
        // arduino-uno.plc's outline traces: the 45-degree trace's length rounds up and its cap
        // was centred at (2007501, 2860101) with radius 3499; the other one's start cap was
        // refitted about (1675199, 1391901).
        RoundEndCase{"ArduinoOutlineDiagonal", {1999300, 2851900}, {2007500, 2860100}, 7000},
        RoundEndCase{"ArduinoOutlineSteep", {1675200, 1391900}, {1678500, 1385900}, 4000},
        RoundEndCase{"Horizontal", {0, 0}, {101, 0}, 20},
        RoundEndCase{"ShortAndOddWidth", {0, 0}, {7, 3}, 21},
        RoundEndCase{"Ekf2Wide", {30130000, 52310000}, {30200000, 52370000}, 60000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentOutline, WidthOfOneOrLessGivesNothing) {
    for (int style : {0, 1, 2})
        for (int w : {0, 1, -5}) {
            const lPOLY p(END_PTS({0, 0}, {100, 0}), w, style);
            EXPECT_EQ(p.count, 0) << style << " " << w;
        }
    EXPECT_EQ(lPOLY(END_PTS({0, 0}, {100, 0}), 20, 3).count, 0);
}

} // namespace
