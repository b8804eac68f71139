/*
 * Drives the two phases of calibrate_screen: called with false it asks and places a reference
 * square as the job frame, called with true it turns the size of that frame into pixels per
 * millimetre. Between the phases measure() plays the user's drag. The phases meet only in global
 * state (job frame, view scale, stored calibration), which the fixture sets before each test.
 */
#include "view/screen_calibration.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/units.h"
#include "platform/HeadlessMessageSink.h"
#include "support/foundation_test_env.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"

#include <gtest/gtest.h>

namespace {

class ScreenCalibrationTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        RESOLUTION = 1000;
        METRIC_UNITS = 1;
        kept_frame_ = job_frame();
        g_view_calibration.init(96, 96, 1080, 0, 0);
        g_view_window = VIEW_WINDOW();
        set_client_size(801, 601);
        // Comes after the calibration, window and client size are set, since measure() divides by
        // the resulting g_view_scale.
        recalc_scale();
        // Zero stands for no stored calibration: the operating system's values apply.
        g_stored_pixels_per_mm_x = g_stored_pixels_per_mm_y = 0;
        g_ui_lock = 0;
    }
    void TearDown() override {
        set_frame_rect(kept_frame_);
        g_ui_lock = 1;
        FoundationTestEnv::TearDown();
    }
    // The user drags the job frame to w x h pixels on screen.
    void measure(double w_px, double h_px) {
        lRECT f = job_frame();
        f.xmax = f.xmin + int32_t(w_px / g_view_scale.sx);
        f.ymax = f.ymin + int32_t(h_px / g_view_scale.sy);
        set_frame_rect(f);
    }
    lRECT kept_frame_;
};

TEST_F(ScreenCalibrationTest, StartPlacesTheReferenceSquare) {
    set_view(2.0, 0, 0, false, false);
    sink.next_answer = IDYES;
    ASSERT_TRUE(calibrate_screen(false, 3.78, 3.78));
    // 6 cm on screen at the calibration in force.
    const lRECT frame = job_frame();
    EXPECT_EQ(frame.xmax - frame.xmin, 30000000);
    // 60 mm of screen is 30000000 units here, so this offset is 5 mm on screen.
    EXPECT_EQ(frame.xmin, g_view_box.xmin + 2500000);
    EXPECT_EQ(view_cursor(), lPOINT(frame.xmax, frame.ymax));
    EXPECT_NE(box_texts().back().find("Operating system reports: 3.780 X 3.780"),
              std::string::npos);
    sink.next_answer = IDNO;
    set_frame_rect(lRECT(1, 1, 2, 2));
    EXPECT_FALSE(calibrate_screen(false, 3.78, 3.78));
    EXPECT_EQ(job_frame(), lRECT(1, 1, 2, 2));
}

TEST_F(ScreenCalibrationTest, FinishStoresKeepsOrClears) {
    const double ppmm = 96 / 25.4;
    set_frame_rect(lRECT(0, 0, 0, 0));
    // 1% too wide: about 3.817 against 3.780 pixels per mm.
    measure(ppmm * 60 * 1.01, ppmm * 60);
    ASSERT_TRUE(calibrate_screen(true, 4.5, 4.5));
    EXPECT_EQ(g_stored_pixels_per_mm_x, 0) << "within 2% of the values in force: preserved";
    // 300 x 240 pixels over 60 mm give 5.0 and 4.0.
    measure(5.0 * 60, 4.0 * 60);
    ASSERT_TRUE(calibrate_screen(true, 4.5, 4.5));
    EXPECT_NEAR(g_stored_pixels_per_mm_x, 5.0, 0.02);
    EXPECT_NEAR(g_stored_pixels_per_mm_y, 4.0, 0.02);
    // Gives 4.5 and 4.45; the second is about 1.1% below the reported 4.5, near enough to drop the
    // stored pair.
    measure(4.5 * 60, 4.45 * 60);
    ASSERT_TRUE(calibrate_screen(true, 4.5, 4.5));
    EXPECT_EQ(g_stored_pixels_per_mm_x, 0) << "the operating system's values";
}

TEST(ScreenCalibration, RatioTextAndShortMoves) {
    EXPECT_EQ(std::string(ratio_text(3.7795, 4).GetString()), "3.780 X 4.000");
    VIEW_CALIBRATION cal;
    cal.pixels_per_mm_x = cal.pixels_per_mm_y = 10;
    EXPECT_TRUE(is_short_move(cal, 1.4, 10, 200)) << "1 mm across, 20 mm down: a click";
    // 14 pixels at 10 per mm are 1.4 mm on both axes; a move that reaches the limit is no longer
    // short.
    EXPECT_FALSE(is_short_move(cal, 1.4, 14, 14));
}

} // namespace
