/*
 * Converts between numbers and text by three routes that leave the process locale alone. The
 * c_real functions use std::to_chars, c_strtod and c_atoi pass a private C locale to the _l
 * functions, and c_format_v switches the calling thread's locale while it formats. c_scan_int
 * parses its digits by hand.
 */
#include "foundation/c_number.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// Created at the first call and kept for the life of the process.
locale_t c_locale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the C locale for the printf family and back.
class CLocaleScope {
public:
    // uselocale changes the calling thread only; the destructor puts the old locale back even if
    // formatting throws.
    CLocaleScope() : previous_(uselocale(c_locale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

CString to_chars_text(double v, std::chars_format fmt, int precision) {
    // The fixed form of 1e308 has 309 integer digits; the precision adds its own.
    std::string buf(static_cast<size_t>(340 + precision), '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, fmt, precision);
    // If to_chars reports an error, printf formatting does the work instead.
    if (r.ec != std::errc())
        return c_format(fmt == std::chars_format::fixed ? "%.*f" : "%.*g", precision, v);
    buf.resize(static_cast<size_t>(r.ptr - buf.data()));
    return CString(std::move(buf));
}

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

CString c_real_g(double v, int precision) {
    if (precision < 0)
        precision = 6;
    if (precision == 0)
        precision = 1; // printf treats a zero precision of %g as 1
    // Larger precisions go to printf rather than to the to_chars buffer.
    if (precision > 40)
        return c_format("%.*g", precision, v);
    return to_chars_text(v, std::chars_format::general, precision);
}

CString c_real_fixed(double v, int decimals) {
    if (decimals < 0)
        decimals = 6;
    if (decimals > 400)
        decimals = 400;
    return to_chars_text(v, std::chars_format::fixed, decimals);
}

double c_strtod(const char* text, const char** end) {
    if (!text) {
        if (end)
            *end = text;
        return 0.0;
    }
    char* stop = nullptr;
    double v = strtod_l(text, &stop, c_locale());
    if (end)
        *end = stop;
    return v;
}

double c_atof(const char* text) {
    return c_strtod(text, nullptr);
}

bool c_scan_int(const char* text, int* out, const char** end) {
    const char* p = text;
    if (end)
        *end = text;
    if (!p)
        return false;
    while (is_c_space(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // On this return *end is still text, even if white space or a sign was passed over.
    if (*p < '0' || *p > '9')
        return false;
    long long v = 0;
    bool overflow = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Past 2^40 the value stops growing, so v cannot overflow. The remaining digits are still
        // consumed, which puts *end behind the whole number even when it is refused.
        if (v <= 1LL << 40)
            v = v * 10 + (*p - '0');
        else
            overflow = true;
    }
    if (end)
        *end = p;
    if (negative)
        v = -v;
    if (overflow || v < INT_MIN || v > INT_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}

int c_atoi(const char* text) {
    if (!text)
        return 0;
    char* stop = nullptr;
    long v = strtol_l(text, &stop, 10, c_locale());
    // long may be wider than int, so the result is clamped: 3000000000 gives INT_MAX.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

CString c_format_v(const char* format, va_list args) {
    CLocaleScope scope;
    return format_string_v(format, args);
}

CString c_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CString s = c_format_v(format, args);
    va_end(args);
    return s;
}
