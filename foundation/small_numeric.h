#pragma once
// Small numeric services shared by the geometry: the coordinate range test, square roots of
// differences of squares and the real roots of a quadratic.

#include <cstdint>

inline constexpr int32_t VALID_COORDINATE_LIMIT = 1000000000;

// -1,000,000,000 <= v <= 1,000,000,000.
inline bool is_valid_coordinate(int64_t v) {
    return v >= -VALID_COORDINATE_LIMIT && v <= VALID_COORDINATE_LIMIT;
}
inline bool is_valid_point(int64_t x, int64_t y) {
    return is_valid_coordinate(x) && is_valid_coordinate(y);
}

// sqrt(a^2 - b^2) rounded half away from zero; a when b is 0, 0 when a equals b, -1 when the
// difference is negative (|b| > a).
int32_t sqrt_diff_squares(int32_t a, int32_t b);
// The same in reals: a when b is 0; 0 when a - b or a + b is 0; -1 when either is negative.
double sqrt_diff_squares_real(double a, double b);

// Real roots of a x^2 + b x + c = 0. The first root is the non-negative one whenever one of them
// is; a double root (and a linear equation) gives the same value twice.
struct QUADRATIC_ROOTS {
    double r1 = 0.0;
    double r2 = 0.0;

    // False when there is no real root.
    bool solve(double a, double b, double c);
};
