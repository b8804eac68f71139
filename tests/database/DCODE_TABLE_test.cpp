/*
 * Drives the shared g_dcode_table through the functions that define, look up and remove D codes. A
 * number is looked up through an index sorted by number, which yields a slot, and the slot's entry
 * holds the aperture and its use counts. The tests on the ApertureEnv fixture set those counts by
 * hand to stand for drawn elements. Message boxes land in the fixture's sink, where a test reads
 * the error codes and presets the answer to a question.
 */
#include "database/DCODE_TABLE.h"
#include "foundation/exceptions.h"

#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DcodeTableTest : public ApertureEnv {
protected:
    static APERTURE circle(int32_t d) {
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = d;
        a.y = 0;
        return a;
    }
};

TEST_F(DcodeTableTest, ClearedTableHoldsOnlyAnUndefinedD10) {
    EXPECT_EQ(g_dcode_table.count, 1);
    EXPECT_EQ(first_dcode_number(), 10);
    ASSERT_NE(find_dcode(10), nullptr);
    EXPECT_EQ(find_dcode(10)->aperture.shape, k_shape_undefined);
    EXPECT_EQ(g_dcode_table.entries[k_no_dcode_slot].aperture.shape, k_shape_none);
    // The index entry after the last D code is an end mark: a number above the highest valid one,
    // 99999, with no slot.
    EXPECT_EQ(g_dcode_table.index[1].number, 0x7fffffff);
    EXPECT_EQ(g_dcode_table.index[1].slot, k_no_dcode_slot);
}

// A cleared table counts no uses anywhere: in a D code's slot, and in a slot that holds no D code
// (where a transcoding duplicate was, or where a caller put elements of no D code).
TEST_F(DcodeTableTest, ClearingLeavesNoUsesInAnySlot) {
    ASSERT_TRUE(define_dcode(circle(100), 20));
    find_dcode(20)->flashes = 3;
    DIX_DESC& outside = g_dcode_table.entries[k_dcode_slots - 1];
    ASSERT_EQ(outside.number, 0);
    outside.traces = 2;
    outside.arcs = 1;
    clear_dcode_table();
    for (int slot = 0; slot < k_dcode_slots; ++slot) {
        const DIX_DESC& e = g_dcode_table.entries[slot];
        ASSERT_EQ(e.flashes + e.traces + e.arcs, 0u) << "slot " << slot;
    }
}

TEST_F(DcodeTableTest, NumbersAndLookups) {
    EXPECT_TRUE(check_dcode_number(4));
    EXPECT_TRUE(check_dcode_number(99999));
    EXPECT_FALSE(check_dcode_number(3));
    EXPECT_FALSE(check_dcode_number(100000));
    EXPECT_EQ(error_codes(), (std::vector<int>{18, 18}));
    EXPECT_EQ(dcode_slot_of(77), k_no_dcode_slot);
    EXPECT_EQ(find_dcode(77), nullptr);
    EXPECT_TRUE(define_dcode(circle(100), 11));
    EXPECT_TRUE(define_dcode(circle(100), 13));
    // D10, D11 and D13 exist here. Starting at 0 or 5 gives 12 and not a number below 10, although
    // 4 passes as valid; starting at the free 12 gives 12 itself, and at the taken 13 gives 14.
    EXPECT_EQ(next_free_dcode_number(0), 12);
    EXPECT_EQ(next_free_dcode_number(12), 12);
    EXPECT_EQ(next_free_dcode_number(5), 12);
    EXPECT_EQ(next_free_dcode_number(13), 14);
    EXPECT_FALSE(define_dcode(circle(100), 2));
}

TEST_F(DcodeTableTest, IndexStaysSortedAndSlotsStayPut) {
    for (int n : {50, 20, 30, 40, 15})
        ASSERT_TRUE(define_dcode(circle(n * 10), n));
    const int slot30 = dcode_slot_of(30);
    remove_dcode(find_dcode(20));
    // Regions refer to a D code by its slot, so removing D20 may close the gap in the index but
    // must not move D30's entry.
    EXPECT_EQ(dcode_slot_of(30), slot30);
    std::vector<int> numbers;
    for_each_dcode([&](DIX_DESC& e) { numbers.push_back(e.number); });
    EXPECT_EQ(numbers, (std::vector<int>{10, 15, 30, 40, 50}));
    EXPECT_EQ(g_dcode_table.index[g_dcode_table.count].number, 0x7fffffff);
    drop_placeholder_dcode();
    EXPECT_EQ(find_dcode(10), nullptr);
}

TEST_F(DcodeTableTest, RemovalByMarkersKeepsTheLastDcode) {
    define_generated_dcode(dcode_slot_of(10), circle(100));
    EXPECT_EQ(g_dcodes_changed, 1);
    // The only D code in the table survives, so the call reports 0. With D11 added, one of the two
    // goes and count is 1 again.
    EXPECT_EQ(delete_dcodes_by_markers(1, 1), 0);
    EXPECT_NE(find_dcode(10), nullptr);
    ASSERT_TRUE(define_dcode(circle(200), 11));
    find_dcode(11)->markers |= 1;
    EXPECT_EQ(delete_dcodes_by_markers(1, 1), 1);
    EXPECT_EQ(g_dcode_table.count, 1);
}

TEST_F(DcodeTableTest, NearestMatchPrefersTheLaterOnATie) {
    ASSERT_TRUE(define_dcode(circle(90), 20));
    ASSERT_TRUE(define_dcode(circle(110), 21));
    // Both neighbours are 10 away from 100 and within the tolerance of 10, so the tie rule decides
    // for D21. For 150 the nearest, 110, is 40 away and nothing is found.
    const int slot = find_or_make_dcode(circle(100), 1, 10, 10);
    EXPECT_EQ(slot, dcode_slot_of(21));
    EXPECT_EQ(find_or_make_dcode(circle(100), 2, 10, 0), dcode_slot_of(20));
    EXPECT_EQ(find_or_make_dcode(circle(150), 1, 10, 10), k_no_dcode_slot);
    EXPECT_EQ(g_current_dcode_slot, k_no_dcode_slot);
}

TEST_F(DcodeTableTest, FindOrMakeModesReuseIdenticalDcodes) {
    const int a = find_or_make_dcode(circle(100), 5, 100, 0);
    ASSERT_NE(a, k_no_dcode_slot);
    EXPECT_EQ(g_dcode_table.entries[a].number, 100);
    EXPECT_EQ(find_or_make_dcode(circle(100), 5, 100, 0), a);
    EXPECT_EQ(find_or_make_dcode(circle(100), 3, 10, 0), a);
    // Mode 5 searches from the start number only.
    const int b = find_or_make_dcode(circle(100), 5, 200, 0);
    EXPECT_EQ(g_dcode_table.entries[b].number, 200);
    EXPECT_EQ(find_or_make_dcode(circle(100), 8, 10, 0), k_no_dcode_slot);
}

TEST_F(DcodeTableTest, FullTableReportsOnceAndLeavesTheIndex) {
    for (int n = 11; g_dcode_table.count < k_dcode_slots; ++n)
        ASSERT_NE(find_or_add_dcode_slot(n), k_no_dcode_slot);
    sink.boxes.clear();
    int slot = 0;
    EXPECT_FALSE(get_or_create_dcode(&slot, 50000));
    EXPECT_EQ(slot, k_no_dcode_slot);
    EXPECT_EQ(error_codes(), std::vector<int>{7});
    EXPECT_EQ(g_dcode_table.count, k_dcode_slots);
    EXPECT_EQ(next_free_dcode_number(10), 0);
    EXPECT_EQ(find_dcode(50000), nullptr);
}

TEST_F(DcodeTableTest, RedefiningAUsedDcodeAsks) {
    ASSERT_TRUE(define_dcode(circle(100), 11));
    // A nonzero use count is what makes the redefinition ask; on IDNO the old aperture stays at
    // 100.
    find_dcode(11)->flashes = 3;
    sink.next_answer = IDNO;
    EXPECT_FALSE(redefine_dcode(11, circle(200)));
    EXPECT_EQ(find_dcode(11)->aperture.x, 100);
    sink.next_answer = IDYES;
    EXPECT_TRUE(redefine_dcode(11, circle(200)));
    EXPECT_EQ(find_dcode(11)->aperture.x, 200);
    find_dcode(11)->flashes = 0;
}

TEST_F(DcodeTableTest, NeighbourAndUnusedNumbers) {
    ASSERT_TRUE(define_dcode(circle(1), 11));
    ASSERT_TRUE(define_dcode(circle(2), 12));
    ASSERT_TRUE(define_dcode(circle(3), 14));
    // With D10, D11, D12 and D14 defined, D12 has 11 taken below it and gets 13 above. D14 has
    // both 13 and 15 free and gets the lower. The undefined 500 ends at 13 too, the lowest free
    // number from 10.
    EXPECT_EQ(neighbour_free_dcode_number(12), 13);
    EXPECT_EQ(neighbour_free_dcode_number(14), 13);
    find_dcode(10)->traces = 1;
    EXPECT_EQ(first_unused_dcode_number_from(0), 11);
    find_dcode(10)->traces = 0;
    EXPECT_EQ(neighbour_free_dcode_number(500), 13);
}

} // namespace

namespace {

// Keeps the last message as the raw format, a bar and the text; the format is not expanded, which
// is why the expected string begins with %s.
struct RecordingSink : IDcodeMessageSink {
    std::string text;
    void message(const char* format, const char* t) override {
        text = format;
        text += "|";
        text += t;
    }
};

TEST_F(DcodeTableTest, FailuresToFindADcode) {
    for (int n = 11; g_dcode_table.count < k_dcode_slots; ++n)
        ASSERT_NE(find_or_add_dcode_slot(n), k_no_dcode_slot);
    sink.boxes.clear();
    const APERTURE a = make(k_shape_rectangle, 10 * k_mil, 20 * k_mil);
    // The table is full, so no D code can be made for the rectangle. Without a sink the failure is
    // thrown; with one it becomes a message and the result is k_no_dcode_slot.
    EXPECT_THROW(dcode_for_aperture_or_fail(a, 10, nullptr), KRV_EXCEPTION);
    RecordingSink messages;
    EXPECT_EQ(dcode_for_aperture_or_fail(a, 10, &messages), k_no_dcode_slot);
    EXPECT_EQ(messages.text, "%s|Cannot process shape R 10     20");
    sink.boxes.clear();
    EXPECT_EQ(find_or_make_dcode_for(a, 3, 10, 0, 0, false), k_no_dcode_slot);
    // A full table has no free number: defining at 0 fails first.
    EXPECT_EQ(error_codes(), (std::vector<int>{18, 94}));
    EXPECT_NE(box_texts().back().find("Cannot generate shape R 10     20"), std::string::npos);
}

TEST_F(DcodeTableTest, FreeingAndKeeping) {
    find_dcode(10)->aperture = make(k_shape_circle, 5, 0);
    EXPECT_TRUE(free_dcode_if_unused(dcode_slot_of(10)));
    ASSERT_NE(find_dcode(10), nullptr); // the only D code is kept, undefined
    EXPECT_EQ(find_dcode(10)->aperture.shape, k_shape_undefined);
    for (int n : {11, 12, 13})
        ASSERT_TRUE(define_dcode(make(k_shape_circle, n, 0), n));
    find_dcode(12)->arcs = 1;
    EXPECT_FALSE(free_dcode_if_unused(dcode_slot_of(12)));
    // D11 goes, D12 is kept by its arc and D77 does not exist, hence 1. Keeping only D12 then
    // removes D10 and D13, hence 2.
    EXPECT_EQ(delete_unused_dcodes_in_set({11, 12, 77}), 1);
    EXPECT_EQ(keep_only_dcodes_in_set({12}), 2);
    EXPECT_EQ(g_dcode_table.count, 1);
    EXPECT_EQ(first_dcode_number(), 12);
    find_dcode(12)->arcs = 0;
}

} // namespace

namespace {

// Builds its own tables without the fixture, so it sees what the constructors set and not what a
// clearing call left.
TEST(DcodeTableStart, AFreshTableHoldsD10AndUnmappedTools) {
    const auto table = std::make_unique<DCODE_TABLE>();
    EXPECT_EQ(table->count, 1);
    EXPECT_EQ(table->index[0].number, 10);
    EXPECT_EQ(table->entries[0].aperture.shape, k_shape_undefined);
    EXPECT_EQ(table->index[1].slot, k_no_dcode_slot);
    const auto tools = std::make_unique<TOOL_TABLE>();
    EXPECT_EQ(tools->types[1], k_tool_unmapped);
    EXPECT_EQ(tools->diameters[255], default_drill_diameter());
}

} // namespace
