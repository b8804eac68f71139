// The edit tracker's tools driven headless as the view drives them (tool started, crosshair
// moved, clicks with modifiers, Esc) on copies of hellboard's front copper (and its fabrication
// drawing for real trace corners): every insertion tool
// gives the expected elements and overlays, cycles that store nothing leave the undo stack
// alone, each cycle is one undo step and undoing gives back the job exactly; the chamfer of a
// radius on real corners is tangent to both rails; the frame codes; the small geometry helpers.
#include "editing/edit_tracker_tools.h"

#include "editing/distance_tool.h"

#include "database/element_values.h"
#include "database/undo_execution.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/shape_outlines.h"
#include "support/added_elements.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_repair_env.h"
#include "view/EDIT_TRACKER.h"
#include "view/RenderState.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/coordinate_display.h"
#include "view/screen_calibration.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <cmath>
#include <map>
#include <random>
#include <set>

namespace {

constexpr double k_pi = 3.14159265358979323846;

int32_t mil_units() {
    return int32_t(std::lround(g_db_units_per_mil));
}

class EditTrackerTools : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder_, "gerbv/example/hellboard/hellboard.front.gbr", 1));
        // The copper is poured polygons and pads; the fabrication drawing has real trace corners.
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder_, "gerbv/example/hellboard/hellboard.fab.gbr", 2));
        g_selection_state.set_current_layer(1, false);
        g_selection_state.set_layer_scope(false);
        install_edit_tracker_tools();
        g_ui_lock = 0;
        install_view_window_hooks();
        g_view_calibration.init(96, 96, 1080, 0, 0);
        g_view_window = VIEW_WINDOW();
        set_client_size(801, 601);
        recalc_scale();
        zoom_to_rect(lRECT(-2000000, -2000000, 6000000, 6000000), 0, true);
        g_screen_grid = {};
        g_screen_grid.snapping = false;
        g_edit_tracker = EDIT_TRACKER();
        g_coordinate_display.delta = false;
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        clear_undo();
        before_ = elements();
        before_untabled_ = elements(false);
        ASSERT_GT(before_.size(), 100u);
    }
    void TearDown() override {
        g_active_tool.clear();
        g_pending_tool.clear();
        g_edit_tracker = EDIT_TRACKER();
        g_modifier_state = 0;
        g_ui_lock = 1;
        TraceRepairEnv::TearDown();
    }

    void start(uint32_t command) {
        select_tool(int(command), 0);
        ASSERT_EQ(g_active_tool.command, command);
    }
    void move(lPOINT p) { set_cursor(p.x, p.y); }
    void click(lPOINT p, int modifiers = 0) {
        move(p);
        g_modifier_state = modifiers;
        dispatch_tool_click(g_active_tool);
        g_modifier_state = 0;
    }
    void esc() { cancel_current_tool(g_active_tool, false, 0); }
    std::string overlay_at(lPOINT p) {
        move(p);
        return overlay_text(tracker_overlays(view_cursor()));
    }
    // The elements added since the start, as signatures.
    std::vector<std::string> added() const { return added_elements(before_, elements()); }
    int undo_steps() {
        int n = 0;
        while (undo_available()) {
            EXPECT_TRUE(undo_last_step());
            ++n;
        }
        return n;
    }
    // The elements only one of the two lists holds ("-" the first, "+" the second).
    static std::string difference(const std::vector<std::string>& a,
                                  const std::vector<std::string>& b) {
        std::multiset<std::string> ma(a.begin(), a.end()), mb(b.begin(), b.end());
        std::string out;
        for (const std::string& s : a)
            if (mb.count(s) == 0)
                out += "- " + s + "\n";
        for (const std::string& s : b)
            if (ma.count(s) == 0)
                out += "+ " + s + "\n";
        return out;
    }
    static bool contains(const std::vector<std::string>& v, const std::string& part) {
        for (const std::string& s : v)
            if (s.find(part) != std::string::npos)
                return true;
        return false;
    }

    EngineGuard engine_;
    TestFolder folder_;
    std::vector<std::string> before_;
    // Undo brings removed elements back selected: compared without their table.
    std::vector<std::string> before_untabled_;
    const lPOINT o{1000000, 1000000};
};

TEST_F(EditTrackerTools, PadToolInsertsOnePadPerClickEachOneUndoStep) {
    start(32818);
    EXPECT_EQ(g_edit_tracker.mode, 1) << "the pad is carried at the cursor";
    move(o);
    EXPECT_EQ(view_cursor(), o);
    const std::string carried = overlay_at(o);
    EXPECT_EQ(carried.rfind("outline 1000000,1000000 ", 0), 0u) << carried;
    click(o);
    click(o + lPOINT(50000, 0));
    const auto a = added();
    EXPECT_EQ(std::string(g_last_error_text.GetString()), "");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_TRUE(contains(a, "pad 1000000,1000000"));
    EXPECT_TRUE(contains(a, "pad 1050000,1000000"));
    EXPECT_EQ(g_edit_tracker.mode, 1);
    EXPECT_EQ(undo_steps(), 2);
    EXPECT_EQ(difference(elements(), before_), "");
}

TEST_F(EditTrackerTools, LinearTracesChainAndAClickOnTheSamePointEndsTheChain) {
    start(32819);
    click(o);
    click(o + lPOINT(100000, 0));
    click(o + lPOINT(100000, 80000));
    click(o + lPOINT(100000, 80000)); // same point: the chain ends, nothing stored
    const auto a = added();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_TRUE(contains(a, "trace 1000000,1000000,1100000,1000000"));
    EXPECT_TRUE(contains(a, "trace 1100000,1000000,1100000,1080000"));
    EXPECT_EQ(g_edit_tracker.mode, 1);
    EXPECT_EQ(undo_steps(), 2);
    EXPECT_EQ(difference(elements(), before_), "");
}

TEST_F(EditTrackerTools, TheRubberBandFollowsTheCursor) {
    start(32819);
    click(o);
    const std::string text = overlay_at(o + lPOINT(30000, 5000));
    EXPECT_NE(text.find("line 1000000,1000000 1030000,1005000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("outline 1030000,1005000 "), std::string::npos) << text;
}

TEST_F(EditTrackerTools, OrthogonalTraceGoesHorizontalOrVertical) {
    start(32820);
    click(o);
    click(o + lPOINT(100000, 20000));
    click(o + lPOINT(90000, 120000));
    const auto a = added();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_TRUE(contains(a, "trace 1000000,1000000,1100000,1000000"));
    EXPECT_TRUE(contains(a, "trace 1100000,1000000,1100000,1120000"));
}

TEST_F(EditTrackerTools, TracePairCornerFlipsWithShift) {
    start(32821);
    click(o);
    EXPECT_NE(overlay_at(o + lPOINT(100000, 50000)).find("line 1000000,1000000 1100000,1000000"),
              std::string::npos);
    ASSERT_TRUE(g_edit_tracker.toggle_pair_order());
    const std::string flipped = overlay_at(o + lPOINT(100000, 50000));
    EXPECT_NE(flipped.find("line 1000000,1000000 1000000,1050000"), std::string::npos) << flipped;
    click(o + lPOINT(100000, 50000));
    const auto a = added();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_TRUE(contains(a, "1000000,1000000,1000000,1050000") ||
                contains(a, "1000000,1050000,1000000,1000000"));
    EXPECT_EQ(undo_steps(), 1) << "the pair is one undo step";
    EXPECT_EQ(difference(elements(), before_), "");
}

// The check point tool's click (mode 40): the click that completes a rectangle gives its box
// and the others none; it stores nothing itself. Its start and its click are the window
// program's to register, so the tracker tools leave both unregistered.
TEST_F(EditTrackerTools, CheckPointToolClickGivesEachBoxAndStoresNothing) {
    EXPECT_EQ(tool_start_handler(k_check_point_tool), nullptr);
    EXPECT_EQ(tool_start_handler(k_chamfer_of_radius_tool), nullptr);
    start(k_check_point_tool);
    const auto click_box = [&](lPOINT p, int modifiers = 0) {
        move(p);
        g_modifier_state = modifiers;
        const std::optional<ROTATED_RECT> box = check_point_tool_click(g_active_tool);
        g_modifier_state = 0;
        return box;
    };
    EXPECT_FALSE(click_box(o));
    EXPECT_EQ(g_active_tool.step, 1u);
    const std::optional<ROTATED_RECT> axis = click_box(o + lPOINT(100000, 60000));
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->bbox(), lRECT(o.x, o.y, o.x + 100000, o.y + 60000));
    EXPECT_EQ(g_active_tool.step, 0u);
    // Shift: three clicks, a turned box.
    EXPECT_FALSE(click_box(o, 1));
    EXPECT_FALSE(click_box(o + lPOINT(100000, 100000)));
    const std::optional<ROTATED_RECT> turned = click_box(o + lPOINT(0, 200000));
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->angle, M_PI / 4, 1e-6);
    // A box without width: a beep, no box, the cycle ends.
    EXPECT_FALSE(click_box(o));
    EXPECT_FALSE(click_box(o + lPOINT(100000, 0)));
    EXPECT_EQ(g_edit_tracker.mode, 0);
    EXPECT_TRUE(added().empty());
    EXPECT_EQ(undo_steps(), 0);
    EXPECT_EQ(g_active_tool.command, k_check_point_tool);
}

TEST_F(EditTrackerTools, RectanglesTwoClicksAxisParallelShiftThreeClicksRotated) {
    start(32877);
    click(o);
    click(o + lPOINT(100000, 60000));
    auto a = added();
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(undo_steps(), 1);
    EXPECT_EQ(difference(elements(), before_), "");

    start(33738);
    click(o, 1); // Shift: three clicks
    click(o + lPOINT(100000, 100000));
    EXPECT_TRUE(added().empty()) << "the base edge only";
    click(o + lPOINT(0, 200000));
    a = added();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(contains(a, "kind 3"));
    EXPECT_EQ(undo_steps(), 1);

    // A rectangle of no width is refused and stores nothing.
    start(32877);
    click(o);
    click(o + lPOINT(100000, 0));
    EXPECT_TRUE(added().empty());
    EXPECT_FALSE(undo_available());
}

TEST_F(EditTrackerTools, CirclesAndRoundPolygon) {
    start(32823);
    click(o);
    const std::string ov = overlay_at(o + lPOINT(30000, 40000));
    EXPECT_NE(ov.find("arc 1000000,1000000 r50000"), std::string::npos) << ov;
    click(o + lPOINT(30000, 40000));
    auto a = added();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(contains(a, "arc 1000000,1000000 r50000"));
    start(33755);
    click(o);
    click(o + lPOINT(0, 50000));
    a = added();
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(undo_steps(), 2);
    EXPECT_EQ(difference(elements(), before_), "");
}

TEST_F(EditTrackerTools, PolygonClosesOnTheLastPointAndOneSegmentStoresNothing) {
    start(33996);
    click(o);
    click(o + lPOINT(100000, 0));
    click(o + lPOINT(100000, 0)); // closes with one segment: nothing
    EXPECT_TRUE(added().empty());
    EXPECT_FALSE(undo_available());

    start(33996);
    click(o);
    click(o + lPOINT(100000, 0));
    click(o + lPOINT(100000, 100000));
    click(o + lPOINT(0, 100000));
    click(o + lPOINT(0, 100000));
    const auto a = added();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(contains(a, "kind 3"));
    EXPECT_EQ(undo_steps(), 1);
    EXPECT_EQ(difference(elements(), before_), "");
}

TEST_F(EditTrackerTools, ArcsOfEachKindAndEscInTheChord) {
    // 3 points: through (0,0), (100000, 100000) on a circle about (100000, 0).
    start(32824);
    click(o);
    EXPECT_EQ(g_edit_tracker.mode, 19);
    esc();
    EXPECT_EQ(g_edit_tracker.mode, 1) << "Esc in the chord goes back to carrying the arc";
    EXPECT_EQ(g_active_tool.command, 32824u);
    EXPECT_TRUE(added().empty());
    click(o);
    click(o + lPOINT(200000, 0));
    EXPECT_EQ(g_edit_tracker.mode, 15);
    click(o + lPOINT(100000, 100000));
    auto a = added();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(contains(a, "arc 1100000,1000000 r100000")) << a[0];

    // Centre and chord: centre first, then the start, then the direction of the end.
    start(32827);
    click(o + lPOINT(0, 500000));
    click(o + lPOINT(50000, 500000));
    click(o + lPOINT(0, 600000));
    a = added();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_TRUE(contains(a, "arc 1000000,1500000 r50000"));

    // Chord and tangent: leaving (0,0) straight up towards a chord end at (200000, 0) gives
    // the half circle about (100000, 0).
    start(32825);
    click(o + lPOINT(0, -500000));
    click(o + lPOINT(200000, -500000));
    click(o + lPOINT(0, -400000));
    a = added();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_TRUE(contains(a, "arc 1100000,500000 r100000"));
    EXPECT_EQ(undo_steps(), 3);
    EXPECT_EQ(difference(elements(), before_), "");
}

// A trace corner of the layer: two straight traces meeting at one end, neither collinear nor
// shorter than the length given.
struct CORNER {
    lPOINT at, far0, far1;
};
std::vector<CORNER> real_corners(int64_t min_length) {
    g_selection_state.set_current_layer(2, false);
    std::map<std::pair<int, int>, std::vector<END_PTS>> ends;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                    if (e.p1 == e.p2)
                        continue;
                    ends[{e.p1.x, e.p1.y}].push_back(e);
                    ends[{e.p2.x, e.p2.y}].push_back(e);
                }
    std::vector<CORNER> out;
    for (const auto& [p, list] : ends) {
        if (list.size() != 2)
            continue;
        const lPOINT at(p.first, p.second);
        const lPOINT a = list[0].p1 == at ? list[0].p2 : list[0].p1;
        const lPOINT b = list[1].p1 == at ? list[1].p2 : list[1].p1;
        const double la = std::hypot(double(a.x - at.x), double(a.y - at.y));
        const double lb = std::hypot(double(b.x - at.x), double(b.y - at.y));
        if (la < min_length || lb < min_length)
            continue;
        const double c =
            ((a.x - at.x) * double(b.x - at.x) + (a.y - at.y) * double(b.y - at.y)) / (la * lb);
        if (std::fabs(c) > 0.9)
            continue;
        out.push_back({at, a, b});
    }
    return out;
}

double line_distance(lPOINT a, lPOINT b, lPOINT p) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs(dx * (p.y - a.y) - dy * (p.x - a.x)) / std::hypot(dx, dy);
}

// The Distance Measurement Tool: anchored at the crosshair when it starts and at each click; the
// line follows the cursor and the Position bar shows its dx and dy; ending the tool ends the
// readout. With From Edge it measures from the outline of the element at the crosshair (a real
// trace corner of hellboard's fabrication layer), and over an empty area it says error 36 and
// ends. Nothing is stored.
TEST_F(EditTrackerTools, DistanceToolMeasuresFromAPointAndFromAnElementsEdge) {
    g_distance_from_edge = false;
    move({1000000, 2000000});
    start(tool_id::distance);
    EXPECT_TRUE(g_coordinate_display.delta);
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick the starting point of measurement");
    move({1300000, 2400000});
    EXPECT_EQ(std::string(coordinate_label(true)), "dx:");
    EXPECT_EQ(std::string(coordinate_label(false)), "dy:");
    EXPECT_EQ(cursor_offset(), lPOINT(300000, 400000));
    EXPECT_EQ(overlay_at({1300000, 2400000}),
              "line 1000000,2000000 1300000,2400000\nmarker 1000000,2000000\n");
    click({0, 0});
    move({5000, -7000});
    EXPECT_EQ(cursor_offset(), lPOINT(5000, -7000)) << "a click anchors the readout anew";
    select_tool(0, 0);
    EXPECT_FALSE(g_coordinate_display.delta);
    EXPECT_EQ(g_edit_tracker.flags & tracker_flag::closest_distance, 0);
    EXPECT_EQ(overlay_at({0, 0}), "");

    const std::vector<CORNER> corners = real_corners(40 * mil_units());
    ASSERT_FALSE(corners.empty());
    toggle_distance_from_edge();
    ASSERT_TRUE(g_distance_from_edge);
    move({-1900000, -1900000});
    g_active_tool = TOOL_STATE{tool_id::distance, 0, 1};
    refresh_tool_cursor(1);
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick an element")
        << "measuring from edges, the tool picks an element";
    g_active_tool.clear();
    select_tool(int(tool_id::distance), 0);
    EXPECT_EQ(g_active_tool.command, 0u) << "nothing to measure from ends the tool";
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("Element has no outline"),
              std::string::npos)
        << g_last_error_text.GetString();
    EXPECT_FALSE(g_coordinate_display.delta);

    const lPOINT at = corners.front().at;
    move(at);
    start(tool_id::distance);
    ASSERT_TRUE(g_edit_tracker.measured_outline);
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick an element");
    EXPECT_EQ(cursor_offset(), lPOINT(0, 0)) << "on the element: no distance";
    const lPOINT away(at.x + 700000, at.y - 300000);
    move(away);
    const END_PTS line = g_edit_tracker.closest_distance_line(away);
    EXPECT_EQ(line.p2, away);
    EXPECT_LE(g_edit_tracker.measured_outline->distance_to_point(line.p1.x, line.p1.y), 1u)
        << "the line starts on the element's edge";
    EXPECT_LT(std::hypot(double(away.x) - line.p1.x, double(away.y) - line.p1.y),
              std::hypot(700000.0, 300000.0))
        << "the edge is nearer than the element's centre line";
    EXPECT_EQ(cursor_offset(), lPOINT(away.x - line.p1.x, away.y - line.p1.y));
    select_tool(0, 0);
    toggle_distance_from_edge();
    EXPECT_EQ(undo_steps(), 0);
    EXPECT_EQ(elements(), before_);
}

// From Edge switched while the tool runs changes its prompt at once; Esc on a tool that took
// over while the readout was left on gives the distance tool back.
TEST_F(EditTrackerTools, DistanceToolPromptFollowsFromEdgeAndEscGivesTheToolBack) {
    g_distance_from_edge = false;
    move({1000000, 2000000});
    start(tool_id::distance);
    ASSERT_EQ(g_active_tool.command, uint32_t(tool_id::distance));
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick the starting point of measurement");
    toggle_distance_from_edge();
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick an element");
    toggle_distance_from_edge();
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick the starting point of measurement");

    // Draw-to-flash's single shape suspends the distance tool; the suspended tool is dropped
    // (as a D-code change drops it) while its readout stays on.
    select_tool(33065, 0);
    ASSERT_EQ(g_active_tool.command, 33065u);
    ASSERT_EQ(g_pending_tool.command, uint32_t(tool_id::distance));
    cancel_tool_if(int(tool_id::distance));
    ASSERT_EQ(g_pending_tool.command, 0u);
    ASSERT_TRUE(g_coordinate_display.delta);
    esc();
    EXPECT_EQ(g_active_tool.command, uint32_t(tool_id::distance))
        << "the readout is on: the distance tool is active again";
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick the starting point of measurement");

    // Esc on the distance tool itself ends its readout and the tool.
    esc();
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_FALSE(g_coordinate_display.delta);
    esc();
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_EQ(undo_steps(), 0);
}

TEST_F(EditTrackerTools, ChamferOfRadiusOnRealCornersIsTangentToBothRails) {
    const int32_t radius = 8 * mil_units();
    const std::vector<CORNER> corners = real_corners(40 * mil_units());
    ASSERT_GE(corners.size(), 3u);
    g_app_settings.set(settings_field::chamfer_radius, radius);
    start(33735);
    int done = 0;
    for (size_t k = 0; k < corners.size() && done < 3; ++k) {
        const CORNER& c = corners[k];
        const auto old = elements();
        click(c.at);
        if (g_status_text != "Arc inserted")
            continue;
        ++done;
        // The new arc: centre R from both rail lines.
        std::vector<std::string> now = elements();
        bool found = false;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s && !found; s = s->next)
            for (REGION* r = s->first; r && !found; r = r->next)
                if (r->kind == KIND_ARC)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lARC& arc = static_cast<ARC_ITEM*>(i)->arc;
                        if (arc.radius != radius)
                            continue;
                        if (std::fabs(line_distance(c.at, c.far0, arc.centre) - radius) <= 1 &&
                            std::fabs(line_distance(c.at, c.far1, arc.centre) - radius) <= 1) {
                            found = true;
                            EXPECT_LT(arc.sweep_angle(), M_PI) << "the short way round";
                        }
                    }
        EXPECT_TRUE(found) << "corner " << c.at.x << "," << c.at.y;
        EXPECT_EQ(now.size(), old.size() + 1) << "two rails shortened, one arc added";
    }
    EXPECT_EQ(done, 3);
    EXPECT_EQ(undo_steps(), 3);
    EXPECT_EQ(difference(elements(false), before_untabled_), "");
}

TEST_F(EditTrackerTools, InsertDragAndRemoveAChamferGivesBackTheRails) {
    const std::vector<CORNER> corners = real_corners(60 * mil_units());
    ASSERT_FALSE(corners.empty());
    int tried = 0;
    for (const CORNER& c : corners) {
        if (tried == 3)
            break;
        // A point inside the corner, 30 % of the shorter rail from it along the bisector.
        const double l0 = std::hypot(double(c.far0.x - c.at.x), double(c.far0.y - c.at.y));
        const double l1 = std::hypot(double(c.far1.x - c.at.x), double(c.far1.y - c.at.y));
        const double k = 0.3 * std::min(l0, l1);
        const double bx = (c.far0.x - c.at.x) / l0 + (c.far1.x - c.at.x) / l1;
        const double by = (c.far0.y - c.at.y) / l0 + (c.far1.y - c.at.y) / l1;
        const double bl = std::hypot(bx, by);
        const lPOINT inside(c.at.x + int32_t(std::lround(bx / bl * k * 0.5)),
                            c.at.y + int32_t(std::lround(by / bl * k * 0.5)));
        const auto old = elements(false);
        // Insert Chamfer: pick the corner on one rail, then where the chamfer goes.
        start(33458);
        const lPOINT on_rail(c.at.x + int32_t((c.far1.x - c.at.x) / 50),
                             c.at.y + int32_t((c.far1.y - c.at.y) / 50));
        click(on_rail);
        if (g_edit_tracker.mode != 25)
            continue;
        ++tried;
        const std::string band = overlay_at(inside);
        EXPECT_EQ(std::count(band.begin(), band.end(), '\n'), 3) << band;
        click(inside);
        EXPECT_EQ(elements().size(), old.size() + 1) << "two rails and a chamfer";
        // Drag Chamfer: pick the chamfer, move it nearer the corner.
        start(33457);
        click(inside);
        ASSERT_EQ(g_edit_tracker.mode, 25);
        const lPOINT nearer((inside.x + c.at.x) / 2, (inside.y + c.at.y) / 2);
        click(nearer);
        EXPECT_EQ(elements().size(), old.size() + 1);
        // Remove: Ctrl with the Chamfer tool.
        start(33459);
        click(nearer, 2);
        EXPECT_EQ(difference(elements(false), old), "") << "the rails are back at the corner";
        EXPECT_EQ(g_edit_tracker.mode, 0);
    }
    EXPECT_GT(tried, 0);
    undo_steps();
    EXPECT_EQ(difference(elements(false), before_untabled_), "");
}

// A chamfer that meets a rail at one end only: Drag Chamfer slides it along that rail (the rail
// ends where the chamfer, moved parallel to itself through the click, meets the rail's line, and
// the chamfer keeps its shape), Move Chamfer takes it with its rail, and removing it (Ctrl with
// the Chamfer tool) is refused with a beep, as there is no corner to give back.
TEST_F(EditTrackerTools, AChamferOnOneRailSlidesAlongItAndMovesWithIt) {
    const auto has_trace = [](const std::vector<std::string>& v, lPOINT a, lPOINT b) {
        const auto text = [](lPOINT p, lPOINT q) {
            return "trace " + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                   std::to_string(q.x) + "," + std::to_string(q.y);
        };
        return contains(v, text(a, b)) || contains(v, text(b, a));
    };
    // A rail, and a chamfer going on from its end with nothing at its free end.
    start(32819);
    click(o);
    click(o + lPOINT(100000, 0));
    click(o + lPOINT(100000, 0));
    start(32819);
    click(o + lPOINT(100000, 0));
    click(o + lPOINT(130000, 30000));
    click(o + lPOINT(130000, 30000));
    ASSERT_EQ(added().size(), 2u);
    clear_undo();
    const auto drawn = elements(false);

    start(33457);
    click(o + lPOINT(115000, 15000));
    ASSERT_EQ(g_edit_tracker.mode, 35) << g_last_error_text.GetString();
    const std::string band = overlay_at(o + lPOINT(135000, 15000));
    EXPECT_EQ(std::count(band.begin(), band.end(), '\n'), 2) << band;
    click(o + lPOINT(135000, 15000));
    EXPECT_EQ(g_edit_tracker.mode, 0);
    auto now = elements(false);
    EXPECT_TRUE(has_trace(now, o, o + lPOINT(120000, 0))) << difference(drawn, now);
    EXPECT_TRUE(has_trace(now, o + lPOINT(120000, 0), o + lPOINT(150000, 30000)))
        << difference(drawn, now);
    EXPECT_EQ(now.size(), drawn.size());
    EXPECT_EQ(undo_steps(), 1);
    EXPECT_EQ(difference(elements(false), drawn), "") << "undo gives back the rail and the chamfer";

    // A click that would turn the rail over keeps the chamfer where it is.
    start(33457);
    click(o + lPOINT(115000, 15000));
    ASSERT_EQ(g_edit_tracker.mode, 35);
    click(o + lPOINT(-200000, 15000));
    EXPECT_EQ(g_edit_tracker.mode, 0);
    now = elements(false);
    EXPECT_TRUE(has_trace(now, o, o + lPOINT(100000, 0))) << "the rail stays";

    // Move Chamfer: the chamfer and its one rail move together.
    start(33453);
    click(o + lPOINT(115000, 15000));
    ASSERT_EQ(g_edit_tracker.mode, 31) << g_last_error_text.GetString();
    click(o + lPOINT(115000, 65000));
    now = elements(false);
    EXPECT_TRUE(has_trace(now, o + lPOINT(0, 50000), o + lPOINT(100000, 50000)));
    EXPECT_TRUE(has_trace(now, o + lPOINT(100000, 50000), o + lPOINT(130000, 80000)));

    // Removing needs a corner of two rails.
    const auto moved = elements(false);
    start(33459);
    click(o + lPOINT(115000, 65000), 2);
    EXPECT_EQ(g_edit_tracker.mode, 0);
    EXPECT_EQ(difference(elements(false), moved), "");
}

TEST_F(EditTrackerTools, StretchBackToItsEndIsNotAModification) {
    const std::vector<CORNER> corners = real_corners(40 * mil_units());
    ASSERT_FALSE(corners.empty());
    const CORNER& c = corners.front();
    // Pick near the far end of the first rail, drag it back there.
    const lPOINT near_far(c.far0.x + (c.at.x - c.far0.x) / 10, c.far0.y + (c.at.y - c.far0.y) / 10);
    start(33031);
    click(near_far);
    EXPECT_EQ(g_edit_tracker.mode, 20);
    click(c.far0);
    EXPECT_EQ(g_status_text, "Trace was not modified");
    EXPECT_FALSE(undo_available());
    // Dragged elsewhere: one trace replaced, one undo step.
    click(near_far);
    click(c.far0 + lPOINT(7000, 3000));
    EXPECT_EQ(undo_steps(), 1);
    EXPECT_EQ(difference(elements(false), before_untabled_), "");
}

TEST_F(EditTrackerTools, StretchingAnArcMovesTheNearerEndAndKeepsTheOther) {
    // A quarter arc clear of the board, clockwise from its top to its right.
    int32_t slot = -1;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s && slot < 0; s = s->next)
        for (REGION* r = s->first; r && slot < 0; r = r->next)
            if (r->is_leaf() && (r->kind == KIND_PAD || r->kind == KIND_TRACE))
                slot = r->slot;
    ASSERT_GE(slot, 0);
    const lPOINT c(-1500000, -1500000);
    const lARC quarter = make_arc(c, 200000, lPOINT(0, 200000), lPOINT(200000, 0));
    arc(0, 1, slot, quarter);
    clear_undo();
    const auto with_arc = elements(false);
    start(33031);
    click(quarter.end_abs() + lPOINT(-2000, 3000));
    ASSERT_EQ(g_edit_tracker.mode, 22) << g_last_error_text.GetString();
    const lPOINT to = quarter.end_abs() + lPOINT(30000, 0);
    EXPECT_NE(overlay_at(to), "") << "the stretched arc follows the cursor";
    click(to);
    EXPECT_EQ(g_edit_tracker.mode, 0);
    int stretched = 0, old = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf() && r->kind == KIND_ARC)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lARC& a = static_cast<ARC_ITEM*>(i)->arc;
                    old += a.same_as(quarter) ? 1 : 0;
                    if (a.start_abs() == quarter.start_abs() &&
                        std::hypot(double(a.end_abs().x) - to.x, double(a.end_abs().y) - to.y) <= 2)
                        ++stretched;
                }
    EXPECT_EQ(old, 0);
    EXPECT_EQ(stretched, 1) << "the start stays, the end goes to the click";
    EXPECT_EQ(undo_steps(), 1);
    EXPECT_EQ(difference(elements(false), with_arc), "");
}

TEST_F(EditTrackerTools, AnElementThatVanishedBetweenClicksChangesNothing) {
    const std::vector<CORNER> corners = real_corners(40 * mil_units());
    ASSERT_FALSE(corners.empty());
    const CORNER& c = corners.front();
    start(33031);
    click(lPOINT((c.at.x + c.far0.x) / 2, (c.at.y + c.far0.y) / 2));
    ASSERT_EQ(g_edit_tracker.mode, 20);
    // The trace goes away behind the tool's back.
    ASSERT_TRUE(remove_value_element(g_edit_tracker.stored, 3, false));
    const auto now = elements();
    click(c.at + lPOINT(5000, 5000));
    EXPECT_EQ(elements(), now);
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(g_edit_tracker.mode, 0);
    EXPECT_EQ(overlay_at(c.at), "") << "no overlay left behind";
}

TEST_F(EditTrackerTools, SelectByDcodeToolSelectsEveryElementOfThePickedDcode) {
    // A pad of the front copper and how many elements share its D code there.
    lPOINT at;
    int slot = -1, expected = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD && slot < 0) {
                slot = r->slot;
                at = static_cast<PAD_ITEM*>(r->first_item())->pos;
            }
    ASSERT_GE(slot, 0);
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->slot == slot && r->is_leaf())
                expected += r->item_count();
    const int dcode_before = g_selection_state.dcode();
    start(tool_id::select_by_dcode);
    click(at);
    EXPECT_EQ(count_kind(1, KIND_PAD) + count_kind(1, KIND_TRACE) + count_kind(1, KIND_ARC) +
                  count_kind(1, KIND_POLYGON),
              expected);
    EXPECT_EQ(g_selection_state.dcode(), dcode_before) << "the current D code is kept";
    // Ctrl takes them away again.
    click(at, 2);
    EXPECT_EQ(count_kind(1, KIND_PAD), 0);
    EXPECT_FALSE(undo_available()) << "selecting records no undo step";
}

TEST_F(EditTrackerTools, DragTraceAloneTranslatesItAndDragVertexMovesTheSharedEnd) {
    // A trace of its own on the copper layer: Drag Trace only moves it.
    g_selection_state.set_current_layer(1, false);
    start(32819);
    click(o);
    click(o + lPOINT(100000, 0));
    esc();
    clear_undo();
    const auto with_trace = elements();
    start(33454);
    click(o + lPOINT(50000, 0));
    ASSERT_EQ(g_edit_tracker.mode, 34);
    const std::string band = overlay_at(o + lPOINT(50000, 20000));
    EXPECT_NE(band.find("line 1000000,1020000 1100000,1020000"), std::string::npos) << band;
    click(o + lPOINT(50000, 20000));
    const auto moved = added_elements(with_trace, elements(false));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(moved[0].find("trace 1000000,1020000,1100000,1020000"), std::string::npos);
    EXPECT_EQ(undo_steps(), 1);

    // Drag Vertex at a real corner of the drawing: both traces keep meeting at the moved point.
    const std::vector<CORNER> corners = real_corners(40 * mil_units());
    ASSERT_FALSE(corners.empty());
    const CORNER& c = corners.front();
    const auto old = elements(false);
    start(33456);
    click(c.at);
    ASSERT_EQ(g_edit_tracker.mode, 33);
    const lPOINT d(3 * mil_units(), 2 * mil_units());
    click(c.at + d);
    const auto now = added_elements(old, elements(false));
    ASSERT_EQ(now.size(), 2u);
    const std::string moved_end = std::to_string(c.at.x + d.x) + "," + std::to_string(c.at.y + d.y);
    for (const std::string& e : now)
        EXPECT_NE(e.find(moved_end), std::string::npos) << e;
    EXPECT_EQ(undo_steps(), 1);
    EXPECT_EQ(difference(elements(false), old), "");
}

TEST_F(EditTrackerTools, DeleteVertexJoinsTwoTracesAndRefusesAJunctionOfThree) {
    g_selection_state.set_current_layer(1, false);
    start(32819);
    click(o);
    click(o + lPOINT(100000, 0));
    click(o + lPOINT(100000, 100000));
    esc();
    clear_undo();
    const auto two = elements();
    start(34066);
    click(o + lPOINT(95000, 0));
    auto a = added_elements(two, elements(false));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NE(a[0].find("trace 1000000,1000000,1100000,1100000"), std::string::npos) << a[0];
    EXPECT_EQ(undo_steps(), 1);
    // A third trace at the vertex: refused, nothing changes.
    start(32819);
    click(o + lPOINT(100000, 0));
    click(o + lPOINT(200000, 0));
    esc();
    clear_undo();
    const auto three = elements();
    start(34066);
    click(o + lPOINT(95000, 0));
    EXPECT_EQ(std::string(g_last_error_text.GetString()),
              "More than two traces meet at this point");
    EXPECT_EQ(elements(), three);
    EXPECT_FALSE(undo_available());
}

TEST_F(EditTrackerTools, MarkMidpointMarksTheMiddleOfTwoClicks) {
    start(33732);
    click(o);
    const std::string band = overlay_at(o + lPOINT(100000, 40000));
    EXPECT_NE(band.find("marker 1050000,1020000"), std::string::npos) << band;
    click(o + lPOINT(100000, 40000));
    EXPECT_TRUE(g_view_overlays.mark_shown);
    EXPECT_EQ(g_view_overlays.mark, lPOINT(1050000, 1020000));
    EXPECT_EQ(g_edit_tracker.mode, 0);
    EXPECT_TRUE(added().empty());
}

TEST_F(EditTrackerTools, NinetyDegreeElbowPaths) {
    const lPOINT a(0, 0), b(100, 1000);
    EXPECT_EQ(ninety_degree_elbow_path(a, b, lPOINT(50, 500)).size(), 4u);
    EXPECT_EQ(ninety_degree_elbow_path(b, a, lPOINT(50, 2000)).size(), 5u);
    EXPECT_EQ(ninety_degree_elbow_path(a, b, lPOINT(50, -10)),
              (std::vector<lPOINT>{a, lPOINT(0, -10), lPOINT(50, -10), lPOINT(50, 1000), b}));
}

TEST_F(EditTrackerTools, SeededRandomClicksKeysAndEscNeverBreakAndUndoGivesBackTheJob) {
    std::mt19937 rng(61);
    const uint32_t tools[] = {32818, 32819, 32820, 32821, 32823, 32824, 32825, 32826, 32827, 32877,
                              33738, 33755, 33996, 33031, 32845, 32846, 33457, 33458, 33459, 33735,
                              33450, 33451, 33452, 33453, 33454, 33456, 34066, 33732, 33030};
    std::uniform_int_distribution<int> coord(-200000, 200000), pick(0, 99);
    for (int i = 0; i < 400; ++i) {
        const int r = pick(rng);
        if (r < 5)
            start(tools[pick(rng) % std::size(tools)]);
        else if (r < 10)
            esc();
        else if (r < 12)
            g_edit_tracker.toggle_pair_order();
        else if (g_active_tool.command != 0)
            click(o + lPOINT(coord(rng) / 10000 * 10000, coord(rng) / 10000 * 10000),
                  pick(rng) < 10 ? 1 : 0);
        (void)tracker_overlays(view_cursor());
    }
    undo_steps();
    EXPECT_EQ(difference(elements(false), before_untabled_), "");
}

// ---- frame codes and helpers ----------------------------------------------------------------

TEST(EditTrackerFrame, TrackFrameCodesAndTheOlderAlias) {
    EDIT_TRACKER t;
    t.track_frame(-1, 10, 20, false);
    EXPECT_TRUE(t.rubber.shown);
    t.track_frame(0, 30, 50, false);
    EXPECT_EQ(overlay_text(t.overlays(lPOINT(0, 0))), "box 10,20 30,50\n");
    t.track_frame(1, 0, 0, false);
    EXPECT_FALSE(t.rubber.shown);
    EXPECT_EQ(t.start, lPOINT(10, 20));
    EXPECT_EQ(t.end_point, lPOINT(30, 50));
    t.track_frame(0, 1, 1, false);
    EXPECT_FALSE(t.rubber.shown) << "moving without a frame starts none";
    t.track_frame(-1, 0, 0, true);
    t.track_frame(0, 5, 5, true);
    EXPECT_EQ(overlay_text(t.overlays(lPOINT(0, 0))), "line 0,0 5,5\n");
    t.track_frame(7, 0, 0, false);
    EXPECT_EQ(t.flags & (tracker_flag::frame | tracker_flag::other), tracker_flag::other);
    // The older codes: 1 start, 0 move, -1 stop, 2 erase.
    EDIT_TRACKER u;
    u.rubber_frame(1, false, lPOINT(1, 2));
    u.rubber_frame(0, false, lPOINT(3, 4));
    EXPECT_TRUE(u.rubber.shown);
    u.rubber_frame(-1, false, lPOINT(3, 4));
    EXPECT_FALSE(u.rubber.shown);
    EXPECT_EQ(u.end_point, lPOINT(3, 4));
    u.rubber_frame(1, true, lPOINT(0, 0));
    u.rubber_frame(2, false, lPOINT(0, 0));
    EXPECT_FALSE(u.rubber.shown);
    EXPECT_FALSE(u.active());
}

TEST(EditTrackerGeometry, ShavingLinesRoundToSevenAndAHalfDegrees) {
    const double deg = k_pi / 180;
    struct CASE {
        double in, out;
    } cases[] = {{41, 37.5}, {42, 45}, {-41, -37.5}, {-42, -45}, {0, 0}, {3.7, 0}, {3.8, 7.5}};
    for (const CASE& c : cases)
        EXPECT_NEAR(shave_line_angle(c.in * deg) / deg, c.out, 1e-9) << c.in;
}

TEST(EditTrackerGeometry, SplitPathAtLength) {
    const lPOINT pts[] = {{0, 0}, {1000, 0}, {1000, 1000}};
    lPOLY path(pts, 3);
    path.flags |= POLY_OPEN;
    for (double bad : {0.0, 2000.0, 2500.0, -1.0}) {
        const auto parts = split_path_at_length(path, bad);
        EXPECT_FALSE(parts.first) << bad;
        EXPECT_FALSE(parts.second) << bad;
    }
    const auto parts = split_path_at_length(path, 1500);
    ASSERT_TRUE(parts.first && parts.second);
    EXPECT_EQ(parts.first->count, 3);
    EXPECT_EQ(parts.second->count, 2);
    const auto at = split_path_at_length(path, 400);
    ASSERT_TRUE(at.first && at.second);
    EXPECT_EQ(at.first->count, 2);
    EXPECT_EQ(at.second->count, 3);
}

TEST(EditTrackerGeometry, FortyFiveDegreeStretch) {
    const lPOINT s(0, 0);
    EXPECT_EQ(snap_to_45(s, lPOINT(100, 10)), lPOINT(100, 0));
    EXPECT_EQ(snap_to_45(s, lPOINT(10, 100)), lPOINT(0, 100));
    EXPECT_EQ(snap_to_45(s, lPOINT(100, 90)), lPOINT(90, 90));
    EXPECT_EQ(snap_to_45(s, lPOINT(-90, 100)), lPOINT(-90, 90));
    EXPECT_EQ(snap_to_45(s, lPOINT(0, -5)), lPOINT(0, -5));
}

// The arc chamfer of Insert Chamfer in arc chamfer mode for a cursor: centre on the corner's
// bisector, the arc tangent to both rails (its centre one radius from each rail's line), the
// cursor on the arc, the short way round; none on the outer side of the corner, with rails in
// line, or when a tangent point would leave its rail. A cursor on a rail's line beyond the
// circle's reach gives the arc that touches that rail at the cursor.
struct ArcChamferCase {
    const char* name;
    lPOINT corner, far0, far1, cursor;
    bool exists;
    double cursor_off_arc; // the largest distance of the cursor from the arc
};

class ArcChamferThrough : public ::testing::TestWithParam<ArcChamferCase> {};

TEST_P(ArcChamferThrough, TangentToBothRailsThroughTheCursor) {
    const ArcChamferCase& c = GetParam();
    const auto a = arc_chamfer_through(c.corner, c.far0, c.far1, c.cursor);
    ASSERT_EQ(a.has_value(), c.exists);
    if (!a)
        return;
    const lARC& arc = a->arc;
    EXPECT_NEAR(line_distance(c.corner, c.far0, arc.centre), arc.radius, 1.5);
    EXPECT_NEAR(line_distance(c.corner, c.far1, arc.centre), arc.radius, 1.5);
    EXPECT_LE(line_distance(c.corner, c.far0, a->tangent[0]), 1.0);
    EXPECT_LE(line_distance(c.corner, c.far1, a->tangent[1]), 1.0);
    EXPECT_LT(arc.sweep_angle(), M_PI);
    const std::set<std::pair<int32_t, int32_t>> ends{{arc.start_abs().x, arc.start_abs().y},
                                                     {arc.end_abs().x, arc.end_abs().y}};
    const std::set<std::pair<int32_t, int32_t>> tangents{{a->tangent[0].x, a->tangent[0].y},
                                                         {a->tangent[1].x, a->tangent[1].y}};
    EXPECT_EQ(ends, tangents);
    const double r =
        std::hypot(double(c.cursor.x) - arc.centre.x, double(c.cursor.y) - arc.centre.y);
    EXPECT_NEAR(r, arc.radius, c.cursor_off_arc);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, ArcChamferThrough,
    ::testing::Values(
        ArcChamferCase{
            "RightAngleOnTheBisector", {0, 0}, {0, 100000}, {100000, 0}, {10000, 10000}, true, 2},
        ArcChamferCase{
            "RightAngleOffTheBisector", {0, 0}, {0, 100000}, {100000, 0}, {4000, 15000}, true, 2},
        ArcChamferCase{
            "ObtuseCorner", {0, 0}, {-100000, 0}, {70711, 70711}, {-3000, 9000}, true, 2},
        ArcChamferCase{
            "SharpCorner", {500, -700}, {100500, -700}, {94470, 33502}, {30000, 4000}, true, 2},
        ArcChamferCase{
            "OnARailBeyondTheReach", {0, 0}, {0, 100000}, {100000, 0}, {0, 20000}, true, 2},
        ArcChamferCase{"OuterSide", {0, 0}, {0, 100000}, {100000, 0}, {-5000, -5000}, false, 0},
        ArcChamferCase{"OnTheCorner", {0, 0}, {0, 100000}, {100000, 0}, {0, 0}, false, 0},
        ArcChamferCase{
            "TangentBeyondTheRail", {0, 0}, {0, 1000}, {1000, 0}, {5000, 5000}, false, 0},
        ArcChamferCase{"RailsInLine", {0, 0}, {-100000, 0}, {100000, 0}, {0, 5000}, false, 0}),
    [](const ::testing::TestParamInfo<ArcChamferCase>& info) { return info.param.name; });

} // namespace
