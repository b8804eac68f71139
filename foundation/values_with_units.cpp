/*
 * Parses, converts and prints lengths, areas, percentages and points that carry their unit. A text
 * is split at its first letter or double quote, and a missing or unknown unit word falls back to
 * the default, often the current user unit. Conversions to database units go through
 * db_units_per() and so depend on the current resolution and unit system: the same value gives
 * another integer after either has changed. Values keep their own unit until a conversion is asked
 * for.
 */
#include "foundation/values_with_units.h"

#include "foundation/XString.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The position of the first letter or double quote character, or the end.
size_t unit_word_start(const char* text) {
    // Digits, signs, points and blanks are passed over, so for "12 mm" the answer is 3. Without a
    // unit word it is the index of the terminator, which unit_at() then reads as no unit.
    size_t i = 0;
    while (text[i] && !is_letter(text[i]) && text[i] != '"')
        ++i;
    return i;
}

int unit_at(const char* word, int default_unit) {
    // A double quote after a number is the usual sign for inches.
    if (*word == '"')
        return k_unit_inch;
    int u = parse_unit_word(word, nullptr);
    return u < 0 ? default_unit : u;
}

} // namespace

VALUE_WITH_UNITS::VALUE_WITH_UNITS(const CString& text, int default_unit) {
    const char* t = text;
    value = parse_real(t);
    unit = unit_at(t + unit_word_start(t), default_unit);
}

VALUE_WITH_UNITS::VALUE_WITH_UNITS(const CString& text)
    : VALUE_WITH_UNITS(text, current_user_unit()) {}

VALUE_WITH_UNITS VALUE_WITH_UNITS::from_area_text(const char* text, int default_unit) {
    const char* t = text ? text : "";
    size_t start = unit_word_start(t);
    VALUE_WITH_UNITS v;
    // Only the part before the unit word is parsed as the number.
    v.value = parse_real(CString(std::string(t, start)));
    CString rest(t + start);
    rest.MakeLower();
    // The search starts at 1 so that some unit text remains in front of "sq": "5 inSq" leaves
    // "insq", which is cut to "in".
    int sq = rest.Find("sq", 1);
    if (sq > 0)
        rest = rest.Left(sq);
    v.unit = unit_at(rest, default_unit);
    return v;
}

VALUE_WITH_UNITS VALUE_WITH_UNITS::from_area_text(const char* text) {
    return from_area_text(text, current_user_unit());
}

void VALUE_WITH_UNITS::set_db(int db) {
    unit = current_user_unit();
    // The factor is the cached one for the current user unit, so this pair is consistent as long
    // as the unit is changed through set_display_unit().
    value = db / g_user_unit_factor;
}

void VALUE_WITH_UNITS::set_display(double v) {
    value = v;
    unit = current_user_unit();
}

double VALUE_WITH_UNITS::in_unit(int u) const {
    // The factor is 0.0 when either unit is invalid, so the result is then 0 for a finite value.
    return value * unit_conversion_factor(unit, u);
}

double VALUE_WITH_UNITS::in_display_unit() const {
    return in_unit(current_user_unit());
}

// Changes only between the English and metric systems and keeps the decimal scale: 1 inch becomes
// 2.54 (cm) in a metric database, while 1 cm there stays 1.
double VALUE_WITH_UNITS::in_db_system() const {
    const bool metric_db = METRIC_UNITS != 0;
    if (is_metric_unit(unit) == metric_db)
        return value;
    return metric_db ? value * 2.54 : value / 2.54;
}

int VALUE_WITH_UNITS::to_db() const {
    // Without a valid unit there is no factor; the largest int is returned as the mark for that.
    if (!is_valid_unit(unit))
        return 0x7FFFFFFF;
    return round_to_int_saturating(value * db_units_per(unit));
}

int VALUE_WITH_UNITS::to_db_size() const {
    // A size cannot be negative, which leaves -1 free to mean an invalid entry.
    if (!is_valid_unit(unit) || value < 0)
        return -1;
    return to_db();
}

double VALUE_WITH_UNITS::to_db_area() const {
    if (!is_valid_unit(unit))
        return std::numeric_limits<double>::infinity();
    // An area takes the length factor twice. At resolution 100 in a metric database, 2 square mm
    // are 2 * 100000 * 100000 = 2e10, beyond the int range, hence a double.
    double f = db_units_per(unit);
    return f * (value * f);
}

CString VALUE_WITH_UNITS::to_text_unit(int default_unit) const {
    // Zero is written without a unit, since it is the same length in each of them.
    if (value == 0)
        return "0";
    CString s = real_to_text(value);
    if (unit != default_unit && is_valid_unit(unit))
        s += CString(" ") + unit_name(unit);
    return s;
}

CString VALUE_WITH_UNITS::to_text() const {
    return to_text_unit(current_user_unit());
}

CString VALUE_WITH_UNITS::to_text_with_unit() const {
    // k_unit_none - 1 is -2, which equals neither a real unit nor "no unit", so any valid unit is
    // written out, the current one included.
    return to_text_unit(k_unit_none - 1);
}

CString VALUE_WITH_UNITS::to_area_text(int default_unit) const {
    if (value == 0)
        return "0";
    CString s = real_to_text(value);
    if (unit != default_unit && is_valid_unit(unit))
        s += CString(" ") + unit_name(unit) + "Sq";
    return s;
}

CString VALUE_WITH_UNITS::to_area_text() const {
    return to_area_text(current_user_unit());
}

VALUE_OR_PERCENT::VALUE_OR_PERCENT(const char* text) {
    CString t(text);
    // A percent sign anywhere decides the kind; value and unit then keep their initial values, and
    // to_db() uses only the percentage.
    if (t.Find('%') >= 0) {
        is_percent = 1;
        percent = parse_real(t);
        return;
    }
    VALUE_WITH_UNITS v(t);
    value = v.value;
    unit = v.unit;
}

int VALUE_OR_PERCENT::to_db(int base) const {
    // The percentage is applied to the caller's base, already in database units: 25% of 200 gives
    // 50.
    if (is_percent)
        return round_to_int_saturating(base * percent / 100);
    return VALUE_WITH_UNITS(value, unit).to_db();
}

CString VALUE_OR_PERCENT::to_text() const {
    if (is_percent)
        return percent == 0 ? CString("0") : real_to_text(percent) + "%";
    return VALUE_WITH_UNITS(value, unit).to_text_with_unit();
}

void POINT_WITH_UNITS::from_db(int db_x, int db_y, int u) {
    // The unit must be valid here: db_units_per() answers 0.0 for any other index and the
    // coordinates are divided by it.
    double f = db_units_per(u);
    x = db_x / f;
    y = db_y / f;
    unit = u;
}

lPOINT POINT_WITH_UNITS::to_db() const {
    double f = db_units_per(unit);
    return {round_to_int_saturating(x * f), round_to_int_saturating(y * f)};
}

POINT_WITH_UNITS POINT_WITH_UNITS::convert(int u) const {
    // Equal units return the point unchanged, which also spares a point without a unit from being
    // multiplied by the 0.0 factor.
    if (u == unit)
        return *this;
    double f = unit_conversion_factor(unit, u);
    return {x * f, y * f, u};
}

void POINT_WITH_UNITS::round_for_display() {
    // The smaller coordinate picks the decimals for both. In mil, 12.345 and 3.2 give one decimal
    // at resolution 100, so x becomes 12.3; resolution 1000 keeps 12.35.
    const double m = x < y ? x : y;
    int n;
    switch (unit) {
    case k_unit_inch:
    case k_unit_cm:
        n = m > 1.0 ? 1 : (m >= 0.001 ? 3 : 6);
        break;
    case k_unit_mil:
        n = m >= 1.0 ? 1 : 3;
        break;
    case k_unit_mm:
        n = m > 10.0 ? 1 : (m >= 0.01 ? 2 : 5);
        break;
    case k_unit_micron:
        n = m >= 1.0 ? 2 : 3;
        break;
    default:
        return;
    }
    if (RESOLUTION == 1000)
        ++n;
    const double p = std::pow(10.0, n);
    x = std::floor(x * p + 0.5) / p;
    y = std::floor(y * p + 0.5) / p;
}

void POINT_WITH_UNITS::to_text(CString& out, const char* separator) const {
    const int d = display_decimals(unit);
    out = format_real_trimmed(x, d) + separator + format_real_trimmed(y, d);
    // The unit follows the second number without a blank, and the origin is written without a
    // unit.
    if (x != 0 || y != 0)
        out += unit_name(unit);
}

int pick_by_unit_system(const VALUE_WITH_UNITS* english, const VALUE_WITH_UNITS* metric) {
    // Only the chosen pointer is dereferenced; the choice follows the database system, not the
    // unit stored in either value.
    return (METRIC_UNITS ? metric : english)->to_db();
}
