// View > Navigate Selection on a real board opened through the program: the "Navigate" window
// lists the selected elements' positions, steps through them centring the view on each (Next
// wraps round), Closest goes to the one nearest the crosshair, a second opening gives the window
// the focus, and View > Turn Off Overlays or closing it ends the point display. The short
// circuits of a netlist (Tools > Netlist > Show Short Circuits...) are stepped through in the same
// window, and its Report... lists the points.
#include "tests/app/ui/view_tool_env.h"

#include "app/CCustomFileDialog.h"
#include "app/dialogs/text_dialogs.h"
#include "app/drc_commands.h"
#include "foundation/point_text.h"
#include "foundation/units.h"
#include "app/view_table_rows.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "view/point_navigator.h"
#include "view/ui/CNavigateMarkersDlg.h"
#include "view/ui/CNavigatePointsDlg.h"
#include "view/view_window_ops.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fstream>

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
    EXPECT_TRUE(d->button(CNavigatePointsDlg::Report)->isEnabled());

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

TEST_F(NavigateSelectionTest, ShortCircuitsAreSteppedThroughInTheNavigateWindow) {
    // Two points in inches; the line beyond the coordinate range is left out.
    const std::string file = folder.file("arduino.sct");
    std::ofstream(file) << "Short circuits\r\n\r\n1.5 -2\r\n0.25 0.5\r\n99999 0\r\n";
    const double per_inch = db_units_per(k_unit_inch);
    const lPOINT near(std::lround(0.25 * per_inch), std::lround(0.5 * per_inch));
    const lPOINT far(std::lround(1.5 * per_inch), std::lround(-2 * per_inch));
    g_modal_driver = [&](QDialog& dialog) {
        auto* chooser = dynamic_cast<CCustomFileDialog*>(&dialog);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Show Short Circuits");
        chooser->selectFile(QString::fromStdString(file));
        if (auto* name = chooser->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(QString::fromStdString(file));
        dialog.accept();
    };
    run_menu_item(k_cmd_show_short_circuits);
    g_modal_driver = nullptr;
    CNavigatePointsDlg* d = CNavigatePointsDlg::instance();
    ASSERT_NE(d, nullptr) << "the points open in the Navigate window";
    EXPECT_EQ(CNavigateMarkersDlg::instance(), nullptr);
    EXPECT_EQ(d->windowTitle().toStdString(), "Short Circuits: 2 short circuits");
    EXPECT_EQ(g_point_list.points, (std::vector<lPOINT>{near, far})) << "nearer the origin first";
    d->button(CNavigatePointsDlg::First)->click();
    EXPECT_EQ(g_view_window.centre, near);
    d->button(CNavigatePointsDlg::Next)->click();
    EXPECT_EQ(g_view_window.centre, far);
    EXPECT_EQ(d->windowTitle().toStdString(), "Short Circuits: 2 of 2 short circuits");
    save_ui_capture(d, "navigate_short_circuits.png");

    std::string caption, report;
    g_modal_driver = [&](QDialog& dialog) {
        auto* text = dynamic_cast<CShowTextDialog*>(&dialog);
        ASSERT_NE(text, nullptr);
        caption = dialog.windowTitle().toStdString();
        report = text->viewer()->toPlainText().toStdString();
        dialog.accept();
    };
    d->button(CNavigatePointsDlg::Report)->click();
    g_modal_driver = nullptr;
    EXPECT_EQ(caption, "Short Circuits");
    const std::string want = "Short Circuits\n1) " +
                             std::string(point_paren_text(near).GetString()) + "\n2) " +
                             std::string(point_paren_text(far).GetString()) + "\n";
    EXPECT_EQ(report, want);

    // Navigate Selection over another list replaces the short circuits.
    d->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(g_point_list.points.empty());
}

} // namespace
