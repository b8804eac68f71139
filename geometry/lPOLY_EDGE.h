#pragma once
// One edge of a polygon outline: a straight segment or an arc with a traversal direction.
//
// The first five fields are an lARC (ends relative to the centre for arcs, absolute for straight
// edges; the centre is (0, 0) and the radius 0 for a straight edge). The edge is either in
// traversal form (EDGE_CW_FORM clear: stored start and end are the traversal start and end) or
// in clockwise form (EDGE_CW_FORM set: the stored ends are in clockwise order, so the lARC part
// is a valid clockwise arc; for a counter-clockwise arc that means the ends are swapped).
// A straight edge is always in traversal order. All coordinates are database units.

#include "foundation/geometry_types.h"
#include "geometry/lARC.h"

#include <cstdint>

enum : uint32_t {
    EDGE_ARC = 0x1,      // the edge is an arc
    EDGE_CCW = 0x2,      // the arc is traversed counter-clockwise
    EDGE_CW_FORM = 0x10, // the stored ends are in clockwise order
};

// The marker word that opens an arc vertex in a vertex array.
constexpr int32_t ARC_MARKER = 0x7FFFFFFF;
// Arc flags word of an arc vertex: always ARC_VERTEX_ARC, plus ARC_VERTEX_CCW.
constexpr int32_t ARC_VERTEX_ARC = 0x1;
constexpr int32_t ARC_VERTEX_CCW = 0x2;

struct lPOLY_EDGE : lARC {
    uint32_t flags = 0;

    bool is_arc() const { return (flags & EDGE_ARC) != 0; }
    bool is_ccw() const { return (flags & EDGE_CCW) != 0; }
    bool in_cw_form() const { return (flags & EDGE_CW_FORM) != 0; }
    void clear();

    // From the five header words of an arc vertex and the absolute ends in traversal order;
    // the result is in traversal form.
    void from_arc_header(const int32_t* header, lPOINT abs_start, lPOINT abs_end);
    // On an edge whose stored ends hold its absolute ends in traversal order: takes centre and
    // radius from the header and leaves the lARC part a clockwise arc. The flags are the
    // caller's business.
    void set_arc_from_header(const int32_t* header);
    // Writes the five header words of an arc vertex for this arc edge.
    void to_arc_header(int32_t* header) const;
    // The arc from p1 through pm to p2; collinear points give the straight edge p1-p2.
    void set_arc_3_points(lPOINT p1, lPOINT pm, lPOINT p2);

    bool is_circle() const { return is_arc() && (quadrants & 31) == 31; }
    bool is_degenerate() const;
    void collapse_to_end();
    void to_chord();
    void set_arc_direction(bool ccw);
    void to_clockwise_form();
    bool from_clockwise_form();
    void swap_ends();
    void reverse();

    lPOINT start_point() const;
    lPOINT end_point() const;
    lPOINT start_rel() const;
    END_PTS end_points() const;
    lRECT bounding_box() const;
    void translate(lPOINT v);

    double sweep_angle() const;
    double length() const;
    double height() const;
    bool is_half_or_more() const;
    dPOINT point_at(double t) const;
    // The point at distance d from the traversal start along the edge, rounded.
    lPOINT point_at_length(double d) const;
    // The point at distance d before the traversal end, back along the edge, rounded.
    lPOINT point_before_end(double d) const;
    lPOINT mid_point() const;
    lPOINT tangent_at(lPOINT p) const;
    END_PTS tangent_line_at(lPOINT p) const;
    lPOINT normal_at(lPOINT p, bool right) const;
    // lARC::complete for the traversal sense; true when the centre was moved.
    bool complete_arc();
    // Moves the edge sideways by d (positive: to the right of the traversal direction);
    // false when an arc would get a negative radius (the record is then not a valid edge).
    bool offset(int32_t d);
    bool extend(int32_t d);
    // Sets the traversal start (which = 0) or end (which = 1) to an absolute point.
    void move_end(int which, lPOINT p);
    bool same_shape(const lPOLY_EDGE& other) const;
    bool operator<(const lPOLY_EDGE& other) const;
    bool has_end_point(lPOINT p) const;
    int near_ends(lPOINT p, int32_t d) const;
    bool is_near_point(lPOINT p, double tol) const;
    bool arc_covers_abs_point(lPOINT p) const;
    int compare_positions(lPOINT a, lPOINT b) const;
    // Applies the current coordinate transform; keep_orientation false for a mirror.
    void transform(bool keep_orientation);
};

// lPOLY_EDGE::length rounded half away from zero.
int32_t edge_length_rounded(const lPOLY_EDGE& e);
