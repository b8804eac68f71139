// The fill and venting members as a client calls them: an unknown method or layer and values out
// of range report error 136 with the value and leave the fill setup as it was (they used to do
// nothing without a word); accepted setup calls store their values (a fill angle of 135 is kept
// as -45, FillSetupOutline (1, ...) picks "Outline polygons and elements"); VentPolygons checks
// its arguments first; the vent setup members store their values and refuse angles outside
// 0.9 to 45 and negative distances with error 136.

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/fabrication_members.h"
#include "automation/script_args.h"
#include "editing/area_fill.h"
#include "fabrication/copper_venting.h"
#include "foundation/messages.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using json = nlohmann::json;

// Each test sends JSON request lines through the same path as a client: parsed, prepared, then run
// against the installed handlers. Results are read from globals, mainly g_fill_setup, which is
// reset both before and after every test so that a stored value can't reach the next one.
// g_app_settings isn't touched by the fixture's own code, so a test that changes it keeps its own
// copy.
class FabricationMembers : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        install_fabrication_automation_members();
        g_fill_setup = FILL_SETTINGS{};
    }
    void TearDown() override {
        clear_member_handlers();
        g_fill_setup = FILL_SETTINGS{};
        NcImportEnv::TearDown();
    }
    // Preparation must succeed even for lines with refused arguments: the tests expect the refusal
    // from the run, as error 136, not as a fault here. The server is new for each call, so
    // anything that lasts between two calls lives in the globals.
    json call(const std::string& line) {
        const PreparedCall prepared = prepare_call(parse_request_line(line));
        EXPECT_TRUE(prepared.fault.is_null()) << line;
        CScriptServer server;
        return run_prepared_call(1, prepared, server);
    }
    // Joins the compared fields into one text, so a single string comparison shows whether a
    // refused call changed any of them. A setup field takes part in that check only if it is
    // listed here.
    static std::string setup_image() {
        const FILL_SETTINGS& s = g_fill_setup;
        return std::to_string(s.flags) + " " + std::to_string(s.angle) + " " +
               std::to_string(s.polygon_clearance) + " " + std::to_string(s.element_clearance) +
               " " + std::to_string(s.overlap) + " " + std::to_string(s.hatch_spacing) + " " +
               std::to_string(s.gap_mode) + " " + std::to_string(s.outline_mode);
    }
};

TEST_F(FabricationMembers, RefusedArgumentsReportError136AndChangeNothing) {
    // Taken once, before the first line: every refused call is measured against the same starting
    // state.
    const std::string before = setup_image();
    // The FillPolygons lines each spoil one argument of Solid, "3", 0, 300, 0.01: the method, the
    // layer, the fourth argument (3) and the last one (-1). A failure therefore points to one
    // check.
    const char* lines[] = {
        R"({"id":1,"member":"FillPolygons","args":["Marbled","3",0,300,0.01]})",
        R"({"id":1,"member":"FillPolygons","args":["Solid","300",0,300,0.01]})",
        R"({"id":1,"member":"FillPolygons","args":["Solid","3",0,3,0.01]})",
        R"({"id":1,"member":"FillPolygons","args":["Solid","3",0,300,-1]})",
        R"({"id":1,"member":"FillSetupPolygon","args":[1,1,1,0.001,3,1]})",
        R"({"id":1,"member":"FillSetupGeneral","args":[10,0.001,0.01,0,1,5]})",
        R"({"id":1,"member":"FillSetupHatch","args":[0,45]})",
        R"({"id":1,"member":"FillSetupHatch","args":[-1,45]})",
        R"({"id":1,"member":"VentPolygons","args":["Zigzag","3",0,300,0.01]})",
        R"({"id":1,"member":"VentPolygons","args":["Pads","x",0,300,0.01]})",
        R"({"id":1,"member":"VentSetupStarburst","args":[0]})",
    };
    for (const char* line : lines) {
        // Cleared before each call, or the 136 left by the previous line would let this one pass.
        g_last_error_code = 0;
        call(line);
        EXPECT_EQ(g_last_error_code, 136) << line;
        EXPECT_EQ(setup_image(), before) << line;
    }
}

TEST_F(FabricationMembers, AcceptedSetupIsStored) {
    // 135 is stored as 135 - 180 = -45, the same line direction. The fifth argument, 1 here and 0
    // in the next call, shows up as outline_mode 2 and 0.
    call(R"({"id":1,"member":"FillSetupGeneral","args":[135,0,0,0,1,0]})");
    EXPECT_DOUBLE_EQ(g_fill_setup.angle, -45);
    EXPECT_EQ(g_fill_setup.outline_mode, 2);
    // -90 is kept as given and not turned into 90.
    call(R"({"id":1,"member":"FillSetupGeneral","args":[-90,0,0,0,0,0]})");
    EXPECT_DOUBLE_EQ(g_fill_setup.angle, -90);
    EXPECT_EQ(g_fill_setup.outline_mode, 0);
    // Set by hand first, so that the check below proves that the call cleared the flag and didn't
    // just find it clear.
    g_fill_setup.flags |= k_fill_over_elements;
    call(R"({"id":1,"member":"FillSetupOutline","args":[1,0,0]})");
    EXPECT_EQ(g_fill_setup.flags & k_fill_over_elements, 0) << "polygons and elements";
    // Only the sign is compared, which keeps the check independent of the unit the overlap is
    // stored in.
    call(R"({"id":1,"member":"FillSetupOverlap","args":[0,-0.002]})");
    EXPECT_LT(g_fill_setup.overlap, 0) << "a negative overlap leaves gaps";
}

TEST_F(FabricationMembers, VentMembersStoreTheirSetup) {
    // The vent members write into the application settings, so they are copied here and put back
    // at the end of the test.
    const APP_SETTINGS saved = g_app_settings;
    using namespace settings_field;
    // 11.25 has an exact binary form, so plain equality works here and after the refused calls
    // below.
    call(R"({"id":1,"member":"VentSetupStarburst","args":[11.25]})");
    EXPECT_EQ(g_app_settings.get(vent_starburst_angle), 11.25);
    // 50 and 0.5 lie on either side of the allowed angles, -1 is a negative distance, "2-1" is a
    // range that runs backwards, and "Sx" starts like "Same" without being a prefix of it.
    for (const char* line : {R"({"id":1,"member":"VentSetupStarburst","args":[50]})",
                             R"({"id":1,"member":"VentSetupStarburst","args":[0.5]})",
                             R"({"id":1,"member":"VentSetup","args":[-1,0,0,0,0,0,0,0]})",
                             R"({"id":1,"member":"VentPolygons","args":["Pads","2-1",0,300,0.01]})",
                             R"({"id":1,"member":"VentPolygons","args":["Pads","Sx",0,300,0.01]})"}) {
        g_last_error_code = 0;
        const json answer = call(line);
        EXPECT_EQ(g_last_error_code, 136) << line << " " << answer.dump();
        EXPECT_EQ(g_app_settings.get(vent_starburst_angle), 11.25) << line;
    }
    // The vent hatch angles land in the fill setup, shared with the fill members, and are folded
    // the same way: 135 becomes -45 and 100 becomes 100 - 180 = -80.
    call(R"({"id":1,"member":"VentSetupHatch","args":[135,100]})");
    EXPECT_DOUBLE_EQ(g_fill_setup.angle, -45);
    EXPECT_DOUBLE_EQ(g_fill_setup.crosshatch_angle, -80);
    // The four distances all differ, so two swapped arguments would be noticed. Among the switches
    // only the fifth argument is 0, and it must arrive as outline_inside.
    call(R"({"id":1,"member":"VentSetup","args":[0.01,0.02,0.005,1,0,1,0.003,1]})");
    const VENT_GENERAL v = vent_general_values();
    int32_t db[4] = {};
    // The expected values go through the size conversion for script arguments, so no database unit
    // is written into the test.
    ASSERT_TRUE(script_size_args({{0.01, &db[0]}, {0.02, &db[1]}, {0.005, &db[2]}, {0.003, &db[3]}}));
    EXPECT_EQ(v.clearance, db[0]);
    EXPECT_EQ(v.gap, db[1]);
    EXPECT_EQ(v.shortest, db[2]);
    EXPECT_EQ(v.pair_offset, db[3]);
    // Rules out that 0.003 was converted to 0, in which case the comparison above would also hold
    // for an offset that was never stored.
    EXPECT_GT(db[3], 0);
    EXPECT_TRUE(v.outline_outside && !v.outline_inside && v.offset_pairs && v.stagger);
    // "s" is a prefix of "Same": each source layer into itself; with no source layer picked the
    // run reports that there is nothing to vent.
    g_last_error_code = 0;
    // Layers, D-code and the clear-first flag are expected to be stored although the run then ends
    // with error 93.
    call(R"({"id":1,"member":"VentPolygons","args":["crosshatched","s",1,321,0.01]})");
    EXPECT_EQ(g_vent_layers, "All");
    EXPECT_EQ(g_app_settings.get(vent_dcode), 321);
    EXPECT_TRUE(g_app_settings.get(vent_flags) & VENT_CLEAR_FIRST);
    EXPECT_EQ(g_last_error_code, 93) << g_last_error_text.str();
    call(R"({"id":1,"member":"VentPolygons","args":["Pads","4-6",0,300,0.01]})");
    EXPECT_EQ(g_vent_layers, "4-6");
    // The layer text is a global of its own beside the settings, so it is set separately from the
    // copy restored below.
    g_vent_layers = "2";
    g_app_settings = saved;
}

} // namespace
