/*
 * Turns the texts typed into prompts into checked values. Each exchange function returns true at
 * once when the exchange is not saving; otherwise it parses, checks, reports a failure under a
 * control's id, and writes its results last. Parsing and display depend on the current user unit,
 * which is shared by the whole process. The undo and ratio prompts write to the application
 * settings instead of to a caller's variable.
 */
#include "app/dialog_exchange.h"

#include "database/db_units.h"
#include "database/dialog_validators.h"
#include "database/undo_recording.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/coord_text.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

bool coordinate_range(int32_t v) {
    return is_valid_coord(v);
}

// The whole trimmed text read as a number by strtod or strtol; false for anything else.
bool whole_real(CString text, double& out) {
    text.Trim();
    // strtod reads nothing from an empty text and leaves end on the terminator, so without this
    // test an empty field would pass as 0.
    if (text.IsEmpty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.GetString(), &end);
    // "12k" fails because reading stops at the k, and "inf", "nan" or an overflowing "1e999" fail
    // the finite test.
    return *end == '\0' && std::isfinite(out);
}

// An area as typed: without a unit word in the user unit; a word that names no unit leaves the
// unit undefined (-1) instead of taking the user unit.
VALUE_WITH_UNITS area_as_typed(const CString& text) {
    VALUE_WITH_UNITS v = VALUE_WITH_UNITS::from_area_text(text.GetString(), k_unit_none);
    // A plain "25" has no letter or inch mark and takes the user unit. "25 foo" keeps its negative
    // unit, which exchange_two_areas then refuses.
    if (v.unit < 0 && text.FindOneOf("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\"") < 0)
        v.unit = current_user_unit();
    return v;
}

} // namespace

CString db_length_text(int32_t db) {
    CString text;
    lengths_to_text({{&text, db}});
    return text;
}

bool exchange_double(DATA_EXCHANGE& dx, const CString& text, double* target,
                     const std::function<bool(double)>& valid, const char* range) {
    if (!dx.saving)
        return true;
    const double value = parse_real(text);
    // Without a validator the range text is unused and the parsed number is accepted as it is.
    if (valid && !ddv_value(&dx, k_id_number_edit, value, valid(value), nullptr, range))
        return false;
    // Even when this field's own check passes, the target stays untouched if the exchange counts
    // as failed.
    if (!dx.ok())
        return false;
    *target = value;
    return true;
}

bool exchange_coord(DATA_EXCHANGE& dx, const CString& text, int32_t* target, bool (*valid)(int32_t),
                    const CString& message_format) {
    if (!dx.saving)
        return true;
    const int32_t db = parse_length(text);
    if (!(valid ? valid(db) : coordinate_range(db))) {
        CString message;
        // The value is passed as a double, so message_format needs a floating-point conversion; %d
        // would misread the argument.
        message.Format(message_format.GetString(), double(db));
        return dx.fail(k_id_number_edit, message);
    }
    if (!dx.ok())
        return false;
    *target = db;
    return true;
}

bool exchange_dim(DATA_EXCHANGE& dx, const CString& text, int32_t* db_target,
                  VALUE_WITH_UNITS* value_target, bool as_coordinate) {
    if (!dx.saving)
        return true;
    if (!(as_coordinate ? ddv_coordinate(&dx, k_id_number_edit, text)
                        : ddv_dimension(&dx, k_id_number_edit, text)))
        return false;
    // db_target wins if both targets are given.
    if (db_target)
        *db_target = parse_length(text);
    else if (value_target)
        *value_target = VALUE_WITH_UNITS(text);
    return true;
}

bool exchange_int(DATA_EXCHANGE& dx, const CString& text, int32_t* target, int32_t min,
                  int32_t max) {
    return exchange_int_field(dx, k_id_number_edit, text, target, min, max);
}

bool exchange_int_field(DATA_EXCHANGE& dx, int id, const CString& text, int32_t* target,
                        int32_t min, int32_t max) {
    if (!dx.saving)
        return true;
    CString trimmed = text;
    trimmed.Trim();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale ERANGE would otherwise reject
    // a good number.
    errno = 0;
    const long value = std::strtol(trimmed.GetString(), &end, 10);
    // "12.5" fails because reading stops at the point. Where long has 64 bits, 3000000000 is read
    // without ERANGE, so the explicit 32-bit limits are what keep the later cast from changing the
    // value.
    if (trimmed.IsEmpty() || *end != '\0' || errno == ERANGE || value < INT32_MIN ||
        value > INT32_MAX)
        return dx.fail(id, "Please enter an integer.");
    if (min != max && (value < min || value > max))
        return dx.fail(id, format_cstring("Please enter an integer between %d and %d.", min, max));
    if (!dx.ok())
        return false;
    *target = int32_t(value);
    return true;
}

bool exchange_endpoints(DATA_EXCHANGE& dx, const CString texts[4], lPOINT* first, lPOINT* second) {
    if (!dx.saving)
        return true;
    // The ids follow the order of texts, x1, y1, x2, y2, and are not consecutive numbers, so they
    // can't be computed from the index.
    static const int ids[4] = {k_id_first_x, k_id_first_y, k_id_second_x, k_id_second_y};
    int32_t v[4] = {0, 0, 0, 0};
    const int fields = second ? 4 : 2;
    for (int i = 0; i < fields; ++i) {
        v[i] = parse_length(texts[i]);
        if (!ddv_invalid_value(&dx, ids[i], format_cstring("%d", v[i]), is_valid_coord(v[i])))
            return false;
    }
    // The comparison uses parsed database units, so "1" and "1.0" count as the same coordinate.
    if (second && v[0] == v[2] && v[1] == v[3])
        return dx.fail(k_id_second_x, "The two endpoints must be different");
    if (!dx.ok())
        return false;
    // Only now, with every field and the pair checked, do the caller's points change.
    *first = lPOINT(v[0], v[1]);
    if (second)
        *second = lPOINT(v[2], v[3]);
    return true;
}

bool exchange_two_dims(DATA_EXCHANGE& dx, const CString texts[2], VALUE_WITH_UNITS* first,
                       VALUE_WITH_UNITS* second, const PAIR_CHECK& check) {
    if (!dx.saving)
        return true;
    // The first field that fails ends the exchange, so the user sees one message at a time.
    if (!ddv_length(&dx, k_id_number_edit, texts[0]) ||
        !ddv_length(&dx, k_id_second_edit, texts[1]))
        return false;
    const VALUE_WITH_UNITS a(texts[0]), b(texts[1]);
    // An empty check skips the cross-check. A problem with the pair is reported on the second
    // field.
    if (check)
        if (const char* problem = check(a, b))
            return dx.fail(k_id_second_edit, problem);
    *first = a;
    *second = b;
    return true;
}

bool exchange_two_areas(DATA_EXCHANGE& dx, const CString texts[2], VALUE_WITH_UNITS* first,
                        VALUE_WITH_UNITS* second, const PAIR_CHECK& check) {
    if (!dx.saving)
        return true;
    const VALUE_WITH_UNITS a = area_as_typed(texts[0]);
    const VALUE_WITH_UNITS b = area_as_typed(texts[1]);
    // The negated comparison also refuses a NaN, which "value <= 0" would let through. An unknown
    // unit gets the same message as a bad number.
    if (!(a.value > 0) || a.unit < 0)
        return dx.fail(k_id_number_edit, "Must be larger than 0");
    if (!(b.value > 0) || b.unit < 0)
        return dx.fail(k_id_second_edit, "Must be larger than 0");
    if (check)
        if (const char* problem = check(a, b))
            return dx.fail(k_id_second_edit, problem);
    if (!dx.ok())
        return false;
    *first = a;
    *second = b;
    return true;
}

bool exchange_xy(DATA_EXCHANGE& dx, const CString& x_text, const CString& y_text, uint32_t flags,
                 bool (*valid)(int32_t), void (*message)(CString& out), lPOINT* target) {
    if (!dx.saving)
        return true;
    if (!valid)
        valid = coordinate_range;
    if (!message)
        message = coordinate_message;
    const CString* texts[2] = {&x_text, &y_text};
    const int ids[2] = {k_id_x_edit, k_id_second_edit};
    int32_t v[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // Bit i belongs to field i: with flags 2, Y is checked as a length while X is a plain
        // number, so an X of "2.5" becomes 3.
        if (flags & (1u << i)) {
            if (!ddv_value_check(&dx, ids[i], *texts[i], valid, message))
                return false;
            v[i] = parse_length(*texts[i]);
        } else {
            v[i] = round_to_int_saturating(parse_real(*texts[i]));
        }
    }
    if (!dx.ok())
        return false;
    *target = lPOINT(v[0], v[1]);
    return true;
}

bool exchange_text(DATA_EXCHANGE& dx, const CString& text,
                   const std::function<bool(CString)>& valid, CString* target) {
    if (!dx.saving)
        return true;
    // The validator receives its own copy, so trimming or changing it there does not affect the
    // text that is stored.
    if (valid && !valid(text))
        return dx.fail(k_id_text_edit, "Not a valid value");
    if (!dx.ok())
        return false;
    *target = text;
    return true;
}

bool is_dimension_or_percent_text(CString text) {
    text.Trim();
    // cut is the index of the first character that can't belong to a number: 4 for "12.5%", 3 for
    // "10 mil", and the full length for "10".
    const int cut = [&] {
        for (int i = 0; i < text.GetLength(); ++i)
            if (!std::strchr("0123456789+-., ", text[i]))
                return i;
        return text.GetLength();
    }();
    CString number = text.Left(cut);
    number.Trim();
    if (!is_decimal_number(number.GetString()) && !is_number_text(number.GetString()))
        return false;
    if (number.IsEmpty())
        return false;
    // "12.5%" is accepted here, before the coordinate range is tested, so that range does not
    // limit percentages. "10 mil" goes on to the length check.
    if (cut < text.GetLength() && text[cut] == '%')
        return true;
    return is_valid_coord(parse_length(text));
}

CString DIM_OR_PERCENT::to_text() const {
    // %g keeps six significant digits, so 12.3456789 is shown as "12.3457%".
    if (is_percent)
        return format_cstring("%g%%", percent);
    return value.to_text();
}

// Only the member for the detected kind is updated and the other keeps its old content, so
// is_percent must be looked at before either is used.
void DIM_OR_PERCENT::from_text(const CString& text) {
    if (text.Find('%') >= 0) {
        is_percent = true;
        percent = parse_real(text);
    } else {
        is_percent = false;
        value = VALUE_WITH_UNITS(text);
    }
}

bool exchange_undo_memory(DATA_EXCHANGE& dx, const CString& limit_text, bool prompt) {
    if (!dx.saving)
        return true;
    double kilobytes = 0.0;
    if (!whole_real(limit_text, kilobytes))
        return dx.fail(k_id_undo_limit, "Please enter a number.");
    if (kilobytes < 0 || kilobytes > 1000000)
        return dx.fail(k_id_undo_limit, "Please enter a number between 0 and 1000000.");
    if (!dx.ok())
        return false;
    // The upper limit gives 1000000 x 1024 = 1,024,000,000 bytes, which fits in 32 bits.
    set_undo_memory_limit(uint32_t(std::llround(kilobytes * 1024)));
    // The limit is read back from the undo stack, so the settings keep what the stack accepted and
    // not what was typed.
    g_app_settings.set(settings_field::undo_memory_limit, undo_memory_limit());
    g_undo_prompt_when_exceeded = prompt;
    return true;
}

CString undo_kilobytes_text(uint32_t bytes) {
    // Dividing by 1024.0 keeps the fraction: 1536 bytes give "1.50".
    return format_cstring("%.*f", 2, bytes / 1024.0);
}

bool exchange_chosen_folder(DATA_EXCHANGE& dx, CString typed, const CString& browsed,
                            CString* chosen) {
    if (!dx.saving)
        return true;
    typed.Trim();
    if (typed.IsEmpty())
        typed = browsed;
    auto separator = [](char c) { return c == '/' || c == '\\'; };
    // Starting at 1 lets a leading pair such as "//server" through, while "a//b" fails at index 1.
    for (int i = 1; i + 1 < typed.GetLength(); ++i)
        if (separator(typed[i]) && separator(typed[i + 1]))
            return dx.fail(k_id_folder_edit, "Invalid Folder");
    // The length test keeps a lone "/" from being trimmed to an empty text.
    while (typed.GetLength() > 1 && separator(typed[typed.GetLength() - 1]))
        typed = typed.Left(typed.GetLength() - 1);
    // With an error code, is_directory returns false on a file system error instead of throwing.
    std::error_code error;
    if (typed.IsEmpty() || !std::filesystem::is_directory(typed.GetString(), error))
        return dx.fail(k_id_folder_edit, "Folder does not exist.");
    // The root is stored as it is below, since adding a separator would make it "//".
    if (!dx.ok())
        return false;
    *chosen = typed == "/" ? typed : typed + "/";
    return true;
}

bool FOUR_COORDS::exchange(DATA_EXCHANGE& dx, int first_id) {
    if (!dx.saving)
        return true;
    for (int i = 0; i < 4; ++i)
        if (!ddv_coordinate(&dx, first_id + i, texts[i]))
            return false;
    // values change only after all four texts have passed, so a failure on the last field leaves
    // the earlier numbers in place.
    to_values(values);
    return true;
}

void FOUR_COORDS::to_values(int32_t out[4]) const {
    for (int i = 0; i < 4; ++i)
        out[i] = parse_length(texts[i]);
}

void FOUR_COORDS::from_values(const int32_t v[4]) {
    for (int i = 0; i < 4; ++i) {
        values[i] = v[i];
        texts[i] = db_length_text(v[i]);
    }
}

RATIO_CHOICE RATIO_CHOICE::from_settings() {
    RATIO_CHOICE c;
    // Any stored number other than 1 is read as 0, so the radio index is always one of the two
    // choices.
    c.kind = g_app_settings.get(settings_field::ratio_kind) == 1 ? 1 : 0;
    c.side = g_app_settings.get(settings_field::ratio_side) == 1 ? 1 : 0;
    c.wall_thickness = g_app_settings.get(settings_field::wall_thickness).to_text();
    c.aspect_ratio =
        format_cstring("%.10g", g_app_settings.get(settings_field::aspect_ratio_threshold));
    c.area_ratio =
        format_cstring("%.10g", g_app_settings.get(settings_field::area_ratio_threshold));
    return c;
}

bool exchange_pads_by_ratio(DATA_EXCHANGE& dx, const RATIO_CHOICE& choice) {
    if (!dx.saving)
        return true;
    if (!ddv_length(&dx, k_id_wall_thickness, choice.wall_thickness))
        return false;
    const double aspect = parse_real(choice.aspect_ratio);
    const double area = parse_real(choice.area_ratio);
    // Both ratios must be above 0 whichever kind is chosen, because both are stored for the next
    // use.
    if (!ddv_invalid_value(&dx, k_id_aspect_ratio, format_cstring("%.10g", aspect), aspect > 0) ||
        !ddv_invalid_value(&dx, k_id_area_ratio, format_cstring("%.10g", area), area > 0))
        return false;
    if (!dx.ok())
        return false;
    g_app_settings.set(settings_field::ratio_kind, int32_t(choice.kind == 1 ? 1 : 0));
    g_app_settings.set(settings_field::ratio_side, int32_t(choice.side == 1 ? 1 : 0));
    g_app_settings.set(settings_field::wall_thickness, VALUE_WITH_UNITS(choice.wall_thickness));
    g_app_settings.set(settings_field::aspect_ratio_threshold, aspect);
    g_app_settings.set(settings_field::area_ratio_threshold, area);
    return true;
}
