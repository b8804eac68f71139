#include "export/COORD_WRITER.h"

#include "database/NC_FORMAT.h"
#include "database/database_units.h"
#include "foundation/COORD_FORMAT.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

COORD_WRITER g_coord_writer;

namespace {
std::string g_block_end = "*\r\n";
bool g_two_digit = true;

double pow10i(int n) {
    double v = 1.0;
    for (int i = 0; i < n; ++i)
        v *= 10.0;
    return v;
}
} // namespace

void COORD_WRITER::refresh_unit_factor() {
    unit_factor = unit_system_factor(true, metric) * (metric ? 10.0 : 1.0);
}

void COORD_WRITER::setup_gerber(const COORD_FORMAT_BYTES& f) {
    format = f;
    metric = (f.flags & COORD_METRIC) != 0;
    refresh_unit_factor();
    int diff = db_unit_decimals() - f.decimal_digits;
    scale = diff >= 0 ? unit_factor / pow10i(diff) : unit_factor * pow10i(-diff);
    total_digits = f.integer_digits + f.decimal_digits;
    zero_mode = (f.flags & COORD_LEADING_OMITTED) ? 0 : 1;
    decimal_divisor = pow10i(f.decimal_digits);
    real_decimals = f.decimal_digits;
    both_coordinates = false;
    sr_offset = lPOINT(0, 0);
    last_code = -1;
    last_x = last_y = 0;
    delta_x = delta_y = 0;
}

void COORD_WRITER::setup_nc(const NC_FORMAT& f) {
    COORD_FORMAT_BYTES bytes;
    bytes.flags = f.format_flags;
    bytes.integer_digits = f.integer_digits;
    bytes.decimal_digits = f.decimal_digits;
    setup_gerber(bytes);
    both_coordinates = (f.nc_flags & 0x02) != 0;
    if (f.nc_flags & NC_FORMAT::k_explicit_point)
        zero_mode = 3;
    else if (f.nc_flags & NC_FORMAT::k_all_digits)
        zero_mode = 2;
}

lPOINT COORD_WRITER::to_output(lPOINT db) const {
    double x = std::round((double(db.x) - origin_x) * scale);
    double y = std::round((double(db.y) - origin_y) * scale);
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= 2147483647.0 ||
        std::fabs(y) >= 2147483647.0)
        return lPOINT(0x7FFFFFFF, 0x7FFFFFFF);
    return lPOINT(int32_t(x), int32_t(y));
}

int32_t COORD_WRITER::length_to_output(double db) const {
    return int32_t(std::round(db * scale));
}

double COORD_WRITER::length_in_units(double db) const {
    return db * unit_factor / (double(RESOLUTION) * 10000.0);
}

std::string COORD_WRITER::digits(char letter, int32_t value) const {
    std::string s;
    append_digits(s, letter, value);
    return s;
}

namespace {
// The number of decimal digits of v (1 for 0): from its bit width, then one comparison.
int decimal_digit_count(uint32_t v) {
    // v | 1 has the digits of v (a power of ten above 1 is even) and a bit width of at least 1.
    const uint32_t w = v | 1;
    const int n = (std::bit_width(w) * 1233) >> 12; // floor(log10(2^(width - 1))) or one less
    return n + (w >= k_decimal_powers[n] ? 1 : 0);
}

uint32_t magnitude_of(int32_t value) {
    return value < 0 ? 0u - uint32_t(value) : uint32_t(value);
}

// The usual format (leading zeros omitted, at most `total_digits` digits) inlined into the
// writers' per-block path: the digits of `value` at `at`, its end returned; null when the
// number is wider than the format (put_digits then says so).
inline char* put_digits_without_leading_zeros(char* at, int32_t value, int total_digits) {
    const uint32_t magnitude = magnitude_of(value);
    const int count = decimal_digit_count(magnitude);
    if (count > total_digits)
        return nullptr;
    if (value < 0)
        *at++ = '-';
    return put_magnitude_digits(at, magnitude, count);
}

// The texts of the two X numbers the usual format wrote last: a fill's rows start and end at
// the same X wherever the pour's sides run straight up, so most rows find both here. Keyed by
// the value alone (the text of the usual format depends on nothing else); user-interface thread
// only.
struct RECENT_NUMBER {
    int32_t value = 0;
    int length = 0; // 0: empty
    char text[12] = {};
};
RECENT_NUMBER g_recent_x[2];
int g_recent_x_used = 0; // the slot found or filled last

// put_digits_without_leading_zeros for X numbers, through the two texts written last.
inline char* put_x_without_leading_zeros(char* at, int32_t value, int total_digits) {
    for (int k = 0; k < 2; ++k) {
        const RECENT_NUMBER& r = g_recent_x[k];
        if (r.length != 0 && r.value == value &&
            r.length - (value < 0 ? 1 : 0) <= total_digits) {
            std::memcpy(at, r.text, sizeof r.text);
            g_recent_x_used = k;
            return at + r.length;
        }
    }
    char* const end = put_digits_without_leading_zeros(at, value, total_digits);
    if (end) {
        g_recent_x_used = 1 - g_recent_x_used;
        RECENT_NUMBER& r = g_recent_x[g_recent_x_used];
        r.value = value;
        r.length = int(end - at);
        std::memcpy(r.text, at, size_t(r.length));
    }
    return end;
}
} // namespace

// The digits of `value` as the format writes them, at `at` (room for k_max_number_text
// characters); returns the end. Only for the formats of at most 16 digits without a decimal
// point (the writers' common case: a fill writes millions of these).
char* COORD_WRITER::put_digits(char* at, char letter, int32_t value) const {
    if (zero_mode == 0)
        if (char* end = put_digits_without_leading_zeros(at, value, total_digits))
            return end;
    const uint32_t magnitude = magnitude_of(value);
    char first[16]; // more than the 10 digits of any 32-bit value
    const int n = decimal_digit_count(magnitude);
    char* const end = put_magnitude_digits(first, magnitude, n);
    const bool negative = value < 0;
    char* p = at;
    if (negative)
        *p++ = '-';
    if (n > total_digits) {
        std::memcpy(p, first, size_t(n));
        p[n] = 0;
        throw_error("Coordinate %c%s is too large for %d digit output.\nFormat is: %s", letter, at,
                    total_digits, describe_coord_format(format).c_str());
    }
    for (int k = n; k < total_digits; ++k)
        *p++ = '0';
    for (const char* d = first; d != end; ++d)
        *p++ = *d;
    if (zero_mode == 1)
        while (p - at > 1 && p[-1] == '0' && p[-2] != '-')
            --p;
    return p;
}

void COORD_WRITER::append_digits(std::string& out, char letter, int32_t value) const {
    if (zero_mode == 3) {
        out += real_text(value);
        return;
    }
    char buf[k_max_number_text];
    if (digits_direct()) {
        out.append(buf, size_t(put_digits(buf, letter, value) - buf));
        return;
    }
    if (zero_mode == 0)
        std::snprintf(buf, sizeof buf, "%d", value);
    else
        std::snprintf(buf, sizeof buf, "%0*d", total_digits + (value < 0 ? 1 : 0), value);
    size_t len = std::strlen(buf);
    size_t limit = size_t(total_digits) + ((buf[0] < '0' || buf[0] > '9') ? 1 : 0);
    if (len > limit)
        throw_error("Coordinate %c%s is too large for %d digit output.\nFormat is: %s", letter, buf,
                    total_digits, describe_coord_format(format).c_str());
    if (zero_mode == 1) {
        while (len > 1 && buf[len - 1] == '0' && buf[len - 2] != '-')
            --len;
    }
    out.append(buf, len);
}

std::string COORD_WRITER::xy_text(int32_t x, int32_t y, bool force) {
    std::string out;
    append_xy_text(out, x, y, force);
    return out;
}

void COORD_WRITER::append_xy_text(std::string& out, int32_t x, int32_t y, bool force) {
    if (digits_direct()) {
        char buf[2 * k_max_number_text + 2];
        out.append(buf, size_t(put_xy_text(buf, x, y, force) - buf));
        return;
    }
    move_to(x, y);
    if (delta_x != 0 || force) {
        out += 'X';
        append_digits(out, 'X', written_value('X', x, delta_x));
    }
    if (delta_y != 0 || force) {
        out += 'Y';
        append_digits(out, 'Y', written_value('Y', y, delta_y));
    }
}

int32_t COORD_WRITER::written_value(char letter, int32_t value, int64_t delta) const {
    if (format.flags & COORD_ABSOLUTE)
        return value;
    if (delta < INT32_MIN || delta > INT32_MAX)
        throw_error("Coordinate %c%lld is too large for %d digit output.\nFormat is: %s", letter,
                    static_cast<long long>(delta), total_digits,
                    describe_coord_format(format).c_str());
    return int32_t(delta);
}

char* COORD_WRITER::put_xy_text(char* at, int32_t x, int32_t y, bool force) {
    move_to(x, y);
    // The usual format's digits are written inline; put_digits takes the rest (and says when
    // a number is too wide).
    const bool plain = zero_mode == 0;
    if (delta_x != 0 || force) {
        *at++ = 'X';
        const int32_t v = written_value('X', x, delta_x);
        char* end = plain ? put_x_without_leading_zeros(at, v, total_digits) : nullptr;
        at = end ? end : put_digits(at, 'X', v);
    }
    if (delta_y != 0 || force) {
        *at++ = 'Y';
        const int32_t v = written_value('Y', y, delta_y);
        char* end = plain ? put_digits_without_leading_zeros(at, v, total_digits) : nullptr;
        at = end ? end : put_digits(at, 'Y', v);
    }
    return at;
}

std::string COORD_WRITER::value_text(char letter, int32_t value) const {
    return letter + digits(letter, value);
}

char* COORD_WRITER::put_value_text(char* at, char letter, int32_t value) const {
    *at++ = letter;
    char* end =
        zero_mode == 0 ? put_digits_without_leading_zeros(at, value, total_digits) : nullptr;
    return end ? end : put_digits(at, letter, value);
}

std::string COORD_WRITER::code_text(int code, bool force) {
    if (code == last_code && !force)
        return {};
    last_code = code;
    if (code >= 0 && code < 100 && std::strcmp(code_format, "%02d") == 0)
        return std::string{'G', k_digit_pairs[2 * code], k_digit_pairs[2 * code + 1]};
    char buf[16];
    std::snprintf(buf, sizeof buf, code_format, code);
    return std::string("G") + buf;
}

std::string COORD_WRITER::point_text(int32_t x, int32_t y, bool force) {
    const lPOINT p = to_output_checked(lPOINT(x + sr_offset.x, y + sr_offset.y));
    return xy_text(p.x, p.y, force || both_coordinates);
}

std::string COORD_WRITER::scaled_value_text(char letter, double value) const {
    const double scaled = std::round(value * scale);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483647.0)
        throw_error(
            "%s",
            format_message(true, 195, "", "", describe_coord_format(format).c_str()).GetString());
    return value_text(letter, int32_t(scaled));
}

std::string COORD_WRITER::scaled_xy_text(int32_t x, int32_t y) const {
    return scaled_value_text('X', x) + scaled_value_text('Y', y);
}

std::string COORD_WRITER::real_text(int32_t value) const {
    char format_text[16];
    std::snprintf(format_text, sizeof format_text, "%%.%df", real_decimals);
    return format_real_with(double(value) / decimal_divisor, format_text);
}

bool COORD_WRITER::too_wide(int32_t value) const {
    if (zero_mode == 3)
        return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", value);
    size_t limit = size_t(total_digits) + (value < 0 ? 1 : 0);
    return std::strlen(buf) > limit;
}

void set_block_style(bool two_digit, bool new_line) {
    g_block_end = new_line ? "*\r\n" : "*";
    g_two_digit = two_digit;
    g_coord_writer.code_format = two_digit ? "%02d" : "%d";
}

const char* block_end() {
    return g_block_end.c_str();
}

const std::string& block_end_text() {
    return g_block_end;
}

const char* draw_code_text() {
    return g_two_digit ? "D01" : "D1";
}

const char* move_code_text() {
    return g_two_digit ? "D02" : "D2";
}

std::string format_real_with(double value, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    std::string s(buf);
    if (s == "-0" || s.rfind("-0.", 0) == 0) {
        // A value that rounds to zero prints without its sign.
        bool all_zero = s.find_first_not_of("-0.") == std::string::npos;
        if (all_zero)
            s.erase(0, 1);
    }
    size_t dot = s.find('.');
    if (dot == std::string::npos)
        return s + ".0";
    while (s.size() > dot + 2 && s.back() == '0')
        s.pop_back();
    return s;
}

std::string describe_coord_format(const COORD_FORMAT_BYTES& f) {
    const COORD_FORMAT record{uint8_t(f.flags & 0x07), f.integer_digits, f.decimal_digits};
    return DescribeCoordFormat(record).GetString();
}

lPOINT COORD_WRITER::to_output_checked(lPOINT db) const {
    const lPOINT p = to_output(db);
    if (p == lPOINT(0x7FFFFFFF, 0x7FFFFFFF))
        throw_error(
            "%s",
            format_message(true, 195, "", "", describe_coord_format(format).c_str()).GetString());
    return p;
}
