#pragma once
// Integer distances and closest points. Lengths of integer vectors are computed in reals and are
// exact on the axes; rounded distances are unsigned, half away from zero, 0x80000000 when they
// reach 2^31. 0xFFFFFFFF stands for "no distance yet" wherever a minimum is sought.
//
// Closest points are computed in reals and rounded once, so they lie within one unit of the true
// foot. Differences are formed in 64 bits: no input, the invalid point included, overflows.

#include "foundation/geometry_types.h"

#include <cstdint>

struct lARC;

inline constexpr uint32_t NO_DISTANCE = 0xFFFFFFFFu;

// The pair of points of the last segment-to-segment or edge-to-edge computation.
extern END_PTS g_edge_pair;
// The query point of the nearest-point searches.
extern lPOINT g_query_point;
// The nearest-query record of the proximity searches over edge trees (polysets/proximity.h):
// the best rounded distance found (NO_DISTANCE for none) and its pair of points. Process-wide,
// user-interface thread only; callers preset and read it around the searches.
extern uint32_t g_nearest_distance;
extern END_PTS g_closest_pair;

uint32_t hypot_rounded(int64_t dx, int64_t dy);
// The point of the segment nearest to (x, y); p1 for a zero-length segment.
lPOINT closest_point_on_segment(const END_PTS& s, int32_t x, int32_t y);
// The same in reals, before rounding.
dPOINT closest_dpoint_on_segment(const END_PTS& s, double x, double y);
// The foot of p on the segment's whole line; p1 for a zero-length segment.
dPOINT closest_dpoint_on_line(const END_PTS& s, const dPOINT& p);
// Nearest point of an arc in clockwise form; the start for a point at the centre.
lPOINT arc_closest_point(const lARC& arc, int32_t x, int32_t y);
// Where the line through the centre and the point meets the arc (not the nearest point): the
// point's direction, else the opposite direction, else the nearer end.
lPOINT arc_radial_foot(const lARC& arc, int32_t x, int32_t y);
// Every point is covered when the arc is a full circle or sweeps a half turn or more; otherwise
// the direction from the centre must lie in the clockwise sweep, both ends included.
bool arc_covers_point_for_distance(const lARC& arc, const lPOINT& p);
uint32_t manhattan_to_query_point(const lPOINT& p);
// Rounded distance between two segments; the closest pair (a point of a first, then of b) is left
// in `g_edge_pair` (a zero-length pair at the meeting point when they meet).
uint32_t segment_distance(const END_PTS& a, const END_PTS& b);

// A frame in which one segment runs along +x from the origin. The rotation goes through the
// current coordinate transform, so users hold a `TRANSFORM_STATE` around its use.
namespace SEGMENT_FRAME {
extern lPOINT g_frame_origin;
// Installs the frame of s; returns the rounded segment length.
uint32_t set(const END_PTS& s);
lPOINT to_frame(int32_t x, int32_t y);
END_PTS from_frame(const lPOINT& a, const lPOINT& b);
void record_pair(const lPOINT& a, const lPOINT& b);
} // namespace SEGMENT_FRAME
