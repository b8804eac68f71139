// Element outlines into polygon sets: a polygon swelled by 0.01 mil (and an exact copy only
// oriented), zero-size flashes left out, the frame and D-code limits, the table mask, every copy
// of a step-and-repeat block, and the tagger that names or drops an element.
#include "view/element_outline_sets.h"

#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/GRP_QT.h"
#include "support/foundation_units_scope.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace {

// Builds polygon sets from small layouts and compares the number, area and extent of the groups
// with values worked out by hand. Pads go into the database through the insertion helpers,
// build_layer_set or build_frame_set turns them into groups in a GRP_QT, and the returned count is
// checked, in one test against the set's own list as well.
class ElementOutlineSetsTest : public SelectionApertureEnv {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        round_ = dcode(10, k_shape_circle, 100, 0);
        zero_ = dcode(11, k_shape_circle, 0, 0);
    }
    static void pad(int table, int layer, int slot, lPOINT p) {
        EL_PLACE{table, layer, 1}.add_region(KIND_PAD, slot);
        add_pad_item(p);
    }
    static int groups_of(GRP_QT& set) {
        int n = 0;
        for (lPOLYGROUP* g = set.groups.head; g; g = g->next)
            ++n;
        return n;
    }
    int round_ = 0, zero_ = 0;
};

TEST_F(ElementOutlineSetsTest, PolygonsAreSwelledByAHundredthOfAMil) {
    UnitsScope units{1000, k_unit_inch};
    const int32_t side = int32_t(g_db_units_per_mil * 100);
    lPOLYGROUP square(lPOLY(lRECT(0, 0, side, side)));
    // The swell is at least one unit: 0.01 mil at 1000 units per mil is 10, while at 10 units per
    // mil it would round to 0 and is raised to 1.
    const double s = std::max(1.0, std::round(0.01 * g_db_units_per_mil));
    const lPOLYGROUP_CHAIN swelled = swell_group(square, false);
    ASSERT_FALSE(swelled.is_empty());
    // Swelling rounds the corners, so each loses s * s - pi * s * s / 4 of the larger square. For
    // s = 10 the four lose about 86 square units together.
    const double expected = (side + 2 * s) * (side + 2 * s) - (4 - std::numbers::pi) * s * s;
    EXPECT_NEAR(std::abs(swelled.head->area()), expected, 1e-4 * expected);
    const lPOLYGROUP_CHAIN exact = swell_group(square, true);
    EXPECT_DOUBLE_EQ(std::abs(exact.head->area()), double(side) * side);
    EXPECT_DOUBLE_EQ(std::abs(square.area()), double(side) * side) << "the element is not changed";
}

TEST_F(ElementOutlineSetsTest, LimitsOfTheWalk) {
    pad(0, 1, round_, {0, 0});
    pad(0, 1, zero_, {500, 0}); // no area: left out
    pad(1, 1, round_, {1000, 0});
    pad(0, 2, round_, {0, 0}); // another layer
    struct CASE {
        uint32_t mask;
        bool framed;
        int32_t slot;
        int groups;
    };
    const lRECT frame(-100, -100, 600, 100);
    // Bit 0 of the mask takes table 0 and bit 1 table 1; slot -1 means any D-code. The frame ends
    // at x = 600, so the pad at 1000, which reaches from 950 to 1050, drops out. Asking for the
    // zero-size D-code alone gives no groups.
    for (const CASE& c : {CASE{3, false, -1, 2}, CASE{1, false, -1, 1}, CASE{2, false, -1, 1},
                          CASE{3, true, -1, 1}, CASE{3, false, zero_, 0}}) {
        GRP_QT set;
        EXPECT_EQ(build_layer_set(set, 1, c.mask, c.framed ? &frame : nullptr, c.slot), c.groups)
            << c.mask << " " << c.framed << " " << c.slot;
        EXPECT_EQ(groups_of(set), c.groups);
    }
}

TEST_F(ElementOutlineSetsTest, StepAndRepeatCopiesAndTagger) {
    SR_BLOCK* block = create_sr_block(get_insert_list(0, 1, 1), 2, 3, 1000, 2000, 1);
    ASSERT_NE(block, nullptr);
    g_insert_list_override = block;
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, round_);
    add_pad_item(lPOINT(0, 0));
    // The override must be taken back before the next pad, or that pad would go into the block as
    // well and be repeated with it.
    g_insert_list_override = nullptr;
    pad(0, 1, round_, {-5000, 0});
    GRP_QT set;
    // Each copy keeps its offset; the pad outside the block is dropped by the tagger.
    std::set<std::pair<int, int>> seen;
    const int added = build_layer_set(set, 1, 1, nullptr, -1, [&](const OUTLINE_ELEMENT& e) {
        if (!e.in_block)
            return int32_t(-1);
        seen.insert({e.offset.x, e.offset.y});
        return int32_t(seen.size());
    });
    // 2 by 3 copies give 6 groups, the farthest at (1000, 4000). With the pad's radius of 50 the
    // box ends at 1050 and 4050, and its left edge at -50 shows that the pad at -5000 was left
    // out.
    EXPECT_EQ(added, 6);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(seen.count({1000, 4000}));
    const lRECT box = set.box();
    EXPECT_NEAR(box.xmax, 1050, 2);
    EXPECT_NEAR(box.ymax, 4050, 2);
    EXPECT_NEAR(box.xmin, -50, 2);
    for (lPOLYGROUP* g = set.groups.head; g; g = g->next)
        EXPECT_GT(g->tag >> 6, 0);

    const SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head;
    ASSERT_NE(s, nullptr);
    GRP_QT frame_set;
    // Without a tagger nothing is dropped: the 6 copies and the single pad make 7.
    EXPECT_EQ(build_frame_set(frame_set, *s, nullptr, -1), 7);
}

} // namespace
