// The geometry and AOI members as a client calls them: SelectClosestEx answers the picked
// element's geometry record (or "?") and selects or deselects it by its mode; AddToFileList and
// Import "P" read geometry files into the current layer and the next ones, an empty name
// clearing the list; Import "Gerber" and "Drill" read Gerber and NC files the same way, the
// types whose readers are missing say so and a text of no type reports error 136;
// CAMTEKWriteReference fails with the machine's parameter file missing.

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/geometry_aoi_members.h"
#include "database/EL_PLACE.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/layer_sets.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using json = nlohmann::json;

// Runs the geometry and AOI members through JSON request lines against a small database with one
// round D-code, D10. Tests place pads directly or write input files into the test folder, then
// count the elements per layer. The import file list and the current layer service are globals:
// the list is emptied before and after each test, and the service is reset afterwards.
class GeometryAoiMembers : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
        install_geometry_aoi_automation_members();
        g_automation_import_files.clear();
    }
    void TearDown() override {
        clear_member_handlers();
        g_automation_import_files.clear();
        // A test may replace the current layer function; without this reset its layer would remain
        // the import target for later tests.
        reset_current_layer_services();
        NcImportEnv::TearDown();
    }
    // Puts a D10 pad on layer 1 of table 0. The region comes first because it carries the layer
    // and the D-code; the item that follows is given only its position.
    void pad(lPOINT p) {
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot_);
        add_pad_item(p);
        ELEMENT_TABLES[0].raise_highest(1);
    }
    // A fault in preparation is recorded as a failure but doesn't stop the test. The returned
    // answer holds the member's value under "result".
    json call(const std::string& line) {
        const PreparedCall prepared = prepare_call(parse_request_line(line));
        EXPECT_TRUE(prepared.fault.is_null()) << line;
        CScriptServer server;
        return run_prepared_call(1, prepared, server);
    }
    static std::string user(int32_t db) { return std::to_string(db / g_user_unit_factor); }
    int slot_ = 0;
    TestFolder folder;
};

TEST_F(GeometryAoiMembers, SelectClosestExAnswersTheRecordAndSelectsByMode) {
    // One user unit in database units, so a pad at (u, u) is reported as X1, Y1.
    const int32_t u = int32_t(g_user_unit_factor);
    pad(lPOINT(u, u));
    pad(lPOINT(5 * u, u));
    // The point is 0.1 from the first pad and 3.9 from the second. The picked element is counted
    // in table 1, which holds the selection, while the pads themselves were placed in table 0.
    json a = call(R"({"id":1,"member":"SelectClosestEx","args":["New",1.1,1.0,0]})");
    EXPECT_EQ(a["result"], "Pad, D10, X1, Y1") << a.dump();
    EXPECT_EQ(ELEMENT_TABLES[1].layers[1].count_elements(), 1);
    // 4.0 is 1 away from the pad at X5 and 3 away from the one at X1. The mode is accepted in
    // lower case, and the earlier selection stays, giving two.
    a = call(R"({"id":1,"member":"SelectClosestEx","args":["add",4.0,1.0,0]})");
    EXPECT_EQ(a["result"], "Pad, D10, X5, Y1");
    EXPECT_EQ(ELEMENT_TABLES[1].layers[1].count_elements(), 2);
    // Removing still answers the record of the element it deselects.
    a = call(R"({"id":1,"member":"SelectClosestEx","args":["Remove",1.0,1.0,0]})");
    EXPECT_EQ(a["result"], "Pad, D10, X1, Y1");
    EXPECT_EQ(ELEMENT_TABLES[1].layers[1].count_elements(), 1);
    g_last_error_code = 0;
    // An unknown mode answers "?" and reports error 136, although a pad lies exactly at the point.
    a = call(R"({"id":1,"member":"SelectClosestEx","args":["Toggle",1.0,1.0,0]})");
    EXPECT_EQ(a["result"], "?");
    EXPECT_EQ(g_last_error_code, 136);
    // With nothing to pick, a valid mode answers "?" too, so that text alone doesn't tell an empty
    // database from a refused mode.
    clear_database(true, true);
    a = call(R"({"id":1,"member":"SelectClosestEx","args":["New",1.0,1.0,0]})");
    EXPECT_EQ(a["result"], "?");
}

TEST_F(GeometryAoiMembers, ImportPReadsTheListedFilesIntoConsecutiveLayers) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the import opens the file.
    for (const char* name : {"a.geo", "b.geo"})
        std::ofstream(folder.file(name)) << "Korvath geometry file V2\nUnits, inch\nPad, D10, X1, Y1\n";
    call(R"({"id":1,"member":"AddToFileList","args":["nothing.geo"]})");
    call(R"({"id":1,"member":"AddToFileList","args":[""]})");
    EXPECT_TRUE(g_automation_import_files.empty()) << "an empty name clears the list";
    for (const char* name : {"a.geo", "b.geo"})
        call(R"({"id":1,"member":"AddToFileList","args":[")" + folder.file(name) + R"("]})");
    // The import uses up the list: one file goes to layer 1, the other to layer 2, and the list is
    // empty afterwards.
    call(R"({"id":1,"member":"Import","args":["P"]})");
    EXPECT_TRUE(g_automation_import_files.empty());
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].count_elements(), 1);
    EXPECT_EQ(ELEMENT_TABLES[0].layers[2].count_elements(), 1);

    // The import above emptied the list, so it has to be filled again for the failing cases.
    call(R"({"id":1,"member":"AddToFileList","args":[")" + folder.file("a.geo") + R"("]})");
    g_last_error_text.Empty();
    // Read by the kind's reader whatever it holds: not a bitmap, so the import fails, naming it.
    EXPECT_FALSE(import_file_list("Bitmap"));
    EXPECT_NE(g_last_error_text.Find("a.geo"), -1) << g_last_error_text.GetString();
    // A failed import empties the list as well, so its files don't turn up in the next import.
    EXPECT_TRUE(g_automation_import_files.empty());
    // Filled once more so that the last check shows an unknown type clearing a list that really
    // held a file.
    call(R"({"id":1,"member":"AddToFileList","args":[")" + folder.file("a.geo") + R"("]})");
    g_last_error_code = 0;
    EXPECT_FALSE(import_file_list("xyz"));
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_TRUE(g_automation_import_files.empty());
}

TEST_F(GeometryAoiMembers, ImportTypesByTheirFirstLetters) {
    struct CASE {
        const char* text;
        int type;
    };
    // Case doesn't matter, and one letter may not be enough: "dpf", "Drill" and "dxf" are three
    // types, so a lone "D" gives -1, as do unknown and empty texts.
    const CASE cases[] = {{"Barco", 5}, {"dpf", 3},  {"Drill", 1}, {"dxf", 12}, {"GDS", 15},
                          {"HPGL", 2},  {"IPC", 14}, {"ODB", 4},   {"Gerber", k_import_type_gerber},
                          {"xyz", -1},  {"", -1},    {"D", -1}};
    for (const CASE& c : cases)
        EXPECT_EQ(import_type_from_text(c.text), c.type) << c.text;
}

TEST_F(GeometryAoiMembers, ImportGerberAndDrillReadTheListedFiles) {
    // Format 24 means two integer and four decimal digits, so X10000 is 1.0000 inch. The two D03
    // flashes are the two elements expected on layer 1.
    std::ofstream(folder.file("top.gbr"))
        << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX10000Y10000D03*\nX20000Y10000D03*\nM02*\n";
    // Holds one flash where the first file has two, so the counts 2 and 1 also prove that the
    // files are read in list order.
    std::ofstream(folder.file("bottom.gbr"))
        << "%FSLAX24Y24*%\n%MOIN*%\n%ADD11C,0.0200*%\nD11*\nX10000Y20000D03*\nM02*\n";
    // One tool and three hole positions, which must become three elements.
    std::ofstream(folder.file("holes.drl"))
        << "M48\nINCH,TZ\nT01C0.0200\n%\nT01\nX10000Y10000\nX20000Y10000\nX30000Y10000\nM30\n";
    for (const char* name : {"top.gbr", "bottom.gbr"})
        call(R"({"id":1,"member":"AddToFileList","args":[")" + folder.file(name) + R"("]})");
    call(R"({"id":1,"member":"Import","args":["Gerber"]})");
    EXPECT_TRUE(g_automation_import_files.empty());
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].count_elements(), 2) << g_last_error_text.GetString();
    EXPECT_EQ(ELEMENT_TABLES[0].layers[2].count_elements(), 1);
    // Moves the import target to layer 3, away from the Gerber data on layers 1 and 2, so the
    // count of three comes from the drill file alone.
    g_db_services.current_layer = [] { return 3; };
    call(R"({"id":1,"member":"AddToFileList","args":[")" + folder.file("holes.drl") + R"("]})");
    call(R"({"id":1,"member":"Import","args":["Drill"]})");
    EXPECT_EQ(ELEMENT_TABLES[0].layers[3].count_elements(), 3) << g_last_error_text.GetString();
}

TEST_F(GeometryAoiMembers, WriteReferenceFailsWithoutTheMachineParameters) {
    g_last_error_text.Empty();
    const json a = call(R"({"id":1,"member":"CAMTEKWriteReference","args":["All"]})");
    // The failure must show both in the answer and as an error text, and that text must not be a
    // "not built" message.
    EXPECT_EQ(a["result"], false);
    EXPECT_FALSE(g_last_error_text.IsEmpty());
    EXPECT_EQ(g_last_error_text.Find("not built"), -1);
}

} // namespace
