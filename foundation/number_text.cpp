/*
 * Turns real numbers into display text, reads typed numbers back, and rounds values to integers,
 * decimals or steps. Both trimming formatters run through trim_fraction_zeros and differ only in
 * whether a bare point is dropped. parse_real doesn't validate, so a caller that must refuse bad
 * input has to test it separately, for example with is_number_text. Apart from constants, only
 * temp_format keeps something between calls: its result buffer.
 */
#include "foundation/number_text.h"

#include "foundation/c_number.h"

#include <climits>
#include <cmath>
#include <regex>

namespace {

// "-0", "-0.00" and the like: a minus sign in front of nothing but zeros.
void drop_negative_zero_sign(CString& s) {
    if (s.IsEmpty() || s[0] != '-')
        return;
    // "-0.00" reaches the end and loses its sign; "-0.01" stops at the 1 and keeps it.
    for (int i = 1; i < s.GetLength(); ++i) {
        char c = s[i];
        if (c != '0' && c != '.')
            return;
    }
    s.Delete(0);
}

CString trim_fraction_zeros(double v, int decimals, bool drop_point) {
    CString s = c_real_fixed(v, decimals);
    // Without this test "100" printed with 0 decimals would be trimmed to "1".
    if (s.Find('.') >= 0) {
        s.TrimRight('0');
        if (drop_point && !s.IsEmpty() && s[s.GetLength() - 1] == '.')
            s.Delete(s.GetLength() - 1);
    }
    // Done on the text because rounding creates the case: -0.001 with 2 decimals prints as
    // "-0.00".
    drop_negative_zero_sign(s);
    return s;
}

} // namespace

CString format_real_trimmed(double v, int decimals) {
    return trim_fraction_zeros(v, decimals, true);
}

CString format_real_zero_trimmed(double v, int decimals) {
    return trim_fraction_zeros(v, decimals, false);
}

double parse_real(const CString& text) {
    CString s(text);
    s.Trim();
    // A comma is never a thousands separator: "1,234.5" becomes "1.234.5" and reads as 1.234.
    s.Replace(',', '.');
    if (!s.IsEmpty() && s[0] == '.')
        s.Insert(0, '0');
    return c_atof(s);
}

bool is_number_text(const char* text) {
    if (!text)
        return false;
    // "0.5" matches and "007" doesn't. Since each part is optional, "", "+" and "." match too, so
    // a match doesn't prove there is a digit.
    static const std::regex pattern(R"(^\s?(-|\+)?(0|([1-9][0-9]*))?((\.|,)[0-9]*)?\s?$)",
                                    std::regex::ECMAScript);
    return std::regex_match(text, pattern);
}

// " -12.5" gives 4, as leading blanks and the sign aren't counted. A trailing blank gives 0.
int decimal_number_length(const char* text) {
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (!*p)
        return 0;
    int points = 0;
    int n = 0;
    for (; p[n]; ++n) {
        if (p[n] == '.') {
            if (++points > 1)
                return 0;
        } else if (p[n] < '0' || p[n] > '9') {
            return 0;
        }
    }
    // A lone point is no number, while "5." counts as 2.
    if (n == 1 && points == 1)
        return 0;
    return n;
}

bool is_all_digits(const char* text) {
    if (!text || !*text)
        return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

int round_to_int_saturating(double x) {
    // NaN fails both comparisons below, so it has to be caught first.
    if (std::isnan(x))
        return INT_MAX;
    if (x >= 2147483647.0)
        return INT_MAX;
    if (x <= -2147483648.0)
        return INT_MIN;
    return round_to_int(x);
}

double round_to_decimals(double v, int n) {
    double p = n == 2 ? 100.0 : std::pow(10.0, n);
    // With n = 0, 2.5 becomes 3 but -2.5 becomes -2.
    return std::floor(v * p + 0.5) / p;
}

int count_decimals(double x) {
    if (x == 0)
        return 0;
    static const double eps = std::pow(0.1, 10);
    if (x - std::floor(x) <= eps)
        return 0;
    int n = 0;
    // 1.25 goes to 12.5 and then 125, whose fraction is within eps, so the result is 2.
    while (n < 10) {
        x *= 10;
        ++n;
        if (x - std::floor(x) <= eps)
            break;
    }
    return n;
}

double snap_to_step(bool up, double step, double value) {
    double q = value / step;
    // Removes division noise: 0.3 / 0.1 comes out just below 3, and floor would otherwise give 2
    // steps.
    q = std::floor(q * 1e10 + 0.5) / 1e10;
    return (up ? std::ceil(q) : std::floor(q)) * step;
}

CString format_cstring(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CString s = c_format_v(format, args);
    va_end(args);
    return s;
}

const char* temp_format(const char* format, ...) {
    static CString result;
    va_list args;
    va_start(args, format);
    // Formatting finishes before the assignment, so an earlier result may be among the arguments.
    result = c_format_v(format, args);
    va_end(args);
    return result;
}
