// Rout paths: the cutting order written back as precedences (tools first, then layer, then the
// precedence, each group of equal keys in nearest-neighbour order from the origin; a second sort
// changes nothing; the travel equals a brute-force greedy walk over the entry and exit points;
// one Undo gives every precedence back), and the common properties of the selection (tools 2,
// 2 and 5 read as "2, 5"; setting tool 5 changes the two others; a range is refused; open paths
// read "Open"; a path that already has the asked compensation is left alone).
#include "fabrication/rout_paths.h"

#include "database/TOOL_TABLE.h"
#include "fabrication/board_rout_check.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"

#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/PATH_ITEM.h"
#include "database/job_file.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "export/nc_rout_writer.h"
#include "geometry/rout_precedence.h"
#include "foundation/messages.h"
#include "support/job_image_bytes.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_units_scope.h"
#include "support/trace_repair_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

class RoutPaths : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
    }
    // A closed square path of side 1000 with its lower-left corner at (x, y).
    static void square(int table, int layer, int tool, int32_t x, int32_t y, int32_t precedence = 0) {
        ROUTING_PATH p(lPOLY(lRECT{x, y, x + 1000, y + 1000}), tool, 0, 0);
        set_rout_precedence(p, precedence);
        ASSERT_TRUE(store_routing_path(EL_PLACE{table, layer, 1}, std::move(p)));
    }
    static void open_line(int table, int layer, int tool, lPOINT a, lPOINT b) {
        const lPOINT pts[2] = {a, b};
        lPOLY poly(pts, 2);
        poly.flags |= POLY_OPEN;
        ASSERT_TRUE(store_routing_path(EL_PLACE{table, layer, 1}, ROUTING_PATH(poly, tool, 0, 0)));
    }
    // Every path of table 0 and 1 on a layer: (lower-left corner, tool, precedence).
    static std::map<std::pair<int32_t, int32_t>, std::pair<int, int>> paths_of(int layer) {
        std::map<std::pair<int32_t, int32_t>, std::pair<int, int>> out;
        for (const EXPORT_PATH& p : collect_export_paths({layer})) {
            const lRECT box = p.path->path.box;
            out[{box.xmin, box.ymin}] = {p.tool, rout_precedence(*p.path)};
        }
        return out;
    }
    UnitsScope units{1000, 0};
};

TEST_F(RoutPaths, ToolsComeFirstAndANumberedPathKeepsItsPlace) {
    // Stored far from the origin first, so that the order gets shorter.
    // Each path goes to the head of its group: the near ones first means they come last.
    square(0, 1, 5, 60000, 0);
    square(0, 1, 5, 80000, 0);
    square(0, 1, 3, 20000, 0);
    square(0, 1, 3, 40000, 0);
    square(0, 1, 3, 50000, 0, 7);
    clear_undo();
    const auto before = paths_of(1);
    const PATH_LENGTHS lengths = assign_rout_precedences(layer_one_set());
    EXPECT_GT(lengths.old_length, lengths.new_length);
    const auto p = paths_of(1);
    // Tool 3: the two unnumbered paths nearest first, then the numbered one; then tool 5 from
    // where tool 3 left off.
    EXPECT_EQ(p.at({20000, 0}).second, 1);
    EXPECT_EQ(p.at({40000, 0}).second, 2);
    EXPECT_EQ(p.at({50000, 0}).second, 3);
    EXPECT_EQ(p.at({60000, 0}).second, 4);
    EXPECT_EQ(p.at({80000, 0}).second, 5);
    EXPECT_EQ(std::string(g_status_text.GetString()).rfind("New path is ", 0), 0u)
        << g_status_text.GetString();
    // A second sort finds every path in its own group and changes nothing.
    const auto sorted = job_image_bytes();
    const size_t steps = g_undo.nodes.size();
    assign_rout_precedences(layer_one_set());
    EXPECT_EQ(job_image_bytes(), sorted);
    EXPECT_EQ(g_undo.nodes.size(), steps) << "a run that changes nothing records nothing";
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(paths_of(1), before) << "one Undo gives every precedence back";
}

TEST_F(RoutPaths, SinglePathAndEmptyLayerReports) {
    assign_rout_precedences(layer_one_set());
    EXPECT_STREQ(g_status_text.GetString(), "Could not find any routing paths");
    square(0, 1, 3, 5000, 5000);
    clear_undo();
    assign_rout_precedences(layer_one_set());
    EXPECT_EQ(std::string(g_status_text.GetString())
                  .rfind("Resulting path has same length as before. Path length = ", 0),
              0u)
        << g_status_text.GetString();
    EXPECT_EQ(paths_of(1).begin()->second.second, 0) << "its precedence is not touched";
    EXPECT_FALSE(undo_available());
}

TEST_F(RoutPaths, TravelEqualsABruteForceGreedyWalk) {
    std::mt19937 random(66);
    std::uniform_int_distribution<int32_t> coordinate(0, 2000000);
    for (int i = 0; i < 150; ++i)
        square(0, 1, 3, coordinate(random), coordinate(random));
    for (int i = 0; i < 30; ++i)
        open_line(0, 1, 3, {coordinate(random), coordinate(random)},
                  {coordinate(random), coordinate(random)});
    std::vector<EXPORT_PATH> paths = collect_export_paths({1});
    // The walk by brute force: from the origin always the path whose entry is nearest (the
    // earlier one in the sorted list on ties), continuing from its exit.
    std::vector<EXPORT_PATH> sorted = paths;
    std::stable_sort(sorted.begin(), sorted.end(), [](const EXPORT_PATH& a, const EXPORT_PATH& b) {
        return compare_rout_order_keys(a, b) < 0;
    });
    std::vector<bool> used(sorted.size(), false);
    std::vector<EXPORT_PATH> walk;
    lPOINT at{0, 0};
    for (size_t k = 0; k < sorted.size(); ++k) {
        size_t best = sorted.size();
        uint32_t best_d = 0;
        for (size_t i = 0; i < sorted.size(); ++i) {
            if (used[i])
                continue;
            const uint32_t d = at.distance_rounded(rout_entry_point(*sorted[i].path));
            if (best == sorted.size() || d < best_d) {
                best = i;
                best_d = d;
            }
        }
        used[best] = true;
        walk.push_back(sorted[best]);
        at = rout_exit_point(*sorted[best].path);
    }
    sort_export_paths(paths);
    EXPECT_DOUBLE_EQ(rout_travel_length(paths, {0, 0}), rout_travel_length(walk, {0, 0}));
    // Written back as precedences, the numbered order is the walk.
    assign_rout_precedences(layer_one_set());
    std::vector<EXPORT_PATH> numbered = collect_export_paths({1});
    std::sort(numbered.begin(), numbered.end(), [](const EXPORT_PATH& a, const EXPORT_PATH& b) {
        return rout_precedence(*a.path) < rout_precedence(*b.path);
    });
    EXPECT_EQ(rout_precedence(*numbered.front().path), 1);
    EXPECT_DOUBLE_EQ(rout_travel_length(numbered, {0, 0}), rout_travel_length(walk, {0, 0}));
    // The writer's order of the numbered paths is the numbered order.
    std::vector<EXPORT_PATH> again = collect_export_paths({1});
    sort_export_paths(again);
    for (size_t k = 0; k < again.size(); ++k)
        EXPECT_EQ(rout_precedence(*again[k].path), int(k + 1));
}

TEST_F(RoutPaths, SummaryOfToolsTwoTwoFive) {
    square(1, 1, 2, 0, 0);
    square(1, 1, 2, 5000, 0);
    square(1, 1, 5, 10000, 0);
    ROUT_PATH_SUMMARY s;
    summarize_rout_paths(s);
    EXPECT_EQ(s.count, 3);
    const std::string text = rout_summary_text(s, ", ").GetString();
    EXPECT_EQ(text.rfind("Tool=(2, 5), Precedence=0, Orientation=", 0), 0u) << text;
    EXPECT_NE(text.find("Compensation=None, ConnectorArcs=Keep, Count=3, Length="),
              std::string::npos)
        << text;

    struct Case {
        const char* text;
        bool accepted;
    };
    for (const Case& c : {Case{"Tool=2-4", false}, Case{"Tool=0", false},
                          Case{"Orientation=Sideways", false}, Case{"Colour=Red", false},
                          Case{"Precedence=-1", false}, Case{"Compensation=<Several>", false},
                          Case{"Tool=(2, 5)", true}, Case{"Tool=5", true}}) {
        ROUT_PATH_SUMMARY t;
        summarize_rout_paths(t);
        std::string refused;
        EXPECT_EQ(parse_rout_summary_text(t, c.text, ',', refused), c.accepted) << c.text;
        if (!c.accepted)
            EXPECT_EQ(refused, c.text);
    }
    clear_undo();
    ROUT_PATH_SUMMARY t;
    summarize_rout_paths(t);
    std::string refused;
    ASSERT_TRUE(parse_rout_summary_text(t, "Tool=5", ',', refused));
    EXPECT_EQ(apply_rout_change_to_selection(t), 2);
    EXPECT_STREQ(g_status_text.GetString(), "2 paths changed");
    ROUT_PATH_SUMMARY after;
    summarize_rout_paths(after);
    EXPECT_EQ(after.tools, std::set<int>{5});
    EXPECT_EQ(after.count, 3);
    ASSERT_TRUE(undo_last_step());
    ROUT_PATH_SUMMARY undone;
    summarize_rout_paths(undone);
    EXPECT_EQ(undone.tools, (std::set<int>{2, 5}));
    EXPECT_EQ(undone.count, 3);
}

TEST_F(RoutPaths, OpenPathsReadOpenAndKeepTheirDirection) {
    open_line(1, 1, 3, {0, 0}, {10000, 0});
    open_line(1, 1, 3, {0, 5000}, {10000, 5000});
    ROUT_PATH_SUMMARY s;
    summarize_rout_paths(s);
    EXPECT_NE(std::string(rout_summary_text(s, ", ").GetString()).find("Orientation=Open"),
              std::string::npos);
    std::string refused;
    ASSERT_TRUE(parse_rout_summary_text(s, "Orientation=ClockWise", ',', refused));
    clear_undo();
    EXPECT_EQ(apply_rout_change_to_selection(s), 0);
    EXPECT_FALSE(undo_available());
}

TEST_F(RoutPaths, NothingSelectedGivesAnEmptyText) {
    square(0, 1, 3, 0, 0);
    ROUT_PATH_SUMMARY s;
    summarize_rout_paths(s);
    EXPECT_EQ(s.count, 0);
    EXPECT_TRUE(rout_summary_text(s, ", ").IsEmpty());
}

class RoutChecks : public RoutPaths {
protected:
    void SetUp() override {
        RoutPaths::SetUp();
        TOOL_DESC d;
        d.tool = 3;
        d.diameter = 1000000;
        d.type = k_tool_rout;
        g_tool_table.set_tool(d);
    }
    EngineGuard engine_;
    // A square board outline, counter-clockwise, cut with the compensation on a side.
    static void outline(int side, int table = 0) {
        ROUTING_PATH p(lPOLY(lRECT{0, 0, 10000000, 10000000}), 3, 0, 0);
        p.set_clockwise(false);
        p.set_compensation(side);
        ASSERT_TRUE(store_routing_path(EL_PLACE{table, 1, 1}, std::move(p)));
    }
    static std::string check(int layer, double tolerance) {
        std::string answer;
        try {
            answer = board_rout_is_ok(layer, tolerance).GetString();
        } catch (const KRV_EXCEPTION& e) {
            answer = std::string("error: ") + e.message().GetString();
        }
        return answer;
    }
};

TEST_F(RoutChecks, BoardRoutCheck) {
    EXPECT_EQ(check(0, 1), "Failed");
    EXPECT_EQ(check(256, 1), "Failed");
    EXPECT_EQ(check(1, -1), "Failed");
    EXPECT_EQ(check(1, std::nan("")), "Failed");
    EXPECT_EQ(check(1, 1), "error: No closed routing paths found");
    open_line(0, 1, 3, {0, 0}, {5000000, 0});
    EXPECT_EQ(check(1, 1), "error: No closed routing paths found");
    outline(0);
    EXPECT_EQ(check(1, 1), "error: Uncompensated path found");
    clear_database(true, false);
    // Outside the counter-clockwise outline is its right: the tool runs outside, the board
    // keeps its corners.
    outline(2);
    const double area = 1e14;
    EXPECT_EQ(check(1, 1e-6 * area), "OK");
    // On the wrong side the tool rounds the board's corners off: a corner piece is named.
    clear_database(true, false);
    outline(1);
    const std::string wrong = check(1, 1e-6 * area);
    ASSERT_EQ(wrong.rfind("error: Difference found at ", 0), 0u) << wrong;
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(wrong.c_str() + 27, "%lf %lf", &x, &y), 2) << wrong;
    x *= g_user_unit_factor;
    y *= g_user_unit_factor;
    // Inside the board, within the tool radius of a corner, outside the rounded corner's arc.
    const double r = 500000;
    const double cx = x < 5000000 ? r : 10000000 - r, cy = y < 5000000 ? r : 10000000 - r;
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 10000000);
    EXPECT_GT(std::hypot(x - cx, y - cy), r - 2) << x << " " << y;
    EXPECT_TRUE(std::fabs(x - cx) <= r && std::fabs(y - cy) <= r) << x << " " << y;
}

TEST_F(RoutChecks, AutoLeadOnTheCompensationSideOutsideTheCut) {
    outline(2, 1);
    g_app_settings.set(settings_field::rout_auto_lead_offset_mil, 0.0f);
    clear_undo();
    EXPECT_EQ(run_on_selected_paths(auto_lead_in, "changed"), 1);
    EXPECT_STREQ(g_status_text.GetString(), "One path changed");
    ROUTING_PATH* path = nullptr;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PATH)
                path = &static_cast<PATH_ITEM*>(r->first_item())->path;
    ASSERT_NE(path, nullptr);
    EXPECT_NE(path->lead.mode, 0);
    // The lead starts outside the square cut by the tool (the compensated path is outside the
    // board, the lead further out).
    const lPOINT start = path->lead_in.start_point();
    const lRECT cut = path->compensated_path().box;
    EXPECT_FALSE(start.x > cut.xmin && start.x < cut.xmax && start.y > cut.ymin &&
                 start.y < cut.ymax)
        << start.x << " " << start.y;
    // A second run finds a lead and changes nothing; nothing open or uncompensated counts.
    EXPECT_EQ(run_on_selected_paths(auto_lead_in, "changed"), 0);
    open_line(1, 1, 3, {0, 0}, {5000000, 0});
    EXPECT_EQ(run_on_selected_paths(auto_lead_in, "changed"), 0);
    ASSERT_TRUE(undo_last_step());
}

// The blend factor setting runs the tool past the entry point by that many tool diameters before
// it leaves; a value outside 0..100 in the settings file is taken as no blend.
TEST_F(RoutChecks, AutoLeadBlendFactorComesFromTheSettings) {
    struct Case {
        double setting;
        double blend;
    };
    double plain_length = 0;
    for (const Case c : {Case{0.0, 0.0}, Case{2.0, 2.0}, Case{100.0, 100.0}, Case{250.0, 0.0},
                         Case{-1.0, 0.0}, Case{std::nan(""), 0.0}}) {
        SCOPED_TRACE(c.setting);
        clear_database(true, false);
        outline(2, 1);
        g_app_settings.set(settings_field::rout_lead_blend_factor, c.setting);
        EXPECT_EQ(rout_lead_blend_factor(), c.blend);
        EXPECT_EQ(run_on_selected_paths(auto_lead_in, "changed"), 1);
        ROUTING_PATH* path = nullptr;
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PATH)
                    path = &static_cast<PATH_ITEM*>(r->first_item())->path;
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->lead.overlap, c.blend);
        const double length = path->length();
        if (c.setting == 0.0)
            plain_length = length;
        else if (c.blend == 2.0)
            // Two tool diameters (1,000,000 units each) more of the path are cut.
            EXPECT_NEAR(length - plain_length, 2000000.0, 2.0);
    }
    g_app_settings.set(settings_field::rout_lead_blend_factor, 0.0);
}

} // namespace
