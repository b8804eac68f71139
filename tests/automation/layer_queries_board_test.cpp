// The layer query members on a real board against a reader apart from the program's: every
// Gerber file of the tracespace core board on a layer of its own, GetLayerElementCountsEx of each
// layer counts what the @tracespace/parser npm package finds in the file (flashes as pads, drawn
// segments as traces, region contours as polygons; scripts/layer_counts.cjs, run once by
// scripts/make_layer_counts_fixture.sh into tests/automation/data/core_layer_counts.txt, so the
// test never runs node), and GetLayerDimensions at zero width spans the file's coordinates within
// one database unit.
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/query_members.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "support/automation_member_call.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

struct PARSED_LAYER {
    std::string file;
    long flashes = 0, segments = 0, arcs = 0, contours = 0;
    double box[4] = {0, 0, 0, 0}; // inches
};

std::vector<PARSED_LAYER> read_fixture() {
    std::vector<PARSED_LAYER> out;
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) +
                     "/tests/automation/data/core_layer_counts.txt");
    EXPECT_TRUE(in) << "the fixture is missing";
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        PARSED_LAYER l;
        fields >> l.file >> l.flashes >> l.segments >> l.arcs >> l.contours >> l.box[0] >>
            l.box[1] >> l.box[2] >> l.box[3];
        EXPECT_FALSE(fields.fail()) << line;
        out.push_back(l);
    }
    return out;
}

class LayerQueriesOnBoard : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_query_automation_members();
        clear_dcode_table();
        reset_all_layer_descs();
        init_gerber_options(g_import_options, true);
        g_verbosity = 0;
    }
    void TearDown() override {
        clear_member_handlers();
        UndoTestEnv::TearDown();
    }
    json call(const std::string& member, const json& args) {
        return run_member_request(json{{"id", 1}, {"member", member}, {"args", args}}, server)
            .value("result", json());
    }
    CScriptServer server;
    TestFolder folder;
};

TEST_F(LayerQueriesOnBoard, CountsAndExtentsOfTheCoreBoardEqualAnIndependentParse) {
    const std::vector<PARSED_LAYER> parsed = read_fixture();
    ASSERT_EQ(parsed.size(), 9u);
    for (size_t i = 0; i < parsed.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(
            folder, "tracespace/boards/core/" + parsed[i].file, int(i) + 1));
    const double unit = db_units_per(current_user_unit()) / db_units_per(k_unit_inch);
    for (size_t i = 0; i < parsed.size(); ++i) {
        const PARSED_LAYER& p = parsed[i];
        const int layer = int(i) + 1;
        const std::string expected = std::to_string(p.segments + p.arcs) + ", " +
                                     std::to_string(p.arcs) + ", " + std::to_string(p.flashes) +
                                     ", " + std::to_string(p.contours) + ", 0, 0";
        EXPECT_EQ(call("GetLayerElementCountsEx", {layer}), expected) << p.file;
        const std::string box = call("GetLayerDimensions", {layer, 1}).get<std::string>();
        double got[4] = {0, 0, 0, 0};
        ASSERT_EQ(
            std::sscanf(box.c_str(), "%lf, %lf, %lf, %lf", &got[0], &got[1], &got[2], &got[3]), 4)
            << p.file << ": " << box;
        // Both in database units: the answer in the display unit, the parse in inches.
        const double per_inch = db_units_per(k_unit_inch);
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::fabs(got[k] * unit * per_inch - p.box[k] * per_inch), 1.0)
                << p.file << " corner value " << k << ": " << box;
    }
}

} // namespace
