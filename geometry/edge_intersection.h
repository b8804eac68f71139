#pragma once
// Where two polygon edges meet, in real coordinates: at most two points, with a fixed policy for
// snapping a computed meeting point to an edge end that lies near the other edge.
//
// Edges are `lPOLY_EDGE` records in either form (traversal or clockwise, geometry/lPOLY_EDGE.h).
// A real answer is a `dEND_PTS`: p1.x = +infinity means the edges do not meet; otherwise p1 is a
// meeting point and p2 a second one unless p2.x = +infinity. Rounded answers are `END_PTS` whose
// missing points are the invalid point; rounding is half away from zero.
//
// Whether two segments cross, and on which side of a line a point lies, is decided by the exact
// predicates of geometry/orientation.h; reals only place the meeting point. Edge ends lying within
// a small tolerance of the other edge are the near-end candidates (`NEAR_ENDS`); the rules below
// decide when a candidate replaces the computed point, so that two edges sharing an end meet
// exactly at that end.
//
// Process-wide state: `end_snap_tolerance` (0.49 at start), the tolerance with which two segments
// that do not cross still meet at a near end; `END_SNAP_TOLERANCE_SCOPE` sets it for its lifetime
// and restores the previous value when it ends, also when an exception passes. Everything else is
// kept per call (`EDGE_MEETING`). User-interface thread only. Nothing here throws or allocates.

#include "foundation/geometry_types.h"
#include "geometry/intersection.h"
#include "geometry/lPOLY_EDGE.h"

#include <cstdint>

class lPOLY;

// The tolerance with which segments that do not cross meet at a near end.
extern double end_snap_tolerance;

class END_SNAP_TOLERANCE_SCOPE {
public:
    explicit END_SNAP_TOLERANCE_SCOPE(double value) : saved_(end_snap_tolerance) {
        end_snap_tolerance = value;
    }
    ~END_SNAP_TOLERANCE_SCOPE() { end_snap_tolerance = saved_; }
    END_SNAP_TOLERANCE_SCOPE(const END_SNAP_TOLERANCE_SCOPE&) = delete;
    END_SNAP_TOLERANCE_SCOPE& operator=(const END_SNAP_TOLERANCE_SCOPE&) = delete;

private:
    double saved_;
};

// Up to two edge ends that lie within `tolerance` of the other edge, nearest first after `sort`.
// An end shared by both edges counts at distance 0; a point within 1 (Chebyshev) of one already
// kept is not added again; of more than two, the two nearest are kept.
struct NEAR_ENDS : CONTACT_RECORD {
    explicit NEAR_ENDS(double tol) : CONTACT_RECORD(tol) {}
};

// The distances of an arc's two ends from its centre, rounded, and whether they differ (then the
// arc's ends do not lie on one circle and the tolerances widen).
struct ARC_RADII {
    double start = 0;
    double end = 0;
    bool differ = false;

    explicit ARC_RADII(const lARC& clockwise_arc);
    // From the two rounded distances.
    ARC_RADII(double start_radius, double end_radius)
        : start(start_radius), end(end_radius), differ(start_radius != end_radius) {}
};

enum : uint8_t {
    EDGE_ANSWER_FROM_ENDS = 0x1,  // the answer was taken from the near-end candidates
    EDGE_ANSWER_UNEVEN_ARC = 0x2, // an arc's end radii differ
};

// The record of one intersection: its near-end candidates and its answer flags, and where the
// answer computed them on its way, the meeting points of the edges' courses (what
// edge_courses_meet gives; `courses_known` set).
struct EDGE_MEETING {
    NEAR_ENDS near{1.0};
    uint8_t answer_flags = 0;
    bool courses_known = false;
    dEND_PTS courses = dEND_PTS::none();
};

// The points where the two edges meet. The answer does not depend on the order of the edges,
// except for the order of two returned points. A degenerate edge (a point) meets the other edge
// when it lies within 1.0 of it.
dEND_PTS intersect_edges_real(lPOLY_EDGE a, lPOLY_EDGE b);
dEND_PTS intersect_edges_real(const lPOLY_EDGE& a, const lPOLY_EDGE& b, EDGE_MEETING& record);
// The same into a record as EDGE_MEETING() makes it, which is not reset again (the edge meetings
// make one for each of their 400,000 intersections a layer).
dEND_PTS intersect_edges_real_fresh(const lPOLY_EDGE& a, const lPOLY_EDGE& b, EDGE_MEETING& record);
// The points where the courses of the two edges meet (a segment's line within the segment,
// an arc's circle within its sweep), with no snapping to near ends: the crossings that the
// answer above may have merged into a near end up to about a unit away. At most two; two
// segments give their one crossing (none when parallel). Degenerate edges give none.
dEND_PTS edge_courses_meet(const lPOLY_EDGE& a, const lPOLY_EDGE& b);
// The same, taken from the record of intersect_edges_real(a, b) where it has them.
dEND_PTS edge_courses_meet(const lPOLY_EDGE& a, const lPOLY_EDGE& b, const EDGE_MEETING& record);
// The real answer rounded.
END_PTS intersect_edges_rounded(lPOLY_EDGE a, lPOLY_EDGE b);
// True when either edge is degenerate (ends equal, or a circle of radius 0); `out` is then the
// answer (its second point always invalid). False, `out` untouched, otherwise.
bool intersect_degenerate_edges(END_PTS& out, const lPOLY_EDGE& a, const lPOLY_EDGE& b);

// The corner of the two edges at vertex `index` (a word index) after moving both sideways by d
// (a negative d moves them into the polygon, whichever way it runs); the invalid point when the
// moved edges do not meet. When a moved edge shrinks to a point, that point is the answer if it
// lies within 1.0 of the other moved edge.
lPOINT offset_vertex_point(const lPOLY& poly, int32_t index, int32_t d);
// Where the first edge's end meets the second edge: of two meeting points the one nearer the
// first edge's end; a degenerate edge counts when within 1.0 of the other; invalid when none.
lPOINT edge_join_point(const lPOLY_EDGE& a, const lPOLY_EDGE& b);
// The segment's point at height y, in reals; a horizontal segment gives its start x.
dPOINT segment_x_at_y_real(const END_PTS& s, double y);

// Names the polygon-set code uses for the same computations.
inline END_PTS edge_carriers_meet(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    return intersect_edges_rounded(a, b);
}
END_PTS edge_segment_crossings(const lPOLY_EDGE& e, const END_PTS& segment);
inline void edges_meeting_point(const lPOLY_EDGE& a, lPOINT& out, const lPOLY_EDGE& b) {
    out = edge_join_point(a, b);
}
bool edges_touching_point(lPOINT& out, const lPOLY_EDGE& a, const lPOLY_EDGE& b);
