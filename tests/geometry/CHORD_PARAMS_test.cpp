/*
 * Checks how arcs are replaced by chords, for single arcs and for whole polygons. CHORD_PARAMS
 * turns a mode and its value (0 a chord length, 1 an angle in degrees, 3 a sagitta) into a step
 * angle, and the arc is divided by that step into chords that join end to end. The expected counts
 * follow from the swept angle divided by the step, rounded up. The later tests cover steps that
 * are unusable or far too small, the accuracy of the result, and the effect on vertex counts and
 * open ends.
 */
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// Clockwise quarter arc of radius r about the origin from (0, r) to (r, 0).
lARC quarter(int32_t r) {
    // The quadrants are derived from the other fields, so update_quadrants comes last, once ends
    // and radius are set.
    lARC a;
    a.start = {0, r};
    a.end = {r, 0};
    a.radius = r;
    a.update_quadrants();
    return a;
}

CHORD_PARAMS by_angle(double deg) {
    CHORD_PARAMS p;
    p.mode = 1;
    p.angle = deg;
    return p;
}

} // namespace

TEST(Chords, FixedAngleCounts) {
    struct Case {
        lARC arc;
        double degrees;
        size_t chords;
    };
    // A quarter at 10 degrees gives 90 / 10 = 9 chords; at 7 degrees 90 / 7 = 12.9 is rounded up
    // to 13, so no chord spans more than the requested step.
    const Case cases[] = {
        {quarter(1000), 10, 9},
        {quarter(1000), 7, 13},
        {lARC::make_circle({0, 0}, 1000), 90, 4},
        {lARC::make_circle({0, 0}, 1000), 120, 4}, // clamped to 90
    };
    for (const Case& c : cases)
        EXPECT_EQ(by_angle(c.degrees).chords_of_arc(c.arc, true).size(), c.chords) << c.degrees;
}

TEST(Chords, ChordsRunFromStartToEndOnTheCircle) {
    auto chords = by_angle(10).chords_of_arc(quarter(1000), true);
    ASSERT_EQ(chords.size(), 9u);
    EXPECT_EQ(chords.front().p1, lPOINT(0, 1000));
    EXPECT_EQ(chords.back().p2, lPOINT(1000, 0));
    // Each chord must begin exactly where the one before ended, or the outline would have a gap
    // after rounding.
    for (size_t i = 1; i < chords.size(); ++i)
        EXPECT_EQ(chords[i].p1, chords[i - 1].p2);
    // Counter-clockwise the same arc runs from (1000,0) back to (0,1000).
    auto back = by_angle(10).chords_of_arc(quarter(1000), false);
    EXPECT_EQ(back.front().p1, lPOINT(1000, 0));
    EXPECT_EQ(back.back().p2, lPOINT(0, 1000));
}

TEST(Chords, LengthAndSagittaSteps) {
    CHORD_PARAMS len;
    len.mode = 0;
    len.chord_length = 5000; // more than the diameter: quarter-circle steps
    EXPECT_EQ(len.chords_of_arc(lARC::make_circle({0, 0}, 1000), true).size(), 4u);
    CHORD_PARAMS sag;
    sag.mode = 3;
    // A sagitta of 0 would mean an endless number of chords; the step falls back to 60 degrees.
    sag.sagitta = 0;
    EXPECT_NEAR(sag.step_angle(1000), PI / 3, 1e-12);
    CHORD_PARAMS unset;
    // Without any setting the step is half a degree: 90 / 0.5 = 180 chords. A negative step, in
    // the next test, leads to the same count.
    EXPECT_EQ(unset.chords_of_arc(quarter(100000), true).size(), 180u);
}

TEST(Chords, BadStepsNeitherLoseTheArcNorFlood) {
    std::vector<END_PTS> out;
    auto collect = [&](const END_PTS& c) { out.push_back(c); };
    lARC_to_chords_fn(quarter(1000), true, -1.0, collect);
    EXPECT_EQ(out.size(), 180u);
    out.clear();
    // The step asks for more than a trillion chords; the cap limits the count, and the last chord
    // must still reach the arc's end.
    lARC_to_chords_fn(quarter(1000000000), true, 1e-12, collect);
    EXPECT_LE(out.size(), size_t(MAX_CHORDS_PER_ARC));
    EXPECT_EQ(out.back().p2, lPOINT(1000000000, 0));
    out.clear();
    lARC tiny;
    tiny.start = {0, 1000};
    tiny.end = {1, 1000};
    tiny.radius = 1000;
    lARC_to_chords_fn(tiny, true, 0.0001, collect);
    ASSERT_EQ(out.size(), 1u); // every inner point rounds onto an end
    EXPECT_EQ(out[0], END_PTS(0, 1000, 1, 1000));
}

TEST(Chords, SagittaIsNeverExceeded) {
    std::mt19937 rng(6);
    std::uniform_int_distribution<int32_t> rad(50, 2000000);
    for (int k = 0; k < 300; ++k) {
        int32_t r = rad(rng);
        CHORD_PARAMS p;
        p.mode = 3;
        // The division can give 0, as in 50 / 5000, and a sagitta of 0 would select the fallback
        // step, for which the bound below does not hold.
        p.sagitta = std::max<int32_t>(1, r / std::uniform_int_distribution<int32_t>(3, 5000)(rng));
        for (const END_PTS& c : p.chords_of_arc(lARC::make_circle({123, -456}, r), k % 2 == 0)) {
            double half = vector_length_f(c.p2 - c.p1) / 2;
            // Height of the arc over its chord: with r = 1000 and half = 600 it is 1000 - 800 =
            // 200. The max keeps the root defined when rounding makes a chord slightly longer than
            // the diameter.
            double h = r - std::sqrt(std::max(0.0, double(r) * r - half * half));
            // Chord ends are rounded to whole units, which may lengthen a chord by a unit.
            ASSERT_LE(h, p.sagitta + half / r + 0.5) << "r " << r << " s " << p.sagitta;
        }
    }
}

TEST(Chords, PolygonConversion) {
    // A clockwise semicircle pad shape: arc over the top, straight back along y = 0.
    std::vector<int32_t> w = {ARC_MARKER, 0, 0,    1000, 1, -1000, 0,    ARC_MARKER,
                              0,          0, 1000, 1,    0, 1000,  1000, 0};
    lPOLY p;
    p.set_coords_checked(w.data(), int32_t(w.size()), "test");
    // The copy shows that a refused conversion changes nothing.
    lPOLY untouched = p;
    EXPECT_FALSE(p.arcs_to_chords(by_angle(10), 100));
    EXPECT_TRUE(p == untouched);
    EXPECT_TRUE(p.arcs_to_chords(by_angle(10), 0xFFFFFFFFu));
    EXPECT_FALSE(p.has_arcs());
    // Two quarters of 9 chords give 18 vertices, and the start of the straight edge, (1000, 0), is
    // the 19th.
    EXPECT_EQ(p.count, 19);
    EXPECT_EQ(p.vertex_point(0), lPOINT(-1000, 0));

    // An open polyline keeps its ends.
    std::vector<int32_t> o = {5, 5, ARC_MARKER, 0, 0, 1000, 1, 0, 1000, 1000, 0};
    lPOLY open;
    open.set_coords_checked(o.data(), int32_t(o.size()), "test");
    open.flags |= POLY_OPEN;
    EXPECT_TRUE(open.arcs_to_chords(by_angle(45), 0xFFFFFFFFu));
    EXPECT_TRUE(open.is_open());
    EXPECT_EQ(open.vertex_point(0), lPOINT(5, 5));
    EXPECT_EQ(open.vertex_point(open.last_vertex_index()), lPOINT(1000, 0));
    // The point (5, 5), then the quarter as two chords of 45 degrees with three points: 4
    // vertices.
    EXPECT_EQ(open.count, 4);

    lPOLYGROUP_CHAIN chain;
    chain.assign_polygon(lPOLY(0, 0, 2000));
    EXPECT_TRUE(chain.arcs_to_chords(by_angle(45)));
    EXPECT_EQ(chain.head->polygons->count, 8);
}
