/*
 * Checks three operations on point lists against small hand-worked inputs: conversion from a
 * std::list, removal of consecutive repeats with a bounding box, and the search for the point that
 * occurs most often. The repeat and frequency checks are table driven: a case struct carries input
 * and expected output, one TEST_P body runs them, and the case name becomes part of the test name.
 * No state passes between tests.
 */
#include "database/POINT_ARRAY.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

// Needed because a braced list can't be handed to EXPECT_EQ directly: its operands are template
// parameters, which can't be deduced from braces.
std::vector<lPOINT> pts(std::initializer_list<lPOINT> l) {
    return std::vector<lPOINT>(l);
}

TEST(PointArray, FromListKeepsOrder) {
    const std::list<lPOINT> list{{3, 1}, {-2, 7}, {3, 1}};
    POINT_ARRAY a = POINT_ARRAY::from_list(list);
    EXPECT_EQ(a.points, pts({{3, 1}, {-2, 7}, {3, 1}}));
    a.assign_from_list({{9, 9}});
    EXPECT_EQ(a.count(), 1u);
    EXPECT_EQ(a.points, pts({{9, 9}}));
}

struct REPEAT_CASE {
    const char* name;
    std::vector<lPOINT> in, out;
};

class RemoveRepeats : public ::testing::TestWithParam<REPEAT_CASE> {};

TEST_P(RemoveRepeats, KeepsPointsThatDifferFromTheLastKept) {
    POINT_ARRAY a;
    a.points = GetParam().in;
    a.remove_repeats();
    EXPECT_EQ(a.points, GetParam().out);
}

// Only neighbours are compared, so a point may occur again later. In RepeatThenReturn the second
// {1,1} goes, {2,2} stays, and the last {1,1} stays because the last kept point is then {2,2}.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveRepeats,
    ::testing::Values(REPEAT_CASE{"Empty", {}, {}}, REPEAT_CASE{"One", {{1, 1}}, {{1, 1}}},
                      REPEAT_CASE{"RepeatThenReturn", pts({{1, 1}, {1, 1}, {2, 2}, {1, 1}}),
                                  pts({{1, 1}, {2, 2}, {1, 1}})},
                      REPEAT_CASE{"SameXOtherY", pts({{1, 1}, {1, 2}, {1, 2}}),
                                  pts({{1, 1}, {1, 2}})},
                      REPEAT_CASE{"AllEqual", pts({{4, 4}, {4, 4}, {4, 4}}), pts({{4, 4}})}),
    [](const ::testing::TestParamInfo<REPEAT_CASE>& info) { return std::string(info.param.name); });

// With no points the minimums sit at the largest int32 and the maximums at the smallest, so the
// box is inverted (xmin > xmax) and can't be mistaken for a box around a real point.
TEST(PointArray, BoundsOfEmptyArrayIsTheEmptyBox) {
    const lRECT box = POINT_ARRAY().bounds();
    EXPECT_EQ(box.xmin, 0x7FFFFFFF);
    EXPECT_EQ(box.ymin, 0x7FFFFFFF);
    EXPECT_EQ(box.xmax, INT32_MIN);
    EXPECT_EQ(box.ymax, INT32_MIN);
    POINT_ARRAY a;
    a.points = pts({{5, -1}, {-3, 8}, {0, 0}});
    const lRECT b = a.bounds();
    EXPECT_EQ(b.xmin, -3);
    EXPECT_EQ(b.ymin, -1);
    EXPECT_EQ(b.xmax, 5);
    EXPECT_EQ(b.ymax, 8);
}

struct FREQUENT_CASE {
    const char* name;
    std::list<lPOINT> in;
    int32_t x, y, count;
};

class MostFrequent : public ::testing::TestWithParam<FREQUENT_CASE> {};

TEST_P(MostFrequent, LongestRunWins) {
    const POINT_STAT s = most_frequent_point(GetParam().in);
    EXPECT_EQ(s.x, GetParam().x);
    EXPECT_EQ(s.y, GetParam().y);
    EXPECT_EQ(s.count, GetParam().count);
}

// Input order doesn't matter: equal points count together even when apart. Ties go to the smaller
// x, then the smaller y, so {1,2} beats {1,9} and {5,5} when each occurs once. Count 0 tells the
// empty list from a real point at 0,0.
INSTANTIATE_TEST_SUITE_P(
    Table, MostFrequent,
    ::testing::Values(
        FREQUENT_CASE{"Repeated", {{5, 5}, {1, 1}, {5, 5}}, 5, 5, 2},
        FREQUENT_CASE{"NoRepeatGivesSmallest", {{5, 5}, {1, 9}, {1, 2}}, 1, 2, 1},
        FREQUENT_CASE{"EqualRunsSmallerWins", {{7, 0}, {2, 3}, {7, 0}, {2, 3}}, 2, 3, 2},
        FREQUENT_CASE{"LongerRunWins", {{7, 0}, {2, 3}, {7, 0}, {2, 3}, {7, 0}}, 7, 0, 3},
        FREQUENT_CASE{"Empty", {}, 0, 0, 0}),
    [](const ::testing::TestParamInfo<FREQUENT_CASE>& info) {
        return std::string(info.param.name);
    });

} // namespace
