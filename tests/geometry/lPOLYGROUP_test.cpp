/*
 * Checks polygon groups, the chains that link them, and a small integer range. In a group the
 * first polygon is the outline and those after it are holes; a chain links groups through next and
 * owns them. Much of what is tested is ownership: which calls copy, which take over a raw pointer,
 * and what is left in the source afterwards. The rest covers moving and transforming whole chains,
 * including the dropping of groups that collapse.
 */
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/transform.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <vector>

namespace {

// The caller owns the result. Calls such as add_hole and new_poly_group take it over, while calls
// that copy are given a dereferenced temporary unique_ptr, which frees the original at the end of
// the statement.
lPOLY* make(const std::vector<int32_t>& w) {
    return new lPOLY(poly_from_words(w));
}

const std::vector<int32_t> kSquareCcw = {0, 0, 10, 0, 10, 10, 0, 10};
const std::vector<int32_t> kSquareCw = {0, 0, 0, 10, 10, 10, 10, 0};

// The returned pointers still belong to the chain; they are for looking at order only.
std::vector<lPOLYGROUP*> nodes(const lPOLYGROUP_CHAIN& c) {
    std::vector<lPOLYGROUP*> out;
    for (lPOLYGROUP* g = c.head; g; g = g->next)
        out.push_back(g);
    return out;
}

// Sends every point to the origin, so that any polygon it is applied to collapses.
void collapse_fn(dPOINT* p) {
    *p = dPOINT(0, 0);
}

} // namespace

TEST(Groups, TagsAndCopies) {
    lPOLYGROUP* g = new_poly_group(make(kSquareCcw));
    // A new group's tag is -1 in units of 64, the same scale as the 5 << 6 set next.
    EXPECT_EQ(g->tag, -64);
    g->tag = 5 << 6;
    g->add_hole(make({2, 2, 4, 2, 4, 4}));
    lPOLYGROUP copy(*g);
    EXPECT_EQ(copy.tag, 5 << 6);
    EXPECT_TRUE(copy.equals(*g));
    // The copy is deep: it has its own polygons with new serials, so deleting g leaves it intact.
    EXPECT_NE(copy.polygons, g->polygons);
    EXPECT_NE(copy.polygons->serial, g->polygons->serial);
    delete g;
    free_poly_chain(nullptr);
    free_poly_group_chain(nullptr);
}

TEST(Groups, HoleHandling) {
    lPOLYGROUP g;
    g.add_hole(make(kSquareCcw)); // no outline yet: it becomes the outline
    ASSERT_NE(g.polygons, nullptr);
    EXPECT_EQ(g.holes(), nullptr);
    g.add_hole(make({2, 2, 4, 2, 4, 4}));
    g.add_hole(make({6, 6, 8, 6, 8, 8}));
    lPOLYGROUP other(*std::unique_ptr<lPOLY>(make(kSquareCcw)));
    g.copy_holes_into(other);
    // The outline that other was built with, plus copies of the two holes; g keeps its own.
    EXPECT_EQ(group_chain_polygon_count(&other), 3);
    lPOLY* h = g.take_first_hole();
    ASSERT_NE(h, nullptr);
    // The hole must be unlinked completely, because the caller now deletes it and a leftover next
    // would still point into the group.
    EXPECT_EQ(h->next, nullptr);
    delete h;
    g.add_hole(make({1, 1, 1, 5})); // a two-point closed ring: degenerate
    g.remove_degenerate_holes();
    // One hole was taken out and the degenerate one removed, leaving the outline and a single
    // hole.
    EXPECT_EQ(group_chain_polygon_count(&g), 2);
    g.free_holes();
    EXPECT_EQ(g.holes(), nullptr);
}

TEST(Groups, OrientOutlinesAndHoles) {
    lPOLYGROUP g;
    g.polygons = make(kSquareCw);
    lPOLY* hole = make({2, 2, 2, 4, 4, 4, 4, 2}); // already clockwise
    g.add_hole(hole);
    std::vector<int32_t> hole_words(hole->coords, hole->coords + hole->used);
    // Outlines are to run counter-clockwise and holes clockwise. The outline has to be reversed
    // here, but the hole is already right and must keep its exact words, including its starting
    // vertex.
    EXPECT_TRUE(g.orient(true));
    EXPECT_FALSE(g.polygons->is_clockwise());
    EXPECT_TRUE(hole->is_clockwise());
    EXPECT_EQ(std::vector<int32_t>(hole->coords, hole->coords + hole->used), hole_words);
    lPOLYGROUP empty;
    EXPECT_TRUE(empty.orient(true));
}

TEST(Groups, MemorySizeGrowsByVertexWords) {
    lPOLYGROUP g(*std::unique_ptr<lPOLY>(make(kSquareCcw)));
    size_t base = g.memory_size();
    g.polygons->insert_point(0, -5, -5);
    // A straight vertex is two 32-bit words, 8 bytes. The arc vertex added below takes seven words
    // (marker, centre, radius, flags and point), hence 28 more.
    EXPECT_EQ(g.memory_size(), base + 8);
    std::vector<int32_t> w(g.polygons->coords, g.polygons->coords + g.polygons->used);
    w.insert(w.begin(), {ARC_MARKER, 0, 0, 5, 1, 0, 5});
    g.polygons->set_coords(w.data(), int32_t(w.size()), g.polygons->count + 1);
    EXPECT_EQ(g.memory_size(), base + 8 + 28);
}

TEST(Chains, EmptinessAndOrder) {
    lPOLYGROUP_CHAIN chain;
    EXPECT_TRUE(chain.is_empty());
    chain.push_front(new_poly_group(make({1, 1, 1, 5})));
    EXPECT_EQ(chain.count(), 1);
    // A chain whose only polygon is degenerate counts as empty although count() is 1, so head
    // alone does not answer the question.
    EXPECT_TRUE(chain.is_empty());
    chain.remove_empty();
    EXPECT_EQ(chain.head, nullptr);

    lPOLYGROUP_CHAIN c2;
    c2.push_front(new_poly_group(make(kSquareCcw)));
    lPOLYGROUP* old_head = c2.head;
    lPOLY *a = make(kSquareCcw), *b = make(kSquareCcw), *c = make(kSquareCcw);
    std::list<lPOLY*> list = {a, b, c};
    // Each polygon is wrapped in a group and put at the front in turn, which reverses the list: c,
    // b, a, then the old head. The list is emptied because the chain owns them now.
    c2.take_polygons(list);
    EXPECT_TRUE(list.empty());
    auto n = nodes(c2);
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0]->polygons, c);
    EXPECT_EQ(n[1]->polygons, b);
    EXPECT_EQ(n[2]->polygons, a);
    EXPECT_EQ(n[3], old_head);

    lPOLYGROUP_CHAIN three;
    three.push_back(new_poly_group(make(kSquareCcw)));
    three.push_back(new_poly_group(make(kSquareCcw)));
    three.push_back(new_poly_group(make(kSquareCcw)));
    lPOLYGROUP* spliced = three.head;
    // Detach the groups first, so that they do not belong to two chains once target takes them.
    three.head = nullptr;
    lPOLYGROUP_CHAIN target;
    target.push_front(new_poly_group(make(kSquareCcw)));
    lPOLYGROUP* target_head = target.head;
    EXPECT_EQ(target.splice_front(spliced), 3);
    EXPECT_EQ(nodes(target)[3], target_head);
    EXPECT_EQ(target.splice_front(nullptr), 0);
}

TEST(Chains, CopyMoveAndLists) {
    lPOLYGROUP_CHAIN a;
    a.assign_polygon(*std::unique_ptr<lPOLY>(make(kSquareCcw)));
    lPOLYGROUP_CHAIN b = a;
    EXPECT_NE(b.head, a.head);
    EXPECT_TRUE(b.head->equals(*a.head));
    lPOLYGROUP_CHAIN c = std::move(b);
    EXPECT_EQ(b.head, nullptr);
    c.append_copy(a);
    EXPECT_EQ(c.count(), 2);
    // to_list() only lends the groups: c still holds both, and move_to_list() takes them away
    // below, clearing c.head.
    auto view = c.to_list();
    EXPECT_EQ(view.size(), 2u);
    EXPECT_EQ(group_list_polygon_count(view), 2);
    std::list<lPOLYGROUP*> owned;
    lPOLYGROUP_CHAIN::move_to_list(owned, c.head);
    EXPECT_EQ(c.head, nullptr);
    EXPECT_EQ(owned.size(), 2u);
    free_poly_group_list(owned);
    EXPECT_TRUE(owned.empty());
}

TEST(Chains, TranslateAndBoxes) {
    lPOLYGROUP_CHAIN chain;
    chain.assign_polygon(*std::unique_ptr<lPOLY>(make(kSquareCcw)));
    chain.head->polygons->box = lRECT(-1, -1, -1, -1); // stale on purpose
    // A zero offset must return before touching anything, so the wrong box survives and proves
    // that no work was done.
    chain.translate({0, 0});
    EXPECT_EQ(chain.head->polygons->box, lRECT(-1, -1, -1, -1));
    // Puts the box right before a real move is checked.
    chain.head->polygons->recount();
    chain.translate({5, 5});
    EXPECT_EQ(chain.get_bbox(), lRECT(5, 5, 15, 15));
    chain.center_at_origin();
    // The box 5 to 15 has its middle at (10, 10), so everything shifts by -10.
    EXPECT_EQ(chain.get_bbox(), lRECT(-5, -5, 5, 5));
    EXPECT_TRUE(chain.contains_point({0, 0}));
    EXPECT_EQ(chain.inner_point(), lPOINT(0, 0));
    lPOLYGROUP_CHAIN ell;
    ell.assign_polygon(poly_from_words({0, 0, 100, 0, 100, 10, 10, 10, 10, 100, 0, 100}));
    EXPECT_EQ(ell.inner_point(), lPOINT(0, 0)); // the box middle lies outside the L
    EXPECT_DOUBLE_EQ(chain.area(), 100.0);
}

TEST(Chains, TransformsDropCollapsedGroupsAndSkipTheIdentity) {
    lPOLYGROUP_CHAIN chain;
    // The repeated vertex (10, 0) is bait: any clean-up during the identity transform would remove
    // it and change the words.
    chain.push_front(new_poly_group(make({0, 0, 10, 0, 10, 0, 10, 10, 0, 10})));
    std::vector<int32_t> before(chain.head->polygons->coords,
                                chain.head->polygons->coords + chain.head->polygons->used);
    chain.transform(true); // identity: nothing happens, not even a clean-up
    EXPECT_EQ(std::vector<int32_t>(chain.head->polygons->coords,
                                   chain.head->polygons->coords + chain.head->polygons->used),
              before);
    {
        TRANSFORM_STATE saved;
        saved.save_and_set(collapse_fn);
        chain.transform(true);
    }
    // Every vertex landed on (0, 0), so the group was deleted from the chain rather than kept
    // without area.
    EXPECT_EQ(chain.head, nullptr);

    lPOLYGROUP g(*std::unique_ptr<lPOLY>(make(kSquareCcw)));
    g.scale(0.01);
    // Scaled by 0.01 the side of 10 becomes 0.1, which rounds to nothing, and the group drops its
    // polygon.
    EXPECT_EQ(g.polygons, nullptr);
}

TEST(Chains, QuarterTurnsAndMirror) {
    lPOLYGROUP_CHAIN chain;
    chain.assign_polygon(*std::unique_ptr<lPOLY>(make(kSquareCcw)));
    chain.rotate_quarter_turns(1);
    // A counter-clockwise quarter turn takes (10, 0) to (0, 10) and (0, 10) to (-10, 0); the
    // mirror then negates x and brings the box back.
    EXPECT_EQ(chain.get_bbox(), lRECT(-10, 0, 0, 10));
    chain.mirror(true);
    EXPECT_EQ(chain.get_bbox(), lRECT(0, 0, 10, 10));
    // Turning and mirroring must leave the shared transform state at the identity, or later
    // transforms would be affected.
    EXPECT_TRUE(is_identity_transform());
}

TEST(Chains, RoundGroups) {
    lPOLYGROUP circle(lPOLY(0, 0, 2000));
    EXPECT_TRUE(lPOLYGROUP::is_round(circle));
    lPOLYGROUP square(*std::unique_ptr<lPOLY>(make(kSquareCcw)));
    // The square is as wide as it is high, so equal box sides are not enough to be round.
    EXPECT_FALSE(lPOLYGROUP::is_round(square));
}

TEST(IntRange, IncludeAndIntersect) {
    INT_RANGE a;
    EXPECT_TRUE(a.is_empty());
    a.include(0);
    a.include(5);
    INT_RANGE b;
    b.include(6);
    b.include(9);
    INT_RANGE c = a;
    c.intersect(b);
    EXPECT_TRUE(c.is_empty());
    // The ranges 0..5 and 6..9 do not meet. The result must be reset to the empty values, not left
    // as 6..5, so that a later include() starts afresh.
    EXPECT_EQ(c.min, INT32_MAX);
    EXPECT_EQ(c.max, INT32_MIN);
    // Widens b to 3..9, so the overlap with 0..5 is 3..5.
    b.include(3);
    a.intersect(b);
    EXPECT_EQ(a.min, 3);
    EXPECT_EQ(a.max, 5);
}
