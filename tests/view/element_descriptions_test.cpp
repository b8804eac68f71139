// The element description texts: the status line after a pick, the brief and long information
// texts, the one-line report form and the edge texts, as exact outcomes in mils at 1000
// database units per mil; and the closest-element description with its "Nothing found".
#include "components/COMP_ITEM.h"
#include "database/DCODE_TABLE.h"
#include "database/PATH_ITEM.h"
#include "database/TOOL_TABLE.h"
#include "database/VIEW_WINDOW.h"
#include "database/aperture_services.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "support/components_packages.h"
#include "support/foundation_units_scope.h"
#include "view/closest_search.h"
#include "view/element_descriptions.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Checks the wording of the element texts by exact string comparison. A fixture sets the units and
// makes element values by hand, the tests pass them straight to the describe functions, and the
// derived fixtures add the global tool table or package list that paths and components are looked
// up in. The two closest-element tests instead run a search over the database and read its outcome
// from the global status text. Shared globals are emptied around the tests, so one test's data
// does not reach the next.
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
        // The outline runs clockwise and the holes run the other way round. Hole i starts at x =
        // 1000 + 3000 * i, so up to three fit: the third spans 7000 to 8000, while a fourth would
        // start at 10000, on the outline's edge.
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
    // Comparing std::string values makes the checks look at the characters and print both texts on
    // failure; two char pointers would be compared by address.
    static std::string str(const CString& s) { return s.GetString(); }

    // The expected texts depend on this setting: a coordinate of 3000 is printed as 3. As a member
    // it is in force before SetUp runs and lasts through the test body.
    UnitsScope units_{100, k_unit_mil};
};

TEST_F(DescriptionTest, StatusLineOfATraceGivesItsEndsAndLength) {
    // The ends are 3000 and 4000 apart, a 3-4-5 triangle, so the length is exactly 5000 units and
    // prints as 5 without decimals.
    const ELEMENT_VALUE v = trace_value(NO_SLOT, {{0, 0}, {3000, 4000}});
    EXPECT_EQ(str(status_description(v, g_selection_state)), "Trace: (0, 0) (3, 4) len=5");
}

TEST_F(DescriptionTest, BriefTraceHasNoBlankBeforeTheBoxAndEndsWithTheDcode) {
    const int slot = dcode(10, k_shape_circle, 1000, 1000);
    const ELEMENT_VALUE v = trace_value(slot, {{0, 0}, {3000, 4000}}, 3);
    // The brief form ends with the D-code's number 10, although the value holds only the slot that
    // dcode() returned. The long form names neither layer nor D-code.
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
    // The hole is still selected here, yet both of these texts describe the whole polygon; only
    // the status line follows edge_poly_index.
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
    // Sublayer 2 is what adds "(scratch)" at the end; trace_value puts its traces into sublayer 1,
    // which adds nothing.
    v.sublayer = 2;
    const APERTURE* a = aperture_of_slot(slot);
    ASSERT_NE(a, nullptr);
    // The aperture's own text is spliced into the expectation, so a change in its wording does not
    // break this test. It also means the pointer must be checked first, as it is used here.
    EXPECT_EQ(str(describe_element_line(v)),
              "Layer 4: Trace: 0 0;  3 4 Length: 5 D11 (" + str(a->describe()) + ") (scratch)");
}

TEST_F(DescriptionTest, StraightEdgeText) {
    lPOLY_EDGE edge;
    edge.start = lPOINT(0, 0);
    edge.end = lPOINT(3000, 4000);
    EXPECT_EQ(str(describe_edge(edge)), "Straight=5; (0, 0) (3, 4) (3 4)");
}

// Defines rout tool 3 as the only entry of the global tool table, so any other number, such as 9,
// counts as undefined. The diameter of 20000 is the 20 in "T3: 20, Rout".
class PathDescriptionTest : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        g_tool_table.reset();
        TOOL_DESC rout;
        rout.tool = 3;
        rout.diameter = 20000;
        rout.type = k_tool_rout;
        ASSERT_TRUE(g_tool_table.set_tool(rout));
    }
    void TearDown() override {
        g_tool_table.reset();
        DescriptionTest::TearDown();
    }
    // A routing path of the tool with precedence 7, owned by the value.
    static ELEMENT_VALUE path_value(const lPOLY& path, int tool) {
        ELEMENT_VALUE v;
        v.kind = KIND_PATH;
        v.layer = 5;
        v.sublayer = 1;
        // For a path the slot field carries the tool number, not a D-code slot, and it is the same
        // number that goes into the ROUTING_PATH.
        v.slot = tool;
        v.record = new PATH_ITEM(ROUTING_PATH(path, tool, 7, 0));
        v.record_kind = KIND_PATH;
        return v;
    }
};

TEST_F(PathDescriptionTest, ClosedPathCountsItsEdgesAndNamesItsTool) {
    // Clockwise: up the left side first.
    const lPOINT ring[4] = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}};
    // The ring is closed, so the side from the last vertex back to the first counts too: 4 edges
    // of 10000 make the length of 40.
    const ELEMENT_VALUE v = path_value(lPOLY(ring, 4), 3);
    EXPECT_EQ(str(status_description(v, g_selection_state)),
              "Routing Path: 4 edges CW, None, T3: 20, Rout, Prec 7. Length=40");
    EXPECT_EQ(str(describe_element(v, true)), "Layer 5: Path T3 Length: 40");
}

TEST_F(PathDescriptionTest, OpenPathHasOneEdgeFewerAndAnUndefinedToolIsAQuestionMark) {
    const lPOINT line[2] = {{0, 0}, {3000, 4000}};
    lPOLY open(line, 2);
    // Without this flag the two points would form a closed path, and the way back would count as a
    // second edge.
    open.flags |= POLY_OPEN;
    ELEMENT_VALUE v = path_value(open, 9);
    // The reference points into the record held by v, so v has to outlive it. The summary is the
    // middle part of the full text, which adds the edge count before it and the precedence and
    // length after it.
    auto& path = static_cast<PATH_ITEM*>(v.record)->path;
    EXPECT_EQ(str(path_summary(path)), "Open, None, T9: ?");
    EXPECT_EQ(str(describe_path(path)),
              "Routing Path: one edge Open, None, T9: ?, Prec 7. Length=5");
}

class ComponentDescriptionTest : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        KRV::g_packages.clear();
    }
    void TearDown() override {
        KRV::g_packages.clear();
        DescriptionTest::TearDown();
    }
    // U1 of an SO8 of pitch 50 mil at (5, 0) mil, turned 90 degrees and mirrored.
    static ELEMENT_VALUE component_value() {
        // The pitch has to be set before the package is moved into the list. From then on the
        // component knows it only by the returned id, through which name and pitch are found.
        auto package = components_test::two_pin_package("SO8", 100);
        package->pitch = 50;
        const uint32_t id = components_test::add_package(std::move(package));
        auto record = std::make_shared<KRV::ComponentInfo>(id, lPOINT(5000, 0));
        record->refDesignator = "U1";
        record->ccwDegrees = 90;
        record->mirrorX = true;
        record->properties = "Value=10k";
        ELEMENT_VALUE v;
        v.kind = KIND_COMPONENT;
        v.layer = 1;
        v.sublayer = 1;
        v.record = new COMP_ITEM(record);
        v.record_kind = KIND_COMPONENT;
        return v;
    }
};

TEST_F(ComponentDescriptionTest, ShortAndLongFormsOfAPlacedComponent) {
    const ELEMENT_VALUE v = component_value();
    // The escape \xB0 ends before the parenthesis because that is not a hex digit; a digit or a
    // letter from A to F right after it would be read as part of the escape.
    const std::string head = "U1, SO8 90.00\xB0(CCW) M";
    EXPECT_EQ(str(status_description(v, g_selection_state)), "Component: " + head);
    EXPECT_EQ(str(describe_element(v, true)), "Layer 1: Component: " + head);
    EXPECT_EQ(str(describe_element(v, false)), "**Component**\n" + head +
                                                   "\nCenter: 5 0\nValue=10k"
                                                   "\nPackage Name: SO8. Pitch: 50 mil");
    EXPECT_EQ(str(describe_element_line(v)), "Layer 1: Component: " + head);
}

TEST_F(ComponentDescriptionTest, AnUnknownPackageIsNamedSoAndHasNoPackageLine) {
    ELEMENT_VALUE v = component_value();
    static_cast<COMP_ITEM*>(v.record)->component->packageId = 99;
    // Empty() on a CString clears it and is not a query. With no properties and no known package,
    // both lines vanish without leaving a blank one.
    static_cast<COMP_ITEM*>(v.record)->component->properties.Empty();
    EXPECT_EQ(str(describe_element(v, false)),
              "**Component**\nU1, Unknown package ID 90.00\xB0(CCW) M\nCenter: 5 0");
}

TEST_F(DescriptionTest, NothingFoundNamesTheActiveLimits) {
    g_view_window.previous_centre = lPOINT(0, 0);
    sink.beeps.clear();
    EXPECT_FALSE(describe_closest(false));
    EXPECT_EQ(str(g_status_text), "Nothing found");
    g_selection_state.set_layer_scope(false);
    g_selection_state.layer = 3;
    g_selection_state.all_nets = 0;
    // The net number is held above the low six bits: 5 << 6 is 320, and the text shows 5.
    g_selection_state.net = 5 << 6;
    EXPECT_FALSE(describe_closest(false));
    EXPECT_EQ(str(g_status_text), "Nothing found (Only L3, Only net 5)");
    // Each of the two failed searches beeps once, counted from the clear() above.
    EXPECT_EQ(sink.beeps.size(), 2u);
    g_selection_state.set_layer_scope(true);
}

TEST_F(DescriptionTest, ClosestIsDescribedAndTheCrosshairAlignedOntoIt) {
    pad(0, 1, 1, NO_SLOT, 5000, 0);
    // The pad is 20 units across and 10 down from this centre, about 22 units away.
    g_view_window.previous_centre = lPOINT(4980, 10);
    ASSERT_TRUE(describe_closest(true));
    EXPECT_EQ(g_picked_element.kind, KIND_PAD);
    EXPECT_EQ(str(g_status_text), "Pad: 5 0");
}

} // namespace
