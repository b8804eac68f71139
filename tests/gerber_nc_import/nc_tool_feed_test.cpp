// The feed and speed of an Excellon tool line ("T1C0.028F200S100") reach the job's tool table,
// and stay with their own holes when a second program with the same tool number meets them in
// one job.

#include "database/TOOL_TABLE.h"
#include "foundation/messages.h"
#include "gerber_nc_import/nc_import.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const char* k_orcad_drill = "gerbv/example/orcad/thruhole.tap";

class NcToolFeed : public NcImportEnv {
protected:
    // A copy of the OrCAD drill program (tools T1..T3, each "F200S100") in the test's folder,
    // with `from` replaced by `to` once.
    std::string drill_copy(const std::string& name, const std::string& from = {},
                           const std::string& to = {}) {
        const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + k_orcad_drill;
        EXPECT_TRUE(std::filesystem::is_regular_file(source)) << "missing test file " << source;
        std::string text = read_whole_file(source);
        if (!from.empty()) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        folder.write(name, text);
        return folder.file(name);
    }

    TestFolder folder;
    UnitsScope units{1000, 0};
};

TEST_F(NcToolFeed, ToolLineFeedAndSpeedReachTheJobsTable) {
    ASSERT_TRUE(import_nc_file(drill_copy("thruhole.tap").c_str(), 1))
        << g_last_error_text.GetString();
    for (int t = 1; t <= 3; ++t) {
        SCOPED_TRACE("T" + std::to_string(t));
        EXPECT_NE(g_tool_table.params[t].units, 0);
        EXPECT_EQ(g_tool_table.params[t].feed, 200);
        EXPECT_EQ(g_tool_table.params[t].speed, 100);
    }
}

TEST_F(NcToolFeed, AToolOfAnotherFeedIsRenumberedAndKeepsItsOwnFeed) {
    g_import_options.set(k_import_auto_transcode, true);
    ASSERT_TRUE(import_nc_file(drill_copy("first.tap").c_str(), 1))
        << g_last_error_text.GetString();
    const std::map<int, int> first = drill_hits_per_tool(1);
    ASSERT_TRUE(import_nc_file(drill_copy("second.tap", "T1C0.028F200", "T1C0.028F150").c_str(), 2))
        << g_last_error_text.GetString();

    // The first program's holes keep their tool and its feed.
    EXPECT_EQ(drill_hits_per_tool(1), first);
    EXPECT_EQ(g_tool_table.params[1].feed, 200);
    // The second program's T1 took a free number with its own feed; T2 and T3 are the same
    // tools in both and stay shared.
    const std::map<int, int> second = drill_hits_per_tool(2);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second.count(1), 0u);
    EXPECT_EQ(second.at(2), first.at(2));
    EXPECT_EQ(second.at(3), first.at(3));
    int moved = 0;
    for (const auto& [tool, n] : second)
        if (tool > 3)
            moved = tool;
    ASSERT_NE(moved, 0);
    EXPECT_EQ(second.at(moved), first.at(1));
    EXPECT_EQ(g_tool_table.params[moved].feed, 150);
    EXPECT_EQ(g_tool_table.diameters[moved], g_tool_table.diameters[1]);
}

TEST_F(NcToolFeed, AToolWithoutRatesJoinsOneWithRates) {
    g_import_options.set(k_import_auto_transcode, true);
    ASSERT_TRUE(import_nc_file(drill_copy("first.tap").c_str(), 1))
        << g_last_error_text.GetString();
    ASSERT_TRUE(import_nc_file(drill_copy("second.tap", "T1C0.028F200S100", "T1C0.028").c_str(), 2))
        << g_last_error_text.GetString();
    EXPECT_EQ(drill_hits_per_tool(2), drill_hits_per_tool(1));
    EXPECT_EQ(g_tool_table.params[1].feed, 200);
}

} // namespace
