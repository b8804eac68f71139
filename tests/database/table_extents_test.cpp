#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/aperture_services.h"
#include "database/layer_operations.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

namespace {

class TableExtents : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_aperture_tables();
        install_aperture_db_services();
    }
    void TearDown() override {
        clear_database(true, true);
        clear_aperture_tables();
        DatabaseTestEnv::TearDown();
    }
};

TEST_F(TableExtents, LayerSetRestrictsTheTableExtent) {
    pad(0, 1, 1, 10, 0, 0);
    pad(0, 2, 1, 10, 100, 100);
    pad(0, 3, 1, 10, -50, 20);
    const LAYER_CHOOSER_BASE set = LAYER_CHOOSER_BASE::range_of(2, 3);
    EXPECT_EQ(ELEMENT_TABLES[0].extent(false, false, true, &set), lRECT(-50, 20, 100, 100));
    EXPECT_EQ(ELEMENT_TABLES[0].extent(false, false, true, nullptr), lRECT(-50, 0, 100, 100));
    const LAYER_CHOOSER_BASE none = LAYER_CHOOSER_BASE::range_of(7, 9);
    EXPECT_TRUE(ELEMENT_TABLES[0].extent(false, false, true, &none).is_inverted());
}

TEST_F(TableExtents, AllTablesOrOneLayer) {
    pad(0, 1, 1, 10, 0, 0);
    pad(1, 2, 1, 10, 100, 100);
    EXPECT_EQ(extent_all_tables(false, false, true, 0), lRECT(0, 0, 100, 100));
    EXPECT_EQ(extent_all_tables(false, false, true, 2), lRECT(100, 100, 100, 100));
    EXPECT_TRUE(extent_all_tables(false, false, true, 9).is_inverted());
}

TEST_F(TableExtents, DrawSizeFromRegionSeesRealShapes) {
    APERTURE a;
    a.reset(k_shape_rectangle);
    a.x = 101;
    a.y = 40;
    ASSERT_TRUE(define_dcode(a, 10));
    REGION* r = pad(0, 1, 1, dcode_slot_of(10), 0, 0);
    set_draw_size_from_region(r);
    EXPECT_EQ(g_draw_shape, k_shape_rectangle);
    EXPECT_EQ(g_draw_half_size, lPOINT(51, 20));
    REGION* poly = EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    set_draw_size_from_region(poly);
    EXPECT_EQ(g_draw_shape, k_shape_undefined);
    EXPECT_EQ(g_draw_half_size, lPOINT(0, 0));
}

} // namespace
