#pragma once
// Numbers typed together with a unit: a length (VALUE_WITH_UNITS), a size given absolutely or
// as a percentage of a base (VALUE_OR_PERCENT), and a point (POINT_WITH_UNITS). Text is read
// with parse_real (',' as decimal point) followed by an optional unit word; a text without a
// known unit word takes the default unit, and a '"' after the number means inch. Conversions to
// database units round halves away from zero and saturate at the int range; an undefined unit
// gives the sentinels documented per member. Plain values; the layouts are stored byte for
// byte in the settings record.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>

struct VALUE_WITH_UNITS {
    double value = 0.0;
    int32_t unit = -1; // unit index, -1 undefined

    constexpr VALUE_WITH_UNITS() = default;
    constexpr VALUE_WITH_UNITS(double v, int32_t u) : value(v), unit(u) {}
    // The number of the text and its unit word; default_unit when there is none.
    VALUE_WITH_UNITS(const CString& text, int default_unit);
    // As above with the current user unit as default.
    explicit VALUE_WITH_UNITS(const CString& text);
    // An area text such as '2.5 mmSq' (the unit word before an optional "sq").
    static VALUE_WITH_UNITS from_area_text(const char* text, int default_unit);
    static VALUE_WITH_UNITS from_area_text(const char* text);

    void set_db(int db);         // db in the current user unit
    void set_display(double v);  // v in the current user unit
    double in_unit(int u) const; // 0.0 when either unit is undefined
    double in_display_unit() const;
    // The value carried into the database's unit system (times or divided by 2.54).
    double in_db_system() const;
    int to_db() const;         // 0x7FFFFFFF when the unit is undefined
    int to_db_size() const;    // -1 when the unit is undefined or the value negative
    double to_db_area() const; // database units squared; +infinity when undefined

    // "0" for 0; else "%.10g", with a blank and the unit name unless unit is default_unit.
    CString to_text_unit(int default_unit) const;
    CString to_text() const;           // default: the current user unit
    CString to_text_with_unit() const; // always with the unit name (but "0" for 0)
    // "0" for 0; else "%.10g", with a blank, the unit name and "Sq" unless unit is default.
    CString to_area_text(int default_unit) const;
    CString to_area_text() const;
};
static_assert(sizeof(VALUE_WITH_UNITS) == 16, "stored as value, unit and 4 padding bytes");

struct VALUE_OR_PERCENT {
    double value = 0.0;
    int32_t unit = -1;
    double percent = 0.0;
    uint8_t is_percent = 0;

    VALUE_OR_PERCENT() = default;
    // A text holding '%' is a percentage; otherwise a length (default: the current user unit).
    explicit VALUE_OR_PERCENT(const char* text);

    // base * percent / 100, or the length in database units (0x7FFFFFFF for an undefined
    // unit); halves away from zero.
    int to_db(int base) const;
    // "%.10g%" (or "0") for a percentage, else the length with its unit name.
    CString to_text() const;
};

struct POINT_WITH_UNITS {
    double x = 0.0;
    double y = 0.0;
    int32_t unit = -1;

    // Database point (x, y) expressed in unit u.
    void from_db(int db_x, int db_y, int u);
    lPOINT to_db() const;
    POINT_WITH_UNITS convert(int u) const;
    // Rounds both coordinates to a number of decimals that suits their size and the unit.
    void round_for_display();
    // Both coordinates trimmed to the unit's display decimals, joined by separator, the unit
    // name appended directly unless both are 0.
    void to_text(CString& out, const char* separator) const;
};

// The metric value in a metric database, else the English one, in database units.
int pick_by_unit_system(const VALUE_WITH_UNITS* english, const VALUE_WITH_UNITS* metric);
