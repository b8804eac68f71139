// Sort by proximity: the two distances, small figures (one element, two traces end to end in the
// wrong order, a layer of blocks only), the undo step that gives the old order back (a reorder
// used to leave nothing to undo) and that is not made when nothing got shorter, and real layers
// of ekf2 and hellboard: the element multiset is kept, each group's new order is the greedy walk
// that a brute-force search makes with the same tie rule, and Undo gives back the same job bytes.
#include "fabrication/proximity_sort.h"

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/EL_COUNTER.h"
#include "database/LYDESC.h"
#include "database/job_file.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_repair_env.h"
#include "view/selection_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ProximitySort : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        install_proximity_sort_undo();
        ALL_LAYERS_MODE = true;
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
        pad_slot_ = define_test_dcode(11, k_shape_circle, 500, 0);
    }
    void TearDown() override {
        ALL_LAYERS_MODE = false;
        TraceRepairEnv::TearDown();
    }
    // Every element of table 0 in stored order, groups included.
    static std::vector<std::string> stored_order() {
        std::vector<std::string> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    out.push_back("group " + std::to_string(r->kind));
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(signature(0, l, s, r, i));
                }
        return out;
    }
    static std::vector<uint8_t> job_bytes() {
        std::vector<uint8_t> image;
        EXPECT_TRUE(save_job_image(image, 14, 0, LAYER_CHOOSER_BASE::all_layers()));
        return image;
    }
    // The elements of table 0 as a multiset; a trace is the same trace either way round.
    static std::vector<std::string> undirected_elements() {
        std::vector<std::string> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        if (r->kind != KIND_TRACE) {
                            out.push_back(signature(0, l, s, r, i));
                            continue;
                        }
                        auto* t = static_cast<TRACE_ITEM*>(i);
                        const END_PTS saved = t->seg;
                        if (compare_points(t->seg.p2, t->seg.p1) < 0)
                            t->seg.swap_ends();
                        out.push_back(signature(0, l, s, r, i));
                        t->seg = saved;
                    }
        std::sort(out.begin(), out.end());
        return out;
    }
    int slot_ = 0, pad_slot_ = 0;
};

TEST(ProximityDistance, MaxAgainstStraightLine) {
    struct CASE {
        lPOINT a, b;
        uint32_t distance, max;
    } cases[] = {
        {{0, 0}, {3, 4}, 5, 4},
        {{0, 0}, {0, -7}, 7, 7},
        {{-1000000000, 0}, {1000000000, 0}, 2000000000u, 2000000000u},
        {{0, 0}, {1, 1}, 1, 1},
        {{0, 0}, {2, 3}, 4, 3}, // 3.606 rounds to 4
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(proximity_distance(c.a, c.b, false), c.distance);
        EXPECT_EQ(proximity_distance(c.a, c.b, true), c.max);
    }
}

TEST_F(ProximitySort, OneElementKeepsItsOrderAndAddsItsLength) {
    trace(0, 1, slot_, END_PTS(0, 0, 300, 400));
    EXPECT_EQ(sort_by_proximity(false), 0);
    EXPECT_DOUBLE_EQ(g_proximity_totals.old_total, 500.0);
    EXPECT_DOUBLE_EQ(g_proximity_totals.new_total, 500.0);
    EXPECT_EQ(g_status_text.str(), "Could not find a better reordering!");
    EXPECT_FALSE(undo_available()) << "nothing changed, nothing to undo";
}

TEST_F(ProximitySort, TwoTracesEndToEndAreReorderedAndTheSecondReversed) {
    // Stored: (200,0)-(100,0) first, then (0,0)-(100,0).
    trace(0, 1, slot_, END_PTS(0, 0, 100, 0));
    trace(0, 1, slot_, END_PTS(200, 0, 100, 0)); // added in front
    const auto before = stored_order();
    const auto bytes_before = job_bytes();
    EXPECT_EQ(sort_by_proximity(false), 1);
    EXPECT_DOUBLE_EQ(g_proximity_totals.old_total, 300.0);
    EXPECT_DOUBLE_EQ(g_proximity_totals.new_total, 200.0);
    const auto after = stored_order();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[1].find("trace 0,0,100,0"), std::string::npos) << after[1];
    EXPECT_NE(after[2].find("trace 100,0,200,0"), std::string::npos) << after[2];
    const std::string text = g_status_text.str();
    EXPECT_EQ(text.rfind("Path lengths: Old=", 0), 0u) << text;
    EXPECT_NE(text.find("Improved by 33%"), std::string::npos) << text;
    ASSERT_TRUE(undo_available());
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(stored_order(), before);
    EXPECT_EQ(job_bytes(), bytes_before);
}

TEST(ProximityOrder, MaxAgainstDistanceAndTies) {
    // From (0,0): (0,5) is 5 away either way, (4,4) 6 in straight line but 4 by Max(X, Y).
    const std::vector<SORT_POINT> points = {
        {{50, 0}, 0, -1, 0}, {{4, 4}, 1, -1, 0}, {{0, 5}, 2, -1, 0}, {{0, 0}, 3, -1, 0}};
    double old_length = 0, new_length = 0;
    EXPECT_EQ(proximity_order(points, false, &old_length, &new_length),
              (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_DOUBLE_EQ(new_length, 5 + 4 + 46);
    EXPECT_EQ(proximity_order(points, true, nullptr, nullptr), (std::vector<int32_t>{3, 1, 2, 0}));
    // Equal distances: the point stored first wins, wherever it lies.
    const std::vector<SORT_POINT> ring = {{{0, 0}, 0, -1, 0},
                                          {{0, -10}, 1, -1, 0},
                                          {{10, 0}, 2, -1, 0},
                                          {{-10, 0}, 3, -1, 0},
                                          {{0, 10}, 4, -1, 0}};
    const auto order = proximity_order(ring, false, nullptr, nullptr);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], 3) << "(-10, 0) is the smallest point";
    EXPECT_EQ(order[1], 0);
    EXPECT_EQ(order[2], 1) << "(0,-10), (10,0) and (0,10) are 10 away: the first stored wins";
}

TEST_F(ProximitySort, NothingToSortOnBlocksOnly) {
    EXPECT_EQ(sort_by_proximity(false), 0);
    EXPECT_EQ(g_status_text.str(), "There were no active elements to sort!");
}

TEST_F(ProximitySort, GroupsOfOneDCodeAreMergedAndUndoSplitsThemAgain) {
    pad(0, 1, pad_slot_, {900, 0});
    trace(0, 1, slot_, END_PTS(0, 50, 10, 50));
    // A second group of the same D code in front of the list, as an import can leave it.
    SUBLAYER* sublayer = ELEMENT_TABLES[0].layers[1].head;
    auto* second = new REGION(KIND_PAD, pad_slot_);
    second->holder = sublayer;
    second->next = sublayer->first;
    sublayer->first = second;
    g_walk_cursor.region = second;
    g_el_counter.bind(second);
    ASSERT_TRUE(add_pad_item({0, 0}));
    ASSERT_TRUE(add_pad_item({1000, 0}));
    const auto before = stored_order();
    const auto bytes = job_bytes();
    sort_by_proximity(false);
    int groups = 0;
    for (REGION* r = sublayer->first; r; r = r->next)
        ++groups;
    EXPECT_EQ(groups, 2) << "one pad group, one trace group";
    EXPECT_EQ(elements(false).size(), 4u);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(stored_order(), before);
    EXPECT_EQ(job_bytes(), bytes);
}

// The greedy walk by brute force: the smallest point first (x, then y), then always the nearest
// remaining point, the one stored first on equal distances; a trace's other end follows its end.
std::vector<int32_t> brute_force_order(const std::vector<SORT_POINT>& points, bool use_max) {
    std::vector<int32_t> order;
    std::vector<bool> used(points.size(), false);
    size_t current = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].at.x < points[current].at.x ||
            (points[i].at.x == points[current].at.x && points[i].at.y < points[current].at.y))
            current = i;
    while (true) {
        used[current] = true;
        order.push_back(static_cast<int32_t>(current));
        lPOINT position = points[current].at;
        if (points[current].partner >= 0) {
            const auto partner = static_cast<size_t>(points[current].partner);
            used[partner] = true;
            order.push_back(points[current].partner);
            position = points[partner].at;
        }
        size_t best = points.size();
        uint32_t best_distance = UINT32_MAX;
        for (size_t i = 0; i < points.size(); ++i) {
            if (used[i])
                continue;
            const uint32_t d = proximity_distance(position, points[i].at, use_max);
            if (best == points.size() || d < best_distance) {
                best = i;
                best_distance = d;
            }
        }
        if (best == points.size())
            break;
        current = best;
    }
    return order;
}

struct BoardCase {
    const char* file;
    bool use_max;
};

class ProximitySortBoards : public ProximitySort, public ::testing::WithParamInterface<BoardCase> {
};

TEST_P(ProximitySortBoards, GreedyWalkKeepsTheElementsAndUndoGivesTheSameBytes) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam().file, 1));
    deselect_all();
    clear_undo();
    // Each group's order against the brute-force walk.
    int groups = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD || r->kind == KIND_TRACE) {
                const auto points = group_sort_points(r);
                if (points.size() > 3000)
                    continue; // the brute force is quadratic
                double old_length = 0, new_length = 0;
                const auto order =
                    proximity_order(points, GetParam().use_max, &old_length, &new_length);
                ASSERT_EQ(order, brute_force_order(points, GetParam().use_max));
                ++groups;
            }
    EXPECT_GT(groups, 0);
    const auto multiset = undirected_elements();
    const auto bytes = job_bytes();
    EXPECT_GT(sort_by_proximity(GetParam().use_max), 0);
    EXPECT_LE(g_proximity_totals.new_total, g_proximity_totals.old_total);
    EXPECT_EQ(undirected_elements(), multiset);
    EXPECT_NE(job_bytes(), bytes);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_bytes(), bytes);
}

INSTANTIATE_TEST_SUITE_P(Boards, ProximitySortBoards,
                         ::testing::Values(BoardCase{"gerbv/example/ekf2/l1.grb", false},
                                           BoardCase{"gerbv/example/ekf2/l1.grb", true},
                                           BoardCase{"gerbv/example/hellboard/hellboard.front.gbr", false},
                                           BoardCase{"gerbv/example/hellboard/hellboard.back.gbr", true}));

} // namespace
