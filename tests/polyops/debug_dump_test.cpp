// The debug dump: the base layer chosen once above the job's data, offsets capped at 255, each
// object as the element kind it becomes, the current element state and table selectors kept,
// no empty group left behind, and the walk over a polygon set's tree in its order.

#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_walks.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/LINE_ABC.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "polyops/debug_dump.h"
#include "polysets/GRP_QT.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Items per kind on a layer of table 0.
std::map<int, int> kinds_on(int layer) {
    std::map<int, int> out;
    // A layer is a list of sublayers, each holding a list of groups, each holding a list of items,
    // hence the three loops. A kind without items gets no key, so an untouched layer compares
    // equal to an empty map.
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                ++out[int(r->kind)];
    return out;
}

// Groups on a layer of table 0, empty ones included.
int groups_on(int layer) {
    // A group that holds no items is invisible to kinds_on but counted here, so checking both
    // shows a group that was opened for an object which then added nothing.
    int n = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            ++n;
    return n;
}

lPOLY square(int32_t x, int32_t y, int32_t side) {
    // The corners run counterclockwise from (x, y), and the first one is not repeated at the end.
    const lPOINT p[4] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    return lPOLY(p, 4);
}

// The chosen base layer is global state that outlives a dump, so it is reset on both sides of each
// test; otherwise the layer numbers expected below would depend on which test ran before.
class DebugDump : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_dcode_table();
        debug_reset_layer();
    }
    void TearDown() override {
        debug_reset_layer();
        DatabaseTestEnv::TearDown();
    }
};

TEST_F(DebugDump, FirstDumpIntoAnEmptyJobUsesLayerTwoAndTheBaseIsKept) {
    debug_dump_point({100, 200}, 0);
    // The layer dumped to is base + 1 + offset. With no data the base is 1, so offset 0 lands on
    // layer 2 and, further down, offset 1 on layer 3.
    EXPECT_EQ(g_debug_base_layer, 1);
    EXPECT_EQ(kinds_on(2), (std::map<int, int>{{KIND_PAD, 1}}));
    // D code 5000 did not exist: the pad has the fill aperture found or made for it.
    const REGION* r = ELEMENT_TABLES[0].layers[2].head->first;
    EXPECT_EQ(r->slot, g_new_element_dcode);
    EXPECT_NE(r->slot, k_no_dcode_slot);
    // The base stays although layer 2 now has data; after a reset it is chosen again.
    debug_dump_point({0, 0}, 1);
    EXPECT_EQ(kinds_on(3), (std::map<int, int>{{KIND_PAD, 1}}));
    debug_reset_layer();
    debug_dump_point({0, 0}, 0);
    // Layers 2 and 3 hold pads by now, so the new base is the highest used layer plus one, 3 + 1 =
    // 4, and offset 0 goes to layer 5.
    EXPECT_EQ(g_debug_base_layer, 4);
    EXPECT_EQ(kinds_on(5), (std::map<int, int>{{KIND_PAD, 1}}));
}

TEST_F(DebugDump, ABaseAboveTheJobsDataAndAnOffsetPast255LandsOn255) {
    pad(0, 40, 0, define_test_dcode(10, k_shape_circle, 100, 0), 0, 0);
    debug_dump_point({0, 0}, 0);
    EXPECT_EQ(g_debug_base_layer, 41);
    // Subscripting the returned map yields 0 for a missing kind, so a dump that went to another
    // layer fails here as 0 against 1.
    EXPECT_EQ(kinds_on(42)[KIND_PAD], 1);
    // Uncapped, this would be layer 41 + 1 + 500 = 542.
    debug_dump_point({5, 5}, 500);
    EXPECT_EQ(kinds_on(255)[KIND_PAD], 1);
}

TEST_F(DebugDump, TheFlagOfTheCallThatChoosesTheBaseMakesTheLayerScratch) {
    const lPOLY s = square(0, 0, 100);
    lPOLYGROUP g;
    g.polygons = new lPOLY(s);
    debug_dump_group(&g, 0, true);
    EXPECT_TRUE(layer_desc(2).state & LAYER_SCRATCH);
    EXPECT_EQ(kinds_on(2)[KIND_POLYGON], 1);
}

// Each object and the element it becomes; degenerate objects add nothing and leave no group.
TEST_F(DebugDump, EachObjectBecomesItsElementKind) {
    // The dump is a plain function pointer, so each lambda must capture nothing and build its own
    // objects. The map is the whole expected content of layer 2, so {} means that nothing at all
    // was added.
    struct CASE {
        const char* name;
        void (*dump)();
        std::map<int, int> kinds;
    };
    const CASE cases[] = {
        {"point",
         [] {
             debug_dump_point({1, 2}, 0);
         },
         {{KIND_PAD, 1}}},
        {"segment", [] { debug_dump_segment(END_PTS(0, 0, 100, 0), 0); }, {{KIND_TRACE, 1}}},
        {"zero segment", [] { debug_dump_segment(END_PTS(7, 7, 7, 7), 0); }, {{KIND_PAD, 1}}},
        {"box", [] { debug_dump_box(lRECT(0, 0, 50, 80), 0); }, {{KIND_POLYGON, 1}}},
        {"flat box", [] { debug_dump_box(lRECT(0, 0, 50, 0), 0); }, {{KIND_PAD, 1}}},
        {"circle",
         [] {
             debug_dump_circle(CIRCLE{0, 0, 99.5}, 0);
         },
         {{KIND_ARC, 1}}},
        {"zero circle",
         [] {
             // 0.2 rounds to 0 units. A circle of no size is dropped, whereas the zero segment
             // above becomes a pad.
             debug_dump_circle(CIRCLE{0, 0, 0.2}, 0);
         },
         {}},
        {"real segment",
         [] {
             debug_dump_line_or_circle({dEND_PTS{{0.4, 0.2}, {99.6, -0.4}}, {}, false}, 0);
         },
         {{KIND_TRACE, 1}}},
        {"real segment rounding to a point",
         [] {
             // Both ends round to (0, 0), so this ends up as the zero-length case and gives a pad
             // instead of a trace.
             debug_dump_line_or_circle({dEND_PTS{{0.4, 0.2}, {-0.3, 0.4}}, {}, false}, 0);
         },
         {{KIND_PAD, 1}}},
        {"real segment with an end beyond the coordinates",
         [] {
             // 3e10 is past the int32_t maximum of 2147483647; the whole segment is left out, not
             // clamped to the range.
             debug_dump_line_or_circle({dEND_PTS{{0, 0}, {3e10, 0}}, {}, false}, 0);
         },
         {}},
        {"real line-or-circle record holding a circle",
         [] {
             debug_dump_line_or_circle({dEND_PTS{}, CIRCLE{5, 5, 20.5}, true}, 0);
         },
         {{KIND_ARC, 1}}},
        {"straight edge",
         [] {
             lPOLY_EDGE e;
             e.start = {0, 0};
             e.end = {10, 10};
             debug_dump_edge(e, 0);
         },
         {{KIND_TRACE, 1}}},
        {"arc edge",
         [] {
             lPOLY_EDGE e;
             // The three points give the half circle of radius 100 about the origin that passes
             // through (0, 100).
             e.set_arc_3_points({-100, 0}, {0, 100}, {100, 0});
             debug_dump_edge(e, 0);
         },
         {{KIND_ARC, 1}}},
        {"closed polygon",
         [] {
             const lPOLY s = square(0, 0, 10);
             debug_dump_poly(&s, 0);
         },
         {{KIND_POLYGON, 1}}},
        {"open polyline",
         [] {
             const lPOINT p[3] = {{0, 0}, {1000, 0}, {1000, 1000}};
             lPOLY open(p, 3);
             // The flag alone decides the kind here: the points go through the same constructor as
             // a closed square, but the result is one path and not a polygon.
             open.flags |= POLY_OPEN;
             debug_dump_poly(&open, 0);
         },
         {{KIND_PATH, 1}}},
        {"null polygon", [] { debug_dump_poly(nullptr, 0); }, {}},
        {"polygon list",
         [] {
             const lPOLY a = square(0, 0, 10), b = square(20, 0, 10);
             debug_dump_polys({&a, &b}, 0);
         },
         {{KIND_POLYGON, 2}}},
        {"edge chain edge by edge",
         [] {
             const lPOLY s = square(0, 0, 10);
             // With 0 as the second argument the four sides become four separate traces in one
             // group; the 3 in the next case gives a single path.
             debug_dump_edge_chain(EDGE_CHAIN(s, false), 0, 0);
         },
         {{KIND_TRACE, 4}}},
        {"edge chain as a rout path",
         [] {
             const lPOLY s = square(0, 0, 1000);
             debug_dump_edge_chain(EDGE_CHAIN(s, false), 3, 0);
         },
         {{KIND_PATH, 1}}},
    };
    for (const CASE& c : cases) {
        // Each case needs an empty job: with an earlier case's data still on layer 2, the next
        // base would be 3 and the object would land on layer 4, not on the layer checked.
        reset_database();
        clear_dcode_table();
        debug_reset_layer();
        // The dumps write to table 0, so the selectors are set to two other, different values; a
        // dump that left either one at 0 or swapped them would show up below.
        const uint8_t source = g_source_table = 1, target = g_target_table = 2;
        c.dump();
        EXPECT_EQ(kinds_on(2), c.kinds) << c.name;
        // Items of one kind share a group, so the number of kinds is also the number of groups:
        // four traces still mean one group, and a degenerate object means none.
        EXPECT_EQ(groups_on(2), int(c.kinds.size())) << c.name;
        EXPECT_EQ(g_source_table, source) << c.name;
        EXPECT_EQ(g_target_table, target) << c.name;
        g_source_table = g_target_table = 0;
    }
}

TEST_F(DebugDump, ARealSegmentIsRoundedToWholeUnits) {
    // Halves go away from zero: 10.5 becomes 11 and -3.5 becomes -4, while 1000.4 drops to 1000
    // and 20.6 rises to 21.
    debug_dump_line_or_circle({dEND_PTS{{10.5, -3.5}, {1000.4, 20.6}}, {}, false}, 0);
    const REGION* r = ELEMENT_TABLES[0].layers[2].head->first;
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->kind, KIND_TRACE);
    const DBP trace{const_cast<REGION*>(r), r->first_item()};
    const END_PTS s = trace.segment();
    EXPECT_EQ(s.p1, lPOINT(11, -4));
    EXPECT_EQ(s.p2, lPOINT(1000, 21));
}

TEST_F(DebugDump, AnElementIsCopiedWithItsKindAndSlot) {
    const int slot = define_test_dcode(12, k_shape_circle, 500, 0);
    // This pad makes layer 1 the highest in use, so the base becomes 2 and the copy is looked for
    // on layer 3.
    pad(0, 1, 0, slot, 300, 400);
    const DBP element{ELEMENT_TABLES[0].layers[1].head->first,
                      ELEMENT_TABLES[0].layers[1].head->first->first_item()};
    // The walk cursor is global, and a caller may be in the middle of a walk when it dumps an
    // element, so the dump must leave it where it was.
    const DBP cursor_before = g_walk_cursor;
    debug_dump_element(element, 0);
    EXPECT_EQ(g_walk_cursor.item, cursor_before.item);
    const REGION* r = ELEMENT_TABLES[0].layers[3].head->first;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(int(r->kind), KIND_PAD);
    EXPECT_EQ(r->slot, slot);
}

TEST_F(DebugDump, APolygonSetAndItsTreeGiveEveryGroup) {
    GRP_QT set;
    for (int k = 0; k < 6; ++k)
        set.push_group(new lPOLYGROUP(square(k * 1000, 0, 500)));
    set.build_tree_now();
    debug_dump_set(set, 0);
    EXPECT_EQ(kinds_on(2)[KIND_POLYGON], 6);
    debug_dump_tree(set.root.get(), 1);
    EXPECT_EQ(kinds_on(3)[KIND_POLYGON], 6);
    // A set's position in the list is added to the offset, and a null entry still uses up its
    // place: the sets go to layers 4 and 6, and layer 5 stays empty.
    debug_dump_sets({&set, nullptr, &set}, 2);
    EXPECT_EQ(kinds_on(4)[KIND_POLYGON], 6);
    EXPECT_EQ(kinds_on(5).size(), 0u);
    EXPECT_EQ(kinds_on(6)[KIND_POLYGON], 6);
}

// The walk visits a node's own entries head to tail, then children 3, 2, 1, 0, and stops at the
// first callback that answers true, leaving that entry current.
TEST_F(DebugDump, TheTreeWalkGoesOwnEntriesThenChildrenThreeToZero) {
    GRP_QT set;
    // One group across the centre (stays at the root) and one in each quadrant.
    set.push_group(new lPOLYGROUP(square(-100, -100, 200)));
    set.push_group(new lPOLYGROUP(square(5000, 5000, 100)));
    set.push_group(new lPOLYGROUP(square(-5000, 5000, 100)));
    set.push_group(new lPOLYGROUP(square(-5000, -5000, 100)));
    set.push_group(new lPOLYGROUP(square(5000, -5000, 100)));
    set.build_tree_now();
    std::vector<lRECT> walked;
    GRP_QT_ENTRY* current = nullptr;
    EXPECT_FALSE(walk_bbnode_items(current, set.root.get(), [&](GRP_QT_ENTRY*& e) {
        walked.push_back(e->box);
        return false;
    }));
    std::vector<lRECT> expected;
    // The expected order comes from the tree's own walk, so the two traversals are checked against
    // each other; changing the order in just one of them fails here.
    set.root->walk([&](GRP_QT_ENTRY& e) { expected.push_back(e.box); });
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(walked.size(), 5u);
    int seen = 0;
    EXPECT_TRUE(
        walk_bbnode_items(current, set.root.get(), [&](GRP_QT_ENTRY*&) { return ++seen == 3; }));
    // The callback answers true on its third call, so the current entry must be the third one
    // walked, index 2.
    EXPECT_EQ(current->box, expected[2]);
    // The callback would stop at once, so false shows that a null root is accepted and the
    // callback is not called.
    EXPECT_FALSE(walk_bbnode_items(current, nullptr, [](GRP_QT_ENTRY*&) { return true; }));
}

} // namespace
