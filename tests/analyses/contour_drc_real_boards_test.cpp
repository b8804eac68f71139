// The contour check on real copper layers against a brute-force reference: shapely (GEOS,
// python3-shapely through shapely_dfm_oracle.py, run once by scripts/dfm_oracle_fixture.sh and
// its pairs committed as data/contour_pairs_*.txt) measures every pair of different copper areas
// (different nets of the layer); every pair closer than the rule must be reported with its
// distance within the rounding of the violation's end points, and every violation must join
// such a pair. A trace seeded next to a lone pad then adds exactly one trace to pad violation
// there.
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/engines/contour_drc.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/layer_types.h"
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
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "support/oracle_pairs_fixture.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace {

// Violation ends are whole units; shapely's arcs are chords at most k_sagitta inside.
constexpr double k_sagitta = 0.5;
constexpr double k_end_rounding = 1.42;
// Files below tests/app/data of this source tree rather than the shared test data.
constexpr const char* k_kicad_prefix = "kicad:";

struct BoardLayer {
    const char* file;
    double rule_mil;
};

class ContourDrcRealBoards : public NcImportEnv, public ::testing::WithParamInterface<BoardLayer> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        set_display_unit(1);
        const std::string file = GetParam().file;
        if (file.rfind(k_kicad_prefix, 0) == 0) {
            // A KiCad demo board plotted once by scripts/plot_kicad_board.py (committed plots).
            const std::string source = std::string(QUILLON_SOURCE_DIR) + "/tests/app/data/" +
                                       file.substr(std::string(k_kicad_prefix).size());
            const std::string copy = folder.file(std::filesystem::path(source).filename().string());
            std::filesystem::copy_file(source, copy);
            ASSERT_TRUE(import_gerber_file(copy.c_str(), 1)) << g_last_error_text.GetString();
        } else {
            ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, file, 1));
        }
        layer_desc(1).type = k_lt_cpu;
        layer_desc(1).bnum = 1;
        layer_desc(1).state |= LAYER_VISIBLE | LAYER_PICKED;
        POLARITY_STACK stack;
        ASSERT_TRUE(layer_polarity_stack(stack, 1));
        areas = merge_polarity_stack(stack);
        for (const lPOLYGROUP* g = areas.head; g; g = g->next)
            groups.push_back(g);
        rule = int32_t(std::llround(GetParam().rule_mil * g_db_units_per_mil));
        rules.trace_trace = rules.trace_pad = rules.pad_pad = rule;
        rules.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
        rules.max_errors = 0;
    }
    // Every pair of areas closer than the limit, by shapely: the committed pairs of one run of
    // scripts/dfm_oracle_fixture.sh, as pairs of these areas.
    std::map<std::pair<int, int>, double> reference_pairs(double limit) {
        const std::string fixture = "contour_pairs_" + param_text_name(GetParam().file) + ".txt";
        std::map<std::pair<int, int>, double> pairs;
        if (dump_areas_for_fixture(fixture, groups, k_sagitta, pair_points_query(limit), limit)) {
            dumped = true;
            return pairs;
        }
        const ORACLE_PAIRS read =
            read_oracle_pairs(std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/data/" + fixture);
        EXPECT_GE(read.limit, limit) << "the fixture was made for another rule";
        EXPECT_EQ(read.areas, groups.size()) << "the fixture was made of other areas";
        for (const ORACLE_PAIRS::PAIR& p : read.pairs) {
            int i = area_at(p.p1), j = area_at(p.p2);
            EXPECT_TRUE(i >= 0 && j >= 0 && i != j)
                << "the fixture's pair " << p.p1.x << "," << p.p1.y << " - " << p.p2.x << ","
                << p.p2.y << " joins no two of these areas (scripts/dfm_oracle_fixture.sh)";
            if (i < 0 || j < 0 || i == j || p.distance >= limit)
                continue;
            pairs[{std::min(i, j), std::max(i, j)}] = p.distance;
        }
        return pairs;
    }
    int area_at(const lPOINT& p) const { return area_near_point(groups, p); }

    // Gives back the display unit SetUp changes to later tests of the same process.
    UnitsSnapshot units;
    TestFolder folder;
    EngineGuard engine;
    lPOLYGROUP_CHAIN areas;
    std::vector<const lPOLYGROUP*> groups;
    int32_t rule = 0;
    DRC_PARAMETERS rules;
    bool dumped = false;
};

TEST_P(ContourDrcRealBoards, ReportsExactlyThePairsShapelyFindsBelowTheRule) {
    std::vector<CDRCViolation> found;
    run_contour_engine(rules, LAYER_CHOOSER_BASE::all_layers(), found);
    const double slack = 2 * k_sagitta + k_end_rounding;
    const auto geos = reference_pairs(rule + slack);
    if (dumped)
        GTEST_SKIP() << "areas written for the fixture";
    std::map<std::pair<int, int>, double> shortest;
    for (const CDRCViolation& v : found) {
        ASSERT_GE(v.code, 1);
        ASSERT_LE(v.code, 3);
        int i = area_at(lPOINT(v.x1, v.y1)), j = area_at(lPOINT(v.x2, v.y2));
        ASSERT_GE(i, 0) << "violation end off the copper";
        ASSERT_GE(j, 0) << "violation end off the copper";
        ASSERT_NE(i, j) << "a gap within one net";
        if (i > j)
            std::swap(i, j);
        ASSERT_TRUE(geos.count({i, j})) << "areas " << i << " and " << j << " at " << v.distance;
        EXPECT_LT(v.distance, rule);
        auto [it, fresh] = shortest.try_emplace({i, j}, v.distance);
        if (!fresh)
            it->second = std::min(it->second, double(v.distance));
    }
    int checked = 0;
    for (const auto& [pair, d] : geos) {
        // Edges closer than 4 units touch; pairs at the rule may fall either way.
        if (d < 4 + slack || d >= rule - slack)
            continue;
        ASSERT_TRUE(shortest.count(pair))
            << "areas " << pair.first << " and " << pair.second << " at " << d << " not reported";
        EXPECT_GE(shortest[pair], d - slack);
        // The reported distance is that of the whole-unit ends, rounded to a whole unit.
        EXPECT_LE(shortest[pair], d + k_end_rounding + 0.5);
        ++checked;
    }
    RecordProperty("pairs_below_rule", checked);
}

TEST_P(ContourDrcRealBoards, ASeededTraceNextToAPadAddsOneTracePadViolation) {
    std::vector<CDRCViolation> before;
    run_contour_engine(rules, LAYER_CHOOSER_BASE::all_layers(), before);
    // A free spot to the right of everything: a pad and a trace 2/3 of the rule from it.
    lRECT box = groups.front()->outline()->box;
    for (const lPOLYGROUP* g : groups)
        box.xmax = std::max(box.xmax, g->outline()->box.xmax);
    const int32_t x = box.xmax + 20 * rule, y = box.ymin;
    APERTURE a;
    a.reset(k_shape_circle);
    a.x = 2 * rule;
    define_dcode(a, 9990);
    a.x = rule / 2;
    define_dcode(a, 9991);
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, dcode_slot_of(9990));
    add_pad_item(lPOINT(x, y));
    EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, dcode_slot_of(9991));
    const int32_t gap = rule * 2 / 3;
    const int32_t start = x + rule + gap + rule / 4;
    add_trace_item(END_PTS{lPOINT(start, y), lPOINT(start + 10 * rule, y)});
    std::vector<CDRCViolation> after;
    run_contour_engine(rules, LAYER_CHOOSER_BASE::all_layers(), after);
    ASSERT_EQ(after.size(), before.size() + 1);
    int seeded = 0;
    // The board's own findings stay as they were, one for one: what lies far away changes
    // neither which of a long gap's findings are kept nor where they land.
    using FINDING = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;
    std::multiset<FINDING> earlier, kept;
    for (const CDRCViolation& v : before)
        earlier.insert({v.code, v.x1, v.y1, v.x2, v.y2, v.distance});
    for (const CDRCViolation& v : after)
        if (v.x1 > box.xmax + 10 * rule) {
            ++seeded;
            EXPECT_EQ(v.code, k_drc_trace_pad);
            EXPECT_NEAR(v.distance, gap, 2);
        } else {
            kept.insert({v.code, v.x1, v.y1, v.x2, v.y2, v.distance});
        }
    EXPECT_EQ(seeded, 1);
    EXPECT_TRUE(kept == earlier) << "the seeded pair moved the board's own findings";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, ContourDrcRealBoards,
    ::testing::Values(BoardLayer{"gerbv/example/hellboard/hellboard.front.gbr", 12},
                      BoardLayer{"gerbv/example/hellboard/hellboard.back.gbr", 12},
                      BoardLayer{"gerbv/example/ekf2/l1.grb", 10},
                      BoardLayer{"tracespace/boards/arduino-uno/arduino-uno.cmp", 8},
                      // KiCad's ecc83 demo keeps wide gaps: 14 pairs of areas lie within 40 mil.
                      BoardLayer{"kicad:kicad_ecc83/ecc83-pp-B_Cu.gbr", 40}),
    [](const ::testing::TestParamInfo<BoardLayer>& info) {
        return param_text_name(info.param.file);
    });

} // namespace
