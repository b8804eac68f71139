/*
 * Tests a spatial tree that finds the record nearest to a query point, and a sorted set of
 * integers that prints itself as ranges. Tree tests set the bounds before the first insert, keep
 * the record pointers that insert returns, and then call closest, which returns a rounded distance
 * and leaves the winning record in best(). Each closest call replaces that result, so best() has
 * to be read before the next query. The random test compares the tree with a plain scan over the
 * same points.
 */
#include "database/QT1P.h"
#include "database/SET_OF_INTS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using TREE = QT1P<DBP>;

// Makes distinct non-null pointer values that serve only as identities; nothing here dereferences
// them. Numbering starts at 1 because 0 would give a null pointer.
DBP tag(intptr_t n) {
    return DBP{nullptr, reinterpret_cast<ITEM_LINK*>(n * 16)};
}

TEST(PointTree, DepthOneLeafHoldsSamePointLaterFirst) {
    TREE tree;
    tree.set_bounds(lRECT(-100, -100, 100, 100));
    tree.set_depth(1);
    TREE::RECORD* a = tree.insert(tag(1), 5, 5);
    TREE::RECORD* b = tree.insert(tag(2), 5, 5);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->prev, b);
    EXPECT_EQ(tree.closest(5, 5, UINT32_MAX), 0u);
    EXPECT_EQ(tree.best(), b);
    EXPECT_TRUE(tree.remove(*b));
    // The removed record shares its point with a, so this shows that equal coordinates alone don't
    // make remove take the other record.
    EXPECT_FALSE(tree.remove(TREE::RECORD{tag(2), 5, 5}));
    EXPECT_EQ(tree.closest(5, 5, UINT32_MAX), 0u);
    EXPECT_EQ(tree.best(), a);
}

// Among equally distant records the direction from the query decides: larger sine first, then
// larger cosine. At 10 and -10 on the x axis both sines are 0, so cosine 1 beats -1; (0,10) has
// sine 1 and beats (10,0). Both insertion orders are run so that the result can't come from order.
TEST(PointTree, TieBreaksBySineThenCosine) {
    for (int order = 0; order < 2; ++order) {
        TREE tree;
        tree.set_bounds(lRECT(-100, -100, 100, 100));
        if (order == 0) {
            tree.insert(tag(1), 10, 0);
            tree.insert(tag(2), -10, 0);
        } else {
            tree.insert(tag(2), -10, 0);
            tree.insert(tag(1), 10, 0);
        }
        EXPECT_EQ(tree.closest(0, 0, UINT32_MAX), 10u);
        EXPECT_EQ(tree.best()->x, 10);
        TREE up;
        up.set_bounds(lRECT(-100, -100, 100, 100));
        up.insert(tag(order ? 3 : 4), 10, 0);
        up.insert(tag(order ? 4 : 3), 0, 10);
        EXPECT_EQ(up.closest(0, 0, UINT32_MAX), 10u);
        EXPECT_EQ(up.best()->y, 10);
    }
}

TEST(PointTree, NearestAgreesWithBruteForce) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> c(-5000, 5000);
    TREE tree;
    tree.set_bounds(lRECT(-5000, -5000, 5000, 5000));
    std::vector<TREE::RECORD*> records;
    // The two c(rng) arguments may be evaluated in either order, so x and y can differ between
    // compilers. The scan reads coordinates back from the records and is unaffected.
    for (int k = 0; k < 3000; ++k)
        records.push_back(tree.insert(tag(k + 1), c(rng), c(rng)));
    // Remove a third of them again.
    std::vector<lPOINT> live;
    for (int k = 0; k < 3000; ++k) {
        if (k % 3 == 0)
            ASSERT_TRUE(tree.remove(*records[static_cast<size_t>(k)]));
        else
            live.emplace_back(records[static_cast<size_t>(k)]->x,
                              records[static_cast<size_t>(k)]->y);
    }
    for (int q = 0; q < 500; ++q) {
        int x = c(rng) * 2, y = c(rng) * 2; // some queries outside the bounds
        uint32_t brute = UINT32_MAX;
        for (lPOINT p : live) {
            double d = std::hypot(double(p.x - x), double(p.y - y));
            // Rounds to the nearest integer as the tree must: a distance of 1.41 becomes 1, and
            // 2.5 becomes 3.
            brute = std::min(brute, static_cast<uint32_t>(d + 0.5));
        }
        EXPECT_EQ(tree.closest(x, y, UINT32_MAX), brute) << x << "," << y;
        // When nothing lies within the limit, closest returns the limit itself and best() is null,
        // so a returned 10 alone doesn't prove a hit.
        uint32_t limited = tree.closest(x, y, 10);
        if (brute > 10) {
            EXPECT_EQ(tree.best(), nullptr);
            EXPECT_EQ(limited, 10u);
        }
    }
    // A filter that refuses everything finds nothing.
    EXPECT_EQ(tree.closest(0, 0, UINT32_MAX, [](const TREE::RECORD&, uint32_t) { return false; }),
              UINT32_MAX);
    EXPECT_EQ(tree.best(), nullptr);
}

TEST(SetOfInts, AddAndText) {
    SET_OF_INTS s;
    EXPECT_EQ(s.index_of(3), -1);
    EXPECT_EQ(s.to_text(), "");
    for (int v : {7, 1, 3, 2, 8, 5, 3})
        s.add(v);
    EXPECT_EQ(s.values(), (std::vector<int>{1, 2, 3, 5, 7, 8}));
    EXPECT_EQ(s.to_text(), "1-3, 5, 7-8");
    EXPECT_TRUE(s.contains(5));
    EXPECT_FALSE(s.contains(4));
    // 4 is absent, yet the result is 3, the position of 5, the next larger value. A non-negative
    // index therefore doesn't mean membership; contains answers that.
    EXPECT_EQ(s.index_of(4), 3);
    SET_OF_INTS one;
    one.add(4);
    EXPECT_EQ(one.to_text(), "4");
    SET_OF_INTS t;
    t.add(1);
    t.add(9);
    t.add(5);
    t.add(9);
    EXPECT_EQ(t.values(), (std::vector<int>{1, 5, 9}));
}

} // namespace
