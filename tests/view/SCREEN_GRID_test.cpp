/*
 * Checks the screen grid (spacing, visibility, snapping, stored settings and text) and the
 * overlays that follow the cursor: job frame, crosshair and mark. Both work on global state, so
 * the fixture rebuilds the view, the options and the grid before each test. Most tests then set
 * the view options or the spacing, move the cursor or the zoom, and read the result back from the
 * globals. The frame tests add a reset of the overlays.
 */
#include "view/SCREEN_GRID.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/point_text.h"
#include "foundation/units.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/view_window_ops.h"

#include <gtest/gtest.h>

namespace {

class ScreenGridTest : public ::testing::Test {
protected:
    // The client size and the zoom are set before recalc_scale(), and the grid is emptied after
    // the settings are loaded, so a test starts without a spacing until it sets one.
    void SetUp() override {
        RESOLUTION = 100;
        METRIC_UNITS = 0;
        g_db_units_per_mil = 1000;
        load_screen_grid_settings();
        g_view_calibration.init(96, 96, 1080, 0, 0);
        g_view_window = VIEW_WINDOW();
        g_view_window.zoom = 0;
        g_view_centre = {0, 0};
        set_client_size(801, 601);
        recalc_scale();
        set_view_options(0);
        g_screen_grid = {};
        g_ui_lock = 0;
    }
    void TearDown() override {
        g_ui_lock = 1;
        set_view_options(0);
    }
    // Matches g_db_units_per_mil = 1000 from the set-up: mil(10) is 10000 database units.
    int32_t mil(int n) { return n * 1000; }
};

TEST_F(ScreenGridTest, VariableIntervalAdaptsToTheZoom) {
    set_view_options(k_view_opt_grid_shown | k_view_opt_grid_variable);
    g_screen_grid.set_spacing(mil(10), mil(10));
    // 275 mil on screen: 10 -> 100 -> 1000 mil, then halved since 275 <= 500.
    EXPECT_EQ(g_screen_grid.spacing, lPOINT(mil(500), mil(500)));
    EXPECT_TRUE(g_screen_grid.snapping);
    // The spacing is worked out afresh from the 10 mil set above, not from the current 500 mil:
    // halving 500 again and again gives 7.8125 and then 3.90625, never 5.
    apply_zoom(100.0, true);
    // 2.75 mil on screen: 10 mil halves once.
    EXPECT_EQ(g_screen_grid.spacing, lPOINT(mil(5), mil(5)));
}

TEST_F(ScreenGridTest, FixedGridTooDenseDrawsNothing) {
    set_view_options(k_view_opt_grid_shown);
    g_screen_grid.set_spacing(mil(1), mil(1));
    EXPECT_TRUE(g_screen_grid.too_dense);
    EXPECT_TRUE(g_screen_grid.visible_points(false).empty());
    // A grid too dense to draw still snaps; only its points are left out.
    EXPECT_TRUE(g_screen_grid.snapping);
    apply_zoom(200.0, true);
    EXPECT_FALSE(g_screen_grid.too_dense);
    const auto points = g_screen_grid.visible_points(false);
    ASSERT_FALSE(points.empty());
    for (const lPOINT& p : points) {
        // Points on the far edges count as visible, so both limits are inclusive.
        ASSERT_TRUE(p.x >= 0 && p.x <= g_clip_size.w && p.y >= 0 && p.y <= g_clip_size.h);
        const lPOINT db = pixel_to_db(p.x, p.y);
        // Snapping a snapped point must not move it. The point read back from a pixel may itself
        // lie a little off the grid line, so it is not compared with the snapped one.
        EXPECT_EQ(g_screen_grid.snap(db), g_screen_grid.snap(g_screen_grid.snap(db)));
    }
}

TEST_F(ScreenGridTest, SnappingRoundsHalvesAwayFromTheOrigin) {
    g_screen_grid.spacing = {100, 50};
    g_screen_grid.origin = {7, 0};
    EXPECT_EQ(g_screen_grid.snap(lPOINT(57, 25)), lPOINT(107, 50));
    EXPECT_EQ(g_screen_grid.snap(lPOINT(-43, -25)), lPOINT(-93, -50));
    EXPECT_EQ(g_screen_grid.snap(lPOINT(56, 24)), lPOINT(7, 0));
}

TEST_F(ScreenGridTest, DraggedGridFollowsTheCrosshairAndDoesNotSnap) {
    set_view_options(k_view_opt_grid_shown);
    g_screen_grid.set_spacing(mil(100), mil(100));
    set_cursor(1234, 5678);
    // Option 2 takes the cursor as the grid origin, so the cursor is placed first. Its odd
    // coordinates show that the origin itself is not snapped.
    g_screen_grid.set_option(2);
    EXPECT_TRUE(g_screen_grid.follows_crosshair);
    EXPECT_FALSE(g_screen_grid.snapping);
    EXPECT_EQ(g_screen_grid.origin, lPOINT(1234, 5678));
    // Option 0 ends the following and hides the grid, even for a call of visible_points() with
    // true.
    g_screen_grid.set_option(0);
    EXPECT_FALSE(g_screen_grid.follows_crosshair);
    EXPECT_TRUE(g_screen_grid.visible_points(true).empty());
}

TEST_F(ScreenGridTest, ArrowStepsWalkGridLinesWhenSnapping) {
    set_view_options(k_view_opt_grid_shown);
    g_screen_grid.set_spacing(mil(100), mil(100));
    set_cursor(mil(30), 0);
    // From 30 mil the first step goes to the next line at 100 mil, not one spacing on to 130;
    // later steps move a whole spacing from line to line.
    pan_or_step(false, 0, k_dir_right);
    EXPECT_EQ(view_cursor(), lPOINT(mil(100), 0));
    pan_or_step(false, 0, k_dir_right);
    EXPECT_EQ(view_cursor(), lPOINT(mil(200), 0));
    pan_or_step(false, 0, k_dir_left);
    EXPECT_EQ(view_cursor(), lPOINT(mil(100), 0));
}

} // namespace

namespace {

class FrameTrackingTest : public ScreenGridTest {
protected:
    // The overlays are cleared first, so a grabbed frame or a mark does not reach the next test.
    void TearDown() override {
        g_view_overlays = {};
        ScreenGridTest::TearDown();
    }
};

TEST_F(FrameTrackingTest, DraggedByTheLowerLeftCornerTheFrameKeepsItsSize) {
    ASSERT_TRUE(set_frame_rect(lRECT(100, 200, 1100, 700)));
    // An inverted rectangle is refused and the frame set before it stays.
    EXPECT_FALSE(set_frame_rect(lRECT(5, 5, 4, 4)));
    EXPECT_EQ(job_frame(), lRECT(100, 200, 1100, 700));
    // With 255 the whole frame moves with its lower left corner. The size of 1000 x 500 is kept:
    // -3333 + 1000 = -2333 and 4444 + 500 = 4944.
    g_view_overlays.frame_grab = 255;
    set_cursor(-3333, 4444);
    g_view_overlays.track_frame_corner();
    EXPECT_EQ(job_frame(), lRECT(-3333, 4444, -2333, 4944));
    // With 1 the lower left corner stays and the upper right one goes to the cursor.
    g_view_overlays.frame_grab = 1;
    set_cursor(0, 9000);
    g_view_overlays.track_frame_corner();
    EXPECT_EQ(job_frame(), lRECT(-3333, 4444, 0, 9000));
    // With 2 the frame spans the anchor and the cursor. The cursor lies below and left of the
    // anchor here, so the corners must be put in order.
    g_view_overlays.frame_grab = 2;
    g_view_overlays.frame_anchor = {50, 50};
    set_cursor(-50, -60);
    g_view_overlays.track_frame_corner();
    EXPECT_EQ(job_frame(), lRECT(-50, -60, 50, 50));
    // The right side would be -50 + 2000000000 = 1999999950 and is held at 1000000000; the height
    // is in range, so the top is -60 + 10 = -50.
    set_frame_size(2000000000, 10);
    EXPECT_EQ(job_frame(), lRECT(-50, -60, 1000000000, -50));
}

TEST_F(FrameTrackingTest, CrosshairArmsAreClippedAndPointIntoAGrabbedFrame) {
    set_view_options(k_view_opt_full_screen_cursor);
    g_last_pixel = {5, 5};
    EXPECT_EQ(g_view_overlays.crosshair_box(), lRECT(0, 0, g_clip_size.w, g_clip_size.h));
    g_view_overlays.frame_grab = 255;
    // Only the arms to the right and upwards are left, towards the frame whose lower left corner
    // is held. Pixel y runs down, so the upward arm ends at ymin.
    const lRECT arms = g_view_overlays.crosshair_box();
    EXPECT_EQ(arms.xmin, 5);
    EXPECT_EQ(arms.ymax, 5);
    EXPECT_EQ(arms.ymin, 0) << "clipped to the client area";
    g_last_pixel = {-500, -500};
    g_view_overlays.frame_grab = 0;
    set_view_options(0);
    // Both arms are off the client area, and an inverted box stands for nothing to draw.
    EXPECT_TRUE(g_view_overlays.crosshair_box().is_inverted());
}

TEST_F(FrameTrackingTest, MarkTogglesAtTheSamePointAndMovesElsewhere) {
    g_view_overlays.set_mark(10, 20, true);
    EXPECT_TRUE(g_view_overlays.mark_shown);
    g_view_overlays.set_mark(30, 20, true);
    EXPECT_EQ(g_view_overlays.mark, lPOINT(30, 20));
    // At the mark's own point, false keeps it shown and true hides it; at another point, true
    // moves it.
    g_view_overlays.set_mark(30, 20, false);
    EXPECT_TRUE(g_view_overlays.mark_shown);
    g_view_overlays.set_mark(30, 20, true);
    EXPECT_FALSE(g_view_overlays.mark_shown);
}

} // namespace

namespace {

TEST_F(ScreenGridTest, SpacingIsKeptInTheSettings) {
    g_screen_grid.set_spacing(mil(25), 0);
    EXPECT_EQ(g_app_settings.get(k_grid_spacing_x), mil(25));
    EXPECT_EQ(g_app_settings.get(k_grid_spacing_y), 1) << "0 is stored as 1";
    // Emptying the grid first proves that the spacing comes back from the settings and not from
    // memory.
    g_screen_grid = {};
    load_screen_grid_settings();
    EXPECT_EQ(g_screen_grid.spacing_setting, lPOINT(mil(25), 1));
    g_app_settings.set(k_grid_spacing_x, 0);
    g_app_settings.set(k_grid_spacing_y, 0);
}

TEST_F(ScreenGridTest, RealPointsSnapAfterRoundingHalvesAwayFromZero) {
    g_screen_grid.spacing = {10, 10};
    g_screen_grid.origin = {0, 0};
    // The point is rounded to a whole number before it is snapped: 14.5 becomes 15, and 15 / 10 =
    // 1.5 rounds to 2, giving 20. Snapped directly, 1.45 would give 10.
    dPOINT p(14.5, -14.5);
    g_screen_grid.snap_point_real(p);
    EXPECT_EQ(p.x, 20.0);
    EXPECT_EQ(p.y, -20.0);
    dPOINT q(14.4, -4.4);
    g_screen_grid.snap_point_real(q);
    EXPECT_EQ(q.x, 10.0);
    EXPECT_EQ(q.y, 0.0);
}

TEST_F(ScreenGridTest, SpacingTextNamesOneOrBothSpacings) {
    const double factor = g_user_unit_factor;
    const int decimals = g_user_unit_decimals;
    g_user_unit_factor = 1000; // mils
    g_user_unit_decimals = 3;
    g_screen_grid.spacing = {mil(25), mil(25)};
    // Equal spacings are written once, and without the trailing zeros that three decimals could
    // give.
    EXPECT_EQ(grid_spacing_text(false).str(), "25");
    g_screen_grid.spacing = {mil(25), mil(50)};
    // With true only the x spacing is named although y differs.
    EXPECT_EQ(grid_spacing_text(true).str(), "25");
    CString both;
    point_text(both, lPOINT(mil(25), mil(50)), " ");
    EXPECT_EQ(grid_spacing_text(false).str(), both.str());
    g_user_unit_factor = factor;
    g_user_unit_decimals = decimals;
}

} // namespace
