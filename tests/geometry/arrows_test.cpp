/*
 * Checks the line records that make up arrow heads and barbs, including what replaces the heads
 * when a segment is too short for them.
 */
#include "geometry/arrows.h"

#include <gtest/gtest.h>

namespace {

TEST(Arrows, Barbs) {
    const ARROW_BARBS b({0, 0, 100, 0}, 10);
    // For size 10 the barbs reach 6 units behind the start and 5 to either side; barb1 is on the
    // left of the direction.
    EXPECT_EQ(b.back, 6);
    EXPECT_EQ(b.barb1, END_PTS(0, 0, -6, 5));
    EXPECT_EQ(b.barb2, END_PTS(0, 0, -6, -5));
    const ARROW_BARBS up({0, 0, 0, 100}, 10);
    EXPECT_EQ(up.barb1, END_PTS(0, 0, -5, -6));
}

TEST(Arrows, SingleAndDouble) {
    g_arrow_resolution_word = 1;
    // L = 15000: w = max(250, 1000) = 1000, h = 500, a = 1350.
    const SINGLE_ARROW s({0, 0, 15000, 0}, false);
    EXPECT_EQ(s.records[1], END_PTS(15000, 0, 13650, 500));
    EXPECT_EQ(s.records[3], END_PTS(13650, 500, 13650, -500));
    const SINGLE_ARROW short_one({0, 0, 100, 0}, false);
    // At length 100 no head fits, and an invalid record stands in its place.
    EXPECT_EQ(short_one.records[1], END_PTS::invalid());

    const DOUBLE_ARROW d({0, 0, 15000, 0}, false);
    EXPECT_EQ(d.records[1], END_PTS(0, 0, 1350, 500));
    EXPECT_EQ(d.records[6], END_PTS(13650, 500, 13650, -500));
    // Too short for heads: the segment, two end bars and the end record.
    const DOUBLE_ARROW bars({0, 0, 0, 300}, false);
    // The bars use the minimum width of 250, half on each side.
    EXPECT_EQ(bars.records[1], END_PTS(-125, 0, 125, 0));
    EXPECT_EQ(bars.records[2], END_PTS(-125, 300, 125, 300));
    EXPECT_EQ(bars.records[3], END_PTS::invalid());
    EXPECT_EQ(bars.records[4], END_PTS());
}

TEST(Arrows, OppositeSides) {
    EXPECT_TRUE(on_opposite_sides({0, 1}, {0, -1}, {-5, 0}, {5, 0}));
    // A point lying on the line is on neither side.
    EXPECT_FALSE(on_opposite_sides({0, 0}, {0, -1}, {-5, 0}, {5, 0}));
    EXPECT_FALSE(on_opposite_sides({0, 2}, {0, 1}, {-5, 0}, {5, 0}));
}

} // namespace
