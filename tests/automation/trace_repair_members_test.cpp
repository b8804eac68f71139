// The automation members of trace repair, arc conversion, snapping and pads as a client calls
// them: every argument is checked before anything changes (error 136, the settings as they
// were), ConvertArcsToChords refuses an unknown mode and angles outside (0, 90], the filleting
// members check everything first, change no setting when an argument is refused, and store the
// valid ones before the run.

#include "analyses/soldermask_consolidation.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/trace_repair_members.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "editing/arc_conversion.h"
#include "editing/snapping.h"
#include "editing/tool_layers.h"
#include "editing/unused_pads.h"
#include "fabrication/filleting.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/database_test_dcode.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using json = nlohmann::json;

// Sends literal JSON lines to the trace repair members and reads the effect from the answer, the
// last error, the settings and the element tables. The refusal tests take the settings as they
// stand after SetUp and expect them unchanged; the others build a few pads or one arc in table 0
// and run a member on them. The application settings are reset both before and after a test
// because they are global. Elements are added directly, so a test raises the table's highest layer
// itself before calling a member.
class TraceRepairMembers : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
        install_trace_repair_automation_members();
        // The fillet test compares with literal defaults (flags 0x34, factors 1.5 and 1.0, first D
        // code 100), so it depends on this reset.
        g_app_settings.reset_to_defaults();
        g_delete_pads = DELETE_PADS_SETTINGS{};
    }
    void TearDown() override {
        clear_member_handlers();
        g_app_settings.reset_to_defaults();
        NcImportEnv::TearDown();
    }
    // The line must at least prepare without a fault: the refusals under test come from the
    // members themselves, not from the parsing of the request. A fault is recorded as a failure,
    // but the call still goes on.
    json call(const std::string& line) {
        const PreparedCall prepared = prepare_call(parse_request_line(line));
        EXPECT_TRUE(prepared.fault.is_null()) << line;
        CScriptServer server;
        return run_prepared_call(1, prepared, server);
    }
    int slot_ = 0;
};

TEST_F(TraceRepairMembers, RefusedArgumentsChangeNothing) {
    // Both values are read before the loop, so a change made by any row also shows in the rows
    // after it.
    const int32_t tolerance = g_app_settings.get(settings_field::snap_tolerance);
    const uint8_t flags = snap_padmaster_flags();
    struct CASE {
        const char* line;
    };
    // One argument in a line is out of range: a negative number in four of them and 300 in the
    // other. The two SnapToPadmaster lines differ just in where the bad value stands, as do the
    // two RemovePads lines.
    const CASE cases[] = {
        {R"({"id":1,"member":"SnapToGridSelected","args":[-1]})"},
        {R"({"id":1,"member":"SnapToPadmaster","args":[1,1,1,-2,1]})"},
        {R"({"id":1,"member":"SnapToPadmaster","args":[300,1,1,2,1]})"},
        {R"({"id":1,"member":"RemovePads","args":[1,1,1,0,1,1,1,-5,1]})"},
        {R"({"id":1,"member":"RemovePads","args":[1,1,1,0,1,1,1,1,-5]})"},
    };
    for (const CASE& c : cases) {
        g_last_error_code = 0;
        call(c.line);
        EXPECT_EQ(g_last_error_code, 136) << c.line;
        EXPECT_EQ(g_app_settings.get(settings_field::snap_tolerance), tolerance) << c.line;
        EXPECT_EQ(snap_padmaster_flags(), flags) << c.line;
        // 0x1c and the gap of 0 are what a fresh DELETE_PADS_SETTINGS holds, as assigned in SetUp.
        EXPECT_EQ(g_delete_pads.flags, 0x1c) << c.line;
        EXPECT_EQ(g_delete_pads.pad_gap, 0) << c.line;
    }
}

TEST_F(TraceRepairMembers, FilletMembersCheckEveryArgumentFirst) {
    g_last_error_code = 0;
    // The factor 1.0 is refused and quoted in the message as "1", without decimals, which is why
    // the search is for that text with its quotes.
    json r = call(R"({"id":1,"member":"AddTeardropFilleting","args":[0,0,0,0,1.0]})");
    EXPECT_EQ(r["result"], -1);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_NE(g_last_error_text.str().find("\"1\""), std::string::npos) << g_last_error_text;
    g_last_error_code = 0;
    // D code 3 lies below the lowest allowed 4 and has its own error, 18, instead of the general
    // 136.
    r = call(R"({"id":1,"member":"AddTeardropFilleting","args":[0,0,0,3,1.5]})");
    EXPECT_EQ(r["result"], -1);
    EXPECT_EQ(g_last_error_code, 18) << "the bad D code is reported first";
    g_last_error_code = 0;
    r = call(R"({"id":1,"member":"AddSnowmanFilleting","args":[0,0,0,0,0.1,1,0,0.5,1.0]})");
    EXPECT_EQ(r["result"], -1);
    EXPECT_EQ(g_last_error_code, 136) << "round to decimal below 2";
    g_last_error_code = 0;
    // The sixth argument is now 2 and passes, so the check reaches the two factors. They are
    // refused as a pair, and the message names both.
    r = call(R"({"id":1,"member":"AddSnowmanFilleting","args":[0,0,0,0,0.1,2,0,0.5,0.5]})");
    EXPECT_EQ(r["result"], -1);
    EXPECT_NE(g_last_error_text.str().find("RF=0.5 and CF=0.5"), std::string::npos)
        << g_last_error_text;
    // Nothing of the refused calls reached the settings.
    EXPECT_EQ(g_app_settings.get(settings_field::fillet_flags), 0x34);
    EXPECT_EQ(g_app_settings.get(settings_field::fillet_endpoint_factor), 1.5);
    EXPECT_EQ(g_app_settings.get(settings_field::fillet_centerpoint_factor), 1.0);
    EXPECT_EQ(g_app_settings.get(settings_field::fillet_first_dcode), 100);
    // Valid arguments are stored and the run reports that nothing was filleted.
    g_last_error_code = 0;
    r = call(R"({"id":1,"member":"AddSnowmanFilleting","args":[0,1,0,120,0.2,3,1,0.4,0.9]})");
    EXPECT_EQ(r["result"], 0);
    // Worked out: 0x34 without 0x20 is 0x14, and setting 0x02, 0x04 and 0x10 gives 0x16. Bits 0x04
    // and 0x10 were already set, so the real change is 0x20 off and 0x02 on.
    EXPECT_EQ(g_app_settings.get(settings_field::fillet_flags),
              (0x34 & ~0x20) | 0x02 | 0x04 | 0x10);
    EXPECT_EQ(g_app_settings.get(settings_field::fillet_first_dcode), 120);
    EXPECT_EQ(g_app_settings.get(settings_field::fillet_round_index), 1);
    EXPECT_EQ(g_app_settings.get(settings_field::fillet_reduction_factor), 0.4);
    EXPECT_EQ(g_app_settings.get(settings_field::fillet_centerpoint_factor), 0.9);
}

TEST_F(TraceRepairMembers, AutoblobConsolidatesThePickedLayer) {
    // These options are global and a run writes to them, so the test starts from fresh ones.
    g_autoblob = AUTOBLOB_OPTIONS{};
    call(R"({"id":1,"member":"Autoblob","args":[0,0,0.0,-1.0]})");
    EXPECT_EQ(g_last_error_code, 136) << "a negative largest shape";
    call(R"({"id":1,"member":"Autoblob","args":[0,0,0.0,0.0]})");
    EXPECT_EQ(g_last_error_text, "No soldermask layer");
    // The region must be added first, since add_pad_item names no region and puts its pad into the
    // one just made.
    EL_PLACE{0, 3, 1}.add_region(KIND_PAD, slot_);
    ASSERT_TRUE(add_pad_item({0, 0}));
    ASSERT_TRUE(add_pad_item({50, 0})); // overlapping: one shape
    ASSERT_TRUE(add_pad_item({5000, 0}));
    ELEMENT_TABLES[0].raise_highest(3);
    // The picked flag makes layer 3 the source, and the result goes to layer 4. Without a picked
    // layer the call above ended with "No soldermask layer".
    LAYER_DESCRIPTORS[3].state |= LAYER_PICKED;
    g_destination_layer = 4;
    call(R"({"id":1,"member":"Autoblob","args":[1,0,0.0,0.0]})");
    // Three pads give two shapes: those at 0 and 50 overlap, as their size is 100, and the one at
    // 5000 stands alone.
    EXPECT_EQ(g_status_text, "2 found");
    EXPECT_EQ(g_autoblob.flags, 0x01);
    int flashes = 0;
    // Counts the items on the destination layer over its sublayers, to confirm that the two
    // reported shapes were really written there.
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[4].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            flashes += r->item_count();
    EXPECT_EQ(flashes, 2);
    // The picked flag and the destination layer are globals that this fixture's TearDown leaves
    // alone, so they are put back here.
    LAYER_DESCRIPTORS[3].state &= ~LAYER_PICKED;
    g_destination_layer = 0;
}

TEST_F(TraceRepairMembers, ConvertArcsToChordsModesAndQuadrants) {
    EL_PLACE{0, 1, 1}.add_region(KIND_ARC, slot_);
    lARC half;
    half.centre = lPOINT(0, 0);
    half.radius = 100000;
    half.start = lPOINT(-100000, 0);
    half.end = lPOINT(100000, 0);
    // The quadrant data is derived from the centre and end points, so it is updated after they are
    // set and before the arc is stored.
    half.update_quadrants();
    ASSERT_TRUE(add_arc_item(half));
    ELEMENT_TABLES[0].raise_highest(1);
    json r = call(R"({"id":1,"member":"ConvertArcsToChords","args":["Spiral",1,1]})");
    EXPECT_EQ(r["result"], false);
    // 90.5 is just past the upper limit of 90, which is itself accepted below.
    r = call(R"({"id":1,"member":"ConvertArcsToChords","args":["Angle",90.5,0]})");
    EXPECT_EQ(r["result"], false);
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].count_elements(), 1) << "nothing converted";
    // The mode is matched without regard to case. The arc spans 180 degrees, so chords of 90
    // degrees replace it with two elements.
    r = call(R"({"id":1,"member":"ConvertArcsToChords","args":["angle",90,0]})");
    EXPECT_EQ(r["result"], true);
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].count_elements(), 2);
    r = call(R"({"id":1,"member":"SelectedArcsToQuadrants"})");
    // The one arc has already become chords, so there is none left to split and the count is 0.
    EXPECT_EQ(r["result"], 0);
}

} // namespace
