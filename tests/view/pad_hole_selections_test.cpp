// Pads With Plated Holes and Off Center Pads on small fixtures: plated and non-plated holes, a
// via layer whose span excludes the layer, a stack of pads at one position, the 2-unit rule of
// the centres and the smallest of several overlapped pads.
#include "view/pad_hole_selections.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

class PadHoleSelectionsTest : public SelectionApertureEnv {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_tool_table.reset();
        g_verbosity = 0;
    }
    void TearDown() override {
        g_tool_table.reset();
        SelectionApertureEnv::TearDown();
    }
    static void pad(int layer, int slot, lPOINT p) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot);
        add_pad_item(p);
    }
    static std::multiset<std::string> selected() {
        std::multiset<std::string> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        out.insert(std::to_string(l) + ":" + std::to_string(p.x) + "," +
                                   std::to_string(p.y));
                    }
        return out;
    }
};

TEST_F(PadHoleSelectionsTest, PadsHoldingPlatedHolesAreSelected) {
    const int round = dcode(10, k_shape_circle, 200, 0);
    const int small = dcode(11, k_shape_circle, 50, 0);
    const int plated = drill_dcode(20, 1, 30, k_tool_plated);
    const int nonplated = drill_dcode(21, 2, 30, k_tool_nonplated);
    layer_desc(1).bnum = 1;
    pad(1, round, {0, 0});      // plated hole inside
    pad(1, small, {0, 0});      // stacked on it: its position lies in the holed pad
    pad(1, round, {1000, 0});   // only a non-plated hole
    pad(1, round, {2000, 0});   // only a via hole of a span without layer 1
    pad(1, round, {3000, 0});   // nothing
    layer_desc(2).type = k_lt_dri;
    pad(2, plated, {10, 10});
    pad(2, nonplated, {1000, 0});
    layer_desc(3).type = k_lt_via;
    layer_desc(3).name = "L2L4 vias.drl";
    pad(3, plated, {2000, 0});
    EXPECT_EQ(select_pads_with_plated_holes(1), 2);
    EXPECT_EQ(selected(), (std::multiset<std::string>{"1:0,0", "1:0,0"}));
}

TEST_F(PadHoleSelectionsTest, NoPlatedHoleChangesNothing) {
    const int round = dcode(10, k_shape_circle, 200, 0);
    pad(1, round, {0, 0});
    EXPECT_EQ(select_pads_with_plated_holes(1), -1);
    EXPECT_TRUE(selected().empty());
}

TEST_F(PadHoleSelectionsTest, OffCentreFollowsTheTwoUnitRuleAndTheSmallestPad) {
    const int round = dcode(10, k_shape_circle, 200, 0);
    const int big = dcode(11, k_shape_circle, 1000, 0);
    const int small = dcode(12, k_shape_circle, 100, 0);
    pad(1, round, {0, 0});
    pad(2, round, {2, 2}); // 2 units off in each axis: centred
    pad(1, round, {5000, 0});
    pad(2, round, {5003, 0}); // 3 units off: off centre
    // B pad over a big A pad (centre far) and a small A pad (same centre): only the smallest
    // counts, so it is centred.
    pad(1, big, {9800, 0});
    pad(1, small, {10000, 0});
    pad(2, round, {10000, 0});
    EXPECT_EQ(select_off_centre_pads(1, 2), 2);
    EXPECT_EQ(selected(), (std::multiset<std::string>{"1:5000,0", "2:5003,0"}));
}

TEST_F(PadHoleSelectionsTest, DrillHitsLeaveOutNonPlatedTools) {
    const int round = dcode(10, k_shape_circle, 200, 0);
    const int plated = drill_dcode(20, 1, 30, k_tool_plated);
    const int nonplated = drill_dcode(21, 2, 30, k_tool_nonplated);
    pad(1, round, {1, 1});
    pad(1, plated, {2, 2});
    pad(1, nonplated, {3, 3});
    std::vector<lPOINT> hits;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            EXPECT_TRUE(collect_drill_hits(r, hits));
    std::sort(hits.begin(), hits.end(),
              [](const lPOINT& a, const lPOINT& b) { return a.x < b.x; });
    EXPECT_EQ(hits, (std::vector<lPOINT>{{1, 1}, {2, 2}}));
}

} // namespace
