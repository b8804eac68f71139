#include "database/aperture_services.h"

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
    install_aperture_db_services();
    APERTURE r;
    r.reset(k_shape_rectangle);
    r.x = 11;
    r.y = 20;
    ASSERT_TRUE(define_dcode(r, 20));
    const int slot = dcode_slot_of(20);
    int32_t hx = 0, hy = 0;
    g_db_services.aperture_half_size(slot, &hx, &hy);
    EXPECT_EQ(hx, 6);
    EXPECT_EQ(hy, 10);
    *g_db_services.use_counter(1, slot) += 3;
    EXPECT_EQ(find_dcode(20)->traces, 3u);
    EXPECT_FALSE(dcode_unused(20));
    EXPECT_EQ(g_db_services.use_counter(0, k_no_dcode_slot), nullptr);
    *g_db_services.use_counter(4, 9) += 2;
    EXPECT_EQ(tool_use_count(9), 2u);
    EXPECT_EQ(g_db_services.tool_half_diameter(9), 20 * k_mil);
    find_dcode(20)->aperture.toggle_blank();
    EXPECT_TRUE(g_db_services.dcode_slot_is_blanked(slot));
    find_dcode(20)->traces = 0;
    g_tool_table.uses[9] = 0;
}

} // namespace
