// Slicing groups at slab lines: which groups stay whole, how the pieces overlap, holes inside a
// band and holes across a line, arcs, and thin pieces that are real area; the traced band walk
// where boundaries touch or run along a band line, and on random groups against Clipper.
#include "polyops/slab_slicing.h"

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/pkPOLY.h"
#include "support/random_set_operands.h"
#include "support/set_operation_oracles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Slabs 1,000 high from y = 0.
SLAB_PLAN plan_of_height(int32_t h, int32_t count) {
    SLAB_PLAN p;
    p.box = lRECT(0, 0, 10000, h * count - 1);
    p.slab_count = count;
    p.slab_height = h;
    return p;
}

lPOLY rect_cw(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const lPOINT pts[] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
    return lPOLY(pts, 4);
}

std::vector<lRECT> boxes_of(const lPOLYGROUP_CHAIN& c) {
    std::vector<lRECT> out;
    for (const lPOLYGROUP* g = c.head; g; g = g->next)
        out.push_back(g->outline()->box);
    return out;
}

struct KeptWholeCase {
    std::string name;
    int32_t ymin, ymax;
};

class SlabSlicingKeptWhole : public ::testing::TestWithParam<KeptWholeCase> {};

} // namespace

TEST_P(SlabSlicingKeptWhole, GroupNeedsNoCutting) {
    const KeptWholeCase& c = GetParam();
    lPOLYGROUP g{lPOLY(lRECT(100, c.ymin, 900, c.ymax))};
    lPOLYGROUP_CHAIN out;
    EXPECT_TRUE(slice_group_into_slabs(plan_of_height(1000, 4), g, out));
    EXPECT_TRUE(out.is_empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlabSlicingKeptWhole,
    ::testing::Values(KeptWholeCase{"InsideOneSlab", 100, 900},
                      KeptWholeCase{"WithinTheWidenedBand", 100, 1005},
                      KeptWholeCase{"ThreeUnitsBelowALine", 997, 1800},
                      KeptWholeCase{"FiveUnitsBelowALineAndUpToTheNextBandEdge", 995, 2005}),
    [](const auto& info) { return info.param.name; });

TEST(SlabSlicing, RectangleOverThreeSlabsGivesThreeOverlappingPieces) {
    lPOLYGROUP g{lPOLY(lRECT(0, 100, 500, 2900))};
    lPOLYGROUP_CHAIN out;
    ASSERT_TRUE(slice_group_into_slabs(plan_of_height(1000, 3), g, out));
    // Bottom band first; each inner line is overlapped by 5 units on either side.
    EXPECT_EQ(boxes_of(out), (std::vector<lRECT>{lRECT(0, 100, 500, 1005), lRECT(0, 995, 500, 2005),
                                                 lRECT(0, 1995, 500, 2900)}));
    for (const lPOLYGROUP* p = out.head; p; p = p->next) {
        EXPECT_EQ(p->tag, -64);
        EXPECT_GT(p->outline()->area(), 0) << "outlines counter-clockwise";
    }
}

TEST(SlabSlicing, HoleInsideABandStaysAHoleAndHoleAcrossALineOpensThePieces) {
    lPOLYGROUP g{lPOLY(lRECT(0, 0, 1000, 1990))};
    g.add_hole(new lPOLY(rect_cw(100, 100, 300, 300)));  // inside the lower band
    g.add_hole(new lPOLY(rect_cw(500, 800, 700, 1200))); // across the line at 1000
    lPOLYGROUP_CHAIN out;
    ASSERT_TRUE(slice_group_into_slabs(plan_of_height(1000, 2), g, out));
    ASSERT_EQ(out.count(), 2);
    const lPOLYGROUP* lower = out.head;
    const lPOLYGROUP* upper = out.head->next;
    ASSERT_NE(lower->holes(), nullptr);
    EXPECT_EQ(lower->holes()->box, lRECT(100, 100, 300, 300));
    EXPECT_EQ(lower->holes()->next, nullptr) << "the crossed hole is part of the boundary";
    EXPECT_EQ(upper->holes(), nullptr);
    EXPECT_DOUBLE_EQ(lower->area(), 1000.0 * 1005 - 200 * 200 - 200 * 205);
    EXPECT_DOUBLE_EQ(upper->area(), 1000.0 * 995 - 200 * 205);
}

TEST(SlabSlicing, ArcsStayArcs) {
    lPOLYGROUP g{lPOLY::from_circle(5000, 1500, 1400)};
    lPOLYGROUP_CHAIN out;
    ASSERT_TRUE(slice_group_into_slabs(plan_of_height(1000, 3), g, out));
    ASSERT_EQ(out.count(), 3);
    for (const lPOLYGROUP* p = out.head; p; p = p->next)
        EXPECT_TRUE(p->has_arcs());
}

// A spike 3 units wide reaching down from one slab into the next: its piece in the lower band is
// thin but it is the group's area there, so it is kept.
TEST(SlabSlicing, ThinPiecesAreKept) {
    const lPOINT pts[] = {{0, 1100},   {0, 1900},  {1000, 1900}, {1000, 1100},
                          {503, 1100}, {503, 600}, {500, 600},   {500, 1100}};
    lPOLYGROUP g{lPOLY(pts, 8)};
    g.orient(true);
    lPOLYGROUP_CHAIN out;
    ASSERT_TRUE(slice_group_into_slabs(plan_of_height(1000, 2), g, out));
    ASSERT_EQ(out.count(), 2);
    EXPECT_EQ(out.head->outline()->box, lRECT(500, 600, 503, 1005));
}

TEST(SlabSlicing, GroupWithoutAreaLeavesNothing) {
    const lPOINT pts[] = {{0, 0}, {0, 3000}, {0, 1500}};
    lPOLYGROUP g{lPOLY(pts, 3)};
    lPOLYGROUP_CHAIN out;
    EXPECT_FALSE(slice_group_into_slabs(plan_of_height(1000, 3), g, out));
    EXPECT_TRUE(out.is_empty());
}

namespace {

// The band's pieces by the traced walk (which must read the group), and their area against
// Clipper's intersection of the group with the band's rectangle. Empty text when they agree.
std::string traced_band_failure(const lPOLYGROUP& group, SLAB_BAND band, int* piece_count) {
    pkPOLY indexed(std::make_unique<lPOLYGROUP>(group));
    indexed.group->next = nullptr;
    lPOLYGROUP_CHAIN pieces;
    if (!trace_band_pieces(indexed, band, pieces))
        return "the walk did not read the group";
    if (piece_count)
        *piece_count = pieces.count();
    for (const lPOLYGROUP* p = pieces.head; p; p = p->next) {
        if (p->tag != -64 || !(p->outline()->area() > 0))
            return "a piece's outline is not counter-clockwise";
        if (p->outline()->box.ymin < band.lo || p->outline()->box.ymax > band.hi)
            return "a piece leaves the band";
        for (const lPOLY* h = p->holes(); h; h = h->next)
            if (!(h->area() < 0))
                return "a piece's hole is not clockwise";
    }
    lPOLYGROUP alone(group);
    alone.next = nullptr;
    const lRECT& b = alone.outline()->box;
    lPOLYGROUP rect{lPOLY(lRECT(b.xmin - 1, band.lo, b.xmax + 1, band.hi))};
    const double expected = clipper_area(&alone, &rect, SET_INTERSECTION);
    const double area = chain_area(pieces.head);
    // A crossing rounds to a whole unit along its line, turning the piece's edge from there to
    // the next vertex by up to half a unit; arcs are densified to 0.05 unit.
    const double tol = 1e-9 * std::abs(expected) + 0.71 * chain_perimeter(pieces.head) +
                       0.05 * alone.perimeter() + 1.0;
    if (std::abs(area - expected) > tol)
        return "area " + std::to_string(area) + " Clipper " + std::to_string(expected);
    return "";
}

struct TracedCase {
    std::string name;
    lPOLYGROUP group;
    SLAB_BAND band;
    int pieces;
};

lPOLYGROUP with_hole(lPOLY outline, lPOLY hole) {
    lPOLYGROUP g{outline};
    g.add_hole(new lPOLY(hole));
    g.orient(true);
    return g;
}

lPOLYGROUP ring(std::vector<lPOINT> pts) {
    lPOLYGROUP g{lPOLY(pts.data(), int(pts.size()))};
    g.orient(true);
    return g;
}

std::vector<TracedCase> traced_cases() {
    return {
        // Touching a line from outside the band adds nothing; from inside, one piece.
        {"DiamondTopOnTheLowerLine",
         ring({{0, -500}, {500, 0}, {0, 500}, {-500, 0}}),
         {500, 1500},
         0},
        {"DiamondBottomOnTheLowerLine",
         ring({{0, 0}, {500, 1000}, {0, 2000}, {-500, 1000}}),
         {0, 1500},
         1},
        {"DiamondBottomOnTheUpperLine",
         ring({{0, 1500}, {500, 2000}, {0, 2500}, {-500, 2000}}),
         {0, 1500},
         0},
        {"DiamondTopOnTheUpperLine",
         ring({{0, -500}, {500, 500}, {0, 1500}, {-500, 500}}),
         {0, 1500},
         1},
        // A vertex on a line that the boundary passes through.
        {"VertexOnTheLinePassedThrough",
         ring({{0, 0}, {1000, 0}, {1200, 1000}, {1000, 2000}, {0, 2000}}),
         {1000, 3000},
         1},
        // Level edges along a line: outside the band, inside it, and a notch resting on it (one
        // piece whose two sides meet along the notch's floor).
        {"TopEdgeOnTheLowerLine",
         ring({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}),
         {1000, 2000},
         0},
        {"BottomEdgeOnTheLowerLine",
         ring({{0, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}}),
         {1000, 2000},
         1},
        {"NotchDownToTheLowerLine",
         ring({{0, 0},
               {1000, 0},
               {1000, 3000},
               {600, 3000},
               {600, 1000},
               {400, 1000},
               {400, 3000},
               {0, 3000}}),
         {1000, 2000},
         1},
        {"SpikeUpToTheLowerLine",
         ring({{0, 0}, {400, 0}, {500, 1000}, {600, 0}, {1000, 0}, {1000, -500}, {0, -500}}),
         {1000, 2000},
         0},
        // An outline that touches itself at a point on the line.
        {"TwoLobesMeetingOnTheLine",
         ring({{0, 0}, {500, 1000}, {1000, 0}, {1000, 2000}, {500, 1000}, {0, 2000}}),
         {1000, 1500},
         1},
        // Holes that touch a line from above (inside the band) and from below.
        {"HoleRestingOnTheLowerLine",
         with_hole(lPOLY(lRECT(0, 0, 2000, 3000)),
                   ring({{1000, 1000}, {1300, 1300}, {1000, 1600}, {700, 1300}}).polygons[0]),
         {1000, 2000},
         1},
        {"HoleHangingFromTheLowerLine",
         with_hole(lPOLY(lRECT(0, 0, 2000, 3000)),
                   ring({{1000, 400}, {1300, 700}, {1000, 1000}, {700, 700}}).polygons[0]),
         {1000, 2000},
         1},
        {"HoleWithItsBottomEdgeOnTheLine",
         with_hole(lPOLY(lRECT(0, 0, 2000, 3000)), lPOLY(lRECT(500, 1000, 1500, 1500))),
         {1000, 2000},
         1},
        {"HoleAcrossBothLines",
         with_hole(lPOLY(lRECT(0, 0, 2000, 3000)), lPOLY(lRECT(500, 500, 1500, 2500))),
         {1000, 2000},
         2},
        // Arcs: circles whose top or bottom vertex lies on a line, and an arc cut inside.
        {"CircleTopOnTheLowerLine", lPOLYGROUP{lPOLY::from_circle(0, -1000, 1000)}, {0, 1000}, 0},
        {"CircleBottomOnTheLowerLine", lPOLYGROUP{lPOLY::from_circle(0, 1000, 1000)}, {0, 700}, 1},
        // A group inside the band, and one beside it.
        {"InsideTheBand", ring({{0, 100}, {500, 100}, {250, 900}}), {0, 1000}, 1},
        {"BelowTheBand", ring({{0, 100}, {500, 100}, {250, 900}}), {1000, 2000}, 0},
        {"CircleCutAcrossItsArcs", lPOLYGROUP{lPOLY::from_circle(0, 0, 2000)}, {-300, 555}, 1},
    };
}

class SlabSlicingTraced : public ::testing::TestWithParam<TracedCase> {};

} // namespace

TEST_P(SlabSlicingTraced, PiecesAgreeWithClipper) {
    const TracedCase& c = GetParam();
    int count = -1;
    EXPECT_EQ(traced_band_failure(c.group, c.band, &count), "");
    EXPECT_EQ(count, c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlabSlicingTraced, ::testing::ValuesIn(traced_cases()),
                         [](const auto& info) { return info.param.name; });

// Random boxes, circles, stars and stadiums with holes, their corners mostly on a grid that the
// band lines share, so that vertices on the lines and level edges along them are common.
TEST(SlabSlicing, TracedBandsOfRandomGroupsAgreeWithClipper) {
    int failures = 0;
    for (int n = 0; n < 1500 && failures < 10; ++n) {
        RandomShapes gen(0xba4d + uint64_t(n));
        gen.scale = n % 2 ? 1000 : 100000;
        gen.grid = gen.scale / 8;
        std::unique_ptr<lPOLYGROUP> g = gen.group();
        // Rings that cross themselves are the repair's, not the slicing's.
        if (!g->outline() || g->outline()->is_degenerate() || g->has_crossings(false))
            continue;
        const lRECT b = g->outline()->box;
        for (int k = 0; k < 4; ++k) {
            const int32_t lo = gen.chance(0.6) ? gen.on_grid(b.ymin - gen.grid, b.ymax)
                                               : int32_t(gen.uniform(b.ymin - 10, b.ymax));
            const int32_t hi = int32_t(lo + gen.grid * gen.uniform(1, 3) + (k % 2) * 10);
            const std::string why = traced_band_failure(*g, {lo, hi}, nullptr);
            if (!why.empty()) {
                ++failures;
                std::string words;
                for (const lPOLY* q = g->polygons; q; q = q->next) {
                    words += "{";
                    for (int32_t i = 0; i < q->used; ++i)
                        words += std::to_string(q->coords[i]) + ",";
                    words += "}";
                }
                ADD_FAILURE() << "group " << n << " band " << lo << ".." << hi << ": " << why << " "
                              << words;
            }
        }
    }
}
