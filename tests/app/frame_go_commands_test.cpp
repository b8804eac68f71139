// The frame's cursor rows without a window: Go > Frame Corner's order, favourite-position texts
// read back or refused, the zoom box's text and its refusals, and the window placement that keeps
// a window saved on a vanished screen reachable.
#include "app/frame_go_commands.h"

#include "support/foundation_test_env.h"

#include "database/VIEW_WINDOW.h"
#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "platform/ui/window_placement.h"
#include "view/view_window_ops.h"

#include <gtest/gtest.h>

namespace {

// Corner and placement cases pass everything in as arguments and compare what comes back. The
// favourite-position and zoom-box tests instead act on the shared g_view_window and read refusals
// from the message boxes collected in the sink. Their fixture therefore gives each test the same
// unit, client size and zoom, and puts the window back afterwards, because these globals outlive a
// test.
struct CornerCase {
    const char* name;
    bool four;
    lPOINT cursor;
    lPOINT expected;
};

class FrameCornerTest : public ::testing::TestWithParam<CornerCase> {};

// A cursor exactly on a corner goes to the entry before it in the list, wrapping from the first to
// the last; any other cursor goes to the nearest corner. With four corners, (1000, 0) leads to (0,
// 0), and (0, 0) wraps round to (0, 500).
TEST_P(FrameCornerTest, GoesToTheNearestOrTheOneBefore) {
    const CornerCase& c = GetParam();
    const lRECT frame{0, 0, 1000, 500};
    const std::vector<lPOINT> corners = frame_corners(frame, c.four);
    EXPECT_EQ(next_frame_corner(c.cursor, corners), c.expected);
}

// NearUpperRight is 100 and 50 units from (1000, 500) but 900 and 450 from (0, 0), so the upper
// right wins. In FarAway a squared distance is about 2e18, which fits a signed 64-bit integer but
// not a 32-bit one.
INSTANTIATE_TEST_SUITE_P(
    Corners, FrameCornerTest,
    ::testing::Values(
        // On the lower left the two-corner mode moves to the upper right, and back.
        CornerCase{"OnLowerLeftTwo", false, lPOINT(0, 0), lPOINT(1000, 500)},
        CornerCase{"OnUpperRightTwo", false, lPOINT(1000, 500), lPOINT(0, 0)},
        CornerCase{"NearUpperRight", false, lPOINT(900, 450), lPOINT(1000, 500)},
        CornerCase{"NearLowerLeft", false, lPOINT(10, -3), lPOINT(0, 0)},
        // Equal distances: the first of the list.
        CornerCase{"Midway", false, lPOINT(500, 250), lPOINT(0, 0)},
        CornerCase{"OnLowerLeftFour", true, lPOINT(0, 0), lPOINT(0, 500)},
        CornerCase{"OnLowerRightFour", true, lPOINT(1000, 0), lPOINT(0, 0)},
        CornerCase{"NearUpperLeftFour", true, lPOINT(40, 480), lPOINT(0, 500)},
        // Far-away cursors do not overflow the distance.
        CornerCase{"FarAway", true, lPOINT(-1000000000, 1000000000), lPOINT(0, 500)}),
    [](const auto& info) { return std::string(info.param.name); });

class FrameGoTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        // Taken before set_client_size and set_view change the window, so that TearDown can
        // restore the earlier state.
        saved_window_ = g_view_window;
        set_display_unit(k_unit_mm);
        set_client_size(800, 600);
        set_view(1.0, 0, 0, false, false);
    }
    void TearDown() override {
        g_view_window = saved_window_;
        // Unlike the window, the unit is not saved: it becomes inches whatever it was before the
        // test.
        set_display_unit(k_unit_inch);
        FoundationTestEnv::TearDown();
    }
    VIEW_WINDOW saved_window_;
};

TEST_F(FrameGoTest, AFavouritePositionReadsBackAsCursorAndZoom) {
    // The point is given in millimetres, the unit chosen in SetUp, and converted to database
    // units; the text has to turn it back into the same digits.
    const lPOINT where = display_to_db_point(12.5, -3.25);
    ASSERT_TRUE(set_view(2.5, where.x, where.y, false, true));
    const CString text = favourite_position_text(view_cursor(), g_view_window.zoom);
    EXPECT_EQ(text.str(), "12.5, -3.25, 2.5");
    // Moves the view away first; otherwise the checks below would pass even if the text were never
    // applied.
    ASSERT_TRUE(set_view(1.0, 0, 0, false, true));
    // A list that turned the text into a path still reads the part after the last backslash.
    EXPECT_TRUE(go_to_favourite_position(CString("C:\\jobs\\") + text));
    EXPECT_EQ(view_cursor(), where);
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 2.5);
    EXPECT_TRUE(sink.boxes.empty());
}

struct BadEntryCase {
    const char* name;
    const char* entry;
};

class FavouriteEntryTest : public FrameGoTest,
                           public ::testing::WithParamInterface<BadEntryCase> {};

TEST_P(FavouriteEntryTest, IsRefusedAndTheViewStays) {
    const lPOINT before = view_cursor();
    const double zoom = g_view_window.zoom;
    EXPECT_FALSE(go_to_favourite_position(CString(GetParam().entry)));
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_EQ(sink.boxes.back().text.str(), "Parameters are incorrect in current units");
    EXPECT_DOUBLE_EQ(g_view_window.zoom, zoom);
    // Coordinates 1, 2 are good in this entry and only the zoom 0 is refused, so the cursor may
    // already have moved; the zoom must still be the old one.
    if (std::string(GetParam().name) != "ZoomOutOfRange") {
        EXPECT_EQ(view_cursor(), before);
    }
}

// An entry needs exactly three numbers. 1e12 parses as a number but lies beyond the coordinate
// range, so it takes a different path to the same message.
INSTANTIATE_TEST_SUITE_P(Entries, FavouriteEntryTest,
                         ::testing::Values(BadEntryCase{"Empty", ""},
                                           BadEntryCase{"TwoItems", "1, 2"},
                                           BadEntryCase{"Letters", "a, b, 1"},
                                           BadEntryCase{"NoZoom", "1, 2, zoom"},
                                           BadEntryCase{"FourItems", "1, 2, 3, 4"},
                                           BadEntryCase{"BeyondCoordinates", "1e12, 0, 1"},
                                           BadEntryCase{"ZoomOutOfRange", "1, 2, 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Trailing zeros are dropped and the fourth decimal is rounded, so 1.234567 shows as 1.2346. A
// comma counts as a decimal point here, whereas in a favourite position it separates the items.
TEST_F(FrameGoTest, TheZoomBoxShowsFourDecimalsAndRefusesWhatIsNoZoom) {
    EXPECT_EQ(zoom_box_text(1.0).str(), "1");
    EXPECT_EQ(zoom_box_text(2.5).str(), "2.5");
    EXPECT_EQ(zoom_box_text(1.234567).str(), "1.2346");
    ASSERT_TRUE(apply_zoom_text("3,5"));
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 3.5);
    for (const char* text : {"", "abc", "0", "-2", "0.0001", "1e300", "2x"}) {
        // Emptied for each text, so that the count below proves one box per refusal.
        sink.boxes.clear();
        EXPECT_FALSE(apply_zoom_text(text)) << text;
        EXPECT_DOUBLE_EQ(g_view_window.zoom, 3.5) << text;
        ASSERT_EQ(sink.boxes.size(), 1u) << text;
        EXPECT_NE(sink.boxes.back().text.Find("Zoom level"), -1) << text;
    }
}

struct PlacementCase {
    const char* name;
    DESKTOP_RECT stored;
    DESKTOP_RECT expected;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The 300 is the least width and height that must remain on the desktop.
TEST_P(PlacementTest, KeepsTheWindowOnTheDesktop) {
    const DESKTOP_RECT desktop{0, 0, 1280, 1024};
    const DESKTOP_RECT r = placement_on_desktop(GetParam().stored, desktop, 300);
    const DESKTOP_RECT& e = GetParam().expected;
    EXPECT_EQ(r.left, e.left);
    EXPECT_EQ(r.top, e.top);
    EXPECT_EQ(r.right, e.right);
    EXPECT_EQ(r.bottom, e.bottom);
}

// OverTheRightEdge would show only 280 units (1280 - 1000), so its left edge moves to 1280 - 300 =
// 980 and its right edge is cut to 1280. TooSmall grows from 10 units to 300 on each side, keeping
// its top left corner.
INSTANTIATE_TEST_SUITE_P(
    Placements, PlacementTest,
    ::testing::Values(
        PlacementCase{"Inside", {100, 50, 900, 650}, {100, 50, 900, 650}},
        // Saved on a second screen right of this one: top left of the desktop, size kept.
        PlacementCase{"VanishedScreen", {3000, 2000, 3800, 2600}, {0, 0, 800, 600}},
        PlacementCase{"LargerThanTheDesktop", {0, 0, 2560, 1440}, {0, 0, 1280, 1024}},
        PlacementCase{"OverTheRightEdge", {1000, 100, 1800, 700}, {980, 100, 1280, 700}},
        PlacementCase{"TooSmall", {10, 10, 20, 20}, {10, 10, 310, 310}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
