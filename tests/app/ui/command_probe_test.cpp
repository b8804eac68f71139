// Every command the program offers has a handler: each item of the main menu, each button of
// the bars, each key of the main window and every command that a key of the view posts, and
// the commands of the documented command tables, on the arduino-uno board opened through the
// program. An item whose update rule disables it says why in its own test; here no command may
// be one that nothing answers ("not built"), and no bar says that it is waiting for a module.
#include "tests/app/ui/real_app_env.h"

#include "app/main_menu.h"
#include "layers_dcodes/ui/CSetupDCodes.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_keys.h"

#include <QAbstractButton>
#include <QToolBar>

#include <map>
#include <set>
#include <string>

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
        EXPECT_EQ(bar.owner, nullptr) << bar.title << " waits for " << bar.owner;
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
    const VIEW_KEY_HOOKS saved = g_view_key_hooks;
    g_view_key_hooks.post_command = [&](unsigned id) { posted.insert(id); };
    g_view_key_hooks.send_command = [&](unsigned id) { posted.insert(id); };
    g_view_key_hooks.focus_control = nullptr;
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
    g_view_key_hooks = saved;
    for (unsigned id : posted)
        offered.emplace(id, "view key");
    EXPECT_GT(posted.size(), 80u);

    // Every tool takes its clicks: none would say that it is not built. Left out: the rows that
    // act at once and never become the active tool (Frame-Sized Contour, Insert Contour, Single
    // Shape), Wait For Click (the automation call that starts it registers its click) and the
    // rout tools Set Lead-In and Set Precedence, whose clicks come with the rout precedence
    // display.
    const std::set<uint32_t> not_clicked = {32935, 32936, 33065, 33243, 33385, 33485};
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
}

} // namespace
