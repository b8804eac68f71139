/*
 * Turns a segment into the short lines that draw an arrow on it. Each constructor works out its
 * head dimensions, takes the segment's direction as a rotation, and places head lines laid out
 * along the x axis at the proper end.
 */
#include "geometry/arrows.h"

#include "geometry/SIN_COS.h"
#include "geometry/orientation.h"

#include <algorithm>

int32_t g_arrow_screen_half_marker = 0;
int32_t g_arrow_resolution_word = 1;

namespace {

struct HEAD_SIZE {
    int32_t length; // L, the rounded segment length
    int32_t half;   // h, the half width of a head
    int32_t head;   // a, the head's length
};

HEAD_SIZE head_size(const END_PTS& s, bool screen) {
    HEAD_SIZE z;
    z.length = int32_t(segment_length(s));
    // On paper the full width is a fifteenth of the length but has a floor set by the resolution.
    // With resolution word 1, length 30000 gives w = 2000, half = 1000 and head = 2700.
    const int64_t w = screen ? g_arrow_screen_half_marker
                             : std::max<int64_t>(250LL * g_arrow_resolution_word, z.length / 15);
    z.half = int32_t(w / 2);
    z.head = round_to_int(2.7 * z.half);
    return z;
}

// Rotates about the local origin first and shifts to the anchor afterwards. A zero-length segment
// gives the unrotated layout, as its direction falls back to +x.
END_PTS placed(const SIN_COS& r, const lPOINT& at, lPOINT a, lPOINT b) {
    return {r.rotate_lpoint(a) + at, r.rotate_lpoint(b) + at};
}

} // namespace

ARROW_BARBS::ARROW_BARBS(const END_PTS& s, int32_t sz) : size(sz) {
    back = int32_t(round_length(0.6 * double(uint32_t(sz))));
    SIN_COS r;
    r.set_direction(s.p2 - s.p1);
    barb1 = placed(r, s.p1, {0, 0}, {-back, sz / 2});
    barb2 = placed(r, s.p1, {0, 0}, {-back, -(sz / 2)});
}

SINGLE_ARROW::SINGLE_ARROW(const END_PTS& s, bool screen) {
    records[0] = s;
    const HEAD_SIZE z = head_size(s, screen);
    // The head must take less than half the length: a head of 2700 needs a segment longer than
    // 5400.
    if (2LL * z.head >= z.length) {
        records[1] = END_PTS::invalid();
        return;
    }
    SIN_COS r;
    r.set_direction(s.p2 - s.p1);
    const int32_t a = z.head, h = z.half;
    records[1] = placed(r, s.p2, {0, 0}, {-a, h});
    records[2] = placed(r, s.p2, {0, 0}, {-a, -h});
    records[3] = placed(r, s.p2, {-a, h}, {-a, -h});
}

DOUBLE_ARROW::DOUBLE_ARROW(const END_PTS& s, bool screen) {
    records[0] = s;
    const HEAD_SIZE z = head_size(s, screen);
    SIN_COS r;
    r.set_direction(s.p2 - s.p1);
    const int32_t a = z.head, h = z.half;
    // Here the two heads together must be shorter than the segment, otherwise they would meet or
    // overlap.
    if (2LL * z.head >= z.length) {
        records[1] = placed(r, s.p1, {0, h}, {0, -h});
        records[2] = placed(r, s.p2, {0, h}, {0, -h});
        records[3] = END_PTS::invalid();
        return;
    }
    records[1] = placed(r, s.p1, {0, 0}, {a, h});
    records[2] = placed(r, s.p1, {0, 0}, {a, -h});
    records[3] = placed(r, s.p1, {a, h}, {a, -h});
    records[4] = placed(r, s.p2, {0, 0}, {-a, h});
    records[5] = placed(r, s.p2, {0, 0}, {-a, -h});
    records[6] = placed(r, s.p2, {-a, h}, {-a, -h});
}

bool on_opposite_sides(const lPOINT& a, const lPOINT& b, const lPOINT& p, const lPOINT& q) {
    const int sa = point_side_of_line(a, p, q), sb = point_side_of_line(b, p, q);
    return sa != 0 && sb != 0 && sa != sb;
}
