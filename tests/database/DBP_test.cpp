/*
 * Checks element handles against the global database: a test inserts items through placement
 * helpers, takes the handle the insertion leaves in g_walk_cursor, and asks it for geometry, text,
 * distances or a copy. Apertures, elements, the cursor and the step-and-repeat offset are shared
 * global state, so the fixture clears the tables around each test, and tests that change an offset
 * put it back. Distances are compared with small long double models written here, which share no
 * distance code with the handles. The parameterized suites carry builder functions or plain
 * numbers instead of handles, because an element can be made only once the fixture has run.
 */
#include "database/DBP.h"

#include "components/COMP_ITEM.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_visits.h"
#include "database/sr_blocks.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/transform.h"
#include "support/components_packages.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Empty database with fresh aperture tables for each test. The add_ helpers are public and static
// so that the builder lambdas of the parameter tables, which are not members, can call them.
class DbpQueries : public DatabaseTestEnv {
public:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_aperture_tables();
        install_tool_diameters();
    }
    void TearDown() override {
        // Elements go before the apertures, because their regions refer to apertures by slot.
        clear_database(true, true);
        clear_aperture_tables();
        DatabaseTestEnv::TearDown();
    }
    static int dcode(int number, int shape, int32_t x, int32_t y) {
        return define_test_dcode(number, shape, x, y);
    }
    // Returns a copy of the cursor, which the insertion leaves on the new item. The copy stays on
    // this pad when later insertions move the cursor, so a test can hold several elements at once.
    static DBP add_pad(int slot, lPOINT p) {
        pad(0, 1, 1, slot, p.x, p.y); // odd sublayers draw, even ones scratch
        return g_walk_cursor;
    }
    static DBP add_trace(int slot, END_PTS s) {
        trace(0, 1, 1, slot, s);
        return g_walk_cursor;
    }
    // Start and end are relative to the centre. The radius is taken from the start alone, so the
    // end must lie at the same distance: start (20000, 0) and end (0, -20000) both give 20000. The
    // quadrants are updated after the points and radius are filled in.
    static DBP add_arc(int slot, lPOINT centre, lPOINT start, lPOINT end) {
        EL_PLACE{0, 1, 1}.add_region(KIND_ARC, slot);
        lARC a;
        a.centre = centre;
        a.start = start;
        a.end = end;
        a.radius = static_cast<int32_t>(std::lround(std::hypot(start.x, start.y)));
        a.update_quadrants();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a DBP.
        EXPECT_TRUE(add_arc_item(a));
        return g_walk_cursor;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole test. With this scale -25000 is written as -2.5.
    UnitsScope units{1000, k_unit_mil}; // 10000 units per mil
};

TEST_F(DbpQueries, EmptyHandleGivesNeutralValues) {
    const DBP e;
    EXPECT_EQ(e.segment(), END_PTS());
    EXPECT_EQ(e.first_point(), g_neutral_point);
    EXPECT_EQ(e.center(), g_neutral_point);
    EXPECT_EQ(e.reference_point_offset(), g_neutral_point);
    EXPECT_TRUE(e.extent(true).is_inverted());
    // -1 marks "no distance", since 0 is a real answer for a point lying on an element.
    EXPECT_EQ(e.distance_to({1, 1}, nullptr), -1);
    EXPECT_EQ(e.aperture(), nullptr);
    EXPECT_EQ(e.aperture_min_size(), 0);
    EXPECT_FALSE(e.uses_drill_tool());
    EXPECT_EQ(e.description().str(), "<Null>");
    EXPECT_TRUE(pad_round_or_core_box(e).box.is_inverted());
    DBP_LIST list;
    EXPECT_TRUE(list.extent(true).is_inverted());
}

// One element given as plain numbers, with the text expected for it in the user unit.
struct TEXT_CASE {
    // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
    // characters that googletest accepts in names.
    const char* name;
    int kind;
    int sublayer;           // odd sublayers draw, even ones are scratch
    // The kind fixes how many numbers a case must supply, as the test indexes them directly: 2 for
    // a pad, 4 for a trace, 6 for an arc.
    std::vector<int32_t> n; // pad x, y; trace x1, y1, x2, y2; arc centre, start, end (relative)
    const char* description;
};

class DbpTexts : public DbpQueries, public ::testing::WithParamInterface<TEXT_CASE> {};

TEST_P(DbpTexts, DescriptionInUserUnits) {
    const int slot = dcode(10, k_shape_circle, 50000, 50000);
    const TEXT_CASE& c = GetParam();
    DBP e;
    if (c.kind == KIND_PAD) {
        // Calls pad directly because add_pad fixes the sublayer at 1, and the scratch case needs
        // sublayer 2.
        pad(0, 1, c.sublayer, slot, c.n[0], c.n[1]);
        e = g_walk_cursor;
    } else if (c.kind == KIND_TRACE) {
        trace(0, 1, c.sublayer, slot, END_PTS(c.n[0], c.n[1], c.n[2], c.n[3]));
        e = g_walk_cursor;
    } else {
        // Arcs go through add_arc, which places them in sublayer 1, so the case's sublayer has an
        // effect only for pads and traces.
        e = add_arc(slot, {c.n[0], c.n[1]}, {c.n[2], c.n[3]}, {c.n[4], c.n[5]});
    }
    EXPECT_EQ(e.description().str(), c.description);
}

// The arc case shows the change from relative to absolute: centre 100000, 100000 with start 20000,
// 0 is written as start 12, 10, end 10, 8 and centre 10, 10. A trailing zero fraction is dropped,
// so 10000 reads 1.
INSTANTIATE_TEST_SUITE_P(
    Table, DbpTexts,
    ::testing::Values(TEXT_CASE{"Pad", KIND_PAD, 1, {10000, -25000}, "Pad: 1, -2.5"},
                      TEXT_CASE{
                          "Trace", KIND_TRACE, 1, {0, 0, 123450, 10000}, "Trace: 0, 0, 12.345, 1"},
                      TEXT_CASE{"Arc",
                                KIND_ARC,
                                1,
                                {100000, 100000, 20000, 0, 0, -20000},
                                "Arc: 12, 10, 10, 8, 10, 10"},
                      TEXT_CASE{"ScratchPad", KIND_PAD, 2, {0, 0}, "Pad: 0, 0 (scratch)"}),
    [](const ::testing::TestParamInfo<TEXT_CASE>& info) { return std::string(info.param.name); });

// coordinates_text with any formatter (here the database numbers themselves) and description
// for every kind that has coordinates: a polygon and a routing path give their first point.
DBP add_path(const lPOLY& poly);

// A block group as an element handle: the group and its payload.
DBP block_handle(LIST_HOLDER* payload) {
    // The cast holds only for a payload whose owner is a region. The first entry of that region's
    // item list is taken as the payload, so the block must already be linked in when the handle is
    // made.
    auto* region = static_cast<REGION*>(payload->owner);
    return DBP{region, region->items.next};
}

// Origin and font are set on the block after it has been created in table 0, layer 1, sublayer 1.
// The handle refers to the same block, so the description sees both.
DBP text_block_handle(int slot, lPOINT origin, const char* font) {
    TEXT_BLOCK* t = create_text_block(ELEMENT_TABLES[0].layers[1].get_sublayer(1), slot);
    t->origin = origin;
    t->font_name = font;
    return block_handle(t);
}

// One element kind with its two texts: the coordinates through a formatter that leaves the numbers
// alone, and the full description in the user unit.
struct COORDINATES_CASE {
    const char* name;
    // A function and not a ready handle: googletest collects the parameters before any fixture
    // runs, when there is no aperture slot and no prepared database to insert into.
    std::function<DBP(int slot)> make;
    const char* raw;
    const char* description;
};

class DbpCoordinates : public DbpQueries, public ::testing::WithParamInterface<COORDINATES_CASE> {};

TEST_P(DbpCoordinates, FormatterGetsEachDefiningNumber) {
    const int slot = dcode(10, k_shape_circle, 50000, 50000);
    const DBP e = GetParam().make(slot);
    // Fatal, so that a builder that failed to insert stops here and the queries are not compared
    // on an empty handle.
    ASSERT_FALSE(e.empty());
    // Passing integers through unchanged shows exactly which numbers the handle hands to the
    // formatter, and in which order. The description then shows the same numbers scaled: -70000
    // becomes -7.
    const CString raw = e.coordinates_text([](int32_t v) { return CString(std::to_string(v)); });
    EXPECT_EQ(raw.str(), GetParam().raw);
    EXPECT_EQ(e.description().str(), GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DbpCoordinates,
    ::testing::Values(COORDINATES_CASE{"Pad",
                                       [](int slot) {
                                           return DbpQueries::add_pad(slot, {-70000, 5000});
                                       },
                                       "-70000, 5000", "Pad: -7, 0.5"},
                      COORDINATES_CASE{"Trace",
                                       [](int slot) {
                                           return DbpQueries::add_trace(
                                               slot, END_PTS(10000, 20000, 300000, -400000));
                                       },
                                       "10000, 20000, 300000, -400000", "Trace: 1, 2, 30, -40"},
                      // An arc: start, end, centre.
                      COORDINATES_CASE{
                          "Arc",
                          [](int slot) {
                              return DbpQueries::add_arc(slot, {0, 0}, {0, 50000}, {50000, 0});
                          },
                          "0, 50000, 50000, 0, 0, 0", "Arc: 0, 5, 5, 0, 0, 0"},
                      COORDINATES_CASE{"Polygon",
                                       [](int) {
                                           // Polygons draw with no aperture, hence NO_SLOT. The
                                           // expected first point is the rectangle's corner with
                                           // the smallest x and y, 10000, 20000.
                                           EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
                                           add_polygon_item(new_poly_group(
                                               new lPOLY(lRECT(10000, 20000, 50000, 80000))));
                                           return DBP(g_walk_cursor);
                                       },
                                       "10000, 20000", "Polygon: 1, 2"},
                      COORDINATES_CASE{"RoutingPath",
                                       [](int) {
                                           const lPOINT pts[] = {{-30000, 0}, {100000, 0}};
                                           return add_path(lPOLY(pts, 2));
                                       },
                                       "-30000, 0", "Path: -3, 0"},
                      // A step-and-repeat block: its parameters as the user reads them (steps
                      // in the user unit whatever the formatter) and its id.
                      COORDINATES_CASE{"StepAndRepeat",
                                       [](int) {
                                           return block_handle(create_sr_block(
                                               ELEMENT_TABLES[0].layers[1].get_sublayer(1),
                                               SR_PARAMS{3, 2, 15000, 20000, 9}));
                                       },
                                       "3 X 2, 1.5, 2 ID=9", "S&R: 3 X 2, 1.5, 2 ID=9"},
                      // A text block: its insertion point, then its font when it is one of the
                      // catalogue's, else "not a built-in font".
                      COORDINATES_CASE{"TextInABuiltInFont",
                                       [](int slot) {
                                           return text_block_handle(slot, {20000, -10000},
                                                                    "Roman (Hershey)");
                                       },
                                       "20000, -10000, Roman (Hershey)",
                                       "Text: 2, -1, Roman (Hershey)"},
                      COORDINATES_CASE{"TextInAnotherFont",
                                       [](int slot) {
                                           return text_block_handle(slot, {0, 5000}, "Arial");
                                       },
                                       "0, 5000, not a built-in font",
                                       "Text: 0, 0.5, not a built-in font"}),
    [](const ::testing::TestParamInfo<COORDINATES_CASE>& info) {
        return std::string(info.param.name);
    });

// Covers the geometry queries of pads, traces and arcs, and the extent of a list of handles.
TEST_F(DbpQueries, SegmentsCentresAndFirstPoints) {
    const int slot = dcode(10, k_shape_circle, 40000, 40000);
    const DBP p = add_pad(slot, {7, 9});
    // A pad has a single point, so its segment starts and ends there.
    EXPECT_EQ(p.segment(), END_PTS(7, 9, 7, 9));
    EXPECT_EQ(p.center(), lPOINT(7, 9));
    const DBP t = add_trace(slot, END_PTS(10, 20, 30, 60));
    EXPECT_EQ(t.segment(), END_PTS(10, 20, 30, 60));
    // The midpoint of the trace: (10 + 30) / 2 = 20 and (20 + 60) / 2 = 40.
    EXPECT_EQ(t.center(), lPOINT(20, 40));
    EXPECT_EQ(t.first_point(), lPOINT(10, 20));
    // segment_offset adds this global offset to both ends: 10 + 100 = 110 and 20 - 100 = -80 for
    // the first.
    CURRENT_SR_OFFSET.x = 100;
    CURRENT_SR_OFFSET.y = -100;
    EXPECT_EQ(t.segment_offset(), END_PTS(110, -80, 130, -40));
    // Reset at once, because the offset is global and would otherwise stay in force for the
    // queries below and for later tests.
    CURRENT_SR_OFFSET = SR_OFFSET();
    const DBP a = add_arc(slot, {0, 0}, {1000, 0}, {0, -1000});
    EXPECT_EQ(a.segment(), END_PTS(1000, 0, 0, -1000));
    EXPECT_EQ(a.first_point(), lPOINT(1000, 0));
    EXPECT_EQ(p.aperture_min_size(), 40000);
    EXPECT_FALSE(p.uses_drill_tool());
    EXPECT_STREQ(p.kind_name(), "Pad");
    EXPECT_STREQ(t.kind_name(), "Trace");
    // With true the extent includes the width of the aperture: half of 40000 is added on each side
    // of the centre line.
    const lRECT grown = t.extent(true);
    EXPECT_EQ(grown.xmin, 10 - 20000);
    EXPECT_EQ(grown.ymax, 60 + 20000);
    DBP_LIST list;
    list.add_head(p);
    list.add_head(t);
    // With false only the centre points count, so the list's box takes its left edge from the pad
    // at x 7 and its top from the trace's end at y 60.
    EXPECT_EQ(list.extent(false).xmin, 7);
    EXPECT_EQ(list.extent(false).ymax, 60);
}

// The offset is not an argument but the global transform_offset, which is why the test saves it
// and restores it right after the call. The handle is const, yet the item it refers to moves.
TEST_F(DbpQueries, TranslateByOffsetMovesTheItem) {
    const int slot = dcode(10, k_shape_circle, 40000, 40000);
    const DBP t = add_trace(slot, END_PTS(0, 0, 5, 5));
    const lPOINT saved = transform_offset;
    transform_offset = {10, -10};
    t.translate_by_offset();
    transform_offset = saved;
    EXPECT_EQ(t.segment(), END_PTS(10, -10, 15, -5));
}

TEST_F(DbpQueries, PadRoundOrCoreBox) {
    // An odd diameter: 1001 / 2 is 500.5, and the radius comes out as the next whole unit, 501.
    const DBP round = add_pad(dcode(10, k_shape_circle, 1001, 1001), {100, 200});
    const PAD_SHAPE_BOX r = pad_round_or_core_box(round);
    EXPECT_TRUE(r.circular);
    EXPECT_EQ(r.centre, lPOINT(100, 200));
    EXPECT_DOUBLE_EQ(r.radius, 501.0);
    // For an obround the box is what remains when the round ends are taken off. The end radius is
    // half the short side, 500, so the half length is 1500 - 500 = 1000 and the half height 500 -
    // 500 = 0: the box shrinks to the line on which the ends are centred.
    const DBP oblong = add_pad(dcode(11, k_shape_obround, 3000, 1000), {0, 0});
    const PAD_SHAPE_BOX o = pad_round_or_core_box(oblong);
    EXPECT_FALSE(o.circular);
    EXPECT_EQ(o.box.xmin, -1000);
    EXPECT_EQ(o.box.xmax, 1000);
    EXPECT_EQ(o.box.ymin, 0);
    EXPECT_EQ(o.box.ymax, 0);
}

// The exact distance from p to the segment, in long double: the independent model of the edge
// distances below.
long double model_segment_distance(lPOINT p, lPOINT a, lPOINT b) {
    // Converted before subtracting, so neither the differences nor their squares can overflow
    // 32-bit integers.
    const long double dx = (long double)b.x - a.x, dy = (long double)b.y - a.y;
    const long double len2 = dx * dx + dy * dy;
    // u is the position of the foot of the perpendicular along the segment, 0 at a and 1 at b. A
    // segment of zero length would divide by zero, so it takes u = 0 and the result is the
    // distance to a.
    long double u =
        len2 == 0 ? 0 : (((long double)p.x - a.x) * dx + ((long double)p.y - a.y) * dy) / len2;
    // A foot beyond either end is pulled back to that end, which is then the nearest point of the
    // segment.
    u = std::clamp<long double>(u, 0, 1);
    return std::hypot((long double)p.x - (a.x + u * dx), (long double)p.y - (a.y + u * dy));
}

// The smallest distance from p to the straight edges of a polygon (the closing edge only when
// closed).
long double model_polygon_distance(lPOINT p, const lPOLY& poly) {
    std::vector<lPOINT> v;
    // The index advances by vertex_size and runs to used, as it counts storage entries and not
    // vertices.
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i))
        v.push_back(poly.vertex_point(i));
    long double best = 1e300L;
    // An open outline of n vertices has n - 1 edges, a closed one n, the last of which wraps to
    // vertex 0 through the modulo below. The outline must not be empty, since the unsigned n - 1
    // would wrap round.
    const size_t edges = poly.is_open() ? v.size() - 1 : v.size();
    for (size_t k = 0; k < edges; ++k)
        best = std::min(best, model_segment_distance(p, v[k], v[(k + 1) % v.size()]));
    return best;
}

// The nearest point against a dense sampling of the centre line: the distance may be at most one
// unit off the sampled minimum, never more.
TEST_F(DbpQueries, DistanceToAgreesWithSampling) {
    const int slot = dcode(10, k_shape_circle, 1000, 1000);
    // The fixed seed gives the same points on each run, so the index i printed on failure
    // identifies the case.
    std::mt19937 rng(34);
    std::uniform_int_distribution<int32_t> coord(-100000, 100000);
    for (int i = 0; i < 200; ++i) {
        const END_PTS s(coord(rng), coord(rng), coord(rng), coord(rng));
        const DBP t = add_trace(slot, s);
        const lPOINT p(coord(rng), coord(rng));
        lPOINT nearest;
        const int32_t d = t.distance_to(p, &nearest);
        double best = 1e300;
        // 20001 samples from end to end, both ends included, so a nearest point at an end is hit
        // exactly.
        for (int k = 0; k <= 20000; ++k) {
            const double u = k / 20000.0;
            const double x = s.p1.x + u * (s.p2.x - s.p1.x), y = s.p1.y + u * (s.p2.y - s.p1.y);
            best = std::min(best, std::hypot(x - p.x, y - p.y));
        }
        // The tolerance is one unit for rounding plus one sample step. Coordinates span 200000
        // each way, so a trace is at most about 282843 long. 300000 bounds that, and the step
        // allowed for is 15 units.
        EXPECT_NEAR(d, best, 1.0 + 300000.0 / 20000) << i;
        // Regression: the distance was taken to the rounded foot point, up to 1.2 units off the
        // true distance; it is the true distance rounded once.
        EXPECT_LE(std::fabs((long double)d - model_segment_distance(p, s.p1, s.p2)), 0.5L) << i;
        // The nearest point is rounded to whole coordinates, so its own distance agrees with d
        // only to within a unit.
        EXPECT_LE(std::abs(d - std::hypot(nearest.x - p.x, nearest.y - p.y)), 1.0);
    }
    const DBP a = add_arc(slot, {0, 0}, {0, 50000}, {50000, 0}); // clockwise quarter, upper right
    // From the centre each point of the arc is one radius away.
    EXPECT_EQ(a.distance_to({0, 0}, nullptr), 50000);
    // The sweep matters here. The full circle would come within 10000 at (-50000, 0), but the
    // quarter does not reach there, so the end counts: the root of 60000² + 50000² is 78102.497,
    // rounded to 78102.
    EXPECT_EQ(a.distance_to({-60000, 0}, nullptr), 78102); // to the end (0, 50000)
}

// Inserts a routing path into table 0, layer 1, sublayer 1 and returns its handle. The poly's
// POLY_OPEN flag must be set before the call, since the path item is built from the poly here.
DBP add_path(const lPOLY& poly) {
    EL_PLACE{0, 1, 1}.add_region(KIND_PATH, 3);
    cursor_insert_item(new PATH_ITEM(ROUTING_PATH(poly, 3, 0, 0)));
    return g_walk_cursor;
}

// Routing paths: the distance to the drawn path's edges (an open path has no closing edge), the
// nearest point on them.
TEST_F(DbpQueries, DistanceToRoutingPathsAgreesWithTheModel) {
    std::mt19937 rng(3411);
    std::uniform_int_distribution<int32_t> coord(-200000, 200000);
    std::uniform_int_distribution<int> vertices(2, 7);
    for (int i = 0; i < 200; ++i) {
        std::vector<lPOINT> points(vertices(rng));
        for (lPOINT& q : points)
            q = lPOINT(coord(rng), coord(rng));
        lPOLY poly(points.data(), static_cast<int>(points.size()));
        // A single vertex leaves an open path with no edge, and the model would return its
        // starting value of 1e300.
        if (poly.count < 2)
            continue;
        // Odd rounds measure open paths, even rounds closed ones, so both edge counts of the model
        // are used.
        if (i % 2)
            poly.flags |= POLY_OPEN;
        const DBP path = add_path(poly);
        const lPOINT p(coord(rng), coord(rng));
        lPOINT nearest;
        const int32_t d = path.distance_to(p, &nearest);
        // The model reads the outline stored in the item, not the local poly, so both sides
        // measure the very same vertices.
        const long double expected =
            model_polygon_distance(p, static_cast<const PATH_ITEM*>(path.item)->path.path);
        EXPECT_LE(std::fabs((long double)d - expected), 0.5L) << i; // the true distance rounded
        // The nearest point is the rounded foot: within a unit of the true foot.
        EXPECT_LE(std::fabs(std::hypot((long double)nearest.x - p.x, (long double)nearest.y - p.y) -
                            expected),
                  1.0L)
            << i;
    }
}

// Regression: an open path is measured without its closing edge. A U open at the top: the point
// in the opening is far from the walls, but on the closing line.
TEST_F(DbpQueries, DistanceToOpenPathLeavesOutTheClosingEdge) {
    // The probe (50000, 100000) is 50000 from either wall and 100000 from the floor. The closing
    // edge from (100000, 100000) back to (0, 100000) runs through it, so the closed version gives
    // 0.
    const lPOINT u[] = {{0, 100000}, {0, 0}, {100000, 0}, {100000, 100000}};
    lPOLY open(u, 4);
    open.flags |= POLY_OPEN;
    EXPECT_EQ(add_path(open).distance_to({50000, 100000}, nullptr), 50000);
    lPOLY closed(u, 4);
    EXPECT_EQ(add_path(closed).distance_to({50000, 100000}, nullptr), 0);
}

// Polygons: the distance to the boundary, holes included (a point deep inside is far from it).
TEST_F(DbpQueries, DistanceToPolygonsIsTheDistanceToTheirBoundary) {
    // A square of 100000 with a square hole of 20000 in its middle. The hole is turned to run
    // against the outer outline and linked behind it before the group is inserted, so the element
    // has both outlines from the start.
    lPOLYGROUP* group = new_poly_group(new lPOLY(lRECT(0, 0, 100000, 100000)));
    lPOLY* hole = new lPOLY(lRECT(40000, 40000, 60000, 60000));
    hole->reverse();
    group->polygons->next = hole;
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    add_polygon_item(group);
    const DBP poly = g_walk_cursor;
    struct Case {
        lPOINT p;
        int32_t d;
        lPOINT nearest;
    };
    // The second point lies in the material, 20000 from the outer edge at x = 0 and just as far
    // from the hole's edge at x = 40000. The outer outline, first in the chain, is expected to
    // supply the nearest point. The third is nearer to the hole: 40000 - 35000 = 5000.
    for (const Case& c : {Case{{-3000, 50000}, 3000, {0, 50000}},
                          Case{{20000, 50000}, 20000, {0, 50000}},
                          Case{{50000, 35000}, 5000, {50000, 40000}},
                          Case{{50000, 50000}, 10000, {}},
                          Case{{100000, 100000}, 0, {100000, 100000}}}) {
        lPOINT nearest;
        EXPECT_EQ(poly.distance_to(c.p, &nearest), c.d) << c.p.x << "," << c.p.y;
        // The middle of the hole is 10000 from all four of its edges, so no single nearest point
        // can be expected there.
        if (c.p != lPOINT(50000, 50000))
            EXPECT_EQ(nearest, c.nearest) << c.p.x << "," << c.p.y;
    }
}

// Components: the distance to the nearest edge of the placed footprint's polygons (outline and
// pins), against the model over the same polygons.
TEST_F(DbpQueries, DistanceToComponentsAgreesWithTheModel) {
    using namespace components_test;
    // The package list is global. It is emptied first so that it holds just this test's package,
    // and again at the end so that later tests do not find it.
    KRV::g_packages.clear();
    const uint32_t id = add_package(two_pin_package("R0805", 50));
    EL_PLACE{0, 1, 1}.add_region(KIND_COMPONENT, NO_SLOT);
    cursor_insert_item(
        new COMP_ITEM(std::make_shared<KRV::ComponentInfo>(id, lPOINT(300000, -40000))));
    const DBP c = g_walk_cursor;
    const auto chain = static_cast<const COMP_ITEM*>(c.item)->package();
    // Without a footprint the model would have no edges and the comparison would mean nothing.
    ASSERT_TRUE(chain && chain->head);
    std::mt19937 rng(77);
    // The range reaches well past the component at (300000, -40000), so points fall on all sides
    // of it.
    std::uniform_int_distribution<int32_t> coord(-600000, 600000);
    for (int i = 0; i < 100; ++i) {
        const lPOINT p(coord(rng), coord(rng));
        // The footprint is a chain of groups, each with its own chain of polygons, and the
        // smallest distance over both levels is the expected one.
        long double expected = 1e300L;
        for (const lPOLYGROUP* g = chain->head; g; g = g->next)
            for (const lPOLY* poly = g->polygons; poly; poly = poly->next)
                expected = std::min(expected, model_polygon_distance(p, *poly));
        lPOINT nearest;
        EXPECT_LE(std::fabs((long double)c.distance_to(p, &nearest) - expected), 0.5L) << i;
    }
    KRV::g_packages.clear();
}

// One element kind to copy, and whether copy_to takes it.
struct COPY_CASE {
    const char* name;
    int kind;
    std::function<DBP(int slot)> build; // the element, in table 0, layer 1, sublayer 3
    // When false, copy_to must return false and leave the target layer without even an empty
    // sublayer.
    bool copied;
};

class DbpCopyTo : public DbpQueries, public ::testing::WithParamInterface<COPY_CASE> {};

// The copy lands in the given table and layer, under the same sublayer number, in the group of
// the same kind and slot, with the same geometry; the source stays.
TEST_P(DbpCopyTo, CopiesIntoTheGroupOfTheSameKindAndSlot) {
    const COPY_CASE& c = GetParam();
    const int slot = dcode(10, k_shape_circle, 1000, 1000);
    const DBP source = c.build(slot);
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(source.copy_to(2, 7), c.copied);
    // Table 2, layer 7 starts empty, so whatever its first sublayer holds was put there by the
    // copy.
    SUBLAYER* s = ELEMENT_TABLES[2].layers[7].head;
    if (!c.copied) {
        EXPECT_EQ(s, nullptr);
        return;
    }
    ASSERT_NE(s, nullptr);
    // The source sits in sublayer 3 and not 1, so this would catch a copy that always went to the
    // first sublayer.
    EXPECT_EQ(s->number, 3);
    REGION* r = s->first;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, c.kind);
    EXPECT_EQ(r->slot, source.region->slot);
    ASSERT_EQ(r->item_count(), 1);
    // Equal content at a different address: the copy is an item of its own, not a second link to
    // the source's.
    EXPECT_TRUE(items_equal(c.kind, r->first_item(), source.item));
    EXPECT_NE(r->first_item(), source.item);
    // The source's group neither lost its item nor received the copy.
    EXPECT_EQ(source.region->item_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DbpCopyTo,
    ::testing::Values(COPY_CASE{"Pad", KIND_PAD,
                                [](int slot) {
                                    // Placed by hand because add_pad works in sublayer 1, while
                                    // these cases need sublayer 3. The other builders do the same.
                                    EL_PLACE{0, 1, 3}.add_region(KIND_PAD, slot);
                                    add_pad_item({5, 6});
                                    return g_walk_cursor;
                                },
                                true},
                      COPY_CASE{"Trace", KIND_TRACE,
                                [](int slot) {
                                    EL_PLACE{0, 1, 3}.add_region(KIND_TRACE, slot);
                                    add_trace_item(END_PTS(1, 2, 300, 400));
                                    return g_walk_cursor;
                                },
                                true},
                      COPY_CASE{"Arc", KIND_ARC,
                                [](int slot) {
                                    EL_PLACE{0, 1, 3}.add_region(KIND_ARC, slot);
                                    lARC a;
                                    a.start = {1000, 0};
                                    a.end = {0, -1000};
                                    a.radius = 1000;
                                    a.update_quadrants();
                                    add_arc_item(a);
                                    return g_walk_cursor;
                                },
                                true},
                      COPY_CASE{"Polygon", KIND_POLYGON,
                                [](int) {
                                    EL_PLACE{0, 1, 3}.add_region(KIND_POLYGON, NO_SLOT);
                                    add_polygon_item(
                                        new_poly_group(new lPOLY(lRECT(0, 0, 50, 80))));
                                    return g_walk_cursor;
                                },
                                true},
                      COPY_CASE{"RoutingPathIsNotCopied", KIND_PATH,
                                [](int) {
                                    const lPOINT pts[] = {{0, 0}, {100, 0}};
                                    EL_PLACE{0, 1, 3}.add_region(KIND_PATH, 3);
                                    cursor_insert_item(
                                        new PATH_ITEM(ROUTING_PATH(lPOLY(pts, 2), 3, 0, 0)));
                                    return g_walk_cursor;
                                },
                                false}),
    [](const ::testing::TestParamInfo<COPY_CASE>& info) { return std::string(info.param.name); });

// Regression: copying the element a walk is visiting must not move the walk's cursor or the use
// counter's binding to the copy's group, or the walk would go on in the wrong group.
TEST_F(DbpQueries, CopyToKeepsTheWalkCursor) {
    const int slot = dcode(10, k_shape_circle, 1000, 1000);
    const DBP pad_element = add_pad(slot, {5, 5});
    // A copy by value, so the group bound before the call can still be compared afterwards.
    const EL_COUNTER counter = g_el_counter;
    // Called on the global cursor itself, the hardest case: inserting the copy moves that same
    // cursor, so the source would change during the call unless it is kept aside and put back.
    EXPECT_TRUE(g_walk_cursor.copy_to(3, 2));
    EXPECT_EQ(g_walk_cursor, pad_element);
    EXPECT_EQ(g_el_counter.group, counter.group);
    // Shows that the copy was really made, so the cursor is not unchanged merely because nothing
    // happened.
    EXPECT_EQ(ELEMENT_TABLES[3].layers[2].head->first->item_count(), 1);
    // Table 3 was accepted above, and 4 is the first number past it. Layers are counted from 1, so
    // 0 is refused too.
    EXPECT_FALSE(pad_element.copy_to(4, 2)); // no such table
    EXPECT_FALSE(pad_element.copy_to(1, 0)); // no such layer
    EXPECT_FALSE(DBP().copy_to(1, 1));
}

} // namespace
