// The feed and speed of an Excellon tool line ("T1C0.028F200S100") reach the job's tool table,
// and stay with their own holes when a second program with the same tool number meets them in
// one job.

#include "database/DCODE_TRANSCODER.h"
#include "database/TOOL_TABLE.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "gerber_nc_import/nc_import.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <cstdio>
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

    // The tool above the program's own three that a renumbered tool took (0 when none did).
    static int new_tool_of(const std::map<int, int>& hits) {
        int moved = 0;
        for (const auto& [tool, n] : hits)
            if (tool > 3)
                moved = tool;
        return moved;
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
    const int moved = new_tool_of(second);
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

// A second program whose T3 has another diameter than the job's T3: its holes go to a new tool
// of their own size, the job's T3 holes keep theirs, and the report names the renumbering once.
TEST_F(NcToolFeed, AClashingT3GetsANewToolReportedOnce) {
    g_import_options.set(k_import_auto_transcode, true);
    g_app_settings.set(settings_field::transcode_report_mode, uint8_t(1));
    ASSERT_TRUE(import_nc_file(drill_copy("first.tap").c_str(), 1))
        << g_last_error_text.GetString();
    const int32_t t3 = g_tool_table.diameters[3];
    const std::map<int, int> first = drill_hits_per_tool(1);
    ASSERT_TRUE(import_nc_file(drill_copy("second.tap", "T3C0.039", "T3C0.050").c_str(), 2))
        << g_last_error_text.GetString();
    keep_reports_out_of_test_data();
    EXPECT_EQ(drill_hits_per_tool(1), first);
    EXPECT_EQ(g_tool_table.diameters[3], t3);
    const std::map<int, int> second = drill_hits_per_tool(2);
    EXPECT_EQ(second.count(3), 0u);
    const int moved = new_tool_of(second);
    ASSERT_NE(moved, 0);
    EXPECT_EQ(second.at(moved), first.at(3));
    EXPECT_NEAR(g_tool_table.diameters[moved], t3 * 50.0 / 39.0, 2.0);
    const std::string report = folder.read(k_transcode_report_file);
    const std::string line = "T3   --> T" + std::to_string(moved);
    const size_t at = report.find(line);
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_EQ(report.find(line, at + 1), std::string::npos) << report;
    EXPECT_EQ(report.find("T1 "), std::string::npos) << report;
}

// Every tool number is in use when a program's T3 needs a new one: error 55, and nothing of the
// program stays (not even the holes of its T1, which matched the job's T1).
TEST_F(NcToolFeed, WhenNoToolNumberIsLeftNothingOfTheProgramIsKept) {
    g_import_options.set(k_import_auto_transcode, true);
    std::string all = "M48\nINCH\n";
    for (int t = 1; t <= 255; ++t)
        all += "T" + std::to_string(t) + "C0." + std::to_string(100 + t) + "\n";
    all += "%\n";
    for (int t = 1; t <= 255; ++t) {
        char hole[64];
        std::snprintf(hole, sizeof hole, "T%d\nX%.2fY1.0\n", t, t * 0.02);
        all += hole;
    }
    all += "M30\n";
    folder.write("all.drl", all);
    ASSERT_TRUE(import_nc_file(folder.file("all.drl").c_str(), 1))
        << g_last_error_text.GetString();
    ASSERT_EQ(drill_hits_per_tool(1).size(), 255u);
    const int dcodes = g_dcode_table.count;
    folder.write("clash.drl", "M48\nINCH\nT1C0.101\nT3C0.5\n%\nT1\nX5.0Y5.0\nT3\nX6.0Y6.0\nM30\n");
    bool imported = true;
    try {
        imported = import_nc_file(folder.file("clash.drl").c_str(), 2);
    } catch (const KRV_EXC_BASE&) {
        imported = false;
    }
    EXPECT_FALSE(imported);
    EXPECT_EQ(g_last_error_code, 55);
    EXPECT_FALSE(layer_has_data(2));
    EXPECT_EQ(g_dcode_table.count, dcodes);
    EXPECT_EQ(drill_hits_per_tool(1).size(), 255u);
}

} // namespace
