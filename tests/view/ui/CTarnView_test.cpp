/*
 * Tests the view widget with a small drawing function in place of the layer pipeline, so that
 * expected pixels and extents are known. The view's window, scale, overlays and options live in
 * globals, which the fixture resets before it builds the widget. A refresh draws through the seam
 * into the layer image, and the overlays are laid over that image only when the view is composed
 * for the screen or the clipboard. The tests follow this path for painting, wheel zoom, unit
 * changes, file drags and routed commands, comparing images or the global state.
 */
#include "view/ui/CTarnView.h"

#include "platform/ui/test_application.h"

#include "app/CommandRouter.h"
#include "database/db_services.h"
#include "view/layer_stepping.h"
#include "view/ui/CNavBar.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/view_rendering.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

#include "support/foundation_units_scope.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A stand-in board: two copper boxes in database units, drawn through the view mapping.
const lRECT k_boxes[] = {lRECT(0, 0, 40000000, 25000000),
                         lRECT(5000000, 5000000, 9000000, 9000000)};
// Red is in the low byte here, while QImage has it in the third: 0x0000FF is tested below as the
// pixel 0xFFFF0000.
const uint32_t k_colours[] = {0x00C000u, 0x0000FFu};

bool draw_boxes(RgbFrame& frame) {
    for (int i = 0; i < 2; ++i) {
        // Board y grows upwards and screen y downwards, so ymax gives the top row. The loops clamp
        // both corners to the frame, and a box wholly outside it leaves them nothing to draw.
        const lPOINT a = db_to_screen(k_boxes[i].xmin, k_boxes[i].ymax);
        const lPOINT b = db_to_screen(k_boxes[i].xmax, k_boxes[i].ymin);
        for (int y = std::max(0, a.y); y <= std::min(frame.height() - 1, b.y); ++y)
            for (int x = std::max(0, a.x); x <= std::min(frame.width() - 1, b.x); ++x)
                frame.set_pixel(x, y, k_colours[i]);
    }
    return true;
}

// The first box encloses the second, so it alone is the extent; its centre (20000000, 12500000) is
// where show_all() must put the view.
lRECT boxes_extent() {
    return k_boxes[0];
}

class ViewWidgetTest : public ::testing::Test {
protected:
    // The fixture works in a fine metric database; later tests get the units they had.
    UnitsSnapshot units_;
    void SetUp() override {
        test_application();
        RESOLUTION = 1000;
        METRIC_UNITS = 1;
        // These globals outlive the widget, so a zoom, mark or option left by an earlier test
        // would otherwise carry over into this one.
        g_view_window = VIEW_WINDOW();
        g_view_window.zoom = 0;
        g_view_overlays = {};
        g_view_centre = {0, 0};
        set_view_options(0);
        g_view_window_seam.draw_view = draw_boxes;
        view = std::make_unique<CTarnView>(nullptr);
        g_view_window_seam.data_extent = boxes_extent;
        view->resize(640, 480);
        view->show();
        QApplication::processEvents();
        // Commands such as the clipboard copy are refused while the lock is set, so the tests need
        // a shown view to have left it at 0.
        ASSERT_EQ(g_ui_lock, 0);
    }
    void TearDown() override {
        view.reset();
        g_view_window_seam.draw_view = nullptr;
        g_view_window_seam.data_extent = nullptr;
        set_view_options(0);
        // Set by hand so that the check in the next SetUp sees a lock that was really released,
        // not a 0 left from this test.
        g_ui_lock = 1;
    }
    std::unique_ptr<CTarnView> view;
};

TEST_F(ViewWidgetTest, ShowAllPaintsTheRenderersFrame) {
    view->show_all();
    ASSERT_TRUE(view->refresh_layer_image());
    EXPECT_EQ(g_view_window.centre, lPOINT(20000000, 12500000));
    EXPECT_TRUE(g_view_box.contains_rect(k_boxes[0]));
    RgbFrame frame;
    ASSERT_TRUE(render_view(frame));
    const QImage expected = CTarnView::to_image(frame);
    EXPECT_EQ(view->layer_image(), expected);
    // The screen shows the same pixels except under the overlays (the crosshair here).
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), expected.size());
    // The box bounds the crosshair arms. A differing pixel must lie inside it and also in the row
    // or column of the last pointer pixel.
    const lRECT arms = g_view_overlays.crosshair_box();
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y)) {
                // The focus rim runs along the edges while the view has the focus.
                const bool rim =
                    view->hasFocus() && (x < k_focus_frame_width || y < k_focus_frame_width ||
                                         x >= shown.width() - k_focus_frame_width ||
                                         y >= shown.height() - k_focus_frame_width);
                if (rim)
                    continue;
                ++differing;
                EXPECT_TRUE((x == g_last_pixel.x || y == g_last_pixel.y) && arms.contains(x, y))
                    << x << "," << y;
            }
    // Without this the loop would also pass if no overlay had been painted at all.
    EXPECT_GT(differing, 0);
    // Both boxes are on screen in their colours.
    const lPOINT inner = db_to_screen(7000000, 7000000);
    EXPECT_EQ(expected.pixel(inner.x, inner.y), 0xFFFF0000u);
}

// A long drawing polls the event loop now and then (for Esc); a paint arriving there (another
// part of the window asking to be painted, a status text after an import) shows the last
// picture. The new picture reaches the screen as soon as the drawing ends, without the mouse
// moving over the view, and without being drawn again.
CTarnView* g_view_painted_in_drawing = nullptr;
int g_drawings = 0;

// Repaints the view after the boxes are in the frame but before the frame is handed back, so that
// paint can only show the previous picture. The pointer is null outside the one drawing under
// test, which keeps later drawings from painting again.
bool draw_boxes_with_a_paint_between(RgbFrame& frame) {
    ++g_drawings;
    const bool ok = draw_boxes(frame);
    // As the poll's event loop paints the window in the middle of the drawing.
    if (g_view_painted_in_drawing)
        g_view_painted_in_drawing->repaint();
    return ok;
}

// Counts the paint events on their way to the watched widget. Returning false lets them through,
// so the view still paints as usual.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

TEST_F(ViewWidgetTest, APaintDuringTheDrawingIsFollowedByTheNewPicture) {
    // The view shows an empty job, then the data arrive (as an import ends).
    g_view_window_seam.draw_view = nullptr;
    // Without a drawing function the picture is empty but not null, which gives an image to
    // compare the new one with. Running the events here also delivers the paints still waiting, so
    // the counter starts from none.
    view->show_all();
    QApplication::processEvents();
    const QImage empty = view->layer_image();
    ASSERT_FALSE(empty.isNull());
    g_view_window_seam.draw_view = draw_boxes_with_a_paint_between;
    g_view_painted_in_drawing = view.get();
    g_drawings = 0;
    PaintCounter counter;
    view->installEventFilter(&counter);
    g_view_dirty = 1;
    // The drawing runs before the window paints, outside a paint.
    ASSERT_TRUE(view->refresh_layer_image());
    g_view_painted_in_drawing = nullptr;
    EXPECT_EQ(counter.paints, 1) << "the paint during the drawing";
    EXPECT_NE(view->layer_image(), empty);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 2) << "the new picture is painted when the drawing ends";
    // Two paints but one drawing: the second paint takes the finished layer image instead of
    // rendering again.
    EXPECT_EQ(g_drawings, 1) << "drawn once";
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const lPOINT inner = db_to_screen(7000000, 7000000);
    EXPECT_EQ(shown.pixel(inner.x, inner.y), 0xFFFF0000u);
    view->removeEventFilter(&counter);
    g_view_window_seam.draw_view = draw_boxes;
}

TEST_F(ViewWidgetTest, WheelKeepsThePointUnderThePointer) {
    view->show_all();
    for (const QPoint pos : {QPoint(100, 50), QPoint(600, 400), QPoint(320, 240)}) {
        // Two notches in and one out leave the view closer after each position, so the later
        // positions are tried at other scales than the first.
        for (int delta : {120, 120, -120}) {
            const lPOINT before = pixel_to_db(pos.x(), pos.y());
            QWheelEvent wheel(QPointF(pos), QPointF(view->mapToGlobal(pos)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(view.get(), &wheel);
            const lPOINT after = pixel_to_db(pos.x(), pos.y());
            // One screen pixel in database units, at the scale after the step. The floor of 1
            // covers rounding to whole units when a pixel is smaller than a unit.
            const double unit = std::max(1.0, 1.0 / g_view_scale.sx);
            EXPECT_LE(std::abs(after.x - before.x), unit);
            EXPECT_LE(std::abs(after.y - before.y), unit);
        }
    }
}

TEST_F(ViewWidgetTest, PartsOfANotchAddUpToOneStep) {
    view->show_all();
    const double z = g_view_window.zoom;
    const QPoint pos(200, 200);
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(QPointF(pos), QPointF(view->mapToGlobal(pos)), QPoint(), QPoint(0, 40),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &wheel);
        // 40 + 40 + 40 makes the 120 of a full notch. The zoom must stay exactly z after the first
        // two parts and change with the third.
        EXPECT_EQ(g_view_window.zoom == z, i < 2) << i;
    }
    EXPECT_NEAR(g_view_window.zoom, z * 1.39, 1e-9);
}

TEST_F(ViewWidgetTest, OtherDatabaseUnitsRescaleTheView) {
    view->refresh_layer_image();
    const double base = g_view_state.sx;
    // The view is not told of the change; the next refresh has to notice it. With a tenth of the
    // resolution a database unit is ten times as long, so the scale per unit grows tenfold.
    RESOLUTION = 100;
    view->refresh_layer_image();
    EXPECT_NEAR(g_view_state.sx, base * 10, base * 1e-9);
    RESOLUTION = 1000;
    view->refresh_layer_image();
    EXPECT_NEAR(g_view_state.sx, base, base * 1e-9);
}

TEST_F(ViewWidgetTest, OnlyASingleDroppedFileIsTaken) {
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile("/tmp/a.gbr")});
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile("/tmp/a.gbr"), QUrl::fromLocalFile("/tmp/b.gbr")});
    // The answer to the drag entering is all that is tested, so neither file has to exist.
    QDragEnterEvent enter_one(QPoint(5, 5), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &enter_one);
    EXPECT_TRUE(enter_one.isAccepted());
    QDragEnterEvent enter_two(QPoint(5, 5), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &enter_two);
    EXPECT_FALSE(enter_two.isAccepted());
}

TEST_F(ViewWidgetTest, CommandsThroughTheRouterWithTheirStates) {
    CommandRouter router;
    // Destroyed before its successor is built; the assignment alone would construct the new view
    // while the old one was still there.
    view.reset();
    view = std::make_unique<CTarnView>(&router);
    view->resize(640, 480);
    EXPECT_FALSE(router.update(1287).enabled) << "anchoring needs a shown grid";
    EXPECT_EQ(router.update(32789).checked, 0);
    ASSERT_TRUE(router.dispatch(32789));
    EXPECT_EQ(router.update(32789).checked, 1);
    EXPECT_TRUE(router.update(1287).enabled);
    EXPECT_EQ(router.update(1287).checked, 1) << "anchored";
    ASSERT_TRUE(router.dispatch(1287));
    EXPECT_EQ(router.update(1287).checked, 0);
    EXPECT_TRUE(g_screen_grid.follows_crosshair);
    EXPECT_FALSE(router.update(34078).enabled) << "nothing selected";
    const uint8_t mask = ELEMENT_DISPLAY_MASK;
    ASSERT_TRUE(router.dispatch(32802));
    // The command flips bit 0 and leaves the other bits: a mask of 0x1F becomes 0x1E and the
    // command reads as unchecked. The second dispatch flips it back.
    EXPECT_EQ(ELEMENT_DISPLAY_MASK, mask ^ 1);
    EXPECT_EQ(router.update(32802).checked, (mask ^ 1) & 1);
    ASSERT_TRUE(router.dispatch(32802));
    ASSERT_TRUE(router.dispatch(33360));
    EXPECT_TRUE(g_view_overlays.frame_shown);
    EXPECT_EQ(router.update(33360).checked, 1);
    ASSERT_TRUE(router.dispatch(33360));
    // The offset from 33081 is the mode, so 33084 selects mode 3 and is the entry that must be
    // checked afterwards.
    ASSERT_TRUE(router.dispatch(33081 + 3));
    EXPECT_EQ(g_selected_display_mode, 3);
    EXPECT_EQ(router.update(33084).checked, 1);
    g_selected_display_mode = 0;
    ASSERT_TRUE(router.dispatch(59407));
    EXPECT_NE(CNavBar::current(), nullptr);
    EXPECT_EQ(router.update(59407).checked, 1);
    ASSERT_TRUE(router.dispatch(59407));
    QApplication::processEvents();
    // Outside a running event loop processEvents() leaves deferred deletions waiting, so they are
    // delivered explicitly before the bar is looked up.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CNavBar::current(), nullptr);
    // The router is local to this test while the view belongs to the fixture, so the view goes
    // first and must take its handlers with it.
    view.reset();
    EXPECT_FALSE(router.has_handler(32789));
}

TEST_F(ViewWidgetTest, OverlaysNeverLeaveTraces) {
    view->show_all();
    set_view_options(k_view_opt_grid_shown);
    g_screen_grid.set_spacing(2000000, 2000000);
    g_view_overlays.set_mark(10000000, 10000000, true);
    view->refresh_layer_image();
    const QImage with = view->composed_image();
    EXPECT_NE(with, view->layer_image());
    // Removing the overlays gives the layer image back exactly.
    set_view_options(0);
    g_screen_grid.recompute();
    // A second call with the same point takes the mark away again. The layer image is not
    // refreshed in between, so equality below shows that the overlays were never painted into it.
    g_view_overlays.set_mark(10000000, 10000000, true);
    g_view_overlays.crosshair_shown = false;
    EXPECT_EQ(view->composed_image(), view->layer_image());
}

TEST_F(ViewWidgetTest, CopiesItselfToTheClipboard) {
    view->show_all();
    ASSERT_TRUE(view->copy_view_to_clipboard());
    const QImage copied = QApplication::clipboard()->image();
    // QImage compares formats as well as pixels, and the clipboard may hand back another format.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), view->composed_image());
    g_ui_lock = 1;
    EXPECT_FALSE(view->copy_view_to_clipboard());
    g_ui_lock = 0;
}

TEST_F(ViewWidgetTest, PagingKeysAndReferenceZoom) {
    view->show_all();
    const double z = g_view_window.zoom;
    ASSERT_TRUE(view->run_command(32808));
    EXPECT_NEAR(g_view_window.zoom, z * 1.39, 1e-9);
    // The zoom runs z, 1.39 z, z and 1.39 z again: 33034 brings back the zoom at which 33033 was
    // run.
    ASSERT_TRUE(view->run_command(33033));
    ASSERT_TRUE(view->run_command(32811));
    EXPECT_NEAR(g_view_window.zoom, z, 1e-9);
    ASSERT_TRUE(view->run_command(33034));
    EXPECT_NEAR(g_view_window.zoom, z * 1.39, 1e-9);
}

TEST_F(ViewWidgetTest, ScreenshotsOfTheView) {
    const std::filesystem::path out = std::filesystem::current_path() / "view_screenshots";
    std::filesystem::create_directories(out);
    view->show_all();
    const QString whole = QString::fromStdString((out / "whole_board.png").string());
    ASSERT_TRUE(view->grab().save(whole));
    set_view_options(k_view_opt_grid_shown);
    g_screen_grid.set_spacing(1000000, 1000000);
    const QPoint at(200, 300);
    // Four full notches of 1.39 each come to about 3.7 times the zoom, centred on the pointer's
    // board point rather than on the view.
    for (int i = 0; i < 4; ++i) {
        QWheelEvent wheel(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &wheel);
    }
    const QString zoomed = QString::fromStdString((out / "zoomed_with_grid.png").string());
    ASSERT_TRUE(view->grab().save(zoomed));
    EXPECT_TRUE(std::filesystem::file_size(whole.toStdString()) > 0);
}

} // namespace
