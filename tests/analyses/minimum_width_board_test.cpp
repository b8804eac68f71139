// The minimum-width search and the width check on the copper of the arduino-uno board: the
// search's one marker is as short as the shortest marker of the width check (a report had them
// disagree on layer 1: 0.061 in against features of 0.0105 in; today both say 5.0 mil there), it
// spans the copper from boundary to boundary, and on both copper layers it is no wider than the
// narrowest neck GEOS finds by eroding the layer's copper until its topology changes
// (scripts/min_width_oracle.py, run once by scripts/make_min_width_fixture.sh into
// tests/analyses/data/min_widths.txt, so the test runs no oracle). The top copper (layer 1 of a
// folder import) takes some 9 s and runs with QUILLON_ALL_BOARD_FILES=1 only.
// QUILLON_WRITE_WIDTH_AREAS=<folder> writes both layers' copper areas for the fixture script.
#include "analyses/dfm/DFM_ANALYSIS.h"
#include "analyses/dfm/dfm_checks.h"
#include "analyses/dfm/width_spacing.h"
#include "database/LYDESC.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/group_narrowest.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/POLARITY_STACK.h"
#include "support/area_near_point.h"
#include "support/boolean_engine_guard.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "view/markers.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The oracle's widths by layer file, in database units of 1000 per mil.
std::map<std::string, double> read_fixture() {
    std::map<std::string, double> out;
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/data/min_widths.txt");
    EXPECT_TRUE(in) << "the fixture is missing";
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string file;
        double width = 0;
        fields >> file >> width;
        EXPECT_FALSE(fields.fail()) << line;
        out[file] = width;
    }
    return out;
}

double marker_length(const GX_MARKER& m) {
    return std::hypot(m.box[2] - m.box[0], m.box[3] - m.box[1]);
}

class MinimumWidthBoard : public NcImportEnv {
protected:
    TestFolder folder;
    EngineGuard engine;
};

TEST_F(MinimumWidthBoard, SearchAndCheckAgreeAndMeetTheNarrowestNeck) {
    set_display_unit(k_unit_inch);
    ASSERT_EQ(g_db_units_per_mil, 1000.0) << "the fixture's units";
    const std::string board = "tracespace/boards/arduino-uno/arduino-uno";
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + ".cmp", 1));
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + ".sol", 2));
    for (int l : {1, 2}) {
        layer_desc(l).state |= LAYER_VISIBLE;
        layer_desc(l).name = l == 1 ? "arduino-uno.cmp" : "arduino-uno.sol";
    }
    const char* dump = std::getenv("QUILLON_WRITE_WIDTH_AREAS");
    const std::map<std::string, double> oracle =
        dump ? std::map<std::string, double>{} : read_fixture();
    const char* wide = std::getenv("QUILLON_ALL_BOARD_FILES");
    const bool all_layers = dump || (wide && *wide && std::string(wide) != "0");
    int checked = 0;
    for (int layer = 1; layer <= 255; ++layer) {
        const std::string name = layer_desc(layer).name.str();
        // The top copper's search takes some 9 s: it runs with the long oracle runs only.
        if (name != "arduino-uno.sol" && !(name == "arduino-uno.cmp" && all_layers))
            continue;
        SCOPED_TRACE(name);
        ++checked;
        LAYER_CHOOSER_BASE one;
        one.set(layer, true);
        g_marker_list.clear();
        {
            DFM_ANALYSIS a(0, 0, one);
            g_verbosity = 0;
            find_minimum_values(a, 1);
        }
        ASSERT_EQ(g_marker_list.markers.size(), 1u);
        const GX_MARKER minimum = g_marker_list.markers.front();
        ASSERT_EQ(minimum.kind, 2);
        const double found = marker_length(minimum);

        g_marker_list.clear();
        {
            DFM_ANALYSIS a(0, 0, one);
            a.feature_size = a.sliver_size = int32_t(std::llround(found)) + 1000;
            a.width_method = 2;
            run_width_violations(a);
        }
        double shortest = 1e18;
        for (const GX_MARKER& m : g_marker_list.markers)
            shortest = std::min(shortest, marker_length(m));
        // Both measure one segment whose ends are whole units.
        EXPECT_NEAR(found, shortest, 1.5) << "the search and the check disagree";

        POLARITY_STACK stack;
        ASSERT_TRUE(layer_polarity_stack(stack, layer));
        const lPOLYGROUP_CHAIN areas = merge_polarity_stack(stack);
        std::vector<const lPOLYGROUP*> groups;
        for (const lPOLYGROUP* g = areas.head; g; g = g->next)
            groups.push_back(g);
        const lPOINT p1(int32_t(std::llround(minimum.box[0])),
                        int32_t(std::llround(minimum.box[1])));
        const lPOINT p2(int32_t(std::llround(minimum.box[2])),
                        int32_t(std::llround(minimum.box[3])));
        EXPECT_GE(area_near_point(groups, p1), 0) << "an end off the copper's boundary";
        EXPECT_EQ(area_near_point(groups, p1), area_near_point(groups, p2));

        if (dump) {
            std::ofstream out(std::string(dump) + "/" + name + ".txt");
            out << std::setprecision(12);
            for (const lPOLYGROUP* g : groups) {
                out << "G";
                write_group_rings(out, *g, 0.5);
                out << "\n";
            }
            continue;
        }
        const auto it = oracle.find(name);
        ASSERT_NE(it, oracle.end()) << "no oracle width for the layer";
        // The chords of the oracle's arcs lie up to half a unit inside them on either side.
        EXPECT_LE(found, it->second + 2.0) << "wider than the copper's narrowest neck";
    }
    EXPECT_EQ(checked, all_layers ? 2 : 1);
}

// The same agreement, quick, on two areas of the top copper (tests/analyses/data/
// min_width_areas.txt, written with the fixture above): area 653, whose neck of 5.0 mil is the
// layer's narrowest, where the search, the width check and GEOS meet; and area 835, some 66 mil
// wide at its narrowest, where an erosion by GEOS's buffer once left a spike 2051 units from the
// copper's edge (at 1312857.6, 2459400.8) that the oracle took for a neck of 4.64 mil and for
// the layer's narrowest place. Neither measure finds anything below 5 mil there, and they are
// right: the nearest edge of the copper to that point is a straight edge 2186 units below it,
// and the copper goes on for more than 10 mil on its other sides.
struct ORACLE_AREA {
    double neck = 0;
    lPOLYGROUP_CHAIN chain;
};

std::vector<ORACLE_AREA> read_oracle_areas() {
    std::vector<ORACLE_AREA> out;
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/data/min_width_areas.txt");
    EXPECT_TRUE(in) << "the fixture is missing";
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        ORACLE_AREA area;
        std::string tag;
        int rings = 0;
        fields >> area.neck >> tag >> rings;
        EXPECT_EQ(tag, "G") << line.substr(0, 40);
        for (int r = 0; r < rings; ++r) {
            int n = 0;
            fields >> n;
            std::vector<lPOINT> points;
            for (int k = 0; k < n; ++k) {
                double x = 0, y = 0;
                fields >> x >> y;
                points.emplace_back(int32_t(std::llround(x)), int32_t(std::llround(y)));
            }
            EXPECT_EQ(rings, 1) << "one ring an area";
            area.chain.assign_polygon(lPOLY(points.data(), int(points.size())));
        }
        EXPECT_FALSE(fields.fail()) << line.substr(0, 40);
        out.push_back(std::move(area));
    }
    return out;
}

class SHORTEST_FINDING : public DIM_VIOLATION_COLLECTOR {
public:
    void callback(const END_PTS& s, uint32_t, const lPOLY*) override {
        shortest = std::min(shortest, std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y));
    }
    double shortest = 1e18;
};

TEST(MinimumWidthAreas, SearchAndCheckMeetTheOracleOnTwoTopCopperAreas) {
    UnitsScope units(1000, k_unit_mil);
    const std::vector<ORACLE_AREA> areas = read_oracle_areas();
    ASSERT_EQ(areas.size(), 2u);
    for (const ORACLE_AREA& area : areas) {
        SCOPED_TRACE(area.neck);
        ASSERT_NE(area.chain.head, nullptr);
        const uint32_t search = group_narrowest(*area.chain.head, true);
        const END_PTS pair = g_closest_pair;
        const double found =
            std::hypot(double(pair.p2.x) - pair.p1.x, double(pair.p2.y) - pair.p1.y);
        EXPECT_NEAR(found, double(search), 1.0);
        SHORTEST_FINDING check;
        WIDTH_CHECK_PARAMS params;
        params.mode = 2;
        params.feature_limit = params.sliver_limit = search + 1000;
        params.target = &check;
        check_width_of_group(params, *area.chain.head);
        EXPECT_NEAR(found, check.shortest, 1.5) << "the search and the check disagree";
        // The search may report less than the narrowest neck (a stub narrows without parting
        // anything), never more; and never below the copper's 5 mil.
        EXPECT_LE(found, area.neck + 2.0) << "wider than the area's narrowest neck";
        EXPECT_GE(found, 4990.0) << "narrower than any place of the copper";
    }
    EXPECT_NEAR(areas[0].neck, 5000.0, 2.0) << "area 653's neck, by GEOS";
    EXPECT_GT(areas[1].neck, 60000.0) << "area 835 has no neck of 4.64 mil";
}

} // namespace
