#pragma once
// The three-byte coordinate-format record of the import and export settings (Gerber import and
// export, drill import and export) and its one-line description, which the writers, the readers
// and the reports print.

#include "platform/CString.h"

#include <cstdint>

struct COORD_FORMAT {
    static constexpr uint8_t k_leading_zeros_suppressed = 0x01; // clear: trailing
    static constexpr uint8_t k_absolute = 0x02;                 // clear: incremental
    static constexpr uint8_t k_metric = 0x04;                   // clear: English

    uint8_t flags = 0;
    uint8_t integer_digits = 0;
    uint8_t decimal_digits = 0;

    static COORD_FORMAT of(bool leading_zeros_suppressed, bool absolute, bool metric,
                           int integer_digits, int decimal_digits) {
        return {uint8_t((leading_zeros_suppressed ? k_leading_zeros_suppressed : 0) |
                        (absolute ? k_absolute : 0) | (metric ? k_metric : 0)),
                uint8_t(integer_digits), uint8_t(decimal_digits)};
    }
};
static_assert(sizeof(COORD_FORMAT) == 3, "the record is stored byte for byte");

// "%d.%d, %s zeros suppressed, %s, %s": the digits, "Leading" or "Trailing", "Absolute" or
// "Incremental", "Metric" or "English" (for example "3.3, Leading zeros suppressed,
// Incremental, Metric" for flags 5).
CString DescribeCoordFormat(const COORD_FORMAT& format);
