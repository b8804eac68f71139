// Sorted element records: the sentinels, x-range queries as a table of cases, compaction, the
// binary search, the dropping of records at the invalid point before a sort (they used to sort
// past the trailing sentinel, so that scans ran off the table), and pad collection by D code.
#include "fabrication/shape_records.h"

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/kind_actions.h"
#include "support/trace_repair_env.h"

#include <gtest/gtest.h>

namespace {

// Both ends of the record get the same point, as for a pad. State 0 is what compact() treats as
// unused.
SHAPE_REC at(int32_t x, int32_t y, uint8_t state = 0) {
    SHAPE_REC r;
    r.p1 = r.p2 = {x, y};
    r.state = state;
    return r;
}

// Keeps the order the table needs: begin() puts in the leading sentinel, end() the trailing one,
// and the sort comes last, when both are in place to frame the records.
SHAPE_REC_TABLE table_of(std::initializer_list<SHAPE_REC> records) {
    SHAPE_REC_TABLE t;
    t.begin();
    for (const SHAPE_REC& r : records)
        t.append(r);
    t.end();
    t.sort(compare_points);
    return t;
}

TEST(ShapeRecords, BeginThenEndHoldsTheTwoSentinelsOnly) {
    SHAPE_REC_TABLE t;
    EXPECT_EQ(t.begin(), 0);
    EXPECT_EQ(t.end(), 0);
    // stored() counts the sentinels and count() does not, so an empty table has 2 stored and a
    // count of 0.
    ASSERT_EQ(t.stored(), 2u);
    EXPECT_EQ(t[0].p1.x, k_leading_sentinel_x);
    EXPECT_EQ(t[1].p1.x, k_trailing_sentinel_x);
    EXPECT_EQ(t.count(), 0);
}

TEST(ShapeRecords, CandidatesInXRange) {
    // Given out of order and with x = 20 twice, to show that equal x values are found together.
    // Sorted, the x values are 10, 20, 20, 30, 40 at indexes 1 to 5.
    SHAPE_REC_TABLE t = table_of({at(30, 0), at(10, 5), at(20, 1), at(20, 0), at(40, 0)});
    struct CASE {
        int32_t lo, hi;
        int expected;
        int32_t first_x; // x of the first record in range (when any)
    } cases[] = {
        {15, 25, 2, 20}, {10, 40, 5, 10}, {0, 5, 0, 0},   {25, 15, 0, 0},
        {41, 99, 0, 0},  {20, 20, 2, 20}, {-99, 10, 1, 10}, {30, 30, 1, 30},
    };
    for (const CASE& c : cases) {
        // The two pointers are the neighbours just outside the range, so the number inside is
        // after - before - 1. For 15..25 they are indexes 1 and 4, which gives 2. Both limits are
        // inclusive, and a reversed range such as 25..15 is empty.
        auto [before, after] = candidates_in_x_range(t, c.lo, c.hi);
        ASSERT_LE(before, after) << c.lo << ".." << c.hi;
        EXPECT_EQ(after - before - 1, c.expected) << c.lo << ".." << c.hi;
        for (SHAPE_REC* r = before + 1; r < after; ++r) {
            EXPECT_GE(r->p1.x, c.lo);
            EXPECT_LE(r->p1.x, c.hi);
        }
        if (c.expected)
            EXPECT_EQ(before[1].p1.x, c.first_x);
    }
}

TEST(ShapeRecords, CompactKeepsUsedRecordsAndTheSentinels) {
    // States 8 and 1 both survive compact(1), and the two records of state 0 go. The trailing
    // sentinel moves up to index 3.
    SHAPE_REC_TABLE t = table_of({at(1, 0), at(2, 0, 8), at(3, 0, 1), at(4, 0)});
    SHAPE_REC_TABLE none = table_of({at(1, 0), at(2, 0)});
    EXPECT_EQ(none.compact(1), 0);
    EXPECT_EQ(none.stored(), 2u);
    EXPECT_EQ(t.compact(1), 2);
    EXPECT_EQ(t[1].p1.x, 2);
    EXPECT_EQ(t[2].p1.x, 3);
    EXPECT_EQ(t[3].p1.x, k_trailing_sentinel_x);
}

TEST(ShapeRecords, FindAndTruncate) {
    SHAPE_REC_TABLE t = table_of({at(5, 5), at(1, 2), at(3, 4)});
    ASSERT_NE(t.find(at(3, 4)), nullptr);
    EXPECT_EQ(t.find(at(3, 4))->p1.y, 4);
    // The point (3, 5) shares its x with a record but not its y, so the search has to compare
    // both.
    EXPECT_EQ(t.find(at(3, 5)), nullptr);
    EXPECT_EQ(t.truncate_after(&t[1]), 0);
    EXPECT_EQ(t.stored(), 2u);
}

TEST(ShapeRecords, RecordsAtTheInvalidPointAreDroppedBeforeSorting) {
    SHAPE_REC_TABLE t;
    t.begin();
    t.append(at(50, 0));
    t.append(at(INVALID_COORD, INVALID_COORD));
    t.append(at(-50, 0));
    // A negated invalid x is dropped too, even with an ordinary y.
    t.append(at(-INVALID_COORD, 0));
    t.end();
    t.sort(compare_points_then_link);
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t[1].p1.x, -50);
    EXPECT_EQ(t[2].p1.x, 50);
    EXPECT_EQ(t[3].p1.x, k_trailing_sentinel_x) << "the trailing sentinel stays last";
    // A scan up to the largest coordinates stops at the trailing sentinel.
    auto [before, after] = candidates_in_x_range(t, -1000000000, 1000000000);
    EXPECT_EQ(after - before - 1, 2);
    EXPECT_EQ(after, &t[3]);
}

TEST(ShapeRecords, ComparatorsOrderByTheirKeys) {
    // The two points are chosen so that the keys disagree: a comes first by x, b comes first by y.
    const SHAPE_REC a = at(1, 9), b = at(2, 0);
    EXPECT_EQ(compare_points(a, b), -1);
    EXPECT_EQ(compare_y_then_x(a, b), 1);
    EXPECT_EQ(compare_points(a, a), 0);
}

class CollectPads : public TraceRepairEnv {};

TEST_F(CollectPads, PadsOfTheSlotOnlySorted) {
    const int big = define_test_dcode(11, k_shape_circle, 1000, 0);
    const int small = define_test_dcode(12, k_shape_circle, 400, 0);
    pad(0, 1, big, {500, 0});
    pad(0, 1, small, {100, 0});
    // This pad lies in the other table, and the three pads expected below include it, so both
    // tables are searched.
    pad(1, 1, big, {-200, 7});
    pad(0, 1, big, {500, -3});
    const LAYER_RANGE saved = g_op_layer_range;
    g_op_layer_range = {1, 1};
    g_current_slot[0] = big;
    EXPECT_TRUE(collect_pads(true));
    ASSERT_EQ(g_candidate_table.count(), 3);
    // Ordered by x, then by y: the two pads at x = 500 come out with y = -3 before y = 0, against
    // the order they were placed in.
    EXPECT_EQ(g_candidate_table[1].p1, (lPOINT{-200, 7}));
    EXPECT_EQ(g_candidate_table[2].p1, (lPOINT{500, -3}));
    EXPECT_EQ(g_candidate_table[3].p1, (lPOINT{500, 0}));
    EXPECT_EQ(g_candidate_table[3].link.kind(), KIND_PAD);

    // A D code without pads makes the collection return false but still leaves a framed, empty
    // table; collect_pads(false) removes the sentinels as well.
    g_current_slot[0] = define_test_dcode(13, k_shape_circle, 300, 0);
    EXPECT_FALSE(collect_pads(true));
    EXPECT_EQ(g_candidate_table.stored(), 2u) << "only the sentinels";
    EXPECT_FALSE(collect_pads(false));
    EXPECT_EQ(g_candidate_table.stored(), 0u);
    g_op_layer_range = saved;
}

} // namespace
