// View > Navigate Selection on a real board opened through the program: the "Navigate" window
// lists the selected elements' positions, steps through them centring the view on each (Next
// wraps round), Closest goes to the one nearest the crosshair, a second opening gives the window
// the focus, and View > Turn Off Overlays or closing it ends the point display.
#include "tests/app/ui/view_tool_env.h"

#include "app/view_table_rows.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "view/point_navigator.h"
#include "view/ui/CNavigateMarkersDlg.h"
#include "view/ui/CNavigatePointsDlg.h"
#include "view/view_window_ops.h"

#include <QPushButton>

#include <string>

namespace {

class NavigateSelectionTest : public ViewToolAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        open_board_copy(k_real_app_board, "arduino");
        if (HasFatalFailure())
            return;
        find_view();
        // The window is for interactive runs; a scripted run shows none.
        g_verbosity = 1;
    }
    void TearDown() override {
        if (CNavigatePointsDlg* d = CNavigatePointsDlg::instance())
            d->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_point_list.clear();
        g_verbosity = 0;
        RealAppEnv::TearDown();
    }
};

TEST_F(NavigateSelectionTest, StepsThroughTheSelectedElements) {
    deselect_all();
    app->main_frame()->update_menu_states();
    EXPECT_FALSE(app->main_frame()->action(k_cmd_navigate_selection)->isEnabled())
        << "nothing selected";
    select_layers(LAYER_CHOOSER_BASE::range_of(1, 1), false);
    const std::vector<lPOINT> positions = selected_element_positions();
    ASSERT_GT(positions.size(), 3u);

    run_menu_item(k_cmd_navigate_selection);
    CNavigatePointsDlg* d = CNavigatePointsDlg::instance();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    save_ui_capture(d, "navigate_selection.png");
    EXPECT_EQ(d->windowTitle().toStdString(),
              "Navigate: " + std::to_string(positions.size()) + " selected");
    EXPECT_TRUE(g_point_list.shown);
    EXPECT_EQ(g_point_list.points, positions);
    EXPECT_FALSE(d->button(CNavigatePointsDlg::Report)->isEnabled());

    d->button(CNavigatePointsDlg::Next)->click();
    EXPECT_EQ(g_point_list.current, 0);
    EXPECT_EQ(g_view_window.centre, positions[0]) << "the view centres on the point";
    d->button(CNavigatePointsDlg::Next)->click();
    EXPECT_EQ(d->windowTitle().toStdString(),
              "Navigate: 2 of " + std::to_string(positions.size()) + " selected");
    d->button(CNavigatePointsDlg::Previous)->click();
    d->button(CNavigatePointsDlg::Previous)->click();
    EXPECT_EQ(g_point_list.current, int(positions.size()) - 1) << "wrapped round to the last";

    const lPOINT third = positions[2];
    g_view_window.previous_centre = lPOINT(third.x + 1, third.y - 1);
    d->button(CNavigatePointsDlg::Closest)->click();
    EXPECT_EQ(g_point_list.points[size_t(g_point_list.current)], third);

    // A second opening gives the window the focus and keeps its place.
    run_menu_item(k_cmd_navigate_selection);
    EXPECT_EQ(CNavigatePointsDlg::instance(), d);
    EXPECT_EQ(g_point_list.points[size_t(g_point_list.current)], third);

    // Turn Off Overlays closes it and ends the point display.
    run_menu_item(k_cmd_turn_off_overlays);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CNavigatePointsDlg::instance(), nullptr);
    EXPECT_FALSE(g_point_list.shown);
    EXPECT_TRUE(g_point_list.points.empty());
}

TEST_F(NavigateSelectionTest, ClosingTheWindowEndsThePointDisplay) {
    select_layers(LAYER_CHOOSER_BASE::range_of(2, 2), false);
    run_menu_item(k_cmd_navigate_selection);
    CNavigatePointsDlg* d = CNavigatePointsDlg::instance();
    ASSERT_NE(d, nullptr);
    d->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CNavigatePointsDlg::instance(), nullptr);
    EXPECT_FALSE(g_point_list.shown);
}

} // namespace
