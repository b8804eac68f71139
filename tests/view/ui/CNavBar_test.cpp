/*
 * Checks the navigation bar beside a real view in a main window: what a click, a drag or a paint
 * on its canvas does to the view's global state and to the picture. The fixture shows the whole
 * board extent first and opens the bar afterwards. Tests turn canvas pixels into board points
 * through the bar's mapping, which a paint has to bring up to date. The last test fills the
 * database and runs the extent walk by hand.
 */
#include "view/ui/CNavBar.h"

#include "platform/ui/test_application.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/units.h"
#include "view/EXTENT_TRACKER.h"
#include "view/RenderState.h"
#include "view/ui/CTarnView.h"
#include "view/view_rendering.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"
#include "support/layer_states_scope.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

lRECT board_extent() {
    return lRECT(0, 0, 50000000, 30000000);
}

class NavBarTest : public ::testing::Test {
protected:
    // The fixture works in a fine metric database; later tests get the units they had.
    UnitsSnapshot units_;
    void SetUp() override {
        test_application();
        RESOLUTION = 1000;
        METRIC_UNITS = 1;
        g_view_window = VIEW_WINDOW();
        g_view_window.zoom = 0;
        g_view_centre = {0, 0};
        frame = std::make_unique<QMainWindow>();
        view = new CTarnView(nullptr, frame.get());
        frame->setCentralWidget(view);
        frame->resize(900, 600);
        // show_all() works from this extent. The bar reports an extent of its own, which is still
        // empty in the test that begins with an empty database.
        g_view_window_seam.data_extent = board_extent;
        frame->show();
        QApplication::processEvents();
        view->show_all();
        show_navigation_bar(true, frame.get(), true);
        ASSERT_NE(CNavBar::current(), nullptr);
        // The fixed size keeps the pixels used by the tests, such as (140, 100), inside the
        // canvas.
        CNavBar::current()->canvas()->resize(200, 150);
        QApplication::processEvents();
    }
    void TearDown() override {
        // The bar was opened on the frame, so it is closed and the events are run before the frame
        // is destroyed.
        show_navigation_bar(false, nullptr, true);
        QApplication::processEvents();
        frame.reset();
        g_view_window_seam.data_extent = nullptr;
        g_ui_lock = 1;
    }
    // Paints the canvas so that the mapping is current.
    void paint() { CNavBar::current()->canvas()->grab(); }
    std::unique_ptr<QMainWindow> frame;
    // Owned by the frame as its central widget, so it is gone once the frame is reset.
    CTarnView* view = nullptr;
};

TEST_F(NavBarTest, ClickRecentresTheView) {
    paint();
    CNavBar* bar = CNavBar::current();
    const double zoom = g_view_window.zoom;
    const QPoint click(40, 100);
    bar->press(click);
    bar->release(click);
    const lPOINT expected = bar->mapping().to_world(click.x(), click.y());
    EXPECT_EQ(g_view_window.centre, expected);
    EXPECT_EQ(view_cursor(), expected);
    EXPECT_DOUBLE_EQ(g_view_window.zoom, zoom);
}

TEST_F(NavBarTest, ShortDragIsAClickAndLongDragZoomsToFill) {
    paint();
    CNavBar* bar = CNavBar::current();
    const double zoom = g_view_window.zoom;
    // Far in y but under 1.4 mm in x: still a click.
    bar->press(QPoint(50, 20));
    bar->move(QPoint(52, 120));
    bar->release(QPoint(52, 120));
    EXPECT_DOUBLE_EQ(g_view_window.zoom, zoom);
    paint();
    // Both corners are read before the drag, with the mapping just painted, because the release
    // changes the view.
    const lPOINT a = bar->mapping().to_world(60, 40);
    const lPOINT b = bar->mapping().to_world(140, 100);
    bar->press(QPoint(60, 40));
    bar->move(QPoint(100, 70));
    bar->move(QPoint(140, 100));
    bar->release(QPoint(140, 100));
    EXPECT_GT(g_view_window.zoom, zoom);
    // The dragged box fills the view exactly on its limiting axis.
    const double w = std::abs(double(b.x) - a.x) * g_view_scale.sx;
    const double h = std::abs(double(b.y) - a.y) * g_view_scale.sy;
    // A box taller in proportion than the view gives 1 for the height and less for the width, a
    // wider one the reverse; the larger ratio is the limiting axis.
    EXPECT_NEAR(std::max(w / (g_clip_size.w + 1), h / (g_clip_size.h + 1)), 1.0, 1e-6);
}

TEST_F(NavBarTest, PaintsDataGreenAndFollowsTheTracker) {
    EXPECT_TRUE(extent_tracker_exists());
    // An empty database: the bar shows the visible box only.
    EXPECT_EQ(CNavBar::current()->data_extent(), lRECT(0, 0, 0, 0));
    reset_db_services();
    install_database_hooks();
    ELEMENT_DISPLAY_MASK = 0x1F;
    const LayerStatesScope shown([](int) { return LAYER_VISIBLE; }); // as a cleared job's
    EL_PLACE{0, 2, 1}.add_region(KIND_PAD, 10);
    add_pad_item(lPOINT(10000000, 10000000));
    EL_PLACE{0, 3, 1}.add_region(KIND_PAD, 10);
    add_pad_item(lPOINT(30000000, 20000000));
    for (int i = 0; i < 100; ++i)
        run_extent_walk_steps();
    const lRECT data = CNavBar::current()->data_extent();
    EXPECT_TRUE(data.contains(10000000, 10000000));
    EXPECT_TRUE(data.contains(30000000, 20000000));
    const QImage image = CNavBar::current()->canvas()->grab().toImage();
    // Halfway between the two pad centres, so green here means the extent's box is filled, not
    // just the pads.
    const lPOINT mid = CNavBar::current()->mapping().to_window(20000000, 15000000);
    EXPECT_EQ(image.pixelColor(mid.x, mid.y), QColor(0, 255, 0));
    clear_database(true, true);
    show_navigation_bar(false, nullptr, true);
    QApplication::processEvents();
    EXPECT_FALSE(CNavBar::wanted());
    EXPECT_FALSE(extent_tracker_exists());
}

} // namespace
