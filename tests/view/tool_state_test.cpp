// Tool switching: helper tools suspend and resume a tool at its step, the preference Only One
// Tool Can Be Active drops it, the wait-for-click tool refuses a switch, Esc abandons a
// construction before it ends the tool, and every tool's cursor and prompt by step and modifier.
#include "view/tool_state.h"

#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "view/EDIT_TRACKER.h"
#include "view/view_window_seam.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs tool switching through process-wide globals: select_tool and toggle_tool start tools,
// cancel_current_tool and cancel_tool_if end them, and the tests read the result back from
// g_active_tool, g_pending_tool and g_tool_prompt. A TOOL_STATE is compared as {command, step,
// step count}, and an empty one means no tool. Since the globals outlive a test, the fixture
// resets them before and after each one.
class ToolStateTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        // 33450 is itself a trace edit tool, and differs from the 33452 that the F8 test selects,
        // so a remembered change shows.
        g_last_trace_tool = 33450;
        // The seam callbacks can hold references to a test's local variables, so they must be gone
        // before another test switches tools.
        g_view_window_seam.view_exists = nullptr;
        g_view_window_seam.view_dragging = nullptr;
        g_view_window_seam.set_view_cursor = nullptr;
        g_view_window_seam.set_idle_prompt = nullptr;
        g_edit_tracker = EDIT_TRACKER();
        set_only_one_tool(false);
    }
    // Changes only bit 0x10 of select_flags. The byte is read first and written back whole, so the
    // other selection settings keep their values.
    static void set_only_one_tool(bool on) {
        uint8_t flags = g_app_settings.get(settings_field::select_flags);
        flags = on ? flags | 0x10 : flags & ~0x10;
        g_app_settings.set(settings_field::select_flags, flags);
    }
    static std::string prompt() { return g_tool_prompt.GetString(); }
};

TEST_F(ToolStateTest, ZoomDuringAnArcResumesItAtItsStepWithItsPrompt) {
    select_tool(32824, 0);
    // The arc has three steps, numbered 0 to 2; a freshly selected tool stands at step 0.
    EXPECT_EQ(g_active_tool, (TOOL_STATE{32824, 0, 3}));
    g_active_tool.advance_tool_step(); // the arc's first click
    select_tool(1336, 0);
    EXPECT_EQ(g_active_tool.command, 1336u);
    // The suspended record keeps step 1, not 0; without it the user would have to pick the first
    // arc point again.
    EXPECT_EQ(g_pending_tool, (TOOL_STATE{32824, 1, 3}));
    EXPECT_EQ(prompt(), "Zoom up, down or drag zoom frame");

    // True means that something is still active after the cancel: zoom ends and the arc moves back
    // from the pending record, which is then empty.
    EXPECT_TRUE(cancel_current_tool(g_active_tool, false, 0));
    EXPECT_EQ(g_active_tool, (TOOL_STATE{32824, 1, 3}));
    EXPECT_EQ(g_pending_tool, TOOL_STATE());
    EXPECT_EQ(prompt(), "Pick second arc point");
}

// With the preference on, selecting zoom leaves no pending record, so the cancel has nothing to
// resume: it returns false and no tool is active.
TEST_F(ToolStateTest, OnlyOneToolActiveDropsTheArc) {
    set_only_one_tool(true);
    select_tool(32824, 0);
    g_active_tool.step = 1;
    select_tool(1336, 0);
    EXPECT_EQ(g_pending_tool, TOOL_STATE());
    EXPECT_FALSE(cancel_current_tool(g_active_tool, false, 0));
    EXPECT_EQ(g_active_tool, TOOL_STATE());
}

// There is one pending record, not a stack. Zoom (1336) suspends the arc, but a second helper,
// selection (32814), neither suspends zoom nor keeps the arc waiting.
TEST_F(ToolStateTest, AHelperToolDuringAHelperToolSuspendsNothing) {
    select_tool(32824, 0);
    select_tool(1336, 0);
    ASSERT_EQ(g_pending_tool.command, 32824u);
    select_tool(32814, 0);
    EXPECT_EQ(g_active_tool, (TOOL_STATE{32814, 0, 1}));
    EXPECT_EQ(g_pending_tool, TOOL_STATE()) << "the tool zoom had suspended is dropped";
}

// Choosing the suspended command while its helper runs makes it active again and empties the
// pending record, so the same tool is never both active and pending.
TEST_F(ToolStateTest, StartingThePendingToolAgainEndsTheHelper) {
    select_tool(32819, 0);
    select_tool(32814, 0);
    ASSERT_EQ(g_pending_tool.command, 32819u);
    select_tool(32819, 0);
    EXPECT_EQ(g_active_tool, (TOOL_STATE{32819, 0, 1}));
    EXPECT_EQ(g_pending_tool, TOOL_STATE());
}

// While 33243 is active, set_tool_record reports the refusal with false and select_tool leaves the
// active command as it was. Selecting 33243 a second time is what ends it.
TEST_F(ToolStateTest, WaitForClickRefusesASwitchAndEndsOnItself) {
    select_tool(33243, 0);
    EXPECT_FALSE(set_tool_record(32814));
    select_tool(32814, 0);
    EXPECT_EQ(g_active_tool.command, 33243u);
    select_tool(33243, 0);
    EXPECT_EQ(g_active_tool, TOOL_STATE());
}

// Esc works in two stages. At step 1 the cancel returns true and puts the tool back to step 0 with
// its first prompt; at step 0 it returns false and clears the tool.
TEST_F(ToolStateTest, EscInATrackerToolAbandonsTheConstructionFirst) {
    select_tool(32819, 0);
    g_active_tool.step = 1;
    EXPECT_TRUE(cancel_current_tool(g_active_tool, false, 0));
    EXPECT_EQ(g_active_tool, (TOOL_STATE{32819, 0, 1}));
    EXPECT_EQ(prompt(), "Pick trace startpoint");
    EXPECT_FALSE(cancel_current_tool(g_active_tool, false, 0));
    EXPECT_EQ(g_active_tool, TOOL_STATE());
}

// With no active tool the return value tells whether anything shown was cancelled: false on an
// empty tracker, true once a rubber frame is up, which the call also hides.
TEST_F(ToolStateTest, EscWithoutAToolCancelsWhatIsShown) {
    EXPECT_FALSE(cancel_current_tool(g_active_tool, false, 0)) << "nothing to cancel";
    g_edit_tracker.rubber_frame(1, false, lPOINT(1, 2));
    EXPECT_TRUE(cancel_current_tool(g_active_tool, false, 0));
    EXPECT_FALSE(g_edit_tracker.rubber.shown);
}

TEST_F(ToolStateTest, DrawToFlashLeavesTheSelectionToolActive) {
    select_tool(32814, 0);
    // The third argument is a command number. With 33065 the result is false although the
    // selection tool stays, so false alone does not prove that the tool ended.
    EXPECT_FALSE(cancel_current_tool(g_active_tool, false, 33065));
    EXPECT_EQ(g_active_tool.command, 32814u);
}

TEST_F(ToolStateTest, ToggleToolStartsAndEnds) {
    toggle_tool(32815, 0);
    EXPECT_EQ(g_active_tool.command, 32815u);
    toggle_tool(32815, 0);
    EXPECT_EQ(g_active_tool, TOOL_STATE());
    select_tool(32814, 0);
    // cancel_tool_if acts only when its argument equals the active command: 1336 leaves selection
    // running, 32814 ends it.
    cancel_tool_if(1336);
    EXPECT_EQ(g_active_tool.command, 32814u);
    cancel_tool_if(32814);
    EXPECT_EQ(g_active_tool, TOOL_STATE());
}

// Only a trace edit tool replaces the remembered command; selecting 32814 afterwards must not
// overwrite 33452.
TEST_F(ToolStateTest, EditTracesToolsAreRememberedForF8) {
    select_tool(33452, 0);
    EXPECT_EQ(g_last_trace_tool, 33452u);
    select_tool(32814, 0);
    EXPECT_EQ(g_last_trace_tool, 33452u);
}

// The return value flags the wrap and is not the new step. With three steps the calls go 0 to 1, 1
// to 2 and 2 to 0, and return 0, 0 and 1.
TEST_F(ToolStateTest, AdvanceWrapsAtTheStepCount) {
    TOOL_STATE t{1, 0, 3};
    EXPECT_EQ(t.advance_tool_step(), 0u);
    EXPECT_EQ(t.advance_tool_step(), 0u);
    EXPECT_EQ(t.advance_tool_step(), 1u);
    EXPECT_EQ(t.step, 0u);
}

TEST_F(ToolStateTest, TheCursorAndPromptReachTheView) {
    // Start values that the expected results cannot equal, so a callback that is not called fails
    // the test.
    int cursor = -1;
    const char* shown = nullptr;
    g_view_window_seam.set_view_cursor = [&](int id) { cursor = id; };
    g_view_window_seam.set_idle_prompt = [&](const char* text, uint32_t) { shown = text; };
    select_tool(34000, 0);
    EXPECT_EQ(cursor, 869);
    EXPECT_STREQ(shown, "Select or add/remove from current selection");
    // Nothing changes while the view is dragged.
    g_view_window_seam.view_dragging = [] { return true; };
    // The modifier differs from the one at selection and a refresh is asked for, yet the cursor
    // must stay at 869 because view_dragging now answers true.
    g_modifier_state = 1;
    refresh_tool_cursor(3);
    EXPECT_EQ(cursor, 869);
}

// One expected cursor and prompt. In the rows, modifiers 1, 2 and 4 stand for Shift, Ctrl and Alt.
struct LookCase {
    const char* name;
    uint32_t command;
    uint32_t step;
    int modifiers;
    int cursor;
    const char* prompt; // null: the command's own prompt
};

class ToolLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(ToolLook, ByStepAndModifier) {
    const LookCase& c = GetParam();
    // The step count is fixed at 4 so that the steps used in the rows, 0 to 3, all lie inside it.
    const TOOL_LOOK look = tool_look(TOOL_STATE{c.command, c.step, 4}, c.modifiers);
    EXPECT_EQ(look.cursor, c.cursor);
    if (c.prompt)
        EXPECT_STREQ(look.prompt, c.prompt);
    else
        EXPECT_EQ(look.prompt, nullptr);
}

// Rows cover changes by modifier (zoom goes from cursor 301 to 303 with Alt, same prompt) and by
// step. An unknown command must look like no tool: cursor 0, null prompt. The row name becomes the
// test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolLook,
    ::testing::Values(
        LookCase{"NoTool", 0, 0, 0, 0, nullptr},
        LookCase{"Zoom", 1336, 0, 0, 301, "Zoom up, down or drag zoom frame"},
        LookCase{"ZoomWithAlt", 1336, 0, 4, 303, "Zoom up, down or drag zoom frame"},
        LookCase{"SelectionShift", 32814, 0, 1, 309, "Select or add/remove from current selection"},
        LookCase{"SelectionCtrl", 32814, 0, 2, 310, "Select or add/remove from current selection"},
        LookCase{"NewFrameSecond", 32815, 1, 0, 304, "Pick second corner"},
        LookCase{"ArcLaterSteps", 32824, 3, 0, 286, "Pick third arc point"},
        LookCase{"MirrorAfterFirst", 32892, 1, 0, 0, nullptr},
        LookCase{"PadOwnPrompt", 32818, 0, 0, 284, nullptr},
        LookCase{"ChamferCtrl", 33459, 1, 2, 564, "Pick the chamfer trace to remove"},
        LookCase{"ChamferShiftFirst", 33459, 0, 1, 563,
                 "Pick joint where chamfer will be inserted"},
        LookCase{"StretchThird", 33031, 2, 0, 307, "Pick starting point"},
        LookCase{"SelectByLineCtrl", 34000, 0, 2, 871,
                 "Select or add/remove from current selection"},
        LookCase{"UnknownCommand", 12345, 0, 0, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The flags stand in the order in which Membership calls the predicates; swapping two would still
// compile, since all are bool.
struct FamilyCase {
    const char* name;
    uint32_t command;
    bool helper, tracker, insert, frame_drag, press_drag, trace_edit;
};

class ToolFamilies : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(ToolFamilies, Membership) {
    const FamilyCase& c = GetParam();
    EXPECT_EQ(is_helper_tool(c.command), c.helper);
    EXPECT_EQ(is_tracker_tool(c.command), c.tracker);
    EXPECT_EQ(is_insert_tool(c.command), c.insert);
    EXPECT_EQ(is_frame_drag_tool(c.command), c.frame_drag);
    EXPECT_EQ(is_press_drag_tool(c.command), c.press_drag);
    EXPECT_EQ(is_trace_edit_tool(c.command), c.trace_edit);
}

// Families overlap: MoveTrace is a tracker, press-drag and trace edit tool at once, while 32822,
// right beside Circle at 32823, belongs to none.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolFamilies,
    ::testing::Values(FamilyCase{"Zoom", 1336, true, false, false, true, false, false},
                      FamilyCase{"Selection", 32814, true, false, false, true, false, false},
                      FamilyCase{"Circle", 32823, false, true, true, false, false, false},
                      FamilyCase{"NoTool32822", 32822, false, false, false, false, false, false},
                      FamilyCase{"MoveTrace", 33450, false, true, false, false, true, true},
                      FamilyCase{"DeleteVertex", 34066, false, true, false, false, false, true},
                      FamilyCase{"Ocr", 34073, false, false, false, true, false, false},
                      FamilyCase{"SelectByDcode", 34120, true, false, false, false, false, false},
                      FamilyCase{"Text", 32836, false, false, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolTable, RowsAreOrderedAndEveryFamilyMemberHasARow) {
    // Starting at 0 with a strict comparison rules out a command of 0, duplicates and rows out of
    // order.
    uint32_t last = 0;
    int rows = 0;
    for_each_tool([&](const TOOL_ROW& row) {
        EXPECT_GT(row.command, last) << row.name;
        last = row.command;
        ++rows;
    });
    // A lower bound, so that new rows do not break the test but an empty or cut-off walk does.
    EXPECT_GE(rows, 80);
    // Scans commands 1000 to 34999 and goes on after a failure, so one run names each command that
    // lacks a row.
    for (uint32_t c = 1000; c < 35000; ++c)
        if (is_helper_tool(c) || is_tracker_tool(c) || is_frame_drag_tool(c) ||
            is_press_drag_tool(c))
            EXPECT_NE(tool_row(c), nullptr) << c;
}

} // namespace
