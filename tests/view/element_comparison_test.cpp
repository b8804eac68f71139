// Covered, duplicate and approximate-duplicate elements and the selection by intersection on
// small fixtures: the edge cases of each relation, zero-width elements compared by geometry,
// elements of other sublayers kept apart, and the previous selection always replaced.
#include "view/element_comparison.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/element_walks.h"
#include "database/sr_blocks.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "support/foundation_units_scope.h"
#include "view/selection_aperture_env.h"
#include "view/selection_engine.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class ElementComparisonTest : public SelectionApertureEnv {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        round_ = dcode(10, k_shape_circle, 100, 0);
        big_ = dcode(11, k_shape_circle, 1000, 0);
        zero_ = dcode(12, k_shape_circle, 0, 0);
        line_ = dcode(13, k_shape_rectangle, 50, 0); // no area, but not zero width
    }
    static void pad(int table, int layer, int sublayer, int slot, lPOINT p) {
        EL_PLACE{table, layer, sublayer}.add_region(KIND_PAD, slot);
        add_pad_item(p);
    }
    static void trace(int table, int layer, int sublayer, int slot, lPOINT a, lPOINT b) {
        EL_PLACE{table, layer, sublayer}.add_region(KIND_TRACE, slot);
        add_trace_item(END_PTS{a, b});
    }
    static void box(int table, int layer, int sublayer, lRECT r) {
        EL_PLACE{table, layer, sublayer}.add_region(KIND_POLYGON, k_no_dcode_slot);
        add_polygon_item(new lPOLYGROUP(lPOLY(r)));
    }
    // The selected elements as "kind:x,y" of their first point.
    static std::multiset<std::string> selected() {
        std::multiset<std::string> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOINT p = DBP{r, i}.first_point();
                        out.insert(std::to_string(r->kind) + ":" + std::to_string(p.x) + "," +
                                   std::to_string(p.y));
                    }
        return out;
    }
    static LAYER_CHOOSER_BASE all() { return LAYER_CHOOSER_BASE::range_of(1, 255); }
    int round_ = 0, big_ = 0, zero_ = 0, line_ = 0;
};

TEST_F(ElementComparisonTest, TwoIdenticalPadsOneIsDuplicateAndOneCovered) {
    pad(0, 1, 1, round_, {0, 0});
    pad(0, 1, 1, round_, {0, 0});
    pad(0, 1, 1, round_, {5000, 0});
    EXPECT_EQ(select_approx_duplicate_elements(all(), 0), 1);
    EXPECT_EQ(selected().size(), 1u);
    EXPECT_EQ(select_covered_elements(all(), false), 1);
    EXPECT_EQ(selected(), (std::multiset<std::string>{"0:0,0"}));
}

TEST_F(ElementComparisonTest, ThreeIdenticalTracesTwoAreDuplicates) {
    for (int i = 0; i < 3; ++i)
        trace(0, 1, 1, round_, {0, 0}, {1000, 0});
    EXPECT_EQ(select_approx_duplicate_elements(all(), 0), 2);
}

TEST_F(ElementComparisonTest, CoveredPadInsideLargerPadAndPolygon) {
    pad(0, 1, 1, big_, {0, 0});
    pad(0, 1, 1, round_, {100, 0}); // inside the big pad
    box(0, 1, 1, lRECT(2000, 2000, 3000, 3000));
    pad(0, 1, 1, round_, {2500, 2500}); // inside the polygon
    pad(0, 1, 1, round_, {2000, 2500}); // across the polygon's edge: not covered
    EXPECT_EQ(select_covered_elements(all(), false), 2);
    EXPECT_EQ(selected(), (std::multiset<std::string>{"0:100,0", "0:2500,2500"}));
}

TEST_F(ElementComparisonTest, ZeroWidthPadsFollowTheTolerance) {
    pad(0, 1, 1, zero_, {0, 0});
    pad(0, 1, 1, zero_, {2, 0});
    EXPECT_EQ(select_approx_duplicate_elements(all(), 0), 0);
    EXPECT_EQ(select_approx_duplicate_elements(all(), 3), 1);
}

TEST_F(ElementComparisonTest, ZeroWidthTraceOnALongerOneIsCovered) {
    trace(0, 1, 1, zero_, {0, 0}, {1000, 0});
    trace(0, 1, 1, zero_, {200, 0}, {600, 0});
    EXPECT_EQ(select_covered_elements(all(), false), 1);
    EXPECT_EQ(selected(), (std::multiset<std::string>{"1:200,0"}));
}

TEST_F(ElementComparisonTest, ApertureWithoutAreaTakesPartInNothing) {
    trace(0, 1, 1, line_, {0, 0}, {1000, 0});
    trace(0, 1, 1, line_, {0, 0}, {1000, 0});
    EXPECT_EQ(select_approx_duplicate_elements(all(), 0), 0);
    EXPECT_EQ(select_covered_elements(all(), false), 0);
}

TEST_F(ElementComparisonTest, OtherSublayersAreComparedApart) {
    pad(0, 1, 1, round_, {0, 0});
    pad(0, 1, 2, round_, {0, 0}); // the same pad on a scratch sublayer
    EXPECT_EQ(select_approx_duplicate_elements(all(), 0), 0);
    EXPECT_EQ(select_covered_elements(all(), false), 0);
}

TEST_F(ElementComparisonTest, StepAndRepeatCopiesCoverButAreNeverSelected) {
    // A large pad repeated three times, 5000 apart; small pads under the second and third copy
    // and one beside them.
    SR_BLOCK* block = create_sr_block(get_insert_list(0, 1, 1), 3, 1, 5000, 0, 1);
    ASSERT_NE(block, nullptr);
    g_insert_list_override = block;
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, big_);
    add_pad_item(lPOINT(0, 0));
    g_insert_list_override = nullptr;
    pad(0, 1, 1, round_, {5000, 100});
    pad(0, 1, 1, round_, {10000, 0});
    pad(0, 1, 1, round_, {20000, 0});
    EXPECT_EQ(select_covered_elements(all(), false), 2);
    EXPECT_EQ(selected(), (std::multiset<std::string>{"0:5000,100", "0:10000,0"}));

    // A pad exactly where a copy's pad lies is a duplicate of it; the copies themselves stay.
    pad(0, 1, 1, big_, {5000, 0});
    EXPECT_EQ(select_approx_duplicate_elements(all(), 0), 1);
    EXPECT_EQ(selected(), (std::multiset<std::string>{"0:5000,0"}));
}

TEST_F(ElementComparisonTest, PreviousSelectionIsReplaced) {
    pad(1, 1, 1, round_, {7000, 0});
    pad(0, 1, 1, round_, {0, 0});
    pad(0, 1, 1, round_, {0, 0});
    EXPECT_EQ(select_approx_duplicate_elements(all(), 0), 1);
    EXPECT_EQ(selected().count("0:7000,0"), 0u);
}

// Reference layer 1: one large square. Destination layer 2 (selected): a pad inside, a pad
// across its edge, a pad outside, and a polygon that covers the whole square.
class IntersectionTest : public ElementComparisonTest {
protected:
    void SetUp() override {
        ElementComparisonTest::SetUp();
        box(1, 1, 1, lRECT(0, 0, 10000, 10000));
        pad(1, 2, 1, round_, {5000, 5000});   // covered
        pad(1, 2, 1, round_, {10000, 5000});  // partial
        pad(1, 2, 1, round_, {20000, 20000}); // outside
        box(1, 2, 1, lRECT(-100, -100, 10100, 10100)); // covers
    }
};

struct RELATION_CASE {
    uint32_t flags;
    int32_t margin;
    std::multiset<std::string> kept;
};

class IntersectionCases : public IntersectionTest,
                          public ::testing::WithParamInterface<RELATION_CASE> {};

TEST_P(IntersectionCases, KeepsTheElementsOfTheRelation) {
    const RELATION_CASE& c = GetParam();
    const int n = select_by_intersection(1, 2, c.margin, c.flags);
    // The reference layer's selection is dropped too: only D elements stay.
    EXPECT_EQ(selected(), c.kept);
    EXPECT_EQ(n, int(c.kept.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntersectionCases,
    ::testing::Values(
        RELATION_CASE{k_rel_covered, 0, {"0:5000,5000"}},
        RELATION_CASE{k_rel_partial, 0, {"0:10000,5000"}},
        RELATION_CASE{k_rel_outside, 0, {"0:20000,20000"}},
        RELATION_CASE{k_rel_covers, 0, {"3:-100,-100"}},
        RELATION_CASE{k_rel_covered | k_rel_outside, 0, {"0:5000,5000", "0:20000,20000"}},
        // Grown by 14200 units the outside pad reaches the square's corner.
        RELATION_CASE{k_rel_outside, 14200, {}},
        RELATION_CASE{k_rel_outside, 14000, {"0:20000,20000"}},
        RELATION_CASE{k_rel_partial | k_rel_same_polarity, 0, {"0:10000,5000"}}));

TEST_F(IntersectionTest, SameLayerNeverComparesAnElementWithItself) {
    select_all(false);
    pad(1, 3, 1, round_, {0, 0});
    EXPECT_EQ(select_by_intersection(3, 3, 0, k_rel_partial), 0);
}

TEST_F(IntersectionTest, NoSelectedReferenceElementsIsError105) {
    EXPECT_EQ(select_by_intersection(9, 2, 0, k_rel_covered), -1);
    EXPECT_EQ(selected().size(), 4u + 1u);
    EXPECT_EQ(SelectByIntersection(0, 2, k_rel_covered, 0.0), -1);
    EXPECT_EQ(SelectByIntersection(1, 2, k_rel_covered, -1.0), -1);
    EXPECT_EQ(selected().size(), 5u);
}

} // namespace
