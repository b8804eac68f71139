/*
 * Exercises the packed primitive lists that describe aperture shapes. A PrimListBuffer collects
 * records behind a header holding their byte total, count and a polarity summary; a MACRO_BUILDER
 * wraps such lists in a named definition, which an APERTURE accepts only if it is well formed, and
 * then takes its size from it. The cases check record layout, scaling, merging, bounding boxes,
 * areas and the refusal of damaged definitions. Many expected byte totals follow from the record
 * sizes: 16 for a circle, 20 for a rectangle and 24 for a line.
 */
#include "database/aperture_primitives.h"

#include "database/MACRO_BUILDER.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "support/database_aperture_env.h"
#include "support/database_custom_definition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace {

class PrimitivesTest : public ApertureEnv {};

TEST_F(PrimitivesTest, FixedDesignsHaveTheirStoredSizes) {
    // A default aperture still has a list to draw, so callers get a non-null header even for an
    // undefined shape.
    const PRIM_LIST_HEADER* q = APERTURE().primitive_list();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->bytes, 156u);
    EXPECT_EQ(q->count, 7u);
    // The summary is 1 when the records all paint, -1 when they all clear and 0 when both kinds
    // occur.
    EXPECT_EQ(q->summary, 1);
    struct {
        int type;
        uint32_t bytes, count;
    } const targets[] = {{0, 84, 4}, {1, 68, 3},  {2, 96, 4},  {4, 56, 3},  {6, 88, 4}, {7, 96, 4},
                         {9, 68, 3}, {10, 48, 2}, {11, 48, 2}, {13, 48, 2}, {99, 88, 4}};
    // Type 99 also yields a list, with the same byte total and count as type 6.
    for (const auto& t : targets) {
        const PRIM_LIST_HEADER* list = target_primitive_list(t.type, 10000);
        EXPECT_EQ(list->bytes, t.bytes) << t.type;
        EXPECT_EQ(list->count, t.count) << t.type;
    }
    EXPECT_EQ(target_primitive_list(0, 10000)->summary, 0);
    PrimListBuffer placeholder;
    placeholder_design(placeholder);
    EXPECT_EQ(placeholder.header()->bytes, 116u);
    EXPECT_EQ(placeholder.header()->count, 5u);
    EXPECT_EQ(placeholder.header()->summary, 0);
}

TEST_F(PrimitivesTest, ScaledTargetsFollowTheSize) {
    const PRIM_LIST_HEADER* list = target_primitive_list(0, 20000);
    const PRIM_TYPE* ring = first_primitive(list);
    EXPECT_EQ(ring->type, k_prim_ring);
    // The body of a ring starts with its outer and inner diameters; both follow the requested
    // size, here 20000 and 0.6875 of it.
    EXPECT_EQ(ring->body()[0], 20000);
    EXPECT_EQ(ring->body()[1], 13750);
    // The arrow of type 12 points along +y.
    const PRIM_TYPE* arrow = first_primitive(target_primitive_list(12, 10000));
    // A quarter turn maps (x, y) to (-y, x), so the stored vertex is (2000, -2500).
    EXPECT_EQ(arrow->body()[2], 2000); // (-2500, -2000) turned a quarter
    EXPECT_EQ(arrow->body()[3], -2500);
}

TEST_F(PrimitivesTest, ConvertingARotatedRectangle) {
    APERTURE a = make(k_shape_rectangle, 100, 40);
    a.set_rotation(30);
    ASSERT_TRUE(a.convert_to_custom());
    EXPECT_EQ(a.shape, k_shape_custom);
    // The 30 degrees are now part of the primitive coordinates; a leftover angle would turn the
    // shape twice.
    EXPECT_EQ(a.rotation, 0);
    EXPECT_STREQ(a.macro_header()->name, "<Rectangle>");
    // Twice the largest coordinates of the turned rectangle.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // The half sizes are 50 and 20, so x is 2 x (43.3 + 10), about 106.6, and y is 2 x (25 +
    // 17.3), about 84.6. The area stays 100 x 40.
    EXPECT_NEAR(a.x, 2 * (50 * c + 20 * s), 2);
    EXPECT_NEAR(a.y, 2 * (50 * s + 20 * c), 2);
    EXPECT_NEAR(sampled_list_area(a.primitive_list()), 4000, 40);
}

TEST_F(PrimitivesTest, ConvertingTheUndefinedApertureGivesThePlaceholder) {
    APERTURE a;
    ASSERT_TRUE(a.convert_to_custom());
    EXPECT_STREQ(a.macro_header()->name, "<Undefined>");
    EXPECT_EQ(a.macro_header()->list.count, 5u);
    EXPECT_EQ(a.x, 10000);
    EXPECT_EQ(a.y, 10000);
    APERTURE big = make(k_shape_fill, 0, 0);
    // A size already held in x is kept by the placeholder, whereas the undefined aperture above
    // gets 10000.
    big.x = 20000;
    ASSERT_TRUE(big.make_placeholder_custom("Pad1"));
    EXPECT_STREQ(big.macro_header()->name, "Pad1");
    EXPECT_EQ(big.x, 20000);
}

TEST_F(PrimitivesTest, ClearOnlyListsSizeFromTheirClearRecords) {
    MACRO_BUILDER builder("Hole", 2);
    PrimListBuffer one;
    // Polarity 0 clears. With no painting record to measure, the size has to come from this circle
    // of 300.
    one.append_circle(0, 300, 0, 0);
    builder.add_list(one.header());
    const S_HEADER* h = builder.finish();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->list.summary, -1);
    EXPECT_EQ(static_cast<uint8_t>(h->list.summary), 255);
    APERTURE a;
    ASSERT_TRUE(builder.assign_to(a));
    EXPECT_EQ(a.x, 300);
    EXPECT_EQ(a.macro_header()->size, 300u);
    // A builder without records has nothing to finish: it gives null, and assign_to returns false
    // and leaves its target as it was.
    MACRO_BUILDER empty;
    EXPECT_EQ(empty.finish(), nullptr);
    APERTURE untouched = make(k_shape_circle, 5, 0);
    EXPECT_FALSE(empty.assign_to(untouched));
    EXPECT_EQ(untouched.shape, k_shape_circle);
}

TEST_F(PrimitivesTest, ShortLineScalesToADot) {
    PrimListBuffer b;
    b.append_line(0, k_prim_line_square, 50, 0, 0, 1, 0);
    // The width 50 becomes 5, but the length 1 becomes 0.1 and rounds to nothing. The line is
    // therefore replaced in place by a circle of diameter 5 with the same polarity, and the list
    // shrinks from 24 to 16 bytes.
    scale_primitive_list(b.header(), 0.1);
    ASSERT_EQ(b.header()->count, 1u);
    const PRIM_TYPE* r = first_primitive(b.header());
    EXPECT_EQ(r->type, k_prim_circle);
    EXPECT_EQ(r->polarity, 0);
    EXPECT_EQ(r->body()[0], 5);
    EXPECT_EQ(b.header()->bytes, 16u);
}

TEST_F(PrimitivesTest, LineWithEndCirclesMergesIntoARoundLine) {
    PrimListBuffer b;
    b.append_circle(1, 10, 100, 0);
    b.append_line(1, k_prim_line_square, 10, 0, 0, 100, 0);
    b.append_circle(1, 10, 0, 0);
    b.append_rect(1, 5, 5, 0, 0);
    // Both circles match the line's width of 10 and sit on its ends, one stored before it and one
    // after, so the three records become one round line. The rectangle moves up behind it: 24 + 20
    // = 44 bytes.
    merge_round_lines(b.header());
    EXPECT_EQ(b.header()->count, 2u);
    EXPECT_EQ(b.header()->bytes, 44u);
    const PRIM_TYPE* r = first_primitive(b.header());
    EXPECT_EQ(r->type, k_prim_line_round);
    // A line body holds the width, then the start x and y, then the end x and y, so index 3 is the
    // end x.
    EXPECT_EQ(r->body()[3], 100);
    next_primitive(r);
    EXPECT_EQ(r->type, k_prim_rect);
}

TEST_F(PrimitivesTest, MacroNamesAndSingleRectangles) {
    // Names in angle brackets such as "<Rectangle>" are what converting a standard shape produces,
    // so a macro name of that form is refused, as are an empty name and ones with * or ?.
    for (const char* bad : {"", "<Round>", "a*b", "x?"})
        EXPECT_FALSE(is_valid_macro_name(bad)) << bad;
    EXPECT_TRUE(is_valid_macro_name("PAD12"));
    MACRO_BUILDER builder("R", 2);
    PrimListBuffer rect;
    rect.append_rect(1, 30, 20, 0, 0);
    builder.add_list(rect.header());
    APERTURE a;
    ASSERT_TRUE(builder.assign_to(a));
    lPOINT size;
    // Starts at 1 so that the 0 expected below proves the call wrote it.
    double angle = 1;
    ASSERT_TRUE(a.macro_single_rectangle(size, angle));
    EXPECT_EQ(size, lPOINT(30, 20));
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(macro_summary_text(a.macro_header()), "primitives=1, paint only");
}

TEST_F(PrimitivesTest, MalformedListsAreRefused) {
    PrimListBuffer b;
    b.append_circle(1, 10, 0, 0);
    PRIM_LIST_HEADER* h = b.header();
    EXPECT_TRUE(primitive_list_well_formed(h, h->bytes));
    h->bytes += 8; // claims more than it holds
    // The second argument is the number of record bytes really available; the header now claims 24
    // where 16 exist.
    EXPECT_FALSE(primitive_list_well_formed(h, h->bytes - 8));
    h->bytes -= 8;
    first_primitive(h)->type = 42;
    EXPECT_FALSE(primitive_list_well_formed(h, h->bytes));
    EXPECT_FALSE(compact_primitive_list(h));
    // The type has to be valid again before the list goes into the builder below, since the next
    // cases damage other fields one at a time.
    first_primitive(h)->type = k_prim_circle;
    // A definition that claims more records than its bytes hold is refused.
    MACRO_BUILDER builder("Bad", 2);
    builder.add_list(h);
    S_HEADER* def = builder.finish();
    ASSERT_NE(def, nullptr);
    APERTURE a;
    // Eight bytes after the header cannot hold the circle's 16, so the stated size alone is enough
    // for a refusal.
    EXPECT_FALSE(a.set_custom_definition(def, sizeof(S_HEADER) + 8));
    def->list.count = 2;
    EXPECT_FALSE(a.set_custom_definition(def));
    EXPECT_EQ(a.shape, k_shape_undefined);
    // With the true count back the same definition is accepted, which shows that the count caused
    // the refusal before.
    def->list.count = 1;
    EXPECT_TRUE(a.set_custom_definition(def));
}

// Definitions read from files sit at any offset in the file image: every offset gives the same
// aperture, and a malformed definition is refused at every offset too.
TEST_F(PrimitivesTest, DefinitionsAreReadAtAnyAlignment) {
    const std::vector<uint8_t> bytes = outline_with_hole_definition();
    ASSERT_FALSE(bytes.empty());
    // Vector storage is aligned for any type.
    const auto* def = reinterpret_cast<const S_HEADER*>(bytes.data());
    const uint32_t total = def->total_bytes();
    APERTURE aligned;
    ASSERT_TRUE(aligned.set_custom_definition(def));
    for (size_t offset = 0; offset < 8; ++offset) {
        std::vector<uint8_t> image(offset + total + 8);
        // Copied as bytes because the target address may be misaligned for an S_HEADER; the count
        // further down is overwritten the same way.
        std::memcpy(image.data() + offset, def, total);
        APERTURE a;
        // Passes 8 bytes more than the definition needs: trailing bytes in the image do not
        // matter, too few would.
        ASSERT_TRUE(a.set_custom_definition(image.data() + offset, total + 8)) << offset;
        EXPECT_EQ(a.x, aligned.x) << offset;
        EXPECT_EQ(a.y, aligned.y) << offset;
        ASSERT_NE(a.macro_header(), nullptr);
        EXPECT_TRUE(compare_primitive_lists(&a.macro_header()->list, &def->list)) << offset;
        // One record more than the bytes hold.
        const uint32_t count = def->list.count + 1;
        std::memcpy(image.data() + offset + offsetof(S_HEADER, list.count), &count, 4);
        APERTURE bad;
        EXPECT_FALSE(bad.set_custom_definition(image.data() + offset, total)) << offset;
        EXPECT_EQ(bad.shape, k_shape_undefined) << offset;
        // The list header starts 44 bytes into the definition and takes 12 itself, so total - 56
        // is the room left for records.
        EXPECT_FALSE(primitive_list_well_formed(
            reinterpret_cast<const PRIM_LIST_HEADER*>(image.data() + offset + 44), total - 56))
            << offset;
    }
}

// Definitions from files may hold any 32-bit values: the boxes of records at the edge of the
// range saturate instead of overflowing, and such a definition still gets a size.
TEST_F(PrimitivesTest, BoxesOfExtremeRecordsSaturate) {
    constexpr int32_t big = std::numeric_limits<int32_t>::max();
    PrimListBuffer b;
    // The centre is 10 below the limit and the radius about half the range, so the right edge
    // would pass the limit and must stop at big.
    b.append_circle(1, big, big - 10, 0);
    b.append_rect(1, big, big, -big, 0);
    b.append_line(1, k_prim_line_round, big, big, 0, -big, 0);
    b.append_line(1, k_prim_line_square, big, 0, big, 0, big);
    b.append_ring(1, big, 10, 0, -big);
    const PRIM_LIST_HEADER* list = b.header();
    const PRIM_TYPE* rec = first_primitive(list);
    for (uint32_t i = 0; i < list->count; ++i) {
        lRECT box;
        primitive_bounding_box(rec, box);
        // A wrapped sum would change sign and typically turn the box inside out. Saturated edges
        // stop at big or -big, and each record here reaches at least one of them.
        EXPECT_FALSE(box.is_inverted()) << i;
        EXPECT_TRUE(box.xmax == big || box.xmin == -big || box.ymax == big || box.ymin == -big)
            << i << ": " << box.xmin << " " << box.ymin << " " << box.xmax << " " << box.ymax;
        next_primitive(rec);
    }
    MACRO_BUILDER builder("Huge", 2);
    builder.add_list(list);
    const S_HEADER* def = builder.finish();
    ASSERT_NE(def, nullptr);
    APERTURE a;
    ASSERT_TRUE(a.set_custom_definition(def, def->total_bytes()));
    // The size is twice the largest coordinate, which no longer fits in 32 bits, so it saturates
    // as well.
    EXPECT_EQ(a.x, big);
    EXPECT_EQ(a.y, big);
}

// Every standard shape's primitive list covers the shape's area.
TEST_F(PrimitivesTest, StandardShapeAreas) {
    const double pi = M_PI;
    // Areas come from plain geometry. The 1000 x 400 obround is a 600 x 400 middle plus two half
    // circles of radius 200; the bullet has one half circle and an 800 x 400 body. A hole takes
    // away its own circle, here of radius 200.
    struct {
        APERTURE a;
        double area;
    } cases[] = {
        {make(k_shape_circle, 1000, 0), pi * 250000},
        {make(k_shape_circle, 1000, 400), pi * (250000 - 40000)},
        {make(k_shape_square, 1000, 0), 1e6},
        {make(k_shape_rectangle, 1000, 400), 4e5},
        {make(k_shape_obround, 1000, 400), 600 * 400 + pi * 40000},
        {make(k_shape_obround_x, 400, 1000), 600 * 400 + pi * 40000},
        {make(k_shape_diamond, 1000, 0), 5e5},
        {make(k_shape_octagon, 1000, 0), 2 * 1000 * 1000 / (1 + std::sqrt(2.0))},
        {make(k_shape_bullet, 1000, 400), 800 * 400 + pi * 40000 / 2},
    };
    for (auto& c : cases) {
        const double got = sampled_list_area(c.a.primitive_list());
        EXPECT_NEAR(got, c.area, c.area * 0.01) << int(c.a.shape);
    }
    APERTURE q = make(k_shape_rounded_rect, 1000, 600);
    // For a rounded rectangle, data is the corner radius. Four corners lose (4 - pi) x 100 x 100,
    // about 8584, which is more than the tolerance of 6000, so square corners would not pass.
    q.data = 100;
    EXPECT_NEAR(sampled_list_area(q.primitive_list()), 6e5 - (4 - pi) * 10000, 6e3);
}

} // namespace

namespace {

TEST_F(PrimitivesTest, PolygonSetsKeepTheirPolygons) {
    lPOLYGROUP group(lPOLY(lRECT(-100, -50, 100, 50)));
    group.add_hole(new lPOLY(lRECT(-10, -10, 10, 10)));
    PrimListBuffer b;
    b.append_polyset(1, group);
    const PRIM_TYPE* rec = first_primitive(b.header());
    // The set is the sole record, so its own size has to equal the byte total of the list.
    EXPECT_EQ(rec->size(), b.header()->bytes);
    EXPECT_TRUE(primitive_list_well_formed(b.header(), b.header()->bytes));
    lRECT box;
    primitive_bounding_box(rec, box);
    EXPECT_EQ(box, lRECT(-100, -50, 100, 50));
    const std::unique_ptr<lPOLYGROUP> back = rec->to_poly_group();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->holes(), nullptr);
    // The sign of an area depends on the direction of the vertices, so absolute values are
    // compared: 200 x 100 for the outline and 20 x 20 for the hole.
    EXPECT_EQ(std::fabs(back->outline()->area()), 200.0 * 100.0);
    EXPECT_EQ(std::fabs(back->holes()->area()), 400.0);
    // A custom aperture of that set sizes from it.
    MACRO_BUILDER builder("Set", 2);
    builder.add_list(b.header());
    APERTURE a;
    ASSERT_TRUE(builder.assign_to(a));
    EXPECT_EQ(a.x, 200);
    EXPECT_EQ(a.y, 100);
}

TEST_F(PrimitivesTest, OutlinesBeyondTheSixteenBitCountKeepEveryVertex) {
    // A regression: the count was cut to 16 bits, so 70,000 vertices were stored as 4,464 and
    // the shape drawn as a sliver. Such an outline becomes a one-ring polygon-set record.
    for (const int n : {65535, 65536, 70000}) {
        // A star: every other vertex lies inward, so that no three are in line.
        std::vector<lPOINT> v;
        for (int k = 0; k < n; ++k) {
            // At this radius neighbouring vertices are still some 90 units apart for 70,000 of
            // them, so rounding to integers merges none.
            const double a = 2 * M_PI * k / n, r = k % 2 ? 0.9e6 : 1e6;
            v.push_back(
                {int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a)))});
        }
        PrimListBuffer b;
        b.append_outline(1, v);
        EXPECT_EQ(b.header()->count, 1u);
        EXPECT_TRUE(primitive_list_well_formed(b.header(), b.header()->bytes)) << n;
        const PRIM_TYPE* rec = first_primitive(b.header());
        EXPECT_EQ(rec->type, n <= 65535 ? k_prim_outline : k_prim_polyset) << n;
        lRECT box;
        primitive_bounding_box(rec, box);
        // Vertex 0 lies exactly at (1000000, 0), which makes this edge exact; the other three
        // edges are allowed one unit for rounding.
        EXPECT_EQ(box.xmax, 1000000) << n;
        EXPECT_LE(box.xmin, -999999) << n;
        EXPECT_GE(box.ymax, 999999) << n;
        EXPECT_LE(box.ymin, -999999) << n;
        const std::unique_ptr<lPOLYGROUP> back = rec->to_poly_group();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->outline()->count, n);
        // Between the inner and the outer circle.
        const double area = std::fabs(back->outline()->area());
        // A star cut short after 4,464 of 70,000 vertices would cover about 6 percent of the turn
        // and fall far below this bound.
        EXPECT_GT(area, M_PI * 0.81e12) << n;
        EXPECT_LT(area, M_PI * 1e12) << n;
    }
}

TEST_F(PrimitivesTest, AppendingKeepsCountAndSummaryAsItGoes) {
    PrimListBuffer b;
    for (int k = 0; k < 1000; ++k)
        b.append_circle(1, 10, k, 0);
    EXPECT_EQ(b.header()->count, 1000u);
    EXPECT_EQ(b.header()->summary, 1);
    b.append_rect(0, 5, 5, 0, 0);
    EXPECT_EQ(b.header()->count, 1001u);
    // One clearing rectangle among painting circles is enough to take the summary from 1 to 0.
    EXPECT_EQ(b.header()->summary, 0);
    EXPECT_EQ(b.header()->bytes, 1000u * 16 + 20);
    EXPECT_TRUE(primitive_list_well_formed(b.header(), b.header()->bytes));
    // Recounting from the records gives the same header.
    const PRIM_LIST_HEADER before = *b.header();
    b.finish();
    EXPECT_EQ(b.header()->count, before.count);
    EXPECT_EQ(b.header()->summary, before.summary);
    b.clear();
    // A summary of -1 shows that clear also forgot the earlier painting records; otherwise it
    // would read 0.
    b.append_ring(0, 10, 5, 0, 0);
    EXPECT_EQ(b.header()->count, 1u);
    EXPECT_EQ(b.header()->summary, -1);
    EXPECT_EQ(b.count(), 1u);
}

} // namespace
