// Location and dimension annotations: the dimension number and its units as a table (the
// "Append units" setting writes the unit name), the text parameter keys as a table, arrowhead
// sizes, where a dimension puts its text and arrows as the length shrinks, the Shift toggle of
// horizontal-or-vertical, and insertions on a layer that Undo takes back whole.

#include "database/text_geometry.h"
#include "editing/annotations.h"
#include "foundation/units.h"
#include "support/database_undo_env.h"
#include "view/element_insertion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets the global settings that the annotation code reads to known values, and directs insertions
// to layer 2, where the tests look for them.
class Annotations : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        set_display_unit(k_unit_mil);
        g_dimension_tolerance = CString();
        g_text_angle = 0;
        // The dimension style is derived from the settings, so it is refreshed after they have
        // been changed.
        update_dimension_style();
        g_insert_layers.enabled = true;
        g_insert_layers.layers = LAYER_CHOOSER_BASE::range_of(2, 2);
    }
    // These globals outlive the test, so the insert layers and the tolerance are reset here before
    // the base class clears up.
    void TearDown() override {
        g_insert_layers.enabled = false;
        g_insert_layers.layers = LAYER_CHOOSER_BASE();
        g_dimension_tolerance = CString();
        UndoTestEnv::TearDown();
    }
    // Writing the option word alone would leave g_dimension_style at its old value, so tests
    // change flags through this helper.
    static void set_flags(uint32_t flags) {
        g_app_settings.set(text_parameter_field::flags, flags);
        update_dimension_style();
    }
    static uint32_t flags() { return g_app_settings.get(text_parameter_field::flags); }
    // Rounds to the nearest database unit, because a plain cast would cut towards zero and could
    // fall one unit short.
    static int32_t mils(double m) { return int32_t(std::lround(m * g_db_units_per_mil)); }
};

struct NumberCase {
    const char* name;
    double mils;
    // The greatest number of decimals, or the exact number when flags has k_dim_exact_digits: 1.5
    // with 3 digits gives 1.5 or 1.500.
    uint32_t digits;
    uint32_t flags;
    const char* number;
    const char* text; // with the unit suffix
};

class DimensionNumber : public Annotations, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(DimensionNumber, FollowsDigitsAndUnits) {
    const NumberCase& c = GetParam();
    g_app_settings.set(text_parameter_field::digits, c.digits);
    set_flags(c.flags);
    // The length goes in as whole database units, as a measured one would. For -0.2 mil with 0
    // digits the rounded result is zero, and the minus sign has to go with it.
    const int32_t length = mils(c.mils);
    EXPECT_EQ(format_dimension_number(length).str(), c.number);
    EXPECT_EQ(dimension_text(length).str(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DimensionNumber,
    ::testing::Values(
        NumberCase{"MaximumDropsTrailingZeros", 1.5, 3, k_dim_no_units, "1.5", "1.5"},
        NumberCase{"MaximumDropsThePoint", 2.0, 3, k_dim_no_units, "2", "2"},
        NumberCase{"ExactKeepsZeros", 1.5, 3, k_dim_no_units | k_dim_exact_digits, "1.500",
                   "1.500"},
        NumberCase{"NegativeZeroIsZero", -0.2, 0, k_dim_no_units | k_dim_exact_digits, "0", "0"},
        NumberCase{"NegativeZeroMaximum", -0.2, 0, k_dim_no_units, "0", "0"},
        // The default option word (84): units appended.
        NumberCase{"UnitsAppendedByDefault", 12.25, 3, 84, "12.25", "12.25 mil"},
        NumberCase{"NoUnitsBitWritesNone", 12.25, 3, 84 | k_dim_no_units, "12.25", "12.25"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Annotations, ToleranceIsOverprintedAsPlusMinus) {
    set_flags(84);
    g_dimension_tolerance = "0.5";
    // The backspace puts the underscore under the plus sign, which makes a plus-minus sign. The
    // tolerance follows the unit name and has none of its own.
    EXPECT_EQ(dimension_text(mils(3)).str(), "3 mil +\b_0.5");
}

struct ParameterCase {
    const char* name;
    // One "Key=value" item as a user would write it.
    const char* item;
    bool accepted;
};

class TextParameter : public Annotations, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(TextParameter, AcceptsOnlyValuesInRange) {
    // A refused item must leave the whole settings image unchanged byte for byte, not only the
    // field it names. For accepted items just the result is checked here; their effect is tested
    // in ParameterKeysSetTheirFields.
    const APP_SETTINGS before = g_app_settings;
    EXPECT_EQ(set_text_parameter(GetParam().item), GetParam().accepted);
    if (!GetParam().accepted)
        EXPECT_EQ(std::memcmp(before.image(), g_app_settings.image(), APP_SETTINGS::k_image_size),
                  0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextParameter,
    ::testing::Values(ParameterCase{"AspectTwentyRefused", "AspectRatio=20", false},
                      ParameterCase{"AspectTwoTaken", "AspectRatio=2", true},
                      ParameterCase{"DigitsSevenRefused", "MaxDigits=7", false},
                      ParameterCase{"DigitsNegativeRefused", "ExactDigits=-1", false},
                      ParameterCase{"HeightTaken", "Height=0.5 mm", true},
                      ParameterCase{"HeightZeroRefused", "Height=0", false},
                      ParameterCase{"HeightHugeRefused", "Height=1e30", false},
                      ParameterCase{"NoHeightRefused", "Height=", false},
                      ParameterCase{"MatrixFontRefused", "Font=4X7", false},
                      ParameterCase{"BarcodeFontRefused", "Font=QRCode (Barcode)", false},
                      ParameterCase{"UnknownFontRefused", "Font=Arial", false},
                      ParameterCase{"StrokeFontTaken", "Font=gothic (hershey)", true},
                      ParameterCase{"UnknownKeyRefused", "Colour=red", false},
                      ParameterCase{"NegativeSpacingRefused", "CharSpacing=-3", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Annotations, ParameterKeysSetTheirFields) {
    set_flags(84);
    // An empty result means that every item was taken. AppendUnits is stored inverted, so False
    // sets k_dim_no_units, and both Yes and True switch an option on.
    EXPECT_TRUE(set_text_parameters("ExactDigits=3, AppendUnits=False, Font=Gothic (Hershey), "
                                    "ExtendBars=True, Mirrored=Yes, Angle=30")
                    .IsEmpty());
    EXPECT_EQ(g_app_settings.get(text_parameter_field::digits), 3u);
    EXPECT_EQ(g_app_settings.get(text_parameter_field::font_index), 2);
    EXPECT_EQ(flags() & (k_dim_exact_digits | k_dim_no_units | k_dim_extend_bars | k_text_mirrored),
              k_dim_exact_digits | k_dim_no_units | k_dim_extend_bars | k_text_mirrored);
    // Shows that setting parameters by text also refreshes the derived style, with no call to
    // update_dimension_style here.
    EXPECT_EQ(g_dimension_style & 3, 3);
    EXPECT_DOUBLE_EQ(g_text_angle, 30);
    // AppendUnits=True clears the stored no-units bit; MaxDigits clears the exact bit.
    EXPECT_TRUE(set_text_parameters("AppendUnits=True, MaxDigits=2").IsEmpty());
    EXPECT_EQ(flags() & (k_dim_no_units | k_dim_exact_digits), 0u);
    // The first refused item stops the list and is named.
    EXPECT_EQ(set_text_parameters("MaxDigits=4, AspectRatio=20, MaxDigits=5").str(),
              "AspectRatio=20");
    // MaxDigits=4 stands before the refused item and stays in force, while MaxDigits=5 after it is
    // never reached. The list is not rolled back.
    EXPECT_EQ(g_app_settings.get(text_parameter_field::digits), 4u);
}

TEST_F(Annotations, ArrowheadSizes) {
    // The sizes follow 0.9 and 2.8 times the argument, rounded: 125 gives 112.5, so 113, and 350.
    const ARROWHEAD a = arrowhead_size(10);
    EXPECT_EQ(a.half_width, 9);
    EXPECT_EQ(a.length, 28);
    const ARROWHEAD b = arrowhead_size(125);
    EXPECT_EQ(b.half_width, 113);
    EXPECT_EQ(b.length, 350);
    // An arrow: three head traces meeting at the tip, the base toward the tail, then the shaft.
    const std::vector<END_PTS> s = arrow_segments(lPOINT(0, 0), lPOINT(10000, 0), 10);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].p1, lPOINT(0, 0));
    EXPECT_EQ(s[0].p2, lPOINT(28, 9));
    EXPECT_EQ(s[1].p2, lPOINT(28, -9));
    // The third trace returns to the tip and closes the triangle, whose base corners lie 28 along
    // the shaft and 9 to either side.
    EXPECT_EQ(s[2].p2, lPOINT(0, 0));
    EXPECT_EQ(s[3].p2, lPOINT(10000, 0));
    // With no length there is no direction for the head, so the result is empty.
    EXPECT_TRUE(arrow_segments(lPOINT(5, 5), lPOINT(5, 5), 10).empty());
}

// The expected layout for one length: whether the text leaves the line, and whether the arrows
// move outside the measured points.
struct FitCase {
    const char* name;
    double length_mils;
    bool below;
    bool outside;
};

class DimensionFit : public Annotations, public ::testing::WithParamInterface<FitCase> {};

// A horizontal dimension of the text height 250 mil, with the text point on the line.
TEST_P(DimensionFit, TextAndArrowsMoveOutAsTheLengthShrinks) {
    const FitCase& c = GetParam();
    set_flags(k_dim_no_units | k_text_grouped);
    const int32_t length = mils(c.length_mils);
    DIMENSION_PLAN plan;
    ASSERT_TRUE(plan_dimension(0, lPOINT(0, 0), lPOINT(length, 0), lPOINT(length / 2, 0), plan));
    EXPECT_EQ(plan.text_below, c.below);
    EXPECT_EQ(plan.arrows_outside, c.outside);
    EXPECT_DOUBLE_EQ(plan.text_angle, 0);
    // Every trace lies within the arrows' reach of the measured points.
    const int32_t reach = mils(c.outside ? 1200 : 400);
    for (const END_PTS& s : plan.lines)
        for (const lPOINT& p : {s.p1, s.p2}) {
            EXPECT_GE(p.x, -reach);
            EXPECT_LE(p.x, length + reach);
        }
    // The text block's extent: centred on the line between the arrows, or below the line.
    lRECT box;
    TEXT_BLOCK block;
    // The plan holds only the text and its origin, so a block with the same font and height is
    // built to measure where the text would really lie.
    set_text_font(block, 0);
    block.text = plan.text;
    block.origin = plan.text_origin;
    block.style.height = annotation_text_height();
    ASSERT_TRUE(text_block_extent(block, box));
    // Halved as doubles so that an odd sum is not truncated. The 2 units leave room for rounding
    // in the layout.
    EXPECT_NEAR((box.xmin + box.xmax) / 2.0, length / 2.0, 2);
    if (c.below)
        EXPECT_LT(box.ymax, 0);
    else
        EXPECT_NEAR((box.ymin + box.ymax) / 2.0, 0, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, DimensionFit,
                         ::testing::Values(FitCase{"Fits", 5000, false, false},
                                           FitCase{"TextBelow", 1000, true, false},
                                           FitCase{"ArrowsOutside", 300, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Annotations, ShiftTogglesHorizontalOrVertical) {
    set_flags(k_dim_no_units | k_text_grouped);
    DIMENSION_PLAN plan;
    // Text point above the box: the horizontal distance, at the height of the nearer point.
    ASSERT_TRUE(plan_dimension(1, lPOINT(0, 0), lPOINT(mils(1000), mils(400)),
                               lPOINT(mils(900), mils(2000)), plan));
    // The measured points span 1000 by 400 mil. The text point at y = 2000 is nearer to the upper
    // point, so both ends of the line move to y = 400.
    EXPECT_EQ(plan.p1.y, mils(400));
    EXPECT_EQ(plan.p2.y, mils(400));
    EXPECT_EQ(plan.text.str(), "1000");
    // Left of the box: the vertical distance.
    ASSERT_TRUE(plan_dimension(1, lPOINT(0, 0), lPOINT(mils(1000), mils(400)),
                               lPOINT(mils(-900), mils(100)), plan));
    EXPECT_EQ(plan.p1.x, 0);
    EXPECT_EQ(plan.p2.x, 0);
    EXPECT_EQ(plan.text.str(), "400");
    // The text turns with the line, so a vertical dimension reads at 90 degrees.
    EXPECT_DOUBLE_EQ(plan.text_angle, 90);
    // Shift with the setting on measures the slanted distance.
    set_flags(k_dim_no_units | k_text_grouped | k_dim_hor_vert);
    // The first argument 1 stands for Shift and reverses the setting: with k_dim_hor_vert off it
    // gave the straight distances above, with it on it gives the slanted one, here sqrt(300² +
    // 400²) = 500.
    ASSERT_TRUE(plan_dimension(1, lPOINT(0, 0), lPOINT(mils(300), mils(400)),
                               lPOINT(mils(900), mils(2000)), plan));
    EXPECT_EQ(plan.text.str(), "500");
    // Orientation from the largest dimension ignores the text point.
    set_flags(k_dim_no_units | k_text_grouped | k_dim_hor_vert | k_dim_orient_largest);
    ASSERT_TRUE(plan_dimension(0, lPOINT(0, 0), lPOINT(mils(300), mils(400)),
                               lPOINT(mils(900), mils(2000)), plan));
    // The height of 400 beats the width of 300. Going by the text point above the box, the answer
    // would have been 300.
    EXPECT_EQ(plan.text.str(), "400");
}

// Two equal points give no direction to draw in, wherever the text point lies. The plan is
// refused, and the insertions return 0 and leave the job empty.
TEST_F(Annotations, CoincidentPointsDrawNothing) {
    DIMENSION_PLAN plan;
    EXPECT_FALSE(plan_dimension(0, lPOINT(7, 7), lPOINT(7, 7), lPOINT(100, 100), plan));
    EXPECT_EQ(insert_dimension(0, lPOINT(7, 7), lPOINT(7, 7), lPOINT(100, 100), true), 0);
    EXPECT_EQ(insert_arrow(lPOINT(7, 7), lPOINT(7, 7)), 0);
    EXPECT_TRUE(job_signature().empty());
}

TEST_F(Annotations, InsertionsLandOnTheInsertLayerAndUndoTakesThemBack) {
    set_flags(84);
    const std::vector<std::string> before = job_signature();
    EXPECT_GT(insert_location(mils(1000), mils(2000)), 0);
    // A target pad at the point and a text block with the coordinates.
    bool target = false, text = false;
    // Both tables are searched, so the check does not depend on whether the insertion is committed
    // selected.
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[2].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind == KIND_PAD)
                    target = true;
                if (r->kind == KIND_TEXT) {
                    text = true;
                    // The unit name is written once, after the second coordinate, and the text
                    // starts with two spaces.
                    EXPECT_EQ(r->text_block()->text.str(), "  1000, 2000 mil");
                    // The block must carry its drawn strokes as well as the string.
                    EXPECT_NE(r->text_block()->first, nullptr);
                }
            }
    EXPECT_TRUE(target);
    EXPECT_TRUE(text);
    EXPECT_EQ(ELEMENT_TABLES[2].layers[2].head, nullptr); // nothing left pending
    EXPECT_GT(insert_dimension(0, lPOINT(0, 0), lPOINT(mils(3000), 0), lPOINT(mils(1500), 0), true),
              0);
    // The dimension is committed selected.
    EXPECT_NE(ELEMENT_TABLES[1].layers[2].head, nullptr);
    EXPECT_GT(insert_arrow(lPOINT(0, 0), lPOINT(mils(500), mils(500))), 0);
    CString message;
    // Three insertions were made, so three undos must succeed: each insertion is one step, however
    // many elements it drew.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(job_signature(), before);
}

TEST_F(Annotations, LooseTextIsPlainStrokes) {
    // Takes the grouping bit out of the default option word and leaves the other options as they
    // are.
    set_flags(84 & ~k_text_grouped);
    // A result above zero matters here, because the loops below would also pass on an empty layer.
    EXPECT_GT(
        insert_dimension(0, lPOINT(0, 0), lPOINT(mils(3000), 0), lPOINT(mils(1500), 0), false), 0);
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[2].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                EXPECT_NE(r->kind, KIND_TEXT);
}

} // namespace
