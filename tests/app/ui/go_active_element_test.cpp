// Go > Active Element (First, Next, Previous) and Go > Closest Active Element (Properties,
// Center Of Closest) on a real board opened through the program: the menu rows, their keys,
// the element made active and the texts on the status line.
#include "tests/app/ui/real_app_env.h"

#include "database/ELEMENT_VALUE.h"
#include "database/VIEW_WINDOW.h"
#include "view/closest_search.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

#include <QAction>
#include <QKeySequence>

namespace {

class GoActiveElementTest : public RealAppEnv {
protected:
    void TearDown() override {
        g_selection_state.type_filter = 0;
        g_closest_candidates.clear();
        g_picked_element.reset();
        g_active_index = -1;
        RealAppEnv::TearDown();
    }
    static std::string status() { return g_status_text.GetString(); }
    // The first pad the filtered walk meets.
    static lPOINT first_pad() {
        lPOINT p(INVALID_COORD, INVALID_COORD);
        for_each_filtered_element(
            [&] {
                if (g_element_value.kind != KIND_PAD)
                    return true;
                p = g_element_value.point;
                return false;
            },
            1, false);
        return p;
    }
};

TEST_F(GoActiveElementTest, MenuRowsCarryTheirKeys) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    const std::pair<unsigned, const char*> rows[] = {
        {33016, "F"}, {33017, "N"}, {33018, "B"}, {32939, "Shift+A"}, {33309, "Ctrl+Shift+A"}};
    for (const auto& [id, key] : rows) {
        ASSERT_NE(app->main_frame()->action(id), nullptr) << id;
        EXPECT_EQ(app->main_frame()->action(id)->shortcut(), QKeySequence(key)) << id;
    }
}

TEST_F(GoActiveElementTest, FirstNextPreviousStepThroughTheFilteredElements) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(g_selection_state.set_type_filter_by_name("Pads", false));
    run_menu_item(33016); // First
    ASSERT_EQ(g_picked_element.kind, KIND_PAD);
    EXPECT_EQ(g_active_index, 0);
    EXPECT_EQ(status().rfind("Pad: ", 0), 0u) << status();
    const lPOINT first = g_picked_element.point;
    run_menu_item(33017); // Next
    EXPECT_EQ(g_active_index, 1);
    ASSERT_EQ(g_picked_element.kind, KIND_PAD);
    EXPECT_NE(g_picked_element.point, first);
    run_menu_item(33018); // Previous
    EXPECT_EQ(g_active_index, 0);
    EXPECT_EQ(g_picked_element.point, first);
    // Previous on the first wraps to the last.
    run_menu_item(33018);
    const int count = for_each_filtered_element([] { return true; }, 3, true);
    EXPECT_EQ(g_active_index, count - 1);
}

TEST_F(GoActiveElementTest, PropertiesAlignsOntoTheClosestPadAndDescribesIt) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(g_selection_state.set_type_filter_by_name("Pads", false));
    const lPOINT pad = first_pad();
    ASSERT_NE(pad.x, INVALID_COORD);
    set_cursor(pad.x + 3, pad.y - 2);
    run_menu_item(32939); // Properties
    ASSERT_EQ(g_picked_element.kind, KIND_PAD);
    EXPECT_EQ(status().rfind("Pad: ", 0), 0u) << status();
    run_menu_item(33309); // Center Of Closest
    EXPECT_EQ(g_picked_element.kind, KIND_PAD);
    EXPECT_EQ(view_cursor(), g_picked_element.center());
}

} // namespace
