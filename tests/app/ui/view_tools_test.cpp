// The mouse tools and keys of the view on a real board opened through the program: the
// selection tool's frame selects what the selection engine selects for the same rectangle
// (Shift adds, Ctrl removes), select by line, the zoom tool's frame and Shift+click, panning
// with the left button, the wheel keeping the point under the pointer, Tab frames made with the
// arrows, typed layer numbers, and the tool commands reached by their keys.
#include "tests/app/ui/real_app_env.h"
#include "tests/app/ui/view_mouse_events.h"

#include "app/frame_requests.h"
#include "database/db_services.h"
#include "database/selection_frame.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/error_count.h"
#include "view/EDIT_TRACKER.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_engine.h"
#include "view/selection_options.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/ui/CTarnView.h"
#include "view/ui/view_cursors.h"
#include "view/view_keys.h"
#include "view/view_scroll.h"
#include "view/view_window_ops.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// Runs each test on the board opened anew through the program, with the view focused and the job's
// element count kept in total as the baseline. Input goes to the view as events, and the results
// are read from the program's global view, tool and selection state. Most selection tests do the
// work twice, once by the tool and once by a direct call of the selection engine, and compare the
// two counts, so no expected number is tied to the board.
class ViewToolsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failed base set-up
        // would otherwise carry on into start() and then into a null view.
        if (HasFatalFailure())
            return;
        start({k_real_app_board});
        if (HasFatalFailure())
            return;
        view = focus_current_view();
        ASSERT_NE(view, nullptr);
        total = ELEMENT_TABLES[0].count_elements();
        // The floor keeps the later comparisons meaningful: a job with no elements would let a
        // count of zero pass as agreement.
        ASSERT_GT(total, 100);
    }
    // Runs even when a test stopped at a failed assertion, so a tool left active, a half-made drag
    // or a typed layer number does not reach the next test. The base class goes last, after the
    // globals are cleared.
    void TearDown() override {
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        g_typed_layer = 0;
        g_view_drag = 0;
        g_crosshair_follows_mouse = true;
        g_edit_tracker = EDIT_TRACKER();
        RealAppEnv::TearDown();
    }

    // sendEvent delivers at once, so direct effects can be checked on return. Unlike drag(), this
    // leaves posted events unhandled.
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send_mouse(view, type, p, button, buttons, mods);
    }
    void drag(QPoint a, QPoint b, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send_drag(view, a, b, mods);
    }
    // Sends only one half of a keystroke, so a test can hold modifiers down over several presses
    // and choose when one is released.
    void key_event(QEvent::Type type, Qt::Key k, Qt::KeyboardModifiers mods) {
        QKeyEvent e(type, k, mods);
        QApplication::sendEvent(view, &e);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        key_event(QEvent::KeyPress, k, mods);
        key_event(QEvent::KeyRelease, k, mods);
        QApplication::processEvents();
    }
    // What the engine selects in the frame between two client pixels, from an empty selection.
    int engine_count(QPoint a, QPoint b, int kind) {
        // The clearing makes the count independent of what was selected before, but it also wipes
        // the tool's result, so read that first. The frame stays selected afterwards, which tests
        // also use to set up a known selection. The pixels are converted with the present zoom and
        // centre, so the view must not have moved since the drag being compared.
        select_global(-1);
        const lPOINT p = pixel_to_db(a.x(), a.y()), q = pixel_to_db(b.x(), b.y());
        END_PTS frame(p, q);
        // Kind 2 is a line, whose ends must stay as dragged. Sorting the coordinates would turn a
        // line falling from upper left to lower right into the rising diagonal of the same box,
        // which crosses other elements. The other kinds take a rectangle, so there the corners are
        // put in order.
        if (kind != 2) {
            lRECT r(p.x, p.y, q.x, q.y);
            r.normalize();
            frame = END_PTS(r.xmin, r.ymin, r.xmax, r.ymax);
        }
        return select_by_frame(0, operation_layer_set(), &frame, kind, true);
    }

    CTarnView* view = nullptr;
    int total = 0;
};

// Checks plain, Shift and Ctrl drags of the selection tool against the engine, by number of
// selected elements.
TEST_F(ViewToolsTest, SelectionToolFrameSelectsWhatTheEngineSelects) {
    key(Qt::Key_S);
    ASSERT_EQ(g_active_tool.command, 32814u) << "S starts the selection tool";
    EXPECT_EQ(std::string(g_tool_prompt.GetString()),
              "Select or add/remove from current selection");
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);

    const QPoint a(300, 180), b(520, 420);
    drag(a, b);
    const int by_tool = count_selected_elements();
    // With the next check this makes sure that the frame takes some elements but not all, since
    // either extreme could agree with the engine by accident.
    ASSERT_GT(by_tool, 0);
    ASSERT_LT(by_tool, total);
    EXPECT_EQ(engine_count(a, b, 0), by_tool);

    // Shift adds a second frame, Ctrl takes the first one away again.
    const QPoint c(560, 180), d(700, 420);
    // Measuring the second frame alone replaces the selection, so the first frame is selected
    // again before the Shift drag adds to it.
    const int second = engine_count(c, d, 0);
    ASSERT_GT(second, 0);
    engine_count(a, b, 0);
    drag(c, d, Qt::ShiftModifier);
    // The plain sum holds only if no element is counted twice. The frames are 40 pixels apart in
    // x, from 520 to 560, so no element can lie inside both.
    EXPECT_EQ(count_selected_elements(), by_tool + second);
    drag(a, b, Qt::ControlModifier);
    // Taking the first frame away must leave just the second one's elements, which also shows that
    // Ctrl does not start a new selection.
    EXPECT_EQ(count_selected_elements(), second);
    EXPECT_EQ(g_active_tool.command, 32814u) << "the tool stays";
}

TEST_F(ViewToolsTest, ADragShorterThanTheThresholdIsAClickThatPickSelects) {
    key(Qt::Key_S);
    ASSERT_EQ(g_active_tool.command, 32814u);
    // The limit is 1.5 mm on the screen, turned into pixels by the calibration: at 4 pixels per mm
    // it is 6. It must exceed 2 so that the frame below, one pixel narrower, still has some width.
    const int threshold = int(std::lround(1.5 * g_view_calibration.pixels_per_mm_x));
    ASSERT_GT(threshold, 2);
    // Over a trace of the board: the pick lands on what lies nearest the frame's lower-left
    // corner, as the engine's pick at that point finds it.
    for (const QPoint a : {QPoint(400, 300), QPoint(350, 250), QPoint(500, 330)}) {
        select_global(-1);
        // Only the width is under the limit while the height is 60 pixels, so the test shows that
        // a frame narrow in x alone already counts as a click.
        const QPoint b = a + QPoint(threshold - 1, 60);
        drag(a, b);
        EXPECT_FALSE(g_edit_tracker.rubber.shown);
        const int by_tool = count_selected_elements();
        EXPECT_LE(by_tool, 1) << "one element at most: a pick, not a frame";
        const lPOINT p = pixel_to_db(a.x(), a.y()), q = pixel_to_db(b.x(), b.y());
        // The engine's pick has to start from an empty selection, as the tool's did, or the
        // element already selected could change the result.
        select_global(-1);
        // Database y grows up the board, so the smaller x and the smaller y together give the
        // lower-left corner, whichever way the drag went.
        const int by_engine = select_element_at_point(
            0, lPOINT(std::min(p.x, q.x), std::min(p.y, q.y)), pick_ends_only());
        EXPECT_EQ(by_tool, by_engine);
    }
}

// Uses a falling diagonal, so swapped line ends would show up as a different count.
TEST_F(ViewToolsTest, SelectByLineSelectsAsTheEngineDoesWithALine) {
    send_frame_command(34000);
    ASSERT_EQ(g_active_tool.command, 34000u);
    const QPoint a(250, 150), b(650, 500);
    drag(a, b);
    const int by_tool = count_selected_elements();
    ASSERT_GT(by_tool, 0);
    EXPECT_EQ(engine_count(a, b, 2), by_tool);
}

// The OCR tool only frames: a frame changes nothing and says nothing, a click asks for a frame.
TEST_F(ViewToolsTest, OcrToolFrameChangesNothingAndAClickAsksForAFrame) {
    send_frame_command(34073);
    ASSERT_EQ(g_active_tool.command, 34073u);
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Drag a frame around the elements");
    // The counts per element kind and the number of errors are noted first, because the error
    // counter runs on and only its change tells whether this tool complained.
    const std::string counts = job_kind_counts();
    const unsigned errors = g_errors_shown;
    drag(QPoint(300, 180), QPoint(520, 420));
    EXPECT_EQ(g_errors_shown, errors) << g_last_error_text.GetString();
    EXPECT_EQ(job_kind_counts(), counts);
    EXPECT_EQ(count_selected_elements(), 0);
    EXPECT_FALSE(g_edit_tracker.rubber.shown);
    EXPECT_EQ(g_active_tool.command, 34073u) << "the tool stays";
    // Press and release on one pixel with no move between them make a frame of no size, which the
    // tool has to take as a click.
    mouse(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton, Qt::NoButton);
    // Exactly one more error than before, so the earlier drag added none and the click is not
    // reported twice.
    EXPECT_EQ(g_errors_shown, errors + 1);
    EXPECT_EQ(std::string(g_last_error_text.GetString()), "A frame is needed for this operations");
    EXPECT_EQ(job_kind_counts(), counts);
}

TEST_F(ViewToolsTest, ZoomToolFramesAndShiftClickZoomsOut) {
    key(Qt::Key_Z);
    ASSERT_EQ(g_active_tool.command, 1336u);
    const double zoom = g_view_window.zoom;
    const QPoint a(300, 200), b(500, 350);
    // Converted before the drag, because the zoom changes what database point each pixel stands
    // for.
    const lPOINT p = pixel_to_db(a.x(), a.y()), q = pixel_to_db(b.x(), b.y());
    drag(a, b);
    EXPECT_GT(g_view_window.zoom, zoom * 2);
    EXPECT_TRUE(g_view_box.contains(p) && g_view_box.contains(q)) << "the frame is in view";

    const double framed = g_view_window.zoom;
    mouse(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton,
          Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton, Qt::NoButton,
          Qt::ShiftModifier);
    // Shift+click divides the zoom by 1.39 and the plain click below multiplies it back: from 10
    // it goes to about 7.19 and returns to 10, within one percent of the framed zoom.
    EXPECT_NEAR(g_view_window.zoom, framed / 1.39, framed * 0.01);
    mouse(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(g_view_window.zoom, framed, framed * 0.01);
    // Esc ends the tool.
    key(Qt::Key_Escape);
    EXPECT_EQ(g_active_tool.command, 0u);
}

TEST_F(ViewToolsTest, DraggingWithoutAToolPansTheView) {
    ASSERT_EQ(g_active_tool.command, 0u);
    const lPOINT centre = g_view_window.centre;
    // The database point under the press must end up under the release pixel, which checks
    // direction and distance of the pan together.
    const lPOINT under = pixel_to_db(400, 300);
    drag(QPoint(400, 300), QPoint(460, 340));
    EXPECT_NE(g_view_window.centre, centre);
    const lPOINT now = pixel_to_db(460, 340);
    // The tolerance is one pixel in database units plus one unit of rounding: at 0.01 pixels per
    // unit that is 101 units.
    EXPECT_NEAR(now.x, under.x, 1.0 / g_view_scale.sx + 1);
    EXPECT_NEAR(now.y, under.y, 1.0 / g_view_scale.sy + 1);
    EXPECT_EQ(g_view_drag, 0);
}

TEST_F(ViewToolsTest, LivePanFollowsTheMouseWhileDragging) {
    // Sets the bit for dragging the view in real time and leaves the other view flags as they are.
    // The checks in this test are not fatal, so the line clearing the bit at the end is reached
    // even when one fails.
    g_app_settings.set(settings_field::view_flags,
                       uint8_t(g_app_settings.get(settings_field::view_flags) | 0x40));
    const lPOINT centre = g_view_window.centre;
    mouse(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(g_view_drag, 2 | 4 | 8);
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor) << "the hand";
    mouse(QEvent::MouseMove, QPoint(430, 300), Qt::NoButton, Qt::LeftButton);
    // Dragging to the right pulls the board along, so the centre of the view moves to smaller x.
    EXPECT_LT(g_view_window.centre.x, centre.x) << "the view moved before the release";
    mouse(QEvent::MouseButtonRelease, QPoint(430, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(g_view_drag, 0);
    // The 30 pixels of the drag become 30 / sx database units, with two pixels allowed: at 0.01
    // pixels per unit the centre moves 3000 units, give or take 200.
    EXPECT_NEAR(centre.x - g_view_window.centre.x, 30 / g_view_scale.sx, 2 / g_view_scale.sx);
    g_app_settings.set(settings_field::view_flags,
                       uint8_t(g_app_settings.get(settings_field::view_flags) & ~0x40));
}

TEST_F(ViewToolsTest, ButtonsWithCtrlShiftZoomAndTheMiddleButtonCentres) {
    const double zoom = g_view_window.zoom;
    mouse(QEvent::MouseButtonPress, QPoint(300, 250), Qt::LeftButton, Qt::LeftButton,
          Qt::ControlModifier | Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, QPoint(300, 250), Qt::LeftButton, Qt::NoButton,
          Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(g_view_window.zoom, zoom * 1.39, zoom * 0.01);
    // No release is sent for the right button, so the zoom out has to happen on the press. It
    // undoes the zoom in above and returns to the starting zoom.
    mouse(QEvent::MouseButtonPress, QPoint(300, 250), Qt::RightButton, Qt::RightButton,
          Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(g_view_window.zoom, zoom, zoom * 0.01);
    // Taken after both zooms, since the pixel's database point depends on the zoom in force at the
    // click.
    const lPOINT target = pixel_to_db(200, 150);
    mouse(QEvent::MouseButtonPress, QPoint(200, 150), Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(g_view_window.centre, target);
    EXPECT_NEAR(g_view_window.zoom, zoom, zoom * 0.01);
}

TEST_F(ViewToolsTest, EscResumesTheToolTheZoomToolSuspended) {
    send_frame_command(32824); // 3-point arc
    ASSERT_EQ(g_active_tool.command, 32824u);
    // Puts the arc tool in the middle of its work without picking a point, so that the test can
    // tell a resumed tool from one started again at step 0.
    g_active_tool.step = 1;
    key(Qt::Key_Z);
    EXPECT_EQ(g_active_tool.command, 1336u);
    EXPECT_EQ(g_pending_tool.command, 32824u);
    key(Qt::Key_Escape);
    // The whole state is compared, not just the command: the step must survive the suspension, and
    // the prompt must be the one for that step.
    EXPECT_EQ(g_active_tool, (TOOL_STATE{32824, 1, 3}));
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick second arc point");
}

TEST_F(ViewToolsTest, TheWheelKeepsThePointUnderThePointer) {
    const QPointF at(320, 240);
    const lPOINT before = pixel_to_db(320, 240);
    const double zoom = g_view_window.zoom;
    // An angle delta of 120 is one notch of a usual wheel in Qt, and a positive one turns away
    // from the user.
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_GT(g_view_window.zoom, zoom);
    const lPOINT after = pixel_to_db(320, 240);
    // One pixel is less than a database unit's worth of rounding at this scale.
    EXPECT_LE(std::abs(after.x - before.x), std::max(1, int(std::ceil(1 / g_view_scale.sx))));
    EXPECT_LE(std::abs(after.y - before.y), std::max(1, int(std::ceil(1 / g_view_scale.sy))));
}

TEST_F(ViewToolsTest, TabArrowsTabSelectsInsideTheKeyboardFrame) {
    key(Qt::Key_S);
    ASSERT_EQ(g_active_tool.command, 32814u);
    set_cursor(pixel_to_db(300, 400).x, pixel_to_db(300, 400).y);
    // The corners are read back from the crosshair, so the engine later gets the positions the
    // keyboard frame really had.
    const lPOINT anchor = view_cursor();
    key(Qt::Key_Tab);
    ASSERT_TRUE(g_edit_tracker.rubber.shown);
    // Steps both right and up, because a frame needs width as well as height to hold anything.
    for (int i = 0; i < 12; ++i) {
        key(Qt::Key_Right);
        key(Qt::Key_Up);
    }
    const lPOINT corner = view_cursor();
    ASSERT_NE(corner, anchor);
    key(Qt::Key_Tab);
    EXPECT_FALSE(g_edit_tracker.rubber.shown);
    // Read before the selection is cleared for the engine's own run over the same corners.
    const int by_tool = count_selected_elements();
    ASSERT_GT(by_tool, 0);
    select_global(-1);
    END_PTS frame(std::min(anchor.x, corner.x), std::min(anchor.y, corner.y),
                  std::max(anchor.x, corner.x), std::max(anchor.y, corner.y));
    EXPECT_EQ(select_by_frame(0, operation_layer_set(), &frame, 0, true), by_tool);
}

TEST_F(ViewToolsTest, CtrlShiftDigitsThenReleaseMakeTheTypedLayerCurrent) {
    // The digits build the number as they are typed: 1, then 1 * 10 + 0 = 10. Their releases are
    // not needed.
    key_event(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    key_event(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(g_typed_layer, 10);
    // Letting go of Ctrl while Shift is still held is what ends the typing: the number becomes the
    // current layer and the typed value returns to 0, ready for the next one.
    key_event(QEvent::KeyRelease, Qt::Key_Control, Qt::ShiftModifier);
    EXPECT_EQ(g_typed_layer, 0);
    EXPECT_EQ(g_db_services.current_layer(), 10);
}

TEST_F(ViewToolsTest, ZoomOnFrameFromTheMenuShowsTheFrame) {
    const lRECT r = g_view_box;
    // The frame runs from a quarter to a third of the view each way, a twelfth of its size: in a
    // view 1200 units wide it spans 300 to 400. Fitting it should zoom by far more than the factor
    // of 2 asked for below.
    const lRECT frame(r.xmin + (r.xmax - r.xmin) / 4, r.ymin + (r.ymax - r.ymin) / 4,
                      r.xmin + (r.xmax - r.xmin) / 3, r.ymin + (r.ymax - r.ymin) / 3);
    ASSERT_TRUE(set_frame_rect(frame));
    const double zoom = g_view_window.zoom;
    run_menu_item(32810);
    EXPECT_GT(g_view_window.zoom, zoom * 2);
    EXPECT_TRUE(g_view_box.contains(lPOINT(frame.xmin, frame.ymin)));
    EXPECT_TRUE(g_view_box.contains(lPOINT(frame.xmax, frame.ymax)));
}

TEST_F(ViewToolsTest, SpaceStopsTheCrosshairFollowingTheMouse) {
    key(Qt::Key_Space);
    EXPECT_FALSE(g_crosshair_follows_mouse);
    const lPOINT before = view_cursor();
    // Two moves to places far apart, so the crosshair cannot seem to stay merely because the mouse
    // was already where it stood.
    mouse(QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseMove, QPoint(600, 400), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view_cursor(), before);
    key(Qt::Key_Space);
    EXPECT_TRUE(g_crosshair_follows_mouse);
    mouse(QEvent::MouseMove, QPoint(600, 400), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view_cursor(), pixel_to_db(600, 400));
}

TEST_F(ViewToolsTest, BreakUsingLineWaitsForTheLinesEndAndEscChangesNothing) {
    send_frame_command(34094); // Break Using Line
    ASSERT_EQ(g_active_tool.command, 34094u);
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick start of segment");
    mouse(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick end of segment");
    key(Qt::Key_Escape);
    // Esc comes after the first of the two picks, so the count must still be the one noted when
    // the board was opened.
    EXPECT_EQ(ELEMENT_TABLES[0].count_elements(), total);
}

TEST_F(ViewToolsTest, WheelNotchesScrollLinesAndPagesWithTheBarsShown) {
    // Drag View In Real Time off: the thumb moves the view when it is let go.
    g_app_settings.set(settings_field::view_flags,
                       uint8_t(g_app_settings.get(settings_field::view_flags) & ~0x40));
    run_menu_item(33178);
    QApplication::processEvents();
    // The idle pass is run by hand, with events handled before and after it, so that the bars are
    // settled before they are examined.
    app->OnIdle();
    QApplication::processEvents();
    ASSERT_TRUE(g_scroll_bars_shown);
    // Zoomed in, the board is several pages high.
    for (int i = 0; i < 5; ++i)
        zoom_step(true, nullptr, 2);
    // Paints at once instead of waiting for the event loop, so the bar is read after the zoomed
    // view has been drawn.
    view->repaint();
    QScrollBar* bar = view->scroll_bar(1);
    ASSERT_TRUE(bar->isVisible());
    const int page = bar->pageStep();
    ASSERT_GT(page, 100);
    // Returns how far the slider went up, so scrolling towards the top gives a positive number. It
    // reads the slider's position rather than the view's centre, which is checked separately.
    auto wheel = [&](int delta) {
        const int before = bar->sliderPosition();
        const QPointF at(300, 200);
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
        QApplication::processEvents();
        return before - bar->sliderPosition();
    };
    const double zoom = g_view_window.zoom;
    const int centre_y = g_view_window.centre.y;
    // For a page of 500, a delta of 240 should move the slider by 50 and the 360 below by 450,
    // each within one step of rounding.
    EXPECT_NEAR(wheel(240), std::lround(page * 0.1), 1) << "two notches scroll a line";
    EXPECT_NEAR(wheel(360), std::lround(page * 0.9), 1) << "three scroll a page";
    EXPECT_EQ(g_view_window.zoom, zoom) << "the wheel scrolls instead of zooming";
    // The slider's position and database y run in opposite directions: scrolling up lowers the one
    // and raises the other.
    EXPECT_GT(g_view_window.centre.y, centre_y)
        << "up the bar is up the board " << g_view_window.centre.y << " " << centre_y;

    // Dragging the thumb with live tracking off moves the view on release only.
    ASSERT_FALSE(g_app_settings.get(settings_field::view_flags) & 0x40);
    const lPOINT centre = g_view_window.centre;
    // Marks the thumb as held, as a mouse press would, so that the new position counts as a drag
    // in progress until it is let go.
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->sliderPosition() + page / 2);
    QApplication::processEvents();
    EXPECT_EQ(g_view_window.centre, centre);
    const int dragged = bar->sliderPosition();
    bar->setSliderDown(false);
    QApplication::processEvents();
    // The thumb went half a page down the bar, so on release the centre must move to a smaller y.
    EXPECT_LT(g_view_window.centre.y, centre.y)
        << dragged << " " << bar->sliderPosition() << " " << bar->maximum();

    run_menu_item(33178);
    QApplication::processEvents();
    app->OnIdle();
    QApplication::processEvents();
    EXPECT_FALSE(g_scroll_bars_shown);
}

TEST_F(ViewToolsTest, SelectionOptionsStoreOnOkAndRefuseAnUnknownDcode) {
    g_selection_state.current_dcode_index();
    const int dcode = g_selection_state.dcode();
    ASSERT_GT(dcode, 0);
    // Any error box closes as soon as it shows.
    QTimer closer;
    // A modal box runs an event loop of its own and holds its caller until it closes. The timer
    // still fires inside that loop, so a box shown by a refused OK cannot stall the test.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);
    bool stayed_open = false;
    // The driver works the dialog in the user's place while the menu item runs. It captures locals
    // by reference, so it has to be taken out again before they go out of scope.
    g_modal_driver = [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Selection and Alignment Options");
        d.findChild<QLineEdit*>()->setText("D99999");
        QList<QAbstractButton*> buttons = d.findChildren<QAbstractButton*>();
        for (QAbstractButton* b : buttons)
            if (b->text() == "&Outside frame" || b->text() == "Align to &endpoints only")
                b->setChecked(true);
        d.accept();
        stayed_open = d.result() != QDialog::Accepted && !d.isHidden() == d.isVisible();
        EXPECT_NE(d.result(), QDialog::Accepted) << "an unknown D code keeps the dialog open";
        // The buttons were already changed when OK was refused, so this shows that the D code is
        // checked before any of the options is stored.
        EXPECT_EQ(g_select_inside, 1) << "nothing stored";
        // The D code that was current before goes back in, so the second OK is accepted and the D
        // code is the same after it.
        d.findChild<QLineEdit*>()->setText(QString("D%1").arg(dcode));
        d.accept();
    };
    run_menu_item(32996);
    g_modal_driver = nullptr;
    (void)stayed_open;
    EXPECT_EQ(g_select_inside, 0);
    EXPECT_TRUE(pick_ends_only());
    EXPECT_EQ(g_selection_state.dcode(), dcode);
    // Both options outlive this test and change what frames and picks select, so they are put back
    // by hand.
    g_select_inside = 1;
    g_app_settings.set(settings_field::pick_flags,
                       uint8_t(g_app_settings.get(settings_field::pick_flags) & ~0x02));
}

TEST_F(ViewToolsTest, EveryToolCursorHasItsImage) {
    for_each_tool([](const TOOL_ROW& row) {
        // A cursor number of 0 means that the tool has no cursor for that modifier, so there is no
        // image to ask for.
        for (int id : {int(row.cursor), int(row.shift_cursor), int(row.ctrl_cursor)}) {
            if (id == 0)
                continue;
            EXPECT_GE(view_cursor_hot_spot(id).x(), 0) << id;
            EXPECT_FALSE(view_cursor_shape(id).pixmap().isNull()) << id;
        }
    });
    // Checked by itself, since the loop covers only the cursors named in the tool rows.
    EXPECT_FALSE(view_cursor_shape(543).pixmap().isNull()) << "the hand of panning";
}

// Esc pressed while the whole hellboard job is drawn abandons the drawing; the next paint draws
// everything.
class HellboardViewTest : public RealAppEnv {};

TEST_F(HellboardViewTest, EscAbandonsARedrawAndTheNextOneIsComplete) {
    start({QUILLON_TESTDATA_DIR "/gerbv/example/hellboard"});
    ASSERT_FALSE(HasFatalFailure());
    CTarnView* view = CTarnView::current();
    ASSERT_NE(view, nullptr);
    // The drawing has to be long enough for the waiting Esc to be noticed before it ends, hence a
    // job with many elements.
    ASSERT_GT(ELEMENT_TABLES[0].count_elements(), 1000);
    g_view_dirty = 1;
    // Allocated with new because postEvent takes ownership and the queue deletes the event once
    // delivered. Posting leaves the key waiting, so it is the drawing itself that must find it; a
    // sent event would be over before the drawing began.
    QKeyEvent* esc = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::postEvent(view, esc);
    EXPECT_FALSE(view->refresh_layer_image()) << "the drawing was abandoned";
    // The view has to stay marked dirty after giving up, or the half-drawn picture would be taken
    // as finished and never redrawn.
    EXPECT_TRUE(g_view_dirty);
    // The Esc was used up by the first attempt, so this one runs to its end.
    ASSERT_TRUE(view->refresh_layer_image());
    EXPECT_FALSE(g_view_dirty);
    RgbFrame frame;
    ASSERT_TRUE(render_view(frame));
    // Compared with a separate full render, so anything left over from the abandoned drawing would
    // show as a difference.
    EXPECT_EQ(view->layer_image(), CTarnView::to_image(frame));
}

} // namespace
