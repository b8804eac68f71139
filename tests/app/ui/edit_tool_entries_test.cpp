// The view's edit tools through the program's window, on real files: the shave width typed with
// the view's X key while the Shave Pad Tool waits (the pad is cut that far in from its edge),
// Stretch Traces on the end of a real arc (that end goes to the click, the other stays), and the
// frame road of Edit Traces > Move Trace and Move Endpoint (a frame selects, a click marks, the
// next click moves what was framed by the marked offset). Each change is one Edit > Undo.

#include "tests/app/ui/job_element_texts.h"
#include "tests/app/ui/real_app_env.h"
#include "tests/app/ui/view_mouse_events.h"

#include "app/dialog_exchange.h"
#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"
#include "view/EDIT_TRACKER.h"
#include "view/RenderState.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/tool_state.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string k_arcs_file =
    QUILLON_TESTDATA_DIR "/gerbv/test/inputs/test-circular-interpolation-1.gbx";

using SEGMENT = std::array<int32_t, 4>;

// Puts a trace into a std::array because the array compares element by element, which a multiset
// needs for ordering. The direction counts: a trace from A to B and one from B to A give different
// segments.
SEGMENT segment_of(const END_PTS& s) {
    return {s.p1.x, s.p1.y, s.p2.x, s.p2.y};
}

// Reads both element tables, so a trace counts the same whether it is selected (table 1) or not
// (table 0). The multiset keeps duplicates, so two traces lying on each other count as two.
std::multiset<SEGMENT> layer_traces(int layer) {
    std::multiset<SEGMENT> out;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->kind == KIND_TRACE)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.insert(segment_of(static_cast<TRACE_ITEM*>(i)->seg));
    return out;
}

// The first operand is made a double before the subtraction, so coordinates far apart cannot
// overflow an integer difference.
double distance(lPOINT a, lPOINT b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

class EditToolEntriesTest : public RealAppEnv {
protected:
    // These globals outlive a test, and a failed ASSERT can leave one in the middle of a tool. The
    // modal driver matters most: it may hold references to locals of a test body that has already
    // returned. All are reset before the base class tears the program down.
    void TearDown() override {
        g_modal_driver = nullptr;
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        g_edit_tracker = EDIT_TRACKER();
        RealAppEnv::TearDown();
    }

    // Opens a copy of a board folder or file and takes the view's focus.
    void open(const std::string& source) {
        // The source is a folder for one board and a single file for the arcs. The recursive
        // option brings a folder's subfolders along and makes no difference for a file.
        const std::string copy = folder.file(fs::path(source).filename().string());
        fs::copy(source, copy, fs::copy_options::recursive);
        start({copy});
        // A failed ASSERT leaves only this function, not the test that called it, so each test
        // checks HasFatalFailure() straight after open().
        ASSERT_FALSE(HasFatalFailure());
        view = focus_current_view();
        ASSERT_NE(view, nullptr);
        ASSERT_GT(ELEMENT_TABLES[0].count_elements(), 0);
        // The undo list must start empty here: undo_restores() takes any step still left after one
        // Undo as a second step of the change under test.
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        // With snapping on, the crosshair could go to a grid point instead of the exact database
        // point a test asks for.
        g_screen_grid.snapping = false;
    }

    QPoint pixel_of(lPOINT p) const {
        const lPOINT px = db_to_screen(p.x, p.y);
        return QPoint(px.x, px.y);
    }
    // The 20 pixel border leaves room for what tests do around a point, such as a selection frame
    // drawn 8 pixels outside a trace's ends.
    bool visible(lPOINT p) const {
        const QPoint px = pixel_of(p);
        return px.x() > 20 && px.y() > 20 && px.x() < view->width() - 20 &&
               px.y() < view->height() - 20;
    }
    // Passing the same point twice gives a square around it with sides of twice the margin. Pixel
    // positions worked out before this call no longer hold afterwards.
    void zoom_around(lPOINT a, lPOINT b, int32_t margin) {
        zoom_to_rect(lRECT(std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin,
                           std::max(a.x, b.x) + margin, std::max(a.y, b.y) + margin),
                     0, true);
        QApplication::processEvents();
    }

    // A left click of the view with the crosshair put at the database point.
    void click_at(lPOINT p) {
        const QPoint at = pixel_of(p);
        send_mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        // A mouse event carries whole pixels only, so the exact point is put back after the move
        // and again after the press. A crosshair derived from the pixel of one event then does not
        // carry over into the next.
        set_cursor(p.x, p.y);
        send_mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        set_cursor(p.x, p.y);
        send_mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }

    // The dialog a key opens is driven and closed before this returns, so g_modal_driver has to be
    // set before the call.
    void key(Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QKeySequence(k).toString());
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        QApplication::processEvents();
    }

    // Expects the change under test to be the only step recorded since open(). The selection is
    // dropped before comparing because `before` was taken with nothing selected, and the last
    // check counts on deselect_all() recording no step of its own.
    void undo_restores(const std::vector<std::string>& before) {
        ASSERT_TRUE(undo_available()) << "the change left no undo step";
        run_menu_item(57643); // Edit > Undo
        deselect_all();
        EXPECT_TRUE(same_elements(job_element_texts(), before)) << "one Undo restores the job";
        EXPECT_FALSE(undo_available()) << "the change was more than one undo step";
    }

    // Set by open(); visible(), click_at() and key() use it without a check.
    CTarnView* view = nullptr;
};

TEST_F(EditToolEntriesTest, ShaveWidthTypedWithXCutsThatFarIntoThePad) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    // A round pad in view on an operation layer.
    int layer = 0;
    lPOINT pad;
    int32_t radius = 0;
    // Layer 0 stands for "not found yet", and every loop stops once it changes. The slot is tested
    // before it indexes the D-code table. An aperture over 2000 units gives a radius of at least
    // 1000, so the quarter typed later is at least 250 units against a tolerance of 20.
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer && !layer; ++l) {
        if (!operation_layer_set().contains(l))
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s && !layer; s = s->next)
            for (REGION* r = s->first; r && !layer; r = r->next)
                if (r->is_leaf() && r->kind == KIND_PAD && r->slot >= 0 &&
                    g_dcode_table.entries[r->slot].aperture.shape == k_shape_circle &&
                    g_dcode_table.entries[r->slot].aperture.x > 2000)
                    for (ITEM_LINK* i = r->first_item(); i && !layer; i = i->next)
                        if (visible(static_cast<PAD_ITEM*>(i)->pos)) {
                            pad = static_cast<PAD_ITEM*>(i)->pos;
                            radius = int32_t(g_dcode_table.entries[r->slot].aperture.x / 2);
                            layer = l;
                        }
    }
    ASSERT_GT(layer, 0) << "no round pad in view";
    // The window rectangle is 16 radii across and the pad 2, so the pad fills about an eighth of
    // it and a pixel covers a small part of the pad.
    zoom_around(pad, pad, 8 * radius);
    const std::vector<std::string> before = job_element_texts();
    run_menu_item(33765); // Edit > Shave Pads > Shave Pad Tool
    ASSERT_EQ(g_active_tool.command, 33765u);
    click_at(pad);
    ASSERT_EQ(g_active_tool.step, 1u) << g_status_text.GetString();

    // The crosshair half way in from the right edge; X asks the width, starting from the width
    // the tool would cut there, and a quarter of the radius is typed.
    const lPOINT crosshair(pad.x + radius / 2, pad.y);
    set_cursor(crosshair.x, crosshair.y);
    // Differs on purpose from the width offered at the crosshair: for a radius of 1000 the dialog
    // offers 500 and 250 is typed, so a cut at the crosshair's depth would fail the check below.
    const int32_t width = radius / 4;
    std::string caption, start_text;
    g_modal_driver = [&](QDialog& dialog) {
        caption = dialog.windowTitle().toStdString();
        QLineEdit* edit = dialog.findChild<QLineEdit*>();
        // A failed ASSERT leaves only the lambda, with the dialog not accepted; the checks after
        // the key press still run.
        ASSERT_NE(edit, nullptr);
        start_text = edit->text().toStdString();
        edit->setText(QString::fromUtf8(db_length_text(width).GetString()));
        dialog.accept();
    };
    key(Qt::Key_X);
    // The driver refers to locals of this test, so it must not stay set after they are needed.
    g_modal_driver = nullptr;
    EXPECT_EQ(caption, "Enter shave width");
    // The width at the crosshair: from the right edge to the crosshair (within the outline's
    // rounding and the text's decimals).
    const double start_width = std::atof(db_length_text(radius - radius / 2).GetString());
    EXPECT_NEAR(std::atof(start_text.c_str()), start_width, start_width / 50) << start_text;
    EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
    EXPECT_EQ(g_active_tool.step, 0u) << "the tool waits for the next pad";

    // The scratch piece runs from beyond the edge to `width` inside it.
    bool found = false;
    // Two percent of the radius, but never under 2 units. For a radius of 5000 that is 100, while
    // the offered width would put the piece's inner edge 1250 away from the expected place.
    const int32_t tolerance = std::max(2, radius / 50);
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf() && r->kind == KIND_POLYGON && s->is_scratch())
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    // With a radius of 1000 and a width of 250, the box must begin near pad.x +
                    // 750 and reach at least pad.x + 1000.
                    const lRECT box = static_cast<POLY_ITEM*>(i)->group.outline()->box;
                    if (std::abs(box.xmin - (pad.x + radius - width)) <= tolerance &&
                        box.xmax >= pad.x + radius)
                        found = true;
                }
    EXPECT_TRUE(found) << "no scratch piece " << width << " deep at the right edge";
    undo_restores(before);
}

TEST_F(EditToolEntriesTest, StretchTracesOnAnArcEndMovesThatEndAndKeepsTheOther) {
    open(k_arcs_file);
    ASSERT_FALSE(HasFatalFailure());
    // An arc end of the file that no other arc shares (a half circle may be kept as two quarter
    // arcs: their common point would be ambiguous).
    std::vector<std::pair<int, lARC>> arcs;
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->kind == KIND_ARC)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        arcs.emplace_back(l, static_cast<ARC_ITEM*>(i)->arc);
    // Compares with the arcs of all layers, not just the arc's own, so a point that passes is free
    // in the whole file. The full list must be collected first.
    const auto shared = [&](size_t k, lPOINT p) {
        for (size_t j = 0; j < arcs.size(); ++j)
            if (j != k && (arcs[j].second.start_abs() == p || arcs[j].second.end_abs() == p))
                return true;
        return false;
    };
    int layer = 0;
    lARC arc;
    lPOINT moved_end, kept_end;
    for (size_t k = 0; k < arcs.size() && !layer; ++k)
        for (const bool at_end : {true, false}) {
            const lARC& a = arcs[k].second;
            const lPOINT p = at_end ? a.end_abs() : a.start_abs();
            // The inner loop does not stop by itself, so the layer test keeps the start point from
            // replacing an end point already chosen.
            if (layer || shared(k, p))
                continue;
            layer = arcs[k].first;
            arc = a;
            moved_end = p;
            kept_end = at_end ? a.start_abs() : a.end_abs();
        }
    ASSERT_GT(layer, 0) << "the file has no arc with a free end";
    g_selection_state.set_current_layer(layer, false);
    // A half circle bulges up to one radius beyond the box of its ends, so that is the margin. The
    // target a quarter radius to the right stays inside it too.
    zoom_around(moved_end, kept_end, int32_t(arc.radius));
    const std::vector<std::string> before = job_element_texts();

    run_menu_item(33031); // Edit > Stretch Traces
    ASSERT_EQ(g_active_tool.command, 33031u);
    click_at(moved_end);
    ASSERT_EQ(g_edit_tracker.mode, 22) << "an arc end picked: " << g_last_error_text.GetString();
    const lPOINT to(moved_end.x + int32_t(arc.radius / 4), moved_end.y);
    ASSERT_TRUE(visible(to));
    click_at(to);
    EXPECT_EQ(g_edit_tracker.mode, 0);
    int old = 0, stretched = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->kind == KIND_ARC)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lARC& a = static_cast<ARC_ITEM*>(i)->arc;
                        old += a.same_as(arc) ? 1 : 0;
                        // The new arc may be stored in either direction, so the kept point is
                        // looked for at both ends and the opposite end is compared with the click.
                        const bool keeps = a.start_abs() == kept_end || a.end_abs() == kept_end;
                        const lPOINT other =
                            a.start_abs() == kept_end ? a.end_abs() : a.start_abs();
                        // Dividing by the view scale turns 3 pixels into database units; at a
                        // scale of 0.01 that is 300 units.
                        if (keeps && distance(other, to) <= 3 / g_view_scale.sx)
                            ++stretched;
                    }
    EXPECT_EQ(old, 0) << "the arc was replaced";
    EXPECT_EQ(stretched, 1) << "the picked end goes to the click, the other stays";
    undo_restores(before);
}

// Move Trace (33450) and Move Endpoint (33451) after a frame: what the frame holds moves by the
// offset from the marked point to the next click.
class EditTraceFrameTest : public EditToolEntriesTest,
                           public ::testing::WithParamInterface<unsigned> {};

TEST_P(EditTraceFrameTest, FramedTracesMoveByTheMarkedOffset) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    // A short trace in view whose frame is small.
    int layer = 0;
    END_PTS trace;
    const LAYER_CHOOSER_BASE layers = operation_layer_set();
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer && !layer; ++l) {
        if (!layers.contains(l))
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s && !layer; s = s->next)
            for (REGION* r = s->first; r && !layer; r = r->next)
                if (r->is_leaf() && r->kind == KIND_TRACE)
                    for (ITEM_LINK* i = r->first_item(); i && !layer; i = i->next) {
                        const END_PTS seg = static_cast<TRACE_ITEM*>(i)->seg;
                        const QPoint a = pixel_of(seg.p1), b = pixel_of(seg.p2);
                        const double px = std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
                        // The length is measured in pixels at the zoom the board opened with. At
                        // 20 pixels or more the ends are well apart, and at 80 or less the frame
                        // is at most 96 pixels on a side and catches few other elements.
                        if (px >= 20 && px <= 80 && visible(seg.p1) && visible(seg.p2)) {
                            trace = seg;
                            layer = l;
                        }
                    }
    }
    ASSERT_GT(layer, 0) << "no short trace in view";
    const std::vector<std::string> before = job_element_texts();
    const std::multiset<SEGMENT> traces = layer_traces(layer);

    run_menu_item(GetParam());
    ASSERT_EQ(g_active_tool.command, GetParam());
    const QPoint a = pixel_of(trace.p1), b = pixel_of(trace.p2);
    // The corners are sorted in pixels, since the trace may run in any direction. Ends at (100,50)
    // and (140,50) give a frame from (92,42) to (148,58). Both ends lie inside, which is why Move
    // Endpoint is expected to move the whole trace just as Move Trace does.
    const QPoint low(std::min(a.x(), b.x()) - 8, std::min(a.y(), b.y()) - 8);
    const QPoint high(std::max(a.x(), b.x()) + 8, std::max(a.y(), b.y()) + 8);
    send_drag(view, low, high);
    ASSERT_EQ(g_active_tool.step, 2u) << "the frame selected nothing";
    ASSERT_GT(ELEMENT_TABLES[1].count_elements(), 0);
    click_at(trace.p1);
    EXPECT_EQ(g_active_tool.step, 3u);
    EXPECT_TRUE(g_view_overlays.mark_shown);
    // The two distances differ, so an exchange of x and y would show.
    const lPOINT to(trace.p1.x + 40000, trace.p1.y + 25000);
    click_at(to);
    EXPECT_EQ(g_active_tool.step, 0u);
    EXPECT_FALSE(g_view_overlays.mark_shown);
    // The offset really applied may differ from the one asked for, as both clicks pass through
    // whole pixels. It is first held to within 4 pixels of the request, then used as it is, so the
    // moved trace can be compared exactly.
    const lPOINT offset = transform_offset;
    EXPECT_LE(std::hypot(offset.x - 40000.0, offset.y - 25000.0), 4 / g_view_scale.sx);
    const std::multiset<SEGMENT> after = layer_traces(layer);
    EXPECT_EQ(after.count(segment_of(END_PTS(trace.p1 + offset, trace.p2 + offset))), 1u)
        << "the framed trace moved whole";
    // The count before is at least 1, because the trace was taken from this layer, so the unsigned
    // subtraction cannot wrap.
    EXPECT_EQ(after.count(segment_of(trace)), traces.count(segment_of(trace)) - 1);
    deselect_all();
    undo_restores(before);
}

INSTANTIATE_TEST_SUITE_P(EditTraces, EditTraceFrameTest, ::testing::Values(33450u, 33451u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             // The returned text becomes the last part of the test's name, where
                             // GoogleTest accepts only letters, digits and underscores and wants
                             // each name to be unique.
                             return info.param == 33450u ? "MoveTrace" : "MoveEndpoint";
                         });

} // namespace
