/*
 * Small squares, octagons and circles with known answers are wrapped in pkPOLY records and tested
 * in pairs for meeting, lying apart or containing each other, first directly, then through lists,
 * the quadtree and group chains. The group helper builds an outline with its holes, and indexed
 * turns it into a record whose trees are ready to query. Most expectations come in tables. The
 * tests of hole removal and of the kept edge reading depend on the order of their calls, since one
 * call changes what the next one finds.
 */
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/edge_contacts.h"
#include "polysets/pkPOLY.h"
#include "polysets/pkPOLY_QT.h"

#include "support/geometry_lpoly_words.h"
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A square group with square holes (each given by corner and side).
std::unique_ptr<lPOLYGROUP> group(const lPOLY& outline,
                                  const std::vector<std::vector<int32_t>>& holes = {}) {
    auto g = std::make_unique<lPOLYGROUP>(outline);
    // The outline is the first ring of the group and the holes follow it through next, in the
    // order given.
    lPOLY* last = g->polygons;
    for (const auto& h : holes) {
        last->next = new lPOLY(square_ring(h[0], h[1], h[2]));
        last = last->next;
    }
    return g;
}

// Takes over the group and builds the index at once, so tests may read hole_tree straight away.
std::unique_ptr<pkPOLY> indexed(std::unique_ptr<lPOLYGROUP> g) {
    auto p = std::make_unique<pkPOLY>(std::move(g));
    p->ensure_index(true);
    return p;
}

// Walks the group's own ring list and not the hole tree, so a test can tell a hole that left the
// tree from one that left the group as well.
int hole_count(const pkPOLY& p) {
    int n = 0;
    for (const lPOLY* h = p.group->holes(); h; h = h->next)
        ++n;
    return n;
}

// Two squares with optional square holes and the answer from either side. FIRST_INSIDE means the
// group asked lies inside the argument, so swapping the two turns it into SECOND_INSIDE, while
// MEET and APART read the same both ways.
struct InteractionCase {
    std::string name;
    std::vector<int32_t> a; // outline square x, y, side
    // One x, y, side triple per hole.
    std::vector<std::vector<int32_t>> a_holes;
    std::vector<int32_t> b;
    std::vector<std::vector<int32_t>> b_holes;
    INTERACTION_RESULT ab, ba;
};

class Interaction : public ::testing::TestWithParam<InteractionCase> {};

TEST_P(Interaction, OfTwoIndexedGroups) {
    const InteractionCase& c = GetParam();
    auto a = indexed(group(square_ring(c.a[0], c.a[1], c.a[2]), c.a_holes));
    auto b = indexed(group(square_ring(c.b[0], c.b[1], c.b[2]), c.b_holes));
    EXPECT_EQ(a->interaction(*b), c.ab);
    EXPECT_EQ(b->interaction(*a), c.ba);
    // The two yes-or-no queries must agree with the three-way answer: is_apart is true for APART
    // alone and boundaries_meet for MEET alone, so containment makes both false.
    EXPECT_EQ(a->is_apart(*b), c.ab == INTERACTION_APART);
    EXPECT_EQ(a->boundaries_meet(*b), c.ab == INTERACTION_MEET);
}

// Holes count as outside. In boxes_meet_but_apart the square from 20 to 30 sits in the hole from
// 10 to 90, so the groups are apart although one box contains the other. In touching_a_hole the
// square's left side runs along the hole's side x = 10, which is a meeting. In
// inside_a_hole_of_the_other_inside the first square, 0 to 100, fits in the second's hole, -5 to
// 185, so lying within the outline is not enough.
INSTANTIATE_TEST_SUITE_P(
    Table, Interaction,
    ::testing::Values(
        InteractionCase{
            "sharing_an_edge", {0, 0, 10}, {}, {10, 0, 10}, {}, INTERACTION_MEET, INTERACTION_MEET},
        InteractionCase{
            "apart", {0, 0, 10}, {}, {30, 0, 10}, {}, INTERACTION_APART, INTERACTION_APART},
        InteractionCase{"boxes_meet_but_apart",
                        {0, 0, 100},
                        {{10, 10, 80}},
                        {20, 20, 10},
                        {},
                        INTERACTION_APART,
                        INTERACTION_APART},
        InteractionCase{"small_inside_large",
                        {20, 20, 10},
                        {},
                        {0, 0, 100},
                        {},
                        INTERACTION_FIRST_INSIDE,
                        INTERACTION_SECOND_INSIDE},
        InteractionCase{"touching_a_hole",
                        {0, 0, 100},
                        {{10, 10, 80}},
                        {10, 20, 10},
                        {},
                        INTERACTION_MEET,
                        INTERACTION_MEET},
        InteractionCase{"inside_a_hole_of_the_other_inside",
                        {0, 0, 100},
                        {{10, 10, 80}},
                        {-10, -10, 200},
                        {{-5, -5, 190}},
                        INTERACTION_APART,
                        INTERACTION_APART},
        InteractionCase{
            "crossing", {0, 0, 10}, {}, {5, 5, 10}, {}, INTERACTION_MEET, INTERACTION_MEET}),
    [](const ::testing::TestParamInfo<InteractionCase>& i) { return i.param.name; });

// A quad whose first vertex lies within the point tolerance of a circle of radius 250 about the
// origin, inside the circle's box, the boundaries apart: that vertex alone cannot tell which side
// the quad is on. A quad just outside was taken for lying inside and dropped from a union.
struct NearCircleCase {
    std::string name;
    std::vector<int32_t> quad; // ring words, the vertex near the circle first
    INTERACTION_RESULT quad_circle, circle_quad;
};

class FirstVertexNearACircle : public ::testing::TestWithParam<NearCircleCase> {};

TEST_P(FirstVertexNearACircle, IsPassedOverForOneClearOfIt) {
    const NearCircleCase& c = GetParam();
    constexpr int32_t M = ARC_MARKER;
    // Four quarter arcs, clockwise from (-250, 0). The five words of an arc stand before the
    // vertex it starts from.
    auto circle = indexed(group(poly_from_words(
        {M, 0, 0, 250, 1, -250, 0, M, 0, 0, 250, 1, 0, 250, M, 0, 0, 250, 1, 250, 0, M, 0, 0, 250,
         1, 0, -250})));
    auto quad = indexed(group(poly_from_words(c.quad)));
    // If the boundaries met, the answer would be MEET and the choice of side would never be put to
    // the test.
    ASSERT_FALSE(quad->boundaries_meet(*circle));
    EXPECT_EQ(quad->interaction(*circle), c.quad_circle);
    EXPECT_EQ(circle->interaction(*quad), c.circle_quad);
}

// The remaining vertices settle the side. For just_outside, (230, 185) is about 295 from the
// origin and so 45 clear of the circle; for just_inside, (100, 188) is about 213 from it and so 37
// within.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstVertexNearACircle,
    ::testing::Values(
        // (169, 185) lies 0.57 outside the circle.
        NearCircleCase{"just_outside",
                       {169, 185, 230, 185, 230, 230, 169, 230},
                       INTERACTION_APART,
                       INTERACTION_APART},
        // (164, 188) lies 0.52 inside it.
        NearCircleCase{"just_inside",
                       {164, 188, 100, 188, 100, 100, 164, 100},
                       INTERACTION_FIRST_INSIDE,
                       INTERACTION_SECOND_INSIDE},
        // A box two units wide standing on the circle's top, its bottom corners (16, 250) and
        // (18, 250) 0.51 and 0.65 unit outside it: a subtraction of the circle dropped the box.
        NearCircleCase{"box_on_top",
                       {16, 250, 18, 250, 18, 500, 16, 500},
                       INTERACTION_APART,
                       INTERACTION_APART},
        // The same box a unit and a half inside the circle.
        NearCircleCase{"box_under_top",
                       {16, 248, 16, 225, 18, 225, 18, 248},
                       INTERACTION_FIRST_INSIDE,
                       INTERACTION_SECOND_INSIDE}),
    [](const ::testing::TestParamInfo<NearCircleCase>& i) { return i.param.name; });

struct ContainsCase {
    std::string name;
    std::vector<int32_t> b; // square x, y, side, tested against the square (0, 0, 100)
    // Zero does not ask for an exact match: a shift of 3 along one or both axes still passes, a
    // shift of 10 does not, and a tolerance of 12 lets the 10 through.
    uint32_t tolerance;
    // -1 when the two groups match within the tolerance, 1 when the tested group lies inside, 0
    // otherwise.
    int want;
};

class ContainsGroup : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(ContainsGroup, AgainstASquareOf100) {
    auto a = indexed(group(square_ring(0, 0, 100)));
    auto b = indexed(group(square_ring(GetParam().b[0], GetParam().b[1], GetParam().b[2])));
    EXPECT_EQ(a->contains_group(*b, GetParam().tolerance), GetParam().want);
}

// A match is reported as -1 and not as containment, even for the identical square. Touching from
// within still counts as inside: inside_touching has its left side on x = 0. The square of
// crossing_out spans 90 to 110 and leaves through x = 100, which gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ContainsGroup,
    ::testing::Values(ContainsCase{"itself", {0, 0, 100}, 0, -1},
                      ContainsCase{"shifted_by_3", {3, 0, 100}, 0, -1},
                      ContainsCase{"shifted_by_3_diagonally", {-3, 3, 100}, 0, -1},
                      ContainsCase{"shifted_by_10", {10, 0, 100}, 0, 0},
                      ContainsCase{"shifted_by_10_within_12", {10, 0, 100}, 12, -1},
                      ContainsCase{"inside", {10, 10, 20}, 0, 1},
                      ContainsCase{"inside_touching", {0, 10, 20}, 0, 1},
                      ContainsCase{"crossing_out", {90, 10, 20}, 0, 0},
                      ContainsCase{"outside", {200, 0, 20}, 0, 0}),
    [](const ::testing::TestParamInfo<ContainsCase>& i) { return i.param.name; });

// The square from 30 to 60 lies within the outline but covers the hole from 40 to 50, so part of
// it is not in the group. The one from 5 to 25 stays clear of the hole.
TEST(PkPolyInteraction, ContainsGroupLooksAtTheHoles) {
    auto a = indexed(group(square_ring(0, 0, 100), {{40, 40, 10}}));
    auto around_hole = indexed(group(square_ring(30, 30, 30)));
    auto beside_hole = indexed(group(square_ring(5, 5, 20)));
    EXPECT_EQ(a->contains_group(*around_hole, 0), 0);
    EXPECT_EQ(a->contains_group(*beside_hole, 0), 1);
}

TEST(PkPolyInteraction, MarkedHolesLeaveTheTreeAndTheGroup) {
    auto a = indexed(group(square_ring(0, 0, 100), {{10, 10, 10}, {50, 50, 10}}));
    ASSERT_EQ(hole_count(*a), 2);
    ASSERT_EQ(a->hole_tree->count(), 2u);
    lPOLY probe = square_ring(0, 0, 100);
    pkPOLY_PG p(probe);
    // Mark the lower hole for removal from the group, the upper one from the tree only.
    const PAIR_FUNCTION mark = [](pkPOLY_PG* hole, pkPOLY_PG*) {
        // The hole comes first and the probe second. SECOND_INSIDE takes the hole out of both tree
        // and group, MEET out of the tree alone, so the tree goes from two holes to none while the
        // group keeps the one at 50.
        return hole->poly->box.xmin == 10 ? INTERACTION_SECOND_INSIDE : INTERACTION_MEET;
    };
    EXPECT_FALSE(a->query_holes(&p, mark, 1));
    EXPECT_EQ(a->hole_tree->count(), 0u);
    ASSERT_EQ(hole_count(*a), 1);
    EXPECT_EQ(a->group->holes()->box.xmin, 50);
    // The surviving hole must not carry its removal marks into a later query.
    EXPECT_EQ(a->group->holes()->flags & (HOLE_REMOVE_FROM_GROUP | HOLE_REMOVE_FROM_TREE), 0u);
    // A pair function answering 1 ends the query with true.
    auto b = indexed(group(square_ring(0, 0, 100), {{10, 10, 10}}));
    EXPECT_TRUE(b->query_holes(
        &p, [](pkPOLY_PG*, pkPOLY_PG*) { return INTERACTION_FIRST_INSIDE; }, 0));
    // The query that ended early removed nothing from the tree.
    EXPECT_EQ(b->hole_tree->count(), 1u);
}

// A small outline (an octagon about the origin) tested against others in turn as the strip
// union's sweep tests an entry, its edges' reading kept from test to test: a large ring (met
// through its tree, a walk that uses the reading up) touching its left side, then small squares
// touching its upper right edge, apart from it, inside it and touching its right side, then the
// large ring again. Each answer is the one a test of its own gives.
TEST(PkPolyInteraction, FirstGroupsReadingKeptFromTestToTestAnswersAsFreshTests) {
    // Orients the group without building an index here; the oriented_groups_interaction calls
    // below are given groups prepared this way.
    auto ready = [](const lPOLY& outline) {
        auto e = std::make_unique<pkPOLY>(group(outline));
        e->group->orient(true);
        return e;
    };
    auto a = ready(ring_of_points({{100, 40},
                                   {40, 100},
                                   {-40, 100},
                                   {-100, 40},
                                   {-100, -40},
                                   {-40, -100},
                                   {40, -100},
                                   {100, -40}}));
    // A ring of 24 vertices with radius 200 about (-300, 0). Its first vertex is (-100, 0), on the
    // octagon's left side, which runs along x = -100 from y = -40 to 40.
    std::vector<lPOINT> circle;
    for (int k = 0; k < 24; ++k) {
        const double t = k * 3.14159265358979323846 / 12;
        circle.push_back({int32_t(std::lround(-300 + 200 * std::cos(t))),
                          int32_t(std::lround(200 * std::sin(t)))});
    }
    std::vector<std::unique_ptr<pkPOLY>> others;
    others.push_back(ready(ring_of_points(circle)));
    // The corner (70, 70) lies on the octagon's slanted edge from (100, 40) to (40, 100), where x
    // + y = 140.
    others.push_back(ready(square_ring(70, 70, 20)));
    others.push_back(ready(square_ring(300, 300, 20)));
    others.push_back(ready(square_ring(-10, -10, 20)));
    others.push_back(ready(square_ring(100, -10, 20)));
    others.push_back(ready(ring_of_points(circle)));
    const std::vector<INTERACTION_RESULT> expected = {INTERACTION_MEET,  INTERACTION_MEET,
                                                      INTERACTION_APART, INTERACTION_SECOND_INSIDE,
                                                      INTERACTION_MEET,  INTERACTION_MEET};
    for (size_t k = 0; k < others.size(); ++k)
        EXPECT_EQ(oriented_groups_interaction(*a, *others[k]), expected[k]) << "fresh " << k;
    // The first test of the series has to be the plain call, which takes a fresh reading of the
    // octagon's edges. The later ones reuse it, so the first group must stay the same and
    // unchanged throughout. Ending on the large ring checks that the reading still serves after
    // the small squares.
    for (size_t k = 0; k < others.size(); ++k) {
        const INTERACTION_RESULT r = k == 0 ? oriented_groups_interaction(*a, *others[k])
                                            : oriented_groups_interaction_again(*a, *others[k]);
        EXPECT_EQ(r, expected[k]) << "in turn " << k;
    }
}

TEST(PkPolyInteraction, MatchingAndSegments) {
    auto a = indexed(group(square_ring(0, 0, 100), {{40, 40, 10}}));
    auto b = indexed(group(square_ring(2, 0, 100), {{41, 40, 10}}));
    auto c = indexed(group(square_ring(2, 0, 100)));
    lPOINT place;
    // The outlines are 2 apart and the holes 1 apart, which a tolerance of 0 accepts, as in the
    // containment table.
    EXPECT_TRUE(a->matches_within(*b, 0, place));
    EXPECT_FALSE(a->matches_within(*c, 0, place));
    EXPECT_EQ(place, lPOINT(0, 0)); // hole counts differ: the outline's first vertex
    lPOLY h = ring_of_points({{40, 40}, {40, 50}, {50, 50}, {50, 40}});
    pkPOLY_PG hp(h);
    // Found by shape and place: the ring from 40 to 50 coincides with the group's hole, while the
    // one at 70 has no counterpart.
    EXPECT_NE(a->find_matching_hole(hp, 0), nullptr);
    lPOLY far_hole = square_ring(70, 70, 10);
    pkPOLY_PG fp(far_hole);
    EXPECT_EQ(a->find_matching_hole(fp, 0), nullptr);

    EXPECT_TRUE(a->contains_segment(END_PTS(10, 10, 30, 10)));
    EXPECT_FALSE(a->contains_segment(END_PTS(10, 45, 60, 45))); // through the hole
    EXPECT_FALSE(a->contains_segment(END_PTS(-10, 10, 30, 10)));
    EXPECT_TRUE(a->contains_segment(END_PTS(0, 10, 30, 10))); // from the boundary
    lPOLY_EDGE e;
    e.start = {-10, 45};
    e.end = {60, 45};
    std::list<lPOINT> pts;
    a->collect_edge_crossings(e, pts);
    // Crossings come in order along the edge: in through the outline at x = 0, into the hole at 40
    // and out of it at 50. The edge ends at x = 60, so it never reaches the far side at 100.
    EXPECT_EQ(pts, (std::list<lPOINT>{{0, 45}, {40, 45}, {50, 45}}));
    EXPECT_TRUE(a->edge_crossings(e));
    // Measures the distance to a boundary, not containment: both points lie in the filled area, 2
    // and 3 units above the hole's top edge at y = 50.
    EXPECT_TRUE(a->point_within(45, 52, 2));
    EXPECT_FALSE(a->point_within(45, 53, 2));
    EXPECT_FALSE(pkPOLY::holes_self_intersect(*a->hole_tree, false));
}

TEST(PkPolyList, ListOfIndexedCopies) {
    lPOLYGROUP_CHAIN empty;
    EXPECT_TRUE(make_pkpoly_list(empty).empty());
    lPOLYGROUP_CHAIN chain;
    // Groups are put in at the head, so counting down from 2 leaves the chain in ascending order,
    // with left sides at 0, 100 and 200. The list must keep that order.
    for (int k = 2; k >= 0; --k) {
        lPOLYGROUP* g = new lPOLYGROUP(square_ring(k * 100, 0, 50));
        g->next = chain.head;
        chain.head = g;
    }
    PKPOLY_LIST list = make_pkpoly_list(chain);
    ASSERT_EQ(list.size(), 3u);
    int k = 0;
    for (const auto& r : list) {
        EXPECT_TRUE(r->is_indexed());
        EXPECT_EQ(r->outline_box().xmin, 100 * k++);
    }
    EXPECT_EQ(chain.count(), 3); // the chain keeps its groups
    free_pkpoly_list(list);
    EXPECT_TRUE(list.empty());
}

TEST(PkPolyQuadtree, GroupContainingAPoint) {
    lPOLYGROUP_CHAIN chain;
    chain.assign_group(*group(square_ring(0, 0, 100), {{20, 20, 60}}));
    // Stands in the middle of the first group's hole, 20 to 80, with a free margin around it, so a
    // point in the hole may hit the island or nothing.
    lPOLYGROUP* island = new lPOLYGROUP(square_ring(40, 40, 20));
    island->next = chain.head->next;
    chain.head->next = island;
    lPOLYGROUP* far = new lPOLYGROUP(square_ring(1000, 1000, 10));
    far->next = chain.head->next;
    chain.head->next = far;
    pkPOLY_QT qt;
    qt.from_chain(chain);
    EXPECT_EQ(qt.count(), 3u);
    // The point is in the material between the outline and the hole.
    pkPOLY* r = qt.containing_point(10, 10);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->outline_box(), lRECT(0, 0, 100, 100));
    // In the hole: the island, or nothing.
    r = qt.containing_point(50, 50);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->outline_box(), lRECT(40, 40, 60, 60));
    // In the hole but outside the island, so neither group contains it.
    EXPECT_EQ(qt.containing_point(30, 30), nullptr);
    // On an outline (the boundary counts).
    r = qt.containing_point(1000, 1005);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->outline_box(), lRECT(1000, 1000, 1010, 1010));
    EXPECT_EQ(qt.containing_point(500, 500), nullptr);

    lPOLYGROUP_CHAIN out;
    // The groups move to the output chain while the tree keeps its records, so a later query must
    // pass over records that have no group left.
    qt.take_groups(out);
    EXPECT_EQ(out.count(), 3);
    EXPECT_EQ(qt.containing_point(10, 10), nullptr); // records without groups
    qt.clear();
    EXPECT_EQ(qt.count(), 0u);
}

TEST(PkPolyQuadtree, FromTheCallersList) {
    lPOLYGROUP_CHAIN chain;
    chain.assign_polygon(square_ring(0, 0, 10));
    PKPOLY_LIST list = make_pkpoly_list(chain);
    pkPOLY_QT qt;
    qt.from_list(list);
    // The same address as in the list: the tree refers to the caller's records and makes no copies
    // of them, which is why clear must not destroy them or their groups.
    EXPECT_EQ(qt.containing_point(5, 5), list.front().get());
    qt.clear();
    EXPECT_NE(list.front()->group, nullptr); // the caller's records stay
}

TEST(PkPolyQuadtree, ArcTangent) {
    // Both arcs have centre (0, 0) and radius 10 and differ only in the turning flag.
    const int32_t ccw[5] = {0x7FFFFFFF, 0, 0, 10, ARC_VERTEX_ARC | ARC_VERTEX_CCW};
    const int32_t cw[5] = {0x7FFFFFFF, 0, 0, 10, ARC_VERTEX_ARC};
    // The tangent is the radius vector turned by a right angle in the arc's direction, and it
    // keeps the radius as its length: (10, 0) becomes (0, 10) counter-clockwise and (0, -10)
    // clockwise.
    EXPECT_EQ(arc_tangent_at(ccw, 10, 0), lPOINT(0, 10));
    EXPECT_EQ(arc_tangent_at(cw, 10, 0), lPOINT(0, -10));
}

// Touching or containment, from either side, counts as interacting. A square in the hole from 20
// to 80 does not, although it lies within the outline.
TEST(GroupChains, InteractsWith) {
    lPOLYGROUP_CHAIN a, touching, apart, inside, in_hole;
    a.assign_group(*group(square_ring(0, 0, 100), {{20, 20, 60}}));
    touching.assign_polygon(square_ring(100, 0, 10));
    apart.assign_polygon(square_ring(200, 0, 10));
    inside.assign_polygon(square_ring(5, 5, 5));
    in_hole.assign_polygon(square_ring(40, 40, 10));
    EXPECT_TRUE(a.interacts_with(touching));
    EXPECT_FALSE(a.interacts_with(apart));
    EXPECT_TRUE(a.interacts_with(inside));
    EXPECT_TRUE(inside.interacts_with(a));
    EXPECT_FALSE(a.interacts_with(in_hole));
    EXPECT_FALSE(in_hole.interacts_with(a));
    // With no groups to compare, the answer is false.
    lPOLYGROUP_CHAIN empty;
    EXPECT_FALSE(a.interacts_with(empty));
}

} // namespace
