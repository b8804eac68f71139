// The view's edit tools on a copy of a real board opened through the program, each started from
// its menu row and driven with mouse events on the view: Stretch Traces by a click on a trace
// end and by a frame (mark, then the move), Align to a picked element, the click of Break Traces
// And Clip Polygons (Ctrl+B), Break Using Line, the Shave Pad Tool and the Move Layer Tool. Each
// change is one undo step: one Edit > Undo gives back the job element for element.

#include "tests/app/ui/job_element_texts.h"
#include "tests/app/ui/real_app_env.h"
#include "tests/app/ui/view_mouse_events.h"

#include "app/dialogs/CAlignSelDlg.h"
#include "app/mouse_tool_rows.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"
#include "view/EDIT_TRACKER.h"
#include "view/RenderState.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_align.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/ui/CTarnView.h"
#include "view/view_keys.h"
#include "view/view_window_ops.h"

#include <QDialog>
#include <QKeyEvent>
#include <QRadioButton>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using SEGMENT = std::array<int32_t, 4>;

SEGMENT segment_of(const END_PTS& s) {
    return {s.p1.x, s.p1.y, s.p2.x, s.p2.y};
}

// Every trace of a layer (both tables) by its ends.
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

std::multiset<SEGMENT> only_in(const std::multiset<SEGMENT>& a, const std::multiset<SEGMENT>& b) {
    std::multiset<SEGMENT> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

double length_of(const END_PTS& s) {
    return std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
}

class ViewEditToolsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        const std::string board = folder.file("board");
        fs::copy(k_real_app_board, board, fs::copy_options::recursive);
        start({board});
        if (HasFatalFailure())
            return;
        view = focus_current_view();
        ASSERT_NE(view, nullptr);
        ASSERT_GT(ELEMENT_TABLES[0].count_elements(), 100);
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        g_screen_grid.snapping = false;
    }
    void TearDown() override {
        g_modal_driver = nullptr;
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        g_edit_tracker = EDIT_TRACKER();
        RealAppEnv::TearDown();
    }

    // The view's pixel of a database point.
    QPoint pixel_of(lPOINT p) const {
        const lPOINT px = db_to_screen(p.x, p.y);
        return QPoint(px.x, px.y);
    }
    bool visible(lPOINT p) const {
        const QPoint px = pixel_of(p);
        return px.x() > 20 && px.y() > 20 && px.x() < view->width() - 20 &&
               px.y() < view->height() - 20;
    }

    // A left click of the view at the database point: the crosshair is put there, as the mouse
    // would put it at that pixel.
    void click_at(lPOINT p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPoint at = pixel_of(p);
        send_mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, mods);
        set_cursor(p.x, p.y);
        send_mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        set_cursor(p.x, p.y);
        send_mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
        QApplication::processEvents();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(view, &release);
        QApplication::processEvents();
    }

    // One Edit > Undo gives the job back element for element (the elements come back selected,
    // as Undo brings them; the selection is emptied before comparing).
    void undo_restores(const std::vector<std::string>& before) {
        ASSERT_TRUE(undo_available()) << "the change left no undo step";
        run_menu_item(57643); // Edit > Undo
        deselect_all();
        EXPECT_TRUE(same_elements(job_element_texts(), before)) << "one Undo restores the job";
        EXPECT_FALSE(undo_available()) << "the change was more than one undo step";
    }

    // The longest straight trace of an operation layer whose two ends and middle are in view,
    // at least `min_pixels` long on the screen; its layer in *layer.
    END_PTS visible_trace(int* layer, double min_pixels) {
        const LAYER_CHOOSER_BASE layers = operation_layer_set();
        END_PTS best;
        double best_len = 0;
        for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l) {
            if (!layers.contains(l))
                continue;
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->is_leaf() && r->kind == KIND_TRACE)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const END_PTS seg = static_cast<TRACE_ITEM*>(i)->seg;
                            const QPoint a = pixel_of(seg.p1), b = pixel_of(seg.p2);
                            const double px = std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
                            if (px < min_pixels || !visible(seg.p1) || !visible(seg.p2))
                                continue;
                            if (length_of(seg) > best_len) {
                                best_len = length_of(seg);
                                best = seg;
                                *layer = l;
                            }
                        }
        }
        return best;
    }

    // The first pad of a layer whose position is in view and differs from `not_at`.
    bool visible_pad(int layer, lPOINT* at, int32_t* slot, lPOINT not_at = lPOINT(INT32_MIN, 0)) {
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        if (visible(p) && p != not_at) {
                            *at = p;
                            *slot = r->slot;
                            return true;
                        }
                    }
        return false;
    }

    CTarnView* view = nullptr;
};

TEST_F(ViewEditToolsTest, StretchTracesMovesTheNearerEndToTheSecondClick) {
    int layer = 0;
    const END_PTS trace = visible_trace(&layer, 120);
    ASSERT_GT(layer, 0) << "no trace in view";
    const std::vector<std::string> before = job_element_texts();
    const std::multiset<SEGMENT> traces = layer_traces(layer);
    run_menu_item(33031); // Edit > Stretch Traces
    ASSERT_EQ(g_active_tool.command, 33031u);
    // A click a tenth of the way from the second end picks the trace by that end.
    const lPOINT near_end(trace.p2.x + (trace.p1.x - trace.p2.x) / 10,
                          trace.p2.y + (trace.p1.y - trace.p2.y) / 10);
    click_at(near_end);
    ASSERT_EQ(g_edit_tracker.mode, 20) << g_last_error_text.GetString();
    EXPECT_EQ(g_active_tool.step, 1u);
    const lPOINT to(trace.p2.x + 50000, trace.p2.y - 30000);
    ASSERT_TRUE(visible(to));
    click_at(to);
    EXPECT_EQ(g_active_tool.step, 0u);
    const std::multiset<SEGMENT> after = layer_traces(layer);
    EXPECT_EQ(only_in(traces, after), (std::multiset<SEGMENT>{segment_of(trace)}));
    const std::multiset<SEGMENT> added = only_in(after, traces);
    ASSERT_EQ(added.size(), 1u);
    const SEGMENT moved = *added.begin();
    EXPECT_EQ(lPOINT(moved[0], moved[1]), trace.p1) << "the first end stays";
    EXPECT_LE(std::hypot(double(moved[2]) - to.x, double(moved[3]) - to.y), 3 / g_view_scale.sx)
        << "the second end goes to the click";
    undo_restores(before);
}

TEST_F(ViewEditToolsTest, StretchTracesFrameStretchesTheEndsInsideByTheMarkedMove) {
    int layer = 0;
    const END_PTS trace = visible_trace(&layer, 150);
    ASSERT_GT(layer, 0);
    const std::vector<std::string> before = job_element_texts();
    run_menu_item(33031);
    // A frame of 40 x 40 pixels around the second end only.
    const QPoint end = pixel_of(trace.p2);
    send_drag(view, end - QPoint(20, 20), end + QPoint(20, 20));
    ASSERT_EQ(g_active_tool.step, 2u) << "the frame selected nothing";
    ASSERT_GT(ELEMENT_TABLES[1].count_elements(), 0);
    // The mark, then the point the mark goes to.
    const lPOINT mark(trace.p2.x, trace.p2.y);
    click_at(mark);
    EXPECT_EQ(g_active_tool.step, 3u);
    EXPECT_TRUE(g_view_overlays.mark_shown);
    const lPOINT to(mark.x + 40000, mark.y + 25000);
    click_at(to);
    EXPECT_EQ(g_active_tool.step, 0u);
    EXPECT_FALSE(g_view_overlays.mark_shown);
    // The move is from the mark to the crosshair of the last click (where its pixel is).
    const lPOINT offset = transform_offset;
    EXPECT_LE(std::hypot(offset.x - 40000.0, offset.y - 25000.0), 4 / g_view_scale.sx);
    EXPECT_NE(g_status_text.Find("moved"), -1) << g_status_text.GetString();
    const std::multiset<SEGMENT> after = layer_traces(layer);
    EXPECT_EQ(after.count(segment_of(END_PTS(trace.p1, trace.p2 + offset))), 1u)
        << "the end inside the frame moved, the other stayed";
    EXPECT_EQ(after.count(segment_of(trace)), 0u);
    undo_restores(before);
}

TEST_F(ViewEditToolsTest, AlignMovesTheSelectedPadsOntoThePickedPadInOneUndoStep) {
    // The pads of one layer in view are aligned left to one of them.
    int layer = g_selection_state.layer;
    lPOINT target;
    int32_t slot = 0;
    if (!visible_pad(layer, &target, &slot)) {
        for (layer = 1; layer <= ELEMENT_TABLES[0].highest_layer; ++layer)
            if (visible_pad(layer, &target, &slot))
                break;
    }
    ASSERT_LE(layer, ELEMENT_TABLES[0].highest_layer) << "no pad in view";
    g_selection_state.set_current_layer(layer, false);
    select_all(true);
    const std::vector<std::string> selected_before = job_element_texts();
    deselect_all();
    const std::vector<std::string> before = job_element_texts();
    select_all(true);
    g_modal_driver = [](QDialog& dialog) {
        auto* align = dynamic_cast<CAlignSelDlg*>(&dialog);
        ASSERT_NE(align, nullptr);
        align->mode_button(3)->setChecked(true); // Left
        dialog.accept();
    };
    run_menu_item(k_cmd_align_elements);
    g_modal_driver = nullptr;
    ASSERT_EQ(g_active_tool.command, k_cmd_align_elements);
    click_at(target);
    EXPECT_EQ(g_active_tool.command, 0u) << g_last_error_text.GetString();
    EXPECT_NE(g_status_text.Find("aligned"), -1) << g_status_text.GetString();
    EXPECT_EQ(g_status_text.Find("No elements"), -1) << g_status_text.GetString();
    EXPECT_NE(job_element_texts(), selected_before) << "nothing moved";
    deselect_all();
    undo_restores(before);
}

TEST_F(ViewEditToolsTest, AlignToAPickedTraceMovesTheSelectedTracesInOneUndoStep) {
    int layer = 0;
    const END_PTS trace = visible_trace(&layer, 120);
    ASSERT_GT(layer, 0);
    const std::vector<std::string> before = job_element_texts();
    select_all(true);
    const std::vector<std::string> selected_before = job_element_texts();
    g_modal_driver = [](QDialog& dialog) {
        auto* align = dynamic_cast<CAlignSelDlg*>(&dialog);
        ASSERT_NE(align, nullptr);
        align->mode_button(3)->setChecked(true); // Left
        dialog.accept();
    };
    run_menu_item(k_cmd_align_elements);
    g_modal_driver = nullptr;
    ASSERT_EQ(g_active_tool.command, k_cmd_align_elements);
    click_at(mid_point(trace.p1, trace.p2));
    EXPECT_EQ(g_active_tool.command, 0u) << g_last_error_text.GetString();
    EXPECT_EQ(g_status_text.Find("No elements"), -1) << g_status_text.GetString();
    EXPECT_NE(job_element_texts(), selected_before) << "nothing moved";
    deselect_all();
    undo_restores(before);
}

// Only the picked trace's layer selected, then the click on one of its traces: here the board
// outline, drawn with an aperture of no area. Such a trace has no aperture outline; it is
// aligned by its own line (the pick reported error 31 once, while with the whole board selected
// it took an element of another layer).
TEST_F(ViewEditToolsTest, AlignPicksASelectedTraceWhenOnlyItsLayerIsSelected) {
    int layer = 0;
    const END_PTS trace = visible_trace(&layer, 120);
    ASSERT_GT(layer, 0);
    const std::vector<std::string> before = job_element_texts();
    struct SCOPE_BACK {
        bool all = g_selection_state.all_layers();
        ~SCOPE_BACK() { g_selection_state.set_layer_scope(all); }
    } scope_back;
    g_selection_state.set_layer_scope(false); // the current layer only
    g_selection_state.set_current_layer(layer, false);
    deselect_all();
    select_layers(LAYER_CHOOSER_BASE::range_of(layer, layer), false);
    ASSERT_GT(ELEMENT_TABLES[1].count_elements(), 1);
    ASSERT_EQ(ELEMENT_TABLES[1].count_elements(), ELEMENT_TABLES[1].layers[layer].count_elements())
        << "only the trace's layer is selected";
    const std::vector<std::string> selected_before = job_element_texts();
    g_modal_driver = [](QDialog& dialog) {
        auto* align = dynamic_cast<CAlignSelDlg*>(&dialog);
        ASSERT_NE(align, nullptr);
        align->mode_button(3)->setChecked(true); // Left
        dialog.accept();
    };
    run_menu_item(k_cmd_align_elements);
    g_modal_driver = nullptr;
    ASSERT_EQ(g_active_tool.command, k_cmd_align_elements);
    g_last_error_text.Empty();
    click_at(mid_point(trace.p1, trace.p2));
    EXPECT_EQ(g_last_error_text.Find("Cannot pick"), -1) << g_last_error_text.GetString();
    EXPECT_EQ(g_active_tool.command, 0u) << g_last_error_text.GetString();
    EXPECT_NE(g_status_text.Find("aligned"), -1) << g_status_text.GetString();
    EXPECT_NE(job_element_texts(), selected_before) << "nothing moved";
    deselect_all();
    undo_restores(before);
}

TEST_F(ViewEditToolsTest, BreakTracesClickBreaksTheTraceAtTheCrosshair) {
    int layer = 0;
    const END_PTS trace = visible_trace(&layer, 120);
    ASSERT_GT(layer, 0);
    const std::vector<std::string> before = job_element_texts();
    const std::multiset<SEGMENT> traces = layer_traces(layer);
    key(Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(g_active_tool.command, uint32_t(tool_id::break_traces));
    const lPOINT mid = mid_point(trace.p1, trace.p2);
    click_at(mid);
    EXPECT_EQ(std::string(g_status_text.GetString()), "One trace replaced with two")
        << g_last_error_text.GetString();
    const std::multiset<SEGMENT> after = layer_traces(layer);
    ASSERT_EQ(only_in(traces, after), (std::multiset<SEGMENT>{segment_of(trace)}));
    const std::multiset<SEGMENT> added = only_in(after, traces);
    ASSERT_EQ(added.size(), 2u);
    // The two halves meet at the trace's point nearest the click.
    const SEGMENT a = *added.begin(), b = *added.rbegin();
    const lPOINT cut = lPOINT(a[0], a[1]) == trace.p1 ? lPOINT(a[2], a[3]) : lPOINT(a[0], a[1]);
    EXPECT_TRUE((lPOINT(b[0], b[1]) == cut) || (lPOINT(b[2], b[3]) == cut));
    EXPECT_LE(std::hypot(double(cut.x) - mid.x, double(cut.y) - mid.y), 1.5);
    EXPECT_EQ(g_selection_state.layer, layer) << "the trace's layer becomes current";
    undo_restores(before);
}

TEST_F(ViewEditToolsTest, BreakUsingLineCutsWhatTheLineCrosses) {
    int layer = 0;
    const END_PTS trace = visible_trace(&layer, 120);
    ASSERT_GT(layer, 0);
    const std::vector<std::string> before = job_element_texts();
    const std::multiset<SEGMENT> traces = layer_traces(layer);
    run_menu_item(34094); // Edit > Break Using Line
    ASSERT_EQ(g_active_tool.command, 34094u);
    // A short line across the trace's middle, square to it.
    const lPOINT mid = mid_point(trace.p1, trace.p2);
    const double len = length_of(trace);
    const double nx = -(double(trace.p2.y) - trace.p1.y) / len,
                 ny = (double(trace.p2.x) - trace.p1.x) / len;
    const int32_t half = int32_t(std::lround(15 / g_view_scale.sx)); // 15 pixels
    const lPOINT a(mid.x + int32_t(std::lround(nx * half)), mid.y + int32_t(std::lround(ny * half)));
    const lPOINT b(mid.x - int32_t(std::lround(nx * half)), mid.y - int32_t(std::lround(ny * half)));
    click_at(a);
    EXPECT_EQ(g_edit_tracker.mode, 39);
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick end of segment");
    click_at(b);
    EXPECT_EQ(g_edit_tracker.mode, 0);
    EXPECT_NE(g_status_text.Find("clipped"), -1) << g_status_text.GetString();
    const std::multiset<SEGMENT> after = layer_traces(layer);
    EXPECT_EQ(only_in(traces, after).count(segment_of(trace)), 1u) << "the trace was cut";
    EXPECT_GE(only_in(after, traces).size(), 2u);
    undo_restores(before);
}

TEST_F(ViewEditToolsTest, ShavePadToolCutsThePadBackToTheClick) {
    // The largest pad of the current layer's visible pads.
    int layer = 0;
    lPOINT pad;
    int32_t slot = 0;
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer && !layer; ++l)
        if (operation_layer_set().contains(l) && visible_pad(l, &pad, &slot))
            layer = l;
    ASSERT_GT(layer, 0) << "no pad in view";
    const APERTURE& aperture = g_dcode_table.entries[slot].aperture;
    const int32_t half = int32_t(std::min(aperture.x, aperture.y > 0 ? aperture.y : aperture.x) / 2);
    ASSERT_GT(half, 4);
    // Zoomed in on the pad, a click lands within a small part of it.
    zoom_to_rect(lRECT(pad.x - 10 * half, pad.y - 10 * half, pad.x + 10 * half, pad.y + 10 * half),
                 0, true);
    QApplication::processEvents();
    const std::vector<std::string> before = job_element_texts();
    const int polygons = ELEMENT_TABLES[0].layers[layer].count_elements();
    run_menu_item(33765); // Shave Pad Tool
    ASSERT_EQ(g_active_tool.command, 33765u);
    click_at(pad);
    ASSERT_EQ(g_active_tool.step, 1u) << g_status_text.GetString();
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick the width of the shave ('X' to type)");
    // A point outside the pad is refused and the tool waits.
    click_at(lPOINT(pad.x + 5 * half, pad.y));
    EXPECT_EQ(std::string(g_status_text.GetString()), "Point must be inside pad");
    EXPECT_EQ(g_active_tool.step, 1u);
    EXPECT_FALSE(undo_available());
    click_at(lPOINT(pad.x + half / 2, pad.y));
    EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
    EXPECT_EQ(g_active_tool.step, 0u);
    EXPECT_GT(ELEMENT_TABLES[0].layers[layer].count_elements(), polygons);
    // The shaving polygon is a scratch polygon of the pad's layer that holds the click but not
    // the pad's centre.
    const lPOINT clicked = view_cursor();
    bool found = false;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf() && r->kind == KIND_POLYGON && s->is_scratch())
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                    lRECT box = g.outline()->box;
                    const int32_t px = int32_t(std::lround(2 / g_view_scale.sx)); // 2 pixels
                    box.xmin -= px;
                    box.ymin -= px;
                    box.xmax += px;
                    box.ymax += px;
                    if (box.contains(clicked) && !g.contains_point(pad.x, pad.y))
                        found = true;
                }
    std::string seen;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lRECT b = static_cast<POLY_ITEM*>(i)->group.outline()->box;
                        seen += " t" + std::to_string(t) + " s" + std::to_string(s->number) +
                                (s->is_scratch() ? "S" : "P") + " " + std::to_string(b.xmin) +
                                "," + std::to_string(b.ymin) + "," + std::to_string(b.xmax) + "," +
                                std::to_string(b.ymax);
                    }
    EXPECT_TRUE(found) << "no scratch polygon from the click to the pad's edge; click "
                       << clicked.x << "," << clicked.y << " pad " << pad.x << "," << pad.y
                       << " half " << half << seen;
    undo_restores(before);
}

TEST_F(ViewEditToolsTest, MoveLayerToolMovesTheFirstLayerOntoTheSecondPick) {
    // Two pads of different layers in view.
    int first = 0, second = 0;
    lPOINT a, b;
    int32_t slot = 0;
    g_selection_state.set_layer_scope(true);
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer && !second; ++l) {
        if (!first) {
            if (visible_pad(l, &a, &slot))
                first = l;
        } else if (visible_pad(l, &b, &slot, a)) {
            second = l;
        }
    }
    ASSERT_GT(second, 0) << "no two layers with pads in view";
    // The pad of the second layer nearest to the first pad, both zoomed into view so that each
    // click lands on its pad.
    double nearest = -1;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[second].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf() && r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                    const double d = std::hypot(double(p.x) - a.x, double(p.y) - a.y);
                    if (p != a && (nearest < 0 || d < nearest)) {
                        nearest = d;
                        b = p;
                    }
                }
    lRECT both(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    const int32_t margin = int32_t(nearest) + 1;
    zoom_to_rect(lRECT(both.xmin - margin, both.ymin - margin, both.xmax + margin,
                       both.ymax + margin),
                 0, true);
    QApplication::processEvents();
    ASSERT_TRUE(visible(a) && visible(b));
    const std::vector<std::string> before = job_element_texts();
    run_menu_item(33636); // Move Layer Tool
    ASSERT_EQ(g_active_tool.command, 33636u);
    click_at(a);
    ASSERT_EQ(g_active_tool.step, 1u);
    EXPECT_EQ(g_edit_tracker.mode, 37);
    // The pick may be a pad of another layer at the same place: the tool names the layer.
    int picked_layer = 0;
    ASSERT_EQ(std::sscanf(g_status_text.GetString(), "Preparing to move layer %d", &picked_layer),
              1)
        << g_status_text.GetString();
    first = picked_layer;
    const int first_count = ELEMENT_TABLES[0].layers[first].count_elements() +
                            ELEMENT_TABLES[1].layers[first].count_elements();
    EXPECT_EQ(std::string(g_tool_prompt.GetString()),
              "Pick corresponding element on other layer");
    click_at(b);
    EXPECT_EQ(g_active_tool.step, 0u);
    EXPECT_EQ(g_edit_tracker.mode, 0);
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 0) << "the selection is cleared";
    // The pad of the first layer now stands at the second pick.
    bool moved = false;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[first].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        moved = moved || static_cast<PAD_ITEM*>(i)->pos == b;
    EXPECT_TRUE(moved);
    EXPECT_EQ(ELEMENT_TABLES[0].layers[first].count_elements() +
                  ELEMENT_TABLES[1].layers[first].count_elements(),
              first_count);
    undo_restores(before);
}

} // namespace
