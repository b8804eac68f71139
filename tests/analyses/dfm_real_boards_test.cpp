// The width and spacing checks on real copper layers against shapely (GEOS, Debian's
// python3-shapely through shapely_dfm_oracle.py beside this file): every pair of copper areas
// closer than the rule is reported, each spacing marker is no shorter than the GEOS distance of
// the two areas it joins and the shortest one of a pair equals it within the rounding of its
// end points to whole units; the minimum
// spacing equals shapely's smallest distance; each width marker spans one area's copper from
// boundary to boundary; each acid trap lies in a gap of one copper area that
// shapely's closing of that area fills.
#include "analyses/dfm/DFM_ANALYSIS.h"
#include "analyses/dfm/dfm_checks.h"
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/POLARITY_STACK.h"
#include "support/area_near_point.h"
#include "support/boolean_engine_guard.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "view/markers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const k_python = "/usr/bin/python3";
// A marker's ends are whole units, so its length may differ from the exact distance by up to the
// half diagonals of both ends' rounding; the script's arcs are chords at most k_sagitta inside
// the circles, so shapely's distances may exceed the exact ones by twice that.
constexpr double k_end_rounding = 1.42;
constexpr double k_sagitta = 0.5;
const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/shapely_dfm_oracle.py";

struct BoardLayer {
    const char* file;
    double rule_mil;  // spacing rule
    double width_mil; // feature size
};

class DfmRealBoards : public NcImportEnv, public ::testing::WithParamInterface<BoardLayer> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        ASSERT_EQ(std::system((std::string(k_python) + " -c 'import shapely' 2>/dev/null").c_str()),
                  0)
            << "python3-shapely is not installed (scripts/install-deps.sh)";
        set_display_unit(1);
        g_marker_list.clear();
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam().file, 1));
        layer_desc(1).type = k_lt_sig;
        layer_desc(1).state |= LAYER_VISIBLE;
        POLARITY_STACK stack;
        ASSERT_TRUE(layer_polarity_stack(stack, 1));
        areas = merge_polarity_stack(stack);
        for (const lPOLYGROUP* g = areas.head; g; g = g->next)
            groups.push_back(g);
    }
    void TearDown() override {
        g_marker_list.clear();
        NcImportEnv::TearDown();
    }
    // The oracle's answer lines to the queries, one block per query (ended by "END").
    std::vector<std::vector<std::string>> ask(const std::vector<std::string>& queries) {
        const std::string in = folder.file("areas.txt");
        {
            std::ofstream out(in);
            out << std::setprecision(12);
            for (const lPOLYGROUP* g : groups) {
                out << "G";
                write_group_rings(out, *g, k_sagitta);
                out << "\n";
            }
            for (const std::string& q : queries)
                out << q << "\n";
        }
        const std::string answer = folder.file("answer.txt");
        const std::string cmd = std::string(k_python) + " " + k_oracle + " < " + in + " > " + answer;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::vector<std::vector<std::string>> blocks(1);
        std::ifstream read(answer);
        std::string line;
        while (std::getline(read, line)) {
            if (line == "END")
                blocks.emplace_back();
            else
                blocks.back().push_back(line);
        }
        blocks.pop_back();
        return blocks;
    }
    // The area whose boundary passes within 2 units of the point (-1 for none).
    int area_at(const lPOINT& p) const { return area_near_point(groups, p); }
    static LAYER_CHOOSER_BASE layer_one() {
        LAYER_CHOOSER_BASE s;
        s.set(1, true);
        return s;
    }
    int32_t mil(double v) const { return int32_t(std::llround(v * g_db_units_per_mil)); }

    TestFolder folder;
    EngineGuard engine;
    lPOLYGROUP_CHAIN areas;
    std::vector<const lPOLYGROUP*> groups;
};

TEST_P(DfmRealBoards, SpacingMarkersMatchGeosDistances) {
    const int32_t rule = mil(GetParam().rule_mil);
    {
        DFM_ANALYSIS a(0, 0, layer_one());
        a.spacing_between_areas = 1;
        a.spacing = rule;
        run_spacing_violations(a);
    }
    const uint32_t limit = uint32_t(rule - 2);
    // Pairs near the limit or the touching distance may fall either way by the rounding.
    const double slack = 2 * k_sagitta + k_end_rounding;
    const auto blocks = ask({"PAIRS " + std::to_string(limit + slack)});
    ASSERT_EQ(blocks.size(), 1u);
    std::map<std::pair<int, int>, double> geos;
    for (const std::string& line : blocks[0]) {
        int i = 0, j = 0;
        double d = 0;
        std::istringstream(line) >> i >> j >> d;
        geos[{i, j}] = d;
    }
    std::map<std::pair<int, int>, double> shortest;
    for (const GX_MARKER& m : g_marker_list.markers) {
        ASSERT_EQ(m.kind, 2);
        const lRECT b = m.int_box();
        const lPOINT p1(b.xmin, b.ymin), p2(b.xmax, b.ymax);
        int i = area_at(p1), j = area_at(p2);
        ASSERT_GE(i, 0) << "marker end off the copper";
        ASSERT_GE(j, 0) << "marker end off the copper";
        ASSERT_NE(i, j);
        if (i > j)
            std::swap(i, j);
        const double len = std::hypot(double(p2.x) - p1.x, double(p2.y) - p1.y);
        const std::pair<int, int> key(i, j);
        ASSERT_TRUE(geos.count(key)) << "areas " << i << " and " << j << " at " << len;
        EXPECT_GE(len, geos[key] - 2 * k_sagitta - k_end_rounding);
        auto [it, fresh] = shortest.try_emplace(key, len);
        if (!fresh)
            it->second = std::min(it->second, len);
    }
    for (const auto& [pair, d] : geos) {
        // Edges closer than 4 units touch; beyond the limit nothing is reported.
        if (d < 4 + slack || d >= limit - slack)
            continue;
        ASSERT_TRUE(shortest.count(pair))
            << "areas " << pair.first << " and " << pair.second << " at " << d << " not reported";
        EXPECT_GE(shortest[pair], d - 2 * k_sagitta - k_end_rounding);
        EXPECT_LE(shortest[pair], d + k_end_rounding);
    }
}

TEST_P(DfmRealBoards, MinimumSpacingEqualsShapelysMinimum) {
    {
        DFM_ANALYSIS a(0, 0, layer_one());
        g_verbosity = 0;
        find_minimum_values(a, 0);
    }
    ASSERT_EQ(g_marker_list.markers.size(), 1u);
    const GX_MARKER& m = g_marker_list.markers.front();
    if (m.kind == 0) {
        // No two areas: shapely must find no pair either.
        EXPECT_EQ(groups.size(), 1u);
        return;
    }
    ASSERT_EQ(m.kind, 2);
    const lRECT b = m.int_box();
    const double len = std::hypot(double(b.xmax) - b.xmin, double(b.ymax) - b.ymin);
    // Every pair closer than the answer plus the rounding: the smallest of them is the answer.
    const auto blocks = ask({"PAIRS " + std::to_string(len + 4),
                             "NEAR " + std::to_string(b.xmin) + " " + std::to_string(b.ymin),
                             "NEAR " + std::to_string(b.xmax) + " " + std::to_string(b.ymax)});
    ASSERT_EQ(blocks.size(), 3u);
    double smallest = 1e18;
    for (const std::string& line : blocks[0]) {
        int i = 0, j = 0;
        double d = 0;
        std::istringstream(line) >> i >> j >> d;
        smallest = std::min(smallest, d);
    }
    std::string ends;
    for (size_t k = 1; k < 3; ++k)
        for (const std::string& line : blocks[k])
            ends += " [" + line + "]";
    EXPECT_GE(len, smallest - 2 * k_sagitta - k_end_rounding) << "areas at the ends:" << ends;
    EXPECT_LE(len, smallest + k_end_rounding) << "areas at the ends:" << ends;
}

TEST_P(DfmRealBoards, AcidTrapsLieInGapsThatClosingFills) {
    const int32_t size = mil(GetParam().rule_mil);
    {
        DFM_ANALYSIS a(0, 0, layer_one());
        a.spacing_within_area = a.open_acid_traps = a.closed_acid_traps = 1;
        a.open_acid_trap = a.closed_acid_trap = size;
        a.acid_trap_aspect_ratio = 0.35;
        run_spacing_violations(a);
    }
    // The search closes each area by the open size plus 6 units; a closed trap is a hole no
    // wider than the closed size. A hole thinner than a unit has no whole point inside: its
    // marker may sit on its edge.
    const double r = size + 6 + 2 * k_sagitta;
    std::vector<std::string> queries;
    for (const GX_MARKER& m : g_marker_list.markers) {
        EXPECT_EQ(m.kind, 1);
        const lPOINT p = m.location();
        queries.push_back("CLOSING " + std::to_string(r) + " " + std::to_string(p.x) + " " +
                          std::to_string(p.y));
    }
    EXPECT_GT(queries.size(), 100u) << "the layer has acid traps at this size";
    const auto blocks = ask(queries);
    ASSERT_EQ(blocks.size(), queries.size());
    for (size_t k = 0; k < blocks.size(); ++k)
        EXPECT_FALSE(blocks[k].empty()) << "trap at " << queries[k] << " lies in no closed gap";
}

TEST_P(DfmRealBoards, WidthMarkersSpanTheCopperNarrowerThanTheRule) {
    const int32_t feature = mil(GetParam().width_mil);
    {
        DFM_ANALYSIS a(0, 0, layer_one());
        a.feature_size = feature + 3;
        a.sliver_size = feature + 3;
        a.width_method = 2;
        run_width_violations(a);
    }
    // Each marker joins two points of one area's boundary through its copper and is shorter than
    // the rule. (An opening by a disc of the rule's diameter is no judge here: it keeps the copper
    // between two round clearances closer than the rule, as a disc passing beside the gap covers
    // it.)
    std::vector<std::string> queries;
    std::vector<double> lengths;
    for (const GX_MARKER& m : g_marker_list.markers) {
        EXPECT_EQ(m.kind, 2);
        // The measured pair's two points (whole units in scale 1).
        const lPOINT p1(int32_t(std::llround(m.box[0])), int32_t(std::llround(m.box[1])));
        const lPOINT p2(int32_t(std::llround(m.box[2])), int32_t(std::llround(m.box[3])));
        lengths.push_back(std::hypot(double(p2.x) - p1.x, double(p2.y) - p1.y));
        queries.push_back("WIDTH " + std::to_string(p1.x) + " " + std::to_string(p1.y) + " " +
                          std::to_string(p2.x) + " " + std::to_string(p2.y));
    }
    ASSERT_GT(queries.size(), 10u) << "the layer has copper narrower than the rule";
    const auto blocks = ask(queries);
    ASSERT_EQ(blocks.size(), queries.size());
    for (size_t k = 0; k < blocks.size(); ++k) {
        ASSERT_EQ(blocks[k].size(), 1u);
        double e1 = 0, e2 = 0;
        int inside = 0;
        std::istringstream(blocks[k][0]) >> e1 >> e2 >> inside;
        EXPECT_LE(e1, k_end_rounding + k_sagitta) << queries[k];
        EXPECT_LE(e2, k_end_rounding + k_sagitta) << queries[k];
        EXPECT_TRUE(inside == 1 || lengths[k] <= 4) << queries[k] << " leaves the copper";
        EXPECT_LT(lengths[k], feature + 3 + k_end_rounding) << queries[k];
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, DfmRealBoards,
                         ::testing::Values(BoardLayer{"gerbv/example/hellboard/hellboard.front.gbr", 12, 10},
                                           BoardLayer{"gerbv/example/ekf2/l0.grb", 10, 8},
                                           BoardLayer{"gerbv/example/ekf2/l1.grb", 10, 8}),
                         [](const ::testing::TestParamInfo<BoardLayer>& info) {
                             return param_text_name(info.param.file);
                         });

} // namespace
