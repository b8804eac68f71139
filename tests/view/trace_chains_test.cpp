// Trace chains: twins, forks with and without branching, full circles, arcs in a chain with
// their length, the error texts, the selected table searched with Ctrl, and every chain of a
// real copper layer against a brute-force walk over the draws' end points.

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lARC.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "view/trace_chains.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// {layer, ends with the smaller point first}: a draw as the chain sees it.
using DRAW = std::tuple<int, lPOINT, lPOINT>;

// Puts the ends in a fixed order so that direction does not matter: (1000, 0) to (0, 0) and its
// reverse give the same DRAW. The layer stays part of the value, so equal segments on two layers
// remain distinct.
DRAW draw_of(int layer, END_PTS s) {
    if (compare_points(s.p2, s.p1) < 0)
        s.swap_ends();
    return {layer, s.p1, s.p2};
}

// Context for collect_draw. The walk cursor is not asked for the layer, so the caller passes it
// along; out points to a vector that the caller owns.
struct COLLECT {
    int layer;
    std::vector<std::pair<DRAW, bool>>* out; // draw, full circle
};

// Keeps traces and arcs and skips other kinds. The cast to ARC_ITEM is valid only after the check
// for KIND_ARC.
bool collect_draw(void* context) {
    auto* c = static_cast<COLLECT*>(context);
    const DBP& e = g_walk_cursor;
    if (e.kind() == KIND_TRACE)
        c->out->push_back({draw_of(c->layer, e.segment()), false});
    else if (e.kind() == KIND_ARC)
        c->out->push_back(
            {draw_of(c->layer, e.segment()), static_cast<ARC_ITEM*>(e.item)->arc.is_full_circle()});
    return true;
}

// Walks layers 1 to 255 of one table and keeps duplicates, so its size counts records, unlike
// draw_set, where twins fold into one.
std::vector<std::pair<DRAW, bool>> draws(int table) {
    std::vector<std::pair<DRAW, bool>> out;
    for (int l = 1; l <= 255; ++l) {
        COLLECT c{l, &out};
        layer_walk_items(ELEMENT_TABLES[table].layers[l], collect_draw, &c);
    }
    return out;
}

std::set<DRAW> draw_set(int table) {
    std::set<DRAW> out;
    for (const auto& d : draws(table))
        out.insert(d.first);
    return out;
}

// Lays out draws in table 0, picks a chain from a point and checks what moved to table 1, the
// selection. The tests compare the two tables by value through draws and draw_set, and read the
// status and error texts that the search leaves in globals.
class TraceChains : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
    }
    // Passing table 1 makes a trace that is already selected, without going through a selection
    // command.
    void trace(int layer, END_PTS s, int table = 0) {
        EL_PLACE{table, layer, 1}.add_region(KIND_TRACE, slot_);
        add_trace_item(s);
        ELEMENT_TABLES[table].raise_highest(layer);
    }
    void arc(int layer, const lARC& a) {
        EL_PLACE{0, layer, 1}.add_region(KIND_ARC, slot_);
        add_arc_item(a);
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    void pad(int layer, lPOINT p) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot_);
        add_pad_item(p);
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    // Returns the request after the search, because the search also writes to it: the ends of the
    // chain are read from the result.
    CHAIN_REQUEST chain_from(lPOINT p, bool branching, uint32_t table = 0) {
        CHAIN_REQUEST r;
        r.table = table;
        r.branching = branching ? 1 : 0;
        select_trace_chain_from(r, p);
        return r;
    }
    int slot_ = 0;
};

// Three ends meet at (1000, 0), so the walk has two ways to go on and takes neither; the first
// trace alone is the chain. Its 1000 units read as 0.001 inch in the status text.
TEST_F(TraceChains, WithoutBranchingTheWalkStopsAtAFork) {
    trace(1, END_PTS(0, 0, 1000, 0));
    trace(1, END_PTS(1000, 0, 2000, 0));
    trace(1, END_PTS(1000, 0, 1000, 1000));
    const CHAIN_REQUEST r = chain_from({0, 0}, false);
    EXPECT_EQ(draw_set(1), (std::set<DRAW>{draw_of(1, END_PTS(0, 0, 1000, 0))}));
    EXPECT_EQ(r.ends, END_PTS(0, 0, 1000, 0));
    EXPECT_EQ(std::string(g_status_text.GetString()), "Chain length = 0.001 inch (one trace)")
        << g_status_text.GetString();
}

TEST_F(TraceChains, WithBranchingEveryConnectedTraceIsSelected) {
    trace(1, END_PTS(0, 0, 1000, 0));
    trace(1, END_PTS(1000, 0, 2000, 0));
    trace(1, END_PTS(1000, 0, 1000, 1000));
    trace(1, END_PTS(-1000, 0, 0, 0));   // behind the pick point
    trace(1, END_PTS(5000, 0, 6000, 0)); // apart
    // The pick point is the fork itself, so the walk must leave it in all directions, including
    // back through (0, 0) to the trace at -1000.
    chain_from({1000, 0}, true);
    EXPECT_EQ(draw_set(1).size(), 4u);
    EXPECT_EQ(draw_set(0), (std::set<DRAW>{draw_of(1, END_PTS(5000, 0, 6000, 0))}));
}

TEST_F(TraceChains, TwinsOnOneLayerGiveOneElementAndOnTwoLayersBoth) {
    trace(1, END_PTS(0, 0, 1000, 0));
    trace(1, END_PTS(1000, 0, 0, 0));
    trace(1, END_PTS(0, 0, 1000, 0));
    chain_from({0, 0}, true);
    // Three records lie on the same segment, two of them in the same direction. The bounds leave
    // open which twin is taken, but at least one record must stay unselected.
    EXPECT_LE(draws(1).size(), 2u) << "at most one record per direction survives";
    EXPECT_GE(draws(0).size(), 1u);
    // Empties the tables so that the twins of the first half cannot join the second chain.
    clear_database(true, true);
    trace(1, END_PTS(0, 0, 1000, 0));
    trace(2, END_PTS(0, 0, 1000, 0));
    trace(2, END_PTS(1000, 0, 2000, 0)); // the chain passes to layer 2 at the shared end
    chain_from({0, 0}, true);
    // Both twins, one per layer, plus the trace on layer 2 that continues from (1000, 0).
    EXPECT_EQ(draws(1).size(), 3u);
}

TEST_F(TraceChains, FullCirclesNeverBelongAndArcsCountTheirLength) {
    trace(1, END_PTS(0, 0, 1000, 0));
    lARC quarter;
    // Start and end are relative to the centre: (0, 1000) and (1000, 0) around (1000, -1000) give
    // the absolute points (1000, 0) and (2000, -1000).
    quarter.centre = lPOINT(1000, -1000);
    quarter.radius = 1000;
    quarter.start = lPOINT(0, 1000);
    quarter.end = lPOINT(1000, 0);
    quarter.update_quadrants();
    arc(1, quarter);                                      // from (1000, 0) to (2000, -1000)
    arc(1, lARC::make_circle(lPOINT(3000, -1000), 1000)); // touches the arc's end
    chain_from({0, 0}, false);
    const auto selected = draws(1);
    ASSERT_EQ(selected.size(), 2u);
    for (const auto& d : selected)
        EXPECT_FALSE(d.second);
    // The trace gives 1000 and the quarter arc 1000 * pi / 2 = 1570.8, together 2570.8 units or
    // 0.002571 inch. The full circle would add far more.
    EXPECT_EQ(std::string(g_status_text.GetString()), "Chain length = 0.002571 inch (2 traces)")
        << g_status_text.GetString();
}

// Two failures with different texts: a database with only a pad has nothing to search, while a
// trace whose nearest end is 1000 away from the pick point gives no chain there. Neither may
// select anything.
TEST_F(TraceChains, ErrorTexts) {
    pad(1, {0, 0});
    chain_from({0, 0}, false);
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("Nothing selected by frame"),
              std::string::npos);
    trace(1, END_PTS(1000, 0, 2000, 0));
    chain_from({0, 0}, false);
    EXPECT_NE(
        std::string(g_last_error_text.GetString()).find("There is no chain starting at cursor"),
        std::string::npos);
    EXPECT_TRUE(draws(1).empty());
}

// With table 1 in the request, the chain is searched among selected draws and moves back to table
// 0. The third trace was there from the start, so table 0 ends with 1 + 2 = 3.
TEST_F(TraceChains, CtrlSearchesTheSelectionAndDeselectsTheChain) {
    trace(1, END_PTS(0, 0, 1000, 0), 1);
    trace(1, END_PTS(1000, 0, 2000, 0), 1);
    trace(1, END_PTS(2000, 0, 3000, 0), 0);
    chain_from({0, 0}, true, 1);
    EXPECT_TRUE(draws(1).empty());
    EXPECT_EQ(draws(0).size(), 3u);
}

// Brute force: the draws reachable from a point through shared ends (full circles left out).
std::set<DRAW> reachable(const std::vector<std::pair<DRAW, bool>>& all, lPOINT from) {
    // Maps each end point to the draws that end there. The layer is not part of the key, so a walk
    // may change layer at a shared point.
    std::map<lPOINT, std::vector<size_t>> at;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].second)
            continue;
        at[std::get<1>(all[i].first)].push_back(i);
        at[std::get<2>(all[i].first)].push_back(i);
    }
    std::set<DRAW> out;
    std::set<lPOINT> seen{from};
    std::vector<lPOINT> todo{from};
    while (!todo.empty()) {
        const lPOINT p = todo.back();
        todo.pop_back();
        for (size_t i : at[p]) {
            out.insert(all[i].first);
            for (const lPOINT& q : {std::get<1>(all[i].first), std::get<2>(all[i].first)})
                if (seen.insert(q).second)
                    todo.push_back(q);
        }
    }
    return out;
}

TEST_F(TraceChains, RealLayerChainsEqualTheBruteForceWalk) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/ekf2/l1.grb", 1));
    const auto all = draws(0);
    ASSERT_GT(all.size(), 100u);
    size_t checked = 0, longest = 0;
    // The check above guarantees more than 100 draws, so the stride is at least 4 and never 0.
    // With 110 draws it is 4, which gives 28 starts.
    for (size_t i = 0; i < all.size(); i += all.size() / 25) {
        if (all[i].second)
            continue;
        // Puts the previous chain back so that each search sees the whole layer. The snapshot in
        // all stays usable because it holds coordinates, not pointers to items.
        deselect_all();
        const lPOINT from = std::get<1>(all[i].first);
        chain_from(from, true);
        EXPECT_EQ(draw_set(1), reachable(all, from)) << "chain from draw " << i;
        longest = std::max(longest, draw_set(1).size());
        ++checked;
    }
    // The stride gives at least 25 starts; the lower bound leaves room for full circles, which are
    // skipped.
    EXPECT_GE(checked, 20u);
    // Shows that at least one chain joined several draws, so the equality above was not met by
    // single traces alone.
    EXPECT_GT(longest, 1u);
}

} // namespace
