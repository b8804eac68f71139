// The stencil members of the automation interface as a client calls them: every argument is
// checked before the board is touched (error 136 naming the offending text, an empty answer,
// nothing changed, the stencil settings untouched), and each member makes its apertures on a
// selected pad pair or pad, answering the model's definition text; StencilFromModel with that
// text makes the same apertures on another pair and counts them.
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/stencil_members.h"
#include "database/element_items.h"
#include "database/element_visits.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "stencil/stencil_apply.h"
#include "stencil/stencil_model.h"
#include "stencil/stencil_settings.h"
#include "support/automation_member_call.h"
#include "support/boolean_engine_guard.h"
#include "support/database_undo_env.h"
#include "support/foundation_units_scope.h"
#include "support/stencil_landings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

using json = nlohmann::json;

// Drives the stencil members through the dispatcher on a small board of rectangular pads and
// judges them by the answer, the error text, the polygons made and the undo state. Source pads go
// into table 1, which holds the selection, and the apertures are counted on layer 1 of table 0.
// One test sends refused arguments and compares snapshots of the board and settings; the other
// feeds the definition text answered by a member back through StencilFromModel. The current
// stencil model and the member handlers are global, so the fixture clears them around a test.
class StencilMembers : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        // The unit scope starts after the base set-up and is dropped in TearDown before the base
        // one. The length in an expected error text, such as "-1234.56789 mil", is written in mil.
        units_.emplace(100, k_unit_mil);
        clear_current_stencil_model();
        install_stencil_automation_members();
        // At 1000 units to the mil, D20 is 60 by 40 mil and D21 is 200 by 120 mil. Two D20 pads
        // 100 mil apart therefore do not touch.
        ASSERT_TRUE(define_dcode(test_aperture(k_shape_rectangle, 60000, 40000), 20));
        ASSERT_TRUE(define_dcode(test_aperture(k_shape_rectangle, 200000, 120000), 21));
    }
    void TearDown() override {
        clear_member_handlers();
        clear_current_stencil_model();
        units_.reset();
        UndoTestEnv::TearDown();
    }
    // A new server serves one call, so nothing kept in a server object reaches the next call.
    // Whatever does carry over lies in the globals: the board, the settings, the last error and
    // the current model.
    json call(const char* member, json args) {
        CScriptServer server;
        return run_member_request({{"id", 1}, {"member", member}, {"args", std::move(args)}},
                                  server);
    }
    // A pair of D20 pads 100 mil apart at y (selected or not).
    void pair(int table, int32_t y) {
        pad(table, 1, 1, slot(20), 100000, y);
        pad(table, 1, 1, slot(20), 200000, y);
    }
    // Counts the items inside polygon regions, not the regions, over the sublayers of layer 1. One
    // region holding four polygons adds 4, pads add nothing, and a table without sublayers gives
    // 0.
    static int polygons(int table) {
        int n = 0;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    n += r->item_count();
        return n;
    }
    std::optional<UnitsScope> units_;
    EngineGuard engine_;
};

TEST_F(StencilMembers, EveryArgumentIsCheckedFirst) {
    pair(1, 100000);
    // Placing the pads may itself leave something to undo. Emptying the history here makes the
    // later undo_available() check speak for the refused calls alone.
    clear_undo();
    const auto before = job_signature();
    // A byte copy of the whole settings image, compared with memcmp at the end, shows a change in
    // any field without naming the fields.
    const std::vector<uint8_t> settings(g_app_settings.image(),
                                        g_app_settings.image() + APP_SETTINGS::k_image_size);
    struct CASE {
        const char* member;
        json args;
        std::string shown; // inside the error text's quotes
    };
    // A row has one argument that its member refuses, so the quoted text tells which check fired.
    // An offset list needs one or four items: two, three and none are refused, and the empty list
    // leaves nothing before the colon. StencilWindows refuses counts of 0 and 1001, and a gap that
    // is zero, a percentage or not a number. RoundedSimple is refused for StencilHomebase, though
    // StencilInvertedHomebase takes it in the next test.
    const CASE cases[] = {
        {"StencilHomebase",
         {"abc", "30mil", true, "", "-5%", ""},
         "abc\nCheck syntax. Example: -10.0mil or 5%"},
        {"StencilHomebase",
         {"10mil", "-1234.56789mil", true, "", "-5%", ""},
         "-1234.56789 mil is too long (max 14 chars)"},
        {"StencilHomebase",
         {"10mil", "30mil", true, "Split, Rounded, RoundedSimple", "-5%", ""},
         "RoundedSimple"},
        {"StencilHomebase",
         {"10mil", "30mil", false, "Split", "-5%, 1mil", ""},
         "-5%, 1mil: must contain 1 or 4 items"},
        {"StencilHomebase", {"10mil", "30mil", false, "", "", ""}, ": must contain 1 or 4 items"},
        {"StencilHomebase", {"10mil", "30mil", false, "", "-5%", "-1mil"}, "-1mil"},
        {"StencilHomebase", {"10mil", "30mil", false, "", "-5%", "5%"}, "5%"},
        {"StencilInvertedHomebase",
         {"10mil", "40mil", "x", true, "", "-5%", ""},
         "x\nCheck syntax. Example: -10.0mil or 5%"},
        {"StencilInvertedHomebase",
         {"10mil", "40mil", "5mil", true, "Simple", "-5%", ""},
         "Simple"},
        {"StencilInvertedHomebase",
         {"10mil", "40mil", "5mil", true, "", "-5%, 1, 2, x", ""},
         "x\nCheck syntax. Example: -10.0mil or 5%"},
        {"StencilWindows", {"", 0, 2, "5mil", "No", "0", ""}, "numX or numY"},
        {"StencilWindows", {"", 2, 1001, "5mil", "No", "0", ""}, "numX or numY"},
        {"StencilWindows", {"", 2, 2, "5%", "No", "0", ""}, "5%"},
        {"StencilWindows", {"", 2, 2, "0", "No", "0", ""}, "0"},
        {"StencilWindows", {"", 2, 2, "wide", "No", "0", ""}, "wide"},
        {"StencilWindows", {"", 2, 2, "5mil", "Diagonal", "0", ""}, "Diagonal"},
        {"StencilDCodeNumber", {20, "1, 2, 3", ""}, "1, 2, 3: must contain 1 or 4 items"},
        {"StencilComponent", {"-5%", "2000000mil"}, "2000000mil"},
    };
    for (const CASE& c : cases) {
        // Cleared before the call so that a 136 from the row before cannot pass for this row's
        // error.
        g_last_error_code = 0;
        const json answer = call(c.member, c.args);
        EXPECT_EQ(answer["result"], "") << c.member << " " << c.args.dump();
        EXPECT_EQ(answer["error"], 136) << c.member << " " << c.args.dump();
        // The whole message is compared, line breaks and quotes included, so a row fails if the
        // right code comes with the wrong offending text.
        EXPECT_EQ(g_last_error_text.str(),
                  "Error 136:\nActiveX arguments are out of range or invalid:\n\"" + c.shown + "\"")
            << c.member << " " << c.args.dump();
    }
    // Compared once after the loop, so a failure here says that some row changed the board but not
    // which one.
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(g_current_stencil_model, nullptr);
    EXPECT_EQ(std::memcmp(settings.data(), g_app_settings.image(), settings.size()), 0)
        << "the stencil settings are neither read into the answer nor changed";
}

TEST_F(StencilMembers, EachMemberMakesItsAperturesAndAnswersItsModel) {
    struct RUN {
        const char* member;
        json args;
        const char* kind_line; // the definition text's second line
        // A lower bound, not an exact count. Two pads give at least one polygon apiece, and the
        // Split run at least two apiece, hence 4.
        int polygons;
    };
    // The option text "split , ROUNDED" has odd case and a blank before the comma on purpose: it
    // must be read like "Split, Rounded".
    const RUN runs[] = {
        {"StencilHomebase",
         {"10mil", "30mil", true, "split , ROUNDED", "-5%", "1mil"},
         "Homebase",
         4},
        {"StencilInvertedHomebase",
         {"10mil", "30mil", "5mil", false, "RoundedSimple", "-2mil", ""},
         "InvertedHomebase",
         2},
        {"StencilDCodeNumber", {20, "-1mil, -1mil, -2mil, -2mil", ""}, "CustomPair", 2},
        {"StencilComponent", {"-5%", ""}, "Component", 2},
    };
    for (const RUN& r : runs) {
        // The runs share one board, so it is emptied first; otherwise polygons(0) would include
        // the apertures of the run before.
        select_all(false);
        clear_database(true, true);
        pair(1, 100000);
        const json answer = call(r.member, r.args);
        ASSERT_TRUE(answer["result"].is_string()) << answer.dump();
        const std::string text = answer["result"];
        EXPECT_EQ(answer["error"], 0) << r.member << " " << g_last_error_text.str();
        // Searching backwards from position 0 can match at the start alone, so this tests that the
        // text begins with the heading.
        EXPECT_EQ(text.rfind("Korvath Stencil Definition V", 0), 0u) << r.member << text;
        // The newline in front keeps "Homebase" from being found inside "InvertedHomebase".
        EXPECT_NE(text.find(std::string("\n") + r.kind_line), std::string::npos) << text;
        EXPECT_GE(polygons(0), r.polygons) << r.member;
        EXPECT_EQ(g_current_stencil_model, nullptr) << "a member's model is never kept";

        // The text on another pair makes the same apertures there.
        const int made = polygons(0);
        pair(1, 500000);
        const json again = call("StencilFromModel", {text});
        // The answer is 1 for the pair, although at least two polygons were made. For windows,
        // further down, the answer equals the number of pieces.
        EXPECT_EQ(again["result"], 1) << r.member << " " << g_last_error_text.str();
        // The count doubles only if the first apertures stay and the new pair gets the same
        // number. Working on the first pair again would give more.
        EXPECT_EQ(polygons(0), 2 * made) << r.member;
    }

    // Windows: the one selected pad split 3 x 2 with descending diagonal gaps.
    select_all(false);
    clear_database(true, true);
    pad(1, 1, 1, slot(21), 100000, 100000);
    const json windows = call("StencilWindows", {"ignored", 3, 2, "4mil", "descending", "0", ""});
    const std::string text = windows["result"];
    EXPECT_NE(text.find("\nWindows"), std::string::npos) << text;
    const int pieces = polygons(0);
    // The exact number is not fixed here; it is taken from this run and becomes the expected
    // answer when the text is applied to a second pad.
    EXPECT_GT(pieces, 1);
    STENCIL_MODEL back;
    // Reading the text back into a model checks the stored values rather than their spelling:
    // "descending" comes back as diagonal mode 2 and "4mil" as 4000 units.
    back.from_text(text.c_str());
    EXPECT_TRUE(back.options.diagonal);
    EXPECT_EQ(back.options.diagonal_mode, 2);
    EXPECT_EQ(back.options.segments_x, 3);
    EXPECT_EQ(back.options.gap, 4000);
    EXPECT_NE(back.model_shape.str(), "ignored") << "the shape comes from the selection";
    // The same pieces again on another pad of that shape.
    pad(1, 1, 1, slot(21), 100000, 500000);
    pad(1, 1, 1, slot(20), 400000, 500000); // another shape: left alone
    EXPECT_EQ(call("StencilFromModel", {text})["result"], pieces);
    EXPECT_EQ(polygons(0), 2 * pieces);

    // Nothing selected: nothing made, an empty answer and no error of the member's own.
    select_all(false);
    const json nothing = call("StencilComponent", {"-5%", ""});
    EXPECT_EQ(nothing["result"], "");
}

} // namespace
