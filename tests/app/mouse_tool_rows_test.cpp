// The update rule of the main window's mouse-tool rows, case by case: the radio mark of the
// active tool, the rows enabled only while the job holds elements, the Relative Origin tool
// refused while the delta display is on, Delete Blankout only with blankout areas, the
// selection-edit tools by the selection and with a check mark; and every tool command of the
// menu selects a tool of the view.
#include "app/CommandRouter.h"
#include "app/mouse_tool_rows.h"

#include "support/database_pads_and_traces.h"
#include "support/database_test_env.h"

#include "database/LIMITS_ARRAY.h"
#include "view/coordinate_display.h"
#include "view/tool_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// State of the job before the row is updated: nothing loaded, elements with none selected, or
// elements with a selection.
enum DATA { NO_DATA, UNSELECTED, SELECTED };

// One row of the rule table: the first group of fields sets up the globals and the tool, the last
// three are what the update must leave in the CCmdUI.
struct RULE_CASE {
    const char* name;
    unsigned id;
    DATA data;
    bool delta;
    bool blankout;
    bool active;
    // Expected.
    bool enabled;
    // An int and not a bool, to match the value in the CCmdUI that it is compared with.
    int checked;
    bool radio;
};

// The database fixture brings its own test base, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second one.
class MouseToolRuleTest : public DatabaseTestEnv, public ::testing::WithParamInterface<RULE_CASE> {
protected:
    // The rule reads globals that outlive a test, so each one set by the body is put back here. If
    // delta stayed on after RelativeOriginWithDelta, the next row, RelativeOriginActive, would
    // find its tool refused instead of enabled.
    void TearDown() override {
        g_active_tool.clear();
        g_coordinate_display = COORDINATE_DISPLAY();
        g_limits.clear();
        DatabaseTestEnv::TearDown();
    }
};

// Sets the globals from the table row, runs the update on a fresh CCmdUI and reads the result from
// that object, so no menu is needed. MoveWithSelectionActive, for instance, builds a job with a
// selection, makes 32831 the active tool and expects enabled, checked 1 and no radio mark.
TEST_P(MouseToolRuleTest, EnablesAndMarksTheRow) {
    const RULE_CASE& c = GetParam();
    // With NO_DATA nothing is built, which leaves the job empty for the rows that must be disabled
    // without elements.
    if (c.data != NO_DATA)
        build_pads_and_traces_job(c.data == SELECTED ? 1 : 0, 3, 2, 2);
    g_coordinate_display.delta = c.delta;
    // One area is enough to enable Delete Blankout; the rule does not need elements for it, as
    // DeleteBlankoutWithAnArea runs with NO_DATA.
    if (c.blankout)
        g_limits.add_frame(LIMITS{0, 0, 1000, 1000});
    if (c.active)
        g_active_tool = TOOL_STATE{c.id, 0, 1};
    CCmdUI ui;
    ui.id = c.id;
    update_mouse_tool_row(c.id, ui);
    EXPECT_EQ(ui.enabled, c.enabled);
    EXPECT_EQ(ui.checked, c.checked);
    EXPECT_EQ(ui.radio, c.radio);
}

// A radio row reads checked 1 while its tool is active, 0 otherwise.
constexpr RULE_CASE k_rule_cases[] = {
    {"ZoomWithoutData", 1336, NO_DATA, false, false, false, true, 0, true},
    {"ZoomActive", 1336, NO_DATA, false, false, true, true, 1, true},
    {"InsertPadWithoutData", 32818, NO_DATA, false, false, false, true, 0, true},
    {"DistanceWithoutData", 33030, NO_DATA, false, false, false, true, 0, true},
    {"SelectionToolWithoutData", 32814, NO_DATA, false, false, false, false, 0, true},
    {"SelectionToolWithData", 32814, UNSELECTED, false, false, true, true, 1, true},
    {"ChainWithoutData", 33025, NO_DATA, false, false, false, false, 0, true},
    {"ChainBranchingWithSelectedData", 33026, SELECTED, false, false, false, true, 0, true},
    {"ConnectedWithoutData", 33744, NO_DATA, false, false, false, false, 0, true},
    {"StretchWithoutData", 33031, NO_DATA, false, false, false, false, 0, true},
    {"DragEndpointWithoutData", 33455, NO_DATA, false, false, false, false, 0, true},
    {"DeleteVertexWithoutData", 34066, NO_DATA, false, false, false, false, 0, true},
    {"TrimTracesWithData", 33655, UNSELECTED, false, false, false, true, 0, true},
    {"SelectByDcodeWithoutData", 34120, NO_DATA, false, false, false, false, 0, true},
    {"RelativeOriginWithoutData", 1740, NO_DATA, false, false, false, true, 0, true},
    {"RelativeOriginWithDelta", 1740, UNSELECTED, true, false, false, false, 0, true},
    {"RelativeOriginActive", 1740, NO_DATA, false, false, true, true, 1, true},
    {"DeleteBlankoutWithoutAreas", 33156, UNSELECTED, false, false, false, false, 0, true},
    {"DeleteBlankoutWithAnArea", 33156, NO_DATA, false, true, false, true, 0, true},
    {"InsertBlankoutWithoutAreas", 33155, NO_DATA, false, false, false, true, 0, true},
    {"InsertComponentWithoutComponents", 33937, UNSELECTED, false, false, false, false, 0, true},
    {"MoveWithoutSelection", 32831, UNSELECTED, false, false, false, false, 0, false},
    {"MoveWithSelectionActive", 32831, SELECTED, false, false, true, true, 1, false},
    {"RotateWithSelection", 32863, SELECTED, false, false, false, true, 0, false},
    {"MirrorYWithoutSelection", 32893, UNSELECTED, false, false, false, false, 0, false},
    {"MatchTwoPointsActive", 33308, SELECTED, false, false, true, true, 1, false},
    {"AlignWithoutSelection", 33305, UNSELECTED, false, false, false, false, 0, true},
    {"AlignWithSelection", 33305, SELECTED, false, false, false, true, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, MouseToolRuleTest, ::testing::ValuesIn(k_rule_cases),
                         [](const ::testing::TestParamInfo<RULE_CASE>& info) {
                             // The name becomes part of the test name, so table names must be
                             // unique and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Looks up the row of every listed command. A command without one is reported by its id, and the
// loop goes on to the rest.
TEST(MouseToolRows, EveryToolCommandSelectsAToolOfTheView) {
    std::vector<unsigned> ids = {
        32814, 32815, 32831, 32836, 32837, 32840, 32845, 32846, 32862, 32863, 32877, 32892, 32893,
        33025, 33026, 33030, 33031, 33155, 33156, 33182, 33189, 33191, 33210, 33215, 33241, 33257,
        33291, 33308, 33459, 33537, 33569, 33636, 33655, 33730, 33732, 33735, 33738, 33744, 33755,
        33765, 33937, 33996, 34000, 34066, 34071, 34072, 34094, 34109, 34118, 34120, 1336,  1740};
    // Both ends are included, so this run adds four ids and the next one five; 32822 lies between
    // them and is not listed.
    for (unsigned id = 32818; id <= 32821; ++id)
        ids.push_back(id);
    for (unsigned id = 32823; id <= 32827; ++id)
        ids.push_back(id);
    // Adds nine ids and stops at 33458 because 33459 is already in the list above.
    for (unsigned id = 33450; id <= 33458; ++id)
        ids.push_back(id);
    // Guards the list against a lost or extra entry: 52 written out plus 4, 5 and 9 from the runs.
    // Adding a command means raising this number too.
    EXPECT_EQ(ids.size(), 70u);
    for (unsigned id : ids)
        EXPECT_NE(tool_row(id), nullptr) << id;
}

} // namespace
