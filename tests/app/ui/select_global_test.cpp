// Select > Global New, Add and Remove on a real board opened through the program: the menu rows,
// their keys, and the elements they move between the unselected and the selected table.
#include "tests/app/ui/real_app_env.h"

#include "view/selection_state.h"

#include <QAction>
#include <QKeySequence>

namespace {

class SelectGlobalTest : public RealAppEnv {
protected:
    void TearDown() override {
        g_selection_state.type_filter = 0;
        RealAppEnv::TearDown();
    }
    void run(unsigned id) {
        QAction* action = app->main_frame()->action(id);
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        QApplication::processEvents();
    }
    static int64_t pads_in_job() {
        int64_t n = 0;
        for (int layer = 1; layer <= 255; ++layer)
            n += layer_kind_counts_both(layer, false).n[0];
        return n;
    }
};

TEST_F(SelectGlobalTest, MenuRowsCarryTheirKeys) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(app->main_frame()->action(1096)->shortcut(), QKeySequence("V"));
    EXPECT_EQ(app->main_frame()->action(1097)->shortcut(), QKeySequence("Shift+V"));
    EXPECT_EQ(app->main_frame()->action(1098)->shortcut(), QKeySequence("Ctrl+Shift+V"));
}

TEST_F(SelectGlobalTest, NewAddAndRemoveMoveTheBoardsElements) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    const int total = ELEMENT_TABLES[0].count_elements();
    ASSERT_GT(total, 100) << "the board was imported";
    ASSERT_EQ(count_selected_elements(), 0);

    run(1096); // Global New
    EXPECT_EQ(count_selected_elements(), total);
    EXPECT_TRUE(ELEMENT_TABLES[0].empty());
    EXPECT_EQ(std::string(g_status_text.GetString()),
              std::to_string(total) + " elements selected");

    run(1098); // Global Remove
    EXPECT_EQ(count_selected_elements(), 0);
    EXPECT_EQ(ELEMENT_TABLES[0].count_elements(), total);

    // Add with the Pads criterion adds exactly the pads, and says the limit.
    ASSERT_TRUE(g_selection_state.set_type_filter_by_name("Pads", false));
    run(1097);
    const int64_t pads = pads_in_job();
    ASSERT_GT(pads, 0);
    EXPECT_EQ(count_selected_elements(), pads);
    EXPECT_EQ(std::string(g_status_text.GetString()),
              std::to_string(pads) + " elements added to selection. Total elements selected: " +
                  std::to_string(pads) + " (Only Pads)");
}

} // namespace
