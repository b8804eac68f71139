#pragma once
// Where segments, arcs, lines and circles meet. Results come as an `END_PTS` of up to two points,
// the first filled first; a point not found is the invalid point. Whether straight segments meet
// is decided exactly (64-bit orientation tests), and their meeting point is the exact rational
// point rounded half away from zero. Arcs take part in clockwise form; where a computation is
// ill-conditioned (tangency, end points touching) a contact record snaps the answer to the edges'
// own end points.

#include "foundation/geometry_types.h"
#include "geometry/LINE_ABC.h"
#include "geometry/lARC.h"

// A point x = +infinity when none; not rounded.
dPOINT segment_param_intersection(const END_PTS& a, const END_PTS& b);
// The rounded meeting point of the two lines; for parallel lines a.p1 when a lies on b's line,
// else the invalid point.
lPOINT segment_lines_intersection(const END_PTS& a, const END_PTS& b);
END_PTS intersect_arc_segment(const lARC& arc, const END_PTS& seg);
END_PTS intersect_arcs(const lARC& a, const lARC& b);

// Up to two places where an end point of one edge touches the other edge.
struct CONTACT_RECORD {
    lPOINT point[2] = {lPOINT::invalid(), lPOINT::invalid()};
    double deviation[2] = {2.0, 2.0};
    int count = 0;
    double tolerance = 0.1;

    explicit CONTACT_RECORD(double tol) : tolerance(tol) {}
    END_PTS points() const { return {point[0], point[1]}; }

    // Keeps p at that deviation when it is within the tolerance; of two points within 1 (per
    // axis) of each other the one of smaller deviation stays (the first on a tie), and of more
    // than two, the two with the smaller deviations.
    void offer(const lPOINT& p, double deviation);
    void add_line_contacts(const END_PTS& p, const END_PTS& s);
    void add_segment_contacts(const END_PTS& a, const END_PTS& b);
    void add_arc_contacts(const lARC& arc, const lPOINT& c1, const lPOINT& c2);
    void add_arc_pair_contacts(const lARC& a, const lARC& b);
    // Orders two contacts by ascending deviation; true when there were two.
    bool sort();
    void swap();
};
