// The automation members of the clipping and search tools as a client calls them: BreakTraces
// in user units, SelectChainEx with its end points or an empty text, SelectTouching, and
// ClipToPoly answering -1 after its error.

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/clip_members.h"
#include "database/EL_PLACE.h"
#include "database/VIEW_WINDOW.h"
#include "database/element_insert.h"
#include "database/sr_blocks.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using json = nlohmann::json;

class ClipMembers : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
        install_clip_automation_members();
    }
    void TearDown() override {
        clear_member_handlers();
        NcImportEnv::TearDown();
    }
    void trace(END_PTS s) {
        EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, slot_);
        add_trace_item(s);
        ELEMENT_TABLES[0].raise_highest(1);
    }
    json call(const std::string& line) {
        const PreparedCall prepared = prepare_call(parse_request_line(line));
        EXPECT_TRUE(prepared.fault.is_null()) << line;
        CScriptServer server;
        return run_prepared_call(1, prepared, server);
    }
    static std::string user(int32_t db) { return std::to_string(db / g_user_unit_factor); }
    EngineGuard engine;
    int slot_ = 0;
};

TEST_F(ClipMembers, BreakTracesClipsAtTheRectangleInUserUnits) {
    trace(END_PTS(-5000, 5000, 15000, 5000));
    call(R"({"id":1,"member":"BreakTraces","args":[)" + user(0) + "," + user(0) + "," +
         user(10000) + "," + user(10000) + "]}");
    EXPECT_EQ(ELEMENT_TABLES[1].layers[1].count_elements(), 1);
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].count_elements(), 2);
}

TEST_F(ClipMembers, SelectChainExAnswersTheEndsOrAnEmptyText) {
    trace(END_PTS(0, 0, 1000, 0));
    trace(END_PTS(1000, 0, 2000, 0));
    g_view_window.previous_centre = lPOINT(0, 0);
    const json found = call(R"({"id":1,"member":"SelectChainEx","args":["r",1]})");
    EXPECT_EQ(ELEMENT_TABLES[1].layers[1].count_elements(), 2);
    ASSERT_TRUE(found["result"].is_string()) << found.dump();
    EXPECT_FALSE(found["result"].get<std::string>().empty());
    clear_database(true, true);
    const json none = call(R"({"id":1,"member":"SelectChainEx","args":["r",1]})");
    EXPECT_EQ(none["result"], "");
}

TEST_F(ClipMembers, SelectTouchingSelectsWhatTouchesTheElementAtTheCrosshair) {
    trace(END_PTS(0, 0, 1000, 0));
    trace(END_PTS(1000, 0, 1000, 1000));
    trace(END_PTS(5000, 0, 6000, 0));
    g_view_window.previous_centre = lPOINT(0, 0);
    call(R"({"id":1,"member":"SelectTouching"})");
    EXPECT_EQ(ELEMENT_TABLES[1].layers[1].count_elements(), 2);
}

TEST_F(ClipMembers, ClipToPolyAnswersMinusOneAfterItsError) {
    trace(END_PTS(0, 0, 1000, 0));
    const json answer = call(R"({"id":1,"member":"ClipToPoly","args":[true, 0.0, 9, 1, 10]})");
    EXPECT_EQ(answer["result"], -1) << answer.dump();
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("No polygons in layer 9"),
              std::string::npos)
        << g_last_error_text.GetString();
}

// Regression: the member left the elements of the input layer's step-and-repeat blocks out of
// the clip (the form's verb flattened them first); the copies of a block are clipped as plain
// elements now.
TEST_F(ClipMembers, ClipToPolyClipsTheCopiesOfABlock) {
    EL_PLACE{0, 9, 1}.add_region(KIND_POLYGON, NO_SLOT);
    auto* square = new lPOLYGROUP(lPOLY(lRECT(0, 0, 10000, 10000)));
    square->orient(true);
    add_polygon_item(square);
    ELEMENT_TABLES[0].raise_highest(9);
    pad(0, 5, 1, slot_, 20000, 20000); // makes the sublayer; outside the square
    SR_BLOCK* block = sr_block(layer(0, 5).head, 3, 1, 4000, 0);
    pad_in(block, slot_, 1000, 5000); // copies at x 1000, 5000, 9000: all inside
    ELEMENT_TABLES[0].raise_highest(5);
    // Select outside: the pad outside is the one selected copy, the three block copies inside
    // are copied unselected.
    const json answer = call(R"({"id":1,"member":"ClipToPoly","args":[true, 0.0, 9, 5, 10]})");
    EXPECT_EQ(answer["result"], 1) << answer.dump() << " " << g_last_error_text.GetString();
    EXPECT_EQ(ELEMENT_TABLES[1].layers[10].count_elements(), 1);
    EXPECT_EQ(ELEMENT_TABLES[0].layers[10].count_elements(), 3) << "every copy of the block";
}

} // namespace
