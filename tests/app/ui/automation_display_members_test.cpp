// The display and interaction members in the running program: WaitForClick answers a click of
// its tool and nothing after Esc; the view toggles run their command only when the state
// differs; GoToActive goes back for anything but 0 and 1; Marker and Color check their values.
// Edit > Edit Selection > Special > Convert Routing Paths To Traces (33375) runs from its menu,
// ends the active tool, converts the selected paths and flushes the change once; with the
// connectivity tool holding a result the edit warns once (56) and saving is refused (176); with
// no path selected it converts nothing.
#include "tests/app/ui/view_tool_env.h"

#include "app/ShellHooks.h"
#include "app/automation_display_members.h"
#include "app/modules_menu_tool_end.h"
#include "app/routing_path_commands.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/display_member_text.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/element_visits.h"
#include "database/layer_palette.h"
#include "foundation/exceptions.h"
#include "support/automation_member_call.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_state.h"
#include "view/tool_state.h"

#include <QTimer>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Sends member requests as JSON to handlers installed in the running program, on a copy of a real
// board, and compares each answer with the globals and command ids the call leaves behind. A test
// starts with open_board, which finds the view, shows the frame and installs the handlers that
// call relies on. Input for a member that waits for the user is queued on a timer beforehand, and
// a hook records the commands that run. Error and warning codes live in globals that outlast a
// call, so a test zeroes them before it expects a value.
class DisplayMembersTest : public ViewToolAppEnv {
protected:
    void TearDown() override {
        // The handlers were installed with a reference to the program object, so they go before
        // the base fixture ends.
        clear_member_handlers();
        ViewToolAppEnv::TearDown();
    }
    // Runs the request directly, without a socket, and hands back only its "result", so errors are
    // read from g_last_error_code. A braced argument list becomes a JSON array, but empty braces
    // would become null, which is why calls without arguments pass json::array().
    json call(const char* member, json args, const char* kind = "call") {
        const json request = {{"id", 1}, {"member", member}, {"kind", kind}, {"args", args}};
        return run_member_request(request, server)["result"];
    }
    void open_board() {
        open_board_copy(k_real_app_board, "board");
        // A fatal assertion inside open_board_copy leaves only that helper, so the failure has to
        // be asked for here before the view is used.
        ASSERT_FALSE(HasFatalFailure());
        find_view();
        app->main_frame()->show();
        QApplication::processEvents();
        install_display_automation_members(*app);
    }
    CScriptServer server;
};

TEST_F(DisplayMembersTest, WaitForClickAnswersTheClickAndEscAnswersNothing) {
    open_board();
    const lPOINT p(123400, -56700);
    // WaitForClick does not return until the user acts, so the click is queued first and fires
    // from the event loop while the call is waiting. The point is captured by value, and view as
    // the context object cancels the timer if the view goes away.
    QTimer::singleShot(50, view, [this, p] {
        EXPECT_EQ(g_active_tool.command, tool_id::wait_for_click);
        click_at(p);
    });
    EXPECT_EQ(call("WaitForClick", {"Pick the fiducial"}), point_text(p));
    EXPECT_EQ(g_active_tool.command, 0u) << "no tool stays active";

    QTimer::singleShot(50, view, [this] { key(Qt::Key_Escape); });
    EXPECT_EQ(call("WaitForClick", {"Pick again"}), "");
    EXPECT_EQ(g_active_tool.command, 0u);
}

TEST_F(DisplayMembersTest, ViewTogglesRunOnlyWhenTheStateDiffers) {
    open_board();
    std::vector<unsigned> ran;
    app->commands().set_before_run([&ran](unsigned id) { ran.push_back(id); });
    EXPECT_EQ(call("PadsVisible", json::array(), "get"), true);
    call("PadsVisible", {true}, "put");
    EXPECT_TRUE(ran.empty()) << "pads already shown: nothing runs";
    call("PadsVisible", {false}, "put");
    // The whole list is compared, so a second run of the command or any other command would fail
    // here as well.
    EXPECT_EQ(ran, std::vector<unsigned>{32802});
    EXPECT_EQ(call("PadsVisible", json::array(), "get"), false);
    call("PadsVisible", {true}, "put");
    EXPECT_EQ(call("PadsVisible", json::array(), "get"), true);

    ran.clear();
    EXPECT_EQ(call("DisplayFilledElements", json::array(), "get"), true);
    call("DisplayFilledElements", {true}, "put");
    EXPECT_TRUE(ran.empty());
    call("DisplayFilledElements", {false}, "put");
    EXPECT_EQ(ran, std::vector<unsigned>{32878});
    EXPECT_EQ(call("DisplayFilledElements", json::array(), "get"), false);
    call("DisplayFilledElements", {true}, "put");
    EXPECT_EQ(call("DisplayFilledElements", json::array(), "get"), true);

    app->commands().dispatch(57642); // Select All: Select Unused Pads waits for a selection
    // Forgets whatever Select All recorded, so the list below holds only the three member calls,
    // in call order.
    ran.clear();
    call("CompactLayers", json::array());
    call("ReorderLayers", {5});
    call("SelectUnusedPads", json::array());
    EXPECT_EQ(ran, (std::vector<unsigned>{33413, 33227, 33438}));

    ran.clear();
    call("GoToActive", {-1});
    call("GoToActive", {7});
    call("GoToActive", {0});
    // -1 and 7 both end in 33018, and only the 0 gives 33016.
    EXPECT_EQ(ran, (std::vector<unsigned>{33018, 33018, 33016}));
    end_mouse_tool_before_modules(app->commands());
}

TEST_F(DisplayMembersTest, MarkerColorAndSelectionModeCheckTheirValues) {
    open_board();
    call("Marker", {"1, 2"}, "put");
    EXPECT_TRUE(g_view_overlays.mark_shown);
    EXPECT_EQ(call("Marker", json::array(), "get"), point_text(g_view_overlays.mark));
    g_last_error_code = 0;
    call("Marker", {"3"}, "put");
    EXPECT_EQ(g_last_error_code, 136) << "one coordinate only";
    // A refused text leaves the mark of "1, 2" in place.
    EXPECT_TRUE(g_view_overlays.mark_shown);
    // This is the letter O, not a zero: the first letter of "Off" is enough to hide the mark.
    call("Marker", {"O"}, "put");
    EXPECT_FALSE(g_view_overlays.mark_shown);
    EXPECT_EQ(call("Marker", json::array(), "get"), "Off");

    // 0 and 16 are refused, while 5 is accepted below. The code is zeroed inside the loop so that
    // the error for 0 cannot stand in for the one for 16.
    for (long index : {0L, 16L}) {
        g_last_error_code = 0;
        EXPECT_EQ(call("Color", {index}, "get"), 0);
        EXPECT_EQ(g_last_error_code, 136);
    }
    call("Color", {5, 0x123456}, "put");
    // The index is used as it is, without an offset: colour 5 lands in entry 5 of the palette.
    EXPECT_EQ(g_layer_palette[5], 0x123456u);
    EXPECT_EQ(call("Color", {5}, "get"), 0x123456);

    g_last_error_code = 0;
    call("SelectionDisplayMode", {4}, "put");
    EXPECT_EQ(g_last_error_code, 136);
    call("SelectionDisplayMode", {2}, "put");
    EXPECT_EQ(call("SelectionDisplayMode", json::array(), "get"), 2);
}

TEST_F(DisplayMembersTest, FrameWithEqualXMovesTheFrame) {
    open_board();
    const lRECT before = job_frame();
    // Both x values are 1, so the text describes no width. The frame keeps its old width and its
    // lower left corner moves to 1, 1.
    call("Frame", {"1, 1, 1, 2"}, "put");
    const lRECT after = job_frame();
    // Widened before subtracting, so that the width of a very large frame cannot overflow.
    EXPECT_EQ(int64_t(after.xmax) - after.xmin, int64_t(before.xmax) - before.xmin);
    lPOINT corner;
    ASSERT_TRUE(parse_user_point("1, 1", corner));
    EXPECT_EQ(after.xmin, corner.x);
    EXPECT_EQ(after.ymin, corner.y);
}

TEST_F(DisplayMembersTest, ConvertRoutingPathsToTracesEndsTheToolAndFlushesOnce) {
    open_board();
    // Square routing paths of four edges each, selected on an empty layer of their own.
    set_layer_flags(40, true, LAYER_VISIBLE);
    g_selection_state.set_current_layer(40, false);
    const auto selected_squares = [](int n) {
        for (int k = 0; k < n; ++k) {
            // Square 0 spans x 100000 to 120000 and square 1 spans 200000 to 220000, so they never
            // touch.
            const int32_t x = 100000 * (k + 1);
            ASSERT_TRUE(store_routing_path(
                EL_PLACE{1, 40, 1}, ROUTING_PATH(lPOLY(lRECT{x, 0, x + 20000, 20000}), 2, 0, 0)));
        }
        // The paths are stored directly, so the table's highest layer is raised to 40 for loops
        // that stop at that layer.
        ELEMENT_TABLES[1].raise_highest(40);
    };
    selected_squares(2);
    // The assertion in the lambda returns only from the lambda, so a failed store is caught here.
    ASSERT_FALSE(HasFatalFailure());
    QApplication::processEvents();
    // Gives the conversion an active tool to end.
    select_tool(int(tool_id::distance), 0);
    ASSERT_EQ(g_active_tool.command, tool_id::distance);
    run_menu_item(k_cmd_routing_paths_to_traces);
    EXPECT_EQ(g_active_tool.command, 0u) << "the tool ended";
    // Two squares of four edges each make 2 x 4 = 8 traces.
    EXPECT_EQ(std::string(g_status_text.GetString()), "2 paths converted to 8 traces");
    EXPECT_EQ(call("RoutingUngroupToTracesEx", {false}), 0) << "no path is left to convert";

    // While the connectivity tool holds a result: one connectivity step, warning 56 once.
    selected_squares(1);
    ASSERT_FALSE(HasFatalFailure());
    int connectivity_asks = 0;
    shell_hooks().connectivity_tool_active = [&connectivity_asks] {
        ++connectivity_asks;
        return true;
    };
    g_last_warning_code = 0;
    run_menu_item(k_cmd_routing_paths_to_traces);
    EXPECT_EQ(std::string(g_status_text.GetString()), "One path converted to 4 traces");
    // One ask for the whole conversion, although it makes four traces.
    EXPECT_EQ(connectivity_asks, 1);
    // Warning 56 is held as 10056 in this global.
    EXPECT_EQ(g_last_warning_code, 10056);

    g_last_error_code = 0;
    EXPECT_FALSE(app->save_document_as(folder.file("held.bin").c_str()));
    EXPECT_EQ(g_last_error_code, 176);
    EXPECT_FALSE(std::filesystem::exists(folder.file("held.bin")));
    // The hook refers to the local counter and also blocks saving, so it must be gone before the
    // test ends.
    shell_hooks().connectivity_tool_active = nullptr;

    // The automation members convert through the same function.
    selected_squares(1);
    ASSERT_FALSE(HasFatalFailure());
    // The member answers with the number of traces made, four for one square, not with the number
    // of paths.
    EXPECT_EQ(call("RoutingUngroupToTraces", json::array()), 4);
    EXPECT_EQ(call("RoutingUngroupToTracesEx", {true}), 0) << "no path is left to convert";
}

} // namespace
