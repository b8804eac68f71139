// Landings and landing patterns: normalisation (with its quarter-turned twin), the sort fix-up,
// turned rectangles, pair geometry, the row classification of every case, the rows split and the
// package made from a pattern.
#include "components/landing.h"

#include "components/Package.h"
#include "database/DCODE_TABLE.h"
#include "foundation/units.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds small landing patterns from literal centres, puts them through the landing code and
// compares the results with exact numbers. shape makes an aperture, landing places it and builds
// its outline, and pattern_of repeats one 600 by 400 rectangle over a list of centres, so the
// arrangement cases differ by position alone. Each test owns its patterns; what they share is
// g_db_units_per_mil, from which the tolerances and the mil sizes are taken.
APERTURE shape(int s, int32_t x, int32_t y, double rotation = 0) {
    APERTURE a;
    a.reset(s);
    a.x = x;
    a.y = y;
    a.set_rotation(rotation);
    return a;
}

LANDING landing(lPOINT c, const APERTURE& a = shape(k_shape_rectangle, 600, 400)) {
    LANDING l;
    l.centre = c;
    l.aperture = a;
    // Built last, when centre and aperture hold their final values; the turned rectangle test
    // reads its box.
    l.build_outline();
    return l;
}

// Keeps the centres in the order given and does not sort, so a test can hand over a wrong order
// and see it put right.
LANDING_PATTERN pattern_of(const std::vector<lPOINT>& centres, int mode = 1) {
    LANDING_PATTERN p(mode);
    for (const lPOINT& c : centres)
        p.landings.push_back(landing(c));
    return p;
}

class LandingTest : public DatabaseTestEnv {};

TEST_F(LandingTest, TolerancesFollowTheDatabaseUnits) {
    // Recomputed from the units per mil instead of written as a number, so the check holds at
    // whatever resolution the database has.
    EXPECT_EQ(landing_tolerance(), int32_t(std::lround(0.1 * g_db_units_per_mil)));
    EXPECT_EQ(landing_sort_tolerance(), int32_t(std::lround(0.005 * g_db_units_per_mil)));
}

TEST_F(LandingTest, NormaliseOrdersAndAnchorsAndItsQuarterTurnedTwinAgrees) {
    // Given right to left, so the ascending order checked below can only come from normalise.
    LANDING_PATTERN p = pattern_of({{10000, 0}, {0, 0}});
    const lPOINT anchor = p.normalise(0);
    EXPECT_EQ(anchor, lPOINT(0, 0));
    ASSERT_EQ(p.count(), 2);
    EXPECT_EQ(p.landings[0].centre, lPOINT(0, 0));
    EXPECT_EQ(p.landings[1].centre, lPOINT(10000, 0));

    // The same pair turned by 90 degrees, normalised with the angle 90.
    LANDING_PATTERN q = pattern_of({{10000, 0}, {0, 0}});
    q.rotate(90);
    // The turn is counter-clockwise, (10000, 0) to (0, 10000), and leaves the list order alone.
    // normalise(90) has to take that angle out again before it sorts, or the pair would stay
    // vertical.
    EXPECT_EQ(q.landings[0].centre, lPOINT(0, 10000));
    const lPOINT a = q.normalise(90);
    EXPECT_EQ(a, lPOINT(0, 0));
    EXPECT_EQ(q.landings[0].centre, lPOINT(0, 0));
    EXPECT_EQ(q.landings[1].centre, lPOINT(10000, 0));
    // rotate(90) had made the pad 400 by 600; normalising with the same angle brings back 600 by
    // 400.
    EXPECT_EQ(q.landings[1].aperture.x, 600);
    EXPECT_EQ(q.landings[1].aperture.y, 400);
}

TEST_F(LandingTest, SortFixUpExchangesNearlyEqualColumnsByHeight) {
    const int32_t t = landing_sort_tolerance();
    // With x only t - 1 apart the two count as one column, so y decides: (t - 1, 0) goes first and
    // becomes the anchor, which leaves the other at (1 - t, 5).
    LANDING_PATTERN p = pattern_of({{t - 1, 0}, {0, 5}});
    p.normalise(0);
    // Sorted by x the (0, 5) landing came first; the fix-up puts the lower one first.
    EXPECT_EQ(p.landings[1].centre, lPOINT(0, 5) - lPOINT(t - 1, 0));
    EXPECT_EQ(p.landings[0].centre, lPOINT(0, 0));
    // A full tolerance apart nothing is exchanged.
    LANDING_PATTERN q = pattern_of({{t, 0}, {0, 5}});
    q.normalise(0);
    // Here (0, 5) stays first and is the anchor, so (t, 0) ends at (t, -5).
    EXPECT_EQ(q.landings[1].centre, lPOINT(t, -5));
}

TEST_F(LandingTest, TurnedRectangleExchangesItsSizes) {
    LANDING l = landing({0, 0}, shape(k_shape_rectangle, 50, 20));
    // A quarter turn is stored as exchanged sizes with rotation 0, not as an angle of 90.
    l.rotate(90);
    EXPECT_EQ(l.aperture.x, 20);
    EXPECT_EQ(l.aperture.y, 50);
    EXPECT_EQ(l.aperture.rotation, 0);
    EXPECT_EQ(l.outline.box.xmax - l.outline.box.xmin, 20);
    // A landing turned by 30 keeps its sizes and carries the angle.
    LANDING m = landing({1000, 0}, shape(k_shape_rectangle, 50, 20));
    m.rotate(30);
    EXPECT_DOUBLE_EQ(m.aperture.rotation, 30);
    // 1000 cos 30 = 866.03 and 1000 sin 30 = 500, rounded to whole units.
    EXPECT_EQ(m.centre, lPOINT(866, 500));
    // The centres differ, (866, 500) against (0, 0), and it still matches: shape, sizes and angle
    // count, position does not.
    EXPECT_TRUE(
        m.matches(landing({0, 0}, shape(k_shape_rectangle, 50, 20, 30)), landing_tolerance()));
    // The widths 50 and 80 are 30 apart, well over the tolerance of 5.
    EXPECT_FALSE(m.matches(landing({0, 0}, shape(k_shape_rectangle, 80, 20, 30)), 5));
}

TEST_F(LandingTest, PairGeometryWithinOneDegree) {
    const APERTURE r = shape(k_shape_rectangle, 600, 400);
    struct CASE {
        double degrees;
        bool pair;
    } cases[] = {{0.5, true}, {89.5, true}, {45, false}, {0, true}, {-0.9, true}, {3, false}};
    for (const CASE& c : cases) {
        const double a = c.degrees * 0.017453292519943295;
        // The second point lies a million units away, so rounding it to integers hardly moves the
        // angle. 89.5 passes because it is half a degree from the vertical, just as -0.9 is within
        // one degree of the horizontal.
        EXPECT_EQ(is_pair_geometry(0, 0, int32_t(std::lround(1e6 * std::cos(a))),
                                   int32_t(std::lround(1e6 * std::sin(a))), r),
                  c.pair)
            << c.degrees;
    }
}

TEST_F(LandingTest, ClassificationOfEveryArrangement) {
    // Used by the last two cases: a landing t above the bottom edge still belongs to that edge,
    // giving rows of 3 and 2, while at 2 * t it is an inner landing and the whole pattern becomes
    // irregular (rows 5).
    const int32_t t = landing_tolerance();
    struct CASE {
        const char* name;
        std::vector<lPOINT> centres;
        // flag has no single meaning of direction: a pair side by side gives 0, but five in a row
        // give 1. Read it together with rows and arrangement.
        int rows, arrangement, flag;
    } cases[] = {
        {"side by side", {{0, 0}, {100000, 0}}, 1, 2, 0},
        {"one above the other", {{0, 0}, {0, 100000}}, 1, 2, 1},
        {"five in a row", {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}, 1, 1, 1},
        {"five in a column", {{0, 0}, {0, 100}, {0, 200}, {0, 300}, {0, 400}}, 1, 1, 0},
        {"single", {{500, 500}}, 1, 1, 1},
        {"four corners", {{0, 0}, {100000, 0}, {0, 100000}, {100000, 100000}}, 2, 2, 0},
        {"SO 4 + 4",
         {{0, 0},
          {10000, 0},
          {20000, 0},
          {30000, 0},
          {0, 50000},
          {10000, 50000},
          {20000, 50000},
          {30000, 50000}},
         2,
         2,
         1},
        {"SO 3 + 4",
         {{0, 0},
          {10000, 0},
          {30000, 0},
          {0, 50000},
          {10000, 50000},
          {20000, 50000},
          {30000, 50000}},
         2,
         4,
         1},
        {"QFP",
         {{0, 0}, {50000, 0}, {100000, 0}, {0, 50000}, {100000, 50000}, {50000, 100000}},
         4,
         4,
         0},
        {"one in the middle",
         {{0, 0}, {100000, 0}, {0, 100000}, {100000, 100000}, {50000, 50000}},
         5,
         0,
         0},
        {"0.1 mil inside the edge",
         {{0, 0}, {100000, 0}, {0, 100000}, {100000, 100000}, {50000, t}},
         2,
         4,
         1},
        {"0.2 mil inside the edge",
         {{0, 0}, {100000, 0}, {0, 100000}, {100000, 100000}, {50000, 2 * t}},
         5,
         0,
         0},
    };
    for (const CASE& c : cases) {
        // A new pattern for each case, so no cached result carries over from the one before.
        LANDING_PATTERN p = pattern_of(c.centres);
        const LANDING_CLASSIFICATION k = p.classification();
        EXPECT_EQ(k.rows, c.rows) << c.name;
        EXPECT_EQ(k.arrangement, c.arrangement) << c.name;
        EXPECT_EQ(k.flag, c.flag) << c.name;
        // Irregular patterns are computed again each time; the others are cached.
        EXPECT_EQ(p.has_cached_classification(), c.rows != 5) << c.name;
    }
}

TEST_F(LandingTest, SplitRowsOfAVerticalLineAndOfTwoRows) {
    LANDING_PATTERN column = pattern_of({{0, 0}, {0, 10000}, {0, 20000}});
    const auto rows = column.split_rows();
    ASSERT_EQ(rows.size(), 3u);
    // A vertical line is put in the third list and the first two stay empty, so code walking the
    // rows must accept empty ones.
    EXPECT_TRUE(rows[0].empty());
    EXPECT_TRUE(rows[1].empty());
    EXPECT_EQ(rows[2].size(), 3u);
    EXPECT_FALSE(column.rows_horizontal());

    LANDING_PATTERN so =
        pattern_of({{0, 0}, {10000, 0}, {20000, 0}, {0, 50000}, {10000, 50000}, {20000, 50000}});
    const auto r = so.split_rows();
    ASSERT_EQ(r.size(), 4u);
    // Two horizontal rows, at y 0 and 50000, fill the first two lists with three landings each.
    EXPECT_EQ(r[0].size(), 3u);
    EXPECT_EQ(r[1].size(), 3u);
    EXPECT_TRUE(so.rows_horizontal());
}

TEST_F(LandingTest, EmptyPatternAndRoundDiameter) {
    LANDING_PATTERN empty;
    EXPECT_TRUE(empty.centre_box().is_inverted());
    // 0 means there is no common diameter: it is the answer for an empty pattern and, below, for
    // circles of 500 and 400 together.
    EXPECT_EQ(empty.common_round_diameter(), 0);
    LANDING_PATTERN round(2);
    round.landings.push_back(landing({0, 0}, shape(k_shape_circle, 500, 0)));
    round.landings.push_back(landing({1000, 0}, shape(k_shape_circle, 500, 0)));
    EXPECT_EQ(round.common_round_diameter(), 500);
    round.landings.push_back(landing({2000, 0}, shape(k_shape_circle, 400, 0)));
    EXPECT_EQ(round.common_round_diameter(), 0);
}

TEST_F(LandingTest, PackageOfTwoPadsHasPinsAboutTheMiddleAndAGrownOutline) {
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    LANDING_PATTERN p(0);
    p.landings.push_back(landing({0, 0}, shape(k_shape_rectangle, 60 * mil, 40 * mil)));
    p.landings.push_back(landing({100 * mil, 0}, shape(k_shape_rectangle, 60 * mil, 40 * mil)));
    const std::unique_ptr<KRV::Package> pkg = landings_to_package(1, p);
    EXPECT_EQ(pkg->name, "AutoGenerated");
    ASSERT_EQ(pkg->pins.size(), 2u);
    EXPECT_EQ(pkg->pins[0].name, "1");
    EXPECT_EQ(pkg->pins[1].name, "2");
    lPOINT c0, c1;
    ASSERT_TRUE(pkg->pins[0].outline.box_centre(1.0, c0));
    ASSERT_TRUE(pkg->pins[1].outline.box_centre(1.0, c1));
    // The middle of the pads, (50, 0) mil, becomes the package origin, so centres 0 and 100 move
    // to -50 and 50. The scale 1.0 leaves them in the package's own unit, here mils.
    EXPECT_EQ(c0, lPOINT(-50, 0));
    EXPECT_EQ(c1, lPOINT(50, 0));
    // Pins span -80..80 by -20..20 mil; the outline 5 percent larger on every side.
    EXPECT_NEAR(pkg->xmin, -88, 1e-9);
    // The margin is 5 percent of the full size, not of the half: 160 * 0.05 = 8 gives 88, and 40 *
    // 0.05 = 2 gives 22.
    EXPECT_NEAR(pkg->xmax, 88, 1e-9);
    EXPECT_NEAR(pkg->ymin, -22, 1e-9);
    EXPECT_NEAR(pkg->ymax, 22, 1e-9);
}

} // namespace
