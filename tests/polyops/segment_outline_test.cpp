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

TEST(SegmentOutline, WidthOfOneOrLessGivesNothing) {
    for (int style : {0, 1, 2})
        for (int w : {0, 1, -5}) {
            const lPOLY p(END_PTS({0, 0}, {100, 0}), w, style);
            EXPECT_EQ(p.count, 0) << style << " " << w;
        }
    EXPECT_EQ(lPOLY(END_PTS({0, 0}, {100, 0}), 20, 3).count, 0);
}

} // namespace
