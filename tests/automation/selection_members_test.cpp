// The selection, current-element and view-state members through the dispatcher: refused
// arguments change nothing, the selection state's properties read back what was written,
// SelectArc finds only the exact arc, the global, layer, frame and step-and-repeat selections
// move the right elements, the D-code shape texts round-trip, and on a real board the global
// selection under a criterion takes exactly the elements of that kind.
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "automation/selection_members.h"
#include "database/LYDESC.h"
#include "database/selection_moves.h"
#include "editing/step_repeat.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/automation_member_call.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_repair_env.h"
#include "view/SCREEN_GRID.h"
#include "view/element_insertion.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Exercises the selection and view-state members by sending requests through the dispatcher and
// counting what ends up in the element tables. Table 0 holds unselected elements and table 1
// selected ones, so selecting moves an element from one to the other and the counts show the
// effect. Most requests go through answer(), with call(), get() and put() as short forms that drop
// the error code. The selection state is global and outlives a test, which is why TearDown puts
// its limits, scopes and insert layers back. Derived fixtures add value tables and an imported
// board on top of the same set-up.
class SelectionMembers : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        install_selection_services();
        install_core_automation_members();
        // Makes circles of size 1000, 1100, 1200 and 1300 for codes 10 to 13. Other codes start
        // without a definition here, which the tests with codes 3, 20 and 777 rely on.
        for (int n = 10; n <= 13; ++n)
            define_test_dcode(n, k_shape_circle, 100 * n, 0);
        g_last_error_code = 0;
    }
    void TearDown() override {
        clear_member_handlers();
        g_selection_state.reset();
        g_selection_state.set_select_mode(0, false);
        g_selection_state.all_nets = g_selection_state.all_properties = 1;
        g_selection_state.set_layer_scope(true);
        g_selection_state.set_all_dcodes(true);
        g_insert_layers = INSERT_LAYERS();
        TraceRepairEnv::TearDown();
    }
    // Returns the whole reply, so a test that needs both the error and the result must use this
    // rather than call() or get().
    json answer(const char* member, json args, const char* kind = "call") {
        return run_member_request(
            {{"id", 1}, {"member", member}, {"kind", kind}, {"args", std::move(args)}}, server);
    }
    json call(const char* member, json args) { return answer(member, std::move(args))["result"]; }
    json get(const char* member) { return answer(member, json::array(), "get")["result"]; }
    // The braces wrap the value into a one-element argument list. Members that take an index as
    // well, such as DCodeShape, need answer() with their own list.
    void put(const char* member, json value) { answer(member, {std::move(value)}, "put"); }
    // A display-unit value of n database units.
    static double display(int32_t n) { return n / g_user_unit_factor; }
    static int selected(int kind) { return count_kind(1, kind); }
    static int slot(int number) { return dcode_slot_of(number); }
    CScriptServer server;
};

// The failure answer differs by member: null where nothing is returned, 0 or -1 where a count is,
// and "?" where a text is. Each row therefore states its own.
struct Refusal {
    const char* member;
    json args;
    json result; // the failure answer
    int error;
};

class SelectionRefusals : public SelectionMembers, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SelectionRefusals, ReportTheirErrorAndChangeNothing) {
    // An unselected trace gives a wrongly accepted request something to select; on an empty
    // database the last check would pass whatever happened.
    trace(0, 1, slot(10), END_PTS({0, 0}, {1000, 0}));
    const Refusal& r = GetParam();
    const json a = answer(r.member, r.args);
    EXPECT_EQ(a["error"], r.error) << r.member;
    EXPECT_EQ(a["result"], r.result) << r.member;
    EXPECT_EQ(selected(KIND_TRACE), 0) << "nothing was selected";
}

// The numeric rows sit just outside the accepted ranges: layer 256 and tools 0 and 256 border on 1
// to 255, and block id -2 is one below -1, which is a valid request for the first block. The 1e12
// coordinates are too large for 32-bit database units.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionRefusals,
    ::testing::Values(Refusal{"SelectLayer", {"New", 0}, nullptr, 136},
                      Refusal{"SelectLayer", {"Add", 256}, nullptr, 136},
                      Refusal{"SelectElementsOfToolNumber", {0, "New"}, nullptr, 136},
                      Refusal{"SelectElementsOfToolNumber", {256, "New"}, nullptr, 136},
                      Refusal{"SelectElementsWithAreaSmallerThan", {-1.0}, -1, 136},
                      Refusal{"SelectStepAndRepeat", {-2}, "?", 136},
                      Refusal{"SelectEx", {"New", "Frame", 0.0, 0.0, 1e12, 1.0}, 0, 136},
                      Refusal{"SelectArc", {"New", 0.0, 0.0, 1.0, 1.0, 1e12, 0.0}, 0, 136},
                      Refusal{"ShowDraggedOutline", {3, 1.0}, nullptr, 136},
                      Refusal{"ShowDraggedOutline", {1, -1.0}, nullptr, 136}));

TEST_F(SelectionMembers, ShowDraggedOutlineNamesTheRefusedMode) {
    call("ShowDraggedOutline", {3, 1.0});
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("Mode=3"), std::string::npos)
        << g_last_error_text.GetString();
}

// The two values differ where a write is normalised, as " 1,3-5 " becoming "1, 3-5", or ignored,
// as layer 0 leaving 7.
struct RoundTrip {
    const char* member;
    json written;
    json read;
};

class StateRoundTrips : public SelectionMembers, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(StateRoundTrips, ReadBackWhatTheWriteLeft) {
    put("SelectionCriterion", "Traces"); // a row other than the default
    // Layer 7 is the known starting value that the ignored writes of 0 and 256 must read back.
    put("CurrentLayer", 7);
    const RoundTrip& r = GetParam();
    put(r.member, r.written);
    EXPECT_EQ(get(r.member), r.read) << r.member << " = " << r.written;
}

// Criterion texts match by their beginning and without regard to case, so "p" gives "Pads" and
// "shape" gives "Shape C". An empty text means "Any", while an unknown one keeps the "Traces"
// written beforehand. ChosenLayers behaves differently: an unreadable list empties it instead of
// keeping the old one. The rows for layers 0 and 256 and for "zzz" depend on the two writes at the
// start of the test.
INSTANTIATE_TEST_SUITE_P(
    Table, StateRoundTrips,
    ::testing::Values(
        RoundTrip{"CurrentLayer", 12, 12}, RoundTrip{"CurrentLayer", 0, 7}, // ignored silently
        RoundTrip{"CurrentLayer", 256, 7}, RoundTrip{"OnlyCurrentLayer", true, true},
        RoundTrip{"OnlyCurrentDCode", true, true}, RoundTrip{"OnlyCurrentNet", true, true},
        RoundTrip{"OnlyCurrentCustomProperty", true, true},
        RoundTrip{"OnlyCurrentNet", false, false}, RoundTrip{"SelectionCriterion", "p", "Pads"},
        RoundTrip{"SelectionCriterion", "", "Any"},
        RoundTrip{"SelectionCriterion", "shape", "Shape C"},
        RoundTrip{"SelectionCriterion", "zzz", "Traces"}, // no row: unchanged
        RoundTrip{"LayersForInsert", " 1,3-5 ", "1, 3-5"},
        RoundTrip{"LayersForInsert", "active", "Active"},
        RoundTrip{"LayersForInsert", "All", "Active"},
        RoundTrip{"ChosenLayers", "2, 4-6", "2, 4-6"}, RoundTrip{"ChosenLayers", "nonsense", ""},
        RoundTrip{"AlignToEndpointsOnly", true, true},
        RoundTrip{"AlignToEndpointsOnly", false, false}, RoundTrip{"CurrentDCode", 12, 12},
        RoundTrip{"CurrentDCode", 345, 345}));

TEST_F(SelectionMembers, CurrentDCodeRefusesABadNumberAndKeepsTheCurrentOne) {
    put("CurrentDCode", 11);
    // Code 3 is refused with error 18, not the general argument error 136, and the earlier 11 must
    // survive.
    put("CurrentDCode", 3);
    EXPECT_EQ(g_last_error_code, 18);
    EXPECT_EQ(get("CurrentDCode"), 11);
    EXPECT_EQ(dcode_slot_of(3), k_no_dcode_slot) << "nothing was made";
}

TEST_F(SelectionMembers, SelectArcFindsOnlyTheExactArc) {
    const lPOINT c(10000, 0);
    // The end points are given relative to the centre, so this arc runs from (15000, 0) to (10000,
    // 5000). The second arc shares its centre and angles and differs only in radius, 6000 instead
    // of 5000, so a loose match would find both.
    const lARC a = make_arc(c, 5000, {5000, 0}, {0, 5000});
    arc(0, 1, slot(10), a);
    arc(0, 1, slot(10), make_arc(c, 6000, {6000, 0}, {0, 6000}));
    // Builds the member's argument order: mode, start, end, then centre, all in display units. The
    // centre is the same for both arcs.
    const auto args = [&](const char* mode, lPOINT s, lPOINT e) {
        return json{mode,         display(s.x), display(s.y), display(e.x),
                    display(e.y), display(c.x), display(c.y)};
    };
    const lPOINT s = a.start_abs(), e = a.end_abs();
    EXPECT_EQ(call("SelectArc", args("New", e, s)), 0) << "ends in the other order";
    EXPECT_EQ(selected(KIND_ARC), 0);
    EXPECT_EQ(call("SelectArc", args("New", s, e)), 1);
    EXPECT_EQ(selected(KIND_ARC), 1);
    // The answer counts elements whose state changed, not elements that matched, so adding a
    // selected arc again gives 0.
    EXPECT_EQ(call("SelectArc", args("Add", s, e)), 0) << "already selected";
    EXPECT_EQ(call("SelectArc", args("Remove", s, e)), 1);
    EXPECT_EQ(selected(KIND_ARC), 0);
    // Regression: New added to what was selected; a new selection starts empty.
    const lARC b = make_arc(c, 6000, {6000, 0}, {0, 6000});
    EXPECT_EQ(call("SelectArc", args("New", s, e)), 1);
    EXPECT_EQ(call("SelectArc", args("New", b.start_abs(), b.end_abs())), 1);
    EXPECT_EQ(selected(KIND_ARC), 1);
    // A search that finds nothing still counts as a new selection and clears the old one. This
    // differs from a refused argument, which leaves the selection alone.
    EXPECT_EQ(call("SelectArc", args("New", e, s)), 0);
    EXPECT_EQ(selected(KIND_ARC), 0) << "nothing found: the selection is empty";
}

TEST_F(SelectionMembers, GlobalLayerFrameAndToolSelections) {
    trace(0, 1, slot(10), END_PTS({0, 0}, {1000, 0}));
    trace(0, 2, slot(11), END_PTS({0, 5000}, {1000, 5000}));
    pad(0, 2, slot(12), {20000, 20000});
    g_selection_state.set_layer_scope(true);

    call("SelectGlobal", json::array());
    EXPECT_EQ(selected(KIND_TRACE) + selected(KIND_PAD), 3);
    call("SelectGlobalEx", {"Remove"});
    EXPECT_EQ(selected(KIND_TRACE) + selected(KIND_PAD), 0);
    put("SelectionCriterion", "Pads");
    // The selection was emptied by the Remove just before, so the single pad counted next comes
    // from this call and the criterion alone.
    call("SelectGlobalEx", {"xyz"}); // anything else is New
    EXPECT_EQ(selected(KIND_PAD), 1);
    EXPECT_EQ(selected(KIND_TRACE), 0);
    // The criterion stays in force until it is written again; left at "Pads" it could keep the
    // traces out of the selections that follow.
    put("SelectionCriterion", "Any");

    call("SelectLayer", {"New", 2});
    EXPECT_EQ(selected(KIND_TRACE), 1);
    EXPECT_EQ(selected(KIND_PAD), 1);
    call("SelectLayer", {"Add", 1});
    EXPECT_EQ(selected(KIND_TRACE), 2);
    // Before this call the selection holds both traces and the pad. Taking layer 2 away removes
    // its trace and the pad, leaving only the trace on layer 1.
    call("SelectLayer", {"Remove", 2});
    EXPECT_EQ(selected(KIND_TRACE) + selected(KIND_PAD), 1);

    // A frame around the two traces only, then a line across the one on layer 2.
    EXPECT_EQ(call("SelectEx",
                   {"New", "Frame", display(-10), display(-10), display(2000), display(6000)}),
              2);
    // The line runs at x = 500 from y = 4000 to 6000, so it cuts the trace at y = 5000 and misses
    // the one at y = 0. The capitals show that the guide name is read without regard to case.
    EXPECT_EQ(
        call("SelectEx", {"New", "LINE", display(500), display(4000), display(500), display(6000)}),
        1);
    EXPECT_EQ(selected(KIND_TRACE), 1);

    // D10 is no drill: no element of tool 1.
    call("SelectElementsOfToolNumber", {1, "New"});
    EXPECT_EQ(selected(KIND_TRACE) + selected(KIND_PAD), 0);
    EXPECT_EQ(g_selection_state.tool, 0) << "the tool limit lasts one selection";
}

TEST_F(SelectionMembers, StepAndRepeatBlocksAreSelectedById) {
    pad(0, 1, slot(10), {0, 0});
    pad(0, 1, slot(10), {1000, 0});
    pad(0, 3, slot(10), {0, 50000});
    g_selection_state.set_current_layer(1, false);
    // Only the two pads on layer 1 are selected, so the pad on layer 3 stays outside the block and
    // the description later reads "Layers=1".
    select_layers(LAYER_CHOOSER_BASE::range_of(1, 1), false);
    const int id = step_and_repeat_selection(2, 1, 10000, 0, 0, false);
    ASSERT_GT(id, 0);
    // The block has to be out of the selection before the member is called, otherwise the checks
    // could not tell that the call selected it.
    deselect_all();
    EXPECT_EQ(call("GetStepAndRepeatIDs", json::array()), std::to_string(id));
    const std::string text = call("SelectStepAndRepeat", {id});
    EXPECT_NE(text.find("ID=" + std::to_string(id)), std::string::npos) << text;
    EXPECT_NE(text.find("Layers=1 Bbox="), std::string::npos) << text;
    EXPECT_EQ(selected(KIND_PAD), 0) << "the pads sit inside the selected block";
    // count_kind() reports no pads for a selected block, so a sublayer in table 1 is the evidence
    // that something was selected.
    EXPECT_NE(ELEMENT_TABLES[1].layers[1].head, nullptr);
    EXPECT_EQ(call("SelectStepAndRepeat", {id + 5}), "?");
    EXPECT_EQ(ELEMENT_TABLES[1].layers[1].head, nullptr) << "deselected first";
    // -1: the first block on the operation's layers.
    EXPECT_NE(std::string(call("SelectStepAndRepeat", {-1})).find("ID="), std::string::npos);
}

TEST_F(SelectionMembers, DCodeShapeTextsRoundTrip) {
    const json a = answer("DCodeShape", {20, "R, X=0.5, Y=0.25"}, "put");
    ASSERT_EQ(a["error"], 0) << a.dump();
    const std::string shape = answer("DCodeShape", {20}, "get")["result"];
    EXPECT_EQ(shape.substr(0, 1), "R") << shape;
    // Feeding the text read from code 20 back in must lead to code 20 again, which shows that the
    // written form loses nothing the search needs.
    EXPECT_EQ(call("DCodeOfShape", {shape, 10}), 20) << "the same shape is found";
    EXPECT_EQ(answer("DCodeShapeAndAngle", {20}, "get")["result"].get<std::string>().substr(0, 1),
              "R");
    EXPECT_EQ(answer("DCodeShape", {777}, "get")["result"], "Unmapped");
    const json refused = answer("DCodeShape", {3, "C, Diameter=1"}, "put");
    EXPECT_EQ(refused["error"], 18);
}

TEST_F(SelectionMembers, GridAndWorkspaceTexts) {
    put("Grid", "Off, Fixed, Anchored, X=0.5, Y=0.25, Colour=Red");
    std::string text = get("Grid");
    EXPECT_EQ(text.substr(0, 19), "Off, Fixed, Anchore") << text;
    // The spacing is kept in database units, rounded to the nearest one, so the display values are
    // converted the same way before comparing.
    EXPECT_EQ(g_screen_grid.spacing_setting,
              lPOINT(int32_t(std::lround(0.5 * g_user_unit_factor)),
                     int32_t(std::lround(0.25 * g_user_unit_factor))));
    put("Grid", "On, Variable, Dragged");
    text = get("Grid");
    EXPECT_EQ(text.substr(0, 22), "On, Variable, Dragged,") << text;
    g_last_error_code = 0;
    put("Grid", "X=0");
    EXPECT_EQ(g_last_error_code, 136);
    put("Grid", "Off, Fixed, Anchored");

    put("Workspace", "1, 2, 3, 4");
    const StoredRect w = g_app_settings.get(settings_field::stored_frame);
    EXPECT_EQ(w.x1, std::lround(1 * g_user_unit_factor));
    EXPECT_EQ(w.y2, std::lround(4 * g_user_unit_factor));
    // The earlier frame ran from x = 1 to 3, a width of 2. Equal x values give no width of their
    // own, so the frame starts at 5 and keeps 2, ending at 7.
    put("Workspace", "5, 2, 5, 4"); // equal x: moved, width kept
    const StoredRect m = g_app_settings.get(settings_field::stored_frame);
    EXPECT_EQ(m.x2 - m.x1, w.x2 - w.x1);
    EXPECT_EQ(m.x1, std::lround(5 * g_user_unit_factor));
    put("Workspace", "7");
    EXPECT_EQ(g_app_settings.get(settings_field::stored_frame).x1, m.x1) << "not four numbers";
}

TEST_F(SelectionMembers, RealBoardGlobalSelectionUnderACriterion) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.top", 1));
    g_selection_state.set_layer_scope(true);
    // Counted before anything is selected, because selecting moves elements out of table 0 and
    // would lower these numbers.
    const int pads = count_kind(0, KIND_PAD), traces = count_kind(0, KIND_TRACE);
    ASSERT_GT(pads, 10);
    ASSERT_GT(traces, 10);
    put("SelectionCriterion", "Pads");
    call("SelectGlobal", json::array());
    EXPECT_EQ(selected(KIND_PAD), pads);
    EXPECT_EQ(selected(KIND_TRACE), 0);
    put("SelectionCriterion", "Traces");
    call("SelectGlobalEx", {"Add"});
    EXPECT_EQ(selected(KIND_TRACE), traces);
    // The members' view of the selection agrees.
    const std::string counts = call("GetSelectionElementCounts", json::array());
    EXPECT_NE(counts.find(std::to_string(pads)), std::string::npos) << counts;
    // The criterion is still "Traces" here, yet the pads must go too: removing by layer takes off
    // everything selected on it.
    call("SelectLayer", {"Remove", 1});
    EXPECT_EQ(selected(KIND_PAD) + selected(KIND_TRACE), 0);
}

// Select(Mode, x1, y1, x2, y2) on a real board: each sequence of frames (given as fractions of
// the board's box) selects exactly what the same frames select through SelectEx with the
// guide the Crossing preference names, and a partial frame takes some but not all elements.
struct FrameStep {
    const char* mode;
    double x1, y1, x2, y2; // fractions of the board's box
};
// Steps run in order on the same selection, so a later step can add to, cut down or replace what
// the earlier ones took. The name becomes part of the test name and must be unique, using only
// letters and digits.
struct FrameCase {
    const char* name;
    bool crossing;
    std::vector<FrameStep> steps;
};

class SelectMemberOnABoard : public SelectionMembers,
                             public ::testing::WithParamInterface<FrameCase> {
protected:
    void SetUp() override {
        SelectionMembers::SetUp();
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder_, "gerbv/example/orcad/rs232_cm.top", 1));
        g_selection_state.set_layer_scope(true);
        // Starts inside out, so the first element's extent replaces all four sides and the rest
        // can only widen the box.
        box_ = lRECT(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lRECT e = item_extent(r->kind, i);
                    box_.xmin = std::min(box_.xmin, e.xmin);
                    box_.ymin = std::min(box_.ymin, e.ymin);
                    box_.xmax = std::max(box_.xmax, e.xmax);
                    box_.ymax = std::max(box_.ymax, e.ymax);
                }
        total_ = int(elements().size());
        ASSERT_GT(total_, 100);
        // Saved so that TearDown can restore the preference, and used by set_crossing() as the
        // base for the other bits.
        flags_ = g_app_settings.get(settings_field::select_flags);
    }
    void TearDown() override {
        g_app_settings.set(settings_field::select_flags, flags_);
        SelectionMembers::TearDown();
    }
    void set_crossing(bool on) {
        // Only bit 0x80 changes; the rest come from the saved flags, so switching back and forth
        // never accumulates changes.
        g_app_settings.set(settings_field::select_flags,
                           uint8_t(on ? flags_ | 0x80 : flags_ & ~0x80));
        ASSERT_EQ(select_crossing_on(), on);
    }
    // A board fraction as a display-unit coordinate.
    double x(double f) const { return display(int32_t(box_.xmin + f * (box_.xmax - box_.xmin))); }
    // Fractions may leave the range 0 to 1: -0.1 lies a tenth of the height below the board and
    // 1.1 a tenth above it, which keeps elements on the edge well inside a frame.
    double y(double f) const { return display(int32_t(box_.ymin + f * (box_.ymax - box_.ymin))); }
    json frame_args(const FrameStep& s) const {
        return {s.mode, x(s.x1), y(s.y1), x(s.x2), y(s.y2)};
    }
    static int selected_count() {
        int n = 0;
        for (int kind : {KIND_PAD, KIND_TRACE, KIND_ARC, KIND_POLYGON})
            n += count_kind(1, kind);
        return n;
    }
    TestFolder folder_;
    lRECT box_;
    int total_ = 0;
    uint8_t flags_ = 0;
};

TEST_P(SelectMemberOnABoard, SelectsWhatTheSelectionToolsFrameSelects) {
    const FrameCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(set_crossing(c.crossing));
    for (const FrameStep& s : c.steps) {
        const json a = answer("Select", frame_args(s));
        ASSERT_EQ(a["error"], 0) << a.dump();
        EXPECT_TRUE(a["result"].is_null()) << "Select answers nothing";
    }
    const std::vector<std::string> by_select = elements();
    // Both bounds matter: without them, two routes that each selected nothing, or each selected
    // everything, would compare equal and prove little.
    const int n = selected_count();
    EXPECT_GT(n, 0) << c.name;
    EXPECT_LT(n, total_) << c.name << ": a partial frame takes some elements only";

    // The replay must start from an empty selection as the first pass did, or elements left from
    // it would hide a difference.
    deselect_all();
    for (const FrameStep& s : c.steps) {
        json args = frame_args(s);
        // The guide goes in as the second argument, turning mode, x1, y1, x2, y2 into mode, guide,
        // x1, y1, x2, y2.
        args.insert(args.begin() + 1, c.crossing ? "FrameCrossing" : "Frame");
        call("SelectEx", args);
    }
    EXPECT_EQ(elements(), by_select) << c.name;
}

// In the last case the first frame takes the whole board and "xyz" then frames the upper half.
// Were the unknown mode treated as Add, everything would stay selected and the test's upper bound
// would fail. The case with swapped corners describes the same rectangle as the first one.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectMemberOnABoard,
    ::testing::Values(
        FrameCase{"NewLeftHalf", false, {{"New", -0.1, -0.1, 0.5, 1.1}}},
        FrameCase{"NewLeftHalfCrossing", true, {{"New", -0.1, -0.1, 0.5, 1.1}}},
        FrameCase{"CornersGivenTheOtherWayRound", false, {{"New", 0.5, 1.1, -0.1, -0.1}}},
        FrameCase{"AddAStrip", false, {{"New", -0.1, -0.1, 0.3, 1.1}, {"add", 0.6, 0.2, 0.8, 0.9}}},
        FrameCase{
            "RemoveAStrip", true, {{"New", -0.1, -0.1, 1.1, 1.1}, {"Remove", 0.3, -0.1, 0.6, 1.1}}},
        FrameCase{"AnyOtherModeIsNew",
                  false,
                  {{"New", -0.1, -0.1, 1.1, 1.1}, {"xyz", -0.1, 0.5, 1.1, 1.1}}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// A plain TEST_F can use this parameterized fixture because neither its SetUp nor this body asks
// for a parameter; calling GetParam() here would fail.
TEST_F(SelectMemberOnABoard, CrossingTakesMoreThanInsideAndAFrameAroundAllTakesAll) {
    const FrameStep half{"New", -0.1, -0.1, 0.5, 1.1};
    ASSERT_NO_FATAL_FAILURE(set_crossing(false));
    call("Select", frame_args(half));
    const int inside = selected_count();
    ASSERT_NO_FATAL_FAILURE(set_crossing(true));
    call("Select", frame_args(half));
    EXPECT_GT(selected_count(), inside) << "elements across the middle join";

    ASSERT_NO_FATAL_FAILURE(set_crossing(false));
    call("Select", frame_args({"New", -0.1, -0.1, 1.1, 1.1}));
    EXPECT_EQ(selected_count(), total_);
    for (int kind : {KIND_PAD, KIND_TRACE, KIND_ARC, KIND_POLYGON})
        EXPECT_EQ(count_kind(0, kind), 0) << "kind " << kind << " left unselected";
}

TEST_F(SelectMemberOnABoard, ARefusedCoordinateChangesNothing) {
    // A selection is made first so that a refused New which had already cleared it would be
    // noticed.
    call("Select", frame_args({"New", -0.1, -0.1, 0.5, 1.1}));
    const std::vector<std::string> before = elements();
    for (const json& args : {json{"New", 0.0, 0.0, 1e12, 1.0}, json{"Add", -1e12, 0.0, 1.0, 1.0}}) {
        g_last_error_code = 0;
        const json a = answer("Select", args);
        EXPECT_EQ(a["error"], 136) << args.dump();
        EXPECT_EQ(elements(), before) << args.dump();
    }
}

} // namespace
