// Markers: their values and texts as the edge cases give them, stepping through the list, the
// markers file, and a correction that is inserted once only.
#include "view/markers.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"
#include "view/view_window_seam.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Builds a marker of kind 2, the kind with two ends, whose value is the distance between them and
// whose location is their middle.
GX_MARKER pair(double x1, double y1, double x2, double y2, int layer = 2) {
    GX_MARKER m;
    m.kind = 2;
    m.layer = layer;
    m.box[0] = x1;
    m.box[1] = y1;
    m.box[2] = x2;
    m.box[3] = y2;
    return m;
}

struct VALUE_CASE {
    const char* name;
    // Laid along the x axis from the origin, so the distance between the ends is this number
    // itself.
    double length;
    int64_t value;
};

class MarkerValue : public ::testing::TestWithParam<VALUE_CASE> {};

TEST_P(MarkerValue, RoundsAboveOneHundredToTens) {
    EXPECT_EQ(pair(0, 0, GetParam().length, 0).value(), GetParam().value);
}

// Rounding to tens starts above 100: 99 and 100 stay, 104 goes down to 100 and 105, the half, goes
// up to 110. Ends that coincide give 0.
INSTANTIATE_TEST_SUITE_P(Cases, MarkerValue,
                         ::testing::Values(VALUE_CASE{"OneHundredStays", 100, 100},
                                           VALUE_CASE{"Below", 99, 99},
                                           VALUE_CASE{"OneHundredFourDown", 104, 100},
                                           VALUE_CASE{"OneHundredFiveUp", 105, 110},
                                           VALUE_CASE{"Diagonal", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class MarkersTest : public DatabaseTestEnv {
protected:
    void TearDown() override {
        // The marker list is global, so markers left here would change the counts and steps of the
        // next test.
        g_marker_list.clear();
        DatabaseTestEnv::TearDown();
    }
};

TEST_F(MarkersTest, PairTextHasTheValueAndTheMiddle) {
    // Sides of 3000 and 4000 give a distance of 5000, already a multiple of ten, so the rounding
    // of values does not blur the check.
    const GX_MARKER m = pair(0, 0, 3000, 4000);
    EXPECT_EQ(m.value(), 5000);
    EXPECT_EQ(marker_text(m).str(), "Layer 2: " + format_db_length(5000).str() + " at " +
                                        point_to_text(1500, 2000, " ", false).str());
    GX_MARKER point;
    point.kind = 1;
    point.layer = 3;
    // A second layer other than 0 changes the text from "Layer 2" to the form "Layers 3 & 4".
    point.second_layer = 4;
    // The location is divided by the scale before it is rounded: 100 / 10 is 10, and -205 / 10 is
    // -20.5, which becomes -21.
    point.scale = 10;
    point.box[0] = 100;
    point.box[1] = -205;
    point.text = "Too close";
    EXPECT_EQ(point.location(), lPOINT(10, -21));
    EXPECT_EQ(marker_text(point).str(),
              "Layers 3 & 4: " + point_to_text(10, -21, " ", false).str() + ". Too close");
    // A marker of kind 1 has no second end to measure to, so its value text is that of zero.
    EXPECT_EQ(marker_value_text(point).str(), "0.0");
}

TEST_F(MarkersTest, StepsWrapWithABeep) {
    for (int i = 0; i < 3; ++i)
        add_pair_marker(g_marker_list, 1, 0, lRECT(i * 100, 0, i * 100 + 10, 0));
    // Adding markers does not make one current, and the first step has to start from that state.
    ASSERT_FALSE(g_marker_list.has_current());
    next_marker(g_marker_list);
    EXPECT_EQ(g_marker_list.current, g_marker_list.markers.begin());
    EXPECT_TRUE(sink.beeps.empty()) << "from no current marker: no beep";
    // Three steps from the first marker visit the second and the third, then wrap to the first;
    // the wrap alone beeps.
    next_marker(g_marker_list);
    next_marker(g_marker_list);
    next_marker(g_marker_list);
    EXPECT_EQ(g_marker_list.current, g_marker_list.markers.begin());
    EXPECT_EQ(sink.beeps.size(), 1u);
    previous_marker(g_marker_list);
    EXPECT_EQ(g_marker_list.current, std::prev(g_marker_list.markers.end()));
    EXPECT_EQ(sink.beeps.size(), 2u);
    // The second marker runs from 100 to 110 at y 0, so it lies 30 below the point, while the
    // others are at least 90 away in x. The current marker, now the last, plays no part.
    EXPECT_EQ(closest_marker(g_marker_list, lPOINT(110, 30)),
              std::next(g_marker_list.markers.begin()));
}

TEST_F(MarkersTest, TheMarkersFileHasItsLines) {
    TestFolder folder;
    const std::string empty = folder.file("empty.txt");
    ASSERT_TRUE(save_markers_file(g_marker_list, empty.c_str()));
    // Binary mode keeps the carriage returns, so the line ends themselves are compared.
    std::ifstream in(empty, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, std::string("Korvath markers file V1\r\nUnits=") + current_unit_name() +
                        "\r\nCount=0\r\n");
    GX_MARKER point;
    point.kind = 1;
    point.box[0] = 5;
    point.box[1] = 7;
    add_marker(g_marker_list, std::move(point));
    // The file gets one location per marker, in list order; this pair appears as its middle, 5,
    // 10, and its ends are not written.
    add_pair_marker(g_marker_list, 1, 0, lRECT(0, 0, 10, 20));
    const std::string two = folder.file("two.txt");
    ASSERT_TRUE(save_markers_file(g_marker_list, two.c_str()));
    std::ifstream in2(two, std::ios::binary);
    const std::string text2((std::istreambuf_iterator<char>(in2)), {});
    EXPECT_EQ(text2, std::string("Korvath markers file V1\r\nUnits=") + current_unit_name() +
                         "\r\nCount=2\r\n" + point_to_text(5, 7, ", ", false).str() + "\r\n" +
                         point_to_text(5, 10, ", ", false).str() + "\r\n");
}

// Correcting a marker twice inserted its polygons twice: a corrected marker stays corrected.
TEST_F(MarkersTest, ACorrectedMarkerIsNotInsertedAgain) {
    GX_MARKER m;
    m.kind = 1;
    m.layer = 1;
    m.paint = 1;
    m.outline.assign_polygon(lPOLY(lRECT(0, 0, 100, 100)));
    // The list's own marker has to be corrected, as m has been moved from and the corrected state
    // must stay with the stored one.
    GX_MARKER& added = add_marker(g_marker_list, std::move(m));
    EXPECT_TRUE(added.correctable());
    EXPECT_EQ(correct_marker(added), 1);
    EXPECT_FALSE(added.correctable());
    EXPECT_EQ(correct_marker(added), 0);
    // Counted after both calls: one element shows that the second call inserted nothing.
    EXPECT_EQ(ELEMENT_TABLES[2].count_elements(), 1);
}

// The correction outlines go to the view's renderer filled for a paint correction and outlined
// for a scratch one, with the polarity of what they make on the layer: a paint correction makes
// a positive layer dark, a scratch one a negative layer dark.
struct OUTLINE_DRAW_CASE {
    const char* name;
    uint8_t paint;
    bool negative_layer;
    // 3 draws filled, 2 draws outlined; it follows the paint flag alone.
    int mode;
    // -1 is dark, -2 is clear.
    int polarity;
};

// The parameter comes through WithParamInterface because the database fixture is already a gtest
// Test; TestWithParam would add a second Test base.
class MarkerOutlineDrawing : public DatabaseTestEnv,
                             public ::testing::WithParamInterface<OUTLINE_DRAW_CASE> {
protected:
    void TearDown() override {
        // The hook refers to locals of the test body, which are gone by now, so it must be cleared
        // before anything can draw through it.
        g_view_window_seam.draw_group_chain = nullptr;
        // Layer descriptors outlive the test. Clearing the bit is harmless in the cases that never
        // set it.
        LAYER_DESCRIPTORS[3].state &= uint8_t(~LAYER_NEGATIVE);
        DatabaseTestEnv::TearDown();
    }
};

TEST_P(MarkerOutlineDrawing, ModeAndPolarityFollowTheFlagAndTheLayer) {
    const OUTLINE_DRAW_CASE& c = GetParam();
    if (c.negative_layer)
        LAYER_DESCRIPTORS[3].state |= LAYER_NEGATIVE;
    GX_MARKER m;
    m.layer = 3;
    m.outline.assign_polygon(lPOLY(lRECT(0, 0, 100, 100)));
    m.paint = c.paint;
    std::vector<std::tuple<const lPOLYGROUP*, int, int, int>> drawn;
    g_view_window_seam.draw_group_chain = [&](const lPOLYGROUP_CHAIN& chain, int layer, int mode,
                                              int polarity) {
        // Keeping the address of the first group lets the test tell the marker's own chain from a
        // copy with equal contents.
        drawn.emplace_back(chain.head, layer, mode, polarity);
    };
    m.draw_outlines();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(std::get<0>(drawn[0]), m.outline.head) << "the marker's own outlines";
    EXPECT_EQ(std::get<1>(drawn[0]), 3);
    EXPECT_EQ(std::get<2>(drawn[0]), c.mode);
    EXPECT_EQ(std::get<3>(drawn[0]), c.polarity);
    drawn.clear();
    // Assigning an empty chain takes the outlines away while layer and paint flag stay, so the
    // missing outline alone must stop the drawing.
    m.outline = lPOLYGROUP_CHAIN();
    m.draw_outlines();
    EXPECT_TRUE(drawn.empty()) << "a marker without outlines draws nothing";
}

// The polarity is dark when exactly one of the paint flag and the negative layer is set: 1 with
// false and 0 with true give -1, the other two give -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerOutlineDrawing,
    ::testing::Values(OUTLINE_DRAW_CASE{"PaintOnPositiveIsFilledDark", 1, false, 3, -1},
                      OUTLINE_DRAW_CASE{"ScratchOnPositiveIsOutlinedClear", 0, false, 2, -2},
                      OUTLINE_DRAW_CASE{"PaintOnNegativeIsFilledClear", 1, true, 3, -2},
                      OUTLINE_DRAW_CASE{"ScratchOnNegativeIsOutlinedDark", 0, true, 2, -1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
