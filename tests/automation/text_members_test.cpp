// The automation members of text blocks, step and repeat and custom properties, called through
// the dispatcher as a client calls them: InsertText at the crosshair (error 18 for a D code
// outside 4 to 99999), SelectedText read and written (one undo step),
// UngroupSelectedText, CustomProperty and CustomProperties set and read back, and the
// step-and-repeat members refusing a grid past the limits before anything changes.
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/core_members.h"
#include "database/DBP.h"
#include "database/EL_PROP.h"
#include "database/element_insert.h"
#include "database/text_geometry.h"
#include "editing/annotations.h"
#include "editing/text_commands.h"
#include "foundation/messages.h"
#include "support/database_undo_env.h"
#include "view/element_insertion.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using json = nlohmann::json;

// Calls the text, property and step-and-repeat members as JSON request lines and checks both the
// answers and what they leave in the element tables. A request is parsed, prepared and then run on
// a server that lives as long as the test. Elements are mostly placed directly in table 1, the
// selected one, after which a member changes them and an undo must bring back the earlier state.
// The insert layers, last text D code, error code and status text are globals shared by the tests.
class TextMembers : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_core_automation_members();
        // The last error is global, and the tests read it directly rather than from the answer.
        g_last_error_code = 0;
    }
    void TearDown() override {
        clear_member_handlers();
        UndoTestEnv::TearDown();
    }
    // The request is written out as text and parsed again, so it takes the path of a client's
    // line. If preparing it finds a fault, that fault is the answer and the member is not run.
    json call(const json& request) {
        const AutomationRequest r = parse_request_line(request.dump());
        const PreparedCall prepared = prepare_call(r);
        if (!prepared.fault.is_null())
            return prepared.fault;
        return run_prepared_call(r.id, prepared, server);
    }
    json get(const char* member, json args = json::array()) {
        return call({{"id", 1}, {"member", member}, {"kind", "get"}, {"args", args}});
    }
    json put(const char* member, json args) {
        return call({{"id", 1}, {"member", member}, {"kind", "put"}, {"args", args}});
    }
    // An answer without a result, such as a fault, gives a JSON null. Comparing that with the
    // expected value then fails the check instead of throwing.
    static json result(const json& answer) { return answer.value("result", json()); }

    // A selected 4X7 text block on layer 2.
    static void selected_text(const char* text, int x) {
        TEXT_BLOCK* b = create_text_block(get_insert_list(1, 2, 1), slot(10));
        set_text_font(*b, k_font_4x7);
        b->text = text;
        b->origin = lPOINT{x, 0};
        b->style.height = 7000;
        ASSERT_TRUE(text_element_make_geometry(*b));
        static_cast<REGION*>(b->owner)->recompute_extent();
    }
    CScriptServer server;
};

// The text goes to the active layer even when the client chose layers for insert, and that
// choice is kept for the next insert; the D code becomes the last text D code.
TEST_F(TextMembers, InsertTextPutsATextBlockAtTheCrosshair) {
    // The active layer is 2 while the layers for insert name 5, so the layer that receives the
    // block shows which choice was used.
    g_selection_state.set_current_layer(2, false);
    g_insert_layers.enabled = true;
    g_insert_layers.layers = LAYER_CHOOSER_BASE::range_of(5, 5);
    g_view_window.previous_centre = lPOINT(30000, 40000);
    // Starting from 0 lets the test tell a kept D code from an untouched one: still 0 after the
    // refused 3, then 12 after the accepted call.
    g_last_text_dcode = 0;
    const json refused =
        call({{"id", 1}, {"member", "InsertText"}, {"args", {"R1", 3, 1}}});
    EXPECT_EQ(result(refused), false);
    EXPECT_EQ(g_last_error_code, 18);
    EXPECT_EQ(g_last_text_dcode, 0) << "a refused D code is not kept";
    EXPECT_FALSE(any_text_blocks(0, false) || any_text_blocks(1, false));

    const json made = call({{"id", 1}, {"member", "InsertText"}, {"args", {"R1", 12, 1}}});
    EXPECT_EQ(result(made), true);
    EXPECT_EQ(g_last_text_dcode, 12);
    EXPECT_TRUE(g_insert_layers.enabled) << "the layers for insert come back";
    EXPECT_TRUE(g_insert_layers.layers.contains(5));
    // No sublayer was even created on layer 5, so the insert passed it by altogether.
    EXPECT_EQ(ELEMENT_TABLES[1].layers[5].head, nullptr);
    ASSERT_TRUE(any_text_blocks(1, true));
    const REGION* r = ELEMENT_TABLES[1].layers[2].head->first;
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->kind, KIND_TEXT);
    EXPECT_EQ(r->text_block()->text.str(), "R1");
    EXPECT_EQ(r->text_block()->origin, lPOINT(30000, 40000));
    // A first element means that the strokes were generated, not just the text stored.
    EXPECT_NE(r->text_block()->first, nullptr);
    CString message;
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_FALSE(any_text_blocks(0, false) || any_text_blocks(1, false));
    // TearDown in this fixture does not reset these globals, so the test puts them back for those
    // that follow.
    g_insert_layers.enabled = false;
    g_insert_layers.layers = LAYER_CHOOSER_BASE();
}

TEST_F(TextMembers, SelectedTextIsReadAndWrittenAsOneUndoStep) {
    selected_text("A1", 0);
    selected_text("B2", 50000);
    // The blocks were placed directly in the list, not by a member, so the highest layers are
    // brought up to date before a member looks for them.
    refresh_highest_layers(15);
    EXPECT_EQ(result(get("SelectedText")), "<Several>");
    const std::vector<std::string> before = job_signature();
    put("SelectedText", {"NEW"});
    // Two blocks with different texts read as "<Several>", so a plain "NEW" shows that both were
    // written. The single undo below must then restore both.
    EXPECT_EQ(result(get("SelectedText")), "NEW");
    CString message;
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(job_signature(), before);
    // An empty text changes nothing.
    put("SelectedText", {""});
    EXPECT_EQ(job_signature(), before);
}

TEST_F(TextMembers, UngroupSelectedTextLeavesStrokesAndReportsThem) {
    selected_text("1", 0);
    refresh_highest_layers(15);
    const std::vector<std::string> before = job_signature();
    call({{"id", 1}, {"member", "UngroupSelectedText"}, {"args", json::array()}});
    EXPECT_FALSE(any_text_blocks(1, false));
    // The count is the number of strokes the 4X7 font draws for the one character "1", so another
    // text, font or glyph would change it.
    EXPECT_EQ(g_status_text.str(), "One text block replaced with 8 strokes");
    CString message;
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(job_signature(), before);
}

TEST_F(TextMembers, CustomPropertiesAreSetAndReadBack) {
    // Both pads carry the same value, so reading the property gives "VCC" and not a mixed answer.
    for (int x : {0, 1000}) {
        REGION* r = pad(1, 3, 1, slot(10), x, 0);
        EL_PROP p;
        ASSERT_TRUE(p.set_from_text("Signal=VCC", true));
        dbp_set_property(DBP{r, r->first_item()}, p);
    }
    refresh_highest_layers(15);
    EXPECT_EQ(result(get("CustomProperty", {"Signal"})), "VCC");
    put("CustomProperty", {"Signal", "GND"});
    EXPECT_EQ(result(get("CustomProperty", {"Signal"})), "GND");
    EXPECT_EQ(result(get("CustomProperties")), "Signal=GND");
    // Writing the whole list replaces it rather than adding to it: Signal disappears and then
    // reads as an empty text.
    put("CustomProperties", {"Side=Top"});
    EXPECT_EQ(result(get("CustomProperties")), "Side=Top");
    EXPECT_EQ(result(get("CustomProperty", {"Signal"})), "");
    CString message;
    ASSERT_TRUE(undo_last_step(&message));
    // One undo takes back the last write alone, so the value is GND from the write before and not
    // the original VCC.
    EXPECT_EQ(result(get("CustomProperties")), "Signal=GND");
}

TEST_F(TextMembers, StepAndRepeatRefusesAGridPastTheLimitsFirst) {
    pad(1, 3, 1, slot(10), 0, 0);
    refresh_highest_layers(15);
    const std::vector<std::string> before = job_signature();
    // A grid of 2147483647 by 2 would be 4294967294 copies, more than a signed 32-bit count can
    // hold. The answer must be -1 with the board as it was, while the 3 by 2 grid below is
    // accepted.
    const json answer = call({{"id", 1},
                              {"member", "StepAndRepeatSelected"},
                              {"args", {2147483647, 2, 1.0, 1.0, 0}}});
    EXPECT_EQ(result(answer), -1);
    EXPECT_EQ(job_signature(), before);
    const json made =
        call({{"id", 1}, {"member", "StepAndRepeatSelected"}, {"args", {3, 2, 1.0, 1.0, 0}}});
    EXPECT_GT(result(made).get<long>(), 0);
    EXPECT_EQ(result(call({{"id", 1}, {"member", "StepAndRepeatUngroup"}, {"args", {0}}})),
              true);
}

} // namespace
