/*
 * Checks a set of polygon groups that keeps its groups either in a linked chain or in the entries
 * of a quadtree, against hand-worked cases, brute force and GEOS. Groups are pushed into the
 * chain, move into tree nodes when the tree is built or a query needs it, and go back to the chain
 * when the tree is dropped. The tests share walkers that compare the tree with its placement
 * rules, and a fixture that resets the two globals naming the current set and the current probe.
 * Later sections add and subtract whole chains, which hand their groups over to the set, and
 * inject engine faults to see that no member is lost.
 */
#include "polysets/GRP_QT.h"

#include "foundation/exceptions.h"
#include "geometry/distance.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/set_operations.h"
#include "polysets/boolean_engine.h"
#include "polysets/group_intersections.h"
#include "support/engine_fault_step.h"
#include "support/geometry_random_polygons.h"
#include "support/geos_polygons.h"
#include "support/gerber_region_groups.h"

#include "support/boolean_engine_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

lPOLY ring(const std::vector<lPOINT>& pts) {
    return lPOLY(pts.data(), int(pts.size()));
}

// With x1 < x2 and y1 < y2 the corners run counter-clockwise, so the ring's area is positive; the
// orientation cases depend on this and turn a ring round with reversed().
lPOLY rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return ring({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

// The group comes back as a bare owning pointer: the caller must hand it to a set or a chain, or
// delete it.
lPOLYGROUP* rect_group(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return new lPOLYGROUP(rect(x1, y1, x2, y2));
}

// The hole is the outline moved in by inset on every side, so inset must stay below half the
// shorter side. For (0, 0, 1000, 1000) and inset 200 the hole runs from 200 to 800 both ways. The
// hole is built by rect() and so starts with the same direction as the outline.
lPOLYGROUP* framed_group(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t inset) {
    lPOLYGROUP* g = rect_group(x1, y1, x2, y2);
    g->add_hole(new lPOLY(rect(x1 + inset, y1 + inset, x2 - inset, y2 - inset)));
    return g;
}

// Where every group of a built set lies: level and node box of its entry.
struct Placement {
    // A lookup with operator[] for a group that is not in the tree creates a Placement with this
    // -1, which matches no expected level, so a lost group fails the level check.
    int level = -1;
    lRECT node_box;
    lRECT entry_box;
};

// Records one placement per group by walking the tree below n. A group held by two entries would
// leave just the later one in the map, so duplicates are looked for in check_node, not here.
void collect_placements(GRP_QT_NODE& n, int level, std::map<const lPOLYGROUP*, Placement>& out) {
    if (n.has_entries())
        for (auto& e : n.entries->entries)
            out[e->group()] = {level, n.box, e->box};
    for (int q = 3; q >= 0; --q)
        if (GRP_QT_NODE* c = n.child(q))
            collect_placements(*c, level + 1, out);
}

// The set's invariants: a group in the chain or in one entry; every entry in the deepest node
// whose quadrant box holds it (within the depth); child boxes are their parent's quadrants; no
// empty node below the root; list boxes hold their entries.
void check_node(const GRP_QT& set, GRP_QT_NODE& n, int level, bool is_root,
                std::set<const lPOLYGROUP*>& seen) {
    // The root may stay without entries or children; a lower node that has lost both should have
    // been removed with its last entry.
    if (!is_root) {
        EXPECT_TRUE(n.has_entries() || n.has_children()) << "empty node left at level " << level;
    }
    // A node without entries holds a null list and not an empty one, so a non-null list must have
    // at least one entry.
    if (n.entries) {
        EXPECT_GT(n.entries->count(), 0) << "empty list kept at level " << level;
    }
    if (n.has_entries()) {
        for (auto& e : n.entries->entries) {
            // seen is shared by the whole recursion, so a group filed twice is caught even when
            // its two entries lie in different branches.
            EXPECT_TRUE(seen.insert(e->group()).second) << "group in two entries";
            EXPECT_TRUE(n.entries->box.contains_rect(e->box));
            // Entries that reach past the set's bounds are kept in the root, so only lower nodes
            // must enclose theirs.
            if (!is_root) {
                EXPECT_TRUE(n.box.contains_rect(e->box)) << "entry outside its node at " << level;
            }
            // It could not have gone deeper.
            const lRECT& b = n.box;
            // Depth counts levels: with depth 3 the levels are 0, 1 and 2, so an entry at level 2
            // may stay there however small it is. A box that is a single point has no quadrants to
            // descend into, and an entry reaching outside the node's box has to stay where it is.
            const bool fits_child = level + 1 < set.depth && b.contains_rect(e->box) &&
                                    !(b.xmin == b.xmax && b.ymin == b.ymax) &&
                                    quadrant_of_rect_in_rect(e->box, b) >= 0;
            EXPECT_FALSE(fits_child) << "entry could descend from level " << level;
        }
    }
    for (int q = 0; q < 4; ++q)
        if (GRP_QT_NODE* c = n.child(q)) {
            // The child's box is worked out again from the parent's, so a node hung under the
            // wrong quadrant number fails here even if its entries happen to fit.
            EXPECT_EQ(c->box, quadrant_box_of_rect(n.box, q));
            check_node(set, *c, level + 1, false, seen);
        }
}

// Expects each group in exactly one place, chain or tree. It does not suit a set after
// index_in_place, where the groups stand in both by design.
void check_invariants(GRP_QT& set, size_t expected_groups) {
    std::set<const lPOLYGROUP*> seen;
    if (set.root)
        check_node(set, *set.root, 0, true, seen);
    // Runs after the tree walk and adds to the same seen set, so the size compared below is that
    // of chain and tree together.
    for (const lPOLYGROUP* g = set.groups.head; g; g = g->next)
        EXPECT_TRUE(seen.insert(g).second) << "group both in the chain and in an entry";
    EXPECT_EQ(seen.size(), expected_groups);
    EXPECT_EQ(set.collect_group_pointers().size(), expected_groups);
}

// Gives each test clean globals before it starts, and the engine guard for as long as the test
// object lives.
class GrpQtTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_current_grp_qt = nullptr;
        g_current_pkpoly = nullptr;
    }
    // A probe left current means that a query did not undo its scope. The current set is merely
    // cleared, since constructing a GRP_QT makes it current and the test's own sets are gone by
    // now.
    void TearDown() override {
        EXPECT_EQ(g_current_pkpoly, nullptr);
        g_current_grp_qt = nullptr;
    }
    EngineGuard engine_;
};

} // namespace

// ---- placement ----

struct PlacementCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    std::string name;
    lRECT group_box;
    int level;      // expected level of the entry
    int first_quad; // quadrant of the first descent, -1 for the root
};

// GrpQtTest is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class GrpQtPlacement : public GrpQtTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(GrpQtPlacement, EntryLandsWhereItsBoxFits) {
    const PlacementCase& c = GetParam();
    GRP_QT set;
    // Bounds 0..1024 square with its centre (512, 512); the depth fixed at 3 levels. The group
    // comes into the built tree, so that it may reach outside the bounds.
    set.push_group(rect_group(0, 0, 1024, 1024));
    set.recompute_from_chain();
    // Set after the bounds are taken and before the tree is built. The depth chosen for a single
    // group would be 0, which would keep everything in the root.
    set.depth = 3;
    set.build_tree_now();
    const lRECT b = c.group_box;
    lPOLYGROUP* g = rect_group(b.xmin, b.ymin, b.xmax, b.ymax);
    set.insert_group(g);
    std::map<const lPOLYGROUP*, Placement> where;
    collect_placements(*set.root, 0, where);
    EXPECT_EQ(where[g].level, c.level);
    if (c.first_quad >= 0) {
        // Only the first descent is checked by quadrant; check_invariants below covers the steps
        // under it.
        EXPECT_TRUE(quadrant_box_of_rect(set.root->box, c.first_quad).contains_rect(b));
    }
    check_invariants(set, 2);
}

// Quadrants run 0 upper right, 1 lower right, 2 lower left, 3 upper left. The centre row y = 512
// belongs to the lower pair: a box with ymax 512 fits quadrant 1, while one with ymin 512 and ymax
// 700 straddles and stays in the root. {512, 600, 700, 700} goes to quadrant 0, whose own centre
// is near (768, 768), then into that quadrant's lower left, and stops at level 2 because the depth
// is 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrpQtPlacement,
    ::testing::Values(PlacementCase{"StraddlesCentre", {500, 500, 600, 600}, 0, -1},
                      PlacementCase{"TouchesCentreLineFromQuadrant0", {512, 600, 700, 700}, 2, 0},
                      PlacementCase{
                          "TopEdgeOnCentreLineGoesToQuadrant1", {600, 400, 700, 512}, 2, 1},
                      PlacementCase{"LowerEdgeOnCentreLineStraddles", {600, 512, 700, 700}, 0, -1},
                      PlacementCase{"DeepInQuadrant2", {10, 10, 20, 20}, 2, 2},
                      PlacementCase{"Quadrant3", {10, 900, 20, 910}, 2, 3},
                      PlacementCase{"ReachesOutsideTheBounds", {900, 900, 1200, 1100}, 0, -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(GrpQtTest, OneGroupStaysInTheRoot) {
    GRP_QT set;
    lPOLYGROUP* g = rect_group(0, 0, 10, 10);
    set.push_group(g);
    set.build_tree();
    // Depth 0 leaves the root as the sole node. Building the tree moves the group out of the
    // chain, so chain_count falls to 0 while count() still reports 1.
    EXPECT_EQ(set.depth, 0);
    ASSERT_TRUE(set.root);
    ASSERT_TRUE(set.root->has_entries());
    EXPECT_EQ(set.root->entries->entries.front()->group(), g);
    EXPECT_FALSE(set.root->has_children());
    EXPECT_EQ(set.chain_count, 0);
    EXPECT_EQ(set.count(), 1);
}

// A grid of 64 by 64 squares, 50 wide and 100 apart, spans 10 to 6360. Depth 7 allows levels 0 to
// 6, and a level 6 cell is about 6350 / 64 = 99 wide, so the corner square 10..60 fits into one
// and level 6 is really reached.
TEST_F(GrpQtTest, FourThousandGroupsReachLevelSixAndNoDeeper) {
    GRP_QT set;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            set.push_group(rect_group(i * 100 + 10, j * 100 + 10, i * 100 + 60, j * 100 + 60));
    set.build_tree();
    EXPECT_EQ(set.depth, 7);
    std::map<const lPOLYGROUP*, Placement> where;
    collect_placements(*set.root, 0, where);
    int deepest = 0;
    for (auto& [g, p] : where)
        deepest = std::max(deepest, p.level);
    EXPECT_EQ(deepest, 6);
    check_invariants(set, 4096);
}

TEST_F(GrpQtTest, DepthFollowsTheGroupCount) {
    // From 2 groups on, the expected depth is one more than the whole part of log4(n): 15 gives 1
    // + 1 = 2, 16 gives 2 + 1 = 3, 1023 gives 4 + 1 = 5. A single group needs no split and gives
    // 0, while a count of 0 gives 7.
    const std::vector<std::pair<uint32_t, int>> cases = {
        {0, 7}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {15, 2}, {16, 3}, {1023, 5}, {1024, 6}, {4096, 7}};
    for (auto [n, d] : cases) {
        QTMAIN h;
        h.set_depth_for_count(n);
        EXPECT_EQ(h.depth, d) << n;
    }
}

// ---- invariants under random changes ----

TEST_F(GrpQtTest, InvariantsHoldAfterRandomInsertAndRemove) {
    // The fixed seed gives the same generator output on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> pos(-50000, 50000), size(1, 4000), coin(0, 3);
    for (int round = 0; round < 20; ++round) {
        GRP_QT set;
        // Mirrors which groups the set should hold. The pointers do not own: a group must be
        // struck from here whenever it leaves the set, or the counts and the lookups below go
        // wrong.
        std::set<lPOLYGROUP*> alive;
        for (int i = 0; i < 300; ++i) {
            const int32_t x = pos(rng), y = pos(rng);
            lPOLYGROUP* g = rect_group(x, y, x + size(rng), y + size(rng));
            alive.insert(g);
            set.push_group(g);
        }
        set.build_tree();
        check_invariants(set, alive.size());
        // Inserted into the built tree (some outside the bounds), then removed by chance.
        for (int i = 0; i < 200; ++i) {
            // Doubling the range gives positions up to 100000 from the origin, while the built
            // tree's bounds reach little past 50000, so many of these groups have to be kept in
            // the root.
            const int32_t x = pos(rng) * 2, y = pos(rng) * 2;
            lPOLYGROUP* g = rect_group(x, y, x + size(rng), y + size(rng));
            alive.insert(g);
            set.insert_group(g);
        }
        check_invariants(set, alive.size());
        const lRECT query(pos(rng), pos(rng), pos(rng) + 60000, pos(rng) + 60000);
        // Removal by callback: returning true drops the entry, so the callback first takes the
        // group out and frees it itself. About one visited entry in four goes, enough to empty
        // some nodes, which check_invariants then expects to be gone.
        set.root->remove_if(
            [&](GRP_QT_ENTRY& e) {
                if (coin(rng) != 0)
                    return false;
                // The pointer has to be read before take_group, which takes the group away from
                // the entry.
                alive.erase(e.group());
                delete e.take_group();
                return true;
            },
            query);
        check_invariants(set, alive.size());
        // Every group meeting the query box is still found by the pruned walk.
        for (lPOLYGROUP* g : alive) {
            const lRECT b = g->polygons->box;
            // The walk is pruned by the group's own box, so a group filed in a quadrant that does
            // not match its box would be passed by and not found.
            EXPECT_EQ(set.root->find_first([&](GRP_QT_ENTRY& e) { return e.group() == g; }, b) ? 1
                                                                                               : 0,
                      1);
        }
        // Pops entries until one draw in four stops the loop or the tree is empty, so that
        // drop_tree below is tried with differing numbers of groups left.
        while (GRP_QT_ENTRY_PTR e = set.root->pop_first()) {
            alive.erase(e->group());
            if (coin(rng) == 0)
                break;
        }
        check_invariants(set, alive.size());
        // Dropping the tree must return all remaining groups to the chain; chain_count then equals
        // the number still alive, and the same invariants hold with no root.
        set.drop_tree();
        EXPECT_FALSE(set.root);
        EXPECT_EQ(size_t(set.chain_count), alive.size());
        check_invariants(set, alive.size());
    }
}

TEST_F(GrpQtTest, CopyKeepsPlacementAndOwnsCopies) {
    GRP_QT set;
    set.push_group(rect_group(0, 0, 10, 10));
    set.push_group(rect_group(100, 100, 110, 110));
    set.push_group(rect_group(0, 100, 10, 110));
    set.build_tree();
    set.find_at_point(5, 5); // indexes one entry
    GRP_QT copy(set);
    // Constructing a set, by copying too, makes it the current one.
    EXPECT_EQ(g_current_grp_qt, &copy);
    std::map<const lPOLYGROUP*, Placement> a, b;
    collect_placements(*set.root, 0, a);
    collect_placements(*copy.root, 0, b);
    ASSERT_EQ(a.size(), b.size());
    // The copy's groups have other addresses, so placements are matched by level and a number made
    // from the box's lower left corner: (0, 0) gives 0, (0, 100) gives 700 and (100, 100) gives
    // 800, all different.
    std::multiset<std::pair<int, int32_t>> pa, pb;
    for (auto& [g, p] : a)
        pa.insert({p.level, p.entry_box.xmin + p.entry_box.ymin * 7});
    for (auto& [g, p] : b) {
        EXPECT_EQ(a.count(g), 0u) << "the copy shares a group";
        pb.insert({p.level, p.entry_box.xmin + p.entry_box.ymin * 7});
    }
    EXPECT_EQ(pa, pb);
    ASSERT_NE(copy.find_at_point(5, 5), nullptr);
    EXPECT_TRUE(copy.find_at_point(5, 5)->poly.is_indexed());
}

TEST_F(GrpQtTest, IndexInPlaceBorrowsTheChainsGroups) {
    auto set = std::make_unique<GRP_QT>();
    lPOLYGROUP* a = rect_group(0, 0, 10, 10);
    lPOLYGROUP* b = rect_group(20, 0, 30, 10);
    set->push_group(a);
    set->push_group(b);
    // Builds tree entries that point at the chain's groups and leaves the chain as it is, so both
    // ways of reaching a group exist at once. Walks, copies and the destructor must still count
    // each group once.
    set->index_in_place();
    ASSERT_TRUE(set->root);
    EXPECT_EQ(set->groups.count(), 2);
    ASSERT_NE(set->root->find_at_point(25, 5), nullptr);
    EXPECT_EQ(set->root->find_at_point(25, 5)->group(), b);
    std::vector<lPOLYGROUP*> visited;
    set->for_each_group([&](lPOLYGROUP* g) { visited.push_back(g); });
    EXPECT_EQ(visited.size(), 2u);
    GRP_QT copy(*set);
    EXPECT_EQ(copy.collect_group_pointers().size(), 2u); // each group once in the copy
    set.reset(); // frees each group once (ASan would see a double free)
}

TEST_F(GrpQtTest, SetThatDoesNotOwnLeavesTheGroups) {
    lPOLYGROUP* a = rect_group(0, 0, 10, 10);
    lPOLYGROUP* b = rect_group(20, 0, 30, 10);
    // The groups are linked by hand; from_list takes them over into the set's chain and relinks
    // them, which is why the head becomes b.
    a->next = b;
    {
        // The inner block ends the set's life before the groups are read again. Reading and
        // deleting them afterwards is valid only because this set does not own them.
        auto set = GRP_QT::from_list(a, 0);
        EXPECT_EQ(set->groups.head, b); // linked at the head: reverse order
        EXPECT_EQ(set->chain_count, 2);
        EXPECT_EQ(set->box(), lRECT(0, 0, 30, 10));
    }
    EXPECT_EQ(a->polygons->count, 4);
    EXPECT_EQ(b->polygons->count, 4);
    delete a;
    delete b;
}

TEST_F(GrpQtTest, EmptyTreeIsRebuiltForNewGroups) {
    GRP_QT set;
    set.push_group(rect_group(0, 0, 10, 10));
    set.build_tree();
    set.root->remove_if(
        [](GRP_QT_ENTRY& e) {
            delete e.take_group();
            return true;
        },
        lRECT(0, 0, 10, 10));
    // The root may outlive its last entry. The set must then count as empty, and the next query
    // must take the newly pushed group from the chain into a tree and not answer from the empty
    // one.
    EXPECT_TRUE(set.tree_is_empty());
    EXPECT_TRUE(set.is_empty());
    set.push_group(rect_group(50, 50, 60, 60));
    EXPECT_NE(set.find_at_point(55, 55), nullptr);
}

// ---- walk orders ----

TEST_F(GrpQtTest, WalksVisitOwnEntriesThenChildrenThreeToZero) {
    GRP_QT set;
    set.push_group(rect_group(0, 0, 1000, 1000)); // sets the bounds
    set.recompute_from_chain();
    set.drop_tree();
    // Keeps the bounds 0..1000 but none of the groups: rest takes over the square and frees it at
    // the end, and the set's head and count are cleared by hand. Both steps are needed, as
    // otherwise two chains would hold the same group.
    lPOLYGROUP_CHAIN rest(set.groups.head);
    set.groups.head = nullptr;
    set.chain_count = 0;
    // Two levels, the root and its four quadrants, split at 500. The two central squares straddle
    // the split and stay in the root; each of the others goes into one quadrant.
    set.depth = 2;
    lPOLYGROUP* centre = rect_group(400, 400, 600, 600);
    lPOLYGROUP* q0 = rect_group(700, 700, 800, 800);
    lPOLYGROUP* q1 = rect_group(700, 100, 800, 200);
    lPOLYGROUP* q2 = rect_group(100, 100, 200, 200);
    lPOLYGROUP* q3 = rect_group(100, 700, 200, 800);
    lPOLYGROUP* centre2 = rect_group(450, 450, 550, 550);
    // Inserted in an order unlike any expected below, so the walks cannot pass by just repeating
    // the order of insertion.
    for (lPOLYGROUP* g : {q0, centre, q2, q1, q3, centre2})
        set.insert_group(g);
    std::vector<lPOLYGROUP*> order;
    set.root->for_each_group([&](lPOLYGROUP* g) { order.push_back(g); });
    // The root's list has the newest first.
    EXPECT_EQ(order, (std::vector<lPOLYGROUP*>{centre2, centre, q3, q2, q1, q0}));
    std::vector<lPOLYGROUP*> until;
    // all_of ends at the first false: q2 itself is visited, while q1 and q0, which come after it,
    // are not.
    EXPECT_FALSE(set.root->all_of([&](GRP_QT_ENTRY& e) {
        until.push_back(e.group());
        return e.group() != q2;
    }));
    EXPECT_EQ(until, (std::vector<lPOLYGROUP*>{centre2, centre, q3, q2}));
    // A pruned walk passes the quadrants the box does not reach.
    std::vector<lPOLYGROUP*> pruned;
    // The query box lies within quadrant 2, so the other three are skipped. centre2 shares just
    // the corner (450, 450) with it and is still visited. Returning false each time keeps the walk
    // going.
    set.root->find_first(
        [&](GRP_QT_ENTRY& e) {
            pruned.push_back(e.group());
            return false;
        },
        lRECT(50, 50, 450, 450));
    EXPECT_EQ(pruned, (std::vector<lPOLYGROUP*>{centre2, centre, q2}));
    EXPECT_EQ(set.root->count(), 6);
    EXPECT_EQ(set.root->single_list(), set.root->entries.get());
    EXPECT_EQ(set.root->child(0)->single_list(), set.root->child(0)->entries.get());
    GRP_QT_ENTRY_PTR first = set.root->pop_first();
    EXPECT_EQ(first->group(), centre2);
    delete first->take_group();
    // nullptr becomes an empty std::function, which throws when it is called. Five entries are
    // left after the pop, so the walk does come to call it.
    EXPECT_THROW(set.root->walk(nullptr), std::bad_function_call);
}

TEST_F(GrpQtTest, FindAtPointLooksInChildrenFirst) {
    GRP_QT set;
    set.push_group(rect_group(0, 0, 1000, 1000));
    set.recompute_from_chain();
    // Takes the square out of the set in the same way as the walk test does, leaving the bounds
    // with no group in them.
    lPOLYGROUP_CHAIN bounds_only(set.groups.head);
    set.groups.head = nullptr;
    set.chain_count = 0;
    set.depth = 2;
    lPOLYGROUP* big = rect_group(100, 100, 900, 900); // straddles: root
    lPOLYGROUP* small = rect_group(600, 600, 700, 700);
    set.insert_group(big);
    set.insert_group(small);
    // (650, 650) lies in both groups. big is in the root and small in quadrant 0, so getting small
    // shows that the children are asked before the node's own entries; at (300, 300) no child
    // answers and the root's entry is taken.
    EXPECT_EQ(set.root->find_at_point(650, 650)->group(), small);
    EXPECT_EQ(set.root->find_at_point(300, 300)->group(), big);
    EXPECT_EQ(set.root->find_at_point(950, 950), nullptr);
}

struct PointCase {
    std::string name;
    lPOINT p;
    int expected; // 0 none, 1 the framed group, 2 the island in its hole
};

class GrpQtFindAtPoint : public GrpQtTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(GrpQtFindAtPoint, OutlineHoleAndIsland) {
    const PointCase& c = GetParam();
    GRP_QT set;
    lPOLYGROUP* framed = framed_group(0, 0, 1000, 1000, 200);
    lPOLYGROUP* island = rect_group(400, 400, 600, 600);
    set.push_group(framed);
    set.push_group(island);
    // No build_tree call comes first: the query itself has to build the tree from the pushed
    // groups.
    GRP_QT_ENTRY* e = set.find_at_point(c.p.x, c.p.y);
    const lPOLYGROUP* want = c.expected == 1 ? framed : c.expected == 2 ? island : nullptr;
    EXPECT_EQ(e ? e->group() : nullptr, want);
}

// Points on an outline or a hole's edge count as the group's, and one unit outside does not. The
// frame's hole runs from 200 to 800 and the island from 400 to 600, so (300, 300) is in neither,
// although it is inside both the frame's box and its outline.
INSTANTIATE_TEST_SUITE_P(Cases, GrpQtFindAtPoint,
                         ::testing::Values(PointCase{"OnOutline", {0, 500}, 1},
                                           PointCase{"OnOutlineCorner", {1000, 1000}, 1},
                                           PointCase{"InsideFrame", {100, 100}, 1},
                                           PointCase{"OnHoleBoundary", {200, 500}, 1},
                                           PointCase{"InHoleOnIsland", {500, 500}, 2},
                                           PointCase{"InHoleOffIsland", {300, 300}, 0},
                                           PointCase{"Outside", {1001, 500}, 0}),
                         [](const auto& info) { return info.param.name; });

// ---- nearest queries ----

namespace {

// n random groups with arcs and up to (hole_kinds - 1) holes about centres within +/-spread,
// put into the set, whose tree is built.
std::vector<lPOLYGROUP*> fill_random(GRP_QT& set, std::mt19937& rng, int n, int32_t spread,
                                     int hole_kinds) {
    std::uniform_int_distribution<int32_t> pos(-spread, spread);
    std::vector<lPOLYGROUP*> all;
    for (int i = 0; i < n; ++i) {
        // The number of holes goes round with i: hole_kinds 3 gives 0, 1, 2, 0 and so on.
        auto g = random_group_with_holes(rng, {pos(rng), pos(rng)}, i % hole_kinds);
        // The bare pointer is noted before release() hands the group to the set. It stays usable
        // while the set lives and keeps its groups, which the read-only queries of the callers
        // respect.
        all.push_back(g.get());
        set.push_group(g.release());
    }
    set.build_tree();
    return all;
}

} // namespace

TEST_F(GrpQtTest, ClosestToPointEqualsBruteForce) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int32_t> pos(-200000, 200000), jitter(-30000, 30000);
    for (int round = 0; round < 10; ++round) {
        GRP_QT set;
        const std::vector<lPOLYGROUP*> all = fill_random(set, rng, 40, 200000, 3);
        for (int k = 0; k < 200; ++k) {
            // Half the points near a member (inside, in holes, near edges), half anywhere.
            lPOINT p{pos(rng), pos(rng)};
            if (k % 2 == 0) {
                const lPOINT c = all[size_t(k) % all.size()]->bbox_center();
                p = {c.x + jitter(rng) / 2, c.y + jitter(rng) / 2};
            }
            // Starts at the value that stands for no distance, so that the first member measured
            // replaces it.
            uint32_t best = NO_DISTANCE;
            for (lPOLYGROUP* g : all)
                best = std::min(best, g->distance_to_point(p.x, p.y));
            GRP_QT_ENTRY* e = set.closest_to_point(p.x, p.y);
            ASSERT_NE(e, nullptr);
            // Distances are compared and not groups, since several members may be equally near and
            // either is a right answer.
            EXPECT_EQ(e->group()->distance_to_point(p.x, p.y), best) << p.x << "," << p.y;
            // The query must not leave its working context behind in the set.
            EXPECT_EQ(set.query_context, nullptr);
        }
    }
}

TEST_F(GrpQtTest, ClosestToEqualsBruteForce) {
    std::mt19937 rng(29);
    std::uniform_int_distribution<int32_t> pos(-150000, 150000);
    for (int round = 0; round < 6; ++round) {
        GRP_QT set;
        const std::vector<lPOLYGROUP*> all = fill_random(set, rng, 30, 150000, 2);
        for (int k = 0; k < 30; ++k) {
            pkPOLY probe(random_group_with_holes(rng, {pos(rng), pos(rng)}, 1));
            probe.ensure_index(true);
            uint32_t best = NO_DISTANCE, best_apart = NO_DISTANCE;
            for (lPOLYGROUP* g : all) {
                // pkPOLY takes ownership of its group, so the member is copied; wrapping the set's
                // own pointer would free it twice.
                pkPOLY other(std::make_unique<lPOLYGROUP>(*g));
                const uint32_t d = other.distance_to(probe);
                best = std::min(best, d);
                // Keeps a second minimum over the members that do not touch or overlap the probe,
                // for the query that passes over interacting ones.
                if (probe.interaction(other) == INTERACTION_APART)
                    best_apart = std::min(best_apart, d);
            }
            GRP_QT_NEAREST r = set.closest_to(probe, 0, false);
            ASSERT_NE(r.entry, nullptr);
            EXPECT_EQ(r.distance, best);
            const uint32_t pair_length = r.pair.p1.distance_rounded(r.pair.p2.x, r.pair.p2.y);
            // The points are whole units, so the reported pair may measure up to one unit more
            // than the reported distance.
            EXPECT_LE(pair_length, best + 1);
            GRP_QT_NEAREST s = set.closest_to(probe, 0, true);
            // When every member interacts with the probe there is no entry, and best_apart has
            // stayed at NO_DISTANCE as well, so both sides agree.
            EXPECT_EQ(s.entry ? s.distance : NO_DISTANCE, best_apart);
        }
    }
}

TEST_F(GrpQtTest, NearestEdgeCases) {
    GRP_QT empty;
    EXPECT_EQ(empty.closest_to_point(0, 0), nullptr);
    GRP_QT set;
    // The hole runs from 100 to 900. Its middle is 400 from the frame's inner edge and 4500 from
    // the far square, and (4000, 500) is 3000 from the frame against 1000 from the far square, so
    // no query here ends in a tie.
    lPOLYGROUP* framed = framed_group(0, 0, 1000, 1000, 100);
    lPOLYGROUP* far = rect_group(5000, 0, 6000, 1000);
    set.push_group(framed);
    set.push_group(far);
    EXPECT_EQ(set.closest_to_point(1000, 500)->group(), framed); // on the boundary
    EXPECT_EQ(set.closest_to_point(5000, 500)->group(), far);
    EXPECT_EQ(set.closest_to_point(500, 500)->group(), framed); // inside the hole
    EXPECT_EQ(set.closest_to_point(4000, 500)->group(), far);
}

// ---- scopes ----

TEST_F(GrpQtTest, ScopesRestoreOnErrorAndAbort) {
    // Made-up addresses that are only stored and compared; nothing in this test may follow them.
    GRP_QT* outer_set = reinterpret_cast<GRP_QT*>(uintptr_t(0x1000));
    pkPOLY* outer_probe = reinterpret_cast<pkPOLY*>(uintptr_t(0x2000));
    g_current_grp_qt = outer_set;
    g_current_pkpoly = outer_probe;
    // Both scopes put null in place of the globals, and the throw unwinds them, so the old values
    // have to come back from their destructors.
    try {
        GRP_QT_SCOPE s(nullptr);
        PKPOLY_PROBE_SCOPE p(nullptr);
        throw USER_CANCEL_EXCEPTION();
    } catch (const USER_CANCEL_EXCEPTION&) {
    }
    EXPECT_EQ(g_current_grp_qt, outer_set);
    EXPECT_EQ(g_current_pkpoly, outer_probe);
    try {
        // This scope saves both globals itself, so plain assignments made inside it are undone as
        // well.
        POLY_OP_SCOPE scope;
        g_current_grp_qt = nullptr;
        g_current_pkpoly = nullptr;
        throw KRV_EXCEPTION("x");
    } catch (const KRV_EXCEPTION&) {
    }
    EXPECT_EQ(g_current_grp_qt, outer_set);
    EXPECT_EQ(g_current_pkpoly, outer_probe);
    // Cleared by hand because TearDown expects no probe to be left; the current set is reset
    // there.
    g_current_pkpoly = nullptr;
}

TEST_F(GrpQtTest, QueryThatThrowsRestoresCurrentSetAndProbe) {
    GRP_QT set;
    set.push_group(rect_group(0, 0, 100, 100));
    set.build_tree();
    // Built after set, so other is the current one when the query starts. That makes the switch to
    // set and the switch back both visible.
    GRP_QT other;
    EXPECT_EQ(g_current_grp_qt, &other);
    lPOLYGROUP probe_group(rect(50, 50, 150, 150));
    // The checks inside the callback see the globals during the query. The expected exception also
    // proves that the callback ran, as it comes from nowhere else.
    EXPECT_THROW(set.find_interacting(&probe_group,
                                      [&](GRP_QT_ENTRY&) -> bool {
                                          EXPECT_EQ(g_current_grp_qt, &set);
                                          EXPECT_NE(g_current_pkpoly, nullptr);
                                          throw USER_CANCEL_EXCEPTION();
                                      }),
                 USER_CANCEL_EXCEPTION);
    EXPECT_EQ(g_current_grp_qt, &other);
    EXPECT_EQ(g_current_pkpoly, nullptr);
    EXPECT_EQ(probe_group.polygons->count, 4); // the caller's group is intact
    GRP_QT_ENTRY* hit = set.find_interacting(&probe_group, [](GRP_QT_ENTRY& e) {
        // The callback finds the probe through the global; 50..150 overlaps 0..100, so the member
        // is accepted.
        return g_current_pkpoly->interaction(e.poly) != INTERACTION_APART;
    });
    EXPECT_NE(hit, nullptr);
    // Without a probe the answer is null, even though this callback would accept anything.
    EXPECT_EQ(set.find_interacting(nullptr, [](GRP_QT_ENTRY&) { return true; }), nullptr);
}

// ---- union and subtraction ----

TEST_F(GrpQtTest, AddChainIntoEmptySetMovesTheChain) {
    GRP_QT set;
    lPOLYGROUP_CHAIN in;
    in.push_front(rect_group(0, 0, 10, 10));
    in.push_front(rect_group(15, 5, 20, 20));
    set.add_chain(in);
    EXPECT_EQ(in.head, nullptr);
    // The groups stay in the chain until a query needs a tree, so there is no root yet; the bounds
    // are already the union of both boxes.
    EXPECT_FALSE(set.root);
    EXPECT_EQ(set.chain_count, 2);
    EXPECT_EQ(set.bounds, lRECT(0, 0, 20, 20));
}

// A normalised chain moves into an empty set as it is: the same group objects in the same
// order (add_chain unites a chain of six or more groups again, by the strip path, which copies
// every group). Into a set that holds something it is a union like add_chain's.
TEST_F(GrpQtTest, AddNormalizedChainIntoEmptySetMovesTheGroupsAsTheyAre) {
    GRP_QT set;
    lPOLYGROUP_CHAIN in;
    // Counting down with push_front makes the chain run from k = 0 to 6. The last rectangle ends
    // at x = 650 and the frame at k = 3 reaches y = 60, which gives the bounds expected below.
    // Seven groups are enough for add_chain to have taken its copying path.
    for (int32_t k = 6; k >= 0; --k)
        in.push_front(k == 3 ? framed_group(k * 100, 0, k * 100 + 60, 60, 20)
                             : rect_group(k * 100, 0, k * 100 + 50, 50));
    std::vector<const lPOLYGROUP*> given;
    for (const lPOLYGROUP* g = in.head; g; g = g->next)
        given.push_back(g);
    set.add_normalized_chain(in);
    EXPECT_EQ(in.head, nullptr);
    EXPECT_FALSE(set.root);
    EXPECT_EQ(set.chain_count, 7);
    EXPECT_EQ(set.bounds, lRECT(0, 0, 650, 60));
    std::vector<const lPOLYGROUP*> held;
    for (const lPOLYGROUP* g = set.groups.head; g; g = g->next)
        held.push_back(g);
    EXPECT_EQ(held, given);
    check_invariants(set, 7);
}

TEST_F(GrpQtTest, AddNormalizedChainIntoASetThatHoldsGroupsUnitesThem) {
    GRP_QT set;
    set.push_group(rect_group(0, 0, 10, 10));
    set.recompute_from_chain();
    lPOLYGROUP_CHAIN in;
    in.push_front(rect_group(5, 0, 20, 10));
    in.push_front(rect_group(100, 0, 110, 10));
    set.add_normalized_chain(in);
    EXPECT_EQ(in.head, nullptr);
    // groups counts only what is in the chain, so the tree is dropped first. 0..10 and 5..20 unite
    // to 20 by 10 = 200, and the separate square adds 100.
    set.drop_tree();
    EXPECT_EQ(set.groups.count(), 2);
    EXPECT_DOUBLE_EQ(set.groups.area(), 300.0);
}

// add_chain into a set whose chain holds no group with area: the incoming groups are moved in
// the form the set's other path gives them (united, oriented, empty ones dropped).
struct EMPTY_SET_ADD_CASE {
    const char* name;
    bool set_holds_empty_group;
    std::vector<std::vector<lPOLY>> incoming; // outline, then holes, as given
    int32_t groups;
    double area;
};

class AddChainIntoSetWithoutArea : public ::testing::TestWithParam<EMPTY_SET_ADD_CASE> {
protected:
    EngineGuard engine_;
};

// Works on its own copy of the ring, so a rect() passed in comes back clockwise and the caller's
// ring is not changed.
lPOLY reversed(lPOLY p) {
    p.reverse();
    return p;
}

TEST_P(AddChainIntoSetWithoutArea, GivesOrientedDisjointGroups) {
    const EMPTY_SET_ADD_CASE& c = GetParam();
    GRP_QT set;
    if (c.set_holds_empty_group) {
        set.push_group(new lPOLYGROUP());
        set.recompute_from_chain();
    }
    lPOLYGROUP_CHAIN in;
    // Going backwards with push_front keeps the chain in the order of the table. An empty inner
    // list stands for a group with no polygons, and front() must not be called on it.
    for (auto g = c.incoming.rbegin(); g != c.incoming.rend(); ++g) {
        auto* group = g->empty() ? new lPOLYGROUP() : new lPOLYGROUP(g->front());
        for (size_t k = 1; k < g->size(); ++k)
            group->add_hole(new lPOLY((*g)[k]));
        in.push_front(group);
    }
    set.add_chain(in);
    EXPECT_EQ(in.head, nullptr);
    set.drop_tree();
    EXPECT_EQ(set.groups.count(), c.groups);
    EXPECT_DOUBLE_EQ(set.groups.area(), c.area);
    for (const lPOLYGROUP* g = set.groups.head; g; g = g->next) {
        ASSERT_NE(g->polygons, nullptr);
        // The sign of the area shows the direction: outlines must come out counter-clockwise
        // (positive) and holes clockwise (negative), whatever way they went in.
        EXPECT_GT(g->polygons->area(), 0) << "outline clockwise";
        for (const lPOLY* h = g->polygons->next; h; h = h->next)
            EXPECT_LT(h->area(), 0) << "hole counter-clockwise";
    }
}

// The areas follow from the boxes: 100 + 225 - 25 = 300 for the two overlapping squares, 900 - 100
// = 800 with the hole, and 20 * 10 = 200 for the pair that meets between x = 5 and 10. Where an
// empty group is held or added, it must not show in the group count.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddChainIntoSetWithoutArea,
    ::testing::Values(
        EMPTY_SET_ADD_CASE{"OverlappingGroupsUnited",
                           false,
                           {{rect(0, 0, 10, 10)}, {rect(5, 5, 20, 20)}},
                           1,
                           300.0},
        // rect() runs counter-clockwise: here the outline is clockwise and the hole is not.
        EMPTY_SET_ADD_CASE{"ClockwiseGroupWithHoleOriented",
                           false,
                           {{reversed(rect(0, 0, 30, 30)), rect(10, 10, 20, 20)}},
                           1,
                           800.0},
        EMPTY_SET_ADD_CASE{
            "EmptyGroupHeldClockwiseGroupAdded", true, {{reversed(rect(0, 0, 10, 10))}}, 1, 100.0},
        EMPTY_SET_ADD_CASE{"EmptyGroupHeldEmptyGroupAdded", true, {{}}, 0, 0.0},
        EMPTY_SET_ADD_CASE{"EmptyGroupHeldOverlappingGroupsAdded",
                           true,
                           {{}, {reversed(rect(0, 0, 10, 10))}, {rect(5, 0, 20, 10)}},
                           1,
                           200.0}),
    [](const ::testing::TestParamInfo<EMPTY_SET_ADD_CASE>& info) {
        return std::string(info.param.name);
    });

TEST_F(GrpQtTest, AddChainSettlesCoveredAndDisjointGroups) {
    GRP_QT set;
    set.push_group(rect_group(0, 0, 100, 100));
    // The frame covers 200..400 by 0..200 with its hole at 250..350 by 50..150. The rectangle at
    // (210, 10) therefore lies on solid frame and vanishes, while the one at (280, 80) lies wholly
    // in the hole and becomes a member of its own.
    set.push_group(framed_group(200, 0, 400, 200, 50));
    set.recompute_from_chain();
    lPOLYGROUP_CHAIN in;
    in.push_front(rect_group(10, 10, 20, 20));         // covered by the square
    in.push_front(rect_group(210, 10, 220, 20));       // covered by the frame, no hole under it
    in.push_front(rect_group(1000, 1000, 1100, 1100)); // disjoint
    in.push_front(rect_group(280, 80, 320, 120));      // inside the frame's hole: disjoint
    set.add_chain(in);
    EXPECT_EQ(in.head, nullptr);
    EXPECT_EQ(set.count(), 4);
    EXPECT_EQ(set.box(), lRECT(0, 0, 1100, 1100));
    EXPECT_DOUBLE_EQ(set.groups.area(),
                     100.0 * 100 + 200.0 * 200 - 100.0 * 100 + 100.0 * 100 + 40.0 * 40);
    // The mark that a group interacts with another belongs to one run and must not stay on the
    // members, where a later run could read it.
    for (lPOLYGROUP* g = set.groups.head; g; g = g->next)
        EXPECT_EQ(g->polygons->flags & POLY_INTERACTS, 0u);
}

// The groups pushed and the set's bounds taken from them.
void fill_set(GRP_QT& set, std::initializer_list<lPOLYGROUP*> groups) {
    for (lPOLYGROUP* g : groups)
        set.push_group(g);
    set.recompute_from_chain();
}

// Sums over the chain and the tree alike; groups.area() would miss the groups that have moved into
// tree entries.
double set_area(GRP_QT& set) {
    double area = 0;
    for (const lPOLYGROUP* g : set.collect_group_pointers())
        area += g->area();
    return area;
}

TEST_F(GrpQtTest, AddChainUnitesOverlappingGroupsThroughTheEngine) {
    GRP_QT set;
    fill_set(set, {rect_group(0, 0, 100, 100), rect_group(200, 0, 300, 100),
                   rect_group(1000, 0, 1100, 100)});
    lPOLYGROUP_CHAIN in;
    // 50..250 overlaps 0..100 and 200..300, so all three become one member of 0..300. With the
    // square at 1000 and the added one at 2000, three members remain.
    in.push_front(rect_group(50, 0, 250, 100)); // bridges the first two members
    in.push_front(rect_group(2000, 0, 2100, 100));
    set.add_chain(in);
    EXPECT_EQ(in.head, nullptr);
    ASSERT_EQ(set.count(), 3);
    GRP_QT_ENTRY* bridged = set.find_at_point(150, 50);
    ASSERT_NE(bridged, nullptr);
    EXPECT_EQ(bridged->group()->polygons->box, lRECT(0, 0, 300, 100));
    EXPECT_EQ(bridged->group()->holes(), nullptr);
    EXPECT_DOUBLE_EQ(bridged->group()->area(), 300.0 * 100);
    EXPECT_DOUBLE_EQ(set_area(set), 300.0 * 100 + 2 * 100.0 * 100);
    for (const lPOLYGROUP* g : set.collect_group_pointers())
        EXPECT_EQ(g->polygons->flags & POLY_INTERACTS, 0u);
    EXPECT_EQ(g_current_grp_qt, &set);
}

TEST_F(GrpQtTest, AddChainClosesAHoleThroughTheEngine) {
    GRP_QT set;
    fill_set(set, {framed_group(0, 0, 1000, 1000, 300)});
    lPOLYGROUP_CHAIN in;
    // The hole runs from 300 to 700 and the added square from 200 to 800, so they overlap by 100
    // all round and the united group has no hole left.
    in.push_front(rect_group(200, 200, 800, 800)); // covers the hole and overlaps the frame
    set.add_chain(in);
    ASSERT_EQ(set.count(), 1);
    GRP_QT_ENTRY* e = set.find_at_point(500, 500);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->group()->holes(), nullptr);
    EXPECT_DOUBLE_EQ(e->group()->area(), 1000.0 * 1000);
}

// The set's one member, found at the point, with the one hole and the area; null on failure.
GRP_QT_ENTRY* only_member_with_hole(GRP_QT& set, lPOINT at, const lRECT& hole, double area) {
    // at must lie in the member's solid part, and the middle of the hole in no other member, since
    // the helper expects nothing to be found there.
    EXPECT_EQ(set.count(), 1);
    GRP_QT_ENTRY* e = set.find_at_point(at.x, at.y);
    if (!e || !e->group()->holes()) {
        ADD_FAILURE() << "no member with a hole at " << at.x << "," << at.y;
        return nullptr;
    }
    EXPECT_EQ(e->group()->holes()->box, hole);
    EXPECT_EQ(e->group()->holes()->next, nullptr);
    EXPECT_DOUBLE_EQ(e->group()->area(), area);
    EXPECT_EQ(set.find_at_point((hole.xmin + hole.xmax) / 2, (hole.ymin + hole.ymax) / 2), nullptr);
    return e;
}

// A cutter inside a member is put off to become a hole; a later cutter whose edge touches its
// tip cuts the member's outline up to it. Whichever comes first, the tip must not end up on the
// outline as a hole's vertex: the member is cut by both.
TEST_F(GrpQtTest, SubtractCutsAHoleALaterCutBroughtToTheOutline) {
    // The diamond's upper tip (50, 50) lies exactly on the band's lower edge, y = 50.
    const lPOLY diamond = ring({{50, 20}, {60, 35}, {50, 50}, {40, 35}});
    const lPOLY band = rect(-10, 50, 110, 60);
    for (const bool diamond_first : {true, false}) {
        GRP_QT set;
        fill_set(set, {rect_group(0, 0, 100, 100)});
        lPOLYGROUP_CHAIN cutters;
        // push_front puts the later group at the head, so the cutter meant to come first is pushed
        // last.
        cutters.push_front(new lPOLYGROUP(diamond_first ? band : diamond));
        cutters.push_front(new lPOLYGROUP(diamond_first ? diamond : band));
        set.subtract(cutters);
        set.drop_tree();
        EXPECT_EQ(set.groups.count(), 2) << diamond_first;
        // The lower piece is 100 by 50 less the diamond's 20 * 30 / 2 = 300, the upper one 100 by
        // 40: 4700 + 4000 = 8700 in both orders.
        EXPECT_DOUBLE_EQ(set.groups.area(), 100.0 * 50 - 20.0 * 30 / 2 + 100.0 * 40);
        for (const lPOLYGROUP* g = set.groups.head; g; g = g->next)
            EXPECT_FALSE(g->has_crossings(true)) << diamond_first;
    }
}

TEST_F(GrpQtTest, SubtractSettlesOutsideInsideAndCoveringCutters) {
    GRP_QT set;
    set.push_group(rect_group(0, 0, 1000, 1000));
    set.push_group(rect_group(2000, 0, 2100, 100));
    set.recompute_from_chain();
    lPOLYGROUP_CHAIN cutters;
    cutters.push_front(rect_group(5000, 5000, 5100, 5100)); // outside: discarded
    cutters.push_front(rect_group(100, 100, 200, 200));     // inside: a new hole
    cutters.push_front(rect_group(1900, -100, 2200, 200));  // covers the small member
    set.subtract(cutters);
    EXPECT_EQ(cutters.head, nullptr);
    GRP_QT_ENTRY* e = only_member_with_hole(set, {500, 500}, lRECT(100, 100, 200, 200),
                                            1000.0 * 1000 - 100.0 * 100);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->poly.is_indexed());
}

TEST_F(GrpQtTest, CutterOverAMemberHoleWidensTheHole) {
    GRP_QT set;
    fill_set(set, {framed_group(0, 0, 1000, 1000, 300)});
    // The frame's hole runs from 300 to 700, wholly inside the cutter, so the cutter must not be
    // added as a second hole around the first. A single hole of 100..900 is expected, which leaves
    // 360000 of the area.
    lPOLYGROUP_CHAIN cutters(rect_group(100, 100, 900, 900)); // covers the hole: must cut
    set.subtract(cutters);
    EXPECT_NE(only_member_with_hole(set, {50, 50}, lRECT(100, 100, 900, 900),
                                    1000.0 * 1000 - 800.0 * 800),
              nullptr);
}

TEST_F(GrpQtTest, CutterAcrossAMemberSplitsIt) {
    GRP_QT set;
    fill_set(set, {rect_group(0, 0, 100, 100), rect_group(1000, 0, 1100, 100)});
    lPOLYGROUP_CHAIN cutters(rect_group(40, -10, 60, 110));
    set.subtract(cutters);
    EXPECT_EQ(cutters.head, nullptr);
    // The strip from x = 40 to 60 leaves two pieces of the first member, 0..40 and 60..100; the
    // member at 1000 is not touched and makes the third.
    ASSERT_EQ(set.count(), 3);
    EXPECT_EQ(set.find_at_point(50, 50), nullptr);
    GRP_QT_ENTRY* left = set.find_at_point(20, 50);
    GRP_QT_ENTRY* right = set.find_at_point(80, 50);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->group()->polygons->box, lRECT(0, 0, 40, 100));
    EXPECT_EQ(right->group()->polygons->box, lRECT(60, 0, 100, 100));
    EXPECT_DOUBLE_EQ(set_area(set), 2 * 40.0 * 100 + 100.0 * 100);
}

// Cutters crossing one member's boundary in many places (a plane's grown holes along its edge)
// cut it all in one run of the engine: the same area and pieces as cutting by one cutter at a
// time, with a cutter inside still a hole and one touching a notch's corner cut as well.
TEST_F(GrpQtTest, ManyCuttersAcrossOneMemberCutAsOneAtATime) {
    // Subtracting uses up the chain it is given, so the cutters are built afresh for the combined
    // run and for the one-by-one run.
    auto cutters = [] {
        std::vector<lPOLYGROUP*> c;
        // The notches start at 40, 120, up to 920 and are 40 wide with gaps of 40, so they do not
        // overlap, and the strip at 650..670 falls in the gap between 640 and 680.
        for (int32_t k = 0; k < 12; ++k)
            c.push_back(rect_group(40 + 80 * k, 80, 80 + 80 * k, 120)); // notches in the top
        c.push_back(rect_group(-10, 30, 30, 50));                       // a notch in the left side
        c.push_back(rect_group(500, -10, 540, 20));                     // a notch in the bottom
        c.push_back(rect_group(540, 20, 560, 40));   // inside, touching that notch's corner
        c.push_back(rect_group(300, 40, 320, 60));   // inside: a hole
        c.push_back(rect_group(650, -10, 670, 110)); // across: splits the member
        return c;
    };
    // No two cutters overlap, so the parts inside the member simply add up: 9600 + 600 + 800 + 400
    // + 400 + 2000 = 13800, which leaves 86200.
    const double area =
        1000.0 * 100 - 12 * 40.0 * 20 - 30.0 * 20 - 40.0 * 20 - 20.0 * 20 - 20.0 * 20 - 20.0 * 100;
    GRP_QT all;
    fill_set(all, {rect_group(0, 0, 1000, 100)});
    lPOLYGROUP_CHAIN chain;
    // push_front turns the order round, so the combined run meets the cutters in the reverse of
    // the one-by-one order; the outcome must not depend on it.
    for (lPOLYGROUP* g : cutters())
        chain.push_front(g);
    all.subtract(chain);
    GRP_QT one_by_one;
    fill_set(one_by_one, {rect_group(0, 0, 1000, 100)});
    for (lPOLYGROUP* g : cutters()) {
        lPOLYGROUP_CHAIN single(g);
        one_by_one.subtract(single);
    }
    for (GRP_QT* set : {&all, &one_by_one}) {
        const bool together = set == &all;
        EXPECT_EQ(set->count(), 2) << together;
        EXPECT_DOUBLE_EQ(set_area(*set), area) << together;
        EXPECT_EQ(set->find_at_point(310, 50), nullptr) << together;
        EXPECT_EQ(set->find_at_point(550, 30), nullptr) << together;
        EXPECT_EQ(set->find_at_point(660, 50), nullptr) << together;
        EXPECT_NE(set->find_at_point(100, 50), nullptr) << together;
        EXPECT_NE(set->find_at_point(800, 50), nullptr) << together;
        for (const lPOLYGROUP* g : set->collect_group_pointers())
            EXPECT_FALSE(g->has_crossings(true)) << together;
    }
}

// A fault in the Boolean engine while a cutter goes through the set, at any step: the members it
// had cut already stay as their pieces and the others whole; none is lost.
TEST_F(GrpQtTest, FaultWhileCuttingKeepsEveryMemberCutOrWhole) {
    int faults = 0;
    for (int step = 0; step < 4000; ++step) {
        GRP_QT set;
        fill_set(set, {rect_group(0, 0, 100, 100), rect_group(200, 0, 300, 100),
                       rect_group(400, 0, 500, 100)});
        lPOLYGROUP_CHAIN cutters(rect_group(-10, 40, 510, 60)); // across all three
        // A fresh set is cut with the fault placed one step later each time. The first run that
        // meets no fault shows that all steps are covered and ends the loop; 4000 is just an upper
        // limit.
        if (!faults_at_step(step, [&] { set.subtract(cutters); }))
            break;
        ++faults;
        // y = 20 and y = 80 lie below and above the strip 40..60, so a point must be found there
        // whether its member is still whole or already cut.
        for (const int32_t x : {50, 250, 450}) {
            EXPECT_NE(set.find_at_point(x, 20), nullptr) << "step " << step << " x " << x;
            EXPECT_NE(set.find_at_point(x, 80), nullptr) << "step " << step << " x " << x;
        }
        const auto members = set.collect_group_pointers();
        const int whole = int(std::count_if(members.begin(), members.end(), [](const lPOLYGROUP* g) {
            return g->area() == 100.0 * 100;
        }));
        // A whole member has 10000 and a cut one two pieces of 4000. With one whole member the
        // total must be 10000 + 2 * 8000 = 26000, so a half-cut or doubled member shows up. The
        // coordinates are whole numbers, which lets the areas be compared as equal above.
        EXPECT_DOUBLE_EQ(set_area(set), whole * 100.0 * 100 + (3 - whole) * 2 * 100.0 * 40)
            << "step " << step;
    }
    // Guards against the loop ending at once, which would leave the checks inside it without
    // effect.
    EXPECT_GT(faults, 1);
}

// The same with two cutters across every member, which cut each member in one run: a fault at
// any step leaves each member whole or cut by both.
TEST_F(GrpQtTest, FaultWhileCuttingByManyKeepsEveryMemberCutOrWhole) {
    int faults = 0;
    for (int step = 0; step < 8000; ++step) {
        GRP_QT set;
        fill_set(set, {rect_group(0, 0, 100, 100), rect_group(200, 0, 300, 100),
                       rect_group(400, 0, 500, 100)});
        lPOLYGROUP_CHAIN cutters;
        cutters.push_front(rect_group(-10, 20, 510, 30));
        cutters.push_front(rect_group(-10, 70, 510, 80));
        if (!faults_at_step(step, [&] { set.subtract(cutters); }))
            break;
        ++faults;
        // y = 50 lies between the strips 20..30 and 70..80, in the middle piece of a cut member.
        for (const int32_t x : {50, 250, 450})
            EXPECT_NE(set.find_at_point(x, 50), nullptr) << "step " << step << " x " << x;
        const auto members = set.collect_group_pointers();
        const int whole =
            int(std::count_if(members.begin(), members.end(),
                              [](const lPOLYGROUP* g) { return g->area() == 100.0 * 100; }));
        // A member cut by both strips has three pieces: with one member whole, 1 + 3 * 2 = 7 are
        // expected. A member cut by a single strip would have two pieces and an area of 9000, and
        // so fail this count and the area below.
        EXPECT_EQ(int(members.size()), whole + 3 * (3 - whole)) << "step " << step;
        EXPECT_DOUBLE_EQ(set_area(set), whole * 100.0 * 100 + (3 - whole) * 100.0 * 80)
            << "step " << step;
    }
    EXPECT_GT(faults, 1);
}

TEST_F(GrpQtTest, ChainLevelOperationsKeepTheCallersData) {
    lPOLYGROUP group(rect(0, 0, 100, 100));
    lPOLYGROUP_CHAIN across;
    across.push_front(rect_group(40, -10, 60, 110));
    // The strip would split the square in two, which a single group cannot hold, so cut_group
    // throws and must leave the group as it was.
    EXPECT_THROW(cut_group(group, across), KRV_EXCEPTION);
    EXPECT_DOUBLE_EQ(group.area(), 100.0 * 100);
    lPOLYGROUP_CHAIN hole;
    hole.push_front(rect_group(40, 40, 60, 60));
    cut_group(group, hole);
    EXPECT_DOUBLE_EQ(group.area(), 100.0 * 100 - 20.0 * 20);
    lPOLYGROUP_CHAIN all;
    all.push_front(rect_group(-10, -10, 110, 110));
    cut_group(group, all);
    // A cutter that covers the whole group leaves the caller's object in place, with no polygons.
    EXPECT_EQ(group.polygons, nullptr);

    lPOLYGROUP_CHAIN a, b;
    a.push_front(rect_group(0, 0, 100, 100));
    a.push_front(rect_group(500, 0, 600, 100));
    b.push_front(rect_group(480, -20, 620, 120));
    // subtract_chain leaves the cutters in b, while subtract_chains, called so below, empties its
    // second chain. The cutter 480..620 covers the square at 500, so only the one at the origin
    // remains.
    subtract_chain(a, b);
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(b.count(), 1);
    lPOLYGROUP_CHAIN c;
    c.push_front(rect_group(10, 10, 20, 20));
    subtract_chains(a, c, false);
    EXPECT_EQ(c.head, nullptr);
    EXPECT_DOUBLE_EQ(a.area(), 100.0 * 100 - 10.0 * 10);
    // These calls use no set of the caller's, so none may be left current when they return.
    EXPECT_EQ(g_current_grp_qt, nullptr);
}

TEST_F(GrpQtTest, SameAreaNeedsTheSameBox) {
    lPOLYGROUP_CHAIN a, b;
    // Both have an area of 10000, but 100 by 100 against 50 by 200: the boxes must decide. Two
    // empty chains count as equal.
    a.push_front(rect_group(0, 0, 100, 100));
    b.push_front(rect_group(0, 0, 50, 200));
    EXPECT_FALSE(group_chains_same_area(a, b));
    lPOLYGROUP_CHAIN empty1, empty2;
    EXPECT_TRUE(group_chains_same_area(empty1, empty2));
}

// ---- real board regions ----

TEST_F(GrpQtTest, BoardRegionsPlacedAndFound) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/Mentor-BoardStation/artwork_1.grb";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::vector<std::unique_ptr<lPOLYGROUP>> regions = read_regions(path);
    ASSERT_GE(regions.size(), 10u);
    std::vector<lPOLYGROUP> copies;
    copies.reserve(regions.size());
    GRP_QT set;
    // The copies, oriented alike, are the reference that is searched by brute force, while the
    // regions themselves go into the set; this keeps the reference apart from anything the set
    // does to its groups.
    for (auto& r : regions) {
        copies.emplace_back(*r);
        copies.back().orient(true);
        set.push_group(r.release());
    }
    set.build_tree();
    check_invariants(set, copies.size());
    const lRECT box = set.bounds;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> px(box.xmin, box.xmax), py(box.ymin, box.ymax);
    int inside = 0;
    for (int k = 0; k < 3000; ++k) {
        const int32_t x = px(rng), y = py(rng);
        bool any = false;
        uint32_t best = NO_DISTANCE;
        for (const lPOLYGROUP& g : copies) {
            any = any || g.contains_point(x, y);
            best = std::min(best, g.distance_to_point(x, y));
        }
        GRP_QT_ENTRY* e = set.find_at_point(x, y);
        // Points within the boundary band may differ between the two point tests.
        if (best > 1) {
            // Compared only at points more than one unit from every region, while the nearest
            // distance further down is checked at all points.
            EXPECT_EQ(e != nullptr, any) << x << "," << y;
        }
        inside += any;
        GRP_QT_ENTRY* n = set.closest_to_point(x, y);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->group()->distance_to_point(x, y), best);
    }
    // Shows that some of the random points did fall on copper, so that the comparison above was
    // not made of misses alone.
    EXPECT_GT(inside, 0);
}

// A region of a real board and a shifted copy of it (arcs kept) through the engine: union,
// difference and intersection, each against GEOS.
TEST_F(GrpQtTest, BoardRegionPairMatchesGeos) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/Mentor-BoardStation/artwork_1.grb";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::vector<std::unique_ptr<lPOLYGROUP>> regions = read_regions(path);
    ASSERT_FALSE(regions.empty());
    // Regions may run either way round, so the size is judged by the absolute area; the copy is
    // oriented only after it has been chosen.
    auto largest = std::max_element(regions.begin(), regions.end(), [](auto& a, auto& b) {
        return std::abs(a->area()) < std::abs(b->area());
    });
    lPOLYGROUP a(**largest);
    a.orient(true);
    const lRECT box = a.polygons->box;
    lPOLYGROUP b(a);
    // A shift of a third of the width and a quarter of the height should leave a partial overlap;
    // the expectation on common below makes sure of it.
    b.translate({int32_t(box.width() / 3), int32_t(box.height() / 4)});

    GeosContext geos;
    GEOSGeometry* ga = geos_polygon(geos.ctx, a);
    GEOSGeometry* gb = geos_polygon(geos.ctx, b);
    // Measures a geometry and destroys it, so each result can be passed straight in. ga and gb go
    // into all three operations and are therefore destroyed separately, after the last one.
    auto geos_area = [&](GEOSGeometry* g) {
        double area = 0;
        GEOSArea_r(geos.ctx, g, &area);
        GEOSGeom_destroy_r(geos.ctx, g);
        return area;
    };
    const double unite = geos_area(GEOSUnion_r(geos.ctx, ga, gb));
    const double cut = geos_area(GEOSDifference_r(geos.ctx, ga, gb));
    const double common = geos_area(GEOSIntersection_r(geos.ctx, ga, gb));
    GEOSGeom_destroy_r(geos.ctx, ga);
    GEOSGeom_destroy_r(geos.ctx, gb);
    ASSERT_GT(common, 0.05 * std::abs(a.area())) << "the copy must really overlap";
    const double tolerance = 1e-4 * std::abs(a.area());

    for (const bool add : {true, false}) {
        SCOPED_TRACE(add ? "union" : "difference");
        GRP_QT set;
        // A fresh copy of a goes in each time, as the set owns and changes what it holds and a is
        // needed again for the next operation.
        fill_set(set, {new lPOLYGROUP(a)});
        lPOLYGROUP_CHAIN other(new lPOLYGROUP(b));
        if (add)
            set.add_chain(other);
        else
            set.subtract(other);
        EXPECT_EQ(other.head, nullptr);
        EXPECT_GE(set.count(), 1);
        EXPECT_NEAR(set_area(set), add ? unite : cut, tolerance);
    }
    // The sets built in the loop made themselves current and are gone now. Starting from null also
    // lets the last check show that the intersection leaves no set current.
    g_current_grp_qt = nullptr;
    {
        lPOLYGROUP_CHAIN pair(new lPOLYGROUP(a));
        pair.push_front(new lPOLYGROUP(b));
        // Works in place: the two overlapping groups in the chain give way to their common part.
        intersect_overlapping_pairs(pair);
        EXPECT_GE(pair.count(), 1);
        EXPECT_NEAR(pair.area(), common, tolerance);
    }
    EXPECT_EQ(g_current_grp_qt, nullptr);
}
