/*
 * Checks the functions through which other code measures, counts and hit-tests apertures by table
 * slot. D codes are first defined by number, then addressed by the slot that dcode_slot_of
 * returns, while tools are addressed by their own number. Both live in global tables that
 * clear_aperture_tables empties.
 */
#include "database/aperture_services.h"
#include "geometry/ROUTING_PATH.h"

#include "database/db_services.h"
#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

namespace {

class ApertureServicesTest : public ApertureEnv {
protected:
    void TearDown() override {
        reset_db_services();
        ApertureEnv::TearDown();
    }
};

TEST_F(ApertureServicesTest, TheStoreCountsAndMeasuresThroughTheTables) {
    install_tool_diameters();
    APERTURE r;
    r.reset(k_shape_rectangle);
    r.x = 11;
    r.y = 20;
    ASSERT_TRUE(define_dcode(r, 20));
    const int slot = dcode_slot_of(20);
    int32_t hx = 0, hy = 0;
    aperture_half_size(slot, &hx, &hy);
    // An odd size rounds up: half of 11 is taken as 6.
    EXPECT_EQ(hx, 6);
    EXPECT_EQ(hy, 10);
    *use_counter(1, slot) += 3;
    // Counter kind 1 is the trace count of a D code, while kind 4 counts uses of a tool; without a
    // slot there is no counter and the pointer is null.
    EXPECT_EQ(find_dcode(20)->traces, 3u);
    EXPECT_FALSE(dcode_unused(20));
    EXPECT_EQ(use_counter(0, k_no_dcode_slot), nullptr);
    *use_counter(4, 9) += 2;
    EXPECT_EQ(tool_use_count(9), 2u);
    EXPECT_EQ(tool_half_diameter(9), 20 * k_mil);
    EXPECT_EQ(g_routing_path_services.tool_diameter(9), 40 * k_mil);
    EXPECT_EQ(g_routing_path_services.tool_diameter(0), 0);
    find_dcode(20)->aperture.toggle_blank();
    EXPECT_TRUE(dcode_slot_is_blanked(slot));
    find_dcode(20)->traces = 0;
    g_tool_table.uses[9] = 0;
}

TEST_F(ApertureServicesTest, SegmentsMeetingPads) {
    install_tool_diameters();
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 100, 0), 20));
    ASSERT_TRUE(define_dcode(make(k_shape_rectangle, 100, 40, 45), 21));
    const int round = dcode_slot_of(20), turned = dcode_slot_of(21);
    // Without a segment the answer depends on the slot alone: true for a defined one, false for
    // none.
    EXPECT_TRUE(aperture_meets_segment(round, nullptr));
    EXPECT_FALSE(aperture_meets_segment(k_no_dcode_slot, nullptr));
    // Segments are relative to the aperture's centre. The circle has radius 50, so y = 49 meets it
    // and 51 does not. The rectangle's long axis points along (1, 1) and reaches 50, so (30, 30),
    // at 42.4, is inside; (40, -40) lies across the short axis, which reaches 20.
    struct {
        int slot;
        END_PTS s;
        bool meets;
    } const cases[] = {
        {round, {-200, 49, 200, 49}, true}, {round, {-200, 51, 200, 51}, false},
        {round, {0, 0, 1, 1}, true}, // wholly inside
        {turned, {30, 30, 60, 60}, true},   {turned, {40, -40, 60, -60}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aperture_meets_segment(c.slot, &c.s), c.meets) << c.s.p1.x << "," << c.s.p1.y;
}

TEST_F(ApertureServicesTest, ClearingTheJobEmptiesTheTables) {
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 100, 0), 20));
    g_tool_table.uses[3] = 5;
    g_tool_table.types[3] = k_tool_via;
    clear_aperture_tables();
    // One entry survives clearing, and the first number is 10.
    EXPECT_EQ(g_dcode_table.count, 1);
    EXPECT_EQ(first_dcode_number(), 10);
    EXPECT_EQ(g_tool_table.uses[3], 0u);
    EXPECT_EQ(g_tool_table.types[3], k_tool_unmapped);
}

} // namespace
