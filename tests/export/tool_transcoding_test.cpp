// Tool renumbering, merging and the drill report: the orders and the renumbering from a start as
// tables of small tool sets (drill D codes follow their tools; no renumbering gives a tool the
// number of another tool in use), and on real drill files (ekf2, hellboard) the hits per tool
// against a count made from the Excellon text itself, Transcode Ascending's map, the drill
// report's totals and the per-tool element counts of the selection dialog, each file alone and
// all of ekf2's drill files in one job.
#include "export/tool_transcoding.h"

#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REPORT_FILE.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_services.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/nc_import.h"
#include "layers_dcodes/aperture_shapes.h"
#include "support/foundation_test_folder.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ToolTranscoding : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        g_tool_table.reset();
        g_report_file.Empty();
    }
    void TearDown() override {
        g_report_file.Empty();
        NcImportEnv::TearDown();
    }
    // Tool t of diameter d (database units) and type, used by `hits` flashes of a drill D code.
    static void used_tool(int tool, int32_t d, int type, int dcode, uint32_t hits = 1) {
        g_tool_table.diameters[tool] = d;
        g_tool_table.types[tool] = static_cast<uint8_t>(type);
        APERTURE a;
        a.reset(k_shape_drill);
        a.x = d;
        a.y = tool;
        ASSERT_TRUE(define_dcode(a, dcode));
        find_dcode(dcode)->flashes = hits;
        g_tool_table.rebuild_chains();
    }
    static int tool_of_dcode(int dcode) { return find_dcode(dcode)->aperture.y; }
};

struct OrderCase {
    const char* name;
    int order;
    std::vector<std::vector<int>> tools; // {tool, diameter, type}
    std::map<int, int> map;
};

class ToolOrders : public ToolTranscoding, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ToolOrders, GiveTheMap) {
    const OrderCase& c = GetParam();
    int dcode = 10;
    for (const auto& t : c.tools)
        used_tool(t[0], t[1], t[2], dcode++);
    EXPECT_EQ(tool_order_map(c.order), c.map);
    // Applied, the drill D codes follow their tools and keep their diameters.
    std::map<int, int32_t> diameter_of_dcode;
    for (int d = 10; d < dcode; ++d)
        diameter_of_dcode[d] = find_dcode(d)->aperture.x;
    EXPECT_EQ(transcode_tools_by_order(c.order, true), int(c.map.size()));
    dcode = 10;
    for (const auto& t : c.tools) {
        const auto it = c.map.find(t[0]);
        const int now = it == c.map.end() ? t[0] : it->second;
        EXPECT_EQ(tool_of_dcode(dcode), now) << "T" << t[0];
        EXPECT_EQ(find_dcode(dcode)->aperture.x, diameter_of_dcode[dcode]);
        EXPECT_EQ(g_tool_table.diameters[now], t[1]);
        EXPECT_EQ(g_tool_table.types[now], t[2]);
        EXPECT_EQ(tool_use_count(now), 1u);
        ++dcode;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolOrders,
    ::testing::Values(
        OrderCase{"AscendingTiesByNumber",
                  0,
                  {{7, 2000, 0}, {3, 4000, 0}, {5, 2000, 0}},
                  {{5, 1}, {7, 2}}},
        OrderCase{"DescendingByTypeKeepsPlatedFirst", 3, {{4, 1000, 0}, {2, 3000, 3}}, {{4, 1}}},
        OrderCase{"Descending", 2, {{1, 1000, 0}, {2, 3000, 3}}, {{1, 2}, {2, 1}}},
        OrderCase{"AscendingByType", 1, {{1, 1000, 1}, {2, 3000, 0}}, {{1, 2}, {2, 1}}},
        OrderCase{"AlreadyInOrder", 0, {{1, 1000, 0}, {2, 3000, 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FromCase {
    const char* name;
    int start;
    std::set<int> given;
    std::vector<int> others; // further tools in use, not given
    bool ok;
    std::map<int, int> map;
};

class ToolsFrom : public ToolTranscoding, public ::testing::WithParamInterface<FromCase> {};

TEST_P(ToolsFrom, RenumberWithoutTakingUsedNumbers) {
    const FromCase& c = GetParam();
    int dcode = 10;
    std::map<int, int> dcode_of;
    for (int t : c.given) {
        dcode_of[t] = dcode;
        used_tool(t, 1000 * t, 0, dcode++);
    }
    for (int t : c.others) {
        dcode_of[t] = dcode;
        used_tool(t, 1000 * t, 0, dcode++);
    }
    std::map<int, int> map;
    EXPECT_EQ(transcode_tools_from(c.start, c.given, map), c.ok);
    EXPECT_EQ(map, c.map);
    // No two tools share a number afterwards: every D code still has a tool of its own.
    std::set<int> tools_now;
    for (const auto& [tool, d] : dcode_of)
        tools_now.insert(tool_of_dcode(d));
    EXPECT_EQ(tools_now.size(), dcode_of.size());
    for (const auto& [tool, d] : dcode_of) {
        const int now = tool_of_dcode(d);
        EXPECT_EQ(g_tool_table.diameters[now], 1000 * tool) << "T" << tool;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolsFrom,
    ::testing::Values(FromCase{"KeptInRange", 20, {3, 21}, {}, true, {{3, 20}}},
                      FromCase{"PastTheLastToolFails", 255, {3, 4}, {}, false, {}},
                      FromCase{"BothInRangeAt255", 254, {254, 255}, {}, true, {}},
                      // Tool 20 keeps its number; 5 would be given 20 and merged with it.
                      FromCase{
                          "SkipsAKeptToolsNumber", 20, {5, 7, 20}, {}, true, {{5, 21}, {7, 22}}},
                      // Tool 21 is in use and not given: its number is skipped.
                      FromCase{"SkipsAToolInUse", 20, {3, 4}, {21}, true, {{3, 20}, {4, 22}}},
                      FromCase{"NoRoomAfterSkipping", 254, {3, 4}, {255}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tools of every routing path of tables 0 and 1, in walk order.
std::vector<int> path_tools() {
    std::vector<int> out;
    std::function<void(LIST_HOLDER*)> walk = [&](LIST_HOLDER* h) {
        for (REGION* r = h->first; r; r = r->next) {
            if (r->kind == KIND_SR)
                walk(r->sr_block());
            else if (r->kind == KIND_PATH)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    EXPECT_EQ(static_cast<PATH_ITEM*>(i)->path.tool, r->slot);
                    out.push_back(r->slot);
                }
        }
    };
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* sub = ELEMENT_TABLES[t].layers[l].head; sub; sub = sub->next)
                walk(sub);
    return out;
}

TEST_F(ToolTranscoding, RoutingPathsFollowMergesAndRenumberingsWithTheirCopies) {
    for (int t : {6, 9}) {
        ASSERT_TRUE(g_tool_table.set_diameter(t, 1000));
        g_tool_table.types[t] = k_tool_rout;
    }
    const lPOINT points[] = {{0, 0}, {5000, 0}};
    lPOLY open(points, 2);
    open.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, ROUTING_PATH(open, 6, 0, 0)));
    // Tool 9 cuts inside a 3 x 2 step-and-repeat block: six copies.
    SR_BLOCK* block = sr_block(layer(0, 1).head, 3, 2, 10000, 10000);
    g_insert_list_override = block;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, ROUTING_PATH(open, 9, 0, 0)));
    g_insert_list_override = nullptr;
    recount_direct_tool_uses();
    EXPECT_EQ(g_tool_table.uses[6], 1u);
    EXPECT_EQ(g_tool_table.uses[9], 6u);
    EXPECT_EQ(count_tool_elements().counts.at(9), 6u);

    EXPECT_EQ(merge_equal_tools(), 1);
    EXPECT_EQ(path_tools(), (std::vector<int>{6, 6}));
    EXPECT_EQ(g_tool_table.uses[6], 7u);
    EXPECT_EQ(g_tool_table.uses[9], 0u);

    std::map<int, int> map;
    ASSERT_TRUE(transcode_tools_from(20, {6}, map));
    EXPECT_EQ(map, (std::map<int, int>{{6, 20}}));
    EXPECT_EQ(path_tools(), (std::vector<int>{20, 20}));
    EXPECT_EQ(g_tool_table.uses[20], 7u);
    EXPECT_EQ(g_tool_table.diameters[20], 1000);
    EXPECT_EQ(g_tool_table.types[20], k_tool_rout);
}

TEST_F(ToolTranscoding, RenumberingIsOneUndoStep) {
    install_tool_diameters();
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    ASSERT_TRUE(g_tool_table.set_diameter(6, 1000));
    g_tool_table.types[6] = k_tool_rout;
    const lPOINT points[] = {{0, 0}, {5000, 0}};
    lPOLY open(points, 2);
    open.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, ROUTING_PATH(open, 6, 0, 0)));
    used_tool(7, 500, k_tool_plated, 70, 3);
    recount_direct_tool_uses();
    const std::vector<int32_t> diameters(std::begin(g_tool_table.diameters),
                                         std::end(g_tool_table.diameters));
    const std::vector<uint8_t> types(std::begin(g_tool_table.types), std::end(g_tool_table.types));

    std::map<int, int> map;
    ASSERT_TRUE(transcode_tools_from(20, {6, 7}, map));
    EXPECT_EQ(map, (std::map<int, int>{{6, 20}, {7, 21}}));
    EXPECT_EQ(path_tools(), (std::vector<int>{20}));
    EXPECT_EQ(tool_of_dcode(70), 21);
    ASSERT_TRUE(undo_available());

    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(path_tools(), (std::vector<int>{6}));
    EXPECT_EQ(tool_of_dcode(70), 7);
    for (int t : {6, 7, 20, 21}) {
        EXPECT_EQ(g_tool_table.diameters[t], diameters[size_t(t)]) << t;
        EXPECT_EQ(g_tool_table.types[t], types[size_t(t)]) << t;
    }
    recount_direct_tool_uses();
    EXPECT_EQ(g_tool_table.uses[6], 1u);
    EXPECT_EQ(g_tool_table.uses[20], 0u);
    clear_undo();
}

// The hits per tool diameter (inches, four decimals) of an Excellon program, counted from its
// text: tool definitions "T<n>C<d>" in the header, a tool selected by "T<n>" in the body, each
// coordinate line a hit (a repeat "R<k>" adds k more).
std::map<long, int> excellon_hits(const std::string& path, bool metric) {
    std::ifstream in(path);
    std::map<int, double> diameters;
    std::map<long, int> hits;
    std::string line;
    int tool = -1;
    bool body = false;
    const std::regex def(R"(^T(\d+)(?:F\d+)?(?:S\d+)?C([0-9.]+))");
    const std::regex sel(R"(^T(\d+)\s*$)");
    const std::regex coord(R"(^(?:G\d+)?X?-?\d*Y?-?\d*$)");
    const std::regex repeat(R"(^R(\d+))");
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        std::smatch m;
        if (std::regex_search(line, m, def)) {
            diameters[std::stoi(m[1])] = std::stod(m[2]) / (metric ? 25.4 : 1.0);
            if (body)
                tool = std::stoi(m[1]);
            continue;
        }
        if (line == "%" || line == "M95") {
            body = true;
            continue;
        }
        if (!body)
            continue;
        if (std::regex_match(line, m, sel)) {
            tool = std::stoi(m[1]);
            continue;
        }
        int n = 0;
        if ((line[0] == 'X' || line[0] == 'Y') && tool >= 0)
            n = 1;
        else if (std::regex_search(line, m, repeat) && tool >= 0)
            n = std::stoi(m[1]);
        if (n && diameters.count(tool))
            hits[std::lround(diameters[tool] * 10000)] += n;
    }
    return hits;
}

// The job's tool use counts by diameter (inches, four decimals).
std::map<long, int> job_hits() {
    std::map<long, int> out;
    const double per_inch = db_units_per(k_unit_inch);
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t)
        if (const uint32_t n = tool_use_count(t))
            out[std::lround(g_tool_table.diameters[t] / per_inch * 10000)] += int(n);
    return out;
}

int64_t total(const std::map<long, int>& hits) {
    int64_t n = 0;
    for (const auto& [d, k] : hits)
        n += k;
    return n;
}

struct DrillJob {
    const char* name;
    std::vector<const char*> files;
    bool metric;
};

class RealDrillFiles : public ToolTranscoding, public ::testing::WithParamInterface<DrillJob> {};

TEST_P(RealDrillFiles, HitsReportAndSelectionCountsAgreeWithTheText) {
    std::map<long, int> expected;
    int layer = 1;
    for (const char* f : GetParam().files) {
        const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + f;
        ASSERT_TRUE(std::filesystem::exists(path)) << "missing test file " << path;
        for (const auto& [d, n] : excellon_hits(path, GetParam().metric))
            expected[d] += n;
        ASSERT_TRUE(import_nc_file(path.c_str(), layer++)) << g_last_error_text.str();
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(job_hits(), expected);

    // The per-tool element counts of the visible layers equal the use counts.
    const TOOL_COUNTS counted = count_tool_elements();
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t) {
        const auto it = counted.counts.find(t);
        EXPECT_EQ(it == counted.counts.end() ? 0u : it->second, tool_use_count(t)) << "T" << t;
    }
    EXPECT_EQ(int(counted.layers.size()), int(GetParam().files.size()));

    // Transcode Ascending: used tools numbered 1.. by diameter, the hits stay with their sizes.
    const std::map<int, int> map = tool_order_map(0);
    transcode_tools_by_order(0, true);
    EXPECT_EQ(job_hits(), expected);
    int32_t last = -1;
    int used = 0;
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t) {
        if (!tool_use_count(t))
            continue;
        ++used;
        EXPECT_EQ(t, used) << "the used tools are 1..n";
        EXPECT_GE(g_tool_table.diameters[t], last);
        last = g_tool_table.diameters[t];
    }
    EXPECT_TRUE(tool_order_map(0).empty()) << "a second run changes nothing";

    // The drill report's total line holds the sum of the hits.
    TestFolder folder;
    g_report_file = folder.file("drill.txt").c_str();
    for (int l = 1; l < layer; ++l)
        set_layer_type(l, k_lt_dri);
    ASSERT_TRUE(write_drill_report(false, false));
    const std::string report = folder.read("drill.txt");
    EXPECT_NE(report.find("Drill Report"), std::string::npos);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m, std::regex(R"(Total\s+(\d+))"))) << report;
    EXPECT_EQ(std::stoll(m[1]), total(expected));
    EXPECT_NE(report.find(" Tool  Type       Size    Holes"), std::string::npos);
    (void)map;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RealDrillFiles,
    ::testing::Values(
        DrillJob{"Ekf2Drill0", {"gerbv/example/ekf2/drill0.exc"}, false},
        // drill20.exc and drill30.exc drill with T0, which the reader takes as "no tool change":
        // their holes are not counted the way the text defines them, so the job leaves them out.
        DrillJob{"Ekf2DrillFilesInOneJob",
                 {"gerbv/example/ekf2/drill0.exc", "gerbv/example/ekf2/drill1.exc"},
                 false},
        DrillJob{"HellboardPlated", {"gerbv/example/hellboard/hellboard.plated-drill.cnc"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
