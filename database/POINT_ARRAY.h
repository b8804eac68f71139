#pragma once
// A plain array of integer points with the helpers several subsystems share: built from a point
// list, its bounding box, removal of repeated neighbours, and the most frequent point of a list.
// No process-wide state.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <list>
#include <vector>

struct POINT_ARRAY {
    std::vector<lPOINT> points;

    uint32_t count() const { return static_cast<uint32_t>(points.size()); }
    // The list's points in list order.
    static POINT_ARRAY from_list(const std::list<lPOINT>& list);
    // Drops the current points, then takes the list's.
    void assign_from_list(const std::list<lPOINT>& list);
    // The box of every point; the empty box for no points.
    lRECT bounds() const;
    // Keeps a point only when it differs from the last kept one; fewer than two points: unchanged.
    void remove_repeats();
};

struct POINT_STAT {
    int32_t x = 0;
    int32_t y = 0;
    int32_t count = 0;
};

// The point that occurs most often (x, then y order decides between equally long runs: the
// smaller point wins); when no point repeats, the smallest point with count 1. An empty list
// gives {0, 0, 0}.
POINT_STAT most_frequent_point(const std::list<lPOINT>& list);
