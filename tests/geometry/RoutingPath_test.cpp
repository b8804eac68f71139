/*
 * Exercises ROUTING_PATH, a path cut with a numbered tool: copying it, offsetting it to the left
 * or right of its direction, attaching lead-in and lead-out edges, moving, measuring and
 * simplifying it. The compensated path follows from the path, the tool and the flags, and is kept
 * as a cache that changes must either carry along or renew. Reversing or mirroring swaps left and
 * right, so the side has to be toggled for the tool to stay on the same side of the shape. Many
 * tests use a counter-clockwise square with its low corner at the origin, where left means inside.
 */
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/transform.h"
#include "support/boolean_engine_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

constexpr double PI = 3.14159265358979323846;

// Installs a tool table of diameter 10 * tool (tool 99: diameter 1) and 100 units per mil (snap
// tolerance 150) for the test's lifetime.
class RoutingPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both values are globals, so they are saved before being overwritten. TearDown puts back
        // these two and no other service entry; a test that changes another entry must restore it
        // itself.
        saved_ = g_routing_path_services.tool_diameter;
        saved_mil_ = g_db_units_per_mil;
        g_routing_path_services.tool_diameter = [](int32_t tool) {
            return tool == 99 ? 1 : 10 * tool;
        };
        g_db_units_per_mil = 100;
    }
    void TearDown() override {
        g_routing_path_services.tool_diameter = saved_;
        g_db_units_per_mil = saved_mil_;
    }

    // The milled region (enclosed_area) is united by the Boolean engine.
    EngineGuard engine_;

    // Counter-clockwise unless asked.
    static lPOLY square(int32_t a, bool clockwise = false) {
        lPOLY p(lRECT{0, 0, a, a});
        p.orient(clockwise);
        return p;
    }
    static lPOLY open_polyline(std::initializer_list<lPOINT> points) {
        const std::vector<lPOINT> v(points);
        lPOLY p(v.data(), int(v.size()));
        // The polyline is marked open before recount runs, so the recount sees it without a
        // closing edge.
        p.flags |= POLY_OPEN;
        p.recount();
        return p;
    }

private:
    int32_t (*saved_)(int32_t) = nullptr;
    double saved_mil_ = 0;
};

TEST_F(RoutingPathTest, CopiesAndAssignmentsKeepTheNet) {
    ROUTING_PATH a(square(1000), 3, 77, 0);
    a.net = 12;
    const ROUTING_PATH copy(a);
    EXPECT_EQ(copy.net, 12);
    // The third constructor argument ends up in spare and is copied with the record, although
    // equality ignores it.
    EXPECT_EQ(copy.spare, 77u);
    EXPECT_TRUE(copy == a);
    ROUTING_PATH assigned;
    assigned = a;
    EXPECT_EQ(assigned.net, 12);
    EXPECT_EQ(a.copy_without_cache().net, 12);
    EXPECT_EQ(a.copy_without_cache().cached_path(), nullptr);

    ROUTING_PATH moved(std::move(assigned));
    EXPECT_EQ(moved.net, 12);
    EXPECT_EQ(moved.path.count, 4);
    // A move leaves the source with an empty path, not with a second copy of the vertices.
    EXPECT_EQ(assigned.path.count, 0);
}

TEST_F(RoutingPathTest, DefaultRecord) {
    const ROUTING_PATH p;
    EXPECT_EQ(p.net, -64);
    EXPECT_EQ(p.lead.mode, 0);
    EXPECT_EQ(p.entry_direction, lPOINT(0, 0));
    // 200 is the fixed part of the size; vertices and a cached path are added on top of it.
    EXPECT_EQ(p.memory_size(), 200);
    EXPECT_EQ(p.compensation(), 0);
}

TEST_F(RoutingPathTest, Equality) {
    const ROUTING_PATH base(square(1000), 3, 0, k_rout_compensated);
    struct Case {
        const char* what;
        void (*change)(ROUTING_PATH&);
        bool equal;
    };
    // Each entry changes one thing on a fresh copy of base, so a failure points to a single field.
    // The base has no lead, which is why overlap and along do not count here, while the position
    // is compared with a tolerance of 0.001 even so.
    const Case cases[] = {
        {"net and spare word do not count",
         [](ROUTING_PATH& p) {
             p.net = 5;
             p.spare = 9;
         },
         true},
        {"tool", [](ROUTING_PATH& p) { p.tool = 4; }, false},
        {"flags", [](ROUTING_PATH& p) { p.compensation_flags |= k_rout_positive_side; }, false},
        {"lead mode", [](ROUTING_PATH& p) { p.lead.mode = 1; }, false},
        {"position within 0.001", [](ROUTING_PATH& p) { p.lead.position += 0.0009; }, true},
        {"position beyond 0.001", [](ROUTING_PATH& p) { p.lead.position += 0.002; }, false},
        {"overlap without a lead", [](ROUTING_PATH& p) { p.lead.overlap = 3; }, true},
        {"along without a lead", [](ROUTING_PATH& p) { p.lead.along = 3; }, true},
        {"path",
         [](ROUTING_PATH& p) {
             p.path.translate({1, 0});
         },
         false},
    };
    for (const Case& c : cases) {
        ROUTING_PATH other(base);
        c.change(other);
        EXPECT_EQ(other == base, c.equal) << c.what;
    }
    ROUTING_PATH a(base), b(base);
    // Both modes are set together, otherwise the differing mode alone would decide the comparison.
    // With a lead present even a difference of 1e-9 in left makes the records unequal.
    a.lead.mode = b.lead.mode = 1;
    EXPECT_TRUE(a == b);
    b.lead.left = 1e-9;
    EXPECT_FALSE(a == b) << "with a lead, left counts exactly";
}

TEST_F(RoutingPathTest, NamesAndSides) {
    ROUTING_PATH p(square(100), 1, 0, 0);
    EXPECT_STREQ(p.compensation_name(), "None");
    p.compensation_flags = k_rout_compensated;
    EXPECT_STREQ(p.compensation_name(), "Left");
    p.compensation_flags = k_rout_compensated | k_rout_positive_side;
    EXPECT_STREQ(p.compensation_name(), "Right");
    EXPECT_EQ(p.compensation(), 2);
    EXPECT_STREQ(p.orientation_name(), "CCW");
    p.path.reverse();
    // The reversal turns the ring round, and clearing the flag makes the orientation be worked out
    // from the vertices again instead of being taken from the remembered one.
    p.path.flags &= ~POLY_ORIENT_KNOWN;
    EXPECT_STREQ(p.orientation_name(), "CW");
    // An open path is reported as open whichever way its vertices run.
    p.path.flags |= POLY_OPEN;
    EXPECT_STREQ(p.orientation_name(), "Open");
}

TEST_F(RoutingPathTest, ToolDiameterComesFromTheSeam) {
    ROUTING_PATH p(square(100), 7, 0, 0);
    EXPECT_EQ(p.tool_diameter(), 70);
    // A missing tool table gives a diameter of 0 rather than an exception, unlike the offset and
    // crossing entries in the next test.
    g_routing_path_services.tool_diameter = nullptr;
    EXPECT_EQ(p.tool_diameter(), 0);
}

// The compensated path and the crossing test come through the path's seam: an empty entry
// fails the use that needs it, naming the seam and the entry, and leaves the path as it was.
TEST_F(RoutingPathTest, AnEmptySeamEntryFailsNamingIt) {
    // The whole table is saved because the fixture restores just the tool diameter, and later
    // tests need the other entries.
    const ROUTING_PATH_SERVICES saved = g_routing_path_services;
    g_routing_path_services.offset = nullptr;
    try {
        // The exception has to come out of the constructor itself: a compensated path asks for its
        // offset as it is built.
        ROUTING_PATH p(square(1000), 3, 0, k_rout_compensated);
        ADD_FAILURE() << "a compensated path was made without the offset";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "The seam ROUTING_PATH_SERVICES has no entry offset");
    }
    g_routing_path_services = saved;
    // Without compensation no offset is needed, so this path can be built and the missing crossing
    // test is met first in transform.
    ROUTING_PATH p(square(1000), 3, 0, 0);
    g_routing_path_services.ring_crosses_itself = nullptr;
    EXPECT_THROW(p.transform(true), std::logic_error);
    g_routing_path_services = saved;
    EXPECT_TRUE(p.path == square(1000));
    // The same call succeeds once the entry is back, which ties the failure above to the empty
    // entry.
    ASSERT_TRUE(p.transform(true));
}

TEST_F(RoutingPathTest, BoxGrowsByHalfTheToolAndMovesWithThePath) {
    ROUTING_PATH p(square(1000), 3, 0, 0); // diameter 30
    EXPECT_EQ(p.bounding_box(false), (lRECT{0, 0, 1000, 1000}));
    // Tool 3 has diameter 30, so the box grows by 15 on every side when the tool width is asked
    // for.
    EXPECT_EQ(p.bounding_box(true), (lRECT{-15, -15, 1015, 1015}));
    p.translate({100, -50});
    EXPECT_EQ(p.bounding_box(false), (lRECT{100, -50, 1100, 950}));
    // Four vertices at 8 bytes each bring the size to 232; an uncompensated path adds nothing for
    // a cache.
    EXPECT_EQ(p.memory_size(), 200 + 4 * 8);
}

TEST_F(RoutingPathTest, CacheIsCopiedDeeplyAndCounted) {
    ROUTING_PATH a(square(10000), 200, 0, k_rout_compensated); // diameter 2000, inside
    const lPOLY& comp = a.compensated_path();
    ASSERT_NE(a.cached_path(), nullptr);
    EXPECT_EQ(&comp, a.cached_path());
    // The path's used count is in units of 4 bytes. A cached path adds its own 44 bytes plus 4 for
    // each unit it uses.
    EXPECT_EQ(a.memory_size(), 200 + 4 * a.path.used + 44 + 4 * a.cached_path()->used);
    const ROUTING_PATH copy(a);
    ASSERT_NE(copy.cached_path(), nullptr);
    // The copy must own a separate polygon with equal content; a shared pointer would tie the
    // lifetime of one record's cache to the other.
    EXPECT_NE(copy.cached_path(), a.cached_path());
    EXPECT_TRUE(*copy.cached_path() == *a.cached_path());
    ROUTING_PATH assigned;
    assigned = a;
    ASSERT_NE(assigned.cached_path(), nullptr);
    // Assigning a record without a cache must also remove the one the target already holds, or it
    // would keep the offset of its former content.
    assigned = ROUTING_PATH(a.copy_without_cache());
    EXPECT_EQ(assigned.cached_path(), nullptr);
}

TEST_F(RoutingPathTest, SetCompensationReportsChangesAndKeepsTheCacheOtherwise) {
    ROUTING_PATH p(square(10000), 200, 0, 0);
    EXPECT_FALSE(p.set_compensation(0));
    EXPECT_TRUE(p.set_compensation(2));
    p.compensated_path();
    // The address is remembered to show that setting the same side again returns false and leaves
    // the very same polygon in place, with no new computation.
    const lPOLY* cache = p.cached_path();
    ASSERT_NE(cache, nullptr);
    EXPECT_FALSE(p.set_compensation(2));
    EXPECT_EQ(p.cached_path(), cache);
    EXPECT_TRUE(p.set_compensation(1));
    // Going from right (2) to left (1) keeps the compensated bit and clears the side bit.
    EXPECT_EQ(p.compensation_flags, k_rout_compensated);
    p.set_polyline_offset(true);
    EXPECT_TRUE(p.compensation_flags & k_rout_open_offsets);
    // Switching compensation off clears the polyline-offset flag as well, so the flags are plain 0
    // and the request for sharp corners must be made again afterwards.
    EXPECT_TRUE(p.set_compensation(0));
    EXPECT_EQ(p.compensation_flags, 0);
    // Compared by address: without compensation the method hands out the path itself, not a copy,
    // so a reference taken from it follows later changes to the path.
    EXPECT_EQ(&p.compensated_path(), &p.path);
}

TEST_F(RoutingPathTest, CompensatedSquare) {
    // Counter-clockwise, so the right side is outside: the corners become quarter circles.
    ROUTING_PATH right(square(10000), 200, 0, k_rout_compensated | k_rout_positive_side);
    // The straight parts keep their 40000 and four quarter circles of radius 1000 add one full
    // circle, about 6283.
    EXPECT_NEAR(right.compensated_path().perimeter(), 40000 + 2 * PI * 1000, 1.0);
    EXPECT_EQ(right.bounding_box(false), (lRECT{-1000, -1000, 11000, 11000}));
    // The tool's centre runs at -1000 and its edge reaches another 1000 further, hence -2000.
    EXPECT_EQ(right.bounding_box(true), (lRECT{-2000, -2000, 12000, 12000}));
    EXPECT_EQ(right.length(), right.compensated_path().perimeter());
    ROUTING_PATH left(square(10000), 200, 0, k_rout_compensated);
    // Inside, the square shrinks by 1000 on each side: 10000 - 2 * 1000 = 8000 per edge, with no
    // arcs at the corners.
    EXPECT_NEAR(left.compensated_path().perimeter(), 4 * 8000, 1.0);
    lPOLY comp = left.compensated_path();
    EXPECT_FALSE(comp.is_clockwise());
    // A clockwise path runs the other way: its left side is outside.
    ROUTING_PATH cw(square(10000, true), 200, 0, k_rout_compensated);
    EXPECT_NEAR(cw.compensated_path().perimeter(), 40000 + 2 * PI * 1000, 1.0);
    comp = cw.compensated_path();
    EXPECT_TRUE(comp.is_clockwise());
}

TEST_F(RoutingPathTest, ToolOfDiameterOneCutsThePathItself) {
    ROUTING_PATH p(square(10000), 99, 0, k_rout_compensated | k_rout_positive_side);
    // Half of diameter 1 is less than one unit, so no offset polygon is made. The chosen side
    // stays set, unlike when a tool does not fit.
    EXPECT_EQ(&p.compensated_path(), &p.path);
    EXPECT_EQ(p.compensation(), 2);
}

TEST_F(RoutingPathTest, ToolTooWideForTheShapeClearsTheCompensation) {
    ROUTING_PATH p(square(1000), 200, 0, k_rout_compensated); // inside, d = 1000
    // An inset of 1000 from both sides leaves nothing of a square of 1000. The path itself is used
    // instead and the compensation is reset to 0, so callers have to read the side again after
    // asking for the path.
    EXPECT_EQ(&p.compensated_path(), &p.path);
    EXPECT_EQ(p.compensation(), 0);
    EXPECT_EQ(p.cached_path(), nullptr);
}

TEST_F(RoutingPathTest, PathsThatCrossThemselvesOrAskForItAreOffsetAsPolylines) {
    // The first and third edges cross at (5000, 5000), so this ring has no single inside to offset
    // towards.
    const lPOINT bow[] = {{0, 0}, {10000, 10000}, {10000, 0}, {0, 10000}};
    ROUTING_PATH p(lPOLY(bow, 4), 20, 0, k_rout_compensated); // d = -100
    const lPOLY& comp = p.compensated_path();
    ASSERT_NE(p.cached_path(), nullptr);
    EXPECT_FALSE(comp.is_open());
    EXPECT_GE(comp.count, 4);
    EXPECT_EQ(p.compensation(), 1);

    // A square offset as a polyline with sharp corners.
    ROUTING_PATH q(square(10000), 20, 0, k_rout_compensated | k_rout_positive_side);
    EXPECT_NEAR(q.compensated_path().perimeter(), 40000 + 2 * PI * 100, 1.0);
    // The switch must discard the rounded offset measured just above. The sharp-cornered one has
    // edges of 10000 + 2 * 100 = 10200.
    q.set_polyline_offset(true);
    EXPECT_NEAR(q.compensated_path().perimeter(), 4 * 10200, 1.0);
    EXPECT_FALSE(q.compensated_path().is_open());
}

TEST_F(RoutingPathTest, CircleIsOffsetByRadius) {
    ROUTING_PATH p(lPOLY(0, 0, 20000), 200, 0, 0);
    // Outside is the left of a clockwise ring and the right of a counter-clockwise one, so the
    // side is chosen from the direction the circle was built with.
    p.set_compensation(p.path.is_clockwise() ? 1 : 2); // outside
    // The circle has radius 10000 and half the tool adds 1000.
    EXPECT_NEAR(p.length(), 2 * PI * 11000, 2.0);
    EXPECT_EQ(p.bounding_box(true), (lRECT{-12000, -12000, 12000, 12000}));
    // Inside the cut the tool leaves a disc of radius 10000.
    EXPECT_NEAR(p.enclosed_area(), PI * 1e8, 1e8 * 1e-3);
}

TEST_F(RoutingPathTest, LengthWithAStraightLead) {
    ROUTING_PATH p(square(10000), 10, 0, 0); // diameter 100, uncompensated
    EXPECT_DOUBLE_EQ(p.length(), 40000);
    // Lead from 2000 left of the bottom edge's middle.
    ASSERT_TRUE(p.set_lead(END_PTS({5000, 0}, {5000, 2000}), 1, 1.0));
    EXPECT_EQ(p.lead_in.start_point(), lPOINT(5000, 2000));
    EXPECT_EQ(p.lead_in.end_point(), lPOINT(5000, 0));
    EXPECT_EQ(p.lead_out.start_point(), lPOINT(5100, 0));
    EXPECT_EQ(p.lead_out.end_point(), lPOINT(5100, 2000));
    // The lead stands square on the edge, so its start has no part along the path and lies 2000 to
    // the left.
    EXPECT_DOUBLE_EQ(p.lead.along, 0.0);
    EXPECT_DOUBLE_EQ(p.lead.left, 2000.0);
    // The closed path, the overlap cut twice and the two leads add up to 44100.
    EXPECT_NEAR(p.length(), 40000 + 100 + 2 * 2000, 1e-6);
    // The entry mark points to the right of the lead-in, which runs -y.
    EXPECT_LT(p.entry_direction.x, 0);
    EXPECT_EQ(p.entry_direction.y, 0);
    int seen = 0;
    p.for_each_lead_edge([&](const lPOLY_EDGE&) { ++seen; });
    EXPECT_EQ(seen, 2);
    p.reset_lead();
    EXPECT_EQ(p.lead.mode, 0);
    seen = 0;
    p.for_each_lead_edge([&](const lPOLY_EDGE&) { ++seen; });
    EXPECT_EQ(seen, 0);
}

TEST_F(RoutingPathTest, AttachPointSnapsToANearbyVertex) {
    struct Case {
        int32_t x;
        lPOINT attach;
    };
    // The snap tolerance is 1.5 mil = 150 units.
    for (const Case c : {Case{9860, {10000, 0}}, Case{9851, {10000, 0}}, Case{9849, {9849, 0}}}) {
        ROUTING_PATH p(square(10000), 10, 0, 0);
        ASSERT_TRUE(p.set_lead(END_PTS({c.x, 0}, {c.x - 1000, 1000}), 1, 0.0)) << c.x;
        EXPECT_EQ(p.lead_in.end_point(), c.attach) << c.x;
    }
}

TEST_F(RoutingPathTest, LeadStartingAheadReversesTheClosedPath) {
    ROUTING_PATH p(square(10000), 10, 0, k_rout_compensated);
    ASSERT_FALSE(p.path.is_clockwise());
    // Kept as a copy, since the reversal below replaces the cached path.
    const lPOLY before = p.compensated_path();
    // Inside, 2000 ahead of the attach point along the bottom edge.
    ASSERT_TRUE(p.set_lead(END_PTS({5000, 50}, {7000, 2000}), 1, 0.0));
    EXPECT_TRUE(p.path.is_clockwise());
    // The reversal turns the inside from the left to the right, so the side changes from 1 to 2
    // with it.
    EXPECT_EQ(p.compensation(), 2);
    EXPECT_LT(p.lead.along, 0);
    // The tool still runs inside.
    EXPECT_EQ(p.compensated_path().box, before.box);
    EXPECT_EQ(p.lead_in.start_point(), lPOINT(7000, 2000));
}

TEST_F(RoutingPathTest, LeadOnTheWrongSideOfACompensatedPathIsRefused) {
    ROUTING_PATH p(square(10000), 10, 0, k_rout_compensated | k_rout_positive_side); // outside
    p.set_start_point({5000, -50});
    const lPOINT start = p.lead_in.start_point();
    // The start at (4000, 2000) lies within the square, so the lead would cut through the part the
    // tool runs around. The refusal must leave the earlier start and the lead mode untouched.
    EXPECT_FALSE(p.set_lead(END_PTS({5000, -50}, {4000, 2000}), 1, 0.0));
    EXPECT_EQ(p.lead.mode, 0);
    EXPECT_EQ(p.lead_in.start_point(), start);
    EXPECT_TRUE(p.set_lead(END_PTS({5000, -50}, {4000, -2000}), 1, 0.0));
    // A line that does not touch the path gives no lead.
    EXPECT_FALSE(p.set_lead(END_PTS({5000, 5000}, {4000, -2000}), 1, 0.0));
}

TEST_F(RoutingPathTest, ArcLeadTouchesThePath) {
    ROUTING_PATH p(square(10000), 10, 0, 0);
    // The arc leaves (4000, 1000) and meets the edge tangentially at (5000, 0), so its centre is
    // (5000, 1000) and its radius 1000: a quarter circle. The lead-out mirrors it, shifted by the
    // overlap of 0.5 * 100 = 50.
    ASSERT_TRUE(p.set_lead(END_PTS({5000, 0}, {4000, 1000}), 2, 0.5));
    ASSERT_TRUE(p.lead_in.is_arc());
    EXPECT_EQ(p.lead_in.start_point(), lPOINT(4000, 1000));
    EXPECT_EQ(p.lead_in.end_point(), lPOINT(5000, 0));
    const lPOINT t = p.lead_in.tangent_at({5000, 0});
    EXPECT_EQ(t.y, 0);
    EXPECT_GT(t.x, 0) << "the arc runs on in the path's direction";
    ASSERT_TRUE(p.lead_out.is_arc());
    EXPECT_EQ(p.lead_out.start_point(), lPOINT(5050, 0));
    EXPECT_EQ(p.lead_out.end_point(), lPOINT(6050, 1000));
    EXPECT_GT(p.lead_out.tangent_at({5050, 0}).x, 0);
    EXPECT_NEAR(p.lead_in.length(), 1000 * PI / 2, 1.0);
}

TEST_F(RoutingPathTest, LeadRestoredFromItsEdges) {
    ROUTING_PATH p(square(10000), 10, 0, 0);
    ASSERT_TRUE(p.set_lead(END_PTS({5000, 0}, {4000, 1000}), 2, 3.0));
    ROUTING_LEAD restored;
    // Works backwards from the two edges. The overlap comes from the gap between their ends on the
    // path, 300 units over a diameter of 100, and is compared more loosely than the other values.
    restored.from_lead_edges(p.lead_in, p.lead_out, p.path, p.tool_diameter());
    EXPECT_EQ(restored.mode, 2);
    EXPECT_NEAR(restored.position, p.lead.position, 1e-9);
    EXPECT_NEAR(restored.along, p.lead.along, 1e-9);
    EXPECT_NEAR(restored.left, p.lead.left, 1e-9);
    EXPECT_NEAR(restored.overlap, 3.0, 0.02);
}

TEST_F(RoutingPathTest, EntryDirection) {
    ROUTING_PATH p(square(10000), 10, 0, 0);
    p.set_start_point({5000, 0});
    // Mid-edge: the right-hand normal of the bottom edge, which runs +x.
    EXPECT_EQ(p.entry_direction.x, 0);
    EXPECT_LT(p.entry_direction.y, 0);
    p.set_start_point({0, 0});
    // At a corner: between the way back along the arriving edge and the leaving edge.
    EXPECT_GT(p.entry_direction.x, 0);
    // At (0, 0) the way back points along +y and the leaving edge along +x, so the direction
    // between them has equal components.
    EXPECT_EQ(p.entry_direction.x, p.entry_direction.y);
}

TEST_F(RoutingPathTest, SetStartPointReversesAnOpenPath) {
    ROUTING_PATH p(open_polyline({{0, 0}, {1000, 0}, {1000, 1000}}), 10, 0, 0);
    EXPECT_EQ(p.lead_in.start_point(), lPOINT(0, 0));
    // The result tells whether anything changed: the path already starts here, so it is false.
    EXPECT_FALSE(p.set_start_point({0, 0}));
    // An open path can start at either end, so choosing the far end reverses the vertices, and the
    // lead-out moves to the former start.
    EXPECT_TRUE(p.set_start_point({1000, 1000}));
    EXPECT_EQ(p.path.vertex_point(0), lPOINT(1000, 1000));
    EXPECT_EQ(p.start_point(), lPOINT(1000, 1000));
    EXPECT_EQ(p.lead_in.start_point(), lPOINT(1000, 1000));
    EXPECT_EQ(p.lead_out.start_point(), lPOINT(0, 0));
    EXPECT_TRUE(p.set_start_near({10, 10}, false));
    EXPECT_EQ(p.start_point(), lPOINT(0, 0));
    EXPECT_FALSE(p.set_start_near({10, 10}, false));
}

TEST_F(RoutingPathTest, SetStartNearOnAClosedPath) {
    ROUTING_PATH p(square(10000), 10, 0, 0);
    ASSERT_TRUE(p.set_start_near({3000, -500}, false));
    EXPECT_EQ(p.lead_in.end_point(), lPOINT(3000, 0));
    // With true the start goes to the middle of the nearest edge, x = 5000, instead of the foot of
    // the given point at x = 3000.
    ASSERT_TRUE(p.set_start_near({3000, -500}, true));
    EXPECT_EQ(p.lead_in.end_point(), lPOINT(5000, 0));
}

TEST_F(RoutingPathTest, SetClockwise) {
    ROUTING_PATH p(square(10000), 10, 0, 0);
    ASSERT_TRUE(p.set_lead(END_PTS({5000, 0}, {5000, 2000}), 1, 1.0));
    EXPECT_FALSE(p.set_clockwise(false));
    EXPECT_TRUE(p.set_clockwise(true));
    EXPECT_TRUE(p.path.is_clockwise());
    // The lead stays on the same side of the square, which is now to the right of the reversed
    // path, so left changes its sign.
    EXPECT_DOUBLE_EQ(p.lead.left, -2000);
    // The lead now attaches where the lead-out started.
    EXPECT_EQ(p.lead_in.end_point(), lPOINT(5100, 0));
}

TEST_F(RoutingPathTest, Measures) {
    ROUTING_PATH p(square(10000), 200, 0, k_rout_compensated); // inside, band of 2000
    // The tool's centre runs along a square from 1000 to 9000. The cut reaches 1000 further in,
    // which leaves 2000 to 8000 and thus a side of 6000.
    EXPECT_EQ(p.shortest_edge(), 8000);
    // Inside the cut the tool leaves a square of side 6000.
    EXPECT_NEAR(p.enclosed_area(), 6000.0 * 6000, 1.0);
    struct Case {
        lPOINT at;
        int mode;
        int64_t distance;
    };
    // Mode 0 measures along y, mode 1 along x and mode 2 straight to the nearest point. From
    // (5000, 3000) the path is 2000 away in y, at y = 1000, but 4000 in x. A vertical line at x =
    // 20000 misses the path, which gives -1.
    const Case cases[] = {{{5000, 3000}, 0, 2000},   {{5000, 3000}, 1, 4000},
                          {{5000, 3000}, 2, 2000},   {{20000, 5000}, 0, -1},
                          {{20000, 5000}, 1, 11000}, {{5000, -500}, 2, 1500}};
    for (const Case& c : cases)
        EXPECT_EQ(p.distance_to_point(c.at, c.mode, false), c.distance)
            << c.at.x << "," << c.at.y << " mode " << c.mode;
    ROUTING_PATH open(open_polyline({{0, 0}, {1000, 0}}), 10, 0, 0);
    EXPECT_EQ(open.enclosed_area(), 0.0);
    // Without a tool width nothing is milled: the area inside the compensated path.
    ROUTING_PATH no_width(square(10000), 0, 0, k_rout_compensated);
    EXPECT_NEAR(no_width.enclosed_area(), 1e8, 1.0);
    EXPECT_EQ(open.shortest_edge(), 1000);
}

TEST_F(RoutingPathTest, DistanceWithLeads) {
    ROUTING_PATH p(square(10000), 10, 0, 0);
    ASSERT_TRUE(p.set_lead(END_PTS({5000, 0}, {5000, 2000}), 1, 0.0));
    // The bottom edge is 1500 below the point, while the lead at x = 5000 is 300 to the side; the
    // last argument decides whether leads count.
    EXPECT_EQ(p.distance_to_point({5300, 1500}, 2, false), 1500);
    EXPECT_EQ(p.distance_to_point({5300, 1500}, 2, true), 300);
}

TEST_F(RoutingPathTest, MirrorAndTransformToggleTheSide) {
    ROUTING_PATH p(square(10000), 200, 0, k_rout_compensated); // inside
    const lRECT inside = p.compensated_path().box;
    {
        // Each change of the global rotation has its own block and TRANSFORM_STATE, so the mirror
        // of one step does not carry over into the next.
        TRANSFORM_STATE saved;
        current_rotation.set_mirror_and_apply(true); // x := -x
        p.mirror();
    }
    // Mirroring reverses the sense of the ring, so the side is toggled to keep the tool inside.
    EXPECT_EQ(p.compensation(), 2);
    EXPECT_EQ(p.compensated_path().box,
              (lRECT{-inside.xmax, inside.ymin, -inside.xmin, inside.ymax}));
    p.drop_cache();
    EXPECT_EQ(p.compensated_path().box,
              (lRECT{-inside.xmax, inside.ymin, -inside.xmin, inside.ymax}))
        << "the mirrored cache equals the compensation of the mirrored path";
    {
        TRANSFORM_STATE saved;
        current_rotation.set_mirror_and_apply(true);
        ASSERT_TRUE(p.transform(false));
    }
    EXPECT_EQ(p.compensation(), 1);
    EXPECT_EQ(p.compensated_path().box, inside);
    {
        TRANSFORM_STATE saved;
        current_rotation.set_angle_and_apply(90);
        ASSERT_TRUE(p.transform(true));
    }
    // A pure rotation keeps the sense of the ring, so the side stays. It maps (x, y) to (-y, x),
    // which takes the x range 1000 to 9000 to -9000 to -1000.
    EXPECT_EQ(p.compensation(), 1);
    EXPECT_EQ(p.compensated_path().box, (lRECT{-9000, 1000, -1000, 9000}));
}

TEST_F(RoutingPathTest, TranslateMovesCacheAndLeads) {
    ROUTING_PATH p(square(10000), 200, 0, k_rout_compensated);
    // The attach point has y = 1000 because the tool of diameter 2000 runs that far inside the
    // edge.
    ASSERT_TRUE(p.set_lead(END_PTS({5000, 1000}, {5000, 3000}), 1, 0.0));
    const lRECT box = p.bounding_box(false);
    const lPOINT start = p.lead_in.start_point();
    p.translate({500, -700});
    EXPECT_EQ(p.lead_in.start_point(), start + lPOINT(500, -700));
    EXPECT_EQ(p.bounding_box(false), box.offset_by({500, -700}));
}

TEST_F(RoutingPathTest, ArcsToChordsAndFlattening) {
    ROUTING_PATH p(lPOLY(0, 0, 20000), 10, 0, 0);
    CHORD_PARAMS chords;
    chords.mode = 1;
    chords.angle = 10;
    EXPECT_TRUE(p.arcs_to_chords(chords));
    EXPECT_FALSE(p.path.has_arcs());
    // Chords are shorter than the arcs they replace, so the length may fall a little; one percent
    // is allowed.
    EXPECT_NEAR(p.length(), 2 * PI * 10000, 2 * PI * 10000 * 0.01);
    EXPECT_FALSE(p.arcs_to_chords(chords));

    ROUTING_PATH q(lPOLY(0, 0, 20000), 10, 0, 0);
    EXPECT_FALSE(q.flatten_shallow_arcs(2000)); // quarter arcs stand 2929 over their chords
    // A quarter arc of radius 10000 rises 10000 * (1 - cos 45°) = 2929 over its chord, so 3000 is
    // enough and 2000 is not. The circle collapses to its four arc ends.
    EXPECT_TRUE(q.flatten_shallow_arcs(3000));
    EXPECT_FALSE(q.path.has_arcs());
    EXPECT_EQ(q.path.count, 4);
    EXPECT_EQ(q.lead.mode, 0);
}

TEST_F(RoutingPathTest, SimplifyKeepsTheLead) {
    const lPOINT pts[] = {{0, 0}, {5000, 5}, {10000, 0}, {10000, 10000}, {0, 10000}};
    ROUTING_PATH p(lPOLY(pts, 5), 10, 0, 0);
    p.path.orient(false);
    // The path was changed directly and not through the record, so the cache is dropped by hand.
    p.drop_cache();
    ASSERT_TRUE(p.set_lead(END_PTS({10000, 5000}, {9000, 5000}), 1, 0.0));
    // The vertex (5000, 5) stands 5 units off the straight bottom edge, within the tolerance of
    // 20, and goes. The path length changes with it, yet the lead must still meet the same point
    // on the right edge.
    EXPECT_TRUE(p.simplify(20));
    EXPECT_EQ(p.path.count, 4);
    EXPECT_EQ(p.lead.mode, 1);
    EXPECT_EQ(p.lead_in.end_point(), lPOINT(10000, 5000));
    EXPECT_FALSE(p.simplify(20));
}

TEST_F(RoutingPathTest, MakeFromCollector) {
    lPOLY_COLLECTOR c;
    c.start();
    // A 40-unit jog is merged into its neighbour.
    for (lPOINT pt : {lPOINT{3000, 0}, lPOINT{5000, 0}, lPOINT{5000, 40}, lPOINT{10000, 40},
                      lPOINT{10000, 10000}, lPOINT{0, 10000}, lPOINT{0, 0}, lPOINT{3000, 0}})
        c.add_point(pt);
    ROUTING_PATH p = make_routing_path(c, 10, 0, true);
    // The start lay on a straight run: the normalisation drops it, the lead keeps it.
    ASSERT_EQ(p.path.count, 5);
    EXPECT_FALSE(p.path.is_open());
    EXPECT_EQ(p.lead_in.end_point(), lPOINT(3000, 0));
    EXPECT_EQ(p.tool, 10);
    p.path.for_each_vertex([](lPOINT v) { EXPECT_NE(v, lPOINT(5000, 40)); });

    // Starting again discards the collected ring, so the collector can be reused for the next
    // path.
    c.start();
    for (lPOINT pt : {lPOINT{0, 0}, lPOINT{1000, 0}, lPOINT{1000, 1000}})
        c.add_point(pt);
    const ROUTING_PATH open = make_routing_path(c, 10, 2, false);
    EXPECT_TRUE(open.path.is_open());
    EXPECT_EQ(open.path.count, 3);
    EXPECT_EQ(open.compensation(), 2);

    lPOLY_COLLECTOR tiny;
    tiny.start();
    tiny.add_point(0, 0);
    // A single point yields a record with an empty path, not an exception, so callers have to
    // check the count.
    EXPECT_EQ(make_routing_path(tiny, 1, 0, false).path.count, 0);
}

TEST_F(RoutingPathTest, MakeFromPolyline) {
    const lPOINT two[] = {{0, 0}, {1000, 0}};
    const auto p = make_routing_path_from_polyline(lPOLY(two, 2), 10, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->path.is_open());
    // Two vertices come back as an open path with a count of 3, so the count must not be assumed
    // to match the input.
    EXPECT_EQ(p->path.count, 3);
    EXPECT_EQ(p->compensation(), 2);
    const lPOINT one[] = {{0, 0}};
    // Too few vertices give a null pointer here, whereas the collector version returns an empty
    // record.
    EXPECT_EQ(make_routing_path_from_polyline(lPOLY(one, 1), 10, 0), nullptr);
    const auto sq = make_routing_path_from_polyline(square(1000), 10, 0);
    ASSERT_NE(sq, nullptr);
    EXPECT_FALSE(sq->path.is_open());
}

} // namespace
