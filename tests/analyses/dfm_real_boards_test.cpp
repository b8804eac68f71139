// The width and spacing checks on real copper layers against shapely (GEOS, Debian's
// python3-shapely through shapely_dfm_oracle.py beside this file; the pairs of areas closer than
// the spacing rule from one run of scripts/dfm_oracle_fixture.sh, committed as
// data/dfm_pairs_*.txt, as they do not depend on what the checks find): every pair of copper areas
// closer than the rule is reported, each spacing marker is no shorter than the GEOS distance of
// the two areas it joins and the shortest one of a pair equals it within the rounding of its
// end points to whole units; the minimum
// spacing equals shapely's smallest distance; each width marker spans one area's copper from
// boundary to boundary; each acid trap lies in a gap of one copper area that
// shapely's closing of that area fills; the annular-ring and clearance markers of a drill
// program against its copper are exactly the holes whose distances from the copper, measured by
// shapely, break the rules.
#include "analyses/dfm/DFM_ANALYSIS.h"
#include "analyses/dfm/dfm_checks.h"
#include "analyses/dfm/drill_rules.h"
#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_walks.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/nc_import.h"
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
#include "view/markers.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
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

// A real copper layer imported into layer 1 and merged into its copper areas, and the oracle
// asked about them.
class DfmRealBoardBase : public NcImportEnv {
protected:
    // Gives back the display unit load_copper changes to later tests of the same process.
    UnitsSnapshot units_;
    void load_copper(const char* file) {
        set_display_unit(1);
        g_marker_list.clear();
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, file, 1));
        layer_desc(1).type = k_lt_sig;
        layer_desc(1).state |= LAYER_VISIBLE;
    }
    // The layer's copper areas, for the tests that find the areas of the markers' ends or ask
    // the oracle.
    void merge_copper() {
        ASSERT_EQ(std::system((std::string(k_python) + " -c 'import shapely' 2>/dev/null").c_str()),
                  0)
            << "python3-shapely is not installed (scripts/install-deps.sh)";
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
        const std::string cmd =
            std::string(k_python) + " " + k_oracle + " < " + in + " > " + answer;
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

class DfmRealBoards : public DfmRealBoardBase, public ::testing::WithParamInterface<BoardLayer> {
protected:
    void SetUp() override {
        DfmRealBoardBase::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_copper(GetParam().file));
    }
    // The spacing test's search limit: the rule less the 2 units the check takes off, and the
    // rounding by which a pair near it may fall either way.
    double pair_limit() const {
        return double(mil(GetParam().rule_mil) - 2) + 2 * k_sagitta + k_end_rounding;
    }
    std::string fixture_name() const {
        return "dfm_pairs_" + param_text_name(GetParam().file) + ".txt";
    }
    ORACLE_PAIRS oracle_pairs() const {
        return read_oracle_pairs(std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/data/" +
                                 fixture_name());
    }
};

TEST_P(DfmRealBoards, SpacingMarkersMatchGeosDistances) {
    ASSERT_NO_FATAL_FAILURE(merge_copper());
    if (dump_areas_for_fixture(fixture_name(), groups, k_sagitta, pair_points_query(pair_limit()),
                               pair_limit()))
        GTEST_SKIP() << "areas written for the fixture";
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
    const ORACLE_PAIRS fixture = oracle_pairs();
    ASSERT_GE(fixture.limit, limit + slack) << "the fixture was made for another rule";
    EXPECT_EQ(fixture.areas, groups.size()) << "the fixture was made of other areas";
    std::map<std::pair<int, int>, double> geos;
    for (const ORACLE_PAIRS::PAIR& p : fixture.pairs) {
        if (p.distance >= limit + slack)
            continue;
        int i = area_at(p.p1), j = area_at(p.p2);
        ASSERT_TRUE(i >= 0 && j >= 0 && i != j)
            << "the fixture's pair " << p.p1.x << "," << p.p1.y << " - " << p.p2.x << "," << p.p2.y
            << " joins no two of these areas (scripts/dfm_oracle_fixture.sh)";
        if (i > j)
            std::swap(i, j);
        geos[{i, j}] = p.distance;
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
    const ORACLE_PAIRS fixture = oracle_pairs();
    if (m.kind == 0) {
        // No two areas: shapely must find no pair either.
        EXPECT_EQ(fixture.areas, 1u);
        return;
    }
    ASSERT_EQ(m.kind, 2);
    const lRECT b = m.int_box();
    const double len = std::hypot(double(b.xmax) - b.xmin, double(b.ymax) - b.ymin);
    // Every pair closer than the answer plus the rounding (the fixture's pairs, when its limit
    // reaches that far): the smallest of them is the answer.
    ASSERT_GE(fixture.limit, len + 4) << "the least spacing lies beyond the fixture's pairs";
    const ORACLE_PAIRS::PAIR* smallest = nullptr;
    for (const ORACLE_PAIRS::PAIR& p : fixture.pairs)
        if (p.distance < len + 4 && (!smallest || p.distance < smallest->distance))
            smallest = &p;
    ASSERT_NE(smallest, nullptr) << "shapely finds no pair within " << len + 4;
    std::ostringstream ends;
    ends << b.xmin << "," << b.ymin << " - " << b.xmax << "," << b.ymax << "; shapely's "
         << smallest->p1.x << "," << smallest->p1.y << " - " << smallest->p2.x << ","
         << smallest->p2.y;
    EXPECT_GE(len, smallest->distance - 2 * k_sagitta - k_end_rounding) << ends.str();
    EXPECT_LE(len, smallest->distance + k_end_rounding) << ends.str();
}

TEST_P(DfmRealBoards, AcidTrapsLieInGapsThatClosingFills) {
    ASSERT_NO_FATAL_FAILURE(merge_copper());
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
    std::cout << queries.size() << " acid traps\n";
    EXPECT_GT(queries.size(), 100u) << "the layer has acid traps at this size";
    const auto blocks = ask(queries);
    ASSERT_EQ(blocks.size(), queries.size());
    for (size_t k = 0; k < blocks.size(); ++k)
        EXPECT_FALSE(blocks[k].empty()) << "trap at " << queries[k] << " lies in no closed gap";
}

TEST_P(DfmRealBoards, WidthMarkersSpanTheCopperNarrowerThanTheRule) {
    ASSERT_NO_FATAL_FAILURE(merge_copper());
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
    std::cout << queries.size() << " width markers\n";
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
                                           BoardLayer{"gerbv/example/ekf2/l1.grb", 10, 8},
                                           // A pour of thin strokes: its merge meets many
                                           // wedge tips and grazing crossings.
                                           BoardLayer{"tracespace/boards/arduino-uno/arduino-uno.cmp", 12, 10}),
                         [](const ::testing::TestParamInfo<BoardLayer>& info) {
                             return param_text_name(info.param.file);
                         });

// The drill rules on a real board: the copper layer against its drill program.
struct DrillBoard {
    const char* copper;
    const char* drill;
    double ring_mil;      // annular ring (outer and inner layers alike)
    double clearance_mil; // plated and nonplated clearance
};

void PrintTo(const DrillBoard& b, std::ostream* os) {
    *os << b.copper << " with " << b.drill;
}

class DfmDrillRealBoards : public DfmRealBoardBase,
                           public ::testing::WithParamInterface<DrillBoard> {
protected:
    struct HOLE {
        lPOINT c;
        int32_t d = 0;
        bool nonplated = false;
        bool merged = false; // overlaps another hole that is not its twin: its group is their union
        // The oracle's answer: the area holding the centre (-1 none), the disc's distance from
        // its boundary and from every other area.
        int holder = -1;
        double ring = 0, other = 0;
    };
    void SetUp() override {
        DfmRealBoardBase::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_copper(GetParam().copper));
        ASSERT_TRUE(
            import_nc_file((std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam().drill).c_str(), 2))
            << g_last_error_text.GetString();
        layer_desc(2).type = k_lt_dri;
        for (int table : {0, 1})
            for (const SUBLAYER* sl = ELEMENT_TABLES[table].layers[2].head; sl; sl = sl->next)
                for (const REGION* r = sl->first; r; r = r->next) {
                    const APERTURE* ap = r->kind == KIND_PAD ? aperture_of_slot(r->slot) : nullptr;
                    if (!ap || ap->shape != k_shape_drill || ap->get_size(false).x <= 0)
                        continue;
                    for (const lPOINT& p : point_list_of_region(r)) {
                        HOLE h;
                        h.c = p;
                        h.d = ap->get_size(false).x;
                        h.nonplated = ap->effective_tool_type() == k_tool_nonplated;
                        holes.push_back(h);
                    }
                }
        ASSERT_GT(holes.size(), 50u);
        // Overlapping holes make one hole group; a hole over its exact twin is the same disc.
        std::vector<size_t> by_x(holes.size());
        for (size_t i = 0; i < by_x.size(); ++i)
            by_x[i] = i;
        std::sort(by_x.begin(), by_x.end(),
                  [&](size_t a, size_t b) { return holes[a].c.x < holes[b].c.x; });
        int32_t largest = 0;
        for (const HOLE& h : holes)
            largest = std::max(largest, h.d);
        for (size_t a = 0; a < by_x.size(); ++a)
            for (size_t b = a + 1; b < by_x.size(); ++b) {
                HOLE& p = holes[by_x[a]];
                HOLE& q = holes[by_x[b]];
                if (double(q.c.x) - p.c.x > largest)
                    break;
                const double gap =
                    std::hypot(double(q.c.x) - p.c.x, double(q.c.y) - p.c.y) - (p.d + q.d) / 2.0;
                const bool twins = p.c == q.c && p.d == q.d;
                if (gap <= 1 && !twins)
                    p.merged = q.merged = true;
            }
    }
    // The holes whose circle passes within the tolerance of the point.
    std::vector<size_t> holes_through(double x, double y, double tolerance) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < holes.size(); ++i) {
            const double d = std::hypot(x - holes[i].c.x, y - holes[i].c.y);
            if (std::fabs(d - holes[i].d / 2.0) <= tolerance)
                out.push_back(i);
        }
        return out;
    }
    std::vector<HOLE> holes;
};

// Every hole is measured against the copper by shapely: a plated hole in copper violates the
// annular ring when the disc's distance from the copper's boundary is below the ring, and the
// clearance when another copper area comes closer than the clearance; a hole outside copper
// violates the clearance (a nonplated one its own); a disc crossing the copper's edge always
// violates, as does a nonplated hole in copper. The markers are exactly these places: each lies
// on a hole with the length shapely measures, and every hole that violates by more than the
// rounding has its marker.
TEST_P(DfmDrillRealBoards, AnnularRingsAndClearancesMatchGeosDistances) {
    const DrillBoard& b = GetParam();
    const int32_t ring = mil(b.ring_mil), clearance = mil(b.clearance_mil);
    {
        LAYER_CHOOSER_BASE both = layer_one();
        both.set(2, true);
        DFM_ANALYSIS a(0, 0, both);
        a.annular_ring = a.plated_clearance = a.nonplated_clearance = 1;
        a.min_drill_size_on = a.double_hits = a.hole_spacing_on = 0;
        a.annular_ring_outer = a.annular_ring_inner = ring;
        a.clearance_outer = a.clearance_inner = a.clearance_nonplated = clearance;
        run_drill_violations(a);
    }
    const int64_t reach = std::max(ring, clearance) + 10;
    // Shapely's measures of the holes against the copper depend on the board and the rules
    // only: one run of scripts/dfm_oracle_fixture.sh committed them, one line per hole "x y r
    // reach holder ring other".
    const std::string fixture = "dfm_holes_" + param_text_name(b.copper) + ".txt";
    if (std::getenv("QUILLON_DFM_ORACLE_DUMP")) {
        ASSERT_NO_FATAL_FAILURE(merge_copper());
        std::string queries;
        for (const HOLE& h : holes)
            queries += "HOLE " + std::to_string(h.c.x) + " " + std::to_string(h.c.y) + " " +
                       std::to_string(h.d / 2.0) + " " + std::to_string(reach) + "\n";
        dump_areas_for_fixture(fixture, groups, k_sagitta, queries, double(reach));
        GTEST_SKIP() << "areas written for the fixture";
    }
    {
        const std::string path =
            std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/data/" + fixture;
        std::ifstream in(path);
        ASSERT_TRUE(in.good()) << path << " is missing (scripts/dfm_oracle_fixture.sh)";
        std::map<std::tuple<int32_t, int32_t, int32_t>, std::string> measured;
        double fixture_reach = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("# limit ", 0) == 0)
                fixture_reach = std::atof(line.c_str() + 8);
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            double x = 0, y = 0, r = 0, reached = 0;
            words >> x >> y >> r >> reached;
            std::string rest;
            std::getline(words, rest);
            measured[{int32_t(std::lround(x)), int32_t(std::lround(y)),
                      int32_t(std::lround(2 * r))}] = rest;
        }
        ASSERT_EQ(fixture_reach, double(reach)) << "the fixture was made for other rules";
        for (HOLE& h : holes) {
            const auto it = measured.find({h.c.x, h.c.y, h.d});
            ASSERT_NE(it, measured.end())
                << "hole " << h.c.x << "," << h.c.y << " d " << h.d << " is not in " << path;
            std::istringstream(it->second) >> h.holder >> h.ring >> h.other;
        }
    }
    // The distances a hole's markers may have, each with whether it must be there (clear of the
    // rules by more than the rounding): a crossing is one marker of length 0.
    constexpr double tolerance = k_end_rounding + k_sagitta + 1;
    struct WANT {
        double length;
        bool firm;
    };
    const auto wanted = [&](const HOLE& h) {
        std::vector<WANT> w;
        const auto below = [&](double d, int32_t rule, bool on) {
            if (on && d < rule + tolerance)
                w.push_back({std::max(d, 0.0), d < rule - tolerance});
        };
        if (h.holder >= 0) {
            if (h.ring <= tolerance)
                w.push_back({std::max(h.ring, 0.0), h.ring <= 0});
            if (h.ring <= 0)
                return w;
            if (h.nonplated) {
                w.push_back({h.ring, true});
            } else {
                below(h.ring, ring, true);
                below(h.other, clearance, true);
            }
        } else {
            if (h.other <= tolerance)
                w.push_back({std::max(h.other, 0.0), h.other <= 0});
            below(h.other, clearance, true);
        }
        return w;
    };
    size_t in_copper = 0, outside = 0, ring_firm = 0, clearance_firm = 0, merged = 0;
    for (const HOLE& h : holes) {
        (h.holder >= 0 ? in_copper : outside) += 1;
        merged += h.merged ? 1 : 0;
        for (const WANT& w : wanted(h))
            if (w.firm)
                (h.holder >= 0 && std::fabs(w.length - h.ring) < 1e-9 ? ring_firm
                                                                      : clearance_firm) += 1;
    }
    std::cout << holes.size() << " holes: " << in_copper << " in copper, " << outside
              << " outside, " << merged << " merged; firm ring violations " << ring_firm
              << ", clearance " << clearance_firm << "; " << g_marker_list.markers.size()
              << " markers\n";
    std::vector<std::vector<double>> found(holes.size()); // marker lengths at each hole
    for (const GX_MARKER& m : g_marker_list.markers) {
        EXPECT_EQ(m.layer, 1);
        EXPECT_EQ(m.second_layer, 2) << "the drill layer is the other layer";
        const double x1 = m.box[0], y1 = m.box[1];
        const double x2 = m.kind == 1 ? x1 : m.box[2], y2 = m.kind == 1 ? y1 : m.box[3];
        const double length = std::hypot(x2 - x1, y2 - y1);
        std::vector<size_t> at = holes_through(x1, y1, tolerance);
        for (size_t k : holes_through(x2, y2, tolerance))
            at.push_back(k);
        bool explained = false;
        for (size_t k : at) {
            found[k].push_back(length);
            if (holes[k].merged)
                explained = true;
            for (const WANT& w : wanted(holes[k]))
                if (std::fabs(w.length - length) <= tolerance)
                    explained = true;
        }
        std::string near;
        for (size_t k : at)
            near += " [hole " + std::to_string(holes[k].c.x) + "," + std::to_string(holes[k].c.y) +
                    " d " + std::to_string(holes[k].d) + " holder " +
                    std::to_string(holes[k].holder) + " ring " + std::to_string(holes[k].ring) +
                    " other " + std::to_string(holes[k].other) + "]";
        EXPECT_TRUE(explained) << "marker " << x1 << "," << y1 << " - " << x2 << "," << y2
                               << " of length " << length << " is no violation:" << near;
    }
    size_t missed = 0;
    for (size_t k = 0; k < holes.size(); ++k) {
        const HOLE& h = holes[k];
        if (h.merged)
            continue;
        for (const WANT& w : wanted(h)) {
            if (!w.firm)
                continue;
            const bool seen = std::any_of(found[k].begin(), found[k].end(), [&](double len) {
                return std::fabs(len - w.length) <= tolerance;
            });
            if (!seen && ++missed <= 10)
                ADD_FAILURE() << "hole at " << h.c.x << "," << h.c.y << " d " << h.d
                              << (h.nonplated ? " nonplated" : "") << " holder " << h.holder
                              << " ring " << h.ring << " other " << h.other
                              << ": no marker of length " << w.length;
        }
    }
    EXPECT_EQ(missed, 0u);
    EXPECT_GT(ring_firm + clearance_firm, 0u) << "the rules find violations on this board";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, DfmDrillRealBoards,
    ::testing::Values(
        DrillBoard{"gerbv/example/hellboard/hellboard.front.gbr",
                   "gerbv/example/hellboard/hellboard.plated-drill.cnc", 17, 30},
        DrillBoard{"tracespace/boards/arduino-uno/arduino-uno.cmp",
                   "tracespace/boards/arduino-uno/arduino-uno.drd", 12, 26},
        DrillBoard{"gerbv/example/ekf2/l0.grb", "gerbv/example/ekf2/drill0.exc", 8, 10},
        DrillBoard{"gerbv/example/ekf2/l1.grb", "gerbv/example/ekf2/drill0.exc", 8, 10}),
    [](const ::testing::TestParamInfo<DrillBoard>& info) {
        return param_text_name(info.param.copper);
    });
} // namespace
