// The cutting order on the view: RoutingSort on a real board numbers three rout paths by the
// nearest-neighbour walk from the origin and switches the precedence display on, so the view
// writes each number beside its path's plunge point; View > Turn Off Overlays switches it off
// and the picture is the board's again. Hidden layers and paths outside the view show none.
#include "tests/app/ui/view_tool_env.h"

#include "app/edit_commands.h"
#include "app/routing_path_commands.h"
#include "app/view_table_rows.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/rout_members.h"
#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/rout_precedence.h"
#include "support/automation_member_call.h"
#include "view/rout_precedence_display.h"
#include "view/selection_state.h"
#include "view/tool_state.h"

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

class RoutPrecedenceDisplayTest : public ViewToolAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        open_board_copy(k_real_app_board, "arduino");
        if (HasFatalFailure())
            return;
        find_view();
        app->main_frame()->show();
        QApplication::processEvents();
        install_rout_automation_members();
    }
    void TearDown() override {
        set_show_precedence(false);
        clear_member_handlers();
        RealAppEnv::TearDown();
    }
    // A closed square path of tool 2 on layer 40 with its lower-left corner at (x, y).
    static void path_at(int32_t x, int32_t y, int32_t precedence = 0) {
        ASSERT_TRUE(store_routing_path(
            EL_PLACE{0, 40, 1},
            ROUTING_PATH(lPOLY(lRECT{x, y, x + 20000, y + 20000}), 2, precedence, 0)));
    }
    // The precedence drawn at the plunge point with that x (-1: no label there).
    static int precedence_at(int32_t x) {
        for (const PRECEDENCE_LABEL& l : precedence_labels(lRECT()))
            if (l.at.x == x)
                return l.precedence;
        return -1;
    }
    json sort(const char* layers) {
        const json request = {{"id", 1}, {"member", "RoutingSort"}, {"args", {layers, ""}}};
        return run_member_request(request, server_);
    }
    CScriptServer server_;
};

TEST_F(RoutPrecedenceDisplayTest, RoutingSortShowsTheNumbersAndTurnOffOverlaysHidesThem) {
    // Stored far, near, middle: the walk from the origin takes near, middle, far.
    const lPOINT far(900000, 0), near(100000, 0), middle(400000, 0);
    for (const lPOINT p : {far, near, middle}) {
        path_at(p.x, p.y);
        ASSERT_FALSE(HasFatalFailure());
    }
    set_layer_flags(40, true, LAYER_VISIBLE);
    EXPECT_FALSE(precedence_shown());

    sort("40");
    EXPECT_EQ(g_last_error_code, 0);
    ASSERT_TRUE(precedence_shown()) << "the sort switches the display on";
    std::vector<PRECEDENCE_LABEL> labels = precedence_labels(lRECT());
    std::sort(labels.begin(), labels.end(),
              [](const PRECEDENCE_LABEL& a, const PRECEDENCE_LABEL& b) { return a.at.x < b.at.x; });
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].precedence, 1);
    EXPECT_EQ(labels[1].precedence, 2);
    EXPECT_EQ(labels[2].precedence, 3);
    // The plunge point of an uncompensated closed path is its first vertex.
    for (const PRECEDENCE_LABEL& l : labels)
        EXPECT_TRUE(l.at.y == 0 || l.at.y == 20000) << l.at.x << ", " << l.at.y;

    // The numbers are drawn: the picture differs from the plain one near each plunge point.
    view->show_all();
    view->refresh_layer_image();
    const QImage numbered = view->composed_image();
    save_ui_capture(view, "rout_precedence_display.png");
    set_show_precedence(false);
    const QImage without = view->composed_image();
    EXPECT_NE(numbered, without);
    set_show_precedence(true);

    app->main_frame()->update_menu_states();
    EXPECT_TRUE(app->main_frame()->action(k_cmd_turn_off_overlays)->isEnabled());
    run_menu_item(k_cmd_turn_off_overlays);
    EXPECT_FALSE(precedence_shown());
    EXPECT_EQ(view->composed_image(), without) << "nothing of the numbers is left";
}

TEST_F(RoutPrecedenceDisplayTest, LabelsFollowTheBoxAndLayerVisibility) {
    path_at(100000, 0);
    ASSERT_FALSE(HasFatalFailure());
    set_layer_flags(40, true, LAYER_VISIBLE);
    set_show_precedence(true);
    EXPECT_EQ(precedence_labels(lRECT()).size(), 1u);
    // Outside the box: left out.
    EXPECT_TRUE(precedence_labels(lRECT(0, 50000, 10, 50010)).empty());
    set_layer_flags(40, false, LAYER_VISIBLE);
    EXPECT_TRUE(precedence_labels(lRECT()).empty()) << "a hidden layer shows no numbers";
}

// A path inside nested step-and-repeat blocks is labelled once per placed copy, at the offset of
// the copy (outer 2 x 1 by 500000, inner 1 x 3 by 100000), a number each and in the walk's
// order: copies from the last to the first, the outer block outermost.
TEST_F(RoutPrecedenceDisplayTest, NestedStepAndRepeatCopiesEachShowTheirNumber) {
    path_at(100000, 0);
    ASSERT_FALSE(HasFatalFailure());
    set_layer_flags(40, true, LAYER_VISIBLE);
    SUBLAYER* sub = ELEMENT_TABLES[0].layers[40].head;
    ASSERT_NE(sub, nullptr);
    REGION* paths = sub->first;
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->next, nullptr);
    set_rout_precedence(static_cast<PATH_ITEM*>(paths->first_item())->path, 1);
    sub->first = nullptr;
    SR_BLOCK* outer = create_sr_block(sub, 2, 1, 500000, 0, 71);
    SR_BLOCK* inner = create_sr_block(outer, 1, 3, 0, 100000, 72);
    inner->first = paths;
    paths->holder = inner;
    set_show_precedence(true);

    const std::vector<PRECEDENCE_LABEL> labels = precedence_labels(lRECT());
    std::vector<lPOINT> expected;
    for (int i = 1; i >= 0; --i)
        for (int j = 2; j >= 0; --j)
            expected.push_back(lPOINT(100000 + i * 500000, j * 100000));
    ASSERT_EQ(labels.size(), expected.size());
    const lPOINT first = labels.back().at; // copy (0, 0): the stored path itself
    EXPECT_TRUE(first == lPOINT(100000, 0) || first == lPOINT(100000, 20000))
        << first.x << ", " << first.y;
    const lPOINT corner = first - lPOINT(100000, 0);
    for (size_t k = 0; k < labels.size(); ++k) {
        EXPECT_EQ(labels[k].at, expected[k] + corner) << "copy " << k;
        EXPECT_EQ(labels[k].precedence, 1) << "copy " << k;
    }
    // The box picks copies by their own places.
    const lRECT one_column(550000, -10, 650000, 250000);
    EXPECT_EQ(precedence_labels(one_column).size(), 3u);
    // Labels gathered during another walk leave its copy offset alone.
    CURRENT_SR_OFFSET = SR_OFFSET{7, 9};
    EXPECT_EQ(precedence_labels(lRECT()), labels);
    EXPECT_EQ(CURRENT_SR_OFFSET.x, 7);
    EXPECT_EQ(CURRENT_SR_OFFSET.y, 9);
    CURRENT_SR_OFFSET = SR_OFFSET{};

    view->show_all();
    view->refresh_layer_image();
    save_ui_capture(view, "rout_precedence_nested_copies.png");
}

// Tools > Rout > Set Precedence: the user clicks the selected paths in the order they are to be
// cut and they are numbered 1, 2, 3 in that order, each click one undo step; the numbers show
// while the tool runs. A click beside every path, or on a path that is not selected, changes
// nothing and says why; clearing the selection ends the tool.
TEST_F(RoutPrecedenceDisplayTest, SetPrecedenceToolNumbersTheSelectedPathsInClickOrder) {
    // Stored far, near, middle; far already has a precedence of its own.
    const lPOINT far(900000, 0), near(100000, 0), middle(400000, 0), unselected(650000, 0);
    path_at(far.x, far.y, 7);
    path_at(near.x, near.y);
    path_at(middle.x, middle.y);
    ASSERT_FALSE(HasFatalFailure());
    set_layer_flags(40, true, LAYER_VISIBLE);
    g_selection_state.set_current_layer(40, false);
    view->show_all();
    app->main_frame()->update_menu_states();
    EXPECT_FALSE(app->main_frame()->action(k_cmd_set_precedence)->isEnabled())
        << "nothing selected, nothing to number";
    run_menu_item(57642); // Select > All
    path_at(unselected.x, unselected.y);
    ASSERT_FALSE(HasFatalFailure());
    app->document()->SetModifiedFlag(false);
    run_menu_item(k_cmd_set_precedence);
    ASSERT_EQ(g_active_tool.command, k_cmd_set_precedence);
    EXPECT_TRUE(precedence_shown()) << "the numbers show as soon as the tool starts";

    // The paths stand far apart for the pick distance; each click lands a pixel beside the left
    // side of a square.
    ASSERT_LT(pick_distance(), 100000u);
    const lPOINT beside(-pixel_step(1).x, 10000);
    const auto unchanged = [&](const char* why) {
        EXPECT_EQ(std::string(g_status_text.GetString()), why);
        EXPECT_EQ(precedence_at(far.x), 7);
        EXPECT_EQ(precedence_at(near.x), 0);
        EXPECT_EQ(precedence_at(middle.x), 0);
        EXPECT_EQ(precedence_at(unselected.x), 0);
        EXPECT_FALSE(app->document()->IsModified());
    };
    click_at(lPOINT(250000, 10000));
    unchanged("No selected routing path at the cursor");
    click_at(unselected + beside);
    unchanged("That routing path is not selected");

    // Far, then middle, then near; the numbers, turned off in between, come back with a click.
    click_at(far + beside);
    run_menu_item(k_cmd_turn_off_overlays);
    ASSERT_FALSE(precedence_shown());
    ASSERT_EQ(g_active_tool.command, k_cmd_set_precedence);
    click_at(middle + beside);
    EXPECT_TRUE(precedence_shown());
    click_at(near + beside);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Precedence 3 set");
    EXPECT_EQ(precedence_at(far.x), 1);
    EXPECT_EQ(precedence_at(middle.x), 2);
    EXPECT_EQ(precedence_at(near.x), 3);
    EXPECT_EQ(precedence_at(unselected.x), 0);
    EXPECT_TRUE(app->document()->IsModified());
    // The numbers are drawn on the view.
    const QImage numbered = view->composed_image();
    set_show_precedence(false);
    EXPECT_NE(view->composed_image(), numbered);
    set_show_precedence(true);

    // Edit > Undo takes back one click at a time, down to the precedences the paths had.
    run_menu_item(57643);
    EXPECT_EQ(precedence_at(near.x), 0);
    EXPECT_EQ(precedence_at(middle.x), 2);
    run_menu_item(57643);
    run_menu_item(57643);
    EXPECT_EQ(precedence_at(far.x), 7);
    EXPECT_EQ(precedence_at(middle.x), 0);
    EXPECT_EQ(precedence_at(near.x), 0);

    ASSERT_EQ(g_active_tool.command, k_cmd_set_precedence);
    run_menu_item(1232); // Select > Clear
    EXPECT_EQ(g_active_tool.command, 0u) << "clearing the selection ends the tool";
}

// Tools > Rout > Set Lead-In: the first click picks the path and the point where the lead-in
// reaches it, the second where the lead-in starts; the tool then plunges there. A start on the
// path itself gives no lead and leaves the path as it was; Edit > Undo takes the lead back.
TEST_F(RoutPrecedenceDisplayTest, SetLeadInToolGivesThePickedPathALead) {
    path_at(100000, 0);
    ASSERT_FALSE(HasFatalFailure());
    set_layer_flags(40, true, LAYER_VISIBLE);
    g_selection_state.set_current_layer(40, false);
    view->show_all();
    // The one path of layer 40, wherever an edit or its undo left it.
    const auto stored = []() -> ROUTING_PATH* {
        for (int table = 0; table < 2; ++table)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[40].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PATH && r->first_item())
                        return &static_cast<PATH_ITEM*>(r->first_item())->path;
        return nullptr;
    };
    ASSERT_NE(stored(), nullptr);
    ASSERT_EQ(stored()->lead.mode, 0);
    run_menu_item(k_cmd_set_lead_in);
    ASSERT_EQ(g_active_tool.command, k_cmd_set_lead_in);

    // A click beyond the pick distance of every path picks none.
    ASSERT_LT(pick_distance(), 100000u);
    click_at(lPOINT(110000, 150000));
    EXPECT_EQ(g_active_tool.step, 0u);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Click near a closed routing path");

    click_at(lPOINT(110000, 1500)); // just above the bottom side
    EXPECT_EQ(g_active_tool.step, 1u);
    click_at(lPOINT(110000, 0)); // on the path: no lead from there
    EXPECT_EQ(g_active_tool.step, 0u);
    EXPECT_EQ(stored()->lead.mode, 0) << g_tool_prompt.GetString();

    click_at(lPOINT(110000, 1500));
    click_at(lPOINT(110000, -30000));
    ROUTING_PATH& path = *stored();
    EXPECT_NE(path.lead.mode, 0);
    EXPECT_EQ(rout_plunge_point(path), lPOINT(110000, -30000));
    EXPECT_EQ(path.lead_in.end_point(), lPOINT(110000, 0)) << "it reaches the side picked";
    set_show_precedence(true);
    const std::vector<PRECEDENCE_LABEL> labels = precedence_labels(lRECT());
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].at, lPOINT(110000, -30000)) << "the number stands at the new plunge";
    EXPECT_EQ(g_active_tool.command, k_cmd_set_lead_in) << "the tool stays for the next path";

    run_menu_item(57643);
    ASSERT_NE(stored(), nullptr);
    EXPECT_EQ(stored()->lead.mode, 0) << "Edit > Undo takes the lead back";
}

} // namespace
