/*
 * Keeps a ring's box and orientation flags in step with its points and reduces a ring to its
 * convex hull by a Graham scan. The hull sort goes through qsort, whose comparator takes no
 * context, so the pivot travels in a global and two hulls cannot be built at once. Points changed
 * directly leave the box and flags stale until update runs; remove_redundant calls it once, after
 * its last drop.
 */
#include "polyops/POINT_RING.h"

#include "geometry/orientation.h"

#include <cstddef>
#include <cstdlib>

lPOINT g_hull_pivot;

namespace {

// Expects p at or above the pivot. The key grows with the angle, from 0 to the right through
// 0x80000000 straight up: an offset of (1,1) gives 0x40000000 and (-1,1) gives 0xC0000000.
uint32_t hull_key(const lPOINT& p) {
    const int64_t dx = int64_t(p.x) - g_hull_pivot.x, dy = int64_t(p.y) - g_hull_pivot.y;
    if (dy == 0)
        return 0;
    if (dx == 0)
        return 0x80000000u;
    const uint64_t s = uint64_t(std::llabs(dx)) + uint64_t(dy);
    // s >= dy, so the quotient fits 32 bits; the dividend needs up to 65 bits.
    const unsigned __int128 num = ((unsigned __int128)(dy) << 32) + s / 2;
    const uint32_t k = uint32_t(num / s) >> 1;
    return dx < 0 ? 0u - k : k;
}

int turn(const lPOINT& a, const lPOINT& b, const lPOINT& c) {
    return point_side_of_line(c, a, b);
}

} // namespace

int compare_hull_angle(const void* pa, const void* pb) {
    const lPOINT& a = *static_cast<const lPOINT*>(pa);
    const lPOINT& b = *static_cast<const lPOINT*>(pb);
    const uint32_t ka = hull_key(a), kb = hull_key(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    const uint32_t da = a.distance_rounded(g_hull_pivot), db = b.distance_rounded(g_hull_pivot);
    return da < db ? -1 : (da > db ? 1 : 0);
}

void POINT_RING::update() {
    box = lRECT::empty();
    for (const lPOINT& p : points)
        box.include_point(p);
    clockwise = convex = 0;
    const size_t n = points.size();
    if (n < 3)
        return;
    size_t low = 0;
    for (size_t i = 1; i < n; ++i)
        if (points[i].y < points[low].y ||
            (points[i].y == points[low].y && points[i].x < points[low].x))
            low = i;
    // The lowest, leftmost point is a corner of the hull, so the turn there has the sense of the
    // whole ring; a zero turn counts as not clockwise.
    clockwise = turn(points[(low + n - 1) % n], points[low], points[(low + 1) % n]) < 0;
    bool left = false, right = false;
    for (size_t i = 0; i < n; ++i) {
        const int t = turn(points[(i + n - 1) % n], points[i], points[(i + 1) % n]);
        left = left || t > 0;
        right = right || t < 0;
    }
    convex = !(left && right);
}

bool POINT_RING::remove_redundant(int mode) {
    if (points.size() < 3)
        return false;
    bool changed = true;
    // Dropping a point makes its neighbours neighbours: repeat until nothing changes.
    while (changed && points.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < points.size() && points.size() >= 3;) {
            const size_t n = points.size();
            const lPOINT& prev = points[(i + n - 1) % n];
            const lPOINT& next = points[(i + 1) % n];
            const bool drop =
                mode == 2 ? points[i] == prev : points_collinear(prev, points[i], next);
            if (drop) {
                // i stays put after a drop, since the follower now sits there and must be tested
                // against the same predecessor.
                points.erase(points.begin() + std::ptrdiff_t(i));
                changed = true;
            } else {
                ++i;
            }
        }
    }
    update();
    return points.size() >= 3;
}

bool POINT_RING::convex_hull() {
    const size_t n = points.size();
    if (n < 3)
        return false;
    size_t low = 0;
    for (size_t i = 1; i < n; ++i)
        if (points[i].y < points[low].y ||
            (points[i].y == points[low].y && points[i].x < points[low].x))
            low = i;
    std::swap(points[0], points[low]);
    g_hull_pivot = points[0];
    std::qsort(points.data() + 1, n - 1, sizeof(lPOINT), compare_hull_angle);
    // Copies of the pivot sort right behind it, with key 0 and distance 0, so the predecessor test
    // finds them.
    if (!remove_redundant(2))
        return false;
    std::vector<lPOINT> stack(points.begin(), points.begin() + 3);
    const lPOINT second = points[1];
    for (size_t i = 3; i < points.size(); ++i) {
        const lPOINT& c = points[i];
        while (stack.size() >= 2) {
            const lPOINT& t = stack.back();
            const lPOINT& s = stack[stack.size() - 2];
            const int side_pivot = point_side_of_line(g_hull_pivot, s, t);
            const int side_c = point_side_of_line(c, s, t);
            // c and the pivot on opposite sides of s-t mean that t is no hull corner. With (0,0),
            // (4,0), (2,1) stacked, c = (2,4) pops (2,1); the test for second then stops, so at
            // least three points remain after the push.
            if (side_pivot == 0 || side_c == 0 || side_pivot == side_c || t == second)
                break;
            stack.pop_back();
        }
        stack.push_back(c);
    }
    points = std::move(stack);
    remove_redundant(0);
    if (box.width() == 0 || box.height() == 0)
        points.clear();
    return points.size() >= 3;
}
