/*
 * Collects small helpers for lists of integer points: copying, bounding box, removing repeated
 * neighbours and finding the most frequent point.
 */
#include "database/POINT_ARRAY.h"

#include <algorithm>

POINT_ARRAY POINT_ARRAY::from_list(const std::list<lPOINT>& list) {
    POINT_ARRAY a;
    a.points.assign(list.begin(), list.end());
    return a;
}

void POINT_ARRAY::assign_from_list(const std::list<lPOINT>& list) {
    points.assign(list.begin(), list.end());
}

lRECT POINT_ARRAY::bounds() const {
    lRECT box = lRECT::empty();
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        box.include_point(*it);
    return box;
}

void POINT_ARRAY::remove_repeats() {
    if (points.size() < 2)
        return;
    // std::unique compares neighbours only, so A A B A becomes A B A; the erase then cuts off the
    // leftover tail.
    points.erase(
        std::unique(points.begin(), points.end(),
                    [](const lPOINT& a, const lPOINT& b) { return a.x == b.x && a.y == b.y; }),
        points.end());
}

POINT_STAT most_frequent_point(const std::list<lPOINT>& list) {
    POINT_STAT best;
    if (list.empty())
        return best;
    std::vector<lPOINT> sorted(list.begin(), list.end());
    const auto less = [](const lPOINT& a, const lPOINT& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    };
    // Sorting makes equal points adjacent, so each can be counted as one run.
    std::sort(sorted.begin(), sorted.end(), less);
    best = {sorted.front().x, sorted.front().y, 1};
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i + 1;
        while (j < sorted.size() && !less(sorted[i], sorted[j]))
            ++j;
        const auto run = static_cast<int32_t>(j - i);
        // The strict comparison keeps the earlier, smaller point on a tie: (1,1) twice and (5,0)
        // twice give (1,1) with count 2.
        if (run >= 2 && run > best.count)
            best = {sorted[i].x, sorted[i].y, run};
        i = j;
    }
    return best;
}
