// The view-state members in the running program on a real board: the frame's toggles
// (FrameVisible, PolarCoordinatesDisplay) run their command only when the state differs,
// PlotterResolution runs the Setup item its text starts with and reads the chosen item's text,
// ZoomShowAll runs To Show All and returns once the view has drawn, FrameAllData puts the frame
// around the data grown by the margins, DragFrame lets the frame follow the cursor, CurrentNet
// goes through the Current bar's net text, and the selection members select on the board.
#include "tests/app/ui/view_tool_env.h"

#include "app/automation_shell_members.h"
#include "app/automation_view_members.h"
#include "app/frame_go_commands.h"
#include "app/main_menu.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/automation_member_call.h"
#include "view/EDIT_TRACKER.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/coordinate_display.h"
#include "view/selection_state.h"
#include "view/tool_state.h"

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Reads and sets view state through member requests on a copy of a real board, then checks the
// answers against the view's globals and the recorded command ids. call builds and runs one
// request in the process, with get and put as its short forms for properties. open_board comes
// first in a fixture test, because it installs the handlers those requests reach. The menu text
// search is tested apart from the fixture, on the menu table alone.
class ViewMembersTest : public ViewToolAppEnv {
protected:
    void TearDown() override {
        clear_member_handlers();
        ViewToolAppEnv::TearDown();
    }
    json call(const char* member, json args, const char* kind = "call") {
        const json request = {{"id", 1}, {"member", member}, {"kind", kind}, {"args", args}};
        return run_member_request(request, server)["result"];
    }
    json get(const char* member) { return call(member, json::array(), "get"); }
    // The value travels as the only entry of the argument list.
    void put(const char* member, json value) { call(member, {std::move(value)}, "put"); }
    void open_board() {
        open_board_copy(k_real_app_board, "board");
        ASSERT_FALSE(HasFatalFailure());
        find_view();
        app->main_frame()->show();
        QApplication::processEvents();
        install_shell_automation_members(*app);
    }
    CScriptServer server;
};

TEST(MenuCommandSearch, FindsTheLastMatchingItemUnderThePopup) {
    const std::span<const MENU_ITEM> rows = main_menu_items();
    // From the last item backwards: "2000" meets 20000 dpi first.
    EXPECT_EQ(find_menu_command(rows, "&Setup", "2000"), 33239u);
    // The longer text passes over the 20000 item: after "2000" it needs a blank where that item
    // has another 0.
    EXPECT_EQ(find_menu_command(rows, "&Setup", "2000 dpi"), 33233u);
    // Case is ignored, so this finds the item spelled "Don't Care".
    EXPECT_EQ(find_menu_command(rows, "&Setup", "don't"), 33231u);
    EXPECT_EQ(find_menu_command(rows, "&Setup", "20000 DPI"), 33239u);
    // An empty text would be the start of any item, so it is answered with 0, the value for
    // nothing found.
    EXPECT_EQ(find_menu_command(rows, "&Setup", ""), 0u);
    EXPECT_EQ(find_menu_command(rows, "&Setup", "no such item"), 0u);
    EXPECT_EQ(find_menu_command(rows, "no such popup", "2000"), 0u);
    // The name loses the ampersand, the trailing dots and everything from the tab on.
    EXPECT_EQ(menu_item_name("Surround &All Data...\tCtrl+W"), "Surround All Data");
}

TEST_F(ViewMembersTest, TogglesRunTheirCommandOnlyWhenTheStateDiffers) {
    open_board();
    std::vector<unsigned> ran;
    app->commands().set_before_run([&ran](unsigned id) { ran.push_back(id); });
    // The starting state is read rather than assumed, so the test holds whether the frame is shown
    // at first or not.
    const bool frame_shown = get("FrameVisible");
    put("FrameVisible", frame_shown);
    EXPECT_TRUE(ran.empty());
    put("FrameVisible", !frame_shown);
    EXPECT_EQ(ran, std::vector<unsigned>{33360});
    EXPECT_EQ(g_view_overlays.frame_shown, !frame_shown);

    ran.clear();
    EXPECT_EQ(get("PolarCoordinatesDisplay"), false);
    put("PolarCoordinatesDisplay", false);
    EXPECT_TRUE(ran.empty());
    put("PolarCoordinatesDisplay", true);
    EXPECT_EQ(ran, std::vector<unsigned>{1738});
    EXPECT_TRUE(g_coordinate_display.polar);
    put("PolarCoordinatesDisplay", false);
    EXPECT_FALSE(g_coordinate_display.polar);

    ran.clear();
    put("PlotterResolution", "2000 DPI");
    EXPECT_EQ(ran, std::vector<unsigned>{33233});
    // The answer is the menu item's own spelling, not the text that was put.
    EXPECT_EQ(get("PlotterResolution"), "2000 dpi");
    put("PlotterResolution", "nothing like it");
    // A text that matches no item leaves the earlier choice standing.
    EXPECT_EQ(get("PlotterResolution"), "2000 dpi");

    ran.clear();
    // Cleared first, so that redraw work left by the steps above does not count against the call.
    g_view_dirty = 0;
    call("ZoomShowAll", json::array());
    EXPECT_EQ(ran, std::vector<unsigned>{32811});
    EXPECT_EQ(g_view_dirty, 0) << "the call returns after the view has drawn";
}

TEST_F(ViewMembersTest, PlotterResolutionTravelsWithTheJobFile) {
    open_board();
    put("PlotterResolution", "4000");
    ASSERT_EQ(get("PlotterResolution"), "4000 dpi");
    const std::string path = folder.file("resolution.bin");
    ASSERT_EQ(call("SaveJob", {path}), true);
    // Moves the setting away from 4000 between saving and loading, so the value read at the end
    // can only have come from the file.
    put("PlotterResolution", "Don't");
    EXPECT_EQ(get("PlotterResolution"), "Don't Care");
    ASSERT_EQ(call("LoadJob", {path}), true);
    EXPECT_EQ(get("PlotterResolution"), "4000 dpi");
}

TEST_F(ViewMembersTest, FrameAllDataAndDragFrame) {
    open_board();
    g_selection_state.set_layer_scope(true);
    // A margin of 0.1 user units in the board's own units, rounded to a whole number as the
    // frame's coordinates are.
    const int32_t margin = int32_t(std::lround(0.1 * g_user_unit_factor));
    // Zero margins give the bare extent of the data, the baseline for the next call.
    call("FrameAllData", {0.0, 0.0});
    const lRECT data = job_frame();
    ASSERT_FALSE(data.is_inverted());
    EXPECT_LT(data.xmin, data.xmax) << "the board's data";
    call("FrameAllData", {0.1, 0.1});
    const lRECT frame = job_frame();
    // The margin pushes outwards on both sides: it is taken from the minimum and added to the
    // maximum.
    EXPECT_EQ(frame.xmin, data.xmin - margin);
    EXPECT_EQ(frame.ymax, data.ymax + margin);
    g_last_error_code = 0;
    // 1e12 user units is far beyond what a coordinate can hold, so the call is refused with 136.
    call("FrameAllData", {1e12, 0.0});
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(job_frame().xmin, frame.xmin) << "a refused margin changes nothing";

    call("DragFrame", {true});
    EXPECT_EQ(g_view_overlays.frame_grab, 255);
    // The second true shows that the member sets a state and does not toggle it.
    call("DragFrame", {true});
    EXPECT_EQ(g_view_overlays.frame_grab, 255) << "on stays on";
    call("DragFrame", {false});
    EXPECT_EQ(g_view_overlays.frame_grab, 0);
}

TEST_F(ViewMembersTest, CurrentNetAndSelectionOnTheBoard) {
    open_board();
    put("CurrentNet", "");
    // Net numbers are kept shifted left by six bits, so -64 is -1 x 64 and stands for no net.
    EXPECT_EQ(g_selection_state.net, -64);
    EXPECT_EQ(get("CurrentNet"), "?") << "the net box's text for no net";
    put("CurrentNet", "5");
    // Net 5 is stored as 5 x 64 = 320, while the member still answers "5".
    EXPECT_EQ(g_selection_state.net, 5 << 6);
    EXPECT_EQ(get("CurrentNet"), "5");
    put("CurrentNet", "");

    put("CurrentLayer", 2);
    EXPECT_EQ(g_selection_state.layer, 2);
    put("OnlyCurrentLayer", true);
    call("SelectGlobal", json::array());
    const std::string counts = call("GetSelectionElementCounts", json::array());
    // Both members answer with a text of counts. Elements selected on another layer would raise
    // the first and break the match.
    EXPECT_EQ(counts, call("GetLayerElementCounts", {2})) << "only layer 2 was selected";
    call("ClearSelection", json::array());
    // Lifts the limit to one layer again, once the selection has been cleared.
    put("OnlyCurrentLayer", false);

    // ShowDraggedOutline carries a round outline until Mode 0 takes it away.
    call("ShowDraggedOutline", {1, 0.05});
    EXPECT_EQ(g_edit_tracker.mode, 38);
    // The cancel comes before Mode 0, and after both neither a tracker mode nor an active tool may
    // remain.
    call("CancelUserOperation", json::array());
    call("ShowDraggedOutline", {0, 0.0});
    EXPECT_EQ(g_edit_tracker.mode, 0);
    EXPECT_EQ(g_active_tool.command, 0u);
}

} // namespace
