/*
 * Drives the global view window through zooming, panning and restoring, and checks the results in
 * g_view_window and g_view_state. The fixture sets 0.001 pixels per unit at zoom 1 and a 1000 x
 * 500 pixel client area, so expected values can be worked out by hand. Zoom and centre are
 * sometimes written directly, and apply_scale then has to bring the scale up to date before pixel
 * distances mean anything.
 */
#include "database/VIEW_WINDOW.h"
#include "database/db_services.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"

#include <gtest/gtest.h>

namespace {

class ViewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        g_view_window = VIEW_WINDOW();
        g_view_state = ViewState();
        // The services are global and PanAndRestore replaces one of them, so they are saved here
        // and put back in TearDown.
        saved_services_ = g_db_services;
        g_view_state.sx = g_view_state.sy = 0.001;
        g_view_state.client_width = 1000;
        g_view_state.client_height = 500;
        g_view_state.client_centre = lPOINT(500, 250);
        g_view_state.zoom_ceiling = 1000.0;
        g_view_window.apply_scale();
        // Cleared last, so that a later 1 comes from the call under test and not from this setup.
        g_view_dirty = 0;
    }
    void TearDown() override {
        g_db_services = saved_services_;
        g_view_dirty = 0;
    }
    DB_SERVICES saved_services_ = g_db_services;
};

TEST_F(ViewWindow, ZoomIsClampedToFloorAndCeiling) {
    g_view_window.set_zoom(0, true);
    EXPECT_DOUBLE_EQ(g_view_window.zoom, zoom_floor());
    EXPECT_TRUE(g_view_state.flags & k_view_changed_bit);
    EXPECT_EQ(g_view_dirty, 1);
    g_view_window.set_zoom(1e9, false);
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 1000.0);
    EXPECT_DOUBLE_EQ(g_view_state.scale_x, 1.0);
    // The floor follows the client height, the smaller side: 500 / 2147483.647 + 0.0005, about
    // 0.00073.
    EXPECT_NEAR(zoom_floor(), 500 / (0.001 * 2147483647.0) + 0.0005, 1e-12);
    g_view_window.zoom = 1.0;
    EXPECT_TRUE(g_view_window.is_valid());
    g_view_window.previous_centre = lPOINT(0, 1000000001);
    EXPECT_FALSE(g_view_window.is_valid());
}

TEST_F(ViewWindow, ZoomToBoxes) {
    EXPECT_TRUE(g_view_window.zoom_to_rect_scaled(lRECT(1000, 1000, 1000, 1000), 1.0, false));
    EXPECT_EQ(g_view_window.centre, lPOINT(1000, 1000));
    // A single point stands for 10000 x resolution: the client height (500 px) decides.
    EXPECT_NEAR(g_view_window.zoom, 500 / (0.001 * 10000.0 * RESOLUTION), 1e-9);
    // An inverted box is accepted but moves nothing, so the centre of the previous call remains.
    EXPECT_TRUE(g_view_window.zoom_to_rect_scaled(lRECT(5, 5, 0, 0), 1.0, false));
    EXPECT_EQ(g_view_window.centre, lPOINT(1000, 1000));
    // The middle of -3 and 0 is -1.5, which becomes -1 and not -2.
    EXPECT_TRUE(g_view_window.zoom_to_rect_scaled(lRECT(-3, 0, 0, 0), 1.0, false));
    EXPECT_EQ(g_view_window.centre, lPOINT(-1, 0));
    g_view_state.client_width = 0;
    EXPECT_FALSE(g_view_window.zoom_to_rect_scaled(lRECT(0, 0, 10, 10), 1.0, false));
}

TEST_F(ViewWindow, RelativeZoomWithinToleranceChangesNothing) {
    g_view_window.zoom = 2.0;
    g_view_state.view_box = lRECT(0, 0, 1000, 1000);
    // Half of the 1000 wide view is 500, so a 520 wide box asks for 2 x 500 / 520, about 1.92,
    // which is within the tolerance of 10. A 250 wide box asks for 2 x 500 / 250 = 4.
    g_view_window.zoom_to_rect_relative(lRECT(0, 0, 520, 100), 0.5, 10);
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 2.0);
    g_view_window.zoom_to_rect_relative(lRECT(0, 0, 250, 100), 0.5, 10);
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 4.0);
    EXPECT_EQ(g_view_window.centre, lPOINT(125, 50));
    g_view_window.zoom_to_rect_relative(lRECT(0, 0, 250, 100), -1, 10);
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 4.0);
}

TEST_F(ViewWindow, PanAndRestore) {
    // Static storage lets the lambda below write to it without a capture.
    static lPOINT cursor;
    g_db_services.place_view_cursor = [](const lPOINT& p) { cursor = p; };
    g_view_window.zoom = 1.0;
    g_view_window.apply_scale();
    g_view_state.view_box = lRECT(-100, -100, 100, 100);
    g_view_window.previous_centre = lPOINT(5000, 0);
    EXPECT_TRUE(g_view_window.pan_by_pixels(3, -2));
    EXPECT_EQ(g_view_window.centre, lPOINT(3000, -2000));
    EXPECT_EQ(g_view_window.previous_centre, lPOINT(3000, -2000));
    EXPECT_EQ(cursor, lPOINT(3000, -2000));
    EXPECT_FALSE(g_view_window.pan_by_pixels(0, 0));
    // Ten pixels are 10000 units here, which would carry the centre past 1000000000; the pan is
    // refused and the centre stays.
    g_view_window.centre = lPOINT(999999999, 0);
    EXPECT_FALSE(g_view_window.pan_by_pixels(10, 0));

    VIEW_WINDOW saved;
    saved.centre = lPOINT(INVALID_COORD, 0);
    g_view_window.restore(saved);
    EXPECT_EQ(g_view_window.centre, lPOINT(999999999, 0));
    saved.centre = lPOINT(10, 10);
    saved.zoom = 1e9;
    saved.previous_centre = lPOINT(50, 50);
    g_view_window.restore(saved);
    EXPECT_EQ(g_view_window.centre, lPOINT(10, 10));
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 1000.0);
    EXPECT_EQ(cursor, lPOINT(50, 50));
    // The cursor goes to the saved previous centre when that is near, as with (50, 50), but to the
    // centre itself when it is as far off as (5000, 5000).
    saved.previous_centre = lPOINT(5000, 5000);
    g_view_window.restore(saved);
    EXPECT_EQ(cursor, lPOINT(10, 10));
}

} // namespace
