/*
 * Checks how draw_region_list walks a sublayer: which groups, block copies and items it reaches,
 * in which order and at which offset. Nothing is painted; the drawer passed in records the copy
 * offset and the pad position into a global list, which the cases compare with the expected walk.
 * The view box, the render options, the layer states and the hidden-layer flag are globals that
 * steer the walk, so each case sets them before drawing. Pads are reduced to points, which lets
 * the culling limits be tested to the unit.
 */
#include "view/region_list_drawing.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/element_walks.h"
#include "support/database_test_env.h"
#include "support/layer_states_scope.h"
#include "view/RenderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One drawn item: the copy offset in force and the item's own position.
using DRAWN = std::tuple<int, int, int, int>;
// Global because an item drawer takes no arguments; the entries stand in the order of drawing.
std::vector<DRAWN> g_drawn;

void record_pad() {
    // The cast holds only because pads_only hands this drawer out for pad groups and nothing else.
    const auto* pad = static_cast<const PAD_ITEM*>(g_walk_cursor.item);
    g_drawn.emplace_back(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y, pad->pos.x, pad->pos.y);
}

// Chooses the drawer by the kind of a group; a null answer means that the group's items are not
// drawn.
ITEM_DRAWER pads_only(int kind) { return kind == KIND_PAD ? record_pad : nullptr; }
ITEM_DRAWER no_drawer(int) { return nullptr; }

class RegionListDrawing : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        g_drawn.clear();
        saved_box_ = g_view_box;
        saved_cells_ = g_sr_copy_cells;
        g_sr_copy_cells = {};
        g_render_options = 0;
        // Wide enough to contain the small fixtures, so nothing is culled unless a case narrows
        // it.
        g_view_box = {-100000, -100000, 100000, 100000};
        // The pads stand on slot 10, which holds no D code: its undefined aperture is made a
        // point, so that a pad's box is its position.
        g_dcode_table.entries[10].aperture.x = 0;
    }
    void TearDown() override {
        g_dcode_table.entries[10].aperture.reset(k_shape_undefined);
        g_view_box = saved_box_;
        g_sr_copy_cells = saved_cells_;
        g_render_options = 0;
        DatabaseTestEnv::TearDown();
    }
    // Cases call this once to build and again to draw, so both calls must reach the same sublayer.
    SUBLAYER* sublayer() { return layer(0, 1).get_sublayer(1); }

    lRECT saved_box_;
    SR_COPY_CELLS saved_cells_;
};

TEST_F(RegionListDrawing, CopiesRunFromTheLastDownToTheFirstAndTheOffsetComesBack) {
    SR_BLOCK* sr = sr_block(sublayer(), 3, 2, 100, 50);
    pad_in(sr, 10, 0, 0);
    // A start offset other than zero shows that copy offsets are added to the one in force and
    // that it is restored afterwards.
    CURRENT_SR_OFFSET = SR_OFFSET{7, 3};
    draw_region_list(sublayer(), pads_only);
    // The last copy comes first: x = 7 + 2 * 100 = 207 and y = 3 + 1 * 50 = 53. Within each column
    // y runs down before x steps back by 100.
    const std::vector<DRAWN> expected = {{207, 53, 0, 0}, {207, 3, 0, 0}, {107, 53, 0, 0},
                                         {107, 3, 0, 0},  {7, 53, 0, 0},  {7, 3, 0, 0}};
    EXPECT_EQ(g_drawn, expected);
    EXPECT_EQ(CURRENT_SR_OFFSET.x, 7);
    EXPECT_EQ(CURRENT_SR_OFFSET.y, 3);
    EXPECT_EQ(g_current_aperture.shape, k_shape_undefined);
}

struct CullCase {
    const char* name;
    lRECT view;
    std::vector<int> copies_x; // x offsets of the copies drawn, in order
};

class CopyCulling : public RegionListDrawing, public ::testing::WithParamInterface<CullCase> {};

TEST_P(CopyCulling, OnlyCopiesMeetingTheViewAreWalked) {
    // Four copies along x, 1000 apart, of a pad at (0, 0) (zero aperture: a point box).
    SR_BLOCK* sr = sr_block(sublayer(), 4, 1, 1000, 0);
    // The pad's box is a point, so the copies have point boxes at x = 0, 1000, 2000 and 3000, all
    // at y = 0.
    pad_in(sr, 10, 0, 0);
    g_view_box = GetParam().view;
    draw_region_list(sublayer(), pads_only);
    std::vector<int> xs;
    for (const auto& d : g_drawn)
        xs.push_back(std::get<0>(d));
    EXPECT_EQ(xs, GetParam().copies_x);
    EXPECT_EQ(CURRENT_SR_OFFSET.x, 0);
}

// A copy exactly on the view's border counts as visible: 1000 to 2000 draws both, while 1001 to
// 1999 draws none. The last view starts at y = 1, just above all the copies.
INSTANTIATE_TEST_SUITE_P(
    Views, CopyCulling,
    ::testing::Values(CullCase{"All", {-10, -10, 5000, 10}, {3000, 2000, 1000, 0}},
                      CullCase{"SecondOnly", {900, -10, 1100, 10}, {1000}},
                      CullCase{"TouchingEdges", {1000, 0, 2000, 0}, {2000, 1000}},
                      CullCase{"NoneBetween", {1001, -10, 1999, 10}, {}},
                      CullCase{"AboveAll", {-10, 1, 5000, 10}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionListDrawing, WithFramesABlockInViewIsDrawnOnceAtTheOffsetInForce) {
    SR_BLOCK* sr = sr_block(sublayer(), 5, 4, 100, 100);
    pad_in(sr, 10, 1, 2);
    // With this option the 5 x 4 block is walked once instead of 20 times, and its pad is recorded
    // with the unchanged offset (40, 50).
    g_render_options = k_render_option_sr_frames;
    CURRENT_SR_OFFSET = SR_OFFSET{40, 50};
    draw_region_list(sublayer(), pads_only);
    EXPECT_EQ(g_drawn, (std::vector<DRAWN>{{40, 50, 1, 2}}));
    g_drawn.clear();
    // A view far from all 20 copies shows that the frame option does not switch off culling of the
    // whole block.
    g_view_box = {1000000, 1000000, 1000010, 1000010};
    draw_region_list(sublayer(), pads_only);
    EXPECT_TRUE(g_drawn.empty()) << "a block outside the view is skipped";
}

TEST_F(RegionListDrawing, ABlockWithoutCopiesDrawsNothing) {
    for (const auto& [nx, ny] : {std::pair{0, 3}, std::pair{3, 0}}) {
        // Removes the block of the previous round, so that each count of copies is tested alone.
        layer(0, 1).clear();
        SR_BLOCK* sr = sr_block(sublayer(), nx, ny, 100, 100);
        pad_in(sr, 10, 0, 0);
        draw_region_list(sublayer(), pads_only);
        EXPECT_TRUE(g_drawn.empty()) << nx << " x " << ny;
    }
}

TEST_F(RegionListDrawing, ATextBlockInsideABlockIsDrawnOncePerVisibleCopy) {
    SR_BLOCK* sr = sr_block(sublayer(), 3, 1, 1000, 0);
    TEXT_BLOCK* text = text_block(sr);
    pad_in(text, 10, 5, 6);
    // The pad's copies stand at x = 5, 1005 and 2005; the right border at 1500 cuts off the third.
    g_view_box = {-10, -10, 1500, 10};
    draw_region_list(sublayer(), pads_only);
    EXPECT_EQ(g_drawn, (std::vector<DRAWN>{{1000, 0, 5, 6}, {0, 0, 5, 6}}));
}

TEST_F(RegionListDrawing, AGroupWithoutADrawerDrawsNothingAndTheApertureIsReset) {
    pad(0, 1, 1, 10, 0, 0);
    // Set to another shape first, so the check at the end proves that the reset happens even when
    // nothing is drawn.
    g_current_aperture.reset(k_shape_circle);
    draw_region_list(sublayer(), no_drawer);
    EXPECT_TRUE(g_drawn.empty());
    EXPECT_EQ(g_current_aperture.shape, k_shape_undefined);
}

TEST_F(RegionListDrawing, ItemsOutsideTheViewArePassedOverWhenTheGroupSticksOut) {
    REGION* r = pad(0, 1, 1, 10, 0, 0);
    add_pad_item(lPOINT(5000, 0));
    add_pad_item(lPOINT(50, 0));
    // One far pad stretches the group's box past the view, so the group as a whole can be neither
    // skipped nor taken as fully inside.
    ASSERT_EQ(r->box.xmax, 5000);
    g_view_box = {-100, -100, 100, 100};
    ASSERT_TRUE(prepare_region_for_drawing(r));
    // False here means that each item has to be checked against the view by itself, which is how
    // the pad at 5000 drops out below.
    EXPECT_FALSE(g_region_inside);
    draw_region_list(sublayer(), pads_only);
    std::vector<int> xs;
    for (const auto& d : g_drawn)
        xs.push_back(std::get<2>(d));
    // Sorted because the order of items within a group is not what is checked here.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<int>{0, 50}));
}

TEST_F(RegionListDrawing, GroupsOfHiddenLayersAreNotPrepared) {
    REGION* r = pad(0, 1, 1, 10, 0, 0);
    ASSERT_TRUE(prepare_region_for_drawing(r));
    // Gives every layer the state 0 until the end of the test; the successful call before it shows
    // that only this change makes the next one fail.
    const LayerStatesScope hidden([](int) { return 0u; });
    EXPECT_FALSE(prepare_region_for_drawing(r));
    g_draw_hidden_layers = true;
    EXPECT_TRUE(prepare_region_for_drawing(r)) << "a render job draws the layer it chose";
    // The flag is a global and would otherwise let later tests draw hidden layers.
    g_draw_hidden_layers = false;
}

TEST_F(RegionListDrawing, ARenderJobDrawsTheBlocksOfAHiddenLayer) {
    SR_BLOCK* sr = sr_block(sublayer(), 2, 1, 100, 0);
    pad_in(sr, 10, 0, 0);
    {
        // The braces end this scope before the final check, which brings the layer states back.
        const LayerStatesScope hidden([](int) { return 0u; });
        draw_region_list(sublayer(), pads_only);
        EXPECT_TRUE(g_drawn.empty()) << "the view draws nothing of a hidden layer";
        g_draw_hidden_layers = true;
        draw_region_list(sublayer(), pads_only);
        g_draw_hidden_layers = false;
    }
    // Only the second call added entries, so the list holds one pass over the two copies, the last
    // one first.
    EXPECT_EQ(g_drawn, (std::vector<DRAWN>{{100, 0, 0, 0}, {0, 0, 0, 0}}));
}

} // namespace
