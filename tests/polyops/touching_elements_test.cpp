// Touching elements: a chain A-B-C found in breadth-first order, stroked outlines that touch
// against boxes that only overlap, a pad inside a polygon against a pad on its hole's edge, a
// thermal pad whose outline has several groups, and candidates of other layers.

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "layers_dcodes/THERMAL_PARAMS.h"
#include "polyops/element_outlines.h"
#include "polyops/touching_elements.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// Fixture whose helpers each open a region, add one item and hand back its position, so a test
// builds its board by calling them in turn and then picks which positions to offer as candidates.
class TouchingElements : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        round_ = define_test_dcode(10, k_shape_circle, 100, 0);
        THERMAL_PARAMS t;
        t.outer = 4000;
        t.inner = 2400;
        t.cut = 400;
        APERTURE thermal;
        ASSERT_TRUE(make_thermal_aperture(thermal, t));
        ASSERT_TRUE(define_dcode(thermal, 11));
        // Regions are opened with a slot, not with the D-code's number, so the slot of 11 has to
        // be looked up once the definition exists.
        thermal_ = dcode_slot_of(11);
    }
    DBP trace(int layer, END_PTS s) {
        EL_PLACE{0, layer, 1}.add_region(KIND_TRACE, round_);
        add_trace_item(s);
        ELEMENT_TABLES[0].raise_highest(layer);
        // The cursor is global and stands on the item just added, so it is copied out before the
        // next insertion moves it.
        return g_walk_cursor;
    }
    DBP pad(int layer, int slot, lPOINT p) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot);
        add_pad_item(p);
        ELEMENT_TABLES[0].raise_highest(layer);
        return g_walk_cursor;
    }
    DBP polygon(int layer, lRECT outline, const lRECT* hole) {
        EL_PLACE{0, layer, 1}.add_region(KIND_POLYGON, NO_SLOT);
        auto* g = new lPOLYGROUP(lPOLY(outline));
        if (hole)
            g->add_hole(new lPOLY(*hole));
        // Outline and hole both come from a plain rectangle and so wind the same way; orienting
        // the group turns the hole against the outline.
        g->orient(true);
        add_polygon_item(g);
        ELEMENT_TABLES[0].raise_highest(layer);
        return g_walk_cursor;
    }
    // Drops the order and compares by region and item pointers, for tests where only membership
    // matters.
    static std::set<std::pair<REGION*, ITEM_LINK*>> as_set(const std::vector<DBP>& v) {
        std::set<std::pair<REGION*, ITEM_LINK*>> out;
        for (const DBP& e : v)
            out.insert({e.region, e.item});
        return out;
    }
    // The search rewrites the vector it is given, so the candidates are taken by value and the
    // changed copy is returned.
    static std::vector<DBP> touching(std::vector<DBP> candidates, const DBP& start) {
        collect_touching_elements(candidates, start);
        return candidates;
    }
    EngineGuard engine;
    int round_ = 0, thermal_ = 0;
};

// C stands first among the candidates and must still come last, so the order is that of the search
// and not of the input. The order of A and B is left open.
TEST_F(TouchingElements, ChainIsFoundBreadthFirst) {
    const DBP a = trace(1, END_PTS(0, 0, 1000, 0));
    const DBP b = trace(1, END_PTS(1000, 0, 1000, 1000));
    const DBP c = trace(1, END_PTS(1000, 1000, 2000, 1000));
    const DBP far = trace(1, END_PTS(0, 5000, 1000, 5000));
    const auto found = touching({c, far, b, a}, a);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2], c) << "C is reached through B only";
    EXPECT_TRUE((found[0] == a && found[1] == b) || (found[0] == b && found[1] == a));
}

// With a radius of 50, a covers y from -50 to 50, b from 100 to 200 and c from -150 to -50.
// Outlines that share just the line y = -50 therefore count as touching.
TEST_F(TouchingElements, StrokesMustTouchNotOnlyTheirBoxes) {
    const DBP a = trace(1, END_PTS(0, 0, 1000, 0));
    // Parallel, 150 apart: the outlines of width 100 stay 50 apart, the grown boxes overlap.
    const DBP b = trace(1, END_PTS(0, 150, 1000, 150));
    // 100 apart: the outlines touch.
    const DBP c = trace(1, END_PTS(0, -100, 1000, -100));
    const auto found = touching({a, b, c}, a);
    EXPECT_EQ(as_set(found), as_set({a, c}));
}

// Contact means that outlines meet, not that areas overlap. The pad at (2000, 2000) lies wholly in
// the polygon's area and crosses no edge, while the one at (4000, 5000) spans x from 3950 to 4050
// across the hole's left edge at 4000.
TEST_F(TouchingElements, PadInsideAPolygonIsNotConnectedButOneOnItsHoleEdgeIs) {
    const lRECT hole(4000, 4000, 6000, 6000);
    const DBP plane = polygon(1, lRECT(0, 0, 10000, 10000), &hole);
    const DBP inside = pad(1, round_, {2000, 2000});
    const DBP on_hole = pad(1, round_, {4000, 5000});
    const auto found = touching({plane, inside, on_hole}, plane);
    EXPECT_EQ(as_set(found), as_set({plane, on_hole}));
}

TEST_F(TouchingElements, ThermalPadWithSeveralGroupsIsFound) {
    const DBP t = pad(1, thermal_, {0, 0});
    lPOLYGROUP_CHAIN outline;
    ELEMENT_OUTLINER().add_item(*t.region, t.item, lPOINT(0, 0), outline);
    int groups = 0;
    for (lPOLYGROUP* g = outline.head; g; g = g->next)
        ++groups;
    // A precondition of the test: with a single group the search would never face an element whose
    // outline comes in pieces.
    ASSERT_GT(groups, 1) << "the thermal's outline should have several groups";
    // Two traces passing over the ring's top and bottom (clear of the centre's cuts' reach
    // along the whole chord), 300 apart: they meet each other only through the thermal.
    const DBP a = trace(1, END_PTS(-5000, 1500, 5000, 1500));
    // The facing edges of the two traces lie at y = 1450 and y = -1450, so they cannot touch
    // directly.
    const DBP b = trace(1, END_PTS(-5000, -1500, 5000, -1500));
    const auto found = touching({a, t, b}, a);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2], b) << "b is reached through the thermal only";
}

// The trace on layer 2 closes the gap between two traces of layer 1. Without it a stays alone;
// with it all three are found, so the search does not compare layers and the choice of candidates
// decides what can connect.
TEST_F(TouchingElements, OnlyTheCandidatesGivenTakePart) {
    const DBP a = trace(1, END_PTS(0, 0, 1000, 0));
    const DBP b = trace(2, END_PTS(1000, 0, 2000, 0));
    const DBP c = trace(1, END_PTS(2000, 0, 3000, 0));
    EXPECT_EQ(touching({a, c}, a), (std::vector<DBP>{a}));
    EXPECT_EQ(touching({a, b, c}, a).size(), 3u);
}

} // namespace
