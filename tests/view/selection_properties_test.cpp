// View > Selection > Properties: the text of an empty selection, one pad, elements on several
// layers, a mixed step-and-repeat selection and text blocks of two fonts.
#include "database/DCODE_TABLE.h"
#include "database/aperture_services.h"
#include "support/foundation_units_scope.h"
#include "view/selection_aperture_env.h"
#include "view/selection_properties.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SelectionPropertiesTest : public SelectionApertureEnv {
protected:
    static std::string text() { return selection_properties_text().GetString(); }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // With these units 10000 database units print as 1 mil, which is why a pad at (10000, 20000)
    // reads as 1 2.
    UnitsScope units_{1000, k_unit_mil};
};

TEST_F(SelectionPropertiesTest, EmptySelection) {
    EXPECT_EQ(text(), "Selection contains no elements");
}

TEST_F(SelectionPropertiesTest, OnePadGivesItsLayerDcodeNetAndInformation) {
    const int slot = dcode(10, k_shape_circle, 10000, 10000);
    pad(1, 2, 1, slot, 10000, 20000);
    const std::string t = text();
    const std::string aperture = aperture_of_slot(slot)->describe().GetString();
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(t.rfind("Selection contains one element\n\nLayer: 2 Board layer: ", 0), 0u) << t;
    EXPECT_TRUE(has(t, "\nD Code: 10   ( " + aperture + " )\nNet: ")) << t;
    EXPECT_TRUE(has(t, "\n\n**Pad**\nCenter: 1 2")) << t;
    // Limits come from the pad's centre here: the circle is 10000 wide, yet its size prints as 0
    // by 0.
    EXPECT_TRUE(has(t, "\n\nLimits: (1, 2) (1, 2)\nSize: 0 by 0 mil")) << t;
    EXPECT_FALSE(has(t, "Step and Repeat")) << t;
}

TEST_F(SelectionPropertiesTest, SeveralLayersAndDcodesSayWhich) {
    pad(1, 1, 1, dcode(10, k_shape_circle, 10000, 10000), 0, 0);
    // Legs of 30000 and 40000 make a trace 50000 long, shown as 5 mil in the sum below.
    trace(1, 3, 1, dcode(11, k_shape_circle, 5000, 5000), END_PTS{{0, 0}, {30000, 40000}});
    const std::string t = text();
    EXPECT_EQ(t.rfind("Selection contains 2 elements\n(1 traces (0 arcs), 0 polygons, 1 pads)", 0),
              0u)
        << t;
    EXPECT_TRUE(has(t, "\n\nLayer: <Several>\nD Code: <Several>")) << t;
    EXPECT_TRUE(has(t, "\nSum of all trace lengths: 5 mil")) << t;
}

TEST_F(SelectionPropertiesTest, StepAndRepeatMixedWithPlainElements) {
    // One stored pad stands for 3 x 2 = 6 elements in the count.
    SR_BLOCK* b = sr_block(layer(1, 1).get_sublayer(1), 3, 2, 10000, 20000, 5);
    pad_in(b, NO_SLOT, 0, 0);
    std::string t = text();
    EXPECT_TRUE(has(t, "Selection contains 6 elements")) << t;
    EXPECT_TRUE(has(t, "\n\nStep and Repeat: 3 X 2. Step: ")) << t;
    // A pad outside the block makes 6 + 1 = 7 and leaves no single step to report, so the line
    // turns to mixed.
    pad(1, 1, 1, NO_SLOT, 500, 500);
    t = text();
    EXPECT_TRUE(has(t, "Selection contains 7 elements")) << t;
    EXPECT_TRUE(has(t, "\n\nStep and Repeat: mixed")) << t;
}

TEST_F(SelectionPropertiesTest, TextBlocksOfOneFontNameItAndOfTwoDoNot) {
    TEXT_BLOCK* a = text_block(layer(1, 1).get_sublayer(1), "Arial");
    pad_in(a, NO_SLOT, 0, 0);
    pad_in(a, NO_SLOT, 1000, 0);
    EXPECT_TRUE(has(text(), "\nFont: Arial")) << text();
    // With a second font in the selection the Font line is dropped altogether, unlike the layer
    // and D code lines, which stay and say Several.
    TEXT_BLOCK* b = text_block(layer(1, 1).get_sublayer(1), "Courier");
    pad_in(b, NO_SLOT, 0, 5000);
    EXPECT_FALSE(has(text(), "\nFont: ")) << text();
}

TEST_F(SelectionPropertiesTest, HiddenLayersMakeItTheVisiblePart) {
    pad(1, 1, 1, NO_SLOT, 0, 0);
    // Clearing the pads bit is enough to change the heading; the state of the layer itself is not
    // touched.
    ELEMENT_DISPLAY_MASK = 0x1F & ~DISPLAY_PADS;
    EXPECT_EQ(text().rfind("Visible part of selection contains", 0), 0u) << text();
    // The mask is global; left without pads it could carry over into later tests.
    ELEMENT_DISPLAY_MASK = 0x1F;
}

TEST(ElementCountsText, TracesCountTheirArcsAndPathsOnlyWhenPresent) {
    ELEMENT_COUNTS c;
    // Arcs are counted into the traces, 3 + 1 = 4, and given again in brackets. Polygons print
    // even at zero, paths only when there are some.
    c.n[KIND_PAD] = 2;
    c.n[KIND_TRACE] = 3;
    c.n[KIND_ARC] = 1;
    EXPECT_EQ(std::string(describe_element_counts(c).GetString()),
              "4 traces (1 arcs), 0 polygons, 2 pads");
    c.n[KIND_PATH] = 5;
    EXPECT_EQ(std::string(describe_element_counts(c).GetString()),
              "4 traces (1 arcs), 0 polygons, 2 pads, 5 paths");
}

} // namespace
