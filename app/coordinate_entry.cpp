/*
 * Converts between the texts typed in the move dialogs and points in database units, for three
 * position methods and a polar form. Text goes through expression_value as a double, is checked
 * against the coordinate limit, and only then is rounded to int32. position_entry_start and
 * position_entry_target are inverses for one method, as long as the cursor and the relative origin
 * stay put between the two calls. The remembered method is kept per display mode in
 * g_position_methods, so switching between absolute and relative display also switches the method.
 */
#include "app/coordinate_entry.h"

#include "database/dialog_validators.h"
#include "foundation/coord_text.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "view/coordinate_display.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <vector>

int32_t g_position_methods[2] = {k_position_absolute, k_position_incremental};

namespace {

constexpr double k_radians_per_degree = 0.017453292519943295;
// In database units, and well inside the int32 range, so a value that passes the check is never
// changed by saturation.
constexpr double k_coordinate_limit = 1000000000.0;

int display_mode() {
    return g_coordinate_display.relative ? 1 : 0;
}

// The lower bound is INT32_MIN + 1, so the range is symmetric and a result can be negated without
// overflow.
int32_t saturated(double v) {
    return int32_t(std::clamp(v, double(INT32_MIN + 1), double(INT32_MAX)));
}

// The clamp to 4e18 keeps llround inside the long long range, beyond which its result is
// unspecified. Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t rounded(double v) {
    return saturated(double(std::llround(std::clamp(v, -4e18, 4e18))));
}

// Added as doubles, because an int32 sum could overflow: 2000000000 + 2000000000 gives 2147483647
// here.
lPOINT plus(const lPOINT& a, const lPOINT& b) {
    return lPOINT(saturated(double(a.x) + b.x), saturated(double(a.y) + b.y));
}

// The keyword is looked up from the first letter that can begin a unit, so the digits before it do
// not matter.
bool names_unit(const CString& operand) {
    const int letter = operand.FindOneOf("iImMcCuU");
    return letter >= 0 && find_unit_keyword(operand.Mid(letter)) >= 0;
}

// The expression's value in database units, unsaturated, so that the range check sees it.
// Each operand of "+" and "-" is a length with its own unit word; "*" and "/" scale a length by
// a plain number (either side may be the length).
double expression_value(const CString& typed) {
    CString text = typed;
    text.Trim();
    const std::string s = text.str();
    // Starts at 1 so that a leading sign stays with the first operand: "-5+3" splits into "-5" and
    // "3".
    for (size_t i = 1; i < s.size(); ++i) {
        const char op = s[i];
        if (op != '+' && op != '-' && op != '*' && op != '/')
            continue;
        // The sign of an exponent belongs to its number: "1e-3" and "2.5E+2" are one number.
        if ((op == '+' || op == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') && i >= 2 &&
            (std::isdigit(static_cast<unsigned char>(s[i - 2])) || s[i - 2] == '.'))
            continue;
        const CString left(s.substr(0, i)), right(s.substr(i + 1));
        // For "+" and "-" this number only decides whether the split counts; the lengths are
        // parsed again with their units. The break ends the search, so "5+0" is read whole as one
        // length, and division by zero cannot happen.
        const double b = parse_real(right);
        if (!std::isfinite(b) || b == 0.0)
            break;
        switch (op) {
        case '+':
            return parse_length_unrounded(left) + parse_length_unrounded(right);
        case '-':
            return parse_length_unrounded(left) - parse_length_unrounded(right);
        case '*':
            // "2*5mm" takes the right side as the length and 2 as the factor. In every other case,
            // such as "5mm*2" or "5*2", the left side is the length.
            if (names_unit(right) && !names_unit(left))
                return parse_real(left) * parse_length_unrounded(right);
            return parse_length_unrounded(left) * b;
        default:
            return parse_length_unrounded(left) / b;
        }
    }
    return parse_length_unrounded(text);
}

bool check_coordinate(DATA_EXCHANGE& dx, int id, double db) {
    const bool ok = std::isfinite(db) && std::fabs(db) <= k_coordinate_limit;
    // The value is divided by the unit factor so that the message gets it in the user's unit, as
    // it was typed.
    return ddv_fail_message(&dx, id, db / g_user_unit_factor, ok, coordinate_message);
}

} // namespace

int current_position_method() {
    return g_position_methods[display_mode()];
}

void set_current_position_method(int method) {
    // A method outside the three known ones is ignored, which keeps the table valid.
    if (method >= k_position_absolute && method <= k_position_incremental)
        g_position_methods[display_mode()] = method;
}

lPOINT position_entry_start(int method) {
    const lPOINT cursor = view_cursor();
    switch (method) {
    case k_position_relative: {
        const lPOINT& origin = g_coordinate_display.relative_origin;
        // With the cursor at x = 500 and the origin at 200 the field starts at 300, and
        // position_entry_target turns 300 back into 500.
        return lPOINT(saturated(double(cursor.x) - origin.x),
                      saturated(double(cursor.y) - origin.y));
    }
    case k_position_incremental:
        return lPOINT(0, 0);
    default:
        return cursor;
    }
}

lPOINT position_entry_target(int method, const lPOINT& values) {
    switch (method) {
    case k_position_relative:
        return plus(values, g_coordinate_display.relative_origin);
    case k_position_incremental:
        return plus(values, view_cursor());
    default:
        return values;
    }
}

int32_t evaluate_length_expression(const CString& text) {
    return rounded(expression_value(text));
}

bool paste_coordinates(const CString& clipboard, bool focus_first, CString& x, CString& y,
                       CString& error) {
    CString trimmed = clipboard;
    trimmed.Trim();
    std::vector<CString> items;
    std::string item;
    // The added blank ends the last item, so no separate step is needed after the loop.
    for (char c : trimmed.str() + ' ') {
        // A '-' that begins an item is the sign of its number, not a separator.
        if (c == '-' && item.empty()) {
            item += c;
            continue;
        }
        // A "-" reaches this test only after an item has begun. "10-5" therefore gives 10 and 5,
        // while "10--5" gives 10 and -5.
        if (c == ' ' || c == '\t' || c == ';' || c == '-' || c == '\r' || c == '\n') {
            if (!item.empty())
                items.emplace_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (items.empty()) {
        error = "There is no text in the clipboard";
        return false;
    }
    if (items.size() == 1) {
        if (!is_decimal_number(items[0])) {
            error = "Text is not a valid number:\n " + clipboard;
            return false;
        }
        (focus_first ? x : y) = items[0];
        return true;
    }
    if (items.size() == 2) {
        // Both items are tested before either field is written, so a bad pair leaves both fields
        // as they were.
        if (!is_decimal_number(items[0]) || !is_decimal_number(items[1])) {
            error = "Text should contain space separated pair of numbers:\n " + clipboard;
            return false;
        }
        x = items[0];
        y = items[1];
        return true;
    }
    error = "There are more than two items in the clipboard:\n " + clipboard;
    return false;
}

// The angle lies between -180 and 180 degrees; the point (0, 0) has no direction and gets 0. For
// (3, 4) the radius is 5 and the angle about 53.13.
void polar_of_point(const lPOINT& p, int32_t& radius, double& degrees) {
    radius = rounded(std::hypot(double(p.x), double(p.y)));
    degrees =
        (p.x == 0 && p.y == 0) ? 0.0 : std::atan2(double(p.y), double(p.x)) / k_radians_per_degree;
}

lPOINT point_of_polar(int32_t radius, double degrees) {
    const double a = degrees * k_radians_per_degree;
    // Rounding also removes the small error of the trigonometry: radius 100 at 90 degrees gives
    // exactly (0, 100).
    return lPOINT(rounded(std::cos(a) * radius), rounded(std::sin(a) * radius));
}

bool exchange_move_to(DATA_EXCHANGE& dx, const CString& x_text, const CString& y_text,
                      lPOINT* target) {
    // When the dialog is being filled and not saved there is nothing to check, and target stays
    // untouched.
    if (!dx.saving)
        return true;
    const double x = expression_value(x_text);
    const double y = expression_value(y_text);
    // X is checked first, and when it fails Y is not checked, so one OK reports one field.
    if (!check_coordinate(dx, k_id_move_x, x) || !check_coordinate(dx, k_id_move_y, y))
        return false;
    *target = lPOINT(rounded(x), rounded(y));
    return true;
}

bool exchange_move_to_polar(DATA_EXCHANGE& dx, const CString& radius_text,
                            const CString& angle_text, lPOINT* target) {
    if (!dx.saving)
        return true;
    // The polar form reuses the X field's id for the radius and the Y field's id for the angle.
    // The radius is checked as a plain coordinate, not as a length expression.
    if (!ddv_coordinate(&dx, k_id_move_x, radius_text))
        return false;
    CString angle = angle_text;
    angle.Trim();
    if (!is_number_text(angle))
        return dx.fail(k_id_move_y, "Please enter a number.");
    const double degrees = parse_real(angle);
    if (!ddv_value(&dx, k_id_move_y, degrees,
                   std::isfinite(degrees) && degrees >= -360.0 && degrees <= 360.0, nullptr,
                   "between -360 and 360"))
        return false;
    *target = point_of_polar(parse_length(radius_text), degrees);
    return true;
}
