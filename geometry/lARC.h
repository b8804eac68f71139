#pragma once
// The integer arc record `lARC`, the quadrant numbering it rests on and the diamond pseudo-angle.
//
// Quadrants around a centre are numbered clockwise from the upper right with y up: 0 upper right,
// 1 lower right, 2 lower left, 3 upper left. The clockwise end of quadrant k is the axis point
// (r, 0), (0, -r), (-r, 0), (0, r) for k = 0..3.
//
// An `lARC` always runs clockwise from start to end; start and end are relative to the centre.
// Quadrant byte: bit k (0..3) set when the arc leaves quadrant k going clockwise; 31 a full circle
// (start == end); 0x20 the arc came from a counter-clockwise source and its ends were swapped.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <list>

inline constexpr uint8_t ARC_FULL_CIRCLE = 31;
inline constexpr uint8_t ARC_FROM_CCW = 0x20;

// Number of set bits of v & 15.
int nibble_bit_count(uint32_t v);
// False when the x or the y coordinates have strictly opposite signs.
bool signs_compatible(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Monotone angle of (dx, dy) counter-clockwise from +x, a full turn being 2^32; exact on the axes
// and the diagonals. (0, 0) gives 0.
uint32_t pseudo_angle(int32_t dx, int32_t dy);
int pseudo_angle_cos_sign(uint32_t a);
int pseudo_angle_sin_sign(uint32_t a);

struct lARC {
    lPOINT start;  // relative to the centre
    lPOINT end;    // relative to the centre
    lPOINT centre; // absolute
    int32_t radius = 0;
    uint8_t quadrants = 0;

    static lARC make_circle(const lPOINT& centre, int32_t r);

    bool is_full_circle() const { return (quadrants & ARC_FULL_CIRCLE) == ARC_FULL_CIRCLE; }
    lPOINT start_abs() const { return start + centre; }
    lPOINT end_abs() const { return end + centre; }
    void to_absolute();
    void to_relative();
    // The crossing point (relative) at the clockwise end of quadrant q.
    lPOINT axis_point(int q) const;

    bool same_as(const lARC& o) const;
    void update_quadrants();
    lRECT bounding_box() const;
    bool point_in_end_quadrants(int32_t x, int32_t y) const;
    // Clockwise sweep in radians, [0, 2 pi) (2 pi for a full circle).
    double sweep_angle() const;
    bool is_major() const;
    int compare_radius(int32_t x, int32_t y) const;
    double height() const;
    bool ends_at_different_radii() const;
    int32_t fit_radius();
    int32_t max_end_radius() const;
    int32_t radius_mismatch() const;
    void set_radius(int32_t r);
    bool same_radius(const lARC& o) const;
    bool extend(double d);
    dPOINT point_at(double t) const;
    dPOINT point_at_abs(double t) const;
    lPOINT mid_point() const;
    // Start, crossed axis points and end (relative), clockwise; returns the count written (<= 6).
    int axis_points(lPOINT* out, bool with_ends) const;
    // `axis_points` into a shared scratch buffer, terminated by the invalid point; valid until the
    // next call; not re-entrant. Returns [first, last + 1).
    std::pair<const lPOINT*, const lPOINT*> split_points() const;
    void split_at_quadrants(std::list<lARC>& out) const;
    bool intersects_rect(const lRECT& box) const;
    // Through the current coordinate transform; radius and quadrant byte are left to the caller.
    void transform();
    void scale(double f);
    void rotate_quarters(int q);
    // Finishes an arc after its ends or centre were set; true when the centre was moved. May throw
    // the internal error, std::runtime_error (see `fix_arc_centre`).
    bool complete(bool ccw);
    // Moves the centre when the ends lie at different rounded radii; throws the internal error
    // (std::runtime_error, `throw_internal_error`) when no centre fits.
    bool fix_arc_centre();
    // Moves one end by `transform_offset` (geometry/transform.h); false (unchanged) when an end
    // would leave the valid coordinate range.
    bool stretch_end(bool move_end);

    // Direction tests of the clockwise sweep (geometry/lARC_fit.cpp); (dx, dy) relative to the
    // centre, (x, y) absolute.
    bool arc_covers_direction(int32_t dx, int32_t dy) const;
    bool arc_covers_point(int32_t x, int32_t y) const;
    bool arc_sweep_contains(int32_t dx, int32_t dy) const;
    // w x q < 0 with w the start (which = 0) or end vector and q = (x, y) - centre.
    bool is_clockwise_of_end(int which, int32_t x, int32_t y) const;

    static lPOINT best_integer_centre(const dPOINT& c, const dPOINT& p1, const dPOINT& p2,
                                      bool mean);
    static dPOINT fit_centre_real(const dPOINT& c, const lPOINT& p1, const lPOINT& p2, bool mean);
};

int compare_arcs(const lARC& a, const lARC& b);
// Real centre of an arc through p1 and p2 with radius r. The chord midpoint when the chord is as
// long as the diameter (less one unit); the hint (a point of the arc) for equal ends; otherwise
// of the two candidate centres the one across the chord from a hint off the chord, else the one
// about which p1 -> p2 turns clockwise exactly when `flag` is clear.
dPOINT arc_centre_from_radius(const lPOINT& p1, const lPOINT& p2, double r, const lPOINT* hint,
                              bool flag);
