// The rout edge chaining engine and Group To Paths on small figures: a rectangle whose corners
// meet exactly, or miss by 3 units, is one closed chain of four; at a T junction the straight
// continuation is taken and the stem becomes a chain of its own; an identical twin is used once;
// a full circle is one closed chain; at an X corner the current trace is trimmed to the crossing
// and the crossing trace continues from there. Group To Paths gives the narrower width tool 7
// and the wider tool 9 when those are the free tools, leaves a width without a free tool
// unconverted with "no free rout tool" (it used to take tool 255 and rewrite its diameter for
// every chain), keeps the elements of a chain under 3 mils (they used to be deleted without a
// path), turns a polygon with a hole into a counter-clockwise outline and a clockwise hole, and
// is one undo step. On the outline layers of the tracespace boards the closed chains are the
// rings that shapely's polygonize makes of the same centre lines (arcs densified, ends within 4
// units snapped together), in number and area (1e-6 relative), and Group To Paths makes one
// closed path per ring; compensated, those paths pass the board rout check, the edge cut from
// the wrong side is named at a point in the band GEOS says the tool takes off, and an automatic
// lead-in starts beyond the tool's radius from the board (board_rout_oracle.py, shapely).
#include "fabrication/group_to_paths.h"
#include "fabrication/rout_edge_chain.h"

#include "fabrication/board_rout_check.h"
#include "fabrication/rout_paths.h"
#include "foundation/exceptions.h"
#include "support/boolean_engine_guard.h"
#include "support/densified_ring.h"

#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/TOOL_TABLE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "support/database_test_dcode.h"
#include "support/foundation_units_scope.h"
#include "database/selection_moves.h"
#include "support/program_output.h"
#include "support/imported_test_copy.h"
#include "support/foundation_test_folder.h"
#include "support/trace_repair_env.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

class RoutEdgeChain : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
    }
    DBP add_trace(int table, lPOINT a, lPOINT b, int slot = -1) {
        return trace(table, 1, slot < 0 ? slot_ : slot, END_PTS(a, b));
    }
    static DBP_LIST table_items(int table) {
        DBP_LIST list;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE || r->kind == KIND_ARC)
                    list.add_region_items(r);
        return list;
    }
    struct CHAIN {
        bool closed;
        DBP first;
        size_t members;
        lPOLY line;
    };
    static std::vector<CHAIN> chains(const DBP_LIST& list, bool accept_open = true) {
        std::vector<CHAIN> out;
        EXPECT_TRUE(chain_rout_edges(list, accept_open,
                                     [&](bool& closed, const DBP& first, std::list<DBP>& members,
                                         lPOLY_COLLECTOR& line) {
                                         out.push_back({closed, first, members.size(),
                                                        line.polygon(0)});
                                         return true;
                                     }));
        return out;
    }
    int slot_ = 0;
    UnitsScope units{1000, 0};
};

TEST_F(RoutEdgeChain, RectangleExactAndWithAGapOfThree) {
    for (int32_t gap : {0, 3}) {
        SCOPED_TRACE(gap);
        clear_database(true, false);
        add_trace(0, {0, 0}, {10000, 0});
        add_trace(0, {10000, 0}, {10000, 5000});
        add_trace(0, {10000, 5000}, {0, 5000});
        const DBP last = add_trace(0, {0, 5000}, {0, gap});
        const auto found = chains(table_items(0));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(found[0].closed);
        EXPECT_EQ(found[0].members, 4u);
        // The smallest normalised ends: the left edge (0, 0)-(0, 5000) before the bottom one,
        // the bottom one when the left edge stops 3 short of the corner.
        END_PTS first = found[0].first.segment();
        first.normalize();
        EXPECT_EQ(first.p1, lPOINT(0, 0));
        EXPECT_EQ(first.p2, gap == 0 ? lPOINT(0, 5000) : lPOINT(10000, 0));
        EXPECT_NEAR(std::abs(found[0].line.area()), 10000.0 * 5000.0, 10000.0 * 5000.0 * 1e-3);
        (void)last;
    }
}

TEST_F(RoutEdgeChain, TJunctionTwinsCircleAndXCorner) {
    // T: the straight continuation, the stem alone.
    add_trace(0, {0, 0}, {1000, 0});
    add_trace(0, {1000, 0}, {2000, 0});
    add_trace(0, {1000, 0}, {1000, 1000});
    auto found = chains(table_items(0));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].members, 2u);
    EXPECT_FALSE(found[0].closed);
    EXPECT_EQ(found[1].members, 1u);
    EXPECT_TRUE(chains(table_items(0), false).empty()) << "open chains only when accepted";

    // Twins: one member.
    clear_database(true, false);
    add_trace(0, {0, 0}, {5000, 0});
    add_trace(0, {0, 0}, {5000, 0});
    found = chains(table_items(0));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].members, 1u);

    // A full circle: closed, one member.
    clear_database(true, false);
    EL_PLACE{0, 1, 1}.add_region(KIND_ARC, slot_);
    ASSERT_TRUE(add_arc_item(lARC::make_circle(lPOINT(0, 0), 5000)));
    found = chains(table_items(0));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].closed);
    EXPECT_EQ(found[0].members, 1u);

    // X corner: the bottom edge runs 100 past the right edge, which starts 100 below it.
    clear_database(true, false);
    add_trace(0, {0, 0}, {10100, 0});
    add_trace(0, {10000, -100}, {10000, 5000});
    add_trace(0, {10000, 5000}, {0, 5000});
    add_trace(0, {0, 5000}, {0, 0});
    found = chains(table_items(0));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].closed);
    EXPECT_EQ(found[0].members, 4u);
    EXPECT_NEAR(std::abs(found[0].line.area()), 10000.0 * 5000.0, 1.0);
}

class GroupToPaths : public RoutEdgeChain {
protected:
    // Every tool but the listed ones taken by a plated drill.
    static void free_only(std::initializer_list<int> free) {
        for (int t = 1; t <= 255; ++t) {
            if (std::find(free.begin(), free.end(), t) != free.end())
                continue;
            TOOL_DESC d;
            d.tool = uint32_t(t);
            d.diameter = 1000;
            d.type = k_tool_plated;
            g_tool_table.set_tool(d);
        }
    }
    void rectangle(int slot, int32_t x, int32_t size = 10000) {
        add_trace(1, {x, 0}, {x + size, 0}, slot);
        add_trace(1, {x + size, 0}, {x + size, size}, slot);
        add_trace(1, {x + size, size}, {x, size}, slot);
        add_trace(1, {x, size}, {x, 0}, slot);
    }
    // Paths of layer 1 (both tables): tool -> count.
    static std::map<int, int> paths_per_tool() {
        std::map<int, int> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PATH)
                        out[r->slot] += r->item_count();
        return out;
    }
    static int traces_left() {
        int n = 0;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_TRACE)
                        n += r->item_count();
        return n;
    }
};

TEST_F(GroupToPaths, ToolsSevenAndNineAndNoFreeToolForTheThird) {
    free_only({7, 9});
    const int narrow = define_test_dcode(11, k_shape_circle, 10000, 0);
    const int wide = define_test_dcode(12, k_shape_circle, 20000, 0);
    const int widest = define_test_dcode(13, k_shape_circle, 30000, 0);
    rectangle(wide, 0);
    rectangle(narrow, 50000);
    rectangle(widest, 100000);
    clear_undo();
    EXPECT_EQ(group_to_paths(UINT32_MAX), 2);
    EXPECT_EQ(paths_per_tool(), (std::map<int, int>{{7, 1}, {9, 1}}));
    EXPECT_EQ(g_tool_table.diameters[7], 10000);
    EXPECT_EQ(g_tool_table.diameters[9], 20000);
    EXPECT_EQ(g_tool_table.types[7], k_tool_rout);
    EXPECT_EQ(traces_left(), 4) << "the widest rectangle stays";
    EXPECT_EQ(g_tool_table.diameters[255], 1000) << "tool 255 left alone";
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(traces_left(), 12);
    EXPECT_TRUE(paths_per_tool().empty());
}

TEST_F(GroupToPaths, TinyChainKeepsItsElementsAndPadsAloneFindNothing) {
    free_only({7});
    const int narrow = define_test_dcode(11, k_shape_circle, 1000, 0);
    // 4 sides of 100 units: a perimeter of 400 units, under 3 mils (3000 units at 1 um).
    rectangle(narrow, 0, 100);
    EXPECT_EQ(group_to_paths(UINT32_MAX), 0);
    EXPECT_EQ(traces_left(), 4);
    EXPECT_STREQ(g_status_text.GetString(), "No new routing paths found in selection");
}

TEST_F(GroupToPaths, PolygonWithAHoleGivesTwoPathsAndLimitOne) {
    free_only({3});
    lPOLYGROUP group(lPOLY(lRECT{0, 0, 40000, 40000}));
    group.add_hole(new lPOLY(lRECT{10000, 10000, 20000, 20000}));
    group.orient(true);
    EL_PLACE{1, 1, 1}.add_region(KIND_POLYGON, slot_);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(group)));
    rectangle(define_test_dcode(11, k_shape_circle, 1000, 0), 50000);
    EXPECT_EQ(group_to_paths(1), 1) << "polygons come first; a limit of one makes one";
    clear_database(true, false);
    EL_PLACE{1, 1, 1}.add_region(KIND_POLYGON, slot_);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(group)));
    EXPECT_EQ(group_to_paths(UINT32_MAX), 2);
    std::vector<bool> clockwise;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PATH)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    clockwise.push_back(static_cast<PATH_ITEM*>(i)->path.path.is_clockwise());
    std::sort(clockwise.begin(), clockwise.end());
    EXPECT_EQ(clockwise, (std::vector<bool>{false, true}));
}

// The outline layers of the tracespace boards against shapely's polygonize.
class RoutChainBoards : public RoutEdgeChain, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoutChainBoards, ClosedChainsAreShapelysRings) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam(), 1));
    const DBP_LIST lines = table_items(0);
    ASSERT_GT(lines.count(), 0);

    // The centre lines for the oracle: traces as they are, arcs as fine chords.
    const std::string file = folder.file("centre_lines.txt");
    {
        std::ofstream out(file);
        out.precision(17);
        for (const DBP& e : lines.items) {
            if (e.kind() == KIND_TRACE) {
                const END_PTS& s = static_cast<const TRACE_ITEM*>(e.item)->seg;
                out << s.p1.x << ' ' << s.p1.y << ' ' << s.p2.x << ' ' << s.p2.y << '\n';
                continue;
            }
            lPOLY_EDGE arc;
            static_cast<lARC&>(arc) = static_cast<const ARC_ITEM*>(e.item)->arc;
            arc.flags = EDGE_ARC | EDGE_CW_FORM;
            const int steps = std::max(8, int(std::ceil(arc.sweep_angle() / 0.0005)));
            const lPOINT a = arc.start_point(), b = arc.end_point();
            out << a.x << ' ' << a.y;
            for (int k = 1; k < steps; ++k) {
                const dPOINT p = arc.point_at(double(k) / steps);
                out << ' ' << p.x << ' ' << p.y;
            }
            out << ' ' << b.x << ' ' << b.y << '\n';
        }
    }
    const std::string answer =
        program_output("/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                       "/tests/fabrication/polygonize_rings.py' '" + file + "'");
    std::istringstream in(answer);
    size_t expected_count = 0;
    ASSERT_TRUE(in >> expected_count) << answer;
    std::vector<double> expected(expected_count);
    for (double& a : expected)
        ASSERT_TRUE(in >> a);

    std::vector<double> areas;
    ASSERT_TRUE(chain_rout_edges(lines, true,
                                 [&](bool& closed, const DBP&, std::list<DBP>&,
                                     lPOLY_COLLECTOR& line) {
                                     if (closed)
                                         areas.push_back(std::fabs(line.polygon(0).area()));
                                     return true;
                                 }));
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), expected.size());
    for (size_t k = 0; k < areas.size(); ++k)
        EXPECT_NEAR(areas[k], expected[k], 1e-6 * expected[k]) << k;

    // Group To Paths: one closed path per ring.
    select_layer(0, 1);
    ASSERT_GT(group_to_paths(UINT32_MAX), 0);
    int closed = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PATH)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        closed += static_cast<PATH_ITEM*>(i)->path.is_closed() ? 1 : 0;
    EXPECT_EQ(size_t(closed), expected.size());
}

// The outlines made into paths and compensated (the board edge cut from outside, cut-outs from
// inside, a 2 mil tool) pass the board rout check at 1e-6 of the board's area; the board edge
// cut from inside by a 1 mm tool fails it at a point that GEOS places in the band such a tool
// takes off the board; an automatic lead-in of the edge path (1 mm tool, from outside) starts
// outside the board, beyond the tool's radius.
// (8bit-mixtape's outline has gaps: its rings are no one board, so it is not in this list.)
class RoutCheckBoards : public RoutChainBoards {};

TEST_P(RoutCheckBoards, CompensatedOutlinesPassTheBoardRoutCheck) {
    EngineGuard engine;
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam(), 1));
    select_layer(0, 1);
    ASSERT_GT(group_to_paths(UINT32_MAX), 0);
    std::vector<ROUTING_PATH*> paths;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PATH)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        paths.push_back(&static_cast<PATH_ITEM*>(i)->path);
    paths.erase(
        std::remove_if(paths.begin(), paths.end(), [](ROUTING_PATH* p) { return !p->is_closed(); }),
        paths.end());
    ASSERT_FALSE(paths.empty());
    ROUTING_PATH* edge =
        *std::max_element(paths.begin(), paths.end(), [](ROUTING_PATH* a, ROUTING_PATH* b) {
            return std::fabs(a->path.area()) < std::fabs(b->path.area());
        });
    // First every path with a 2 mil tool: the corners a round tool cannot reach (inner corners
    // of the edge, outer corners of a cut-out) leave pieces far below the tolerance.
    const int32_t fine = int32_t(std::lround(2 * g_db_units_per_mil));
    const int32_t diameter = int32_t(std::lround(1000.0 / 25.4 * g_db_units_per_mil));
    edge->tool = 250;
    const auto set_tool = [](int32_t number, int32_t d) {
        TOOL_DESC tool;
        tool.tool = uint32_t(number);
        tool.diameter = d;
        tool.type = k_tool_rout;
        return g_tool_table.set_tool(tool);
    };
    for (ROUTING_PATH* p : paths) {
        ASSERT_TRUE(set_tool(p->tool, fine));
        // Right of the path: outside a counter-clockwise edge, inside a clockwise cut-out.
        p->set_clockwise(p == edge ? false : true);
        p->set_compensation(2);
        ASSERT_NE(p->compensation(), 0) << "a path the tool cannot follow";
    }
    const double area = std::fabs(edge->path.area());
    const auto check = [&]() {
        try {
            return std::string(board_rout_is_ok(1, 1e-6 * area).GetString());
        } catch (const KRV_EXCEPTION& e) {
            return std::string(e.message().GetString());
        }
    };
    EXPECT_EQ(check(), "OK");

    // The oracle's board: the edge path's ring.
    const std::string oracle_in = folder.file("board.txt");
    const auto write_board = [&](const std::string& queries) {
        std::ofstream out(oracle_in);
        out.precision(12);
        for (const dPOINT& q : densified_ring(edge->path, 0.25))
            out << q.x << ' ' << q.y << ' ';
        out << '\n' << queries;
    };
    const auto oracle = [&]() {
        return program_output("/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                              "/tests/fabrication/board_rout_oracle.py' '" + oracle_in + "'");
    };

    // The edge cut from inside by a 1 mm tool takes the board's border off and rounds its sharp
    // outer corners.
    ASSERT_TRUE(set_tool(250, diameter));
    edge->set_compensation(1);
    const std::string wrong = check();
    ASSERT_EQ(wrong.rfind("Difference found at ", 0), 0u) << wrong;
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(wrong.c_str() + 20, "%lf %lf", &x, &y), 2) << wrong;
    write_board("CUT " + std::to_string(diameter) + " " + std::to_string(x * g_user_unit_factor) +
                " " + std::to_string(y * g_user_unit_factor) + "\n");
    EXPECT_EQ(oracle(), "1\n") << wrong;

    // An automatic lead-in of the edge, cut from outside again.
    edge->set_compensation(2);
    for (ROUTING_PATH* p : paths)
        if (p != edge)
            p->set_compensation(0);
    select_layer(0, 1);
    EXPECT_GE(run_on_selected_paths(auto_lead_in, "changed"), 1);
    ROUTING_PATH* led = nullptr;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PATH)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        ROUTING_PATH& p = static_cast<PATH_ITEM*>(i)->path;
                        if (p.lead.mode != 0 &&
                            (!led || std::fabs(p.path.area()) > std::fabs(led->path.area())))
                            led = &p;
                    }
    ASSERT_NE(led, nullptr);
    const lPOINT start = led->lead_in.start_point();
    write_board("AWAY " + std::to_string(start.x) + " " + std::to_string(start.y) + "\n");
    const double away = std::atof(oracle().c_str());
    EXPECT_GT(away, diameter / 2.0) << start.x << " " << start.y;
}

INSTANTIATE_TEST_SUITE_P(Tracespace, RoutChainBoards,
                         ::testing::Values("tracespace/boards/arduino-uno/arduino-uno.gko",
                                           "tracespace/boards/core/core.MIL",
                                           "tracespace/boards/8bit-mixtape/mixtape.gml"));

INSTANTIATE_TEST_SUITE_P(Tracespace, RoutCheckBoards,
                         ::testing::Values("tracespace/boards/arduino-uno/arduino-uno.gko",
                                           "tracespace/boards/core/core.MIL"));

} // namespace
