// The drawn shape catalogue on its own: a table of islands classified with the run's limits
// (size range with and without a resolution, convexity, custom shapes, small holes, the
// smallest tolerance) and the sharing of one catalogue record by islands of the same shape
// wherever they lie.
#include "fabrication/draw_to_flash.h"

#include "geometry/lPOLY.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One mil is 100 units here, so bare numbers in the cases are fractions of a mil: the hole from
// -40 to 40 is 80 units, or 0.8 mil, wide.
constexpr int32_t mil = 100;

// x and y are the centre, not a corner. The side is halved in integers, so an odd side would come
// out one unit short; the tests pass even ones.
lPOLYGROUP square_at(int32_t x, int32_t y, int32_t side) {
    return lPOLYGROUP(lPOLY(lRECT(x - side / 2, y - side / 2, x + side / 2, y + side / 2)));
}

lPOLYGROUP polygon(std::vector<lPOINT> points) {
    return lPOLYGROUP(lPOLY(points.data(), int(points.size())));
}

// Points the global g_drawn_pad_params at its own member, so a RUN has to stay alive while shapes
// are classified. A second RUN takes the pointer over, and its destructor leaves null rather than
// giving the first one back.
struct RUN {
    DRAWN_PAD_PARAMS params;
    explicit RUN(int32_t resolution = 1 * mil, uint8_t flags = 0, int32_t tolerance = 1 * mil) {
        params.min_size = 15 * mil;
        params.max_size = 300 * mil;
        params.tolerance = tolerance;
        params.resolution = resolution;
        params.flags = flags;
        // Starting from an empty catalogue is what lets the tests expect exact record numbers: the
        // first new shape is 0, the next is 1.
        g_drawn_shapes.clear();
        g_drawn_pad_params = &params;
    }
    ~RUN() {
        g_drawn_shapes.clear();
        g_drawn_pad_params = nullptr;
    }
};

struct CASE {
    const char* name;
    lPOLYGROUP (*make)();
    int32_t resolution;
    uint8_t flags;
    int shape; // expected aperture shape, -1 when the island is no pad to convert
    // Expected aperture size, not a position. It is compared for the standard shapes; the rows
    // with -1 or a custom shape carry zeros that are not looked at.
    int32_t x, y;
};

// The limits come from RUN: sizes of 15 to 300 mil at a tolerance of 1 mil. The 14 mil square
// therefore misses the lower bound, while the 22 mil one at a resolution of 5 mil is expected as
// 20 (22 / 5 = 4.4, rounded to 4 steps).
const CASE k_cases[] = {
    {"20 mil square", [] { return square_at(1000 * mil, 500 * mil, 20 * mil); }, 1 * mil, 0,
     k_shape_square, 20 * mil, 0},
    {"14 mil square below From", [] { return square_at(0, 0, 14 * mil); }, 1 * mil, 0, -1, 0, 0},
    {"22 mil square at resolution 5", [] { return square_at(0, 0, 22 * mil); }, 5 * mil, 0,
     k_shape_square, 20 * mil, 0},
    {"L shape, custom not allowed",
     [] {
         // The inner corner at (10, 10) mil makes the outline concave, so the custom shape flag is
         // not enough by itself; the next case adds the concave flag to the same outline.
         return polygon({{0, 0}, {40 * mil, 0}, {40 * mil, 10 * mil}, {10 * mil, 10 * mil},
                         {10 * mil, 40 * mil}, {0, 40 * mil}});
     },
     1 * mil, k_dtof_custom_shapes, -1, 0, 0},
    {"L shape, concave custom allowed",
     [] {
         return polygon({{0, 0}, {40 * mil, 0}, {40 * mil, 10 * mil}, {10 * mil, 10 * mil},
                         {10 * mil, 40 * mil}, {0, 40 * mil}});
     },
     1 * mil, k_dtof_custom_shapes | k_dtof_concave_shapes, k_shape_custom, 0, 0},
    {"triangle without custom shapes",
     [] { return polygon({{0, 0}, {40 * mil, 0}, {0, 30 * mil}}); }, 1 * mil, 0, -1, 0, 0},
    {"triangle with custom shapes",
     [] { return polygon({{0, 0}, {40 * mil, 0}, {0, 30 * mil}}); }, 1 * mil,
     k_dtof_custom_shapes, k_shape_custom, 0, 0},
    {"30 x 29 mil rectangle",
     [] { return lPOLYGROUP(lPOLY(lRECT(0, 0, 30 * mil, 29 * mil))); }, 1 * mil, 0,
     k_shape_rectangle, 30 * mil, 29 * mil},
    {"square with a hole no larger than the tolerance",
     [] {
         lPOLYGROUP g = square_at(0, 0, 40 * mil);
         g.add_hole(new lPOLY(lRECT(-40, -40, 40, 40)));
         g.orient(true);
         return g;
     },
     1 * mil, 0, k_shape_square, 40 * mil, 0},
};

TEST(DrawnShapeCatalogue, ClassifiesIslandsByTheRunsLimits) {
    for (const CASE& c : k_cases) {
        SCOPED_TRACE(c.name);
        // A new RUN for each row empties the catalogue again, which is why an accepted island is
        // expected at index 0 whatever came before it.
        RUN run(c.resolution, c.flags);
        lPOLYGROUP island = c.make();
        const int index = classify_drawn_shape(island);
        if (c.shape < 0) {
            EXPECT_EQ(index, -1);
            continue;
        }
        // Stops the test on a mismatch, because the next line reads record 0, which may not exist.
        ASSERT_EQ(index, 0);
        const APERTURE& a = g_drawn_shapes[0].aperture;
        EXPECT_EQ(int(a.shape), c.shape);
        if (c.shape != k_shape_custom) {
            EXPECT_EQ(a.x, c.x);
            EXPECT_EQ(a.y, c.y);
        }
    }
}

TEST(DrawnShapeCatalogue, OneRecordServesEveryIslandOfAShape) {
    RUN run;
    lPOLYGROUP a = square_at(0, 0, 20 * mil);
    lPOLYGROUP b = square_at(5000 * mil, -300 * mil, 20 * mil);
    lPOLYGROUP c = square_at(0, 0, 30 * mil);
    EXPECT_EQ(classify_drawn_shape(a), 0);
    EXPECT_EQ(g_drawn_pad_params->shape_centre, (lPOINT{0, 0}));
    EXPECT_EQ(classify_drawn_shape(b), 0);
    // The centre is reported through the run's parameters on each call, also when the island
    // matches a stored record. Both squares give index 0, so the centre is what tells them apart.
    EXPECT_EQ(g_drawn_pad_params->shape_centre, (lPOINT{5000 * mil, -300 * mil}));
    EXPECT_EQ(classify_drawn_shape(c), 1);
    // 31 x 29 and 30 x 29 mil are different shapes at a tolerance of 1 mil (the wider one must
    // not be flashed with the narrower aperture)...
    lPOLYGROUP d = lPOLYGROUP(lPOLY(lRECT(0, 0, 30 * mil, 29 * mil)));
    // 31 against 30 mil differs by 100 units, exactly the tolerance, so a difference as large as
    // the tolerance must already separate two shapes.
    lPOLYGROUP e = lPOLYGROUP(lPOLY(lRECT(0, 0, 31 * mil, 29 * mil)));
    const int di = classify_drawn_shape(d);
    EXPECT_NE(classify_drawn_shape(e), di);
    // ...while a copy within the tolerance shares the record.
    lPOLYGROUP f = lPOLYGROUP(lPOLY(lRECT(10, 10, 30 * mil + 30, 29 * mil + 10)));
    // This copy is shifted by 10 units and measures 3020 by 2900 against 3000 by 2900: 20 units
    // wider, a fifth of the tolerance.
    EXPECT_EQ(classify_drawn_shape(f), di);
}

TEST(DrawnShapeCatalogue, TheSmallestToleranceStillMatchesEqualShapes) {
    // Resolution 0 leaves sizes unsnapped, and the tolerance is 3 units, or 0.03 mil.
    RUN run(0, 0, 3);
    lPOLYGROUP a = square_at(0, 0, 20 * mil);
    lPOLYGROUP b = square_at(700 * mil, 0, 20 * mil);
    EXPECT_EQ(classify_drawn_shape(a), 0);
    EXPECT_EQ(classify_drawn_shape(b), 0);
}

TEST(DrawnShapeCatalogue, SizesSnapToTheResolution) {
    RUN run(5 * mil);
    // Each coordinate goes to the nearest multiple of 5 mil by itself: 22 goes down to 20 and 23
    // up to 25.
    EXPECT_EQ(snap_size_to_resolution(22 * mil, 23 * mil), (lPOINT{20 * mil, 25 * mil}));
    // From here the global pointer refers to this second RUN, whose resolution of 0 means that
    // sizes pass through unchanged.
    RUN none(0);
    EXPECT_EQ(snap_size_to_resolution(2201, 2299), (lPOINT{2201, 2299}));
}

} // namespace
