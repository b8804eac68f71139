/*
 * Fills trees with reproducible random boxes and compares their answers with a plain loop over the
 * same boxes or with a known count. Every test calls init with the bounds and the number of boxes,
 * inserts them, and then queries, removes or walks. The item pointer carries no address: it holds
 * the box's index, or index plus one, so a callback can tell which box it was given. Walks that
 * stop early leave the entry they stopped at in the tree's cursor, which two tests read afterwards
 * or from inside a callback.
 */
#include "geometry/BOX_TREE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

// Corners lie in -1000..1000 and sizes in 0..80, so no box reaches past 1080, the upper bound
// given to init. A size of 0 is possible, so degenerate boxes are covered too.
std::vector<lRECT> random_boxes(int n, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int32_t> c(-1000, 1000), s(0, 80);
    std::vector<lRECT> boxes;
    for (int i = 0; i < n; ++i) {
        const int32_t x = c(rng), y = c(rng);
        boxes.emplace_back(x, y, x + s(rng), y + s(rng));
    }
    return boxes;
}

// Removing an entry by its own box: the walk goes on past the erased entry (to the root's other
// entries and the children) and must not read the box from the freed entry (AddressSanitizer
// reports it as a use after free).
TEST(BoxTree, RemovingAnEntryByItsOwnBoxReadsNoFreedBox) {
    std::vector<lRECT> boxes = random_boxes(64, 3);
    boxes.emplace_back(-1000, -1000, 1080, 1080); // spans every quadrant: stays at the root
    BOX_TREE tree;
    tree.init({-1000, -1000, 1080, 1080}, uint32_t(boxes.size()));
    for (size_t i = 0; i < boxes.size(); ++i)
        tree.insert({nullptr, reinterpret_cast<void*>(i + 1), boxes[i]});
    while (tree.count() > 0) {
        BOX_TREE_ENTRY* chosen = nullptr;
        // The assignment yields a non-null pointer, so the predicate is true at once and the walk
        // stops at the first entry it meets.
        tree.walk_until([&](BOX_TREE_ENTRY& e) { return (chosen = &e) != nullptr; });
        ASSERT_NE(chosen, nullptr);
        const size_t before = tree.count();
        tree.remove_if([&](BOX_TREE_ENTRY& e) { return &e == chosen; }, chosen->box);
        ASSERT_EQ(tree.count(), before - 1);
    }
}

TEST(BoxTree, QueriesFindExactlyTheMeetingBoxes) {
    std::vector<lRECT> boxes = random_boxes(2000, 1);
    boxes.emplace_back(5000, 5000, 5010, 5010); // outside the bounds: kept at the root
    BOX_TREE tree;
    tree.init({-1000, -1000, 1080, 1080}, uint32_t(boxes.size()));
    for (size_t i = 0; i < boxes.size(); ++i)
        tree.insert({nullptr, reinterpret_cast<void*>(i + 1), boxes[i]});
    EXPECT_EQ(tree.count(), boxes.size());
    for (const lRECT& q : random_boxes(200, 2)) {
        // Sets of ids make the comparison independent of the order in which the tree visits its
        // nodes.
        std::set<size_t> expected, got;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (!boxes[i].is_disjoint(q))
                expected.insert(i + 1);
        tree.query(q, [&](BOX_TREE_ENTRY& e) { got.insert(size_t(e.item)); });
        EXPECT_EQ(got, expected);
        // This callback gets no argument and reads the entry from the cursor, so the cursor must
        // be set before each call.
        const bool any = tree.any([&] { return tree.cursor != nullptr; }, q);
        EXPECT_EQ(any, !expected.empty());
    }
    std::set<size_t> found;
    tree.query({4990, 4990, 5001, 5001}, [&](BOX_TREE_ENTRY& e) { found.insert(size_t(e.item)); });
    EXPECT_EQ(found, std::set<size_t>{boxes.size()});
}

TEST(BoxTree, RemoveIfAndWalk) {
    const std::vector<lRECT> boxes = random_boxes(500, 3);
    BOX_TREE tree;
    tree.init({-1000, -1000, 1080, 1080}, 500);
    for (size_t i = 0; i < boxes.size(); ++i)
        tree.insert({nullptr, reinterpret_cast<void*>(i), boxes[i]});
    // The box covers all entries, which leaves the choice to the predicate: of the items 0 to 499,
    // the 250 even ones go.
    tree.remove_if([](BOX_TREE_ENTRY& e) { return size_t(e.item) % 2 == 0; },
                   {-2000, -2000, 2000, 2000});
    EXPECT_EQ(tree.count(), 250u);
    size_t n = 0;
    tree.visit_all([&](BOX_TREE_ENTRY& e) {
        EXPECT_EQ(size_t(e.item) % 2, 1u);
        ++n;
    });
    EXPECT_EQ(n, 250u);
    EXPECT_TRUE(tree.walk_until([](BOX_TREE_ENTRY& e) { return size_t(e.item) == 7; }));
    EXPECT_EQ(size_t(tree.cursor->item), 7u);
    tree.remove_if([](BOX_TREE_ENTRY&) { return true; }, {-2000, -2000, 2000, 2000});
    EXPECT_EQ(tree.count(), 0u);
    EXPECT_FALSE(tree.walk_until([](BOX_TREE_ENTRY&) { return true; }));
}

TEST(BoxTree, NearestFindsTheClosestEntry) {
    const std::vector<lRECT> boxes = random_boxes(1000, 4);
    BOX_TREE tree;
    tree.init({-1000, -1000, 1080, 1080}, 1000);
    for (size_t i = 0; i < boxes.size(); ++i)
        tree.insert({nullptr, reinterpret_cast<void*>(i), boxes[i]});
    std::mt19937_64 rng(9);
    std::uniform_int_distribution<int32_t> c(-1500, 1500);
    for (int t = 0; t < 200; ++t) {
        const lPOINT p(c(rng), c(rng));
        uint32_t expected = 0xFFFFFFFFu;
        for (const lRECT& b : boxes)
            expected = std::min(expected, b.distance_to_point(p.x, p.y));
        uint32_t best = 0xFFFFFFFFu;
        // The callback lowers best, the variable the search was given as its limit. Comparing
        // distances instead of entries keeps ties from mattering.
        tree.find_nearest(p, best, [&](BOX_TREE_ENTRY&, uint32_t d) { best = d; });
        EXPECT_EQ(best, expected);
    }
}

} // namespace
