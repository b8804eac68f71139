/*
 * Places single pads on chosen layers of two element tables and checks the boxes computed around
 * them, the draw size taken from a region and the frame set for a selection. The expected boxes
 * count a pad by its position alone, with no size. For the frame tests record_frame stands in for
 * the view in g_db_services, so what selection_frame passes on lands in two globals. The counter
 * is reset before such a test acts, because the globals outlive each fixture.
 */
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/aperture_services.h"
#include "database/layer_operations.h"
#include "support/database_test_env.h"
#include "support/layer_states_scope.h"

#include "foundation/messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class TableExtents : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_aperture_tables();
        install_tool_diameters();
    }
    void TearDown() override {
        // The regions refer to D codes by slot, so they go before the aperture tables are emptied.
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
    // Layers 2 and 3 hold (100, 100) and (-50, 20), so ymin is 20; the null set of the next check
    // lets in layer 1's pad at (0, 0), which pulls ymin down to 0.
    EXPECT_EQ(ELEMENT_TABLES[0].extent(false, false, true, &set), lRECT(-50, 20, 100, 100));
    EXPECT_EQ(ELEMENT_TABLES[0].extent(false, false, true, nullptr), lRECT(-50, 0, 100, 100));
    const LAYER_CHOOSER_BASE none = LAYER_CHOOSER_BASE::range_of(7, 9);
    EXPECT_TRUE(ELEMENT_TABLES[0].extent(false, false, true, &none).is_inverted());
}

TEST_F(TableExtents, AllTablesOrOneLayer) {
    pad(0, 1, 1, 10, 0, 0);
    pad(1, 2, 1, 10, 100, 100);
    // Layer 0 asks for all layers, another number for that layer alone. A single pad gives a box
    // without width or height, which is still distinct from the inverted box of the empty layer 9.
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
    // Half of 101 is 50.5 and comes out as 51; half of 40 is 20.
    EXPECT_EQ(g_draw_half_size, lPOINT(51, 20));
    // A polygon has no aperture slot, so the rectangle left by the call before must be replaced by
    // an undefined shape of size zero.
    REGION* poly = EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    set_draw_size_from_region(poly);
    EXPECT_EQ(g_draw_shape, k_shape_undefined);
    EXPECT_EQ(g_draw_half_size, lPOINT(0, 0));
}

lRECT g_frame_set;
int g_frames_set = 0;
bool record_frame(const lRECT& r) {
    g_frame_set = r;
    ++g_frames_set;
    return true;
}

struct FRAME_CASE {
    const char* name;
    int32_t dx, dy;
    bool skip_scratch;
    lRECT frame; // the frame that reaches the view
};

class SelectionFrame : public TableExtents, public ::testing::WithParamInterface<FRAME_CASE> {
protected:
    void SetUp() override {
        TableExtents::SetUp();
        g_frames_set = 0;
        g_db_services.set_frame_rect = record_frame;
        // Layer 3 is a scratch layer.
        states_.emplace(
            [](int l) { return l == 3 ? LAYER_VISIBLE | LAYER_SCRATCH : LAYER_VISIBLE; });
    }
    void TearDown() override {
        // The layer states end before the base TearDown runs, the reverse of the order in SetUp.
        states_.reset();
        TableExtents::TearDown();
    }
    std::optional<LayerStatesScope> states_;
};

// The extent of both tables over the set, widened by the margins and kept in the coordinate
// range, becomes the frame.
TEST_P(SelectionFrame, FramesTheDataOfTheSet) {
    const FRAME_CASE& c = GetParam();
    pad(0, 1, 1, 10, 0, 0);
    pad(1, 2, 1, 10, 100, 200);
    pad(0, 3, 1, 10, -500, 0);
    pad(0, 9, 1, 10, 9000, 9000); // outside the set
    const LAYER_CHOOSER_BASE set = LAYER_CHOOSER_BASE::range_of(1, 3);
    EXPECT_TRUE(selection_frame(set, c.dx, c.dy, false, c.skip_scratch));
    EXPECT_EQ(g_frames_set, 1);
    EXPECT_EQ(g_frame_set, c.frame);
}

// Skipping the scratch layer drops the pad at x -500, so xmin becomes 0 and, with a margin of 10,
// -10. The huge margin stops at the coordinate limits in x only; y still gets its 5.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionFrame,
    ::testing::Values(FRAME_CASE{"NoMargin", 0, 0, false, lRECT(-500, 0, 100, 200)},
                      FRAME_CASE{"Margins", 10, 20, false, lRECT(-510, -20, 110, 220)},
                      FRAME_CASE{"ScratchLayerSkipped", 10, 20, true, lRECT(-10, -20, 110, 220)},
                      FRAME_CASE{"HugeMarginIsClamped", 2000000000, 5, true,
                                 lRECT(-1000000000, -5, 1000000000, 205)}),
    [](const ::testing::TestParamInfo<FRAME_CASE>& info) { return std::string(info.param.name); });

TEST_F(TableExtents, SelectionFrameWithoutDataLeavesTheFrame) {
    g_frames_set = 0;
    g_db_services.set_frame_rect = record_frame;
    pad(0, 9, 1, 10, 5, 5);
    EXPECT_FALSE(selection_frame(LAYER_CHOOSER_BASE::range_of(1, 3), 10, 10, true, true));
    EXPECT_EQ(g_frames_set, 0);
}

// Without the view the frame cannot be kept: the default says so and nothing is claimed.
TEST_F(TableExtents, SelectionFrameWithoutTheViewSaysSo) {
    // The set holds data here, so the false result comes from the absent view and not from an
    // empty extent.
    pad(0, 1, 1, 10, 5, 5);
    EXPECT_FALSE(selection_frame(LAYER_CHOOSER_BASE::range_of(1, 3), 0, 0, false, false));
    EXPECT_NE(g_status_text.str().find("not in this run"), std::string::npos)
        << g_status_text.str();
}

} // namespace
