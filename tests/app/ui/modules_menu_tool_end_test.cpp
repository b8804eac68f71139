// The commands of the Special Modules menu end the active mouse tool before they run, as Esc
// does; other commands leave it active. Driven through the real program's menu on a copy of a
// real board.

#include "real_app_env.h"

#include "app/CommandRouter.h"
#include "app/main_menu.h"
#include "view/tool_state.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr unsigned k_cmd_trim_traces_tool = 33655;
constexpr unsigned k_cmd_add_filleting = 32850;

class ModulesMenuToolEndTest : public RealAppEnv {
protected:
    void start_trim_tool() {
        run_menu_item(k_cmd_trim_traces_tool);
        ASSERT_EQ(g_active_tool.command, k_cmd_trim_traces_tool);
    }
};

TEST(ModulesMenuIds, NestedItemsAreFoundAndUnknownPopupsGiveNone) {
    const std::vector<unsigned> ids = menu_item_ids_under("Special &Modules");
    for (unsigned id : {33824u, 32855u, 33438u, 32850u, 33649u, 33049u, 33060u})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    EXPECT_EQ(std::find(ids.begin(), ids.end(), 115u), ids.end()) << "Tools follows the popup";
    EXPECT_TRUE(menu_item_ids_under("No Such Popup").empty());
}

TEST_F(ModulesMenuToolEndTest, ModuleCommandEndsTheToolOtherCommandsKeepIt) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    start_trim_tool();
    ASSERT_FALSE(HasFatalFailure());

    // A command outside the menu runs with the tool still active.
    unsigned ran = 0;
    app->commands().add(CommandRouter::Application, 1, [&] { ran = g_active_tool.command; });
    ASSERT_TRUE(app->commands().dispatch(1));
    EXPECT_EQ(ran, k_cmd_trim_traces_tool);
    EXPECT_EQ(g_active_tool.command, k_cmd_trim_traces_tool);

    // The filleting sheet opens after the tool has ended; it is closed unchanged.
    unsigned during = ~0u;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            during = g_active_tool.command;
            modal->close();
        }
    });
    closer.start(20);
    run_menu_item(k_cmd_add_filleting);
    closer.stop();
    EXPECT_EQ(during, 0u) << "the sheet opened while the tool was active";
    EXPECT_EQ(g_active_tool.command, 0u) << "Add Filleting ends the tool first";
}

} // namespace
