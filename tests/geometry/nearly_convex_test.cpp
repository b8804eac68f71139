// lPOLY::is_nearly_convex: dents and inward arcs measured against the tolerance.

#include "geometry/lPOLY.h"
#include "geometry/lPOLY_COLLECTOR.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ConvexCase {
    const char* name;
    std::vector<lPOINT> points;
    // Tolerance handed to is_nearly_convex, in coordinate units.
    int32_t d;
    bool nearly_convex;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name instead of
// its raw bytes.
void PrintTo(const ConvexCase& c, std::ostream* os) {
    *os << c.name;
}

class NearlyConvex : public ::testing::TestWithParam<ConvexCase> {};

TEST_P(NearlyConvex, BothOrientations) {
    const ConvexCase& c = GetParam();
    // The same outline must get the same answer in either direction, so a dent cannot be judged by
    // turn sign alone without regard to orientation.
    for (bool clockwise : {false, true}) {
        lPOLY p(c.points.data(), int(c.points.size()));
        p.orient(clockwise);
        EXPECT_EQ(p.is_nearly_convex(c.d), c.nearly_convex) << (clockwise ? "cw" : "ccw");
    }
}

// The dents reach 1000 - 995 = 5 and 1000 - 950 = 50 below the top side, on either side of the
// tolerance 10. The names become part of the test names, so they must be unique and free of
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearlyConvex,
    ::testing::Values(ConvexCase{"Square", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 1, true},
                      ConvexCase{"ShallowDentWithinTolerance",
                                 {{0, 0}, {1000, 0}, {1000, 1000}, {500, 995}, {0, 1000}},
                                 10,
                                 true},
                      ConvexCase{"ShallowDentBeyondTolerance",
                                 {{0, 0}, {1000, 0}, {1000, 1000}, {500, 950}, {0, 1000}},
                                 10,
                                 false},
                      ConvexCase{
                          "LShape",
                          {{0, 0}, {3000, 0}, {3000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}},
                          10,
                          false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NearlyConvexArcs, InwardArcCountsByItsHeight) {
    // A square whose top side bulges inward by an arc of radius 5000 over a chord of 1000
    // (height about 25).
    lPOLY_COLLECTOR c;
    c.start();
    c.add_point({0, 0});
    c.add_point({1000, 0});
    c.add_point({1000, 1000});
    lARC a; // clockwise about (500, 5975) from (1000, 1000) to (0, 1000): bulging inward
    a.centre = {500, 5975};
    // Arc ends are stored relative to the centre, so the centre has to be set first.
    a.start = lPOINT{1000, 1000} - a.centre;
    a.end = lPOINT{0, 1000} - a.centre;
    a.radius = 5000;
    a.update_quadrants();
    c.add_arc(a, 0);
    lPOLY p;
    ASSERT_TRUE(c.get(p));
    p.recount();
    p.orient(false);
    // The arc's lowest point is at y = 5975 - 5000 = 975, a dent of 25 that lies between the two
    // tolerances.
    EXPECT_TRUE(p.is_nearly_convex(30));
    EXPECT_FALSE(p.is_nearly_convex(10));
}

} // namespace
