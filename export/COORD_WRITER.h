#pragma once
// The coordinate and code formatter of the Gerber writers: turns database points into the digit
// strings of a coordinate format (zero suppression, absolute or incremental, modal suppression
// of unchanged coordinates and G codes) and refuses numbers wider than the format. One
// process-wide instance, g_coord_writer, set up when a file is opened. Also the block style
// (block end and code width) of the Gerber writer.

#include "export/GERBER_OUTPUT_FORMAT.h"
#include "geometry/geometry_types.h"

#include <string>

struct COORD_WRITER {
    int zero_mode = 0; // 0 leading zeros omitted, 1 trailing zeros omitted
    int last_code = -1;
    int32_t last_x = 0, last_y = 0;
    int32_t delta_x = 0, delta_y = 0;
    COORD_FORMAT_BYTES format;
    double unit_factor = 1.0; // output units (inch or mm) per database unit, times 10^db decimals
    double scale = 1.0;       // output integers per database unit
    int total_digits = 6;
    bool metric = false;
    int32_t origin_x = 0, origin_y = 0; // subtracted from every database point
    const char* code_format = "%02d";

    void setup_gerber(const COORD_FORMAT_BYTES& f);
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
    std::string value_text(char letter, int32_t value) const;
    // "G" and the number; empty when it equals the last code and force is off.
    std::string code_text(int code, bool force);
    bool too_wide(int32_t value) const;

private:
    std::string digits(char letter, int32_t value) const;
};

extern COORD_WRITER g_coord_writer;

// The block end ("*" and, with new lines, "\r\n") and the code width of the block style.
void set_block_style(bool two_digit, bool new_line);
const char* block_end();
const char* draw_code_text(); // "D01" or "D1"
const char* move_code_text(); // "D02" or "D2"

// The value printed with a printf format, trailing zeros removed but one digit after the point
// kept (12.500 gives 12.5, 12.000 gives 12.0).
std::string format_real_with(double value, const char* format);

// "Leading zeros omitted, absolute, inch, 2.4" style description of a coordinate format.
std::string describe_coord_format(const COORD_FORMAT_BYTES& f);
