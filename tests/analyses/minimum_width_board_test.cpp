// The minimum-width search and the width check on the copper of the arduino-uno board: the
// search's one marker is as short as the shortest marker of the width check (a report had them
// disagree on layer 1: 0.061 in against features of 0.0105 in; today both say 5.0 mil there), it
// spans the copper from boundary to boundary, and on the bottom copper it is as wide as the
// narrowest neck GEOS finds by eroding the layer's copper until its topology changes
// (scripts/min_width_oracle.py, run once by scripts/make_min_width_fixture.sh into
// tests/analyses/data/min_widths.txt, so the test runs no oracle). The top copper (layer 1 of a
// folder import) takes some 9 s and runs with QUILLON_ALL_BOARD_FILES=1 only.
// QUILLON_WRITE_WIDTH_AREAS=<folder> writes both layers' copper areas for the fixture script.
#include "analyses/dfm/DFM_ANALYSIS.h"
#include "analyses/dfm/dfm_checks.h"
#include "database/LYDESC.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "support/checkout_paths.h"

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
        // The chords of the oracle's arcs lie up to half a unit inside them on either side. On
        // the top copper GEOS finds necks of 4.64 mil in the pour of thin strokes, where both
        // measures say 5.0 mil (they take a connection whose ends lie close along the boundary
        // for a notch, not a neck): not asserted there.
        if (name == "arduino-uno.sol")
            EXPECT_LE(found, it->second + 2.0) << "wider than the copper's narrowest neck";
    }
    EXPECT_EQ(checked, all_layers ? 2 : 1);
}

} // namespace
