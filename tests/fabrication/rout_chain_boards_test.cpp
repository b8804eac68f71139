// The rout edge chaining engine on the outline layers of the tracespace boards: the closed
// chains are the rings that shapely's polygonize makes of the same centre lines (arcs densified,
// ends within 4 units snapped together), in number and area (1e-6 relative); Group To Paths then
// makes one closed path per ring.
#include "fabrication/group_to_paths.h"
#include "fabrication/rout_edge_chain.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lPOLY_EDGE.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "support/program_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the chaining engine against an independent answer computed by a Python script from the
// same centre lines. One import on layer 1 feeds both sides: the lines are written to a text file
// for the script and handed to chain_rout_edges, and the two lists of ring areas are compared.
// Group To Paths runs last, because it changes the database that the collected lines point into.
class RoutChainBoards : public NcImportEnv, public ::testing::WithParamInterface<const char*> {
protected:
    // Takes traces and arcs from layer 1 only; regions of other kinds never reach the engine or
    // the script.
    static DBP_LIST layer_lines(int table) {
        DBP_LIST list;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE || r->kind == KIND_ARC)
                    list.add_region_items(r);
        return list;
    }
};

TEST_P(RoutChainBoards, ClosedChainsAreShapelysRings) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam(), 1));
    const DBP_LIST lines = layer_lines(0);
    ASSERT_GT(lines.count(), 0);

    // The centre lines for the oracle: traces as they are, arcs as fine chords.
    const std::string file = folder.file("centre_lines.txt");
    {
        // The enclosing block closes the stream, so the file is complete on disk before the script
        // reads it.
        std::ofstream out(file);
        // 17 significant digits let a double survive the trip through text unchanged.
        out.precision(17);
        for (const DBP& e : lines.items) {
            if (e.kind() == KIND_TRACE) {
                const END_PTS& s = static_cast<const TRACE_ITEM*>(e.item)->seg;
                out << s.p1.x << ' ' << s.p1.y << ' ' << s.p2.x << ' ' << s.p2.y << '\n';
                continue;
            }
            lPOLY_EDGE arc;
            // Assigning through the base copies only the arc geometry, so the edge flags have to
            // be set separately on the next line.
            static_cast<lARC&>(arc) = static_cast<const ARC_ITEM*>(e.item)->arc;
            arc.flags = EDGE_ARC | EDGE_CW_FORM;
            // A sweep of 1.5708 gives 3142 chords; a sweep of 0.002 would give 4 and is raised to
            // 8.
            const int steps = std::max(8, int(std::ceil(arc.sweep_angle() / 0.0005)));
            const lPOINT a = arc.start_point(), b = arc.end_point();
            out << a.x << ' ' << a.y;
            for (int k = 1; k < steps; ++k) {
                const dPOINT p = arc.point_at(double(k) / steps);
                out << ' ' << p.x << ' ' << p.y;
            }
            // The ends are written from the integer end points, not from point_at, so they carry
            // no rounding from the curve evaluation where neighbours must meet.
            out << ' ' << b.x << ' ' << b.y << '\n';
        }
    }
    const std::string answer = program_output("/usr/bin/python3 '" QUILLON_SOURCE_DIR
                                              "/tests/fabrication/polygonize_rings.py' '" +
                                              file + "'");
    std::istringstream in(answer);
    size_t expected_count = 0;
    ASSERT_TRUE(in >> expected_count) << answer;
    std::vector<double> expected(expected_count);
    // Only the engine's areas are sorted below, so the script has to print its own in ascending
    // order.
    for (double& a : expected)
        ASSERT_TRUE(in >> a);

    std::vector<double> areas;
    ASSERT_TRUE(chain_rout_edges(lines, true,
                                 [&](bool& closed, const DBP&, std::list<DBP>&,
                                     lPOLY_COLLECTOR& line) {
                                     // Open chains are accepted and reported too, but have no ring
                                     // to compare, so they are passed over.
                                     if (closed)
                                         areas.push_back(std::fabs(line.polygon(0).area()));
                                     return true;
                                 }));
    std::sort(areas.begin(), areas.end());
    // Equal sizes must be established first, since the loop indexes both vectors with k.
    ASSERT_EQ(areas.size(), expected.size());
    for (size_t k = 0; k < areas.size(); ++k)
        EXPECT_NEAR(areas[k], expected[k], 1e-6 * expected[k]) << k;

    // Group To Paths: one closed path per ring.
    install_undo_db_services();
    set_undo_memory_limit(k_undo_memory_ceiling);
    select_layer(0, 1);
    ASSERT_GT(group_to_paths(UINT32_MAX), 0);
    int closed = 0;
    // Both tables are searched, so the count does not depend on which one receives the paths.
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PATH)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        closed += static_cast<PATH_ITEM*>(i)->path.is_closed() ? 1 : 0;
    EXPECT_EQ(size_t(closed), expected.size());
    clear_undo();
    set_undo_memory_limit(512000);
}

INSTANTIATE_TEST_SUITE_P(Tracespace, RoutChainBoards,
                         ::testing::Values("tracespace/boards/arduino-uno/arduino-uno.gko",
                                           "tracespace/boards/core/core.MIL",
                                           "tracespace/boards/8bit-mixtape/mixtape.gml"));

} // namespace
