/*
 * Checks the mapping between database units and pixels, and the work built on it: view tests, pen
 * sizes, raster sizing, drawing options and the scaling of polygon groups. The view is held in
 * globals that the tests set through calls and read back, so the fixture saves the view state
 * before a test and applies it again afterwards. Some other globals, such as the XOR flag, the
 * idle handler and the foundation hooks, are reset by the test that sets them.
 */
#include "view/RenderState.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/programs.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/transform.h"
#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"

#include <gtest/gtest.h>

namespace {

// With this set-up a point maps to x = 50 + (X - 1000) * 0.5 and y = 25 - (Y - 2000) * 0.5, so one
// pixel is two database units. The expected numbers below follow from that unless a test sets its
// own scale.
class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = save_view_state();
        set_window_size(100, 50);
        set_view_scale(0.5, 0.5);
        g_view_centre = {1000, 2000};
    }
    // The display flags and the pad contrast setting are cleared separately from the saved view
    // state.
    void TearDown() override {
        apply_view_state(saved_);
        g_view_display_flags = 0;
        g_pad_contrast_setting = false;
    }
    VIEW_STATE saved_;
};

} // namespace

TEST_F(RenderStateTest, MappingFlipsYAndRoundsHalfAwayFromZero) {
    EXPECT_EQ(db_to_screen(1000, 2000), lPOINT(50, 25));
    EXPECT_EQ(db_to_screen(995, 2000), lPOINT(50 - 3, 25)) << "-2.5 rounds to -3";
    EXPECT_EQ(db_to_screen(1005, 2000), lPOINT(50 + 3, 25));
    EXPECT_EQ(db_to_screen(1000, 2010), lPOINT(50, 20)) << "database y up, pixel y down";
    dPOINT p(995, 2010);
    db_to_screen_f(p);
    EXPECT_DOUBLE_EQ(p.x, 47.5);
    EXPECT_DOUBLE_EQ(p.y, 20.0);
    // A vector is only divided by the scale: no centre is added and y keeps its sign.
    EXPECT_EQ(pixels_to_db_vector(3, -3), lPOINT(6, -6));
    lPOINT v(10, 10);
    g_flash_point = {7, 7};
    // Here y is flipped and the flash point added: 7 + 10 * 0.5 = 12 and 7 - 10 * 0.5 = 2.
    to_flash_pixels(v);
    EXPECT_EQ(v, lPOINT(12, 2));
}

TEST_F(RenderStateTest, PointsOnTheWindowEdgeAreInView) {
    // x = W maps inside; one pixel further left than 0 does not.
    EXPECT_TRUE(point_in_view({1100, 2000}));
    EXPECT_FALSE(point_in_view({898, 2000}));
    EXPECT_TRUE(point_in_view({900, 2000}));
    // One end outside is enough to fail: 900 maps to pixel 0, but 1102 maps to 101, past the width
    // of 100.
    EXPECT_FALSE(segment_in_view(END_PTS(900, 2000, 1102, 2000)));
    // The box shares only the corner pixel (0, 0) with the window, which counts as touching but
    // not as inside.
    EXPECT_TRUE(box_touches_window(lRECT(-5, -5, 0, 0)));
    EXPECT_FALSE(box_inside_window(lRECT(-5, -5, 0, 0)));
    EXPECT_TRUE(box_inside_window(lRECT(0, 0, 100, 50)));
}

TEST_F(RenderStateTest, PixelSizes) {
    set_view_scale(2.0, 2.0);
    // As int32_t this size is negative, yet the result must be positive, so the size has to be
    // read as unsigned.
    EXPECT_GT(half_pixels_x(int32_t(3000000000u)), 0);
    set_pixel_size_from_db(5, 3);
    EXPECT_EQ(g_pixel_size.width, 10);
    EXPECT_EQ(g_pixel_size.half_height, 3);
    // The even flags are checked in this mode: width 10 sets x_even, height 7 leaves y_even at 0.
    // The mode is switched off again below.
    exact_even_sizes_on();
    set_pixel_size(10, 7);
    EXPECT_EQ(g_pixel_size.x_even, 1);
    EXPECT_EQ(g_pixel_size.y_even, 0);
    exact_even_sizes_off();
}

TEST_F(RenderStateTest, DrawingOptions) {
    g_view_display_flags = 7;
    g_pad_contrast_setting = true;
    begin_drawing(true, false);
    EXPECT_EQ(g_draw_callbacks.options,
              k_draw_zero_width | k_draw_pad_contrast | k_draw_sr_boxes | k_draw_scratch_contrast);
    // The display flags and the contrast setting are still on, so the empty options come from the
    // arguments alone.
    begin_drawing(false, true);
    EXPECT_EQ(g_draw_callbacks.options, 0);
    EXPECT_EQ(g_scan_scale.sx, g_view_scale.sx);
}

TEST_F(RenderStateTest, ViewBoxAndSavedState) {
    update_view_box();
    EXPECT_EQ(g_view_box, lRECT(900, 1950, 1100, 2050));
    const VIEW_STATE s = save_view_state();
    set_view_origin(0, 0);
    // The box is one pixel larger than the window: (100 + 1) / 0.5 = 202 and (50 + 1) / 0.5 = 102,
    // and the centre is half of that.
    EXPECT_EQ(g_view_box, lRECT(0, 0, 202, 102));
    EXPECT_EQ(g_view_centre, lPOINT(101, 51));
    apply_view_state(s);
    EXPECT_EQ(g_view_box, lRECT(900, 1950, 1100, 2050));
    EXPECT_EQ(g_window_centre.cx, 50);
}

TEST_F(RenderStateTest, OverLargeRenderKeepsTheWholeBox) {
    const int start = g_ui_lock;
    MonoBitmap raster;
    const lRECT box(0, 0, 100000, 50000);
    // One pixel a unit would take 100000 x 50000 pixels, so the scale is lowered, equally on both
    // axes, until the raster fits the limit.
    setup_scale_for_box(raster, box, 1.0, 1.0, 1);
    EXPECT_LE(raster.size(), 1u << 20);
    EXPECT_LT(g_view_scale.sx, 1.0);
    EXPECT_EQ(g_view_scale.sx, g_view_scale.sy);
    const lPOINT lo = db_to_screen(box.xmin, box.ymin);
    const lPOINT hi = db_to_screen(box.xmax, box.ymax);
    EXPECT_NEAR(lo.x, 0, 1);
    EXPECT_NEAR(hi.x, g_clip_size.w, 2);
    EXPECT_NEAR(hi.y, 0, 1);
    EXPECT_NEAR(lo.y, g_clip_size.h, 2);
    // The same raster is set up again without a release, which must not raise the lock a second
    // time.
    setup_scale_for_size(raster, 10, 10, 1.0);
    EXPECT_EQ(g_ui_lock, start + 1) << "one raster holds one suspension";
    raster.release();
    EXPECT_EQ(g_ui_lock, start);
}

TEST_F(RenderStateTest, ElementRasterFollowsTheWindow) {
    // The flag has to be set before the sizing call, which is expected to leave the matching blit
    // operation in g_blit_rop.
    g_xor_layer_colours = true;
    size_element_raster_to_window();
    EXPECT_EQ(g_blit_rop, 0x00660046u);
    // The raster has one column and one row more than the window, because a point at x = 100 is
    // still in view.
    EXPECT_EQ(g_element_raster.width(), 101);
    EXPECT_EQ(g_element_raster.height(), 51);
    EXPECT_EQ(g_clip_size.w, 100);
    g_xor_layer_colours = false;
}

TEST_F(RenderStateTest, BusyGuardWaitsForADrawingThroughTheHooks) {
    install_render_state_hooks();
    EXPECT_FALSE(foundation_hooks().is_drawing());
    g_render_flags = k_render_drawing;
    EXPECT_TRUE(foundation_hooks().is_drawing());
    // The drawing ends while messages are pumped: the wait returns.
    set_idle_handler([](long) {
        // The handler ends the drawing itself; the flag has no other writer here while the wait
        // runs.
        g_render_flags = 0;
        return false;
    });
    foundation_hooks().wait_for_drawing();
    EXPECT_FALSE(is_drawing());
    set_idle_handler(nullptr);
    // The hooks are global, so they are taken out again before other tests run.
    foundation_hooks().is_drawing = nullptr;
    foundation_hooks().wait_for_drawing = nullptr;
}

TEST_F(RenderStateTest, GroupsScaleToPixelVectorsAndLoseVanishingPolygons) {
    set_view_scale(0.1, 0.1);
    const lPOINT outline[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    // At scale 0.1 this 5 x 1 polygon is 0.5 x 0.1 pixels and vanishes, while the 100 x 50 outline
    // becomes 10 x 5. It is used both as a hole and as a group of its own to cover both removals.
    const lPOINT tiny[4] = {{40, 20}, {45, 20}, {45, 21}, {40, 21}};
    lPOLYGROUP_CHAIN chain;
    auto* group = new lPOLYGROUP(lPOLY(outline, 4));
    group->add_hole(new lPOLY(tiny, 4));
    chain.push_front(new lPOLYGROUP(lPOLY(tiny, 4)));
    chain.push_front(group);
    const TRANSFORM_FN before = current_transform_fn;
    scale_groups_to_pixels(chain);
    EXPECT_EQ(current_transform_fn, before) << "the previous transform is back";
    ASSERT_NE(chain.head, nullptr);
    EXPECT_EQ(chain.head->next, nullptr) << "the group of the vanishing polygon is gone";
    ASSERT_NE(chain.head->polygons, nullptr);
    EXPECT_EQ(chain.head->polygons->next, nullptr) << "the vanishing hole is gone";
    EXPECT_EQ(chain.head->polygons->box, lRECT(0, -5, 10, 0)) << "y flipped";
}
