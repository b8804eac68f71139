// The three design-rule engines against each other and against an outside measure. Small jobs
// with known gaps: the vector engine measures them exactly (arcs as arcs), the raster engine
// within one pixel at the place of the gap. Real boards: the vector and the contour engine
// find the same pairs of areas closer than the rule; the raster engine every pair closer than
// the rule less a pixel and none farther than the rule plus a pixel; all three agree with the
// pairs that shapely (GEOS) measured on the same copper (the committed fixture written by
// scripts/drc_oracle_fixture.sh, so the test itself runs no outside program).
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/engines/contour_drc.h"
#include "analyses/engines/raster_drc.h"
#include "analyses/engines/vector_drc.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "foundation/units.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/POLARITY_STACK.h"
#include "support/boolean_engine_guard.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include "support/checkout_paths.h"

namespace {

// ---- Small jobs

// The small jobs' raster pixel: 50 database units (a twentieth of the rule).
constexpr double k_pixel_units = 50;

class DrcEnginesSmall : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        clear_dcode_table();
        define_circle(10, 2000); // pad, 20 mil at resolution 100
        define_circle(11, 400);  // trace
        layer_desc(1).type = k_lt_cpu;
        layer_desc(1).bnum = 1;
        layer_desc(1).state |= LAYER_VISIBLE | LAYER_PICKED;
        rules.trace_trace = rules.trace_pad = rules.pad_pad = 1000;
        rules.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
        rules.max_errors = 0;
    }
    void TearDown() override {
        clear_database(true, false);
        NcImportEnv::TearDown();
    }
    static void define_circle(int dcode, int size) {
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = size;
        define_dcode(a, dcode);
    }
    static void pad(int x, int y) {
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, dcode_slot_of(10));
        add_pad_item(lPOINT(x, y));
        ELEMENT_TABLES[0].raise_highest(1);
    }
    static void trace(int x1, int y1, int x2, int y2) {
        EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, dcode_slot_of(11));
        add_trace_item(END_PTS{lPOINT(x1, y1), lPOINT(x2, y2)});
        ELEMENT_TABLES[0].raise_highest(1);
    }
    DRC_PARAMETERS rules;
    EngineGuard engine;
};

struct SmallCase {
    const char* name;
    int kind;     // 0 pad-pad, 1 trace-pad, 2 trace-trace
    int32_t gap;  // the exact gap (database units)
    int32_t code; // the code expected below the rule (0: no violation)
};

class DrcEnginesGaps : public DrcEnginesSmall, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(DrcEnginesGaps, VectorIsExactAndRasterWithinAPixel) {
    const SmallCase& c = GetParam();
    // Diagonal placements: the gap runs at 45 degrees, where a raster measure is least exact.
    const double s = std::sqrt(0.5);
    if (c.kind == 0) {
        pad(0, 0);
        const double d = 2000 + c.gap;
        pad(int32_t(std::lround(d * s)), int32_t(std::lround(d * s)));
    } else if (c.kind == 1) {
        pad(0, 0);
        const double d = 1000 + 200 + c.gap;
        trace(int32_t(std::lround(d * s)), int32_t(std::lround(d * s)), 20000, 20000);
    } else {
        trace(-20000, 0, 0, 0);
        trace(0, 400 + c.gap, -20000, 400 + c.gap);
    }
    std::vector<CDRCViolation> vector_found;
    run_vector_engine(rules, LAYER_CHOOSER_BASE::all_layers(), vector_found);
    std::vector<CDRCViolation> raster_found;
    const double pixel_mils = k_pixel_units / g_db_units_per_mil;
    run_raster_engine(rules, LAYER_CHOOSER_BASE::all_layers(), pixel_mils, raster_found);
    const double pixel = pixel_mils * g_db_units_per_mil;
    if (c.code == 0) {
        EXPECT_TRUE(vector_found.empty()) << vector_found.front().distance;
    } else {
        ASSERT_EQ(vector_found.size(), 1u);
        EXPECT_EQ(vector_found[0].code, c.code);
        // The diagonal placement rounds the centres: within 1.5 units of the gap asked.
        EXPECT_NEAR(vector_found[0].distance, c.gap, 1.5);
        const double dx = double(vector_found[0].x2) - vector_found[0].x1,
                     dy = double(vector_found[0].y2) - vector_found[0].y1;
        EXPECT_NEAR(std::hypot(dx, dy), c.gap, 2.0) << "the ends are the closest points";
    }
    // The raster: every gap below the rule less a pixel, none above the rule plus a pixel.
    // (A run longer than 20 mil may be more than one place.)
    if (c.gap < rules.pad_pad - pixel) {
        ASSERT_GE(raster_found.size(), 1u);
        int32_t closest = INT32_MAX;
        for (const CDRCViolation& v : raster_found) {
            EXPECT_EQ(v.code, c.code);
            closest = std::min(closest, v.distance);
        }
        EXPECT_NEAR(closest, c.gap, pixel);
    } else if (c.gap > rules.pad_pad + pixel) {
        EXPECT_TRUE(raster_found.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DrcEnginesGaps,
                         ::testing::Values(SmallCase{"PadPadClose", 0, 500, k_drc_pad_pad},
                                           SmallCase{"PadPadJustBelow", 0, 990, k_drc_pad_pad},
                                           SmallCase{"PadPadAtTheRule", 0, 1000, 0},
                                           SmallCase{"PadPadFar", 0, 1300, 0},
                                           SmallCase{"TracePadClose", 1, 450, k_drc_trace_pad},
                                           SmallCase{"TracePadFar", 1, 1250, 0},
                                           SmallCase{"TraceTraceClose", 2, 300, k_drc_trace_trace},
                                           SmallCase{"TraceTraceFar", 2, 2000, 0}),
                         [](const ::testing::TestParamInfo<SmallCase>& info) {
                             return std::string(info.param.name);
                         });

// A long run of too-close copper is one finding at its closest place; two separate places of
// one pair of areas are two.
TEST_F(DrcEnginesSmall, ALongParallelRunIsOneFindingPerPlace) {
    trace(0, 0, 100000, 0);
    trace(0, 1000, 100000, 1000); // 600 units apart along 1000 mil
    std::vector<CDRCViolation> v, r;
    run_vector_engine(rules, LAYER_CHOOSER_BASE::all_layers(), v);
    run_raster_engine(rules, LAYER_CHOOSER_BASE::all_layers(), k_pixel_units / g_db_units_per_mil,
                      r);
    // Findings 20 mil apart at most once each: the run is found, not once per pixel.
    EXPECT_GE(v.size(), 1u);
    EXPECT_LE(v.size(), 60u);
    EXPECT_GE(r.size(), 1u);
    EXPECT_LE(r.size(), 60u);
    for (const CDRCViolation& x : v)
        EXPECT_EQ(x.distance, 600);
    for (const CDRCViolation& x : r)
        EXPECT_NEAR(x.distance, 600, k_pixel_units);
}

// Selected elements are checked as the unselected ones are.
TEST_F(DrcEnginesSmall, SelectedElementsAreChecked) {
    pad(0, 0);
    pad(2500, 0);
    for (int engine = 0; engine < 3; ++engine) {
        SCOPED_TRACE(engine);
        std::vector<CDRCViolation> before;
        if (engine == 0)
            run_vector_engine(rules, LAYER_CHOOSER_BASE::all_layers(), before);
        else if (engine == 1)
            run_raster_engine(rules, LAYER_CHOOSER_BASE::all_layers(),
                              k_pixel_units / g_db_units_per_mil, before);
        else
            run_contour_engine(rules, LAYER_CHOOSER_BASE::all_layers(), before);
        EXPECT_EQ(before.size(), 1u);
    }
    // Everything selected (moved to the selected table).
    ASSERT_GT(select_all(true), 0);
    ASSERT_FALSE(ELEMENT_TABLES[0].layers[1].count);
    for (int engine = 0; engine < 3; ++engine) {
        SCOPED_TRACE(engine);
        std::vector<CDRCViolation> after;
        if (engine == 0)
            run_vector_engine(rules, LAYER_CHOOSER_BASE::all_layers(), after);
        else if (engine == 1)
            run_raster_engine(rules, LAYER_CHOOSER_BASE::all_layers(),
                              k_pixel_units / g_db_units_per_mil, after);
        else
            run_contour_engine(rules, LAYER_CHOOSER_BASE::all_layers(), after);
        EXPECT_EQ(after.size(), 1u);
    }
}

// ---- Real boards

struct BoardLayer {
    const char* file;
    double rule_mil;
    const char* fixture; // below tests/analyses/data
};

// The area whose boundary passes nearest to the point, within `reach` units; -1 for none.
int nearest_area(const std::vector<const lPOLYGROUP*>& groups, const lPOINT& p, double reach,
                 double* distance = nullptr) {
    int best = -1;
    double best_d = reach;
    for (size_t i = 0; i < groups.size(); ++i) {
        const lRECT& b = groups[i]->outline()->box;
        if (p.x < b.xmin - reach - 1 || p.x > b.xmax + reach + 1 || p.y < b.ymin - reach - 1 ||
            p.y > b.ymax + reach + 1)
            continue;
        for (const lPOLY* poly = groups[i]->polygons; poly; poly = poly->next) {
            int32_t k = 0;
            for (int32_t n = 0; n < poly->count; ++n, k = poly->next_vertex_index(k)) {
                const double d = distance_to_edge(p, poly->get_edge(k));
                if (d < best_d) {
                    best_d = d;
                    best = int(i);
                }
            }
        }
    }
    if (distance)
        *distance = best_d;
    return best;
}

double distance_to_areas(const std::vector<const lPOLYGROUP*>& groups, const lPOINT& p) {
    double d = 0;
    nearest_area(groups, p, 1e9, &d);
    for (const lPOLYGROUP* g : groups)
        if (g->outline()->contains_point(p.x, p.y))
            d = -d; // inside an area's outline
    return d;
}

using PAIRS = std::map<std::pair<int, int>, double>;

class DrcEnginesBoards : public NcImportEnv, public ::testing::WithParamInterface<BoardLayer> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        set_display_unit(1);
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam().file, 1));
        layer_desc(1).type = k_lt_cpu;
        layer_desc(1).bnum = 1;
        layer_desc(1).state |= LAYER_VISIBLE | LAYER_PICKED;
        POLARITY_STACK stack;
        ASSERT_TRUE(layer_polarity_stack_all(stack, 1));
        areas = merge_polarity_stack(stack);
        for (const lPOLYGROUP* g = areas.head; g; g = g->next)
            groups.push_back(g);
        rule = int32_t(std::llround(GetParam().rule_mil * g_db_units_per_mil));
        rules.trace_trace = rules.trace_pad = rules.pad_pad = rule;
        rules.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
        rules.max_errors = 0;
    }
    // The smallest distance of each pair of areas that the findings join.
    PAIRS pairs_of(const std::vector<CDRCViolation>& found, double reach, const char* engine) {
        PAIRS out;
        for (const CDRCViolation& v : found) {
            int i = nearest_area(groups, lPOINT(v.x1, v.y1), reach);
            int j = nearest_area(groups, lPOINT(v.x2, v.y2), reach);
            EXPECT_GE(i, 0) << engine << ": a finding's end off the copper at " << v.x1 << " "
                            << v.y1 << ", " << distance_to_areas(groups, lPOINT(v.x1, v.y1))
                            << " away";
            EXPECT_GE(j, 0) << engine << ": a finding's end off the copper at " << v.x2 << " "
                            << v.y2 << ", " << distance_to_areas(groups, lPOINT(v.x2, v.y2))
                            << " away";
            EXPECT_NE(i, j) << engine << ": a gap within one area at " << v.x1 << " " << v.y1;
            if (i < 0 || j < 0 || i == j)
                continue;
            if (i > j)
                std::swap(i, j);
            auto [it, fresh] = out.try_emplace({i, j}, v.distance);
            if (!fresh)
                it->second = std::min(it->second, double(v.distance));
        }
        return out;
    }
    // The fixture's pairs (shapely's nearest points and distance), as pairs of our areas.
    PAIRS oracle_pairs() {
        const std::string path =
            std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/data/" + GetParam().fixture;
        std::ifstream in(path);
        EXPECT_TRUE(in.good()) << path << " is missing (scripts/drc_oracle_fixture.sh)";
        PAIRS out;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            double x1, y1, x2, y2, d;
            std::istringstream(line) >> x1 >> y1 >> x2 >> y2 >> d;
            int i =
                nearest_area(groups, lPOINT(int32_t(std::lround(x1)), int32_t(std::lround(y1))), 3);
            int j =
                nearest_area(groups, lPOINT(int32_t(std::lround(x2)), int32_t(std::lround(y2))), 3);
            EXPECT_GE(i, 0) << line;
            EXPECT_GE(j, 0) << line;
            if (i < 0 || j < 0 || i == j)
                continue;
            if (i > j)
                std::swap(i, j);
            out[{i, j}] = d;
        }
        return out;
    }

    UnitsSnapshot units;
    TestFolder folder;
    EngineGuard engine;
    lPOLYGROUP_CHAIN areas;
    std::vector<const lPOLYGROUP*> groups;
    int32_t rule = 0;
    DRC_PARAMETERS rules;
};

TEST_P(DrcEnginesBoards, TheThreeEnginesAgreeWithEachOtherAndWithGeos) {
    std::vector<CDRCViolation> contour, vector, raster;
    run_contour_engine(rules, LAYER_CHOOSER_BASE::all_layers(), contour);
    run_vector_engine(rules, LAYER_CHOOSER_BASE::all_layers(), vector);
    const double pixel_mils = 1.0;
    run_raster_engine(rules, LAYER_CHOOSER_BASE::all_layers(), pixel_mils, raster);
    const double pixel = pixel_mils * g_db_units_per_mil;
    // The merged copper's arcs are chords and its polygons swelled by a unit: a few units.
    const double slack = 4;
    const PAIRS c = pairs_of(contour, 3, "contour");
    const PAIRS v = pairs_of(vector, 3, "vector");
    const PAIRS r = pairs_of(raster, pixel + 2, "raster");
    const PAIRS g = oracle_pairs();
    // The fixture holds every pair within the rule plus the slack plus a pixel.
    auto below = [&](const PAIRS& p, double limit) {
        std::set<std::pair<int, int>> out;
        for (const auto& [pair, d] : p)
            if (d < limit)
                out.insert(pair);
        return out;
    };
    int agreed = 0;
    for (const auto& [pair, d] : g) {
        SCOPED_TRACE(testing::Message()
                     << "areas " << pair.first << ", " << pair.second << " at " << d);
        // Closer than a few units the copper touches; at the rule a pair may fall either way.
        if (d < slack || std::abs(d - rule) < slack)
            continue;
        const bool violating = d < rule;
        EXPECT_EQ(c.count(pair) != 0, violating) << "contour";
        EXPECT_EQ(v.count(pair) != 0, violating) << "vector";
        if (v.count(pair))
            EXPECT_NEAR(v.at(pair), d, slack) << "vector distance";
        if (d < rule - pixel)
            EXPECT_TRUE(r.count(pair)) << "raster misses a pair below the rule less a pixel";
        if (r.count(pair))
            EXPECT_NEAR(r.at(pair), d, pixel + slack) << "raster distance";
        agreed += violating;
    }
    // Nothing reported that the oracle does not know below the rule.
    for (const auto& pair : below(v, rule))
        EXPECT_TRUE(g.count(pair)) << "vector pair " << pair.first << ", " << pair.second;
    for (const auto& pair : below(c, rule))
        EXPECT_TRUE(g.count(pair)) << "contour pair " << pair.first << ", " << pair.second;
    for (const auto& [pair, d] : r)
        EXPECT_TRUE(g.count(pair) && g.at(pair) <= rule + pixel + slack)
            << "raster pair " << pair.first << ", " << pair.second << " at " << d;
    RecordProperty("contour_pairs", int(below(c, rule).size()));
    RecordProperty("vector_pairs", int(below(v, rule).size()));
    RecordProperty("raster_pairs", int(r.size()));
    RecordProperty("oracle_pairs", int(below(g, rule).size()));
    std::printf("[ counts   ] %s: contour %zu (%zu pairs), vector %zu (%zu pairs), raster %zu "
                "(%zu pairs), oracle %zu pairs below the rule; %d agreed\n",
                GetParam().file, contour.size(), below(c, rule).size(), vector.size(),
                below(v, rule).size(), raster.size(), r.size(), below(g, rule).size(), agreed);
    EXPECT_GT(agreed, 0) << "the board has violations to agree on";
    // The dump for scripts/drc_oracle_fixture.sh: the areas' rings for shapely.
    if (const char* dump = std::getenv("QUILLON_DRC_ORACLE_DUMP")) {
        std::ofstream out(dump);
        out << std::setprecision(12);
        for (const lPOLYGROUP* group : groups) {
            out << "G";
            write_group_rings(out, *group, 0.5);
            out << "\n";
        }
        out << "LIMIT " << rule + slack + pixel << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, DrcEnginesBoards,
    ::testing::Values(BoardLayer{"gerbv/example/ekf2/l1.grb", 10, "drc_oracle_ekf2_l1.txt"},
                      BoardLayer{"tracespace/boards/arduino-uno/arduino-uno.cmp", 8,
                                 "drc_oracle_arduino_cmp.txt"},
                      BoardLayer{"kicad9/StickHub/gerber/StickHub-F_Cu.gtl", 8,
                                 "drc_oracle_stickhub_f_cu.txt"}),
    [](const ::testing::TestParamInfo<BoardLayer>& info) {
        return param_text_name(info.param.file);
    });

} // namespace
