// Area and circumference of the selection: the overlap of two pads counted once, two board layers
// measured apart and added (the copper of the two sides never unites), a ring's net area with
// both its boundaries, the refusals, and the automation members in user units.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/selection_area.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

class SelectionArea : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        square_ = define_test_dcode(10, k_shape_square, 1000, 0);
        for (int l = 1; l <= 3; ++l)
            layer_desc(l).bnum = static_cast<uint8_t>(l);
    }
    // A selected square pad of 1000 at the point.
    void pad(int layer, lPOINT at) {
        EL_PLACE{1, layer, 1}.add_region(KIND_PAD, square_);
        ASSERT_TRUE(add_pad_item(at));
        ELEMENT_TABLES[1].raise_highest(layer);
    }
    int square_ = 0;
    EngineGuard engine_;
};

TEST_F(SelectionArea, OverlapOfTwoPadsCountsOnce) {
    pad(1, {0, 0});
    pad(1, {500, 0});
    const AREA_AND_CIRCUMFERENCE m = selection_area_and_circumference();
    EXPECT_NEAR(m.area, 1500.0 * 1000, 1);
    EXPECT_NEAR(m.circumference, 2 * (1500.0 + 1000), 1);
}

// The same two pads on two board layers: 2,000,000 in all, not the 1,500,000 of a union.
TEST_F(SelectionArea, BoardLayersAreMeasuredApartAndAdded) {
    pad(1, {0, 0});
    pad(2, {500, 0});
    const AREA_AND_CIRCUMFERENCE m = selection_area_and_circumference();
    EXPECT_NEAR(m.area, 2000.0 * 1000, 1);
    EXPECT_NEAR(m.circumference, 8000.0, 1);
    // Two layers of one board layer unite.
    layer_desc(2).bnum = 1;
    EXPECT_NEAR(selection_area_and_circumference().area, 1500.0 * 1000, 1);
}

TEST_F(SelectionArea, RingCountsItsNetAreaAndBothBoundaries) {
    EL_PLACE{1, 3, 1}.add_region(KIND_POLYGON, k_no_dcode_slot);
    auto* ring = new lPOLYGROUP(lPOLY(lRECT(0, 0, 3000, 3000)));
    ring->add_hole(new lPOLY(lRECT(1000, 1000, 2000, 2000)));
    ASSERT_TRUE(add_polygon_item(ring));
    ELEMENT_TABLES[1].raise_highest(3);
    const AREA_AND_CIRCUMFERENCE m = selection_area_and_circumference();
    EXPECT_NEAR(m.area, 9e6 - 1e6, 10);
    EXPECT_NEAR(m.circumference, 12000.0 + 4000.0, 1);
}

TEST_F(SelectionArea, NothingSelectedIsRefused) {
    g_last_error_code = 0;
    const AREA_AND_CIRCUMFERENCE m = selection_area_and_circumference();
    EXPECT_EQ(m.area, 0);
    EXPECT_EQ(g_last_error_code, 125);
    EXPECT_EQ(area_and_circumference_of_selection(), "");
}

TEST_F(SelectionArea, AutomationMembersAnswerInUserUnits) {
    pad(1, {0, 0});
    const double f = g_user_unit_factor;
    EXPECT_NEAR(copper_area_of_selection(), 1e6 / (f * f), 1e6 / (f * f) * 1e-9);
    // One group: its point (the pad centre), area and circumference.
    const CString text = area_and_circumference_of_selection();
    double x = 1, y = 1, area = 0, length = 0;
    ASSERT_EQ(std::sscanf(text.GetString(), "%lf %lf %lf %lf", &x, &y, &area, &length), 4)
        << text.GetString();
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    EXPECT_NEAR(area, 1e6 / (f * f), 1e6 / (f * f) * 1e-6);
    EXPECT_NEAR(length, 4000 / f, std::pow(10.0, -g_user_unit_decimals));
}

} // namespace
