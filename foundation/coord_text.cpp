/*
 * Turns typed numbers, points and boxes into database units by multiplying by a unit factor, and
 * divides by the user unit's factor to print them. Points and boxes pass through to_coord, so one
 * coordinate that does not fit makes the whole result the sentinel; lengths pass through
 * parse_real and saturate instead. The current unit's factor and decimals are shared globals read
 * at the time of the call, so the same text gives another result after the user unit changes.
 */
#include "foundation/coord_text.h"

#include "foundation/c_number.h"
#include "foundation/number_text.h"
#include "foundation/small_numeric.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A real that must become a 32-bit coordinate: false when it would not fit.
bool to_coord(double v, int32_t* out) {
    // The limits lie half a unit outside the int range because rounding comes after the test:
    // 2147483647.4 still rounds to 2147483647, while 2147483647.5 would round past it. The negated
    // form also refuses NaN, for which both comparisons are false.
    if (!(v > -2147483648.5 && v < 2147483647.5))
        return false;
    *out = round_to_int(v);
    return true;
}

// scanf's "%lf %lf": up to two numbers, each after optional white space.
int scan_two_reals(const char* text, double* a, double* b) {
    const char* end = nullptr;
    *a = c_strtod(text, &end);
    if (!text || end == text)
        return 0;
    // Kept to tell whether the second conversion consumed anything: "12" gives 1, "12 5" gives 2.
    const char* second = end;
    *b = c_strtod(second, &end);
    return end == second ? 1 : 2;
}

lPOINT scaled_point(const char* text, double factor) {
    double x = 0;
    double y = 0;
    // Only NaN and plus infinity in x are caught here; minus infinity, and a y that is not finite,
    // are refused by to_coord below.
    if (scan_two_reals(text, &x, &y) != 2 || std::isnan(x) || x == INFINITY)
        return lPOINT::invalid();
    lPOINT p;
    if (!to_coord(x * factor, &p.x) || !to_coord(y * factor, &p.y))
        return lPOINT::invalid();
    return p;
}

// Matches a literal character of a scanf format at *p.
bool expect(const char*& p, char c) {
    if (*p != c)
        return false;
    ++p;
    return true;
}

bool read_real(const char*& p, double* out) {
    const char* end = nullptr;
    *out = c_strtod(p, &end);
    if (end == p)
        return false;
    p = end;
    return true;
}

CString trimmed_user_length(double db, int decimals) {
    return format_real_trimmed(db / g_user_unit_factor, decimals);
}

} // namespace

lPOINT parse_point(const char* text) {
    return scaled_point(text, g_user_unit_factor);
}

lPOINT parse_point_with_unit(const char* text) {
    if (!text)
        return lPOINT::invalid();
    const char* blank = std::strrchr(text, ' ');
    if (!blank)
        return lPOINT::invalid();
    int unit = find_unit_keyword(blank + 1);
    if (unit < 0)
        return lPOINT::invalid();
    // The scan stops after the second number, so the unit word need not be cut off first.
    return scaled_point(text, db_units_per(unit));
}

std::array<int32_t, 4> parse_box(const char* text) {
    const std::array<int32_t, 4> invalid{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    CString s(text);
    s.Remove(' ');
    const char* p = s;
    double v[4];
    // Each match moves p forward and && stops at the first mismatch, so the order of the operands
    // is the grammar, and v is used only when all four numbers were read.
    if (!(expect(p, '(') && read_real(p, &v[0]) && expect(p, ',') && read_real(p, &v[1]) &&
          expect(p, ')') && expect(p, '(') && read_real(p, &v[2]) && expect(p, ',') &&
          read_real(p, &v[3])))
        return invalid;
    std::array<int32_t, 4> box;
    for (int i = 0; i < 4; ++i)
        if (!to_coord(v[i] * g_user_unit_factor, &box[i]))
            return invalid;
    return box;
}

std::array<int32_t, 4> parse_box_normalised(const char* text) {
    std::array<int32_t, 4> b = parse_box(text);
    // The unreadable result survives the ordering, since its four values are equal.
    return {std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]), std::max(b[1], b[3])};
}

void parse_real_pair(double out[2], const char* text) {
    // out[1] may be left unwritten on failure, so out[0] is the one to test.
    if (scan_two_reals(text, &out[0], &out[1]) != 2)
        out[0] = INFINITY;
}

int text_to_db(const char* text) {
    return round_to_int_saturating(parse_real(text) * g_user_unit_factor);
}

double parse_length_unrounded(const CString& text) {
    const double v = parse_real(text);
    // The unit word runs from the first of these letters to the end: "5 mil" looks up "mil". A
    // word that find_unit_keyword does not know falls through to the current user unit.
    const int letter = text.FindOneOf("iImMcCuU");
    if (letter >= 0) {
        const int unit = find_unit_keyword(text.Mid(letter));
        if (unit >= 0)
            return v * db_units_per(unit);
    }
    return v * g_user_unit_factor;
}

int parse_length(const CString& text) {
    return round_to_int_saturating(parse_length_unrounded(text));
}

void parse_lengths(std::initializer_list<std::pair<int*, const CString*>> pairs) {
    for (const auto& [out, text] : pairs) {
        // A null target ends the list; later pairs stay untouched.
        if (!out)
            break;
        *out = parse_length(text ? *text : CString());
    }
}

lPOINT display_to_db_point(double x, double y) {
    lPOINT p;
    if (!to_coord(x * g_user_unit_factor, &p.x) || !to_coord(y * g_user_unit_factor, &p.y))
        return lPOINT::invalid();
    return p;
}

void db_to_display_point(double out[2], int x, int y) {
    out[0] = x / g_user_unit_factor;
    out[1] = y / g_user_unit_factor;
}

CString db_to_text(int db) {
    return trimmed_user_length(db, std::min(g_user_unit_decimals, 4));
}

CString point_to_text(int x, int y, const char* separator, bool with_unit) {
    CString s = trimmed_user_length(x, g_user_unit_decimals) + separator +
                trimmed_user_length(y, g_user_unit_decimals);
    if (with_unit)
        s += CString(" ") + current_unit_name();
    return s;
}

CString point_to_xy_text(int x, int y) {
    return CString("X=") + trimmed_user_length(x, g_user_unit_decimals) +
           " Y=" + trimmed_user_length(y, g_user_unit_decimals) + " " + current_unit_name();
}

CString area_to_text(double db_area, bool with_unit, int decimals) {
    int u = current_user_unit();
    double a = db_area / (g_user_unit_factor * g_user_unit_factor);
    if (a < 1e-6 && u == k_unit_inch) {
        u = k_unit_mil;
        double f = RESOLUTION * 10.0;
        a = db_area / (f * f);
    } else if (a < 1e-6 && u == k_unit_cm) {
        u = k_unit_mm;
        double f = RESOLUTION * 1000.0;
        a = db_area / (f * f);
    }
    CString s;
    if (a >= 1e-6) {
        s = c_real_fixed(a, decimals < 0 ? display_decimals(u) : decimals);
        // Without a point the zeros are significant: "100" must not become "1", whereas "2.500"
        // becomes "2.5" and "3.00" becomes "3".
        if (s.Find('.') >= 0) {
            s.TrimRight('0');
            s.TrimRight('.');
        }
    } else {
        // Only a fixed-point text loses trailing zeros: "1e-10" must keep its exponent.
        s = c_real_g(a, 6);
    }
    if (s.IsEmpty() || s == "-0")
        s = "0";
    // u may have been switched above, so the name follows the unit the number was scaled to.
    if (with_unit && is_valid_unit(u))
        // UTF-8 "²": every text of the program is UTF-8, and a lone Latin-1 0xB2 breaks it.
        s += CString(" ") + g_unit_plural_names[u] + "\xC2\xB2";
    return s;
}

void lengths_to_text(std::initializer_list<std::pair<CString*, int>> pairs) {
    for (const auto& [out, db] : pairs) {
        if (!out)
            break;
        *out = trimmed_user_length(db, g_user_unit_decimals);
    }
}

bool is_valid_coord(int v) { return is_valid_coordinate(v); }
