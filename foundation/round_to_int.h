#pragma once
// The one rule by which a real becomes an integer coordinate or length: halves away from zero
// (truncation of v + 0.5, or of v - 0.5 for negative v).

#include <cstdint>

// Values outside the 32-bit range and NaN give 0x80000000 (INT32_MIN), the same answer a
// truncating hardware conversion gives, so callers that test for it keep working.
inline int32_t round_to_int(double v) {
    const double t = v < 0 ? v - 0.5 : v + 0.5;
    if (!(t > -2147483649.0 && t < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(t);
}

// Rounded non-negative length as an unsigned value; 2^31 or more (and NaN) gives 0x80000000.
inline uint32_t round_length(double v) {
    return static_cast<uint32_t>(round_to_int(v));
}
