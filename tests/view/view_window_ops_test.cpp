#include "view/view_window_ops.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/view_rendering.h"
#include "view/view_window_seam.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

lRECT g_fake_extent;
lRECT fake_extent() {
    return g_fake_extent;
}

class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RESOLUTION = 1000;
        METRIC_UNITS = 1;
        g_view_window_seam.data_extent = fake_extent;
        g_view_calibration.init(96, 96, 1080, 0, 0);
        g_view_window = VIEW_WINDOW();
        g_view_window.zoom = 0;
        g_view_centre = {0, 0};
        set_client_size(801, 601);
        recalc_scale();
        g_ui_lock = 0;
    }
    // The interface starts locked until the main window shows.
    void TearDown() override {
        g_ui_lock = 1;
        cancel_pending_data_fit();
        foundation_hooks().view_exists = nullptr;
    }
};

TEST_F(ViewWindowTest, StartsAtTrueSizeWithLimits) {
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 1.0);
    // 96 dpi on a micron database: 96 / 25.4 pixels per mm over 1,000,000 units per mm.
    EXPECT_NEAR(g_view_state.sx, 96.0 / 25.4 / 1e6, 1e-15);
    EXPECT_NEAR(g_view_state.zoom_ceiling, 2.0 / g_view_state.sx, 1e-6);
    apply_zoom(1e12, false);
    EXPECT_DOUBLE_EQ(g_view_window.zoom, g_view_state.zoom_ceiling);
    apply_zoom(0, false);
    EXPECT_DOUBLE_EQ(g_view_window.zoom, zoom_floor());
    EXPECT_GT(zoom_floor(), 0.0005);
}

TEST_F(ViewWindowTest, PixelAndDatabaseMappingAgree) {
    set_view(250.0, 12345, -6789, false, false);
    for (lPOINT px : {lPOINT(0, 0), lPOINT(400, 300), lPOINT(800, 600), lPOINT(17, 531)}) {
        const lPOINT db = pixel_to_db(px.x, px.y);
        EXPECT_EQ(db_to_screen(db.x, db.y), px);
    }
    EXPECT_EQ(pixel_to_db(400, 300), lPOINT(12345, -6789));
    // Database y up, pixel y down.
    EXPECT_GT(pixel_to_db(400, 0).y, pixel_to_db(400, 600).y);
}

TEST_F(ViewWindowTest, WheelStepKeepsThePointUnderThePointer) {
    const struct {
        double zoom;
        lPOINT pixel;
        bool in;
    } cases[] = {{1.0, {10, 20}, true}, {3.7, {799, 1}, true},      {250.0, {123, 456}, false},
                 {0.1, {0, 600}, true}, {800.0, {400, 300}, false}, {55.5, {650, 77}, true}};
    for (const auto& c : cases) {
        set_view(c.zoom, 1000000, -2000000, false, false);
        const lPOINT before = pixel_to_db(c.pixel.x, c.pixel.y);
        const double old_zoom = g_view_window.zoom;
        zoom_step(c.in, &c.pixel, 1);
        EXPECT_NE(g_view_window.zoom, old_zoom);
        const lPOINT after = pixel_to_db(c.pixel.x, c.pixel.y);
        // One pixel spans many units when zoomed out; the anchor holds to within one unit of the
        // rounding of a pixel.
        const double unit = std::max(1.0, 1.0 / g_view_scale.sx);
        EXPECT_LE(std::abs(after.x - before.x), unit) << c.zoom;
        EXPECT_LE(std::abs(after.y - before.y), unit) << c.zoom;
        EXPECT_EQ(view_cursor(), before);
        EXPECT_TRUE(g_view_state.flags & k_view_changed_bit);
    }
}

TEST_F(ViewWindowTest, ZoomStepIsRefusedWhileLocked) {
    g_ui_lock = 1;
    const double z = g_view_window.zoom;
    zoom_step(true, nullptr, 0);
    g_ui_lock = 0;
    EXPECT_EQ(g_view_window.zoom, z);
}

TEST_F(ViewWindowTest, ShowAllFillsNinetyPercent) {
    g_fake_extent = lRECT(5000000, 10000000, 25000000, 12000000);
    zoom_extents(false, false, true);
    EXPECT_EQ(g_view_window.centre, lPOINT(15000000, 11000000));
    // The width limits: 20 mm fill 90% of 800 pixels.
    const double shown = (g_view_box.xmax - g_view_box.xmin);
    EXPECT_NEAR(20000000.0 / shown, 0.9, 0.002);
    EXPECT_TRUE(g_view_box.contains_rect(g_fake_extent));
    // The origin is outside the view: the crosshair goes to the middle of the data.
    EXPECT_EQ(view_cursor(), lPOINT(15000000, 11000000));
    // With the origin included it is visible and gets the crosshair.
    zoom_extents(true, false, true);
    EXPECT_TRUE(g_view_box.contains(0, 0));
    EXPECT_EQ(view_cursor(), lPOINT(0, 0));
}

TEST_F(ViewWindowTest, ShowAllWithoutDataShowsAroundTheOrigin) {
    // Without data Show All takes in the job frame, here a point at the origin.
    const lRECT kept = job_frame();
    set_frame_rect(lRECT(0, 0, 0, 0));
    g_fake_extent = lRECT();
    zoom_extents(false, false, true);
    EXPECT_EQ(g_view_window.centre, lPOINT(0, 0));
    EXPECT_TRUE(g_view_box.contains(5000000, 5000000));
    set_frame_rect(lRECT(2000000, 1000000, 6000000, 3000000));
    zoom_extents(false, false, true);
    EXPECT_EQ(g_view_window.centre, lPOINT(3000000, 1500000)) << "the origin and the frame";
    set_frame_rect(kept);
}

// An import that ends while the window is still being laid out (the client size changes before
// the first picture) still shows all the data: the fit runs again just before the drawing.
TEST_F(ViewWindowTest, ImportFitIsRepeatedAtTheNextDrawingAfterTheClientSizeChanged) {
    foundation_hooks().view_exists = [] { return true; };
    g_fake_extent = lRECT(5000000, 10000000, 25000000, 12000000);
    set_client_size(201, 151);
    zoom_to_imported_data();
    EXPECT_TRUE(g_view_box.contains_rect(g_fake_extent));
    set_client_size(1201, 901);
    EXPECT_TRUE(apply_pending_data_fit());
    const double fitted_zoom = g_view_window.zoom;
    const lPOINT fitted_centre = g_view_window.centre;
    EXPECT_FALSE(apply_pending_data_fit()) << "once only";
    zoom_show_all(true);
    EXPECT_DOUBLE_EQ(g_view_window.zoom, fitted_zoom) << "the picture To Show All gives";
    EXPECT_EQ(g_view_window.centre, fitted_centre);

    // A zoom of the user's own before the drawing wins.
    zoom_to_imported_data();
    zoom_step(true, nullptr, 0);
    EXPECT_FALSE(apply_pending_data_fit());

    // Without a view nothing is left for a later one.
    foundation_hooks().view_exists = nullptr;
    zoom_to_imported_data();
    EXPECT_FALSE(apply_pending_data_fit());
}

TEST_F(ViewWindowTest, ShowAllIncludesTheOriginUnlessTheOptionLeavesItOut) {
    g_fake_extent = lRECT(5000000, 10000000, 25000000, 12000000);
    g_zoom_insert_options = 0;
    zoom_show_all(true);
    EXPECT_TRUE(g_view_box.contains(0, 0));
    g_zoom_insert_options = k_show_all_without_origin;
    zoom_show_all(true);
    EXPECT_FALSE(g_view_box.contains(0, 0));
    EXPECT_TRUE(g_view_box.contains_rect(g_fake_extent));
    EXPECT_NEAR(20000000.0 / (g_view_box.xmax - g_view_box.xmin), 0.9, 0.002);
    g_zoom_insert_options = 0;
}

TEST_F(ViewWindowTest, InvalidTargetsAreRefused) {
    set_view(2.0, 100, 100, false, false);
    EXPECT_FALSE(set_view(2.0, 1000000001, 0, false, false));
    EXPECT_EQ(g_view_window.centre, lPOINT(100, 100));
    center_on(0, -1000000001, false);
    EXPECT_EQ(g_view_window.centre, lPOINT(100, 100));
    // A visible point only moves the crosshair; another one recentres.
    center_on(150, 120, false);
    EXPECT_EQ(g_view_window.centre, lPOINT(100, 100));
    EXPECT_EQ(view_cursor(), lPOINT(150, 120));
    center_on(90000000, 0, false);
    EXPECT_EQ(g_view_window.centre, lPOINT(90000000, 0));
}

TEST_F(ViewWindowTest, PanScreenMovesByNinetyPercentAndStopsAtTheLimits) {
    set_view(1.0, 0, 0, false, false);
    const lRECT box = g_view_box;
    pan_screen(k_dir_right);
    EXPECT_EQ(g_view_window.centre.x, std::lround(0.9 * (box.xmax - box.xmin)));
    pan_screen(k_dir_left);
    pan_screen(k_dir_down);
    EXPECT_EQ(g_view_window.centre.y, -std::lround(0.9 * (box.ymax - box.ymin)));
    set_view(1.0, 999000000, 0, false, false);
    const lPOINT before = g_view_window.centre;
    pan_screen(k_dir_right);
    EXPECT_EQ(g_view_window.centre, before);
}

TEST_F(ViewWindowTest, ArrowStepsMoveTheCrosshairAndPanOnlyAtMargins) {
    set_view(100.0, 0, 0, false, false);
    const lPOINT step = pixel_step(14);
    pan_or_step(false, 0, k_dir_up);
    EXPECT_EQ(view_cursor(), lPOINT(0, step.y));
    pan_or_step(true, 0, k_dir_left);
    EXPECT_EQ(view_cursor(), lPOINT(-pixel_step(1).x, step.y));
    // Walking off the window: nothing without the margin option, a pan with it.
    set_view(100.0, 0, 0, false, false);
    set_cursor(g_view_box.xmax - 1, 0);
    g_pan_at_view_margins = false;
    pan_or_step(false, 0, k_dir_right);
    EXPECT_EQ(g_view_window.centre, lPOINT(0, 0));
    g_pan_at_view_margins = true;
    const int32_t target = view_cursor().x + step.x;
    pan_or_step(false, 0, k_dir_right);
    EXPECT_EQ(g_view_window.centre, lPOINT(target, 0));
    g_pan_at_view_margins = false;
    set_view(g_view_state.zoom_ceiling, 0, 0, false, false);
    EXPECT_EQ(pixel_step(1), lPOINT(1, 1)) << "a pixel below one unit still steps one unit";
}

TEST_F(ViewWindowTest, ReferenceZoomToggles) {
    set_view(4.0, 0, 0, false, false);
    set_reference_zoom();
    set_view(9.0, 0, 0, false, false);
    toggle_reference_zoom();
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 4.0);
    toggle_reference_zoom();
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 9.0);
}

TEST_F(ViewWindowTest, StoredCalibrationWinsOverTheDevice) {
    g_view_calibration.init(96, 96, 1000, 5.0, 4.0);
    EXPECT_DOUBLE_EQ(g_view_calibration.pixels_per_mm_x, 5.0);
    EXPECT_EQ(g_crosshair_arm.y, 35);
    EXPECT_EQ(g_crosshair_arm.x, 44);
}

} // namespace
