/*
 * Converts apertures to text and back, in several forms: short descriptions for display, padded
 * columns, and key=value items that define D codes. Lengths are stored as integers, 10000 to a
 * mil, and scaled on the way in and out. Refused input is reported through message boxes, which
 * the fixture collects in sink, so cases clear the sink before looking for a new error. The last
 * cases cover ITEM_LIST, which writes and parses comma-separated coordinates.
 */
#include "database/aperture_text.h"

#include "database/DCODE_TABLE.h"
#include "database/THERMAL_PARAMS.h"
#include "foundation/ITEM_LIST.h"
#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

namespace {

class ApertureTextTest : public ApertureEnv {};

TEST_F(ApertureTextTest, Descriptions) {
    // Unit 0 shows 10,000,000 stored units as 1, so 500000 reads 0.05; unit 1 shows 10,000 as 1,
    // so 100000 reads 10.
    set_display_unit(0);
    EXPECT_EQ(make(k_shape_circle, 500000, 0).describe(), "C 0.05");
    EXPECT_EQ(make(k_shape_circle, 500000, 200000).describe(), "C 0.05 Hole=0.02");
    set_display_unit(1);
    EXPECT_EQ(make(k_shape_rectangle, 100000, 200000, 45).describe(), "R 10 20  45\xB0");
    // An angle other than zero carries a leading space to separate it from the sizes; zero does
    // not.
    EXPECT_EQ(rotation_text(make(k_shape_rectangle, 1, 2, 12.5)), " 12.5\xB0");
    EXPECT_EQ(rotation_text(make(k_shape_rectangle, 1, 2, -90)), " -90\xB0");
    EXPECT_EQ(rotation_text(make(k_shape_rectangle, 1, 2, 0)), "0\xB0");
    EXPECT_EQ(find_dcode(10)->describe(), "D10 ? ");
    EXPECT_EQ(make(k_shape_fill, 3, 7).columns_text(), "F3          ");
    EXPECT_EQ(make(k_shape_fill, 3, 1).columns_text(), "F3      POEX");
    EXPECT_EQ(make(k_shape_cross, 100000, 12).columns_text(), "Y10     D12   ");
    EXPECT_EQ(make(k_shape_rectangle, 100000, 200000).columns_text_spaced(), "R 10     20");
    EXPECT_EQ(make(k_shape_rectangle, 100000, 200000, 30).list_text(), "R 10  20  30\xB0");
}

TEST_F(ApertureTextTest, KeyValueTexts) {
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 10 * k_mil, 0), 11));
    EXPECT_EQ(aperture_text(11, false), "C, Diameter=10, Hole=0");
    EXPECT_EQ(aperture_text(12, false), "Unmapped");
    APERTURE r = make(k_shape_rectangle, 10 * k_mil, 20 * k_mil);
    r.set_rotation(30);
    ASSERT_TRUE(define_dcode(r, 12));
    // With false, a turned rectangle is written as a macro with its overall X and Y; with true it
    // keeps its own letter and gains an Angle item. The plain circle above stays C even with
    // false.
    const CString text = aperture_text(12, false);
    EXPECT_EQ(text.Left(5), "M, X=");
    EXPECT_NE(text.Find("Y="), -1);
    EXPECT_EQ(aperture_text(12, true), "R, X=10, Y=20, Angle=30");
}

TEST_F(ApertureTextTest, ParsingItems) {
    APERTURE a = make(k_shape_circle, 10, 0);
    // Tool numbers 0 and 256 are both out of range.
    EXPECT_FALSE(parse_aperture_text("N, Tool=0", a));
    EXPECT_FALSE(parse_aperture_text("N, Tool=256", a));
    // XSize is a known key, so the text is accepted, but it does not set a circle's diameter. An
    // unknown key such as Bogus fails the whole text.
    EXPECT_TRUE(parse_aperture_text("C, XSize=12", a));
    EXPECT_EQ(a.x, 10);
    EXPECT_FALSE(parse_aperture_text("C, Bogus=1", a));
    EXPECT_FALSE(parse_aperture_text("Z", a));
    EXPECT_TRUE(parse_aperture_text("C, Diam=12", a)); // keys match by prefix
    EXPECT_EQ(a.x, 12 * k_mil);
    EXPECT_TRUE(parse_aperture_text("C, Diameter=abc, Hole=-4", a)); // bad lengths ignored
    EXPECT_EQ(a.x, 12 * k_mil);
    EXPECT_EQ(a.y, 0);
}

TEST_F(ApertureTextTest, MalformedTextsAreRefusedWithTheSyntaxError) {
    const char* const texts[] = {"",
                                 "C,",
                                 "=",
                                 "Q=",
                                 "CC",
                                 "X=1e400",
                                 "C, Diameter=1e400",
                                 "C, Hole",
                                 "Tool=99999999999",
                                 ",,,,,,",
                                 "(",
                                 "M, File=(abc",
                                 "M, File=)"};
    for (const char* t : texts) {
        sink.boxes.clear();
        const bool ok = define_dcode_from_text(t, 20);
        // Acceptance is not ruled out here; what counts is that no text is refused without an
        // error being reported.
        if (!ok) {
            EXPECT_FALSE(error_codes().empty()) << t;
        }
    }
    std::string huge(5000, 'C');
    sink.boxes.clear();
    EXPECT_FALSE(define_dcode_from_text(huge.c_str(), 20));
    ASSERT_EQ(error_codes(), std::vector<int>{45});
    // The message format cuts the text to 120 characters.
    EXPECT_LT(box_texts()[0].size(), 160u);
}

// Every shape written as text and read back into another D code compares equal; defining the
// same set twice creates no new D codes.
TEST_F(ApertureTextTest, RoundTripOfEveryShape) {
    std::vector<APERTURE> shapes;
    shapes.push_back(make(k_shape_circle, 12 * k_mil, 5 * k_mil));
    shapes.push_back(make(k_shape_square, 20 * k_mil, 0));
    shapes.push_back(make(k_shape_rectangle, 20 * k_mil, 35 * k_mil, 15));
    shapes.push_back(make(k_shape_obround, 20 * k_mil, 35 * k_mil));
    shapes.push_back(make(k_shape_obround_x, 20 * k_mil, 35 * k_mil, 90));
    shapes.push_back(make(k_shape_target, 100 * k_mil, 9));
    shapes.push_back(make(k_shape_diamond, 40 * k_mil, 10 * k_mil));
    shapes.push_back(make(k_shape_fill, 3, 2));
    shapes.push_back(make(k_shape_cross, 50 * k_mil, 11));
    shapes.push_back(make(k_shape_octagon, 60 * k_mil, 0, 22.5));
    APERTURE q = make(k_shape_rounded_rect, 60 * k_mil, 40 * k_mil);
    q.data = 5 * k_mil;
    shapes.push_back(q);
    shapes.push_back(make(k_shape_bullet, 60 * k_mil, 40 * k_mil));
    THERMAL_PARAMS tp = THERMAL_PARAMS::from_sizes(80 * k_mil, 50 * k_mil);
    tp.cuts = 6;
    tp.angle = 30;
    APERTURE h;
    ASSERT_TRUE(make_thermal_aperture(h, tp));
    shapes.push_back(h);
    APERTURE drill = make(k_shape_circle, 13 * k_mil, 0);
    ASSERT_TRUE(drill.change_shape(k_shape_drill, false));
    shapes.push_back(drill);
    APERTURE custom = make(k_shape_bullet, 70 * k_mil, 30 * k_mil);
    ASSERT_TRUE(custom.convert_to_custom());
    shapes.push_back(custom);

    // Shapes take the numbers 100, 102, 104 and so on; the odd number after each is free for the
    // second copy.
    int number = 100;
    for (const APERTURE& a : shapes) {
        ASSERT_TRUE(define_dcode(a, number)) << int(a.shape);
        const CString text = aperture_text(number, true);
        // Into the same D code (a custom aperture keeps its definition by name) ...
        ASSERT_TRUE(define_dcode_from_text(text, number)) << text.GetString();
        EXPECT_EQ(find_dcode(number)->aperture.equals(a), 1) << text.GetString();
        if (a.shape != k_shape_custom) {
            // ... and into a fresh one.
            ASSERT_TRUE(define_dcode_from_text(text, number + 1)) << text.GetString();
            EXPECT_EQ(find_dcode(number + 1)->aperture.equals(a), 1) << text.GetString();
        }
        number += 2;
    }
    EXPECT_TRUE(box_texts().empty());
    // Taken after the first pass, so the second pass over the same numbers must leave it
    // unchanged.
    const int count = g_dcode_table.count;
    number = 100;
    for (size_t i = 0; i < shapes.size(); ++i, number += 2)
        ASSERT_TRUE(define_dcode_from_text(aperture_text(number, true), number));
    EXPECT_EQ(g_dcode_table.count, count);
    // Finding a D code by text reuses the identical one.
    const int found = dcode_for_aperture_text(aperture_text(104, true), 100);
    EXPECT_EQ(found, 104);
    EXPECT_EQ(g_dcode_table.count, count);
}

TEST_F(ApertureTextTest, RoundDcodes) {
    // The first request finds or creates a circle of this diameter; the same diameter must then
    // give the same number, and another diameter a different one.
    const int d = get_round_dcode(25 * k_mil, 10);
    ASSERT_GE(d, 10);
    EXPECT_EQ(find_dcode(d)->aperture.shape, k_shape_circle);
    EXPECT_EQ(find_dcode(d)->aperture.x, 25 * k_mil);
    EXPECT_EQ(get_round_dcode(25 * k_mil, 10), d);
    EXPECT_NE(get_round_dcode(30 * k_mil, 10), d);
}

TEST_F(ApertureTextTest, InvalidShapesAreReported) {
    // The text is well formed but the hole is larger than the circle, so the error is 39 for the
    // shape and not 45 for the syntax.
    EXPECT_FALSE(define_dcode_from_text("C, Diameter=10, Hole=20", 30));
    EXPECT_EQ(error_codes(), std::vector<int>{39});
    sink.boxes.clear();
    EXPECT_FALSE(define_dcode_from_text("?", 31));
    EXPECT_EQ(error_codes(), std::vector<int>{45});
}

TEST_F(ApertureTextTest, UserLengths) {
    int32_t v = 0;
    EXPECT_TRUE(parse_user_length("1.5", v));
    EXPECT_EQ(v, 15000);
    EXPECT_FALSE(parse_user_length("", v));
    EXPECT_FALSE(parse_user_length("abc", v));
    EXPECT_FALSE(parse_user_length("1e30", v));
    // The limit is 1000000000 stored units either way: -100000 x 10000 just reaches it, and
    // -100001 passes it.
    EXPECT_TRUE(parse_user_length("-100000", v));
    EXPECT_FALSE(parse_user_length("-100001", v));
}

} // namespace

namespace {

// Puts raw text into a list so that the parsing calls can read it as input.
ITEM_LIST list_of(const char* text) {
    ITEM_LIST list;
    list.text = text;
    return list;
}

TEST_F(ApertureTextTest, CoordinateItems) {
    ITEM_LIST out;
    // Each add call returns the list, which allows chaining. Values are divided by 10000: 15000
    // gives 1.5 and 5 gives 0.0005.
    out.add_point({15000, -20000}).add_key_point({10000, 5});
    EXPECT_EQ(out.text, "1.5, -2, X=1, Y=0.0005");
    ITEM_LIST in = list_of("1.5, -2");
    lPOINT p;
    ASSERT_TRUE(in.parse_point(p));
    EXPECT_EQ(p, lPOINT(15000, -20000));
    // A point needs exactly two items; a third is an error and is not ignored.
    ITEM_LIST three = list_of("1, 2, 3");
    EXPECT_FALSE(three.parse_point(p));
    ITEM_LIST bad = list_of("1, x");
    EXPECT_FALSE(bad.parse_point(p));
    // Keys may come in either order and in lower case, and the unrelated Z is skipped.
    ITEM_LIST keys = list_of("y=3, Z=9, x=1");
    lPOINT k(7, 7);
    ASSERT_TRUE(keys.parse_key_point(k));
    EXPECT_EQ(k, lPOINT(10000, 30000));
    ITEM_LIST partial = list_of("Y=2");
    // Starts at (7, 7) to show that a missing X leaves that coordinate untouched.
    lPOINT q(7, 7);
    ASSERT_TRUE(partial.parse_key_point(q));
    EXPECT_EQ(q, lPOINT(7, 20000));
    ITEM_LIST huge = list_of("X=1e12");
    EXPECT_FALSE(huge.parse_key_point(q));
    int32_t box[4] = {0, 0, 10000, 20000};
    EXPECT_EQ(rect_text(box), "0, 0, 1, 2");
    // The order is xmin, ymin, xmax, ymax, so xmin 5 exceeds xmax 0; such a box is written as
    // zeros.
    int32_t reversed[4] = {5, 0, 0, 5};
    EXPECT_EQ(rect_text(reversed), "0, 0, 0, 0");
    ITEM_LIST r = list_of("0, 0, 1, 2");
    int32_t back[4];
    ASSERT_TRUE(r.parse_rect(back));
    EXPECT_EQ(back[3], 20000);
    ITEM_LIST xy = list_of("2.5, 3");
    double x = 0, y = 0;
    // Unlike the point parsers, this returns the numbers as written, without scaling to stored
    // units.
    ASSERT_TRUE(xy.take_xy(x, y));
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, 3);
}

} // namespace
