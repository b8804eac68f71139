#pragma once
// An explicit affine transformation in reals, kept, combined and applied later (nested blocks of
// imported drawings, step-and-repeat and panel placement), and a stack of them. This is separate
// from the process-wide current transform of geometry/transform.h.
//
// A point maps as x' = m00 x + m01 y + tx, y' = m10 x + m11 y + ty. `scale` is the uniform scale
// when the transformation is known to be a similarity, 0 when not or not known. Integer results
// are rounded half away from zero.

#include "foundation/geometry_types.h"

#include <list>

struct TWO_D_TRANSFORMATION {
    double m00 = 1, m01 = 0, tx = 0;
    double m10 = 0, m11 = 1, ty = 0;
    double scale = 1;

    static TWO_D_TRANSFORMATION translation(double tx, double ty);
    // negate_x: x := -x, else y := -y.
    static TWO_D_TRANSFORMATION mirror(bool negate_x);
    // Counter-clockwise by degrees about the origin; quarter turns are exact.
    static TWO_D_TRANSFORMATION rotation(double degrees);
    static TWO_D_TRANSFORMATION rotation_about(double degrees, double cx, double cy);
    static TWO_D_TRANSFORMATION scaling(double sx, double sy);

    bool operator==(const TWO_D_TRANSFORMATION& o) const = default;
    bool is_identity() const {
        return m00 == 1 && m11 == 1 && m01 == 0 && tx == 0 && m10 == 0 && ty == 0;
    }
    double determinant() const { return m00 * m11 - m10 * m01; }

    // This one first, then `then`.
    TWO_D_TRANSFORMATION compose(const TWO_D_TRANSFORMATION& then) const;
    lPOINT apply(const lPOINT& p) const;
    void apply_xy(int32_t& x, int32_t& y) const;
    void apply_dxy(double& x, double& y) const;
    void apply_end_pts(END_PTS& s) const;
    // The matrix alone, no translation.
    lPOINT apply_linear(const lPOINT& v) const;
    // Maps back by the inverse. Throws `KRV_EXCEPTION` when the determinant is 0 (no inverse).
    void apply_inverse_xy(int32_t& x, int32_t& y) const;
    // The inverse transformation; throws `KRV_EXCEPTION` when the determinant is 0.
    TWO_D_TRANSFORMATION inverse() const;
    lPOINT offset() const;
    double scale_factor() const;
    // Angle in degrees, mirror flag (negative determinant) and scale; returns scale != 0.
    bool decompose(double& angle, bool& mirrored, double& scale_out) const;
    // A whole, odd number of quarter turns: width and height exchange.
    bool swaps_axes() const;
};

// The running transformation of nested placements: push combines an inner transformation in
// front of the current one; pop restores the saved value exactly.
class TRANSFORMATION_STACK {
public:
    const TWO_D_TRANSFORMATION& current() const { return current_; }
    void set_current(const TWO_D_TRANSFORMATION& t) { current_ = t; }
    void push(const TWO_D_TRANSFORMATION& inner);
    // Throws std::invalid_argument on an empty stack.
    void pop();
    size_t depth() const { return saved_.size(); }

private:
    TWO_D_TRANSFORMATION current_;
    std::list<TWO_D_TRANSFORMATION> saved_;
};
