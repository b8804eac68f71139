/*
 * Checks how setting an aperture changes the current D code, kept in g_active_dcode as a number
 * and a table slot. Outside import the aperture is written into the entry of that number; during
 * import the queue is flushed first and the slot is pointed at a matching or new entry while the
 * number stays. The fixture counts flushes through a hook in g_db_services and starts each test on
 * D11 without a slot.
 */
#include "database/current_dcode.h"
#include "database/db_services.h"

#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

namespace {

int g_flushes = 0;
void count_flush() {
    ++g_flushes;
}

class CurrentDcodeAperture : public ApertureEnv {
protected:
    void SetUp() override {
        ApertureEnv::SetUp();
        reset_db_services();
        // Set after reset_db_services(), which would otherwise drop the hook again.
        g_db_services.flush_import_queue = count_flush;
        g_flushes = 0;
        // D11 starts with no slot, so a correct slot afterwards must have come from the call under
        // test.
        g_active_dcode = {11, k_no_dcode_slot};
    }
    // Puts back the global hook and current D code before the base fixture tears down, so neither
    // reaches the next test.
    void TearDown() override {
        reset_db_services();
        g_active_dcode = DcodePair();
        ApertureEnv::TearDown();
    }
};

TEST_F(CurrentDcodeAperture, OutsideImportStoresTheNormalisedApertureInTheCurrentEntry) {
    // Equal sides reduce to the one-sided shape and y becomes 0: a 5 by 5 mil rectangle is stored
    // as a square with x of 5 mil, while 5 by 3 keeps both sides.
    const struct {
        int shape;
        int32_t x, y;
        int stored_shape;
        int32_t stored_y;
    } cases[] = {
        {k_shape_rectangle, 5 * k_mil, 5 * k_mil, k_shape_square, 0},
        {k_shape_obround, 4 * k_mil, 4 * k_mil, k_shape_circle, 0},
        {k_shape_rectangle, 5 * k_mil, 3 * k_mil, k_shape_rectangle, 3 * k_mil},
        {k_shape_circle, 7 * k_mil, 0, k_shape_circle, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        ASSERT_TRUE(set_current_dcode_aperture(make(c.shape, c.x, c.y), false, 3));
        const DIX_DESC* d11 = find_dcode(11);
        ASSERT_NE(d11, nullptr);
        EXPECT_EQ(g_active_dcode.slot, dcode_slot_of(11));
        EXPECT_EQ(g_active_dcode.number, 11);
        EXPECT_EQ(d11->aperture.shape, c.stored_shape);
        EXPECT_EQ(d11->aperture.x, c.x);
        EXPECT_EQ(d11->aperture.y, c.stored_y);
    }
    EXPECT_EQ(g_flushes, 0);
    EXPECT_TRUE(error_codes().empty());
}

TEST_F(CurrentDcodeAperture, DuringImportFlushesAndMapsToAMatchingDcode) {
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 7 * k_mil, 0), 20));
    const int d11_slot = dcode_slot_of(11);
    ASSERT_TRUE(set_current_dcode_aperture(make(k_shape_obround, 7 * k_mil, 7 * k_mil), true, 3));
    EXPECT_EQ(g_flushes, 1);
    // The equal-sided obround is the circle of D20: the current D code draws with D20's slot.
    EXPECT_EQ(g_active_dcode.slot, dcode_slot_of(20));
    EXPECT_EQ(g_active_dcode.number, 11);
    // D11 and D20 have different slots, so the slot check above cannot pass by coincidence.
    EXPECT_NE(d11_slot, dcode_slot_of(20));

    // Nothing matches a new size: a new D code is made from the current number on.
    ASSERT_TRUE(set_current_dcode_aperture(make(k_shape_circle, 9 * k_mil, 0), true, 3));
    EXPECT_EQ(g_flushes, 2);
    const DIX_DESC& chosen = g_dcode_table.entries[g_active_dcode.slot];
    EXPECT_GE(chosen.number, 11);
    EXPECT_EQ(chosen.aperture.shape, k_shape_circle);
    EXPECT_EQ(chosen.aperture.x, 9 * k_mil);
    // The file's own D code keeps its old aperture during import.
    EXPECT_EQ(find_dcode(20)->aperture.x, 7 * k_mil);
}

TEST_F(CurrentDcodeAperture, FailuresLeaveTheCurrentDcodeAlone) {
    const struct {
        const char* what;
        int number;
        APERTURE aperture;
        bool import;
        int mode;
        int error;
    } cases[] = {
        {"invalid number", 3, make(k_shape_circle, k_mil, 0), false, 3, 18},
        {"negative size", 11, make(k_shape_circle, -k_mil, 0), false, 3, 39},
        {"no match in a search-only mode", 11, make(k_shape_circle, 3 * k_mil, 0), true, 8, 94},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink.boxes.clear();
        // 4321 is a marker: finding it unchanged after the call shows that the failure did not
        // touch the slot.
        g_active_dcode = {c.number, 4321};
        EXPECT_FALSE(set_current_dcode_aperture(c.aperture, c.import, c.mode));
        EXPECT_EQ(g_active_dcode.slot, 4321);
        EXPECT_EQ(error_codes(), std::vector<int>{c.error});
    }
}

} // namespace
