#pragma once
// The number format of Gerber and NC files: zero omission, absolute or incremental coordinates,
// unit and arc mode, and the integer and decimal digits of a coordinate. Three bytes, the form
// in which the import options and the environment files keep it.

#include <cstdint>

enum : uint8_t {
    k_format_leading_zeros_omitted = 1, // clear: trailing zeros omitted
    k_format_absolute = 2,              // clear: incremental
    k_format_metric = 4,                // clear: inch
    k_format_360_arcs = 8,              // clear: quadrant mode
};

struct GERBER_FORMAT {
    uint8_t flags = k_format_leading_zeros_omitted | k_format_absolute;
    uint8_t integer_digits = 2;
    uint8_t decimal_digits = 4;

    bool leading_zeros_omitted() const { return flags & k_format_leading_zeros_omitted; }
    bool absolute() const { return flags & k_format_absolute; }
    bool metric() const { return flags & k_format_metric; }
    bool full_circle_arcs() const { return flags & k_format_360_arcs; }
    void set_flag(uint8_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
};
static_assert(sizeof(GERBER_FORMAT) == 3);
