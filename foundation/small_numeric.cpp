/*
 * Computes square roots of a squared difference and the real roots of a quadratic, factoring or
 * rearranging the formulas so that close values do not cancel.
 */
#include "foundation/small_numeric.h"

#include "foundation/round_to_int.h"

#include <cmath>

int32_t sqrt_diff_squares(int32_t a, int32_t b) {
    if (b == 0)
        return a;
    // Uses (a + b)(a - b) in 64 bits, as the int32_t sum could overflow: 5 and 3 give 8 * 2, root
    // 4.
    const int64_t s = int64_t(a) + b, d = int64_t(a) - b;
    if (s == 0 || d == 0)
        return 0;
    if (s < 0 || d < 0)
        return -1;
    return round_to_int(std::sqrt(double(s) * double(d)));
}

double sqrt_diff_squares_real(double a, double b) {
    if (b == 0)
        return a;
    const double s = a + b, d = a - b;
    if (s == 0 || d == 0)
        return 0.0;
    if (s < 0 || d < 0)
        return -1.0;
    return std::sqrt(s * d);
}

bool QUADRATIC_ROOTS::solve(double a, double b, double c) {
    if (a == 0) {
        if (b == 0)
            return false;
        r1 = r2 = -c / b;
        return true;
    }
    const double h = b / 2;
    if (h == 0) {
        const double r = -c / a;
        if (r < 0)
            return false;
        r1 = std::sqrt(r);
        r2 = -r1;
        return true;
    }
    const double d = h * h - a * c;
    if (d < 0)
        return false;
    // h is not zero here, so q is not zero either and c / q is defined. For 1, -5, 6: h = -2.5, s
    // = 0.5, q = 3, roots 3 and 2.
    const double s = std::sqrt(d);
    // The root formula without cancellation: q has the sign that avoids subtracting equals.
    const double q = h > 0 ? -s - h : s - h;
    r1 = q / a;
    r2 = c / q;
    if (r1 < 0) {
        const double t = r1;
        r1 = r2;
        r2 = t;
    }
    return true;
}
