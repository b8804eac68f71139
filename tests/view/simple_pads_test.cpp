// Simple pad records: the maker by aperture shape (round, drill, boxes with their rotated extent,
// custom apertures by the part that holds the origin) and the layer-pads collection (scratch
// sublayers, step-and-repeat copies, groups that are not simple, both tables).
#include "database/DCODE_TABLE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "database/sr_blocks.h"
#include "support/view_slot_apertures_env.h"
#include "view/flash_collection.h"
#include "view/simple_pads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A custom definition of one dark outline (a rectangle from lo to hi).
bool set_custom_box(APERTURE& a, lPOINT lo, lPOINT hi) {
    // The leading 1 makes the outline dark. The corners run once around the rectangle, from lo
    // along the bottom edge to hi and back along the top.
    PrimListBuffer list;
    list.append_outline(1, {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}});
    MACRO_BUILDER builder("Box", 2);
    builder.add_list(list.header());
    const S_HEADER* def = builder.finish();
    // Gives false when the builder returns no definition or the aperture does not accept it;
    // callers must check this before they place a pad.
    return def && a.set_custom_definition(def);
}

struct ShapeCase {
    std::string name;
    int shape;
    int x, y;
    double rotation;
    // The width and height are compared only for kinds other than none, so rows of kind none leave
    // them at 0.
    int kind, w, h;
    int dx = 0, dy = 0; // centre offset from the pad
};

class SimplePads : public SlotAperturesEnv {};

class SimplePadMaker : public SlotAperturesEnv, public ::testing::WithParamInterface<ShapeCase> {};

// The test fills aperture slot 1 directly and places a pad with it at (5000, -3000), so an error
// in the sign or the order of the coordinates shows.
TEST_P(SimplePadMaker, ReducesThePadByItsAperture) {
    const ShapeCase& c = GetParam();
    APERTURE& a = g_dcode_table.entries[1].aperture;
    // The reset comes first because it sets the shape anew; sizes and rotation written before it
    // could be lost.
    a.reset(c.shape);
    a.x = c.x;
    a.y = c.y;
    if (c.rotation != 0)
        a.set_rotation(c.rotation);
    REGION* group = pad(0, 1, 1, 1, 5000, -3000);
    const auto* item = static_cast<const PAD_ITEM*>(group->first_item());
    const LAYER_PAD p = make_simple_pad(*group, *item);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.x, 5000 + c.dx);
    EXPECT_EQ(p.y, -3000 + c.dy);
    if (c.kind != k_simple_pad_none) {
        // A rotated box gives its axis-parallel extent. For 1000 by 400 at 45 degrees each side is
        // (1000 + 400) * 0.7071, about 990, and the tolerance of 2 allows for rounding; at 90
        // degrees the sides simply swap.
        EXPECT_NEAR(p.w, c.w, 2);
        EXPECT_NEAR(p.h, c.h, 2);
    }
    // The record points back to its group and item even when the kind is none, so a caller can
    // still find the pad it came from.
    EXPECT_EQ(p.group, group);
    EXPECT_EQ(p.item, item);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SimplePadMaker,
    ::testing::Values(
        ShapeCase{"circle", k_shape_circle, 600, 0, 0, k_simple_pad_round, 600, 600},
        ShapeCase{"drill", k_shape_drill, 350, 0, 0, k_simple_pad_drill, 350, 350},
        ShapeCase{"square", k_shape_square, 400, 0, 0, k_simple_pad_box, 400, 400},
        ShapeCase{"rectangle", k_shape_rectangle, 1000, 400, 0, k_simple_pad_box, 1000, 400},
        ShapeCase{"rectangle90", k_shape_rectangle, 1000, 400, 90, k_simple_pad_box, 400, 1000},
        ShapeCase{"rectangle45", k_shape_rectangle, 1000, 400, 45, k_simple_pad_box, 990, 990},
        ShapeCase{"obround", k_shape_obround, 800, 300, 0, k_simple_pad_box, 800, 300},
        ShapeCase{"octagon", k_shape_octagon, 500, 0, 0, k_simple_pad_box, 500, 500},
        ShapeCase{"target", k_shape_target, 500, 0, 0, k_simple_pad_none, 0, 0},
        ShapeCase{"undefined", k_shape_undefined, 0, 0, 0, k_simple_pad_none, 0, 0}),
    [](const auto& info) { return info.param.name; });

// The first outline spans -100 to 300 and -50 to 250, so it holds the origin and gives a 400 by
// 300 box centred at (100, 100), which puts the record at (1100, 2100). The second starts at (100,
// 100) and misses the origin, so there is no box and the position stays that of the pad.
TEST_F(SimplePads, CustomPadIsABoxOnlyWhereAPartHoldsItsOrigin) {
    struct Case {
        lPOINT lo, hi;
        int kind, x, y, w, h;
    };
    for (const Case& c : {Case{{-100, -50}, {300, 250}, k_simple_pad_box, 100, 100, 400, 300},
                          Case{{100, 100}, {400, 300}, k_simple_pad_none, 0, 0, 0, 0}}) {
        // Each round needs an empty store, otherwise the collection below would also count the pad
        // of the round before.
        clear_database(true, true);
        APERTURE& a = g_dcode_table.entries[2].aperture;
        a.reset(k_shape_custom);
        ASSERT_TRUE(set_custom_box(a, c.lo, c.hi));
        REGION* group = pad(0, 1, 1, 2, 1000, 2000);
        const LAYER_PAD p =
            make_simple_pad(*group, *static_cast<const PAD_ITEM*>(group->first_item()));
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.x, 1000 + c.x);
        EXPECT_EQ(p.y, 2000 + c.y);
        if (c.kind == k_simple_pad_box) {
            EXPECT_EQ(p.w, c.w);
            EXPECT_EQ(p.h, c.h);
        }
        // The layer collection leaves a group at its first pad that is not simple.
        EXPECT_EQ(collect_layer_pads(1).size(), c.kind == k_simple_pad_box ? 1u : 0u);
        a.reset(k_shape_undefined);
    }
}

// The four records are the round pad of table 0, the two copies of the block's pad and the round
// pad of table 1. The pad on sublayer 2 and the pad without height add nothing.
TEST_F(SimplePads, LayerPadsSkipScratchAndAddTheCopyOffsets) {
    circle(1, 600);
    rectangle(2, 1000, 500);
    rectangle(3, 700, 0); // no height: not collected
    pad(0, 1, 1, 1, 100, 200);
    pad(0, 1, 2, 1, 0, 0); // sublayer 2 is a scratch part
    pad(0, 1, 1, 3, 0, 0);
    // Two columns 3000 apart and one row: the single pad at (10, 20) is collected once for each
    // copy, with that copy's offset added.
    SR_BLOCK* block = sr_block(layer(0, 1).head, 2, 1, 3000, 0);
    pad_in(block, 2, 10, 20);
    pad(1, 1, 1, 1, -100, 0); // selected after unselected
    const std::vector<LAYER_PAD> pads = collect_layer_pads(1);
    ASSERT_EQ(pads.size(), 4u);
    std::vector<std::pair<int, int>> boxes;
    for (const LAYER_PAD& p : pads) {
        ASSERT_NE(p.group, nullptr);
        ASSERT_NE(p.item, nullptr);
        if (p.kind == k_simple_pad_box) {
            EXPECT_EQ(p.w, 1000);
            EXPECT_EQ(p.h, 500);
            boxes.push_back({p.x, p.y});
        }
    }
    ASSERT_EQ(boxes.size(), 2u);
    // The copies share one size, so only their positions show that the offsets were applied;
    // without them both would lie at the same point.
    EXPECT_NE(boxes[0], boxes[1]);
    // Table 1 is collected after table 0, so its pad at x -100 comes last. Callers that rely on
    // selected pads coming after unselected ones need this order.
    EXPECT_EQ(pads.back().x, -100);
    EXPECT_EQ(pads.back().kind, k_simple_pad_round);
    // Layers run from 1 to 255; the numbers just outside give an empty list and no error.
    EXPECT_TRUE(collect_layer_pads(0).empty());
    EXPECT_TRUE(collect_layer_pads(256).empty());
}

} // namespace
