// The edge-wise offset: joint kinds, corners that part and corners that cross, spikes and
// reversals, arcs that turn inside out, and the traced outlines of real boards staying |d| from
// their input.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "polyops/edgewise_offset.h"
#include "support/boolean_engine_guard.h"
#include "support/gerber_region_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

lPOLY polyline(std::initializer_list<lPOINT> pts, bool open) {
    const std::vector<lPOINT> v(pts);
    lPOLY p(v.data(), int(v.size()));
    if (open) {
        p.flags |= POLY_OPEN;
        p.recount();
    }
    return p;
}

lPOLY ccw_square(int32_t a) {
    lPOLY p(lRECT{0, 0, a, a});
    p.orient(false);
    return p;
}

int arc_edges(const lPOLY& p) {
    int n = 0;
    EDGE_CHAIN chain(p, true);
    for (const lPOLY_EDGE& e : chain.edges)
        n += e.is_arc() ? 1 : 0;
    return n;
}

lPOLY_EDGE seg(lPOINT a, lPOINT b) {
    lPOLY_EDGE e;
    e.start = a;
    e.end = b;
    return e;
}

struct KindCase {
    const char* name;
    lPOLY_EDGE a, b;
    bool side;
    int kind;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class JointKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(JointKinds, Kind) {
    double angle = 0;
    EXPECT_EQ(joint_kind(GetParam().a, GetParam().b, GetParam().side, angle), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JointKinds,
    ::testing::Values(
        // A left turn: moving right, the moved edges part; moving left, they cross.
        KindCase{"LeftTurnMovedRight", seg({0, 0}, {100, 0}), seg({100, 0}, {100, 100}), true, 1},
        KindCase{"LeftTurnMovedLeft", seg({0, 0}, {100, 0}), seg({100, 0}, {100, 100}), false, 2},
        KindCase{"RightTurnMovedRight", seg({0, 0}, {100, 0}), seg({100, 0}, {100, -100}), true, 2},
        KindCase{"WithinOneDegree", seg({0, 0}, {1000, 0}), seg({1000, 0}, {2000, 10}), true, 0},
        KindCase{"Reversal", seg({0, 0}, {1000, 0}), seg({1000, 0}, {0, 0}), true, 0},
        KindCase{"NotJoined", seg({0, 0}, {100, 0}), seg({101, 0}, {100, 100}), true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SquareCase {
    const char* name;
    int32_t d;
    bool round;
    uint32_t limit;
    double perimeter;
    int arcs;
};

void PrintTo(const SquareCase& c, std::ostream* os) {
    *os << c.name;
}

class SquareEdgewise : public ::testing::TestWithParam<SquareCase> {};

TEST_P(SquareEdgewise, Perimeter) {
    const SquareCase& c = GetParam();
    lPOLY p = ccw_square(1000);
    p.offset_edgewise(c.d, c.round, c.limit);
    EXPECT_NEAR(p.perimeter(), c.perimeter, 1.0);
    EXPECT_EQ(arc_edges(p), c.arcs);
    EXPECT_FALSE(p.is_open());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareEdgewise,
    ::testing::Values(SquareCase{"OuterCornersSharp", 100, false, 0xFFFFFFFFu, 4 * 1200.0, 0},
                      SquareCase{"OuterCornersRoundBeyondTheLimit", 100, true, 50,
                                 4 * 1000 + 2 * PI * 100, 4},
                      SquareCase{"OuterCornersSharpWithinTheLimit", 100, true, 100, 4 * 1200.0, 0},
                      SquareCase{"InwardCornersTrimmed", -100, true, 0, 4 * 800.0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EdgewiseOffset, SpikeAlwaysGetsAJointArc) {
    lPOLY p = polyline({{0, 0}, {1000, 0}, {0, 20}}, true);
    p.offset_edgewise(100, false, 0xFFFFFFFFu);
    EXPECT_TRUE(p.is_open());
    EXPECT_EQ(arc_edges(p), 1);
}

TEST(EdgewiseOffset, ReversalGetsAnArcAboutTheTip) {
    // Straight back along itself (to 500, so that the end is no closing duplicate), written
    // word by word: the collector would take the collinear points for a degenerate ring.
    lPOLY p(3);
    const int32_t words[] = {0, 0, 1000, 0, 500, 0};
    std::copy(std::begin(words), std::end(words), p.coords);
    p.flags |= POLY_OPEN;
    p.recount();
    p.offset_edgewise(100, false, 0xFFFFFFFFu);
    ASSERT_EQ(arc_edges(p), 1);
    EDGE_CHAIN chain(p, true);
    for (lPOLY_EDGE e : chain.edges)
        if (e.is_arc()) {
            EXPECT_EQ(e.centre, (lPOINT{1000, 0}));
            EXPECT_EQ(e.radius, 100);
        }
}

TEST(EdgewiseOffset, NearlyStraightJointFormsNoArc) {
    lPOLY p = polyline({{0, 0}, {1000, 0}, {2000, 10}}, true);
    p.offset_edgewise(100, true, 0);
    EXPECT_EQ(arc_edges(p), 0);
    EXPECT_LE(p.count, 4);
}

TEST(EdgewiseOffset, ArcTurningInsideOutDisappears) {
    // An open polyline of one counter-clockwise half circle of radius 50: moved left by 80 its
    // radius would be negative.
    lPOLY_COLLECTOR c;
    c.start();
    lARC a;
    a.centre = {0, 0};
    a.start = {-50, 0};
    a.end = {50, 0};
    a.radius = 50;
    a.update_quadrants();
    const lPOINT s{50, 0};
    c.add_point(s);
    c.add_arc(a, 1);
    c.set_open(true);
    lPOLY p;
    ASSERT_TRUE(c.get(p));
    p.recount();
    p.offset_edgewise(-80, false, 0xFFFFFFFFu);
    EXPECT_LT(p.count, 2);
}

TEST(EdgewiseOffset, GroupChainGrowsAndShrinks) {
    EngineGuard engine;
    // Outlines run counter-clockwise: a positive distance (to the right) moves them outward.
    for (int32_t d : {100, -100}) {
        lPOLYGROUP_CHAIN chain;
        chain.assign_polygon(ccw_square(1000));
        chain.offset_edgewise(d);
        ASSERT_EQ(chain.count(), 1);
        EXPECT_NEAR(chain.area(), (1000.0 + 2 * d) * (1000.0 + 2 * d), 1.0) << d;
    }
}

// The closed rings traced from the draws and arcs of an outline file: each edge joined to the
// next one that starts (or, turned round, ends) within 2 units of where it ended.
std::vector<lPOLY> traced_outlines(const std::string& path) {
    CollectingSink sink;
    read_gerber_objects(path, sink);
    std::vector<lPOLY_EDGE> edges;
    for (const CollectedObject& o : sink.objects) {
        lPOLY_EDGE e;
        if (o.kind == 1) {
            e = seg(o.p1, o.p2);
        } else if (o.kind == 2) {
            static_cast<lARC&>(e) = o.arc;
            e.flags = EDGE_ARC; // lARC order: traversed clockwise
            if (o.arc.is_full_circle())
                continue;
        } else {
            continue;
        }
        if (!e.is_degenerate())
            edges.push_back(e);
    }
    auto near = [](lPOINT a, lPOINT b) {
        return std::abs(int64_t(a.x) - b.x) <= 2 && std::abs(int64_t(a.y) - b.y) <= 2;
    };
    std::vector<bool> used(edges.size());
    std::vector<lPOLY> rings;
    for (size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        EDGE_CHAIN chain;
        chain.edges.push_back(edges[first]);
        for (bool found = true; found;) {
            found = false;
            const lPOINT end = chain.edges.back().end_point();
            if (chain.size() > 2 && near(end, chain.edges.front().start_point()))
                break;
            for (size_t k = 0; k < edges.size() && !found; ++k) {
                if (used[k])
                    continue;
                lPOLY_EDGE e = edges[k];
                if (!near(e.start_point(), end)) {
                    e.reverse();
                    if (!near(e.start_point(), end))
                        continue;
                }
                e.move_end(0, end);
                chain.edges.push_back(e);
                used[k] = found = true;
            }
        }
        if (chain.size() < 3 ||
            !near(chain.edges.back().end_point(), chain.edges.front().start_point()))
            continue;
        chain.edges.back().move_end(1, chain.edges.front().start_point());
        lPOLY ring;
        ring.assign_edge_chain(chain);
        if (!ring.is_degenerate())
            rings.push_back(std::move(ring));
    }
    return rings;
}

// The traced outlines of the tracespace boards offset edge-wise stay |d| from the input away
// from corners: the midpoint of every straight edge of the result lies within 2 units of
// distance |d| from the input's boundary, unless it lies within 3 |d| of an input vertex. Most
// edges keep 1 unit; the chorded circles of mounting holes (turns of 4.5 degrees every 50,000
// units) move their meeting points along nearly parallel lines, where the rounding of the
// moved lines and of the distance adds up to 2. (An arc of the result keeps its input arc's
// centre; the files' arcs have ends at radii that differ by a unit or two.)
TEST(EdgewiseOffset, TracespaceOutlinesKeepTheirDistance) {
    const std::string root = std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/";
    int checked = 0;
    for (const char* file :
         {"arduino-uno/arduino-uno.gko", "8bit-mixtape/mixtape.gml", "core/core.MIL"}) {
        const std::string path = root + file;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        for (const lPOLY& ring : traced_outlines(path)) {
            for (int32_t d : {-2000, 2000}) {
                lPOLY moved = ring;
                moved.offset_edgewise(d, true, 0xFFFFFFFFu);
                ASSERT_GE(moved.count, 3) << file << " d " << d;
                moved.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
                    if (e.is_arc())
                        return;
                    const lPOINT m = e.mid_point();
                    bool near_corner = false;
                    ring.for_each_vertex([&](lPOINT v) {
                        near_corner |=
                            std::hypot(double(v.x) - m.x, double(v.y) - m.y) < 3.0 * std::abs(d);
                    });
                    if (!near_corner) {
                        EXPECT_NEAR(double(ring.distance_to_point(m.x, m.y)), std::abs(d), 2.0)
                            << file << " d " << d << " at " << m.x << "," << m.y;
                    }
                });
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 6);
}

TEST(EdgewiseOffset, DamagedArcRadiusIsTakenFromItsEnds) {
    // A vertex array whose arc stores radius 999,999,999 while its ends lie about 9e7 from its
    // centre: moved by that radius the arc would leave the coordinate range (at 2^31 - 1 its
    // ends overflowed, and splitting it at the axes negated -2^31; the array reader now refuses
    // that one).
    const int32_t words[] = {ARC_MARKER, 1,         -65536,    999999999, 1,         0,
                             -89643898,  49141318,  -42008576, -70574340, -14324169};
    lPOLY p;
    p.set_coords_checked(words, int32_t(std::size(words)), "test");
    p.offset_edgewise(-25088, true, 100);
    ASSERT_GE(p.count, 3);
    EDGE_CHAIN out(p, false);
    for (const lPOLY_EDGE& e : out.edges) {
        EXPECT_LE(std::abs(e.start_point().x), 1000000000);
        EXPECT_LE(std::abs(e.start_point().y), 1000000000);
        if (e.is_arc())
            EXPECT_LE(std::llabs(int64_t(e.radius) - e.max_end_radius()), 1);
    }
}

struct OutOfRangeCase {
    const char* name;
    lPOLY ring;
    int32_t d;
};

void PrintTo(const OutOfRangeCase& c, std::ostream* os) {
    *os << c.name;
}

lPOLY circle_ring(int32_t r) {
    lPOLY p = lPOLY::from_circle(0, 0, r);
    p.orient(false);
    return p;
}

class EdgewiseOutOfRange : public ::testing::TestWithParam<OutOfRangeCase> {};

TEST_P(EdgewiseOutOfRange, RefusedAndLeftAsItWas) {
    lPOLY p = GetParam().ring;
    const lPOLY before = p;
    try {
        p.offset_edgewise(GetParam().d, true, 100);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("beyond the coordinate range"), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(p == before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EdgewiseOutOfRange,
    ::testing::Values(
        // Counter-clockwise: to the right is outward.
        OutOfRangeCase{"CircleGrownPastTheRange", circle_ring(900000000), 200000000},
        OutOfRangeCase{"SquareGrownPastTheRange", ccw_square(999000000), 2000000},
        OutOfRangeCase{"SquareMovedByMoreThanTheRange", ccw_square(1000), -2100000000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
