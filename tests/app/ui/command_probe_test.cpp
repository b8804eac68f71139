// Every command the program offers has a handler: each item of the main menu, each button of
// the bars, each key of the main window and every command that a key of the view posts, and
// the commands of the documented command tables, on the arduino-uno board opened through the
// program. No command may be one that nothing answers, and no bar says that it is waiting for a
// module; every automation member has a handler. With the whole board selected every documented
// command is enabled, save a listed few whose state the board cannot give (each group names what
// it waits for).
#include "tests/app/ui/real_app_env.h"

#include "app/automation_shell_members.h"
#include "app/main_menu.h"
#include "automation/automation_members.h"
#include "layers_dcodes/ui/CSetupDCodes.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_keys.h"
#include "view/view_window_seam.h"

#include <QAbstractButton>
#include <QToolBar>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The command ids the program's command tables name: the menus, bars and keys of the main
// window, the document's and the view's commands, the editing commands.
constexpr unsigned k_documented_commands[] = {
#include "command_probe_ids.inc"
};

// Ids of those tables that are not commands of their own: update-only entries of bar controls,
// the framework's pane and window ids, and ranges whose unused entries are list slots.
bool not_a_command(unsigned id) {
    static const std::set<unsigned> ids = {
#include "command_probe_not_commands.inc"
    };
    return ids.count(id) != 0;
}

// The commands that stay disabled on the arduino-uno board with all its elements selected, by
// what they wait for (each group's update rule is tested with its commands).
struct DisabledGroup {
    const char* waits_for;
    std::vector<unsigned> ids;
};
const DisabledGroup k_disabled_with_all_selected[] = {
    {"an empty slot of a recent list (layer sets, step-and-repeat grids, positions)",
     {33245, 33246, 33247, 33248, 33249, 33311, 33312, 33313, 33314, 33315, 33629, 33630, 33631,
      33632, 33633, 33634}},
    {"a step-and-repeat block selected", {33170, 33171, 33173, 33320, 33321}},
    {"an earlier state: an undo step, a milestone, a move to repeat, clipboard elements",
     {57643, 33028, 34028, 57637}},
    {"a view state: zero-width drawing, hidden data, a saved position, an overlay shown",
     {32879, 33259, 33361, 34127}},
    {"layers to move, separate or combine (polarity parts, free neighbours, scratch starts)",
     {33411, 33418, 33419, 33420, 33422, 33424, 33431, 33623, 33653}},
    {"components and packages, which these Gerber layers do not have",
     {33722, 33937, 33940, 33946, 33949, 33950, 33954, 33957, 33961, 33966, 33974, 33986, 34046,
      34074, 34096}},
    {"check results or markers", {33912, 33928, 33935}},
    {"a single element of a kind: a macro pad, two pads to shave, a pad or trace, a text",
     {34026, 33916, 34128, 34067, 34081}},
    {"a blankout area", {33156}},
    {"an open log file", {33772}},
    {"an outside program installed beside the program", {33842, 33852, 33853, 33854, 33875, 33883}},
};

class CommandProbeTest : public RealAppEnv {};

TEST_F(CommandProbeTest, EveryMenuItemBarButtonAndKeyHasAHandler) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    CMainFrame* frame = app->main_frame();
    std::map<unsigned, std::string> offered;
    for (const MENU_ITEM& item : main_menu_items())
        if (item.kind == MENU_ITEM::Item)
            offered.emplace(item.id, std::string("menu ") + menu_label_text(item.text));
    for (const BAR_DESC& bar : main_bars()) {
        for (unsigned id : bar.buttons)
            offered.emplace(id, std::string("bar ") + bar.title);
        if (QWidget* widget = frame->bar(bar.id)) {
            EXPECT_EQ(widget->toolTip().indexOf("not built"), -1) << bar.title;
        }
    }
    for (const FRAME_KEY& k : frame_keys())
        offered.emplace(k.id, std::string("key ") + k.key);
    for_each_tool([&](const TOOL_ROW& row) { offered.emplace(row.command, row.name); });

    // The commands the view's keys post, with every modifier state.
    std::set<unsigned> posted;
    const VIEW_WINDOW_SEAM saved = g_view_window_seam;
    g_view_window_seam.post_command = [&](unsigned id) { posted.insert(id); };
    g_view_window_seam.send_command = [&](unsigned id) { posted.insert(id); };
    g_view_window_seam.focus_control = nullptr;
    const uint8_t modifiers = g_modifier_state;
    const int keys[] = {vk::back, vk::page_up,     vk::page_down, vk::end,   vk::home,
                        vk::del,  vk::scroll_lock, vk::minus,     vk::equal, '0'};
    // The slots that act at once (the element-type filter, the current layer, the inspected
    // contour) post nothing and are left out, so that the job's state stays as it was.
    const auto acts_at_once = [](int state, int key) {
        const std::string plain = "PTU", ctrl_shift = "EJUY";
        return (state == 0 && (plain.find(char(key)) != std::string::npos || key == vk::back ||
                               key == vk::equal)) ||
               (state == 3 && ctrl_shift.find(char(key)) != std::string::npos);
    };
    for (int state = 0; state < 4; ++state) {
        g_modifier_state = uint8_t(state);
        for (int letter = 'A'; letter <= 'Z'; ++letter)
            if (!acts_at_once(state, letter))
                view_key_down(letter);
        for (int key : keys)
            if (!acts_at_once(state, key))
                view_key_down(key);
    }
    g_modifier_state = modifiers;
    g_view_window_seam = saved;
    for (unsigned id : posted)
        offered.emplace(id, "view key");
    EXPECT_GT(posted.size(), 80u);

    // Every tool takes its clicks: none would say that it is not built. Left out: the rows that
    // act at once and never become the active tool (Frame-Sized Contour, Insert Contour, Single
    // Shape) and Wait For Click (the automation call that starts it registers its click).
    const std::set<uint32_t> not_clicked = {32935, 32936, 33065, 33243};
    std::string clickless;
    for_each_tool([&](const TOOL_ROW& row) {
        const uint32_t c = row.command;
        if (!is_frame_drag_tool(c) && c != tool_id::blankout_delete && c != tool_id::calibrate &&
            !not_clicked.count(c) && !tool_click_handler(c))
            clickless += std::to_string(c) + " " + row.name + "\n";
    });
    EXPECT_EQ(clickless, "") << "tools without a click";

    std::string missing;
    for (const auto& [id, where] : offered)
        if (!app->commands().has_handler(id))
            missing += std::to_string(id) + " (" + where + ")\n";
    EXPECT_EQ(missing, "") << "commands that nothing answers";
    EXPECT_GT(offered.size(), 600u);
}

// Every member of the automation interface has its owner's handler once the window program has
// joined them (as its automation server does when it starts, in the window and in a run without
// one), so that no member answers "not available".
TEST_F(CommandProbeTest, EveryAutomationMemberHasAHandler) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    install_shell_automation_members(*app);
    std::string missing;
    for (const AutomationMember& member : automation_rows::all())
        if (!member_handler(member))
            missing += std::string(member.name) + "\n";
    clear_member_handlers();
    EXPECT_EQ(missing, "") << "members without a handler";
    EXPECT_GT(automation_rows::all().size(), 300u);
}

TEST_F(CommandProbeTest, EveryDocumentedCommandHasAHandler) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    // The D Codes table answers its own menu: opened from Setup > D Codes, its rows are read.
    std::set<unsigned> table_rows;
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* table = dynamic_cast<CSetupDCodes*>(&dialog))
            for (unsigned id : k_documented_commands)
                if (table->action(id))
                    table_rows.insert(id);
        dialog.reject();
    };
    app->main_frame()->update_menu_states();
    app->main_frame()->action(32782)->trigger();
    QApplication::processEvents();
    g_modal_driver = nullptr;
    EXPECT_GT(table_rows.size(), 30u) << "the D Codes table's menu";
    std::string missing;
    int probed = 0;
    for (unsigned id : k_documented_commands) {
        if (not_a_command(id) || table_rows.count(id))
            continue;
        ++probed;
        if (!app->commands().has_handler(id))
            missing += std::to_string(id) + " ";
    }
    EXPECT_EQ(missing, "");
    EXPECT_GT(probed, 500);

    // Enabled where they apply: with every element of the board selected, each probed command
    // is enabled except those below, whose state the board cannot give. The list is exact: a
    // command that falls silent, or one of these that becomes enabled here, fails the test.
    EXPECT_TRUE(app->commands().dispatch(57642)) << "Select All";
    QApplication::processEvents();
    app->main_frame()->update_menu_states();
    std::set<unsigned> expected_disabled;
    for (const DisabledGroup& g : k_disabled_with_all_selected)
        expected_disabled.insert(g.ids.begin(), g.ids.end());
    std::string unexpected, enabled_after_all;
    for (unsigned id : k_documented_commands) {
        if (not_a_command(id) || table_rows.count(id))
            continue;
        const CCmdUI ui = app->commands().update(id);
        const bool enabled = ui.enabled;
        if (ui.tip.Find("not built") >= 0 || ui.text.Find("not built") >= 0)
            unexpected += std::to_string(id) + " (says not built) ";
        if (!enabled && !expected_disabled.count(id))
            unexpected += std::to_string(id) + " ";
        if (enabled && expected_disabled.count(id))
            enabled_after_all += std::to_string(id) + " ";
    }
    EXPECT_EQ(unexpected, "") << "disabled with the whole board selected, for no listed reason";
    EXPECT_EQ(enabled_after_all, "") << "listed as disabled here, yet enabled";
}

} // namespace
