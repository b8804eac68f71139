// The automation members over document commands: ExportBrantleyEnv writes the environment file
// in the version asked (read back into an empty D-code table it gives the same apertures) and
// refuses a bad version or a folder before writing; FToPolygons turns a selected square of F
// traces into one polygon, and maps its Flags to the contour options.
#include "app/editing_command_members.h"

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "gerber_nc_import/env_reader.h"
#include "polyops/CONTOUR_CONVERTER.h"
#include "support/automation_member_call.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using json = nlohmann::json;

// The tests send JSON requests through run_member_request to the handlers that SetUp installs, as
// an automation client would. They judge a call by its result, by g_last_error_code and by what
// happened to the file or the job. The error code is global, so it is set to 0 before a call whose
// code matters. The flag mapping is tested directly on a converter, without a request.
class EditingCommandMembers : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_core_automation_members();
        install_editing_command_members();
        g_last_error_code = 0;
        g_verbosity = 0;
    }
    void TearDown() override {
        // The handlers are registered globally, so they are removed before the base class takes
        // down the job they work on.
        clear_member_handlers();
        UndoTestEnv::TearDown();
    }
    // A reply without a result gives a null value here instead of an exception, so refused calls
    // can be made without special handling.
    json call(const std::string& member, const json& args) {
        return run_member_request(json{{"id", 1}, {"member", member}, {"args", args}}, server)
            .value("result", json());
    }
    CScriptServer server;
    TestFolder folder;
};

TEST_F(EditingCommandMembers, ExportBrantleyEnvWritesTheVersionAskedFor) {
    pad(0, 1, 1, slot(12), 0, 0);
    refresh_highest_layers(15);
    LAYER_DESCRIPTORS[1].set_name("top copper");
    const std::string path = folder.file("job.env");
    // The first two requests have a bad version and the third names a folder as the file. The bad
    // versions use the real path, so the check after the loop shows that they were refused before
    // the file was created.
    for (const json& args : {json{path, 5}, json{path, 1}, json{folder.path().string(), 4}}) {
        g_last_error_code = 0;
        call("ExportBrantleyEnv", args);
        EXPECT_EQ(g_last_error_code, 136) << args.dump();
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    g_last_error_code = 0;
    call("ExportBrantleyEnv", {path, 3});
    EXPECT_EQ(g_last_error_code, 0);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().substr(0, 1), "[");

    // Read back into an empty table: the same D codes with the same sizes.
    clear_database(true, true);
    // Without this the loop below would find the old apertures even if the file held none.
    clear_dcode_table();
    ASSERT_TRUE(read_environment(path.c_str(), true, false, "job.env"));
    EXPECT_EQ(g_env_version_read, 3);
    for (int n = 10; n <= 13; ++n) {
        const APERTURE* a = find_dcode_aperture(n);
        ASSERT_NE(a, nullptr) << n;
        // The expected size follows the D code: 1000 for D10 up to 1300 for D13.
        EXPECT_EQ(a->x, 100 * n) << n;
    }
}

TEST_F(EditingCommandMembers, FToPolygonsFlagsChooseTheGrouping) {
    struct Case {
        long flags;
        uint8_t group;
        uint32_t mode;
        uint8_t overlap;
    };
    // The low two bits choose the grouping: 1, 2 and 3 set group to 1 with modes 1, 3 and 5, and 0
    // turns it off. Bit 8 sets break_first, so 11 is 8 + 3 and gives mode 5 with break_first 1.
    // Bit 4 changes nothing here. -1 has every bit set but is a case of its own, with the same
    // result as 2.
    const Case cases[] = {
        {-1, 1, 3, 0}, {0, 0, 3, 0}, {4, 0, 3, 0}, {1, 1, 1, 0},
        {2, 1, 3, 0},  {3, 1, 5, 0}, {11, 1, 5, 1}, {8, 0, 3, 1},
    };
    for (const Case& c : cases) {
        CONTOUR_CONVERTER converter;
        converter.grouping_mode = 3;
        converter.group = 0;
        // This starts at 1 so that the rows expecting 0 prove that the flag is cleared and not
        // merely left alone.
        converter.break_first = 1;
        apply_f_to_polygons_flags(converter, c.flags);
        EXPECT_EQ(converter.group, c.group) << c.flags;
        EXPECT_EQ(converter.grouping_mode, c.mode) << c.flags;
        EXPECT_EQ(converter.break_first, c.overlap) << c.flags;
    }
}

TEST_F(EditingCommandMembers, FToPolygonsReplacesASquareOfFTraces) {
    APERTURE f;
    f.reset(k_shape_fill);
    f.x = 0;
    f.y = 1;
    define_dcode(f, 20);
    // The fifth point repeats the first, so the four traces made from neighbouring points close
    // the outline.
    const lPOINT c[5] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        trace(1, 1, 1, slot(20), END_PTS(c[i], c[i + 1]));
    refresh_highest_layers(15);
    const auto before = job_signature();

    // A negative first argument is refused with -1 and an error code, and the equal signature
    // shows that the traces were not touched.
    EXPECT_EQ(call("FToPolygons", {-1.0, 0}), -1);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(job_signature(), before);

    EXPECT_EQ(call("FToPolygons", {0.0, 1}), 1);
    const ELEMENT_COUNTS counts = layer_kind_counts_both(1, false);
    EXPECT_EQ(counts.n[KIND_POLYGON], 1);
    EXPECT_EQ(counts.n[KIND_TRACE], 0);

    // Without F traces in the selection nothing is made.
    select_all(false);
    // The signature is taken anew because the conversion has changed the job since the first one.
    // Finding nothing to convert returns 0, unlike the -1 of a refused argument.
    const auto after = job_signature();
    EXPECT_EQ(call("FToPolygons", {0.0, 1}), 0);
    EXPECT_EQ(job_signature(), after);
}

} // namespace
