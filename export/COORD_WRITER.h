#pragma once
// The coordinate and code formatter of the Gerber and NC writers: turns database points into the
// digit strings of a coordinate format (zero suppression, all digits or a decimal point,
// absolute or incremental, modal suppression of unchanged coordinates and G codes) and refuses
// numbers wider than the format. One process-wide instance, g_coord_writer, set up when a file
// is opened. Also the block style (block end and code width) of the Gerber writer.

#include "export/GERBER_OUTPUT_FORMAT.h"
#include "foundation/geometry_types.h"

#include <cstdint>
#include <cstring>

struct NC_FORMAT;

#include <string>

struct COORD_WRITER {
    // 0 leading zeros omitted, 1 trailing zeros omitted, 2 all digits (NC), 3 decimal point (NC)
    int zero_mode = 0;
    int last_code = -1;
    int32_t last_x = 0, last_y = 0;
    // The last point less the one before it: two output integers may lie further apart than
    // one holds (an incremental coordinate that far is refused when it is written).
    int64_t delta_x = 0, delta_y = 0;
    COORD_FORMAT_BYTES format;
    double unit_factor = 1.0; // output units (inch or mm) per database unit, times 10^db decimals
    double scale = 1.0;       // output integers per database unit
    int total_digits = 6;
    bool metric = false;
    int32_t origin_x = 0, origin_y = 0; // subtracted from every database point
    const char* code_format = "%02d";
    double decimal_divisor = 10000.0; // 10^decimals: output integers per output unit (mode 3)
    int real_decimals = 4;            // decimals of real_text and mode 3
    bool both_coordinates = false;    // NC: X and Y in every block
    lPOINT sr_offset{0, 0};           // NC: the step-and-repeat copy offset added by point_text

    void setup_gerber(const COORD_FORMAT_BYTES& f);
    // The NC data format: as setup_gerber from its format flags and digits, then "Both X&Y"
    // (NC flag bit 1), all digits (bit 2, mode 2) or a decimal point (bit 3, mode 3).
    void setup_nc(const NC_FORMAT& f);
    void set_real_decimals(int n) { real_decimals = n; }
    void refresh_unit_factor();
    void reset_modal() { last_code = -1; }

    // A database point in output integers: origin subtracted, scaled, halves away from zero;
    // the invalid point when it overflows.
    lPOINT to_output(lPOINT db) const;
    // to_output, throwing KRV_EXCEPTION with error 195 (the format's description) when the point
    // does not fit the format.
    lPOINT to_output_checked(lPOINT db) const;
    // A database length in output integers (no origin).
    int32_t length_to_output(double db) const;
    // A database length in output units (inch or mm) as a real.
    double length_in_units(double db) const;

    // The output integers of one point; unchanged coordinates left out unless forced. Throws
    // KRV_EXCEPTION when a number is wider than the format.
    std::string xy_text(int32_t x, int32_t y, bool force);
    // xy_text appended to `out` (the writers' per-block path, which keeps one buffer).
    void append_xy_text(std::string& out, int32_t x, int32_t y, bool force);
    // The longest text of one number (sign, 16 digits) with room to spare.
    static constexpr int k_max_number_text = 32;
    // Whether the format's numbers are written by put_digits (no decimal point, at most 16
    // digits): then put_xy_text writes xy_text at `at` (room for 2 * k_max_number_text + 2
    // characters) and returns its end.
    bool digits_direct() const { return zero_mode != 3 && total_digits >= 1 && total_digits <= 16; }
    char* put_xy_text(char* at, int32_t x, int32_t y, bool force);
    std::string value_text(char letter, int32_t value) const;
    // value_text written at `at` (room for k_max_number_text + 1 characters) when
    // digits_direct(); returns its end.
    char* put_value_text(char* at, char letter, int32_t value) const;
    // The `count` digits of a value of just that many digits (not negative) written over the
    // `count` characters at `at`: a number of the usual format replaced by one as wide (a fill
    // row's Y). False, nothing written, for a value of another width.
    static bool put_digits_of_width(char* at, int32_t value, int count);
    // The point becomes the last one, its deltas from the one before kept (as put_xy_text does
    // for the point it writes; for a writer that copies a block's text instead).
    void move_to(int32_t x, int32_t y) {
        delta_x = int64_t(x) - last_x;
        delta_y = int64_t(y) - last_y;
        last_x = x;
        last_y = y;
    }
    // A database point (step-and-repeat offset added, converted): its xy_text, forced, or with
    // both coordinates when "Both X&Y" is set.
    std::string point_text(int32_t x, int32_t y, bool force);
    // A database length scaled to output integers, then value_text.
    std::string scaled_value_text(char letter, double value) const;
    // Two database lengths as "X..Y..", both always present.
    std::string scaled_xy_text(int32_t x, int32_t y) const;
    // value / 10^decimals with real_decimals decimals, trailing zeros trimmed (12.0, 1.5).
    std::string real_text(int32_t value) const;
    // "G" and the number; empty when it equals the last code and force is off.
    std::string code_text(int code, bool force);
    bool too_wide(int32_t value) const;

private:
    std::string digits(char letter, int32_t value) const;
    void append_digits(std::string& out, char letter, int32_t value) const;
    char* put_digits(char* at, char letter, int32_t value) const;
    // The number written for a coordinate: the point itself, or its delta in the incremental
    // formats (refused beyond the output integers).
    int32_t written_value(char letter, int32_t value, int64_t delta) const;
};

extern COORD_WRITER g_coord_writer;

// The two digits of every number below 100.
inline constexpr char k_digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233"
    "34353637383940414243444546474849505152535455565758596061626364656667"
    "6869707172737475767778798081828384858687888990919293949596979899";
static_assert(sizeof(k_digit_pairs) == 201);
inline constexpr uint32_t k_decimal_powers[] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};

// The `count` digits of `magnitude` at `at`, made four and then two a step from the last;
// returns their end. Below 10,000 a number's hundreds are (n * 5243) >> 19 exactly.
inline char* put_magnitude_digits(char* at, uint32_t magnitude, int count) {
    char* const end = at + count;
    char* p = end;
    while (magnitude >= 10000) {
        const uint32_t four = magnitude % 10000;
        magnitude /= 10000;
        const uint32_t high = (four * 5243) >> 19;
        p -= 4;
        std::memcpy(p, k_digit_pairs + 2 * high, 2);
        std::memcpy(p + 2, k_digit_pairs + 2 * (four - high * 100), 2);
    }
    if (magnitude >= 100) {
        const uint32_t high = (magnitude * 5243) >> 19;
        p -= 2;
        std::memcpy(p, k_digit_pairs + 2 * (magnitude - high * 100), 2);
        magnitude = high;
    }
    if (magnitude >= 10) {
        p -= 2;
        std::memcpy(p, k_digit_pairs + 2 * magnitude, 2);
    } else {
        *--p = char('0' + magnitude);
    }
    return end;
}

inline bool COORD_WRITER::put_digits_of_width(char* at, int32_t value, int count) {
    if (value < 0 || count < 1 || count > 10)
        return false;
    const uint32_t v = uint32_t(value);
    // Just `count` digits: from 10^(count - 1) (0 has one digit) to below 10^count.
    if ((count > 1 && v < k_decimal_powers[count - 1]) ||
        (count < 10 && v >= k_decimal_powers[count]))
        return false;
    put_magnitude_digits(at, v, count);
    return true;
}

// The block end ("*" and, with new lines, "\r\n") and the code width of the block style.
void set_block_style(bool two_digit, bool new_line);
const char* block_end();
const std::string& block_end_text();
const char* draw_code_text(); // "D01" or "D1"
const char* move_code_text(); // "D02" or "D2"

// The value printed with a printf format, trailing zeros removed but one digit after the point
// kept (12.500 gives 12.5, 12.000 gives 12.0).
std::string format_real_with(double value, const char* format);

// DescribeCoordFormat of the format's first three flag bits and digits.
std::string describe_coord_format(const COORD_FORMAT_BYTES& f);
