// The Boolean engine: hand cases of squares, holes, touching corners, shared edges and arcs;
// the ring checks after every operation; operands untouched when a step fails; differential
// runs against Clipper and GEOS on seeded random pairs and on real board regions.

#include "foundation/exceptions.h"
#include "foundation/small_numeric.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "polyops/set_operations.h"
#include "polysets/pkPOLY.h"
#include "support/cgal_set_operation.h"
#include "support/engine_fault_step.h"
#include "support/gerber_region_groups.h"
#include "support/random_crossing_rings.h"
#include "support/random_set_operands.h"
#include "support/set_operation_oracles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

lPOLY ring(std::vector<int32_t> xy) {
    std::vector<lPOINT> pts;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        pts.push_back(lPOINT{xy[i], xy[i + 1]});
    return lPOLY(pts.data(), int(pts.size()));
}

lPOLY square(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return ring({x0, y0, x1, y0, x1, y1, x0, y1});
}

// A group of an outline and holes (copies).
std::unique_ptr<lPOLYGROUP> group_of(const lPOLY& outline, std::vector<lPOLY> holes = {}) {
    auto g = std::make_unique<lPOLYGROUP>(outline);
    for (lPOLY& h : holes)
        g->add_hole(new lPOLY(std::move(h)));
    return g;
}

struct CHAIN {
    lPOLYGROUP* head = nullptr;
    explicit CHAIN(lPOLYGROUP* h) : head(h) {}
    CHAIN(const CHAIN&) = delete;
    ~CHAIN() { free_poly_group_chain(head); }
    int groups() const {
        int n = 0;
        for (const lPOLYGROUP* g = head; g; g = g->next)
            ++n;
        return n;
    }
    int holes() const {
        int n = 0;
        for (const lPOLYGROUP* g = head; g; g = g->next)
            for (const lPOLY* h = g->holes(); h; h = h->next)
                ++n;
        return n;
    }
};

std::vector<int32_t> words_of(const lPOLYGROUP* g) {
    std::vector<int32_t> w;
    for (; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            w.insert(w.end(), p->coords, p->coords + p->used);
            w.push_back(int32_t(p->flags));
            w.push_back(-1);
        }
    return w;
}

struct HandCase {
    std::string name;
    std::function<std::unique_ptr<lPOLYGROUP>()> a, b;
    SET_MODE mode;
    double area;
    int groups;
    int holes;
    int outline_vertices; // of the first group; -1: not checked
};

void PrintTo(const HandCase& c, std::ostream* os) {
    *os << c.name;
}

class HandCases : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandCases, GiveTheResult) {
    const HandCase& c = GetParam();
    const std::unique_ptr<lPOLYGROUP> a = c.a();
    const std::unique_ptr<lPOLYGROUP> b = c.b ? c.b() : nullptr;
    const std::vector<int32_t> wa = words_of(a.get()), wb = words_of(b.get());
    CHAIN r(combine_groups(a.get(), b.get(), c.mode));
    EXPECT_EQ(words_of(a.get()), wa);
    EXPECT_EQ(words_of(b.get()), wb);
    EXPECT_EQ(ring_check_failure(r.head), "");
    EXPECT_NEAR(chain_area(r.head), c.area, 1e-3 * std::max(1.0, c.area) + 1.0);
    EXPECT_EQ(r.groups(), c.groups);
    EXPECT_EQ(r.holes(), c.holes);
    if (c.outline_vertices >= 0 && r.head) {
        EXPECT_EQ(r.head->polygons->count, c.outline_vertices);
    }
}

std::unique_ptr<lPOLYGROUP> sq100() {
    return group_of(square(0, 0, 100, 0 + 100));
}
std::unique_ptr<lPOLYGROUP> sq_shifted() {
    return group_of(square(50, 50, 150, 150));
}
std::unique_ptr<lPOLYGROUP> sq_far() {
    return group_of(square(300, 0, 400, 100));
}
std::unique_ptr<lPOLYGROUP> sq_corner() {
    return group_of(square(100, 100, 200, 200));
}
std::unique_ptr<lPOLYGROUP> sq_beside() {
    return group_of(square(100, 0, 200, 100));
}
std::unique_ptr<lPOLYGROUP> sq_inner() {
    return group_of(square(25, 25, 75, 75));
}
std::unique_ptr<lPOLYGROUP> framed() {
    return group_of(square(0, 0, 100, 100), {square(25, 25, 75, 75)});
}
// A frame whose 72 square holes lie as a chessboard's dark squares, each touching its diagonal
// neighbours at its corners: a walk of some hundreds of pieces, two of them leaving every
// corner that holes share. The 50 light squares inside touch the rest only
// at corners and come apart; the frame keeps 3 holes, cut at the corners it passes twice.
std::unique_ptr<lPOLYGROUP> chessboard_of_holes() {
    std::vector<lPOLY> holes;
    for (int32_t i = 0; i < 12; ++i)
        for (int32_t j = 0; j < 12; ++j)
            if ((i + j) % 2 == 0)
                holes.push_back(square(100 + 100 * i, 100 + 100 * j, 200 + 100 * i, 200 + 100 * j));
    return group_of(square(0, 0, 1400, 1400), std::move(holes));
}
std::unique_ptr<lPOLYGROUP> empty_group() {
    return std::make_unique<lPOLYGROUP>();
}
std::unique_ptr<lPOLYGROUP> wedge_at_left_edge() {
    return group_of(ring({0, 50, 50, 20, 50, 80}));
}
std::unique_ptr<lPOLYGROUP> circle_a() {
    return group_of(lPOLY::from_circle(0, 0, 5000));
}
std::unique_ptr<lPOLYGROUP> circle_b() {
    return group_of(lPOLY::from_circle(5000, 0, 5000));
}
std::unique_ptr<lPOLYGROUP> circle_tangent() {
    return group_of(lPOLY::from_circle(10000, 0, 5000));
}
std::unique_ptr<lPOLYGROUP> circle_small() {
    return group_of(lPOLY::from_circle(0, 0, 2000));
}
std::unique_ptr<lPOLYGROUP> bow_tie() {
    return group_of(ring({0, 0, 200, 200, 200, 0, 0, 200}));
}
std::unique_ptr<lPOLYGROUP> figure_eight() {
    return group_of(ring({0, 0, 100, 100, 200, 0, 200, 200, 100, 100, 0, 200}));
}
// A ring wound twice round one square: winding 2 inside.
std::unique_ptr<lPOLYGROUP> double_square() {
    auto g = group_of(square(0, 0, 100, 100));
    g->add_hole(new lPOLY(square(0, 0, 100, 100)));
    return g;
}

constexpr double k_pi = 3.14159265358979323846;
// Two circles of radius 5000 whose centres are 5000 apart overlap in a lens.
const double k_lens = 2 * 5000.0 * 5000 * std::acos(0.5) - 2500 * std::sqrt(4 * 25e6 - 25e6);
const double k_disc = k_pi * 25e6;

// Rings whose pieces all join (5000, 0) and (0, 5000), along three courses: the quarter circle
// of radius 5000 about the origin, the flatter arc of radius 25000 about (-15000, -15000) and
// the chord, which each ring (and the triangle below them) runs back along.
constexpr int32_t M = ARC_MARKER;
std::unique_ptr<lPOLYGROUP> group_of_words(const std::vector<int32_t>& words) {
    lPOLY p;
    p.set_coords_checked(words.data(), int32_t(words.size()), "test ring");
    return group_of(p);
}
std::unique_ptr<lPOLYGROUP> quarter_segment() {
    return group_of_words({M, 0, 0, 5000, 3, 5000, 0, 0, 5000});
}
std::unique_ptr<lPOLYGROUP> flat_segment() {
    return group_of_words({M, -15000, -15000, 25000, 3, 5000, 0, 0, 5000});
}
std::unique_ptr<lPOLYGROUP> corner_triangle() {
    return group_of(ring({0, 0, 5000, 0, 0, 5000}));
}
const double k_quarter_segment = 5000.0 * 5000 * (k_pi / 2 - 1) / 2;
const double k_flat_angle = std::atan2(20000.0, 15000.0) - std::atan2(15000.0, 20000.0);
const double k_flat_segment = 25000.0 * 25000 * (k_flat_angle - std::sin(k_flat_angle)) / 2;

INSTANTIATE_TEST_SUITE_P(
    Cases, HandCases,
    ::testing::Values(
        HandCase{"OverlappingSquaresUnion", sq100, sq_shifted, SET_UNION, 17500, 1, 0, 8},
        HandCase{"OverlappingSquaresIntersection", sq100, sq_shifted, SET_INTERSECTION, 2500, 1, 0,
                 4},
        HandCase{"OverlappingSquaresDifference", sq100, sq_shifted, SET_DIFFERENCE, 7500, 1, 0, 6},
        HandCase{"DisjointSquaresUnion", sq100, sq_far, SET_UNION, 20000, 2, 0, 4},
        HandCase{"DisjointSquaresIntersection", sq100, sq_far, SET_INTERSECTION, 0, 0, 0, -1},
        HandCase{"DisjointSquaresDifference", sq100, sq_far, SET_DIFFERENCE, 10000, 1, 0, 4},
        HandCase{"IdenticalUnion", sq100, sq100, SET_UNION, 10000, 1, 0, 4},
        HandCase{"IdenticalIntersection", sq100, sq100, SET_INTERSECTION, 10000, 1, 0, 4},
        HandCase{"IdenticalDifference", sq100, sq100, SET_DIFFERENCE, 0, 0, 0, -1},
        HandCase{"TouchingCornersUnion", sq100, sq_corner, SET_UNION, 20000, 2, 0, 4},
        HandCase{"TouchingCornersIntersection", sq100, sq_corner, SET_INTERSECTION, 0, 0, 0, -1},
        HandCase{"SharedEdgeUnion", sq100, sq_beside, SET_UNION, 20000, 1, 0, 4},
        HandCase{"SharedEdgeIntersection", sq100, sq_beside, SET_INTERSECTION, 0, 0, 0, -1},
        HandCase{"SharedEdgeDifference", sq100, sq_beside, SET_DIFFERENCE, 10000, 1, 0, 4},
        HandCase{"InnerUnion", sq100, sq_inner, SET_UNION, 10000, 1, 0, 4},
        HandCase{"OuterMinusInnerIsAFrame", sq100, sq_inner, SET_DIFFERENCE, 7500, 1, 1, 4},
        HandCase{"InnerMinusOuterIsEmpty", sq_inner, sq100, SET_DIFFERENCE, 0, 0, 0, -1},
        HandCase{"FrameUnionItsHoleIsTheSquare", framed, sq_inner, SET_UNION, 10000, 1, 0, 4},
        HandCase{"FrameIntersectionItsHoleIsEmpty", framed, sq_inner, SET_INTERSECTION, 0, 0, 0,
                 -1},
        HandCase{"HoleTouchingOutlineAtAPoint", sq100, wedge_at_left_edge, SET_DIFFERENCE, 8500, 1,
                 1, -1},
        HandCase{"EmptySecondOperandUnion", sq100, empty_group, SET_UNION, 10000, 1, 0, 4},
        HandCase{"ChessboardOfHolesLeavesLightSquaresApart", chessboard_of_holes, empty_group,
                 SET_UNION, 1400.0 * 1400 - 72 * 100 * 100, 51, 3, -1},
        HandCase{"EmptyFirstOperandIntersection", empty_group, sq100, SET_INTERSECTION, 0, 0, 0,
                 -1},
        HandCase{"CirclesUnion", circle_a, circle_b, SET_UNION, 2 * k_disc - k_lens, 1, 0, -1},
        HandCase{"CirclesIntersection", circle_a, circle_b, SET_INTERSECTION, k_lens, 1, 0, 4},
        HandCase{"CirclesDifference", circle_a, circle_b, SET_DIFFERENCE, k_disc - k_lens, 1, 0,
                 -1},
        HandCase{"TangentCirclesUnion", circle_a, circle_tangent, SET_UNION, 2 * k_disc, 2, 0, 4},
        HandCase{"CoincidentCirclesUnion", circle_a, circle_a, SET_UNION, k_disc, 1, 0, 4},
        HandCase{"ConcentricCirclesDifferenceIsAnAnnulus", circle_a, circle_small, SET_DIFFERENCE,
                 k_disc - k_pi * 4e6, 1, 1, 4},
        HandCase{"BowTieCleansIntoTwoTriangles", bow_tie, nullptr, SET_CLEAN_OUTLINE, 20000, 2, 0,
                 3},
        HandCase{"FigureEightCleansIntoTwoLobes", figure_eight, nullptr, SET_CLEAN_WINDING, 20000,
                 2, 0, 3},
        HandCase{"DoubleWindingCleansIntoOneSquare", double_square, nullptr, SET_CLEAN_OUTLINE,
                 10000, 1, 0, 4},
        HandCase{"SegmentsOnOneChordUnite", quarter_segment, flat_segment, SET_UNION,
                 k_quarter_segment, 1, 0, 2},
        HandCase{"SegmentsOnOneChordIntersect", quarter_segment, flat_segment, SET_INTERSECTION,
                 k_flat_segment, 1, 0, 2},
        HandCase{"SegmentMinusTheFlatterOneOnItsChord", quarter_segment, flat_segment,
                 SET_DIFFERENCE, k_quarter_segment - k_flat_segment, 1, 0, 2},
        HandCase{"FlatterSegmentMinusTheOneAboutIt", flat_segment, quarter_segment, SET_DIFFERENCE,
                 0, 0, 0, -1},
        HandCase{"SegmentAndTriangleOnItsChordUnite", quarter_segment, corner_triangle, SET_UNION,
                 k_quarter_segment + 12.5e6, 1, 0, 3},
        HandCase{"SegmentAndTriangleOnItsChordMeetAlongIt", flat_segment, corner_triangle,
                 SET_INTERSECTION, 0, 0, 0, -1}),
    [](const ::testing::TestParamInfo<HandCase>& info) { return info.param.name; });

TEST(SetOperation, ArcsStayArcs) {
    const auto a = circle_a(), b = circle_b();
    CHAIN r(combine_groups(a.get(), b.get(), SET_UNION));
    ASSERT_EQ(r.groups(), 1);
    EXPECT_TRUE(r.head->polygons->has_arcs());
    // Every arc of the result is one of the operands' circles.
    const lPOLY& p = *r.head->polygons;
    for (int32_t i = 0; i < p.used; i += p.vertex_size(i))
        if (p.is_arc_vertex(i)) {
            EXPECT_EQ(p.coords[i + 3], 5000);
            EXPECT_TRUE(p.coords[i + 1] == 0 || p.coords[i + 1] == 5000);
        }
}

// Arc ends are rounded points off their circles; near a circle's bottom the ring point test reads
// such an arc units beside its end along the end's row. Where an arc meets a straight piece or an
// arc of its own circle, results must read right there: every ring's vertices on its own
// boundary, every hole's vertices in its outline, and no arc counted on its lower end's row two or
// more units beside that end.
struct ROW_CASE {
    const char* name;
    std::function<std::unique_ptr<lPOLYGROUP>()> a, b;
    SET_MODE mode;
};

void PrintTo(const ROW_CASE& c, std::ostream* os) {
    *os << c.name;
}

// A disc with a concentric hole of half its radius.
std::unique_ptr<lPOLYGROUP> ring_disc(int32_t x, int32_t y, int32_t r) {
    auto g = group_of(lPOLY::from_circle(x, y, r));
    g->add_hole(new lPOLY(lPOLY::from_circle(x, y, r / 2)));
    return g;
}

// The row (relative to the centre) reading of the arc at word i of p, as lPOLY::contains_point
// makes it, less the relative x of the vertex v.
int64_t row_reading_beside(const lPOLY& p, int32_t i, lPOINT v) {
    const lPOINT c{p.coords[i + 1], p.coords[i + 2]};
    const lPOINT s = p.vertex_point(i), e = p.vertex_point(p.next_vertex_index(i));
    int64_t xa = sqrt_diff_squares(p.coords[i + 3], v.y - c.y);
    if (s.x < c.x || e.x < c.x)
        xa = -xa;
    return xa - (int64_t(v.x) - c.x);
}

class ArcEndRows : public ::testing::TestWithParam<ROW_CASE> {};

TEST_P(ArcEndRows, ReadWhereTheyAre) {
    const ROW_CASE& c = GetParam();
    const auto a = c.a(), b = c.b();
    CHAIN r(combine_groups(a.get(), b.get(), c.mode));
    ASSERT_NE(r.head, nullptr);
    EXPECT_EQ(ring_check_failure(r.head), "");
    for (const lPOLYGROUP* g = r.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            for (int32_t i = 0; i < p->used; i += p->vertex_size(i)) {
                const lPOINT v = p->vertex_point(i);
                EXPECT_TRUE(p->contains_point(v.x, v.y)) << v.x << "," << v.y;
                if (!p->is_arc_vertex(i))
                    continue;
                const lPOINT w = p->vertex_point(p->next_vertex_index(i));
                const lPOINT low = v.y < w.y ? v : w;
                if (v.y != w.y) {
                    EXPECT_LT(std::abs(row_reading_beside(*p, i, low)), 2) << low.x << "," << low.y;
                }
            }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcEndRows,
    ::testing::Values(
        // Two thin spikes meet below a ring disc; the hole between them and the disc has a
        // vertex a unit from the outline's, where the outline's arc starts 0.34 off its circle.
        ROW_CASE{
            "HoleBesideArcStartUnion",
            [] {
                return group_of(ring({-19222, 53726, -23130, 37502, -25941, 42284, -23131, 37501}));
            },
            [] { return ring_disc(-24818, 50000, 12500); }, SET_UNION},
        // A spike through a ring disc's rim is cut away at one rounded point where two arcs of
        // the rim meet; the hole left of the spike touches the outline there.
        ROW_CASE{"HoleTouchingWhereArcsMeetDifference",
                 [] { return ring_disc(-27232161, 25000000, 25000000); },
                 [] {
                     return group_of(ring({-23431986, 9502364, -26397436, 14415394, -35330638,
                                           5671944, -32260467, -1247221, -35330635, 5671942}));
                 },
                 SET_DIFFERENCE}),
    [](const ::testing::TestParamInfo<ROW_CASE>& info) { return info.param.name; });

TEST(SetOperation, TheWindingLevelChoosesDoublyCoveredArea) {
    const auto g = double_square();
    const int32_t saved = g_clean_winding_level;
    g_clean_winding_level = 1;
    CHAIN even(combine_groups(g.get(), nullptr, SET_CLEAN_WINDING));
    EXPECT_NEAR(chain_area(even.head), 10000, 1e-6);
    g_clean_winding_level = 0;
    CHAIN none(combine_groups(g.get(), nullptr, SET_CLEAN_WINDING));
    g_clean_winding_level = saved;
    EXPECT_EQ(none.head, nullptr);
}

// A fault thrown at each step of a run leaves both operands byte for byte as they were.
TEST(SetOperation, AFaultAtAnyStepLeavesTheOperands) {
    const auto a = framed(), b = circle_b();
    const std::vector<int32_t> wa = words_of(a.get()), wb = words_of(b.get());
    int faults = 0;
    for (int32_t step = 0; step < 64; ++step) {
        const bool thrown =
            faults_at_step(step, [&] { CHAIN r(combine_groups(a.get(), b.get(), SET_UNION)); });
        faults += thrown;
        EXPECT_EQ(words_of(a.get()), wa) << "step " << step;
        EXPECT_EQ(words_of(b.get()), wb) << "step " << step;
        if (!thrown)
            break;
    }
    EXPECT_GE(faults, 6);
}

// Whether the operands share area, as any run finds it, against the area of their intersection;
// a subtraction from a group that only touches the cutter leaves the group as it was (0).
TEST(SetOperation, OperandsOverlapWhenTheirIntersectionHasArea) {
    struct Case {
        const char* name;
        std::unique_ptr<lPOLYGROUP> (*a)();
        std::unique_ptr<lPOLYGROUP> (*b)();
    };
    const Case cases[] = {
        {"apart", sq100, sq_far},          {"sharing an edge", sq100, sq_beside},
        {"sharing a corner", sq100, sq_corner}, {"overlapping", sq100, sq_shifted},
        {"inside", sq_inner, sq100},       {"in the frame's hole", sq_inner, framed},
        {"round the frame", sq100, framed}, {"tangent circles", circle_a, circle_tangent},
        {"crossing circles", circle_a, circle_b},
    };
    for (const Case& c : cases) {
        const auto a = c.a(), b = c.b();
        CHAIN common(combine_groups(a.get(), b.get(), SET_INTERSECTION));
        for (SET_MODE mode : {SET_UNION, SET_DIFFERENCE, SET_INTERSECTION}) {
            SET_OPERATION op(a.get(), b.get(), mode);
            CHAIN r(op.run());
            EXPECT_EQ(op.operands_overlap(), common.head != nullptr) << c.name << " mode " << mode;
        }
        std::list<lPOLYGROUP*> out;
        pkPOLY pa(c.a()), pb(c.b());
        const int r = subtract_group(out, pa, pb);
        if (!common.head) {
            EXPECT_EQ(r, 0) << c.name;
            ASSERT_NE(pa.group, nullptr) << c.name;
            EXPECT_NEAR(pa.group->area(), a->area(), 1e-6) << c.name;
        } else {
            EXPECT_NE(r, 0) << c.name;
        }
        free_poly_group_list(out);
    }
}

// A group whose every vertex lies within a few units of the cutter's boundary (and the
// cutter's of its) is not taken for the cutter itself: what it holds beyond the cutter stays.
TEST(SetOperation, SubtractionKeepsWhatLiesAFewUnitsBeyondTheCutter) {
    struct Case {
        const char* name;
        std::vector<int32_t> a, b;
        int result;
        double area;
    };
    const Case cases[] = {
        {"a small box across the corner",
         {0, 0, 248, 0, 248, -2, 252, -2, 252, 2, 250, 2, 250, 250, 0, 250},
         {0, 0, 250, 0, 250, 250, 0, 250},
         3,
         12},
        {"a box two units taller",
         {0, 0, 250, 0, 250, 252, 0, 252},
         {0, 0, 250, 0, 250, 250, 0, 250},
         3,
         500},
        {"the same box", {0, 0, 250, 0, 250, 250, 0, 250}, {0, 0, 250, 0, 250, 250, 0, 250}, 1, 0},
    };
    for (const Case& c : cases) {
        std::list<lPOLYGROUP*> out;
        pkPOLY a(group_of(ring(c.a))), b(group_of(ring(c.b)));
        EXPECT_EQ(subtract_group(out, a, b), c.result) << c.name;
        double area = 0;
        for (const lPOLYGROUP* g : out)
            area += g->area();
        EXPECT_NEAR(area, c.area, 1e-6) << c.name;
        free_poly_group_list(out);
    }
}

TEST(SetOperation, IndexedEntriesFollowTheirResults) {
    // Union of overlapping squares: the first operand holds it, the second is consumed.
    pkPOLY a(sq100()), b(sq_shifted());
    a.ensure_index(true);
    b.ensure_index(true);
    a.group->tag = (7 << 6) | 3;
    EXPECT_EQ(union_groups(&a, &b), &a);
    EXPECT_NEAR(a.group->area(), 17500, 1e-6);
    EXPECT_EQ(a.group->tag >> 6, 7);
    EXPECT_EQ(b.group, nullptr);
    // Disjoint squares: null, both kept.
    pkPOLY c(sq100()), d(sq_far());
    EXPECT_EQ(union_groups(&c, &d), nullptr);
    ASSERT_NE(c.group, nullptr);
    ASSERT_NE(d.group, nullptr);
    // Difference results 0, 1 and 3.
    std::list<lPOLYGROUP*> out;
    pkPOLY e(sq100()), f(sq_far());
    EXPECT_EQ(subtract_group(out, e, f), 0);
    pkPOLY g(sq_inner()), h(sq100());
    EXPECT_EQ(subtract_group(out, g, h), 1);
    EXPECT_EQ(g.group, nullptr);
    pkPOLY i(sq100()), j(sq_shifted());
    i.ensure_index(true);
    i.group->tag = (9 << 6);
    EXPECT_EQ(subtract_group(out, i, j), 3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out.front()->area(), 7500, 1e-6);
    EXPECT_EQ(out.front()->tag >> 6, 9);
    free_poly_group_list(out);
    // Intersection into a chain.
    lPOLYGROUP_CHAIN chain;
    pkPOLY k(sq100()), l(sq_shifted());
    intersect_groups(k, chain, l);
    ASSERT_NE(chain.head, nullptr);
    EXPECT_NEAR(chain.head->area(), 2500, 1e-6);
    // union_into: true when the union grows a, false when a already holds b.
    auto m = sq100();
    EXPECT_TRUE(union_into(*m, *sq_shifted()));
    EXPECT_NEAR(m->area(), 17500, 1e-6);
    EXPECT_FALSE(union_into(*m, *sq_inner()));
}

std::string describe(const lPOLYGROUP* g) {
    std::string s;
    for (; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            s += "{";
            for (int32_t i = 0; i < p->used; ++i)
                s += std::to_string(p->coords[i]) + (i + 1 < p->used ? "," : "");
            s += "} ";
        }
    return s;
}

// What the oracles made of one operation, beyond agreeing or not.
struct ORACLE_NOTES {
    // GEOS gave no answer (its step and message); Clipper and CGAL decided alone.
    std::string geos_failure;
    // Clipper and GEOS disagreed, and CGAL's exact arrangement decided.
    bool cgal_decided = false;
};

// Runs one operation and compares it with the oracles; empty text when it agrees. Clipper and
// GEOS must both agree with the engine, unless they disagree with each other (or GEOS gives no
// answer): then CGAL's exact arrangement of the same densified operands decides.
std::string check_operation(GEOSContextHandle_t ctx, const lPOLYGROUP* a, const lPOLYGROUP* b,
                            SET_MODE mode, const lPOLYGROUP* ours, ORACLE_NOTES* notes = nullptr) {
    const std::string rings = ring_check_failure(ours);
    if (std::getenv("QUILLON_SET_OPERATION_TRACE"))
        std::fprintf(stderr, "  mode %d result %s\n", int(mode), describe(ours).c_str());
    if (!rings.empty())
        return "ring check: " + rings;
    const double area = chain_area(ours);
    double clip_perimeter = 0;
    const double clip = clipper_area(a, b, mode, ClipperLib::pftNonZero, &clip_perimeter);
    // Densified arcs lie up to their sagitta inside the true arcs, and move a shallow crossing
    // by that over the crossing angle's sine: the distance allowed grows with the largest arc.
    double radius = 0;
    for (const lPOLYGROUP* chain : {a, b})
        for (const lPOLYGROUP* g = chain; g; g = g->next)
            for (const lPOLY* p = g->polygons; p; p = p->next)
                for (int32_t i = 0; i < p->used; i += p->vertex_size(i))
                    if (p->is_arc_vertex(i))
                        radius = std::max(radius, double(p->coords[i + 3]));
    // Past 50,000 units the densified arcs (a millionth of the radius off) can lose a whole
    // cap that the true arc keeps: the area bound alone decides there.
    const bool near_check = radius <= 50000;
    const double distance = radius > 0 ? 1.0 + 50 * k_densify_sagitta : 1.0;
    const GEOS_ANSWER geos = geos_answer(ctx, a, b, mode, ours, distance);
    const bool geos_answered = geos.failure.empty();
    if (!geos_answered && notes)
        notes->geos_failure = geos.failure;
    // Rounding the vertices to whole units moves the boundary by up to 0.71 unit: along our
    // result's perimeter, or along the oracle's where a sliver thinner than that collapses.
    const double tol = 1e-6 * std::max(1.0, std::abs(clip)) +
                       0.71 * std::max(chain_perimeter(ours), clip_perimeter) +
                       0.05 * (chain_perimeter(a) + chain_perimeter(b)) +
                       2e-6 * (std::abs(chain_area(a)) + std::abs(chain_area(b))) + 1.0;
    // The buffers are polygons of 8 segments a quarter turn: their own error is allowed for.
    const double slack = 1e-6 * std::max(1.0, std::abs(area)) + 0.1 * distance;
    const bool clip_ok = std::abs(area - clip) <= tol;
    const bool geos_ok = geos_answered && std::abs(area - geos.area) <= tol &&
                         (!near_check || (geos.outside <= slack && geos.missing <= slack));
    const bool oracles_agree = geos_answered && std::abs(clip - geos.area) <= tol;
    if (std::getenv("QUILLON_SET_OPERATION_TRACE"))
        std::fprintf(stderr, "  mode %d area %.17g clipper %.17g geos %.17g off %g %g%s%s\n",
                     int(mode), area, clip, geos.area, geos.outside, geos.missing,
                     geos_answered ? "" : " GEOS: ", geos.failure.c_str());
    if (clip_ok && geos_ok)
        return "";
    std::ostringstream s;
    s.precision(17);
    s << "area " << area << " clipper " << clip;
    if (geos_answered)
        s << " geos " << geos.area << " outside " << geos.outside << " missing " << geos.missing;
    else
        s << " (GEOS: " << geos.failure << ")";
    if (oracles_agree)
        return s.str();
    // The oracles disagree, or GEOS gave no answer: the exact arrangement decides.
    const double exact = cgal_area(a, b, mode);
    if (notes)
        notes->cgal_decided = true;
    if (std::getenv("QUILLON_SET_OPERATION_TRACE"))
        std::fprintf(stderr, "  mode %d cgal %.17g\n", int(mode), exact);
    if (std::abs(area - exact) <= tol)
        return "";
    s << " cgal " << exact;
    return s.str();
}

// Seeded cases that once failed, run with the seeded range: the walk chose a piece its ring had
// already left where rounding bent nearly parallel pieces past each other (123726, 137739);
// a short arc whose ends were rounded off its circle was tested from its true middle, beside
// its own ends (126195, 101742, 105897, 107812, 132621); an arc's second crossing with a
// circle was merged into a near end (126195); a piece passing through the unit square about a
// rounded meeting point, but more than half a unit from it, was not split there, and crossed
// a piece bent onto that point (100930, 115313, 127073, 134211, 136083, 136377); the ring
// checks took an edge's far end for the end it shares with its neighbour when the two lie
// within a unit of each other (101694); a nearly flat arc piece whose ends were rounded off its
// circle met its straight neighbour in the ring checks (132450); a triangle of area 1 was
// bent onto its own vertex through the corner of that vertex's unit square (58546, 95302);
// pieces bent onto different rounded points beside a spike crossed one another where no edge of
// the operands crossed, and no meeting point recorded it (17853, 135787); a flat arc piece
// between ends rounded off its circle was classified from a point of the true arc beyond a
// spike's side bent onto one of those ends, and was taken for boundary inside the spike, so the
// walk stopped (63895); a segment bent onto the tip of a stadium's cap of radius 2 cut through
// the cap's arc a unit and a half from the tip, a meeting that the end snapping of the edge
// intersection merged into the tip, so the walk stopped there (72954); two nearly parallel
// segments, one passing within a unit of the other's end, crossed several units from it, and the
// end snapping moved the crossing onto that end, so a sliver between them changed sides (5904,
// 107586, 133218); an arc's end rounded off its circle near the circle's bottom, read by the
// ring point test on its row two and a half units beside it, put a hole's vertex a unit from it
// outside its outline (2839), and a point where two arcs of one circle met, read by neither,
// put a hole touching the outline there outside it (24941).
const int k_regression_cases[] = {2839,   5904,   17853,  24941,  63895,  72954,  100930, 101694,
                                  101742, 105897, 107586, 107812, 115313, 123726, 126195, 127073,
                                  132450, 132621, 133218, 134211, 135787, 136083, 136377, 137739};

// Seeded cases the engine does not yet settle (none at present).
// QUILLON_SET_OPERATION_HARD=1 runs them in place of the seeded range.
const std::vector<int> k_known_hard_cases = {};

int random_case_count() {
    const char* env = std::getenv("QUILLON_SET_OPERATION_CASES");
    return env ? std::atoi(env) : 300;
}

// Where GEOS gives no answer (here our result crosses itself, which GEOS refuses as an
// operand), the answer names the step and GEOS's message instead of passing a null on.
TEST(SetOperationOracle, GeosWithoutAnAnswerNamesTheStep) {
    GeosContext geos;
    const auto bow_tie = group_of(ring({0, 0, 100, 100, 100, 0, 0, 100}));
    const GEOS_ANSWER answer =
        geos_answer(geos.ctx, sq100().get(), sq_shifted().get(), SET_UNION, bow_tie.get(), 1.0);
    EXPECT_NE(answer.failure.find("gave no answer"), std::string::npos) << answer.failure;
    EXPECT_NE(answer.failure.find("Self-intersection"), std::string::npos) << answer.failure;
    // A sound result is answered.
    CHAIN u(combine_groups(sq100().get(), sq_shifted().get(), SET_UNION));
    const GEOS_ANSWER sound =
        geos_answer(geos.ctx, sq100().get(), sq_shifted().get(), SET_UNION, u.head, 1.0);
    EXPECT_EQ(sound.failure, "");
    EXPECT_NEAR(sound.area, 17500, 1e-6);
}

// The exact arrangement that decides between Clipper and GEOS: the areas of the squares' cases,
// a hole, a shared edge, a touching corner and a slanted cut against their exact values.
struct CGAL_CASE {
    const char* name;
    std::function<std::unique_ptr<lPOLYGROUP>()> a, b;
    SET_MODE mode;
    double area;
};

class CgalAreas : public ::testing::TestWithParam<CGAL_CASE> {};

TEST_P(CgalAreas, MatchTheExactArea) {
    const CGAL_CASE& c = GetParam();
    EXPECT_NEAR(cgal_area(c.a().get(), c.b().get(), c.mode), c.area, 1e-6);
}

std::unique_ptr<lPOLYGROUP> triangle_90() {
    return group_of(ring({0, 0, 90, 0, 0, 90}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CgalAreas,
    ::testing::Values(CGAL_CASE{"overlap_union", sq100, sq_shifted, SET_UNION, 17500},
                      CGAL_CASE{"overlap_intersection", sq100, sq_shifted, SET_INTERSECTION, 2500},
                      CGAL_CASE{"overlap_difference", sq100, sq_shifted, SET_DIFFERENCE, 7500},
                      CGAL_CASE{"apart_intersection", sq100, sq_far, SET_INTERSECTION, 0},
                      CGAL_CASE{"corner_union", sq100, sq_corner, SET_UNION, 20000},
                      CGAL_CASE{"shared_edge_union", sq100, sq_beside, SET_UNION, 20000},
                      CGAL_CASE{"shared_edge_intersection", sq100, sq_beside, SET_INTERSECTION, 0},
                      CGAL_CASE{"hole_filled", framed, sq_inner, SET_UNION, 10000},
                      CGAL_CASE{"hole_cut", sq100, sq_inner, SET_DIFFERENCE, 7500},
                      CGAL_CASE{"identical_difference", sq100, sq100, SET_DIFFERENCE, 0},
                      CGAL_CASE{"slanted_cut", triangle_90, sq_inner, SET_INTERSECTION, 800},
                      CGAL_CASE{"slanted_union", triangle_90, sq_inner, SET_UNION, 5750}),
    [](const ::testing::TestParamInfo<CGAL_CASE>& info) { return std::string(info.param.name); });

TEST(SetOperationRandom, AgreesWithClipperAndGeos) {
    GeosContext geos;
    const int cases = random_case_count();
    int failures = 0;
    const bool trace = std::getenv("QUILLON_SET_OPERATION_TRACE") != nullptr;
    const char* first_env = std::getenv("QUILLON_SET_OPERATION_FIRST");
    const int first = first_env ? std::atoi(first_env) : 0;
    std::vector<int> numbers;
    if (std::getenv("QUILLON_SET_OPERATION_HARD"))
        numbers.assign(std::begin(k_known_hard_cases), std::end(k_known_hard_cases));
    else {
        for (int n = first; n < first + cases; ++n)
            numbers.push_back(n);
        if (!first_env)
            numbers.insert(numbers.end(), std::begin(k_regression_cases),
                           std::end(k_regression_cases));
    }
    const char* limit_env = std::getenv("QUILLON_SET_OPERATION_FAILURE_LIMIT");
    const int failure_limit = limit_env ? std::atoi(limit_env) : 10;
    int ran = 0, geos_silent = 0, cgal_decided = 0;
    for (const int n : numbers) {
        if (failures >= failure_limit)
            break;
        if (trace)
            std::fprintf(stderr, "case %d\n", n);
        ++ran;
        const auto [a, b] = random_operand_pair(n);
        std::string why;
        bool geos_failed = false, cgal_used = false;
        auto check = [&](const lPOLYGROUP* x, const lPOLYGROUP* y, SET_MODE mode,
                         const lPOLYGROUP* ours) {
            if (!why.empty())
                return;
            ORACLE_NOTES notes;
            why = check_operation(geos.ctx, x, y, mode, ours, &notes);
            cgal_used |= notes.cgal_decided;
            if (!notes.geos_failure.empty()) {
                geos_failed = true;
                std::fprintf(stderr, "case %d mode %d: GEOS %s; Clipper and CGAL decided\n", n,
                             int(mode), notes.geos_failure.c_str());
            }
        };
        try {
            CHAIN u(combine_groups(a.get(), b.get(), SET_UNION));
            check(a.get(), b.get(), SET_UNION, u.head);
            CHAIN i(combine_groups(a.get(), b.get(), SET_INTERSECTION));
            check(a.get(), b.get(), SET_INTERSECTION, i.head);
            CHAIN d1(combine_groups(a.get(), b.get(), SET_DIFFERENCE));
            check(a.get(), b.get(), SET_DIFFERENCE, d1.head);
            CHAIN d2(combine_groups(b.get(), a.get(), SET_DIFFERENCE));
            check(b.get(), a.get(), SET_DIFFERENCE, d2.head);
            // XOR: the union of the two differences, against the oracles' union of theirs.
            CHAIN x(combine_groups(d1.head, d2.head, SET_UNION));
            check(d1.head, d2.head, SET_UNION, x.head);
        } catch (const std::exception& e) {
            why = std::string("threw: ") + e.what();
        }
        geos_silent += geos_failed;
        cgal_decided += cgal_used;
        if (!why.empty()) {
            ++failures;
            ADD_FAILURE() << "case " << n << ": " << why << "\n a " << describe(a.get()) << "\n b "
                          << describe(b.get());
        }
    }
    std::fprintf(stderr, "%d cases ran, %d failed; GEOS gave no answer in %d, CGAL decided in %d\n",
                 ran, failures, geos_silent, cgal_decided);
}

} // namespace

namespace {

std::string testdata_file(const char* relative) {
    return std::string(QUILLON_TESTDATA_DIR) + "/" + relative;
}

// Pairs of region contours of a real artwork file whose boxes meet (the first 40), through
// the four operations, against both oracles.
TEST(SetOperationBoard, ArtworkRegionPairsAgreeWithClipperAndGeos) {
    const std::string path = testdata_file("gerbv/example/Mentor-BoardStation/artwork_1.grb");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const auto regions = read_regions(path);
    ASSERT_GE(regions.size(), 10u);
    GeosContext geos;
    int pairs = 0, failures = 0;
    constexpr int k_pairs = 40;
    for (size_t i = 0; i < regions.size() && failures < 5 && pairs < k_pairs; ++i)
        for (size_t j = i + 1; j < regions.size() && failures < 5 && pairs < k_pairs; ++j) {
            const lPOLYGROUP* a = regions[i].get();
            const lPOLYGROUP* b = regions[j].get();
            if (a->polygons->box.is_disjoint(b->polygons->box))
                continue;
            ++pairs;
            std::string why;
            for (SET_MODE mode : {SET_UNION, SET_INTERSECTION, SET_DIFFERENCE})
                for (bool swap : {false, true}) {
                    const lPOLYGROUP* x = swap ? b : a;
                    const lPOLYGROUP* y = swap ? a : b;
                    CHAIN r(combine_groups(x, y, mode));
                    if (why.empty())
                        why = check_operation(geos.ctx, x, y, mode, r.head);
                }
            if (!why.empty()) {
                ++failures;
                ADD_FAILURE() << "regions " << i << ", " << j << ": " << why;
            }
        }
    EXPECT_GT(pairs, 10);
}

// The stroke outlines of hellboard's fabrication layer (straight strokes with true half-circle
// ends), each counter-clockwise, in one chain.
lPOLYGROUP* fab_layer_strokes() {
    const std::string path = testdata_file("gerbv/example/hellboard/hellboard.fab.gbr");
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    auto strokes = read_stroke_outlines(path);
    EXPECT_GE(strokes.size(), 1000u);
    lPOLYGROUP* chain = nullptr;
    for (auto it = strokes.rbegin(); it != strokes.rend(); ++it) {
        lPOLYGROUP* g = it->release();
        if (g->polygons->area() < 0)
            g->orient(true);
        g->next = chain;
        chain = g;
    }
    return chain;
}

// A whole layer of stroke outlines united at once by the outline count, against Clipper's
// non-zero union of the same outlines.
TEST(SetOperationBoard, LayerOfStrokesUnitesAsClipperSays) {
    CHAIN layer(fab_layer_strokes());
    ASSERT_NE(layer.head, nullptr);
    CHAIN united(combine_groups(layer.head, nullptr, SET_CLEAN_OUTLINE));
    EXPECT_EQ(ring_check_failure(united.head), "");
    const double ours = chain_area(united.head);
    const double clip = clipper_area(layer.head, nullptr, SET_CLEAN_OUTLINE);
    const double tol =
        1e-6 * clip + 0.71 * chain_perimeter(united.head) + 0.05 * chain_perimeter(layer.head);
    EXPECT_NEAR(ours, clip, tol);
    EXPECT_GT(united.groups(), 1);
}

// Runs lend their large work arrays' memory from one to the next and keep it between runs: a run
// made while another holds that memory, the held run made after it, and a later run give the
// first run's result word for word (the layer's arrays are large enough to take that memory).
TEST(SetOperationBoard, RunsMadeDuringAnotherGiveTheSameResult) {
    CHAIN layer(fab_layer_strokes());
    ASSERT_NE(layer.head, nullptr);
    CHAIN first(combine_groups(layer.head, nullptr, SET_CLEAN_OUTLINE));
    const std::vector<int32_t> words = words_of(first.head);
    ASSERT_FALSE(words.empty());
    SET_OPERATION held(layer.head, nullptr, SET_CLEAN_OUTLINE);
    CHAIN during(combine_groups(layer.head, nullptr, SET_CLEAN_OUTLINE));
    CHAIN after_it(held.run());
    CHAIN later(combine_groups(layer.head, nullptr, SET_CLEAN_OUTLINE));
    EXPECT_EQ(words_of(during.head), words);
    EXPECT_EQ(words_of(after_it.head), words);
    EXPECT_EQ(words_of(later.head), words);
}

} // namespace

namespace {

// Random self-crossing rings (corners in any order around a centre, some edges replaced by
// half circles) together with an overlapping circle in one group: both self-cleans against
// Clipper's non-zero union of the same rings, densified.
TEST(SetOperationRandom, SelfCleansAgreeWithClipperNonZero) {
    int failures = 0, with_arcs = 0;
    for (int n = 0; n < 300 && failures < 5; ++n) {
        std::mt19937_64 rng(0xc1ea + uint64_t(n));
        auto uniform = [&](int64_t lo, int64_t hi) {
            return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
        };
        const int64_t scale = n % 2 ? 1000 : 10000000;
        const int corners = int(uniform(3, 9));
        lPOLY_COLLECTOR collector;
        collector.start();
        lPOINT first, last;
        for (int k = 0; k < corners; ++k) {
            const lPOINT p{int32_t(uniform(-scale, scale)), int32_t(uniform(-scale, scale))};
            add_corner_or_half_circle(collector, k, last, p, [&] { return uniform(0, 1); });
            if (k == 0)
                first = p;
            last = p;
        }
        lPOLY ring_poly;
        collector.get(ring_poly);
        ring_poly.recount();
        if (ring_poly.count < 3)
            continue;
        with_arcs += ring_poly.has_arcs() ? 1 : 0;
        auto g = std::make_unique<lPOLYGROUP>(ring_poly);
        // An overlapping circle, the same way round as the ring's first turn or not.
        lPOLY circle = lPOLY::from_circle(first.x, first.y, double(uniform(scale / 8, scale)));
        g->add_hole(new lPOLY(circle));
        for (SET_MODE mode : {SET_CLEAN_OUTLINE, SET_CLEAN_WINDING}) {
            std::string why;
            try {
                CHAIN r(combine_groups(g.get(), nullptr, mode));
                why = ring_check_failure(r.head);
                const double ours = chain_area(r.head);
                const double clip = clipper_area(g.get(), nullptr, mode, ClipperLib::pftNonZero);
                const double tol = 1e-6 * std::abs(clip) + 0.71 * chain_perimeter(r.head) +
                                   0.05 * chain_perimeter(g.get()) +
                                   2e-6 * std::abs(circle.area()) + 1.0;
                if (why.empty() && std::abs(ours - clip) > tol)
                    why = "area " + std::to_string(ours) + " clipper " + std::to_string(clip);
            } catch (const std::exception& e) {
                why = std::string("threw: ") + e.what();
            }
            if (!why.empty()) {
                ++failures;
                ADD_FAILURE() << "case " << n << " mode " << int(mode) << ": " << why << "\n "
                              << describe(g.get());
            }
        }
    }
    EXPECT_GT(with_arcs, 30);
}

} // namespace
