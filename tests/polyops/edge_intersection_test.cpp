#include "geometry/edge_intersection.h"

#include "geometry/lPOLY.h"

#include "support/geometry_dend_points.h"
#include "support/geometry_test_arcs.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

lPOLY_EDGE seg(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    lPOLY_EDGE e;
    e.start = {x1, y1};
    e.end = {x2, y2};
    return e;
}

std::string text(const std::vector<dPOINT>& v) {
    std::string s;
    for (const dPOINT& p : v)
        s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return s.empty() ? "none" : s;
}

// The same points in any order, each within tol.
bool same_points(std::vector<dPOINT> got, std::vector<dPOINT> want, double tol) {
    if (got.size() != want.size())
        return false;
    for (const dPOINT& w : want) {
        auto it = std::find_if(got.begin(), got.end(), [&](const dPOINT& g) {
            return std::fabs(g.x - w.x) <= tol && std::fabs(g.y - w.y) <= tol;
        });
        if (it == got.end())
            return false;
        got.erase(it);
    }
    return true;
}

struct Case {
    std::string name;
    lPOLY_EDGE a, b;
    double snap;
    std::vector<dPOINT> want;
    double tol = 0; // 0: exact
};

class EdgeIntersection : public ::testing::TestWithParam<Case> {};

TEST_P(EdgeIntersection, MeetsWhereTheRulesSay) {
    const Case& c = GetParam();
    END_SNAP_TOLERANCE_SCOPE snap(c.snap);
    const auto ab = dend_points(intersect_edges_real(c.a, c.b));
    EXPECT_TRUE(same_points(ab, c.want, c.tol)) << text(ab) << " want " << text(c.want);
    // The order of the edges changes at most the order of the points.
    const auto ba = dend_points(intersect_edges_real(c.b, c.a));
    EXPECT_TRUE(same_points(ba, c.want, c.tol)) << "reversed: " << text(ba);
}

const lPOINT O(0, 0);

INSTANTIATE_TEST_SUITE_P(
    Table, EdgeIntersection,
    ::testing::Values(
        // A crossing inside both segments is answered in reals, not rounded.
        Case{"interior_crossing_in_reals", seg(0, 0, 3, 1), seg(0, 1, 3, 0), 0.49, {{1.5, 0.5}}},
        Case{"large_coordinates_crossing",
             seg(-100000000, -100000000, 100000000, 100000001),
             seg(-100000000, 100000000, 100000000, -99999999),
             0.49,
             {{0.0, 0.5}},
             1e-6},
        // Shared ends: exactly the end, never a point a fraction away.
        Case{"shared_end_slanted", seg(0, 0, 10, 3), seg(10, 3, 15, -7), 0.49, {{10, 3}}},
        // The short edge's far end lies 0.6 from the long edge and a unit from the shared end:
        // the shared end stays the answer, whichever end is offered first.
        Case{"shared_end_beside_a_near_far_end",
             seg(0, 0, 0, -1),
             seg(0, -1, 7445, 10041),
             0.49,
             {{0, -1}}},
        Case{"shared_end_axis", seg(0, 0, 10, 0), seg(10, 0, 15, 7), 0.49, {{10, 0}}},
        Case{"collinear_chain_slanted", seg(0, 0, 10, 10), seg(10, 10, 20, 20), 0.49, {{10, 10}}},
        // An end 0.63 short of the other segment (which it does not cross): no point with the
        // default tolerance 0.49, the end with 0.65; an end 0.45 short meets with either.
        Case{"end_short_by_0_63_snap_0_49", seg(0, 0, 30, 10), seg(14, 4, 14, -6), 0.49, {}},
        Case{"end_short_by_0_63_snap_0_65", seg(0, 0, 30, 10), seg(14, 4, 14, -6), 0.65, {{14, 4}}},
        Case{"end_short_by_0_45_snap_0_49", seg(0, 0, 20, 10), seg(9, 4, 9, -6), 0.49, {{9, 4}}},
        // An end one unit off a horizontal segment, outside its box by that unit: a near end at
        // the segment meetings' reach of 1, the answer where the snap tolerance reaches it; two
        // units off it is none.
        Case{"end_a_unit_off_flat_segment_snap_1",
             seg(0, 0, 20, 0),
             seg(9, 1, 9, 10),
             1.0,
             {{9, 1}}},
        Case{"end_two_units_off_flat_segment_snap_1", seg(0, 0, 20, 0), seg(9, 2, 9, 10), 1.0, {}},
        Case{"end_a_unit_off_upright_segment_snap_1",
             seg(0, 0, 0, 20),
             seg(-1, 9, -10, 9),
             1.0,
             {{-1, 9}}},
        // The same near the ends of the coordinate range, where the products need 128 bits.
        Case{"far_out_end_short_by_0_63_snap_0_49",
             seg(2000000000, -2000000000, 2000000030, -1999999990),
             seg(2000000014, -1999999996, 2000000014, -2000000006),
             0.49,
             {}},
        Case{"far_out_end_short_by_0_63_snap_0_65",
             seg(2000000000, -2000000000, 2000000030, -1999999990),
             seg(2000000014, -1999999996, 2000000014, -2000000006),
             0.65,
             {{2000000014, -1999999996}}},
        // Collinear overlaps on one horizontal line; touching at one value; different heights.
        Case{"horizontal_overlap", seg(0, 5, 20, 5), seg(10, 5, 30, 5), 0.49, {{10, 5}, {20, 5}}},
        Case{"horizontal_touch", seg(0, 5, 20, 5), seg(20, 5, 30, 5), 0.49, {{20, 5}}},
        Case{"horizontal_apart", seg(0, 5, 20, 5), seg(0, 6, 20, 6), 0.49, {}},
        Case{"vertical_overlap", seg(3, 0, 3, 20), seg(3, 25, 3, 10), 0.49, {{3, 10}, {3, 20}}},
        Case{"slanted_overlap", seg(0, 0, 20, 20), seg(10, 10, 30, 30), 0.49, {{10, 10}, {20, 20}}},
        // Running along each other at 0.2 over a span of 50.
        Case{"along_at_0_2",
             seg(0, 0, 5000, 1),
             seg(1000, 0, 1050, 0),
             0.49,
             {{1000, 0}, {1050, 0}}},
        Case{"parallel_apart", seg(0, 0, 10, 10), seg(0, 3, 10, 13), 0.49, {}},
        Case{"crossing_lines_disjoint_segments", seg(0, 0, 10, 10), seg(20, 0, 12, 8), 0.49, {}},
        // Segment and arc: two crossings; a tangent (centre distance 100.3 from a radius-100
        // arc) gives the foot moved onto the circle; an end of the segment on the arc.
        Case{"segment_through_arc",
             seg(-200, 50, 200, 50),
             clockwise_arc_edge(O, 100, {-100, 0}, {100, 0}),
             0.49,
             {{-86.6025403784, 50}, {86.6025403784, 50}},
             1e-6},
        Case{"segment_tangent_to_arc",
             seg(-300, 100, 700, 101),
             clockwise_arc_edge(O, 100, {-100, 0}, {100, 0}),
             0.49,
             {{-0.1, 100.0}},
             0.01},
        // A long horizontal segment at board scale through an arc whose centre is off its
        // line: the crossing keeps the segment's exact height (a rounding error of the line
        // formula once put it beside the segment and the crossing was lost).
        Case{"long_horizontal_segment_through_arc",
             seg(-82670902, 0, -10635820, 0),
             clockwise_arc_edge({-37500000, 63364}, 9271270, {-28228730, 63364},
                                {-37500000, -9207906}),
             0.49,
             {{-28228946.531466663, 0}},
             1e-3},
        Case{"segment_misses_arc_sweep",
             seg(-200, -50, 200, -50),
             clockwise_arc_edge(O, 100, {-100, 0}, {100, 0}),
             0.49,
             {}},
        Case{"segment_ends_on_arc",
             seg(0, 0, 60, 80),
             clockwise_arc_edge(O, 100, {-100, 0}, {100, 0}),
             0.49,
             {{60, 80}}},
        Case{"segment_from_arc_end",
             seg(100, 0, 300, 5),
             clockwise_arc_edge(O, 100, {-100, 0}, {100, 0}),
             0.49,
             {{100, 0}}},
        // An arc whose far end lies at a rounded radius a unit larger, both ends within 2 of a
        // segment tangent to the circle at their shared end: they meet there only. Read at the
        // far end's radius the circle crossed the segment at (-1265.84, -1250), 16 units along.
        Case{"uneven_arc_from_shared_end_of_tangent_segment",
             seg(-1250, -1250, -1274, -1250),
             clockwise_arc_edge({-1250, -1125}, 125, {-1250, -1250}, {-1275, -1248}),
             0.49,
             {{-1250, -1250}}},
        // The same at board scale, the shared end's distance from the centre rounding down:
        // 12,499,999.32 from the centre, the far end 12,500,000.00 and 1.5 beside the segment,
        // which runs a little inside the arc's chord. Read at the shared end's radius the circle
        // passes 0.32 inside that end and crossed the segment at (50014465.33, -49999990.63),
        // 797 units along, where the arc between its ends passes 0.38 outside the segment.
        Case{"uneven_arc_from_shared_end_of_segment_inside_its_chord",
             seg(50015262, -49999990, 50003884, -49999999),
             clockwise_arc_edge({50000000, -37500000}, 12500000, {50015262, -49999990},
                                {50007071, -49999998}),
             0.49,
             {{50015262, -49999990}}},
        // Arcs on one circle: end to end they meet at the shared end; an arc within another
        // gives its own two ends; a partial overlap is not a meeting.
        Case{"cocircular_end_to_end",
             clockwise_arc_edge(O, 100, {0, 100}, {100, 0}),
             clockwise_arc_edge(O, 100, {100, 0}, {0, -100}),
             0.49,
             {{100, 0}}},
        Case{"cocircular_inner_arc",
             clockwise_arc_edge(O, 100, {-100, 0}, {100, 0}),
             clockwise_arc_edge(O, 100, {-60, 80}, {60, 80}),
             0.49,
             {{-60, 80}, {60, 80}}},
        Case{"arcs_crossing",
             clockwise_arc_edge(O, 100, {-100, 0}, {100, 0}),
             clockwise_arc_edge({100, 0}, 100, {0, 0}, {200, 0}),
             0.49,
             {{50, 86.6025403784}},
             1e-6},
        Case{"arcs_same_ends",
             clockwise_arc_edge(O, 100, {-100, 0}, {100, 0}),
             clockwise_arc_edge({0, 50}, 112, {100, 0}, {-100, 0}),
             0.49,
             {{-100, 0}, {100, 0}}},
        // Degenerate edges: a point 0.8 from a segment meets it; 1.4 away (rounding to 1) and
        // 1.6 away it does not.
        Case{"point_0_8_from_segment", seg(0, 0, 3, 4), seg(1, 0, 1, 0), 0.49, {{1, 0}}},
        Case{"point_1_4_from_segment", seg(0, 0, 10, 10), seg(2, 0, 2, 0), 0.49, {}},
        Case{"point_1_6_from_segment", seg(0, 0, 6, 8), seg(2, 0, 2, 0), 0.49, {}},
        Case{"point_on_arc",
             clockwise_arc_edge(O, 100, {-100, 0}, {100, 0}),
             seg(0, 100, 0, 100),
             0.49,
             {{0, 100}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(EdgeIntersection, DegenerateEdgesAnswerThroughTheOutValue) {
    END_PTS out;
    EXPECT_FALSE(intersect_degenerate_edges(out, seg(0, 0, 3, 4), seg(1, 0, 5, 0)));
    ASSERT_TRUE(intersect_degenerate_edges(out, seg(0, 0, 3, 4), seg(1, 0, 1, 0)));
    EXPECT_EQ(out.p1, lPOINT(1, 0));
    EXPECT_TRUE(out.p2.is_invalid());
    ASSERT_TRUE(intersect_degenerate_edges(out, seg(2, 2, 2, 2), seg(2, 2, 2, 2)));
    EXPECT_EQ(out.p1, lPOINT(2, 2));
    ASSERT_TRUE(intersect_degenerate_edges(out, seg(2, 2, 2, 2), seg(2, 3, 2, 3)));
    EXPECT_TRUE(out.p1.is_invalid());
}

TEST(EdgeIntersection, SharedEndIsAnsweredFromTheCandidates) {
    EDGE_MEETING rec;
    const dEND_PTS d = intersect_edges_real(seg(0, 0, 10, 3), seg(10, 3, 15, -7), rec);
    EXPECT_EQ(d.p1, dPOINT(10, 3));
    EXPECT_TRUE(rec.answer_flags & EDGE_ANSWER_FROM_ENDS);
    EXPECT_EQ(rec.near.count, 1);
    EXPECT_EQ(rec.near.deviation[0], 0.0);
    intersect_edges_real(seg(0, 0, 3, 1), seg(0, 1, 3, 0), rec);
    EXPECT_FALSE(rec.answer_flags & EDGE_ANSWER_FROM_ENDS);
}

// The engine passes over two straight pieces joining the same two points: their meeting is
// their ends alone, whichever way each runs and at any snap tolerance, and their courses (the
// lines) give no crossing of their own.
TEST(EdgeIntersection, SegmentMeetsItselfOnlyAtItsEnds) {
    const lPOLY_EDGE segments[] = {
        seg(0, 0, 1, 0),
        seg(0, 0, 0, 1),
        seg(0, 0, 1, 1),
        seg(0, 0, 2, 1),
        seg(5, 5, -20, 5),
        seg(3, -7, 3, 40),
        seg(0, 0, 1000, 999),
        seg(-3, 8, 2, -4),
        seg(941377, 1745569, 928499, 1714222),
        seg(2000000000, 7, -2000000000, 11),
    };
    for (const double snap : {0.0, 0.49, 1.0})
        for (const lPOLY_EDGE& e : segments) {
            END_SNAP_TOLERANCE_SCOPE scope(snap);
            const lPOLY_EDGE r = seg(e.end.x, e.end.y, e.start.x, e.start.y);
            for (const lPOLY_EDGE& other : {e, r}) {
                const auto got = dend_points(intersect_edges_real(e, other));
                EXPECT_FALSE(got.empty());
                for (const dPOINT& p : got)
                    EXPECT_TRUE(p == dPOINT(e.start) || p == dPOINT(e.end))
                        << text(got) << " snap " << snap;
                EXPECT_TRUE(dend_points(edge_courses_meet(e, other)).empty());
            }
        }
}

// The engine's bent pieces' search passes over pairs of pieces sharing one end e whose circles
// and lines meet clearly off the pieces but near e: two round ends over one another, their arc
// pieces bent onto the rounded crossing; a trace's side along its round end's tangent; a
// segment running across a large circle from e. Their meeting is e alone, either way round, and
// their courses meet nowhere else than within a unit of it (the pairs are from arduino-uno's
// top copper, arcs counterclockwise from the first end to the second).
TEST(EdgeIntersection, SharedEndPairsCrossingNearTheirEndMeetOnlyThere) {
    const lPOINT e[] = {{11821112, 11859000}, {14197454, 21094012}, {24350000, 18861844},
                        {12225000, 19742000}, {1455678, 2303678},   {10209962, 20914500},
                        {25577088, 15035343}};
    const lPOLY_EDGE pairs[][2] = {
        {clockwise_arc_edge({11830000, 11820000}, 40000, {11790000, 11820000}, e[0]),
         clockwise_arc_edge({11830000, 11898000}, 40000, e[0], {11791542, 11887000})},
        {clockwise_arc_edge({14185000, 21056000}, 40000, e[1], {14207354, 21089171}),
         clockwise_arc_edge({14159000, 21083000}, 40000, e[1], {14199000, 21083000})},
        {clockwise_arc_edge({24386000, 18725000}, 141500, {24244500, 18725000}, e[2]),
         clockwise_arc_edge({24314000, 18725000}, 141500, {24314000, 18866500}, e[2])},
        {clockwise_arc_edge({12205000, 19742000}, 20000, e[3], {12209444, 19722500}),
         seg(12225000, 19703000, e[3].x, e[3].y)},
        {clockwise_arc_edge({1438000, 2286000}, 25000, e[4], {1463000, 2286000}),
         seg(1557678, 2201678, e[4].x, e[4].y)},
        {clockwise_arc_edge({10050000, 20918000}, 160000, e[5], {10209937, 20913500}),
         seg(e[5].x, e[5].y, 9591962, 20914500)},
        {clockwise_arc_edge({25617000, 15038000}, 40000, {25617000, 14998000}, e[6]),
         seg(e[6].x, e[6].y, 25578716, 15033715)},
    };
    for (size_t k = 0; k < std::size(pairs); ++k)
        for (const bool swap : {false, true}) {
            const lPOLY_EDGE& a = pairs[k][swap ? 1 : 0];
            const lPOLY_EDGE& b = pairs[k][swap ? 0 : 1];
            const auto got = dend_points(intersect_edges_real(a, b));
            EXPECT_TRUE(same_points(got, {dPOINT(e[k])}, 0)) << "pair " << k << ": " << text(got);
            for (const dPOINT& q : dend_points(edge_courses_meet(a, b)))
                EXPECT_LE(std::hypot(q.x - e[k].x, q.y - e[k].y), 1.0) << "pair " << k;
        }
}

// The engine's bent pieces' search passes over two arc pieces of one circle that continue each
// other round it, each under a half turn: the pieces of one arc edge, their ends hot points up
// to a unit or so off the circle (their rounded radii differing). Their meeting is the end they
// share alone, either way round (arcs clockwise from the first end to the second).
TEST(EdgeIntersection, ArcPiecesContinuingRoundOneCircleMeetOnlyAtTheirSharedEnd) {
    struct CASE {
        lPOINT c;
        int32_t r;
        lPOINT p, e, q; // the first piece from p to e, the second from e to q
    };
    const CASE cases[] = {
        {{0, 0}, 1000, {0, 1000}, {707, 707}, {1000, 0}},
        {{0, 0}, 1000, {-3, 999}, {708, 708}, {999, -40}},
        {{0, 0}, 1000, {0, 1000}, {3, 1001}, {6, 999}},
        {{0, 0}, 1000, {-1000, 1}, {0, 1000}, {1000, -1}},
        {{0, 0}, 1000, {999, -1}, {1000, -2}, {999, -3}},
        {{11830000, 11820000},
         40000,
         {11790000, 11820000},
         {11830000, 11860000},
         {11858285, 11848285}},
        {{11830000, 11820000},
         40000,
         {11830001, 11860001},
         {11830004, 11859999},
         {11830007, 11860001}},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const CASE& t = cases[k];
        const lPOLY_EDGE first = clockwise_arc_edge(t.c, t.r, t.p, t.e);
        const lPOLY_EDGE second = clockwise_arc_edge(t.c, t.r, t.e, t.q);
        for (const bool swap : {false, true}) {
            const auto got =
                dend_points(intersect_edges_real(swap ? second : first, swap ? first : second));
            EXPECT_FALSE(got.empty()) << "case " << k;
            for (const dPOINT& p : got)
                EXPECT_EQ(p, dPOINT(t.e)) << "case " << k << ": " << text(got);
        }
    }
}

// The courses an intersection's record holds are those edge_courses_meet works out: none for two
// arcs of one centre, the crossings of the circles for arcs of two (among them arcs of the same
// radius between the same two points); the engine's edges in both senses, as it makes them.
TEST(EdgeIntersection, RecordedCoursesAreTheCoursesOfTheEdges) {
    // Both circles of radius 1000 pass through (600, 800) and (800, -600) from the first centre.
    const lPOINT first{3000, -2000}, second{4400, -1800};
    const lPOINT at[] = {{1000, 0},  {600, 800},  {0, 1000},   {-1000, 0},
                         {0, -1000}, {800, -600}, {-800, 600}, {-600, -800}};
    std::vector<lPOLY_EDGE> arcs;
    for (const auto& [c, r] : {std::pair{first, 1000}, {first, 500}, {second, 1000}})
        for (const lPOINT& p : at)
            for (const lPOINT& q : at)
                for (const bool ccw : {false, true}) {
                    if (p == q)
                        continue;
                    const lPOINT s = r == 1000 ? p : lPOINT{p.x / 2, p.y / 2};
                    const lPOINT e = r == 1000 ? q : lPOINT{q.x / 2, q.y / 2};
                    const int32_t header[5] = {ARC_MARKER, c.x, c.y, r,
                                               ccw ? (ARC_VERTEX_ARC | ARC_VERTEX_CCW)
                                                   : ARC_VERTEX_ARC};
                    lPOLY_EDGE arc;
                    arc.from_arc_header(header, c + s, c + e);
                    arcs.push_back(arc);
                }
    int with_courses = 0;
    for (size_t i = 0; i < arcs.size(); ++i)
        for (size_t j = 0; j < arcs.size(); ++j) {
            EDGE_MEETING record;
            intersect_edges_real(arcs[i], arcs[j], record);
            const auto want = dend_points(edge_courses_meet(arcs[i], arcs[j]));
            ASSERT_EQ(dend_points(edge_courses_meet(arcs[i], arcs[j], record)), want)
                << "arcs " << i << " and " << j;
            with_courses += !want.empty();
        }
    EXPECT_GT(with_courses, 100);
}

// The engine's edge meetings pass over two arcs of one centre on the same two ends, and two arcs
// of one centre and different radii whose ends all lie more than 1.25 outside or 2.25 inside the
// other's circle: the first meet only at their ends, the second nowhere, and their courses
// nowhere. The engine's arc edges in both senses, on the same ends at the circle's radius or a unit
// more, and arcs three units inside and outside a circle, some ends a rounding off their circle.
TEST(EdgeIntersection, ArcsOfOneCentreOnTheSameEndsOrApartMeetOnlyAtThoseEnds) {
    const lPOINT c{3000, -2000};
    auto arc = [&](int32_t r, lPOINT s, lPOINT e, bool ccw) {
        const int32_t header[5] = {ARC_MARKER, c.x, c.y, r,
                                   ccw ? (ARC_VERTEX_ARC | ARC_VERTEX_CCW) : ARC_VERTEX_ARC};
        lPOLY_EDGE a;
        a.from_arc_header(header, c + s, c + e);
        return a;
    };
    auto ends_of_both = [](const lPOLY_EDGE& a, const lPOLY_EDGE& b, const dEND_PTS& m) {
        for (const dPOINT& p : dend_points(m)) {
            const lPOINT q = p.round();
            if (!((q == a.start_point() || q == a.end_point()) &&
                  (q == b.start_point() || q == b.end_point())))
                return false;
        }
        return true;
    };
    const lPOINT at[] = {{1000, 0}, {600, 800}, {0, 1000}, {-707, 707}, {-800, -600}, {707, -708}};
    int pairs = 0;
    for (const lPOINT& p : at)
        for (const lPOINT& q : at) {
            if (p == q)
                continue;
            for (const bool ccw : {false, true})
                for (const auto& [other, r] : {std::pair{arc(1000, q, p, !ccw), 1000},
                                               {arc(1000, q, p, ccw), 1000},
                                               {arc(1001, p, q, ccw), 1001}}) {
                    const lPOLY_EDGE first = arc(1000, p, q, ccw);
                    EDGE_MEETING record;
                    const dEND_PTS m = intersect_edges_real(first, other, record);
                    EXPECT_TRUE(ends_of_both(first, other, m))
                        << text(dend_points(m)) << " radius " << r;
                    EXPECT_TRUE(dend_points(edge_courses_meet(first, other, record)).empty());
                    ++pairs;
                }
        }
    // Three units outside and inside the circle of radius 1000 (its ends on it), ends a rounding
    // off their own circles among them.
    const lPOINT outside[] = {{1003, 0},   {602, 802},   {0, 1003},
                              {-709, 710}, {-803, -602}, {711, -710}};
    const lPOINT inside[] = {{997, 0},    {598, 798},   {0, 997},
                             {-705, 705}, {-797, -598}, {705, -706}};
    for (const auto& [ring, r] : {std::pair{&outside, 1003}, {&inside, 997}})
        for (size_t i = 0; i < std::size(at); ++i)
            for (size_t j = 0; j < std::size(at); ++j) {
                if (i == j)
                    continue;
                for (const bool ccw : {false, true})
                    for (const bool other_ccw : {false, true}) {
                        const lPOLY_EDGE first = arc(1000, at[i], at[j], ccw);
                        const lPOLY_EDGE other = arc(r, (*ring)[j], (*ring)[i], other_ccw);
                        EDGE_MEETING record;
                        const auto got = dend_points(intersect_edges_real(first, other, record));
                        EXPECT_TRUE(got.empty()) << text(got) << " radius " << r;
                        EXPECT_TRUE(dend_points(edge_courses_meet(first, other, record)).empty());
                        ++pairs;
                    }
            }
    EXPECT_GT(pairs, 300);
}

TEST(EdgeIntersection, SnapToleranceScopeRestoresAlsoOnException) {
    ASSERT_EQ(end_snap_tolerance, 0.49);
    try {
        END_SNAP_TOLERANCE_SCOPE outer(0.65);
        EXPECT_EQ(end_snap_tolerance, 0.65);
        {
            END_SNAP_TOLERANCE_SCOPE inner(0.1);
            EXPECT_EQ(end_snap_tolerance, 0.1);
        }
        EXPECT_EQ(end_snap_tolerance, 0.65);
        throw std::runtime_error("passing through");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(end_snap_tolerance, 0.49);
}

TEST(EdgeIntersection, RoundedAnswerAndAliases) {
    const END_PTS r = intersect_edges_rounded(seg(0, 0, 3, 1), seg(0, 1, 3, 0));
    EXPECT_EQ(r.p1, lPOINT(2, 1)); // (1.5, 0.5) half away from zero
    EXPECT_TRUE(r.p2.is_invalid());
    EXPECT_TRUE(intersect_edges_rounded(seg(0, 5, 20, 5), seg(0, 6, 20, 6)).p1.is_invalid());
    // Two points come in either order.
    END_PTS two = edge_carriers_meet(seg(0, 5, 20, 5), seg(10, 5, 30, 5));
    two.normalize();
    EXPECT_EQ(two, END_PTS(10, 5, 20, 5));
    two = edge_segment_crossings(clockwise_arc_edge(O, 100, {-100, 0}, {100, 0}),
                                 END_PTS(-200, 50, 200, 50));
    two.normalize();
    EXPECT_EQ(two, END_PTS(-87, 50, 87, 50));
    lPOINT p;
    EXPECT_TRUE(edges_touching_point(p, seg(0, 0, 10, 10), seg(0, 10, 10, 0)));
    EXPECT_EQ(p, lPOINT(5, 5));
    EXPECT_FALSE(edges_touching_point(p, seg(0, 0, 10, 10), seg(0, 30, 10, 20)));
}

TEST(EdgeIntersection, JoinPointIsTheMeetingNearerTheFirstEdgesEnd) {
    // The segment crosses the arc twice; the join is the crossing nearer the segment's end.
    const lPOLY_EDGE arc = clockwise_arc_edge(O, 100, {-100, 0}, {100, 0});
    EXPECT_EQ(edge_join_point(seg(-200, 50, 200, 50), arc), lPOINT(87, 50));
    EXPECT_EQ(edge_join_point(seg(200, 50, -200, 50), arc), lPOINT(-87, 50));
    lPOINT out;
    edges_meeting_point(seg(0, 0, 10, 0), out, seg(5, -5, 5, 5));
    EXPECT_EQ(out, lPOINT(5, 0));
    EXPECT_TRUE(edge_join_point(seg(0, 0, 10, 0), seg(0, 5, 10, 5)).is_invalid());
}

TEST(EdgeIntersection, OffsetVertexPointMovesIntoThePolygon) {
    // A counter-clockwise square and the same square clockwise: the corner at (0, 0) moved 10
    // into the polygon is (10, 10) either way.
    const lPOINT ccw[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const lPOINT cw[] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    const lPOLY a(ccw, 4), b(cw, 4);
    EXPECT_EQ(offset_vertex_point(a, 0, -10), lPOINT(10, 10));
    EXPECT_EQ(offset_vertex_point(b, 0, -10), lPOINT(10, 10));
    // Moved outward the two edges of a convex corner no longer reach each other.
    EXPECT_TRUE(offset_vertex_point(a, 4, 10).is_invalid());
    // At a reflex corner it is the other way round.
    const lPOINT l_shape[] = {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};
    const lPOLY l(l_shape, 6);
    EXPECT_EQ(offset_vertex_point(l, 6, 10), lPOINT(60, 60));
    EXPECT_TRUE(offset_vertex_point(l, 6, -10).is_invalid());
}

TEST(EdgeIntersection, SegmentXAtY) {
    EXPECT_EQ(segment_x_at_y_real(END_PTS(0, 0, 10, 20), 5.0), dPOINT(2.5, 5.0));
    EXPECT_EQ(segment_x_at_y_real(END_PTS(7, 3, 10, 3), 3.0), dPOINT(7, 3.0));
}

} // namespace
