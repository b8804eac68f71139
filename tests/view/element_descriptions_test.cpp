// The element description texts: the status line after a pick, the brief and long information
// texts, the one-line report form and the edge texts, as exact outcomes in mils at 1000
// database units per mil; and the closest-element description with its "Nothing found".
#include "database/DCODE_TABLE.h"
#include "database/VIEW_WINDOW.h"
#include "database/aperture_services.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "support/foundation_units_scope.h"
#include "view/closest_search.h"
#include "view/element_descriptions.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DescriptionTest : public SelectionApertureEnv {
protected:
    void TearDown() override {
        g_closest_candidates.clear();
        SelectionApertureEnv::TearDown();
    }
    static ELEMENT_VALUE trace_value(int slot, END_PTS s, int layer = 1) {
        ELEMENT_VALUE v;
        v.kind = KIND_TRACE;
        v.slot = slot;
        v.layer = layer;
        v.sublayer = 1;
        v.seg = s;
        return v;
    }
    // An outline square of side 10000 with the given holes (squares of side 1000 inside).
    static ELEMENT_VALUE polygon_value(int holes) {
        ELEMENT_VALUE v;
        v.kind = KIND_POLYGON;
        v.layer = 2;
        v.sublayer = 1;
        const lPOINT outline[4] = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}};
        v.polygon = new lPOLYGROUP(lPOLY(outline, 4));
        for (int i = 0; i < holes; ++i) {
            const int x = 1000 + 3000 * i;
            const lPOINT hole[4] = {{x, 1000}, {x + 1000, 1000}, {x + 1000, 2000}, {x, 2000}};
            v.polygon->add_hole(new lPOLY(hole, 4));
        }
        return v;
    }
    static std::string str(const CString& s) { return s.GetString(); }

    UnitsScope units_{100, k_unit_mil};
};

TEST_F(DescriptionTest, StatusLineOfATraceGivesItsEndsAndLength) {
    const ELEMENT_VALUE v = trace_value(NO_SLOT, {{0, 0}, {3000, 4000}});
    EXPECT_EQ(str(status_description(v, g_selection_state)), "Trace: (0, 0) (3, 4) len=5");
}

TEST_F(DescriptionTest, BriefTraceHasNoBlankBeforeTheBoxAndEndsWithTheDcode) {
    const int slot = dcode(10, k_shape_circle, 1000, 1000);
    const ELEMENT_VALUE v = trace_value(slot, {{0, 0}, {3000, 4000}}, 3);
    EXPECT_EQ(str(describe_element(v, true)), "Layer 3: Trace(0, 0) (3, 4)  D10");
    EXPECT_EQ(str(describe_element(v, false)), "**Trace**\nLength: 5\nEndpoints: 0 0;    3 4");
}

TEST_F(DescriptionTest, FullCircleHasNoLengthAndQuarterArcHasRadiusTimesHalfPi) {
    const lARC circle = lARC::make_circle(lPOINT(0, 0), 10000);
    EXPECT_EQ(str(describe_arc(circle)), "Circle: C=(0 0) R=10");
    lARC quarter;
    quarter.centre = lPOINT(0, 0);
    quarter.start = lPOINT(0, 10000);
    quarter.end = lPOINT(10000, 0);
    quarter.radius = 10000;
    quarter.update_quadrants();
    // 10000 * pi / 2 = 15707.96, rounded to 15708 database units.
    EXPECT_EQ(str(describe_arc(quarter)), "Arc: (0, 10) (10, 0) len=15.708 C=(0 0) R=10");
}

TEST_F(DescriptionTest, PolygonOutlineShowsItsHolesAndAHoleDoesNot) {
    ELEMENT_VALUE v = polygon_value(2);
    EXPECT_EQ(str(status_description(v, g_selection_state)),
              "Polygon: 4 vertices. Holes=2 (0, 0) (10, 10)");
    v.edge_poly_index = 1;
    EXPECT_EQ(str(status_description(v, g_selection_state)),
              "Polygon hole: 4 vertices. (4, 1) (5, 2)"); // holes are linked newest first
    EXPECT_EQ(str(describe_element(v, false)),
              "**Polygon**\nOuter: 4 vertices. Arcs: No\nHoles: 2");
    EXPECT_EQ(str(describe_element_line(v)),
              "Layer 2: Polygon: 0 0 Outer: 4 vertices Num holes: 2");
}

TEST_F(DescriptionTest, EmptyValuesAndTextBlocksAreUndefined) {
    ELEMENT_VALUE none;
    EXPECT_EQ(str(describe_element(none, true)), "Undefined");
    EXPECT_EQ(str(describe_element(none, false)), "Undefined");
    ELEMENT_VALUE text;
    text.kind = KIND_TEXT;
    EXPECT_EQ(str(describe_element_line(text)), "Undefined");
}

TEST_F(DescriptionTest, ReportLineOfAScratchTraceWithItsAperture) {
    const int slot = dcode(11, k_shape_circle, 1000, 1000);
    ELEMENT_VALUE v = trace_value(slot, {{0, 0}, {3000, 4000}}, 4);
    v.sublayer = 2;
    const APERTURE* a = aperture_of_slot(slot);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(str(describe_element_line(v)),
              "Layer 4: Trace: 0 0;  3 4 Length: 5 D11 (" + str(a->describe()) + ") (scratch)");
}

TEST_F(DescriptionTest, StraightEdgeText) {
    lPOLY_EDGE edge;
    edge.start = lPOINT(0, 0);
    edge.end = lPOINT(3000, 4000);
    EXPECT_EQ(str(describe_edge(edge)), "Straight=5; (0, 0) (3, 4) (3 4)");
}

TEST_F(DescriptionTest, NothingFoundNamesTheActiveLimits) {
    g_view_window.previous_centre = lPOINT(0, 0);
    sink.beeps.clear();
    EXPECT_FALSE(describe_closest(false));
    EXPECT_EQ(str(g_status_text), "Nothing found");
    g_selection_state.set_layer_scope(false);
    g_selection_state.layer = 3;
    g_selection_state.all_nets = 0;
    g_selection_state.net = 5 << 6;
    EXPECT_FALSE(describe_closest(false));
    EXPECT_EQ(str(g_status_text), "Nothing found (Only L3, Only net 5)");
    EXPECT_EQ(sink.beeps.size(), 2u);
    g_selection_state.set_layer_scope(true);
}

TEST_F(DescriptionTest, ClosestIsDescribedAndTheCrosshairAlignedOntoIt) {
    pad(0, 1, 1, NO_SLOT, 5000, 0);
    g_view_window.previous_centre = lPOINT(4980, 10);
    ASSERT_TRUE(describe_closest(true));
    EXPECT_EQ(g_picked_element.kind, KIND_PAD);
    EXPECT_EQ(str(g_status_text), "Pad: 5 0");
}

} // namespace
