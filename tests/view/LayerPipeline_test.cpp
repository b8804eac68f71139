// The on-screen drawing of the layers onto a colour frame: layer colours mixed by OR or XOR,
// polarity parts, negative layers, the selected pass, drill layers drawn as scratch and an
// abandoned drawing.
#include "database/DCODE_TABLE.h"
#include "database/db_services.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/layer_palette.h"
#include "database/layer_types.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "support/view_slot_apertures_env.h"
#include "view/LayerPipeline.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"
#include "view/region_list_drawing.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t k_black = 0x000000;
constexpr uint32_t k_red = 0x0000FF;
constexpr uint32_t k_green = 0x00FF00;
const lRECT k_window(-500, -500, 500, 500); // 100 x 100 pixels, 10 units a pixel

class LayerPipeline : public SlotAperturesEnv {
protected:
    void SetUp() override {
        SlotAperturesEnv::SetUp();
        g_layer_palette[0] = k_black;
        g_layer_palette[1] = k_red;
        g_layer_palette[2] = k_green;
        for (int layer = 1; layer <= 4; ++layer) {
            LYDESC& d = layer_desc(layer);
            d.state = LAYER_VISIBLE;
            d.bnum = static_cast<uint8_t>(layer);
            d.colour = static_cast<int8_t>(layer == 1 ? 1 : 2);
            d.type = k_lt_sig;
        }
        circle(1, 400); // radius 20 pixels
        circle(2, 100); // radius 5 pixels
    }
    void TearDown() override {
        for (int layer = 1; layer <= 4; ++layer)
            reset_layer_desc(layer);
        reset_layer_palette();
        g_xor_layer_colours = false;
        g_drill_as_scratch = false;
        g_drawing_abort_check = nullptr;
        g_selected_display = 0;
        g_pad_contrast_setting = false;
        g_contrast_as_intensity = false;
        SlotAperturesEnv::TearDown();
    }
    bool draw() { return draw_view(frame, k_window); }
    // Pixel at database position (x, y).
    uint32_t at(int x, int y) const { return frame.pixel(50 + x / 10, 50 - y / 10); }

    RgbFrame frame{100, 100, 0x123456};
};

TEST_F(LayerPipeline, LayerColoursMixByOrOrXor) {
    pad(0, 1, 1, 1, -100, 0);
    pad(0, 2, 1, 1, 100, 0);
    for (const bool use_xor : {false, true}) {
        g_xor_layer_colours = use_xor;
        ASSERT_TRUE(draw());
        EXPECT_EQ(at(-250, 0), k_red);
        EXPECT_EQ(at(250, 0), k_green);
        EXPECT_EQ(at(0, 0), k_red | k_green);
        EXPECT_EQ(at(-450, 450), k_black) << "the frame starts as the palette's background";
    }
    // Identical colours cancel under XOR and stay under OR.
    layer_desc(2).colour = 1;
    g_xor_layer_colours = true;
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_black);
    EXPECT_EQ(at(-250, 0), k_red);
    g_xor_layer_colours = false;
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_red);
}

TEST_F(LayerPipeline, ScratchPartsClearOnlyTheirOwnLayer) {
    pad(0, 1, 1, 1, 0, 0);
    pad(0, 1, 2, 2, 0, 0);   // a clear hole in layer 1
    pad(0, 1, 3, 2, 150, 0); // painted again after the hole, inside the big pad
    pad(0, 2, 1, 2, 300, 0);
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_black);
    EXPECT_EQ(at(100, 0), k_red);
    EXPECT_EQ(at(300, 0), k_green) << "a later layer is not touched by the hole";
}

TEST_F(LayerPipeline, NegativeLayersShowTheirBackground) {
    layer_desc(1).state = LAYER_VISIBLE | LAYER_NEGATIVE;
    pad(0, 1, 1, 1, 0, 0);
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_black);
    EXPECT_EQ(at(-450, 450), k_red);
    EXPECT_EQ(at(450, -450), k_red);
}

TEST_F(LayerPipeline, AScratchLayerOfTheSameBoardCutsItInItsColour) {
    layer_desc(2).bnum = 1;
    layer_desc(2).state = LAYER_VISIBLE | LAYER_SCRATCH;
    pad(0, 1, 1, 1, 0, 0);
    pad(0, 2, 1, 2, 0, 0);
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_black);
    EXPECT_EQ(at(120, 0), k_red);
}

TEST_F(LayerPipeline, SelectedElementsPaintInTheSelectionColour) {
    pad(0, 1, 1, 1, 0, 0);
    pad(1, 1, 2, 2, 300, 0); // a selected clear part still paints
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_red);
    EXPECT_EQ(at(300, 0), 0xFFFFFFu);
    g_selected_display = 2;
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(300, 0), k_red);
}

TEST_F(LayerPipeline, DrillLayersPunchEveryOtherLayer) {
    pad(0, 1, 1, 1, 0, 0);
    pad(0, 3, 1, 2, 0, 0);
    layer_desc(3).type = k_lt_pth;
    layer_desc(3).colour = 2;
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_red | k_green) << "drawn as a layer of its own";
    g_drill_as_scratch = true;
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_black);
    EXPECT_EQ(at(120, 0), k_red);
}

TEST_F(LayerPipeline, AnAbandonedDrawingReportsFalseAndEndsTheDrawing) {
    for (int part = 1; part <= 9; part += 2)
        pad(0, 1, part, 1, 0, 0);
    g_drawing_abort_check = [] { return true; };
    EXPECT_FALSE(draw());
    EXPECT_EQ(g_render_flags, 0u);
    g_drawing_abort_check = nullptr;
    EXPECT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_red);
}

TEST_F(LayerPipeline, NothingToDrawIsFalse) {
    EXPECT_FALSE(draw());
    EXPECT_EQ(at(0, 0), k_black);
}

TEST_F(LayerPipeline, PendingElementsPaintOverThePictureWhenTheirColoursCoverIt) {
    pad(0, 1, 1, 1, 0, 0);
    ASSERT_TRUE(draw());
    pad(2, 1, 1, 2, 300, 0); // to be selected
    g_view_dirty = 0;        // as the view's drawing leaves it
    EXPECT_TRUE(redraw_pending(true));
    EXPECT_EQ(g_view_dirty, 1) << "the view is not up yet (start-up redraw suspension)";
    g_view_dirty = 0;
    count_redraw_lock(false);     // the view's first update
    g_draw_callbacks.dc = &frame; // the view's surface, window and scale as draw() left them
    const bool drawn = redraw_pending(true);
    g_draw_callbacks.dc = nullptr;
    count_redraw_lock(true);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(g_view_dirty, 0);
    EXPECT_EQ(at(300, 0), 0xFFFFFFu) << "white covers every colour";
    EXPECT_EQ(at(0, 0), k_red) << "the picture under it stays";
    EXPECT_EQ(at(-300, 0), k_black);
}

TEST_F(LayerPipeline, PendingElementsThatCannotCoverThePictureMarkTheViewDirty) {
    struct Case {
        const char* what;
        uint8_t display;
        unsigned state;
        int table;
        int sublayer;
        bool select;
    };
    const Case cases[] = {
        {"negative layer", 0, LAYER_VISIBLE | LAYER_NEGATIVE, 2, 1, true},
        {"gray unselected colour not inside the selected colour", 3, LAYER_VISIBLE, 2, 1, true},
        {"a clear part becoming unselected", 0, LAYER_VISIBLE, 2, 2, false},
        {"a selected element becoming unselected (white stays under OR)", 0, LAYER_VISIBLE, 3, 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_database(true, true);
        g_selected_display = c.display;
        layer_desc(1).state = c.state;
        pad(c.table, 1, c.sublayer, 1, 0, 0);
        g_view_dirty = 0;
        frame.fill(0x123456);
        count_redraw_lock(false);
        g_draw_callbacks.dc = &frame;
        const bool result = redraw_pending(c.select);
        g_draw_callbacks.dc = nullptr;
        count_redraw_lock(true);
        EXPECT_TRUE(result);
        EXPECT_EQ(g_view_dirty, 1);
        EXPECT_EQ(at(0, 0), 0x123456u) << "nothing painted";
    }
    clear_database(true, true);
    g_view_dirty = 0;
    EXPECT_TRUE(redraw_pending(true)) << "nothing pending";
    EXPECT_EQ(g_view_dirty, 0);
}

} // namespace

namespace {

TEST_F(LayerPipeline, PadsOfAMixedSublayerTakeTheContrastColour) {
    pad(0, 1, 1, 2, 0, 0);                               // a pad (radius 5 pixels)
    trace(0, 1, 1, 2, END_PTS({-400, 300}, {400, 300})); // a trace in the same sublayer
    g_pad_contrast_setting = true;
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_red ^ 0xFFFFFFu) << "the pad in the inverted layer colour";
    EXPECT_EQ(at(200, 300), k_red) << "the trace in the layer colour";
    g_contrast_as_intensity = true;
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), g_layer_palette[1 ^ 8]);
    EXPECT_EQ(at(200, 300), k_red);
    g_contrast_as_intensity = false;
    g_pad_contrast_setting = false;
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(0, 0), k_red);
}

TEST_F(LayerPipeline, RoutLayersShowTheCutOrItsCentreLineWithTheToolAtTheStart) {
    int32_t (*saved)(int32_t) = g_routing_path_services.tool_diameter;
    g_routing_path_services.tool_diameter = [](int32_t) { return 100; }; // 10 pixels
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1},
                                   ROUTING_PATH(lPOLY(lRECT(-300, -300, 300, 300)), 3, 0, 0)));
    auto dark = [&] {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                n += frame.pixel(x, y) != k_black;
        return n;
    };
    ASSERT_TRUE(draw());
    // The tool's width along a ring of 60 pixels a side.
    EXPECT_NEAR(dark(), 70 * 70 - 50 * 50, 150);
    EXPECT_EQ(at(0, -300 + 30), k_red);

    g_view_display_flags |= 2; // zero-width display: centre lines
    ASSERT_TRUE(draw());
    // Across the bottom edge, midway: a line one pixel wide.
    int line = 0;
    for (int y = 70; y <= 90; ++y)
        line += frame.pixel(50, y) == k_red;
    EXPECT_EQ(line, 1);
    EXPECT_EQ(at(0, -300 + 30), k_black);
    // The ring's centre line plus the tool's circle (31 pixels round) and tick at the start.
    EXPECT_GT(dark(), 4 * 60 + 15);
    EXPECT_LT(dark(), 4 * 60 + 60);
    g_view_display_flags &= uint8_t(~2);
    g_routing_path_services.tool_diameter = saved;
}

} // namespace

namespace {

// Blocks as boxes (the Visibility dialog's "Display outlines only (boxes)"): the contents of a
// 3 x 1 step-and-repeat block are drawn once, at the block's own place, and every copy in view
// gets a thin frame round the box of the contents; with full details every copy is drawn.
TEST_F(LayerPipeline, BlocksAsBoxesDrawTheContentsOnceAndFrameEveryCopy) {
    // The contents' box grows by the slot's aperture.
    SR_BLOCK* sr = sr_block(layer(0, 1).get_sublayer(1), 3, 1, 250, 0, 4);
    pad_in(sr, 2, -300, 0); // copies at -300, -50 and 200, radius 5 pixels
    const uint8_t saved = g_view_display_flags;
    g_view_display_flags = uint8_t(saved | k_display_sr_boxes);
    ASSERT_TRUE(draw());
    EXPECT_EQ(at(-300, 0), k_red) << "the contents drawn at the block's place";
    EXPECT_EQ(at(-50, 0), k_black) << "a copy is not drawn";
    EXPECT_EQ(at(200, 0), k_black);
    // The contents' box is the pad's: 100 units wide about its position. A thin line lands on
    // one of the two pixels beside the box's edge.
    const auto near_red = [&](int x, int y) {
        return at(x, y) == k_red || at(x + 10, y + 10) == k_red || at(x - 10, y - 10) == k_red;
    };
    for (int x : {-300, -50, 200}) {
        EXPECT_TRUE(near_red(x, 50)) << "top side of the frame of the copy at " << x;
        EXPECT_TRUE(near_red(x, -50)) << "bottom side of the frame of the copy at " << x;
        EXPECT_TRUE(near_red(x - 50, 20)) << "left side of the frame of the copy at " << x;
        EXPECT_FALSE(near_red(x - 50, 120)) << "nothing above the frame of the copy at " << x;
    }
    EXPECT_NE(g_render_options & k_render_option_sr_frames, 0u);
    g_view_display_flags = uint8_t(saved & ~k_display_sr_boxes);
    ASSERT_TRUE(draw());
    EXPECT_EQ(g_render_options & k_render_option_sr_frames, 0u);
    for (int x : {-300, -50, 200}) {
        EXPECT_EQ(at(x, 0), k_red) << "every copy drawn at " << x;
        EXPECT_EQ(at(x, 70), k_black) << "no frame above the copy at " << x;
    }
    g_view_display_flags = saved;
}

} // namespace
