/*
 * Checks the text form of polygons in both directions, and the separate description used for
 * display. to_text writes points as "(x y)", puts "M" before an arc's midpoint and repeats the
 * first point to close a ring; from_text reads this back through the same grammar. Reading is
 * lenient between tokens but strict inside them, and the refusals tested here share one exception
 * message.
 */
#include "foundation/exceptions.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLY_describe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The characters are copied into the std::string while the temporary returned by to_text() is
// still alive.
std::string text_of(const lPOLY& p) {
    return p.to_text().GetString();
}

TEST(PolygonText, WritesEveryEdgeEndAndArcMidpoints) {
    const lPOINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(text_of(lPOLY(square, 4)), "(0 0)(10 0)(10 10)(0 10)(0 0)");
    EXPECT_EQ(text_of(lPOLY()), "");
    // A full circle is four quarter arcs: four "M" tokens before the end points.
    const std::string circle = text_of(lPOLY(0, 0, 20));
    int markers = 0;
    for (char c : circle)
        markers += c == 'M';
    EXPECT_EQ(markers, 4) << circle;
}

TEST(PolygonText, ReadsWhatItWrites) {
    const lPOINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const lPOINT l_shape[] = {{-5, -5}, {100, -5}, {100, 20}, {40, 20}, {40, 90}, {-5, 90}};
    const lPOLY polys[] = {lPOLY(square, 4), lPOLY(l_shape, 6)};
    for (const lPOLY& p : polys) {
        const std::string text = text_of(p);
        SCOPED_TRACE(text);
        const lPOLY back = lPOLY::from_text(text.c_str());
        EXPECT_EQ(text_of(back), text);
        // The text ends with the first point again, yet that closing point must not come back as
        // an extra vertex.
        EXPECT_EQ(back.count, p.count);
        EXPECT_EQ(back.has_arcs(), p.has_arcs());
    }
}

TEST(PolygonText, ArcsComeBackWithinRounding) {
    // Midpoints are written rounded, so a re-read arc may be split into more pieces; its
    // shape stays within a unit or two.
    const lPOLY circle(1000, -2000, 500);
    const lPOLY back = lPOLY::from_text(circle.to_text().GetString());
    EXPECT_TRUE(back.has_arcs());
    EXPECT_NEAR(back.box.xmin, circle.box.xmin, 2);
    EXPECT_NEAR(back.box.ymin, circle.box.ymin, 2);
    EXPECT_NEAR(back.box.xmax, circle.box.xmax, 2);
    EXPECT_NEAR(back.box.ymax, circle.box.ymax, 2);
    // The tolerance is relative: for radius 250 the area is about 196350, so 1 percent allows
    // roughly 1963.
    EXPECT_NEAR(std::abs(back.area()), std::abs(circle.area()), std::abs(circle.area()) * 1e-2);
}

TEST(PolygonText, TokensAndSeparators) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"(0 0)(10 0)(10 10)(0 0)", "(0 0)(10 0)(10 10)(0 0)"},
        // Blanks and other characters between tokens are skipped; repeated points dropped.
        {" (0 0) , (10 0)(10 0)(10   10) x", "(0 0)(10 0)(10 10)(0 0)"},
        // An "M" counts only right after a ")".
        {"(0 0) M(10 0)(10 10)", "(0 0)(10 0)(10 10)(0 0)"},
        // A semicircle is stored as two quarter arcs.
        {"(0 0)M(10 10)(20 0)", "(0 0)M(3 7)(10 10)M(17 7)(20 0)(0 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // For the semicircle the centre is (10, 0) and the radius 10. Each quarter's midpoint lies
        // 7.07 from the centre on both axes, so 2.93 and 17.07 are written as 3 and 17.
        EXPECT_EQ(text_of(lPOLY::from_text(c.text)), c.written);
    }
}

// One point alone is refused, as are an unclosed bracket and an arc midpoint with no end point
// after it.
TEST(PolygonText, MalformedTextsThrow) {
    for (const char* text : {"(0 0)", "(0 0", "(0 0)(10 0", "(0 0)(10 0)M(5 5)", "(0 0)M(5 5"}) {
        SCOPED_TRACE(text);
        try {
            (void)lPOLY::from_text(text);
            ADD_FAILURE() << "no exception";
        } catch (const KRV_EXCEPTION& e) {
            EXPECT_STREQ(e.message().GetString(), "Incorrect polygon format");
        }
    }
}

// Unlike a single point, no points at all is not an error.
TEST(PolygonText, TextWithoutPointsGivesAnEmptyPolygon) {
    for (const char* text : {"", "junk"})
        EXPECT_EQ(lPOLY::from_text(text).count, 0) << text;
}

// The returned pointer is where the next read resumes: past both blanks at the end of the text, or
// past the six characters of "(1 -2)". The point is written only when one was read.
TEST(PolygonText, ParseLeavesThePointAloneAtTheEnd) {
    lPOINT p{7, 7};
    const char* text = "  ";
    EXPECT_EQ(ParsePolygonText(text, p, true), text + 2);
    EXPECT_EQ(p, (lPOINT{7, 7}));
    const char* two = "(1 -2)(3 4)";
    EXPECT_EQ(ParsePolygonText(two, p, false), two + 6);
    EXPECT_EQ(p, (lPOINT{1, -2}));
}

// Regression: numbers were read with sscanf "%d", whose overflow is undefined, and the invalid
// point 0x7FFFFFFF came through as a vertex. Malformed and out-of-range numbers are refused.
class PolygonTextNumbers : public ::testing::TestWithParam<const char*> {};

TEST_P(PolygonTextNumbers, AreRefused) {
    try {
        (void)lPOLY::from_text(GetParam());
        ADD_FAILURE() << "no exception";
    } catch (const KRV_EXCEPTION& e) {
        EXPECT_STREQ(e.message().GetString(), "Incorrect polygon format");
    }
}

// The limit is tested one step outside, at 1000000001 of either sign. The rest have too few or too
// many numbers, or a malformed one.
INSTANTIATE_TEST_SUITE_P(
    Malformed, PolygonTextNumbers,
    ::testing::Values("(0 0)(2147483647 5)(0 10)", "(0 0)(99999999999999999999 5)(0 10)",
                      "(0 0)(1000000001 0)(0 10)", "(0 0)(-1000000001 0)(0 10)", "(0 0)(10)(0 10)",
                      "(0 0)(10 x)(0 10)", "(0 0)(1.5 2)(0 10)", "(0 0)(10 20 30)(0 10)",
                      "(0 0)(--1 2)(0 10)", "(0 0)()(0 10)"));

// Both limits are themselves valid, and a plus sign or a tab is accepted but not written back.
TEST(PolygonTextNumbers, DatabaseRangeAndBlanksAreRead) {
    const lPOLY p = lPOLY::from_text("( -1000000000  +5 )(1000000000 5)(0\t10)");
    EXPECT_EQ(text_of(p), "(-1000000000 5)(1000000000 5)(0 10)(-1000000000 5)");
}

TEST(PolygonDescription, OpenPolylineCountsItsEdges) {
    const lPOINT pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    lPOLY p(pts, 3);
    p.flags |= POLY_OPEN;
    const std::string text = describe_lpoly(&p, 2).GetString();
    // Finding the prefix at position 0 means the text starts with it. Three open vertices make two
    // edges; the listing shows word offsets, and the argument 2 stops it before the vertex at word
    // 4.
    EXPECT_EQ(text.rfind("2 edges. ", 0), 0u) << text;
    EXPECT_NE(text.find(" (0:0 0)\n (2:10 0)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("(4:"), std::string::npos) << text;
    EXPECT_STREQ(describe_lpoly(nullptr, 0).GetString(), "lPOLY is empty");
}

} // namespace
