// Whole layers of the shared boards merged by the outline count stopped in the ring walk ("The
// ring walk cannot continue"): each input here is the engine run of one such layer, reduced to the
// few rings that still stopped it. Each now gives rings that pass the ring checks, with the area of
// Clipper's non-zero union of the same rings (arcs densified to 0.05 unit) within the rounding
// allowance.

#include "geometry/lPOLYGROUP.h"
#include "polyops/set_operations.h"
#include "support/geometry_lpoly_words.h"
#include "support/set_operation_oracles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t M = ARC_MARKER;

struct WALK_CASE {
    const char* name;
    std::vector<std::vector<int32_t>> rings; // vertex words; each ring a group of its own
    const char* ring_check = "";             // what the ring checks answer ("": they pass)
};

void PrintTo(const WALK_CASE& c, std::ostream* os) {
    *os << c.name;
}

class ReducedLayerRuns : public ::testing::TestWithParam<WALK_CASE> {};

TEST_P(ReducedLayerRuns, WalkIntoRingsOfClippersArea) {
    lPOLYGROUP* head = nullptr;
    for (auto it = GetParam().rings.rbegin(); it != GetParam().rings.rend(); ++it) {
        auto* g = new lPOLYGROUP(poly_from_words(*it));
        g->next = head;
        head = g;
    }
    lPOLYGROUP* result = nullptr;
    try {
        result = combine_groups(head, nullptr, SET_CLEAN_OUTLINE);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(ring_check_failure(result), GetParam().ring_check);
    const double ours = chain_area(result);
    const double clip = clipper_area(head, nullptr, SET_CLEAN_OUTLINE);
    EXPECT_NEAR(ours, clip,
                1e-6 * clip + 0.71 * chain_perimeter(result) + 0.05 * chain_perimeter(head) + 1.0);
    EXPECT_GT(ours, 0.0);
    free_poly_group_chain(result);
    free_poly_group_chain(head);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReducedLayerRuns,
    ::testing::Values(
        // An edge or a crossing puts a split of an arc a unit inside its circle beside the arc's
        // end, at (nearly) the same angle from the centre (a triangle's corner one unit above a
        // pad circle's lowest point, an arc's end one unit off another's corner). The piece
        // between the two bulges less than half a unit, but taken as an arc with its ends at
        // one angle it was a full circle: its meetings with everything round that circle split
        // the edge out of order, and pieces ran backwards round the circle. Flat pieces are now
        // their chords from the first round of splitting on.
        WALK_CASE{"CircleStartBesideTriangleCorner_rs232_cm_drd",
                  {{M, 8538700, -1983300, 5000, 3, 8538700, -1988300, 8543700, -1983300, 8538700,
                    -1978300},
                   {8533700, -1983299, 8538700, -1988299, 8543172, -1985535}}},
        WALK_CASE{"CircleStartBesideTriangleCorner_rs232_cm_sst",
                  {{M, 950300, -36700, 5000, 3, 950300, -41700, 955300, -36700, 950300, -31700},
                   {945300, -36699, 950300, -41699, 954772, -38935}}},
        WALK_CASE{
            "CircleStartBesideTriangleCorner_arduino_uno_plc",
            {{2308258, 2855909, M, 2299300, 2851900, 3500, 3, 2295800, 2851900, 2299300, 2848400},
             {2296826, 2849425, 2299300, 2848401, 2302799, 2851900}}},
        WALK_CASE{
            "PadArcsBesideTrace_artwork_1",
            {{M, 8475866, 9244763, 2362, 3, 8477536, 9246433, 8475866, 9247125, 8473504, 9244763},
             {8476339, 9246653, 8541929, 9244291, 8539567, 9246653},
             {8475866, 9242402, M, 8475866, 9244764, 2362, 3, 8478228, 9244764, 8475866, 9247126}}},
        WALK_CASE{
            "NearlyCoincidentPadArcs_stp0",
            {{740400, 5124556, M, 740400, 5121600, 2956, 3, 737444, 5121600, 739258, 5118874},
             {M, 740400, 5121600, 2955, 3, 738311, 5119510, 740400, 5118645, 743355, 5121600},
             {738578, 5119257, 738779, 5119157, 740100, 5118845},
             {M, 739900, 5121900, 2955, 3, 737791, 5119830, 739900, 5118945, 742855, 5121900}}},
        WALK_CASE{
            "ArcStartBesideSlantedEdge_ekf2_d1",
            {{1932000, 1787000, M, 1932000, 1789000, 2000, 3, 1934000, 1789000, 1932000, 1791000},
             {1929793, 1799677, 1925471, 1799677, 1930149, 1788243, 1933851, 1789757},
             {1933912, 1789587, M, 1932000, 1788999, 2000, 3, 1932000, 1790999, 1930000, 1788999}}},
        WALK_CASE{"ArcEndOneUnitOffCorner_ekf2_l0",
                  {{M, 5827000, 3128000, 6001, 3, 5822757, 3123757, M, 5827000, 3128000, 6001, 3,
                    5827000, 3121999, 5833001, 3128000},
                   {5825000, 3122000, 5827000, 3122000, 5833000, 3128000},
                   {5821000, 3128000, 5827000, 3122000, 5831332, 3123848}}},
        // The arc of radius 2501 is bent onto the corner (2500, 0) of the concentric arc of
        // radius 2500 beside its start, and the two pieces from there form one bundle. The
        // bundle was written as its first member, the bent arc of radius 2501 starting a unit
        // inside its circle, which the ring checks read as crossing the spike (2500, -3)
        // (2501, 0) (2500, 0) before it. An arc bundle is now written as the member whose ends
        // lie nearest its circle.
        WALK_CASE{
            "ConcentricPadArcsAndTangentEdge_6_vbat",
            {{9585909, 7526385, M, 9584000, 7528000, 2501, 3, 9586501, 7528000, 9584000, 7530501},
             {9586500, 7528000, 9586236, 7529118, 9585236, 7531118},
             {9586500, 7515000, M, 9584000, 7528000, 2500, 3, 9586500, 7528000, 9584000, 7530500}}},
        WALK_CASE{
            "ArcStartsOnOneCircle_SE_SG_IF_V2_GBL",
            {{M, 885000, 1924000, 6500, 3, 885000, 1930500, 878500, 1924000, 885000, 1917500},
             {M, 885000, 1924000, 6500, 3, 883093, 1930213, 878500, 1924000, 885000, 1917500}}},
        // Three circles of radius 6500 (6501) a unit apart and two nearly tangent arcs meeting
        // them at (775489, 2401515), 0.64 unit outside the third circle. The third circle's
        // piece bent onto that point runs beside the chord of the first circle's piece from
        // there to (775579, 2401573): read through its ends (the bent end's offset carried
        // along), it passed that chord's far end within 0.3 unit, but the hot pixel test
        // measured the true circle, 0.89 unit away, and did not split it there. The two
        // readings crossed, the ray from the chord's middle counted the arc on the wrong side,
        // and the chord was left out of the result. The hot pixel test now measures an arc
        // piece as it is read.
        WALK_CASE{
            "BentArcBesideChordOfNearCircle_SE_SG_IF_V2_GTL",
            {{M,       768000,  2403999, 6500,    3,       763712,  2408884, M,
              768000,  2403999, 6500,    3,       761500,  2403999, M,       768000,
              2403999, 6500,    3,       768000,  2397499, M,       789440,  2379580,
              25996,   1,       772289,  2399115, M,       772000,  2406999, 6500,
              3,       775489,  2401515, M,       772000,  2406999, 6500,    3,
              778500,  2406999, M,       772000,  2406999, 6500,    3,       772000,
              2413499, M,       789440,  2379580, 38996,   3,       768512,  2412484},
             {802056,  2416862, M,       789809,  2379994, 38849,   3,       777562,  2416862,
              M,       771999,  2406999, 6500,    3,       768422,  2412426, M,       772000,
              2407000, 6501,    3,       765499,  2407000, M,       772000,  2407000, 6501,
              3,       772000,  2400499, M,       789809,  2379994, 25849,   1,       775579,
              2401573, M,       789809,  2379994, 25849,   1,       789809,  2405843, M,
              806000,  2408000, 6500,    3,       802747,  2402372, M,       806000,  2408000,
              6500,    3,       806000,  2401500, M,       806000,  2408000, 6500,    3,
              812500,  2408000, M,       789809,  2379994, 38849,   3,       809253,  2413627},
             {778500,  2416862, 765500, 2416862, M,    772000, 2407000, 6500,    3,      765500,
              2407000, M,       772000, 2407000, 6500, 3,      772000,  2400500, 778500, 2407000}}},
        WALK_CASE{
            "ArcEndBesideTriangleEdge_EtchLayer2Bottom",
            {{3064448, 1483360, 3078949, 1495217, 3078949, 1495300},
             {3063250, 1495293, M, 3071100, 1495300, 7850, 3, 3071100, 1487450, 3078950, 1495300}}},
        WALK_CASE{
            "SmallPadArcsBesideTrace_core_GTS",
            {{864558, 1391929, M, 864300, 1391500, 501, 3, 864300, 1392001, 863799, 1391500},
             {866818, 1401134, 865797, 1401134, 863811, 1391603},
             {M, 864300, 1391500, 500, 3, 864300, 1392000, 863800, 1391500, 864300, 1391000}}},

        // An arc piece whose end was rounded or bent a unit outside its circle (two concentric
        // pad outlines a unit apart, an arc starting a unit beside a straight edge): the rays
        // of the winding counts read the piece on the circle itself, which does not reach the
        // end's row, so next to that end the piece lay on the end's row and a ray from a
        // neighbouring piece missed it. A piece is now read through both its ends, its radius
        // going from the one end's distance from the centre to the other's.
        WALK_CASE{"ConcentricArcsAUnitApart_mixtape_gto",
                  {{963500, 956159, 971500, 956159, M, 967500, 960900, 4000, 3, 971500, 960900,
                    971138, 962562},
                   {971137, 962562, 960210, 962562, M, 967500, 960900, 3999, 3, 971499, 960900}}},
        WALK_CASE{
            "ArcStartBesideHorizontalEdge_arduino_uno_cmp",
            {{2005334, 2221447, 2044666, 2221447, 2034113, 2232000},
             {2085200, 2228000, 2010900, 2228000, 2006900, 2224000},
             {M, 2010900, 2223999, 4000, 3, 2014810, 2224845, 2010900, 2227999, 2006900, 2223999}}},
        WALK_CASE{
            "ConcentricArcsAUnitApart_amacro_ref_1",
            {{5126000, 1798900, M, 5123500, 1825500, 2500, 3, 5126000, 1825500, 5123500, 1828000},
             {5121519, 1823976, M, 5123501, 1825500, 2500, 3, 5123501, 1823000, M, 5123501, 1825500,
              2500, 3, 5126001, 1825500, 5125482, 1827025}}},
        // Raw offset rings of StickHub's front copper (areas shrunk by a quarter and by one
        // mil, no corner cut, every ring cleaned): a large arc runs on along a diagonal after a
        // spike out and back, all rounded into three pixels. The arc's last piece, a unit
        // diagonal the other way, crossed the diagonal leaving the pixel beside it through
        // that pixel's corner; the crossing rounded to the diagonal's end, which the arc's edge
        // held already, so neither was split, the arc piece's middle lay on the diagonal, its
        // windings were read wrong and the walk stopped. Both are now split at the point beside
        // the crossing that is an end of neither.
        WALK_CASE{"DiagonalThroughPixelCornerAfterSpike_StickHub_F_Cu_a",
                  {{M, 7561080, 4544576, 432433, 3, 7331054, 4910753, 7255337, 4850384, 7227056,
                    4878672, 7255340, 4850388, 7080796, 4675844}}},
        WALK_CASE{"DiagonalThroughPixelCornerAfterSpike_StickHub_F_Cu_b",
                  {{M,       -40065, -631405,  312437, 3,        204226, -436627, 180872,
                    -410491, 294016, -297360,  180879, -410497,  M,      -957392, 954048,
                    160000,  1,      -1070529, 840911, -1082482, 854286}}}),
    [](const ::testing::TestParamInfo<WALK_CASE>& info) { return std::string(info.param.name); });

} // namespace

// Chains of the polygon sets' random comparison (tests/polysets/polyset_oracle_test.cpp) that
// the engine stopped on or united wrongly, each reduced to the few groups that still did so.
// The groups of `a` (and `b` for a difference) are read as the union sweep reads a component:
// every ring as it would be filled (SET_CLEAN_OUTLINE over the groups linked together), or a
// minus b. The result passes the ring checks and lies within a unit of GEOS's answer (arcs
// densified to 0.005 unit), features narrower than a unit square's diagonal aside
// (thin_feature_distance).
namespace {

using GROUP_WORDS = std::vector<std::vector<int32_t>>; // rings: outline first, then holes

struct ORACLE_CASE {
    const char* name;
    std::vector<GROUP_WORDS> a;
    std::vector<GROUP_WORDS> b; // empty: the union of a
};

void PrintTo(const ORACLE_CASE& c, std::ostream* os) {
    *os << c.name;
}

lPOLYGROUP* chain_of_words(const std::vector<GROUP_WORDS>& groups) {
    lPOLYGROUP* head = nullptr;
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        auto* group = new lPOLYGROUP(poly_from_words(g->front()));
        for (size_t k = 1; k < g->size(); ++k)
            group->add_hole(new lPOLY(poly_from_words((*g)[k])));
        group->orient(true);
        group->next = head;
        head = group;
    }
    return head;
}

// The union (or the difference) of the groups through GEOS, each group's rings even-odd.
GEOSGeometry* geos_reference(GEOSContextHandle_t ctx, const lPOLYGROUP* a, const lPOLYGROUP* b) {
    auto united = [&](const lPOLYGROUP* chain) {
        std::vector<GEOSGeometry*> parts;
        for (const lPOLYGROUP* g = chain; g; g = g->next) {
            const lPOLYGROUP alone(*g);
            parts.push_back(geos_operand(ctx, &alone, k_fine_sagitta));
        }
        GEOSGeometry* coll = GEOSGeom_createCollection_r(ctx, GEOS_GEOMETRYCOLLECTION,
                                                         parts.data(), unsigned(parts.size()));
        GEOSGeometry* u = GEOSUnaryUnion_r(ctx, coll);
        GEOSGeom_destroy_r(ctx, coll);
        return u;
    };
    GEOSGeometry* ua = united(a);
    if (!b)
        return ua;
    GEOSGeometry* ub = united(b);
    GEOSGeometry* d = GEOSDifference_r(ctx, ua, ub);
    GEOSGeom_destroy_r(ctx, ua);
    GEOSGeom_destroy_r(ctx, ub);
    return d;
}

class ReducedOracleChains : public ::testing::TestWithParam<ORACLE_CASE> {};

TEST_P(ReducedOracleChains, AgreeWithGeos) {
    lPOLYGROUP* a = chain_of_words(GetParam().a);
    lPOLYGROUP* b = GetParam().b.empty() ? nullptr : chain_of_words(GetParam().b);
    lPOLYGROUP* result = nullptr;
    try {
        result = b ? combine_groups(a, b, SET_DIFFERENCE) : combine_groups(a, nullptr, SET_CLEAN_OUTLINE);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(ring_check_failure(result), "");
    GeosContext geos;
    GEOSGeometry* theirs = geos_reference(geos.ctx, a, b);
    GEOSGeometry* ours = geos_chain(geos.ctx, result, k_fine_sagitta);
    ASSERT_TRUE(theirs && ours);
    double plain = 0;
    GEOSHausdorffDistanceDensify_r(geos.ctx, ours, theirs, 0.25, &plain);
    const double limit = 1.0 + k_fine_sagitta;
    if (plain > limit) {
        EXPECT_LE(thin_feature_distance(geos.ctx, ours, theirs, limit), limit) << "plain " << plain;
    }
    GEOSGeom_destroy_r(geos.ctx, ours);
    GEOSGeom_destroy_r(geos.ctx, theirs);
    free_poly_group_chain(result);
    free_poly_group_chain(a);
    free_poly_group_chain(b);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReducedOracleChains,
    ::testing::Values(
        // A box across a ring's leftmost point leaves a notch whose lower edge runs from (126, 0)
        // to the circle's point (125, 0), where an arc to a stadium's corner starts; that arc's
        // far end lies at a rounded radius a unit smaller, which reaches (126, 0): the edge and
        // the arc met there, not at their common vertex, and the ring read as crossing itself.
        ORACLE_CASE{"NotchEdgeEndingOnAnUnevenArcsStart_13767",
                    {{{M, 500, 0, 375, 1, 125, 0, M, 500, 0, 375, 1, 500, 375, M, 500, 0, 375, 1,
                       875, 0, M, 500, 0, 375, 1, 500, -375},
                      {M, 500, 0, 187, 1, 313, 0, M, 500, 0, 187, 1, 500, 187, M, 500, 0, 187, 1,
                       687, 0, M, 500, 0, 187, 1, 500, -187}}},
                    {{{250, -547, M, 750, -375, 172, 3, 750, -547, M, 750, -375, 172, 3, 922, -375,
                       750, -203, M, 250, -375, 172, 3, 250, -203, M, 250, -375, 172, 3, 78,
                       -375}},
                     {{124, 0, 126, 0, 126, 250, 124, 250}}}},
        ORACLE_CASE{"SmallCircleBesideBandArc_5019",
                    {{{-250, 385, M, 0, 375, 250, 3, 250, 385, 136, 585, M, 0, 375, 250, 3, -136,
                       585}},
                     {{M, 214, 500, 2, 3, 216, 500, M, 214, 500, 2, 3, 214, 502, M, 214, 500, 2, 3, 212,
                       500, M, 214, 500, 2, 3, 214, 498}}},
                    {}},
        // Two grown holes of a shrunk group (the offset's hole union): the first one's arc
        // starts 1.78 units inside the second one's circle, 2.8 units past where the two circles
        // cross. The second one's arc, bent a little inside its circle at the crossing with the
        // first one's straight edge, was taken to meet that start (an end within the widened
        // tolerance of an arc whose ends lie at different rounded radii), bent onto it, and the
        // start stayed on the union's boundary 1.78 units inside the disc.
        ORACLE_CASE{"ArcStartInsideAnotherGrownDisc",
                    {{{M, -1361, -752, 1355, 3, -932, -2037, -234, -1504, M, -1337, -716, 1355, 3,
                       -210, -1468, -150, -1370, -1337, -716}},
                     {{M, -652, -189, 1355, 3, -652, -1544, 580, -752, -652, -189}}},
                    {}},
        // A shrunk outline's straight edge less a grown hole's disc that it cuts at 11 degrees:
        // the thin wedge between them. Both pieces bent onto the rounded crossing end there a
        // little inside the circle, so the straight piece met the circle again two units on, a
        // meeting the arc piece as read (through its ends) does not have; each such split left a
        // new end inside the circle, and the wedge closed over eight units (tip 6.5 units short).
        ORACLE_CASE{"WedgeBetweenAnEdgeAndADiscKeepsItsTip",
                    {{{-3135, -2132, -2889, -2460, -2500, -1800}}},
                    {{{M, -1478, -1504, 1733, 3, -3104, -2103, -1826, -3202, -1478, -1504}}}},
        // A box two units wide whose top edge runs through a circle's leftmost point, where one
        // of the circle's arcs ends; that arc starts where a star's edge crosses the circle, its
        // ends at rounded radii 12,501 and 12,500. The edge meetings at the larger radius gave
        // the box's two top corners, a unit either side of the arc's end and at its end's angle,
        // as the arc's meetings: cut there, the arc ran out to one corner, across to the other and
        // back, over the box's top edge, and the ring walk stopped at the corner.
        ORACLE_CASE{"BoxCornersBesideACirclesArcEnd_8068",
                    {{{-50001, -50000, -49999, -50000, -49999, -25000, -50001, -25000}},
                     {{M, -37500, -25000, 12500, 3, -50000, -25000, M, -37500, -25000, 12500, 3,
                       -37500, -37500, M, -37500, -25000, 12500, 3, -25000, -25000, M, -37500,
                       -25000, 12500, 3, -37500, -12500}},
                     {{-25674, -45815, -39191, -10792, -37500, -49862, -49191, -54287, -37498,
                       -49865}}},
                    {}}),
    [](const ::testing::TestParamInfo<ORACLE_CASE>& info) { return std::string(info.param.name); });

// Layers whose rays crowd onto few lines: rows of shapes of one height put the rays of all their
// sides on the same lines, and long slanted bars cross many of the shapes' spans along those
// lines (the classification counts the rays of one line together, the pieces no longer than a
// cell by cells of their ends along the line and the longer ones one by one; a slanted piece
// reaches from its cell into the next ones). Each operation gives rings that pass the ring
// checks, with Clipper's area.
using RINGS = std::vector<std::vector<int32_t>>;

std::vector<int32_t> diamond(int32_t cx, int32_t cy, int32_t r) {
    return {cx - r, cy, cx, cy - r, cx + r, cy, cx, cy + r};
}

std::vector<int32_t> disc(int32_t cx, int32_t cy, int32_t r) {
    return {M, cx, cy, r, 3, cx + r, cy, M, cx, cy, r, 3, cx, cy + r,
            M, cx, cy, r, 3, cx - r, cy, M, cx, cy, r, 3, cx, cy - r};
}

// A bar `thick` units high from (x0, y0) to (x1, y1).
std::vector<int32_t> bar(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thick = 20) {
    return {x0, y0, x1, y1, x1, y1 + thick, x0, y0 + thick};
}

struct CROWDED_CASE {
    const char* name;
    RINGS a, b; // each ring a group of its own; b empty for the self clean by outline count
    SET_MODE mode;
};

void PrintTo(const CROWDED_CASE& c, std::ostream* os) {
    *os << c.name;
}

RINGS overlapping_rows() {
    RINGS r;
    for (int32_t k = 0; k < 60; ++k) {
        r.push_back(diamond(70 * k, 0, 50));
        r.push_back(diamond(70 * k + 35, 40, 50));
    }
    return r;
}

// Two rows of overlapping diamonds at the far ends of the valid coordinates across the rays'
// lines: the lines' doubled coordinates, by which the rays are sorted, span nearly 2^32.
RINGS rows_far_apart() {
    RINGS r;
    for (const int32_t y : {-999999900, 999999800})
        for (int32_t k = 0; k < 30; ++k) {
            r.push_back(diamond(70 * k, y, 50));
            r.push_back(diamond(70 * k + 35, y + 40, 50));
        }
    return r;
}

RINGS diamond_grid() {
    RINGS r;
    for (int32_t i = 0; i < 15; ++i)
        for (int32_t j = 0; j < 15; ++j)
            r.push_back(diamond(90 * i, 90 * j, 25));
    return r;
}

RINGS slanted_bars() {
    RINGS r;
    for (int32_t k = 0; k < 15; k += 4) {
        r.push_back(bar(-50, 90 * k - 40, 1400, 90 * k + 150));
        r.push_back(bar(90 * k - 30, -60, 90 * k + 60, 1400));
    }
    return r;
}

RINGS with(RINGS r, const RINGS& more) {
    r.insert(r.end(), more.begin(), more.end());
    return r;
}

// A row of diamonds inside a long shallow bar, clear of its sides: the rays of the diamonds'
// lines start thousands of units beyond the near end of the bar's lower side, which crosses
// those lines beyond all of them (and the upper side before them).
RINGS row_far_along() {
    RINGS r;
    for (int32_t k = 0; k < 13; ++k)
        r.push_back(diamond(50 * k, 85, 30));
    return r;
}

RINGS disc_rows() {
    RINGS r;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t k = 0; k < 12; ++k)
            r.push_back(disc(100 * k, 100 * row, 40));
    return r;
}

RINGS plane_with_holes() {
    RINGS r{{-100, -100, 1700, -100, 1700, 1700, -100, 1700}};
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 8; ++j)
            r.push_back(diamond(200 * i + 60, 200 * j + 60, 70));
    return r;
}

RINGS pads_on_hole_edges() {
    RINGS r;
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 8; j += 2)
            r.push_back(disc(200 * i + 120, 200 * j + 60, 30));
    return r;
}

lPOLYGROUP* chain_of_rings(const RINGS& rings) {
    lPOLYGROUP* head = nullptr;
    for (auto it = rings.rbegin(); it != rings.rend(); ++it) {
        auto* g = new lPOLYGROUP(poly_from_words(*it));
        g->next = head;
        head = g;
    }
    return head;
}

class CrowdedRayLines : public ::testing::TestWithParam<CROWDED_CASE> {};

TEST_P(CrowdedRayLines, GiveClippersArea) {
    lPOLYGROUP* a = chain_of_rings(GetParam().a);
    lPOLYGROUP* b = GetParam().b.empty() ? nullptr : chain_of_rings(GetParam().b);
    lPOLYGROUP* result = nullptr;
    try {
        result = combine_groups(a, b, GetParam().mode);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(ring_check_failure(result), "");
    const double ours = chain_area(result);
    const double clip = clipper_area(a, b, GetParam().mode);
    EXPECT_NEAR(ours, clip, 1e-6 * clip + 0.71 * chain_perimeter(result) + 1.0);
    EXPECT_GT(ours, 0.0);
    free_poly_group_chain(result);
    free_poly_group_chain(a);
    free_poly_group_chain(b);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrowdedRayLines,
    ::testing::Values(
        CROWDED_CASE{"OverlappingRowsShareTheirLines", overlapping_rows(), {}, SET_CLEAN_OUTLINE},
        CROWDED_CASE{"RowsFarApartAcrossTheLines", rows_far_apart(), {}, SET_CLEAN_OUTLINE},
        CROWDED_CASE{
            "SlantedBarsAcrossAGrid", with(diamond_grid(), slanted_bars()), {}, SET_CLEAN_OUTLINE},
        CROWDED_CASE{"GridLessSlantedBars", diamond_grid(), slanted_bars(), SET_DIFFERENCE},
        CROWDED_CASE{"DiscRowsWithinASlantedStrip",
                     disc_rows(),
                     {bar(-60, 60, 1150, 200)},
                     SET_INTERSECTION},
        CROWDED_CASE{
            "RowInsideALongBar", row_far_along(), {bar(-3000, -330, 3000, 270, 300)}, SET_UNION},
        CROWDED_CASE{"PlaneWithHolesAndPadsOnTheirEdges", plane_with_holes(), pads_on_hole_edges(),
                     SET_UNION}),
    [](const ::testing::TestParamInfo<CROWDED_CASE>& info) {
        return std::string(info.param.name);
    });

// A hole of the result joins the outline that holds a point just beside its longest piece, read
// by a ray along +x from it: where that piece is upright, the ray runs along the row of its
// middle, a whole number, and meets the outline at a vertex on that row. Of the two pieces
// there, the one starting on the row counts (the half-open rule): one leaving it out, or both
// counted, leaves the hole in no outline.
struct HOLE_ROW_CASE {
    const char* name;
    GROUP_WORDS group; // outline, then its hole
};

TEST(HoleOwners, RaysThroughTheOutlinesVertices) {
    // The hole: 200 by 600, its upright sides' middles on row 500.
    const std::vector<int32_t> hole{400, 200, 400, 800, 600, 800, 600, 200};
    const std::vector<HOLE_ROW_CASE> cases{
        {"PassingAVertexOnTheRow", {{0, 0, 1000, 0, 990, 500, 1000, 1000, 0, 1000}, hole}},
        {"PassingATipOnTheRow",
         {{0, 0, 1000, 0, 1000, 450, 1100, 500, 1000, 550, 1000, 1000, 0, 1000}, hole}},
        {"PassingANotchsFootOnTheRow",
         {{0, 0, 1000, 0, 1000, 1000, 800, 1000, 750, 500, 700, 1000, 0, 1000}, hole}},
        {"PassingAVertexOnTheRowAndAStepAlongIt",
         {{0, 0, 1000, 0, 990, 500, 980, 500, 1000, 1000, 0, 1000}, hole}},
    };
    for (const HOLE_ROW_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        lPOLYGROUP* a = chain_of_words({c.group});
        lPOLYGROUP* result = nullptr;
        EXPECT_NO_THROW(result = combine_groups(a, nullptr, SET_CLEAN_OUTLINE));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->next, nullptr);
        ASSERT_NE(result->polygons, nullptr);
        ASSERT_NE(result->polygons->next, nullptr);
        EXPECT_EQ(result->polygons->next->next, nullptr);
        EXPECT_EQ(ring_check_failure(result), "");
        EXPECT_NEAR(chain_area(result), std::abs(poly_from_words(c.group[0]).area()) - 200 * 600,
                    1e-6);
        free_poly_group_chain(result);
        free_poly_group_chain(a);
    }
}

} // namespace

namespace {

// A slice of the disc of radius 50 about (x, y): its arc runs counter-clockwise from the offset
// (ax, ay) to (bx, by), its sides through the centre.
std::vector<int32_t> slice(int32_t x, int32_t y, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return {M, x, y, 50, 3, x + ax, y + ay, x + bx, y + by, x, y};
}

struct KEPT_ANGLE_CASE {
    const char* name;
    RINGS rings;
};

// The arcs' end angles and their middles' turns are kept between runs by their offsets and
// angles: slices whose ends share one offset coordinate (or one lies on an axis) with another
// slice's, united in one order and then again in the other, each with Clipper's area and the
// same answer both times.
TEST(KeptArcAngles, DoNotLeakBetweenArcs) {
    const std::vector<KEPT_ANGLE_CASE> cases{
        {"EndsSharingTheirX", {slice(0, 0, 30, 40, 30, -40)}},
        {"EndsSharingTheirXTheOtherWay", {slice(0, 0, 30, -40, 30, 40)}},
        {"EndsSharingTheirY", {slice(500, 0, 40, 30, -40, 30)}},
        {"EndsSharingTheirYTheOtherWay", {slice(500, 0, -40, 30, 40, 30)}},
        {"MirroredEnds", {slice(0, 500, -30, -40, -30, 40), slice(60, 500, 30, 40, 30, -40)}},
        {"EndsOnTheAxes", {slice(0, 0, 50, 0, 0, 50), slice(30, 30, 0, -50, -50, 0)}},
        {"LikeSlicesApart",
         {slice(0, 0, 30, 40, -40, -30), slice(1000, 7, 30, 40, -40, -30),
          slice(1040, 37, -40, -30, 30, 40)}},
    };
    std::vector<double> first(cases.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < cases.size(); ++k) {
            const size_t i = pass == 0 ? k : cases.size() - 1 - k;
            SCOPED_TRACE(cases[i].name);
            lPOLYGROUP* a = chain_of_rings(cases[i].rings);
            lPOLYGROUP* result = combine_groups(a, nullptr, SET_CLEAN_OUTLINE);
            EXPECT_EQ(ring_check_failure(result), "");
            const double ours = chain_area(result);
            const double clip = clipper_area(a, nullptr, SET_CLEAN_OUTLINE);
            EXPECT_NEAR(ours, clip, 1e-6 * clip + 0.71 * chain_perimeter(result) + 1.0);
            if (pass == 0)
                first[i] = ours;
            else
                EXPECT_EQ(ours, first[i]);
            free_poly_group_chain(result);
            free_poly_group_chain(a);
        }
}

} // namespace

namespace {

// A segment of the disc about the origin: its arc of radius r counter-clockwise from (ax, ay) to
// (bx, by), and the chord back.
std::vector<int32_t> disc_segment(int32_t r, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return {M, 0, 0, r, 3, ax, ay, bx, by};
}

struct CONCENTRIC_BUNDLE_CASE {
    const char* name;
    std::vector<int32_t> first, second; // the rings in the order given
    std::vector<int32_t> result;        // the one ring of the result
};

// Two segments whose arcs join the same two points about the same centre with radii a unit apart
// are bundled together: the bundle is written as the member whose ends lie nearest its own
// circle, whichever comes first. (A member is passed over without its ends' errors only where it
// lies on the first's own circle: centre and radius.)
TEST(ArcBundles, ConcentricMembersWrittenOnTheCircleNearestTheirEnds) {
    const std::vector<int32_t> on_2500 = disc_segment(2500, 2500, 0, 0, 2500);
    const std::vector<int32_t> off_2501 = disc_segment(2501, 2500, 0, 0, 2500);
    const std::vector<int32_t> off_2500 = disc_segment(2500, 2501, 0, 0, 2501);
    const std::vector<int32_t> on_2501 = disc_segment(2501, 2501, 0, 0, 2501);
    // Ends 2500.49995 from the centre: nearer the smaller circle by a ten-thousandth.
    const std::vector<int32_t> near_2500 = disc_segment(2500, 2500, 50, 50, 2500);
    const std::vector<int32_t> far_2501 = disc_segment(2501, 2500, 50, 50, 2500);
    const std::vector<CONCENTRIC_BUNDLE_CASE> cases{
        {"EndsOnTheSmallerCircleItFirst", on_2500, off_2501, on_2500},
        {"EndsOnTheSmallerCircleItSecond", off_2501, on_2500, on_2500},
        {"EndsOnTheLargerCircleItFirst", on_2501, off_2500, on_2501},
        {"EndsOnTheLargerCircleItSecond", off_2500, on_2501, on_2501},
        {"EndsNearerTheSmallerCircleItFirst", near_2500, far_2501, near_2500},
        {"EndsNearerTheSmallerCircleItSecond", far_2501, near_2500, near_2500},
    };
    for (const CONCENTRIC_BUNDLE_CASE& c : cases)
        for (const SET_MODE mode : {SET_CLEAN_OUTLINE, SET_UNION}) {
            SCOPED_TRACE(std::string(c.name) + (mode == SET_UNION ? " (union)" : " (clean)"));
            lPOLYGROUP* a = chain_of_rings({c.first});
            lPOLYGROUP* b = chain_of_rings({c.second});
            lPOLYGROUP* result = nullptr;
            if (mode == SET_UNION) {
                result = combine_groups(a, b, SET_UNION);
            } else {
                a->next = b;
                b = nullptr;
                result = combine_groups(a, nullptr, SET_CLEAN_OUTLINE);
            }
            EXPECT_EQ(ring_check_failure(result), "");
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->next, nullptr);
            ASSERT_NE(result->polygons, nullptr);
            EXPECT_EQ(result->polygons->next, nullptr);
            const lPOLY& p = *result->polygons;
            EXPECT_EQ(std::vector<int32_t>(p.coords, p.coords + p.used), c.result);
            EXPECT_EQ(chain_area(result), std::abs(poly_from_words(c.result).area()));
            free_poly_group_chain(result);
            free_poly_group_chain(a);
            free_poly_group_chain(b);
        }
}

} // namespace

namespace {

// The rings mirrored across the y axis (turn & 1), then with x and y exchanged (turn & 2); an
// arc mirrored once runs the other way round.
RINGS turned(const RINGS& rings, int turn) {
    RINGS out;
    for (const std::vector<int32_t>& ring : rings) {
        std::vector<int32_t> w;
        auto point = [&](int32_t x, int32_t y) {
            if (turn & 1)
                x = -x;
            if (turn & 2)
                std::swap(x, y);
            w.push_back(x);
            w.push_back(y);
        };
        for (size_t i = 0; i < ring.size();) {
            if (ring[i] == M) {
                w.push_back(M);
                point(ring[i + 1], ring[i + 2]);
                w.push_back(ring[i + 3]);
                const bool once = turn == 1 || turn == 2;
                w.push_back(once ? ring[i + 4] ^ ARC_VERTEX_CCW : ring[i + 4]);
                i += 5;
            }
            point(ring[i], ring[i + 1]);
            i += 2;
        }
        out.push_back(w);
    }
    return out;
}

// The operation's result: given without a throw, passing the ring checks, not empty, its area
// within Clipper's by a rounding along our boundary, Clipper's chords of the operands' arcs and,
// relative to the area, `relative`.
void expect_result_like_clippers(lPOLYGROUP* a, lPOLYGROUP* b, SET_MODE mode, double relative) {
    lPOLYGROUP* result = nullptr;
    try {
        result = combine_groups(a, b, mode);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(ring_check_failure(result), "");
    const double ours = chain_area(result);
    const double clip = clipper_area(a, b, mode);
    EXPECT_NEAR(ours, clip,
                relative * clip + 0.71 * chain_perimeter(result) +
                    0.05 * (chain_perimeter(a) + chain_perimeter(b)) + 1.0);
    EXPECT_GT(ours, 0.0);
    free_poly_group_chain(result);
}

// fn(a, b, mode) for the rings as given, mirrored, turned and both (turned), cleaned as one
// operand (b empty) and united as two (the first ring and the rest), each traced by its name and
// way; the operands are freed after.
template <class FN> void for_each_turned_operation(const char* name, const RINGS& given, FN&& fn) {
    for (const SET_MODE mode : {SET_CLEAN_OUTLINE, SET_UNION})
        for (int turn = 0; turn < 4; ++turn) {
            SCOPED_TRACE(std::string(name) + (mode == SET_UNION ? " united" : " cleaned") +
                         " turned " + std::to_string(turn));
            const RINGS rings = turned(given, turn);
            lPOLYGROUP* a = nullptr;
            lPOLYGROUP* b = nullptr;
            if (mode == SET_UNION) {
                a = chain_of_rings({rings[0]});
                if (rings.size() > 1)
                    b = chain_of_rings(RINGS(rings.begin() + 1, rings.end()));
            } else {
                a = chain_of_rings(rings);
            }
            fn(a, b, mode);
            free_poly_group_chain(a);
            free_poly_group_chain(b);
        }
}

struct RANDOM_RINGS_CASE {
    const char* name;
    RINGS rings; // each ring a group of its own
};

// Small rings that stopped the ring walk of the self clean by outline count, each as given,
// mirrored, turned and both: each now gives rings that pass the ring checks, with Clipper's area.
TEST(RandomRingWalks, GiveClippersArea) {
    const std::vector<RANDOM_RINGS_CASE> cases{
        // A thin triangle's tip (20, 28) lies half a unit off its long side, whose piece, bent
        // onto the points (19, 29) and (21, 27) where the sides cross the other rings, runs
        // through the tip itself. Kept off the tip (as a piece bent onto a spike's tip would
        // close the spike), the piece was not split there: the tip lay inside it, and the ray
        // from the piece's middle, the tip, read the spike's sides on the wrong side of it.
        {"PieceRunningThroughASpikesTip",
         {{5, 39, 310, -198, 20, 28}, {19, 30, 31, 20, 14, 20}, {1, 3, 201, 242, 14, 2}}},
        // A circle a sixth of a unit inside another (radius 25 about (24, 36) in radius 35
        // about (28, 27)), both arcs bent onto ends outside their circles where a triangle
        // crosses them. Neither the circles nor the arcs as the search for the readings'
        // crossings read them meet, but the rays across the x axis read the inner arc above the
        // outer one near (12.7, 58.4): the two were classified wrongly there.
        {"CircleJustInsideACircle",
         {{-7, 27, M, 28, 27, 35, 3, 28, -8},
          {-1, 36, M, 24, 36, 25, 3, 24, 11},
          {30, 17, -277, 120, 3, 39}}},
        // A long edge zigzags within a rounding through the four corners (7, 15), (7, 16),
        // (8, 15) and (8, 16) of a unit square, and a steeper edge's piece, bent onto (7, 15)
        // and (8, 16), crosses the long edge's piece (7, 16)-(8, 15) on the corner of (8, 16)'s
        // pixel. The crossing rounds to (8, 16), which the long edge runs through already, and
        // there is no whole point beside it to move it to: neither piece was split, and the walk
        // stopped. The steeper piece is now split at (8, 15), which lies within a rounding of
        // its own edge.
        {"PiecesCrossingOnAPixelsCorner",
         {{39, 21, -250, -75, 29, 23}, {31, 30, 2, 12, 36, 34}, {27, 32, 3, 37, 4, 12}}},
        // The same crossing of two bent pieces on a pixel's corner, other rings and an arc.
        {"PiecesCrossingOnAPixelsCornerThinTriangles",
         {{16, 22, 0, 13, 33, 31}, {10, 20, 16, 21, 16, 10}, {6, 16, 28, 6, 15, 22}}},
        {"PiecesCrossingOnAPixelsCornerQuad",
         {{24, 19, 26, 15, 9, 13, 5, 9}, {14, 13, 24, 11, 5, 38}, {6, 25, 103, 272, 11, 7}}},
        {"PiecesCrossingOnAPixelsCornerCircles",
         {{4, 10, M, 23, 10, 19, 3, 23, -9},
          {7, 15, M, 34, 15, 27, 3, 34, -12},
          {7, 21, 291, 284, 6, 19}}},
        // An edge zigzags within a rounding through the corners (9, 22), (9, 21), (8, 21),
        // (9, 20) and (8, 20); another's piece (9, 21)-(8, 20) crosses its piece (8, 21)-(9, 20)
        // on the corner of (9, 21)'s pixel. The split at (9, 21) that the crossing rounds to goes
        // before (8, 21) along the zigzagging edge and left that piece whole: the other piece is
        // now split at (9, 20) too.
        {"CrossingRoundedToACornerThatGoesElsewhere",
         {{26, 40, 7, 18, 8, 21}, {14, 23, 2, 17, 36, 14}, {13, 7, 10, 33, 8, 16}}},
        {"CrossingRoundedToACornerThatGoesElsewhereQuad",
         {{4, 19, 39, 20, 27, 4, 15, 30}, {33, 33, 14, 14, 5, 6}, {19, 20, 29, 13, 28, 7}}},
        // A triangle's tip (15, 19) lies 0.76 inside a circle of radius 5 about (12, 22), and
        // the flat arc piece between the points (14, 18) and (16, 20) where the triangle's
        // sides cross the circle, its chord, runs through the tip. The tip, more than a rounding
        // off the circle, did not split the chord, and the tip's pieces along it were read as
        // outside the circle: the chord is now split at a point that lies on it.
        {"TriangleTipJustInsideACircle",
         {{7, 22, M, 12, 22, 5, 3, 12, 17}, {8, 1, 35, 29, 15, 19}}},
        // The same tip, and a circle's arc bent within a rounding through the four corners of
        // the unit square (10, 21)-(11, 22), whose chord (10, 22)-(11, 21) crosses another
        // edge's piece (10, 21)-(11, 22) on the corner of (11, 22)'s pixel. The split at
        // (11, 22) goes before (10, 22) along the arc and left the chord whole: the other piece
        // is now split at (10, 22), as for a straight edge's pieces.
        {"TriangleTipJustInsideACircleOtherRings",
         {{26, 0, 7, 20, 18, 25},
          {10, 19, M, 24, 19, 14, 3, 24, 5},
          {-7, 3, M, 11, 3, 18, 3, 11, -15},
          {5, 26, 14, 11, 18, 16}}},
        {"TriangleTipJustInsideACircleLongTriangle",
         {{6, 10, M, 24, 10, 18, 3, 24, -8}, {13, 23, 132, 41, 27, 40}, {21, 36, 6, 11, 4, 35}}},
        // A triangle's long side passes 0.13 outside a circle of radius 13 about (22, 39), and
        // is bent onto (12, 47), 0.19 inside it, where the two touch as rounded. The arc piece
        // from there, read from its ends' radii, crosses the bent side half a unit on (a
        // crossing that rounds to (12, 47)) and then runs beside it to (13, 49), 0.61 from the
        // arc and 0.48 from the side as read, where the edge meeting takes the two to meet.
        // That point, beside the end they share and not where their readings cross, was
        // dropped, and the arc was written touching the side there: it is now kept where the
        // readings cross beside that end, and both pieces are split at it.
        {"SideAlongAnArcPastTheirCrossing",
         {{1, 34, 80, 131, 34, 11}, {9, 39, M, 22, 39, 13, 3, 22, 26}}},
        // The same with a quadrilateral's side, the readings crossing a unit beside the end the
        // pieces share; and with a ring whose closing edge is the arc.
        {"SideAlongAnArcPastTheirCrossingQuad",
         {{26, 19, 40, 30, 26, 28, 36, 0}, {25, 10, M, 40, 10, 15, 3, 40, -5}}},
        {"SideAlongAnArcPastTheirCrossingClosingArc",
         {{2, 34, 13, 15, 32, 19, 29, 0}, {M, 30, 39, 25, 3, 5, 39, 30, 14}}},
        // An arc's lower end (17, 29), rounded half a unit outside its circle of radius 9 about
        // (14, 38) near the circle's bottom, is read by the ring point test on its row at the
        // circle's x there, 14. A triangle's side, 0.67 outside the circle, meets the arc at that
        // end at a grazing angle: the arc's points on the next row and the one after lie within
        // a unit of the side's line, and the end was not joined to its arc's row. The vertex
        // (16, 29) of a hole touching the outline (where the rings' windings cancel) lay on that
        // row between the end and the arc as read, and read outside its outline. The end is now
        // joined to the arc's point on the third row, (21, 32).
        {"HoleVertexBesideAnArcsLowEndAlongAnEdge",
         {{5, 38, M, 14, 38, 9, 3, 14, 29}, {10, 11, 5, 35, 20, 27}, {39, 39, 13, 5, 9, 25}}},
        {"HoleVertexBesideAnArcsLowEndAlongAnEdgeQuad",
         {{32, 14, 26, 23, 34, 13, 19, 28}, {M, 32, 33, 15, 3, 17, 33, 32, 18}}},
        {"HoleVertexBesideAnArcsLowEndAlongAnEdgeHalfCircle",
         {{11, 14, 38, 25, 37, 23, 11, 28}, {M, 38, 38, 14, 3, 24, 38, M, 38, 38, 14, 3, 38, 24}}},
        // The outline of two overlapping discs (radius 11 about (13, 38), 24 about (11, 6))
        // passes their rounded meeting (6, 29), 0.4 and 0.46 off the circles, where the hole a
        // crossed quadrilateral leaves touches it. On that row the ring point test reads the
        // smaller circle's arc, whose lower end the point is, at x 7, and the larger one's, whose
        // upper end it is, not at all: the point read outside its own ring, and the hole's vertex
        // outside its outline. Neither arc's end was joined to its row (the smaller one's reading
        // lies a unit off the end, the larger one runs on below), as they are for arcs of one
        // circle. The larger arc's end, where the smaller one's joint is not clear of the other
        // circle, is now joined to its point on the row below, (1, 28).
        {"HoleTouchingWhereArcsOfTwoCirclesMeet",
         {{M, 13, 38, 11, 3, 19, 29, M, 11, 6, 24, 3, 6, 29}, {17, 37, 7, 11, 14, 9, 1, 25}}},
        // The same with a lens of two circles' arcs across a disc of radius 21 about (32, 36):
        // the disc's arc and the lens's arc about (36, 3) meet at (40, 16) at a narrow angle, the
        // disc's lower end read two units beside it and the lens arc's upper end a unit beside,
        // and a sliver hole touches them there. The disc's joint is not clear of the other
        // circle; the lens arc's end is joined to its point on the row below, (43, 15).
        {"HoleTouchingWhereArcsOfTwoCirclesMeetAtANarrowAngle",
         {{M, 32, 36, 21, 3, 11, 36, M, 32, 36, 21, 3, 53, 36},
          {M, 36, 3, 14, 1, 28, 15, M, 39, 17, 11, 1, 48, 10}}},
        // An arc of radius 8 about (5, 35) closed by its chord and a crossed quadrilateral whose
        // corner (1, 27), 0.94 outside the circle, is the arc's lower end as rounded. The end
        // lies on the circle's bottom row, where the ring point test reads the arc at x 5, and a
        // sliver hole touches the outline at (2, 27), between the two: it read outside its
        // outline. The corner's other side, whose piece
        // runs to (10, 18), passes the circle half a unit outside it, and the arc's points on
        // the next three rows all lie 0.71 off that piece's line, none a unit clear of it: the
        // end was not joined. It is now joined to the first of them, (1, 28).
        {"HoleVertexBesideAnArcsLowEndAlongAnEdgeOffItsCircle",
         {{5, 43, M, 5, 35, 8, 1, 13, 35}, {21, 33, 1, 27, 17, 12, 0, 5}}},
        // The same at a disc of radius 8 about (13, 25) and two triangles: the arc's lower end
        // (10, 17) is read at x 13 and a hole touches the outline at (12, 17); the arc's points
        // on the next three rows lie 0.28, 0.55 and 0.83 off the line of the side's piece to
        // (12, 14), and the end is now joined to the third, (7, 20).
        {"HoleVertexBesideAnArcsLowEndAlongAnEdgeAtADisc",
         {{M, 13, 25, 8, 3, 21, 25, M, 13, 25, 8, 3, 13, 33,
           M, 13, 25, 8, 3, 5,  25, M, 13, 25, 8, 3, 13, 17},
          {-2, 45, 18, 0, 11, 20},
          {4, 3, 43, 13, 24, 31}}},
        // Two discs (radius 28 about (30, 35), 23 about (16, 36)) and a quadrilateral whose
        // sliver hole touches the outline at the discs' rounded meeting (12, 13), read by
        // neither arc (as in HoleTouchingWhereArcsOfTwoCirclesMeet). Neither arc's joint there
        // is a unit clear of the other circle, and the point was left unread. The larger disc's
        // arc, whose upper end it is, is now joined to its point on the row below, (14, 12), a
        // joint 0.82 clear of the smaller circle.
        {"HoleTouchingWhereArcsOfTwoCirclesMeetNoJointAUnitClear",
         {{5, 20, 34, 25, 39, 36, 12, 13},
          {M, 30, 35, 28, 3, 2, 35, M, 30, 35, 28, 3, 58, 35},
          {M, 16, 36, 23, 3, -7, 36, M, 16, 36, 23, 3, 39, 36}}},

        // A triangle's side passes 0.3 outside a disc of radius 8 about (28, 15) and is taken to
        // touch it at (35, 10), 0.6 outside, onto which the disc's arc is bent. From there the
        // side and the arc as read (its radius going from 8.6 to 8) run on side by side without
        // crossing, and both pass within 0.45 of (33, 8), two units on, where the edge meeting
        // of the rings written takes them to touch. That point, beside the end they share and
        // not where their readings cross, was dropped, and the two were written touching: where
        // the side's line misses the circle it is now kept, and both are split at it.
        {"SideTouchingADiscBesideItsTouch", {disc(28, 15, 8), {15, 39, 41, 19, 24, -5}}},
        // The same where the end they share is a triangle's corner 0.66 outside a disc of radius
        // 11, its side running on 0.64 outside the circle: the two pass within 0.6 of (22, 21).
        {"SideFromACornerBesideADisc", {disc(13, 13, 11), {38, 10, -1, 20, 19, 23}}},
        // And where the side's line dips 0.04 into the circle, between points 1.5 units apart
        // beside the end it shares with the arc, the circle's top (25, 31) of radius 7: the two
        // pass within 0.47 of (27, 31).
        {"SideDippingIntoADiscBesideItsTouch", {disc(25, 24, 7), {34, 30, 16, 22, 9, 33}}},
        // Two circles (radius 15 about (14, 5), 19 about (19, 11)) meet at a shallow angle near
        // their bottoms, at (22, -8) as rounded, a point a hole passes. The ring point test reads
        // the larger circle's arc, whose lower end it is, at x 19, where the hole has its vertex
        // (19, -8). The joint to the arc's point on the next row, (25, -7), does not cross the
        // other circle but comes within 0.65 of it, not a unit clear, and the end was left: the
        // hole's vertex (22, -8) read outside its outline. The edge meeting answer for the joint
        // and the other arc is their shared end alone, and the end is now joined there.
        {"HoleVertexBesideAnArcsLowEndAtAShallowMeeting",
         {{1, 13, 21, 14, 3, 0},
          {29, 5, M, 14, 5, 15, 3, -1, 5},
          {M, 19, 11, 19, 1, 36, 2, M, 7, 4, 29, 1, 20, 30}}},
        // Discs of radius 1000 overlapping by a unit meet at (1000, 32) and (1000, -32) as
        // rounded, 0.5 beside the first circle's rightmost column, and a bar across the overlap,
        // clockwise, leaves a hole on either side of it with vertices on the columns 999 and
        // 1000. Turned (x and y exchanged, x negated), the first circle's arcs count on the row of
        // their ends at the meetings and are read there at the circle's lowest point, 32 units
        // beside them: the hole's vertices between read outside the outline. The joints to the
        // arcs' points on the next row, 13 units along, cross the other circle 4 units from the
        // end (the end lies half a unit inside it) and were refused; the edge meeting answer for
        // each joint and the other arc is their shared end alone, and the ends are now joined.
        // (So was the union of the first disc with the second and the bar counter-clockwise.)
        {"HolesBesideDiscsOverlappingByAUnit",
         {disc(0, 0, 1000), disc(1999, 0, 1000), {940, 8, 1070, 20, 1070, 3, 940, -9}}},
        // A thin triangle's tip (58, 34) pokes out of a circle of radius 34 about (17, 39)
        // between the points (47, 24) and (43, 18) where its sides cross the circle, and the
        // tip's ring is closed by the flat arc piece's chord between them, its middle 0.71
        // inside the circle. Bent onto (46, 21), the whole point nearest the arc's middle, the
        // chord's new side from (43, 18) would leave that end 1.8 degrees off the triangle's
        // side, (46, 21) 0.14 from it: the ring would touch itself. A bend is kept only where
        // every other piece keeps clear of its new sides (less near an end they share).
        {"BendBesideASideFromTheChordsEnd",
         {{-17, 39, M, 17, 39, 34, 3, 17, 5}, {32, 9, 58, 34, 34, 7}}},
        // The same where the piece shares no end with the chord: the chord (8, 23)-(10, 29) of a
        // circle of radius 33 about (40, 17), bent onto (8, 26), would pass 0.45 from the
        // quadrilateral's side (7, 24)-(11, 39) that closes the same small ring.
        {"BendBesideASideOfTheSameRing",
         {{40, 38, 11, 17, 7, 24, 11, 39},
          {40, 10, 10, 29, 27, 5, 32, 3},
          {7, 17, M, 40, 17, 33, 3, 40, -16}}},
        // A circle's top (8, 11), an end of its arc's edges, lies 0.85 inside a circle of radius
        // 30 about (37, 8), within the sweep of that circle's arc edge from (37, 38) to (7, 8):
        // the edge meeting's test of a point beside an arc, which reads the arc's end angles as
        // its edge keeps them, splits the arc there. Read with both ends at the start's angle
        // (or the two swapped), the point would lie beyond the arc, left unsplit, and the walk
        // would stop at (7, 8).
        {"CircleTopBesideAnArcNearItsEnd",
         {{0, 3, M, 8, 3, 8, 3, 8, -5}, {7, 8, M, 37, 8, 30, 3, 37, -22}}},
    };
    for (const RANDOM_RINGS_CASE& c : cases)
        for (int turn = 0; turn < 4; ++turn) {
            SCOPED_TRACE(std::string(c.name) + " turned " + std::to_string(turn));
            lPOLYGROUP* a = chain_of_rings(turned(c.rings, turn));
            expect_result_like_clippers(a, nullptr, SET_CLEAN_OUTLINE, 1e-6);
            free_poly_group_chain(a);
        }
}

} // namespace

namespace {

struct RANDOM_CLEAN_CASE {
    const char* name;
    RINGS rings;            // each ring a group of its own
    const char* ring_check; // what the ring checks answer ("": they pass)
};

// Small rings whose clean by outline count (as given, mirrored, turned and both) and by positive
// winding (as given) stopped with an internal error: each now gives a result of Clipper's area
// whose ring checks answer as given.
TEST(RandomRingCleans, GiveClippersAreaWithoutStopping) {
    const std::vector<RANDOM_CLEAN_CASE> cases{
        // A lens of two circles' arcs (radius 5 about (6, 33), 9 about (9, 23)) is a hole in two
        // overlapping discs: the larger arc's top passes 0.8 below the disc of radius 21 about
        // (12, 12), and both are bent onto (9, 32). Read through that end, 0.8 inside its
        // circle, the disc's piece runs two units inside the circle beside the middle of the
        // lens's longest arc, and the point beside it, which tells the hole's outline, lay in no
        // outline. The points beside the hole's other pieces are tried now. (The two arcs, both
        // read through their rounded ends, still cross as read.)
        {"HoleWhoseLongestArcPassesBeyondItsOutlinesReading",
         {{M, 6, 33, 5, 1, 11, 32, M, 9, 23, 9, 1, 3, 29},
          {M, 40, 40, 22, 3, 32, 20, M, 12, 12, 21, 3, 20, 32}},
         "rings cross"},
        // The arc of radius 20 about (21, 37) runs within a rounding through the four corners
        // of the unit square (23, 17)-(24, 18) in the order (23, 17), (23, 18), (24, 17),
        // (24, 18), and the lens arc about (40, 29) through them in the order (24, 17), (23, 17),
        // (24, 18), (23, 18): their pieces (23, 18)-(24, 17) and (23, 17)-(24, 18) crossed at the
        // square's centre, with no corner left to split either at, and the walk stopped. The
        // lens arc, 0.81 off its circle at (23, 17) (the small circle's lowest point, taken as an
        // end within a unit of it), is no longer split there.
        {"EdgesThroughAllFourCornersOfAUnitSquare",
         {{M, 21, 37, 20, 3, 21, 17, M, 15, 36, 20, 3, 15, 56},
          {M, 23, 29, 12, 3, 11, 29, M, 23, 29, 12, 3, 35, 29},
          {20, 26, 37, 31, 15, 9, 28, 40},
          {M, 40, 29, 20, 1, 56, 16, M, 39, 7, 19, 1, 23, 18}},
         ""},
    };
    for (const RANDOM_CLEAN_CASE& c : cases)
        for (int way = 0; way < 5; ++way) {
            // Ways 0 to 3 clean by outline count, turned as numbered; way 4 by positive winding.
            const SET_MODE mode = way < 4 ? SET_CLEAN_OUTLINE : SET_CLEAN_POSITIVE;
            SCOPED_TRACE(std::string(c.name) +
                         (way < 4 ? " turned " + std::to_string(way) : std::string(" positive")));
            lPOLYGROUP* a = chain_of_rings(turned(c.rings, way % 4));
            lPOLYGROUP* result = nullptr;
            try {
                result = combine_groups(a, nullptr, mode);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_EQ(ring_check_failure(result), c.ring_check);
            const double ours = chain_area(result);
            const double clip = clipper_area(
                a, nullptr, mode, way < 4 ? ClipperLib::pftNonZero : ClipperLib::pftPositive);
            EXPECT_NEAR(ours, clip,
                        1e-6 * clip + 0.71 * chain_perimeter(result) + 0.05 * chain_perimeter(a) +
                            1.0);
            EXPECT_GT(ours, 0.0);
            free_poly_group_chain(result);
            free_poly_group_chain(a);
        }
}

} // namespace

namespace {

struct LIMIT_CASE {
    const char* name;
    RINGS rings; // the first ring one operand of the union, the rest the other
};

// Rings reaching the largest coordinates a ring may have (a billion units either way), where
// the coordinates' differences take 31 bits and their products 62: each case, mirrored and
// turned, cleaned as one operand and united as two, passes the ring checks with Clipper's area
// (whose chords of the circle spanning the range lie 1,000 units inside it).
TEST(SetOperations, RingsAtTheLargestCoordinates) {
    const int32_t L = 1000000000;
    const std::vector<LIMIT_CASE> cases{
        {"WholeRangeAndAQuarter", {{-L, -L, L, -L, L, L, -L, L}, {-L, -L, 0, -L, 0, 0, -L, 0}}},
        {"WholeRangeAndItsCorner",
         {{-L, -L, L, -L, L, L, -L, L}, {L - 10, L - 10, L, L - 10, L, L, L - 10, L}}},
        {"TwoHalvesOverlapping", {{-L, -L, 10, -L, 10, L, -L, L}, {-10, -L, L, -L, L, L, -10, L}}},
        {"WholeRangeAroundAHole", {{-L, -L, L, -L, L, L, -L, L, -L, -L, -L, 0, 0, 0, 0, -L}}},
        {"OppositeCornersSquares",
         {{L - 1000, L - 1000, L, L - 1000, L, L, L - 1000, L},
          {-L, -L, -L + 1000, -L, -L + 1000, -L + 1000, -L, -L + 1000}}},
        {"CircleOfTheRangeAndASquare", {disc(0, 0, L), {0, 0, L, 0, L, L, 0, L}}},
        {"CircleOfTheRangeAndASquareAtItsEdge",
         {disc(0, 0, L), {L - 100, -10, L, -10, L, 10, L - 100, 10}}},
        {"DiscInTheCornerAndASquare",
         {disc(L - 500, L - 500, 500), {L - 700, L - 700, L, L - 700, L, L, L - 700, L}}},
        {"DiscsOverlappingInTheCorner", {disc(L - 500, L - 500, 500), disc(L - 800, L - 500, 500)}},
    };
    for (const LIMIT_CASE& c : cases)
        for_each_turned_operation(c.name, c.rings, [](lPOLYGROUP* a, lPOLYGROUP* b, SET_MODE mode) {
            expect_result_like_clippers(a, b, mode, 2e-6);
        });
}

} // namespace

namespace {

struct LINE_END_CASE {
    const char* name;
    RINGS rings;  // the first ring one operand of the union, the rest the other
    int outlines; // the outlines of the result, or 0 where the rounding may join them or not
};

// The groups (outlines with their holes) of a result.
int outline_count(const lPOLYGROUP* chain) {
    int n = 0;
    for (const lPOLYGROUP* g = chain; g; g = g->next)
        ++n;
    return n;
}

// Rings whose sides end on each other's lines: along one line, overlapping, end to end or with a
// gap, and a side's end on the line of another beyond its end, the lines upright, level and
// slanted. Sides that meet, or come within a unit and a half, are split where they meet; farther
// apart they are passed over as meeting nowhere and the rings stay as they are. Each case,
// mirrored and turned, cleaned as one operand and united as two, passes the ring checks with
// Clipper's area and the outlines expected.
TEST(SetOperations, SidesEndingOnEachOthersLines) {
    auto box = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return std::vector<int32_t>{x0, y0, x1, y0, x1, y1, x0, y1};
    };
    // A triangle whose long side runs from (0, 0) to (100, 100) and a box whose corner lies on
    // that side's line, `beyond` along it past (100, 100).
    auto past_the_slant = [&](int32_t beyond) {
        return RINGS{{0, 0, 100, 100, 0, 100}, box(100 + beyond, 100 + beyond, 200, 200)};
    };
    // The same along a side of slope 4/3 (five units a step along it): its end at (300, 400).
    auto past_the_steep_slant = [&](int32_t steps) {
        return RINGS{{0, 0, 300, 400, 0, 400},
                     {300 + 3 * steps, 400 + 4 * steps, 500, 400 + 4 * steps, 500, 600,
                      300 + 3 * steps, 600}};
    };
    const std::vector<LINE_END_CASE> cases{
        {"LevelSidesOverlapping", {box(0, 0, 100, 50), box(80, 0, 200, 30)}, 1},
        {"LevelSidesEndToEnd", {box(0, 0, 100, 50), box(100, 0, 200, 30)}, 1},
        {"LevelSidesAUnitApart", {box(0, 0, 100, 50), box(101, 0, 200, 30)}, 0},
        {"LevelSidesTwoUnitsApart", {box(0, 0, 100, 50), box(102, 0, 200, 30)}, 2},
        {"LevelSidesFarApart", {box(0, 0, 100, 50), box(140, 0, 200, 30)}, 2},
        {"CornerOnALevelLineAUnitOn", {box(0, 0, 100, 50), box(101, 50, 150, 90)}, 0},
        {"CornerOnALevelLineTwoUnitsOn", {box(0, 0, 100, 50), box(102, 50, 150, 90)}, 2},
        {"BoxAlongASideWithin", {box(0, 0, 100, 50), box(20, 50, 60, 90)}, 1},
        {"BoxAlongASideBeyondItsEnd", {box(0, 0, 100, 50), box(90, 50, 160, 90)}, 1},
        {"CornerOnTheSlantAtItsEnd", past_the_slant(0), 2},
        {"CornerOnTheSlantAStepOn", past_the_slant(1), 0},
        {"CornerOnTheSlantTwoStepsOn", past_the_slant(2), 2},
        {"CornerOnTheSlantFarOn", past_the_slant(20), 2},
        {"CornerOnTheSteepSlantAStepOn", past_the_steep_slant(1), 2},
        {"CornerOnTheSteepSlantWithin", past_the_steep_slant(-1), 1},
    };
    for (const LINE_END_CASE& c : cases) {
        auto check = [&](lPOLYGROUP* a, lPOLYGROUP* b, SET_MODE mode) {
            expect_result_like_clippers(a, b, mode, 1e-9);
            if (c.outlines > 0) {
                lPOLYGROUP* result = combine_groups(a, b, mode);
                EXPECT_EQ(outline_count(result), c.outlines);
                free_poly_group_chain(result);
            }
        };
        for_each_turned_operation(c.name, c.rings, check);
    }
}

} // namespace
