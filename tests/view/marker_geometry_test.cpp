// Marker geometry: locations with and without the scale, markers built from field lists (the
// keyword cases, refusals naming the field, values that saturate), and swollen outlines.

#include "view/marker_geometry.h"

#include "foundation/ITEM_LIST.h"
#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

// The constructor's exception passes through here, which the refusal tests rely on.
GX_MARKER from_fields(const char* text, double scale = 1.0) {
    ITEM_LIST fields(", ");
    fields.text = text;
    return GX_MARKER(fields, scale);
}

TEST(MarkerGeometry, PositionLocationWithAndWithoutScale) {
    GX_MARKER m;
    m.kind = 1;
    // A position keeps the same point in both corners. Unscaled, 10.4 gives 10 and -3.5 gives -4,
    // the half going away from zero; with scale 2 the values 5.2 and -1.75 give 5 and -2.
    m.box[0] = m.box[2] = 10.4;
    m.box[1] = m.box[3] = -3.5;
    EXPECT_EQ(m.location(), (lPOINT{10, -4}));
    m.scale = 2;
    EXPECT_EQ(m.location(), (lPOINT{5, -2}));
    EXPECT_EQ(m.raw_location(), (lPOINT{10, -4}));
}

TEST(MarkerGeometry, ArrowLocationIsTheMiddleHalvesTowardZero) {
    GX_MARKER m;
    m.kind = 2;
    // The first corner stays at its default of zero, so the middle is 5.5, 10.5 and drops to 5,
    // 10, unlike a position, whose halves round away from zero.
    m.box[2] = 11;
    m.box[3] = 21;
    EXPECT_EQ(m.location(), (lPOINT{5, 10}));
    EXPECT_EQ(m.raw_location(), (lPOINT{5, 10}));
}

struct FIELDS_CASE {
    // Becomes the test's name suffix, so it must be unique within the table and hold only letters,
    // digits and underscores.
    std::string name;
    const char* text;
    int kind;
    int layer;
    double box[4];
};

class MarkerFields : public ::testing::TestWithParam<FIELDS_CASE> {};

TEST_P(MarkerFields, BuildTheMarker) {
    const FIELDS_CASE& c = GetParam();
    const GX_MARKER m = from_fields(c.text);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.layer, c.layer);
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(m.box[k], c.box[k]) << k;
    // A field list carries no second layer, text or outline, so these must keep their empty
    // defaults.
    EXPECT_EQ(m.second_layer, 0);
    EXPECT_TRUE(m.text.IsEmpty());
    EXPECT_FALSE(m.has_outline());
}

// Keywords match in either case and may have more letters after them, but a shorter word such as
// "pos" matches nothing: the kind stays 0 and its numbers are not stored. A coordinate that is no
// number reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Lists, MarkerFields,
    ::testing::Values(FIELDS_CASE{"Position", "7, Position, 1.5, 2.5", 1, 7, {1.5, 2.5, 1.5, 2.5}},
                      FIELDS_CASE{
                          "ArrowPrefix", "7, arrowhead, 0, 0, 10, 10", 2, 7, {0, 0, 10, 10}},
                      FIELDS_CASE{"UnknownKeyword", "7, pos, 1, 2", 0, 7, {0, 0, 0, 0}},
                      FIELDS_CASE{"NoNumberReadsZero", "3, POSITION, abc, 4", 1, 3, {0, 4, 0, 4}}),
    [](const auto& info) { return info.param.name; });

struct REFUSAL_CASE {
    std::string name;
    const char* text;
    double scale;
    const char* names; // a word the error names
};

class MarkerRefusals : public ::testing::TestWithParam<REFUSAL_CASE> {};

TEST_P(MarkerRefusals, NameTheField) {
    const REFUSAL_CASE& c = GetParam();
    try {
        from_fields(c.text, c.scale);
        // Reached when no exception came; FAIL records a failure and returns without throwing, so
        // the handler below does not see it.
        FAIL() << "accepted";
    } catch (const KRV_EXCEPTION& e) {
        const std::string text = e.message().GetString();
        EXPECT_NE(text.find(c.names), std::string::npos) << text;
    }
}

// A missing coordinate is refused, whereas one that is present but not a number reads as 0. In the
// last two rows the list is good and the scale alone causes the refusal.
INSTANTIATE_TEST_SUITE_P(
    Lists, MarkerRefusals,
    ::testing::Values(REFUSAL_CASE{"Empty", "", 1, "layer"},
                      REFUSAL_CASE{"LayerOutOfRange", "300, Position, 1, 2", 1, "layer"},
                      REFUSAL_CASE{"LayerNotANumber", "top, Position, 1, 2", 1, "layer"},
                      REFUSAL_CASE{"MissingY", "7, Position, 1", 1, "y of the position"},
                      REFUSAL_CASE{"MissingArrowEnd", "7, Arrow, 1, 2, 3", 1, "second y"},
                      REFUSAL_CASE{"ZeroScale", "7, Position, 1, 2", 0, "scale"},
                      REFUSAL_CASE{"NaNScale", "7, Position, 1, 2", NAN, "scale"}),
    [](const auto& info) { return info.param.name; });

TEST(MarkerGeometry, ValuesBeyondTheRangeSaturate) {
    // Both y values leave the int range, since 5e9 is above 2147483647 too; of the x values only
    // the first does.
    const GX_MARKER m = from_fields("7, Arrow, 1e300, -1e300, 2.5, 5e9");
    const lRECT b = m.int_box();
    // Either side may hold the saturated value, so the check does not depend on whether the box
    // orders its corners.
    EXPECT_TRUE(b.xmin == INT_MAX || b.xmax == INT_MAX);
    EXPECT_TRUE(b.ymin == INT_MIN || b.ymax == INT_MIN);
    (void)m.location();
    (void)m.raw_location();
}

TEST(MarkerGeometry, SmallWidthsKeepTheOutlines) {
    lPOLYGROUP_CHAIN chain;
    chain.assign_polygon(lPOLY(lRECT{0, 0, 100, 50}));
    // The same chain serves every pass, so set_outlines must leave it filled. Widths up to 1 must
    // not lose the outline or move its box.
    for (const int w : {-1, 0, 1}) {
        GX_MARKER m;
        m.set_outlines(chain, 1, w);
        ASSERT_TRUE(m.has_outline()) << w;
        EXPECT_EQ(m.paint, 1);
        EXPECT_EQ(m.outline.get_bbox(), chain.get_bbox()) << w;
    }
    GX_MARKER grown;
    grown.set_outlines(chain, 0, 20);
    // The width is split between both sides: 20 adds 10 at each edge, so 0 to 100 becomes -10 to
    // 110 and 0 to 50 becomes -10 to 60.
    EXPECT_EQ(grown.outline.get_bbox(), (lRECT{-10, -10, 110, 60}));
}

} // namespace
