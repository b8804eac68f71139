#include "foundation/int_rounding.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

int saturate(int64_t v) {
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int64_t half_step_shifted(int64_t v, int64_t step) {
    int64_t h = step / 2;
    return v < 0 ? v - h : v + h;
}

} // namespace

int div_round(int a, int b) {
    if (b == 0)
        return 0;
    int64_t t = 2 * static_cast<int64_t>(a);
    int64_t b2 = 2 * static_cast<int64_t>(b);
    return saturate(t < 0 ? (t - b) / b2 : (t + b) / b2);
}

int div_away(int a, int b) {
    if (b == 0)
        return 0;
    int64_t a64 = a;
    return saturate(a >= 0 ? (a64 - 1 + b) / b : (a64 + 1 - b) / b);
}

int round_to_multiple(int v, int step) {
    if (step == 0)
        return v;
    int64_t t = half_step_shifted(v, step);
    return saturate(t - t % step);
}

int snap_to_multiple(int* v, int step) {
    if (step == 0)
        return 0;
    int64_t t = half_step_shifted(*v, step);
    *v = saturate(t - t % step);
    return saturate(t / step);
}

double round_real_decimals(double v, int n) {
    double f = n == 2 ? 100.0 : std::pow(10.0, n);
    double s = 1.0 / f;
    double r = std::floor((std::fabs(v) + s / 2) / s) * s;
    return v < 0 ? -r : r;
}

bool within_percent(double percent, double a, double b) {
    if (percent == 0)
        return a == b;
    if ((a < 0) != (b < 0))
        return false;
    double x = std::fabs(a);
    double y = std::fabs(b);
    if (x < y)
        std::swap(x, y);
    return (x - y) * 100 <= percent * y;
}
