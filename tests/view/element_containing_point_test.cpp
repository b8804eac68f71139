// The element whose area holds a point, as a table of small layouts: a pad inside a polygon wins
// over the polygon (its position is nearer than the polygon's boundary), a point in the polygon
// only gives the polygon, the stroke of a trace counts and the space beside it does not, a pad
// of no size has no area, hidden layers count, the selected table is searched too, a point on a
// pad's position ends the search at once, and a step-and-repeat copy is found (with its offset)
// only when blocks are entered.
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/DBP_outlines.h"
#include "support/boolean_engine_guard.h"
#include "view/closest_search.h"
#include "view/element_containing_point.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct CONTAINING_CASE {
    const char* name;
    lPOINT point;
    bool into_blocks;
    bool found;
    int kind;      // of the answer
    int layer;     // of the answer
    lPOINT offset; // the copy the answer was found in
    lPOINT pad_at; // a pad's position, when the answer is a pad
};

class ElementContainingPoint : public SelectionApertureEnv,
                               public ::testing::WithParamInterface<CONTAINING_CASE> {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        // Layer 1: a 10000 square polygon with a round pad of 2000 at its middle, a round pad of
        // no size at (9000, 9000) and a trace of width 1000 along y = 20000.
        // A circle's second size is its hole.
        const int round = dcode(10, k_shape_circle, 2000, 0);
        const int none = dcode(11, k_shape_circle, 0, 0);
        const int line = dcode(12, k_shape_circle, 1000, 0);
        EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
        add_polygon_item(new_poly_group(new lPOLY(lRECT(0, 0, 10000, 10000))));
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, round);
        add_pad_item({5000, 5000});
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, none);
        add_pad_item({9000, 9000});
        EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, line);
        add_trace_item(END_PTS(0, 20000, 10000, 20000));
        // Layer 2, hidden: a pad at (30000, 0). Layer 3, selected table: a pad at (40000, 0).
        EL_PLACE{0, 2, 1}.add_region(KIND_PAD, round);
        add_pad_item({30000, 0});
        EL_PLACE{1, 3, 1}.add_region(KIND_PAD, round);
        add_pad_item({40000, 0});
        // Layer 4: a block of 3 x 1 copies 10000 apart holding a pad at (50000, 0).
        SR_BLOCK* sr = sr_block(layer(0, 4).get_sublayer(1), 3, 1, 10000, 0, 7);
        pad_in(sr, round, 50000, 0);
        for (int table : {0, 1})
            for (int l = 1; l <= 4; ++l)
                ELEMENT_TABLES[table].raise_highest(l);
        LAYER_DESCRIPTORS[2].state &= uint8_t(~LAYER_VISIBLE);
    }
    void TearDown() override {
        free_cached_outline();
        g_closest_candidates.clear();
        LAYER_DESCRIPTORS[2].state |= LAYER_VISIBLE;
        SelectionApertureEnv::TearDown();
    }
    EngineGuard engine_;
};

TEST_P(ElementContainingPoint, FindsTheNearestElementWhoseAreaHoldsThePoint) {
    const CONTAINING_CASE& c = GetParam();
    ELEMENT_VALUE out;
    const bool found =
        element_containing_point(c.point, LAYER_CHOOSER_BASE::range_of(1, 4), c.into_blocks, out);
    ASSERT_EQ(found, c.found);
    if (!found) {
        EXPECT_TRUE(g_closest_candidates.empty());
        return;
    }
    ASSERT_EQ(g_closest_candidates.size(), 1u) << "the winner is the only candidate";
    EXPECT_EQ(out.kind, c.kind);
    EXPECT_EQ(out.layer, c.layer);
    EXPECT_EQ(out.offset, c.offset);
    if (c.kind == KIND_PAD)
        EXPECT_EQ(out.point, c.pad_at);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ElementContainingPoint,
    ::testing::Values(
        CONTAINING_CASE{
            "PadInsideThePolygonWins", {5600, 5000}, false, true, KIND_PAD, 1, {}, {5000, 5000}},
        CONTAINING_CASE{
            "OnThePadsPosition", {5000, 5000}, false, true, KIND_PAD, 1, {}, {5000, 5000}},
        CONTAINING_CASE{"PolygonOnly", {2000, 2000}, false, true, KIND_POLYGON, 1, {}, {}},
        CONTAINING_CASE{"PadOfNoSizeHasNoArea", {9000, 9000}, false, true, KIND_POLYGON, 1, {}, {}},
        CONTAINING_CASE{"InTheTracesStroke", {4000, 20400}, false, true, KIND_TRACE, 1, {}, {}},
        CONTAINING_CASE{"BesideTheTrace", {4000, 20600}, false, false, 0, 0, {}, {}},
        CONTAINING_CASE{"Nothing", {-5000, -5000}, false, false, 0, 0, {}, {}},
        CONTAINING_CASE{"HiddenLayerCounts", {30500, 0}, false, true, KIND_PAD, 2, {}, {30000, 0}},
        CONTAINING_CASE{
            "SelectedTableCounts", {40000, 900}, false, true, KIND_PAD, 3, {}, {40000, 0}},
        CONTAINING_CASE{
            "BlockCopyWhenEntered", {70300, 0}, true, true, KIND_PAD, 4, {20000, 0}, {50000, 0}},
        CONTAINING_CASE{"BlockNotEntered", {70300, 0}, false, false, 0, 0, {}, {}}),
    [](const ::testing::TestParamInfo<CONTAINING_CASE>& info) {
        return std::string(info.param.name);
    });

} // namespace
