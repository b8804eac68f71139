/*
 * Checks typed dialog values and records a failure on the exchange together with the control it
 * belongs to. The numeric checks run in a chain: a public check picks a range test and a message
 * function, ddv_value_check parses the text, and ddv_fail_message builds the message in two
 * formatting steps. The message function runs after a test has failed, so the extent it names
 * follows the units in force at that moment.
 */
#include "database/dialog_validators.h"

#include "database/DCODES_LIST.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/database_units.h"
#include "database/db_units.h"
#include "database/layer_sets.h"
#include "foundation/coord_text.h"
#include "foundation/number_text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <regex>

namespace {

bool is_coordinate(int32_t v) {
    return is_valid_coord(v);
}

bool length_check(DATA_EXCHANGE* dx, int id, const CString& text, bool (*valid)(int32_t),
                  void (*message)(CString&)) {
    return ddv_value_check(dx, id, text, valid, message);
}

} // namespace

void coordinate_message(CString& out) {
    const CString extent = extent_limit_text();
    // The doubled percent sign survives this step as a single one, so the result is itself a
    // format that still expects the typed number, while the extent is filled in here.
    out = format_cstring("%%.10g is not a valid coordinate.\nEnter a value between -%s and %s",
                         extent.GetString(), extent.GetString());
}

void dimension_message(CString& out) {
    out = format_cstring("%%.10g is not a valid dimension.\nEnter a value between 0 and %s",
                         extent_limit_text().GetString());
}

void length_message(CString& out) {
    out = format_cstring(
        "%%.10g is not a valid length.\nEnter a value larger than 0 and smaller or equal to %s",
        extent_limit_text().GetString());
}

void dcode_message(CString& out) {
    out = format_cstring("%%g is not a valid D Code\nEnter a value between %d and %d", 4, 99999);
}

bool ddv_fail_message(DATA_EXCHANGE* dx, int id, double value, bool ok,
                      void (*message)(CString& out)) {
    // Hands back the exchange's present state, so a check called after an earlier failure answers
    // false instead of hiding it.
    if (!dx->saving || !dx->ok())
        return dx->ok();
    if (ok)
        return true;
    CString format;
    message(format);
    CString text;
    // With an extent of 100 inches, a typed 200 turns the dimension format into "200 is not a
    // valid dimension" followed by the range. The value goes in as a double, so a message function
    // must leave exactly one floating-point conversion.
    text.Format(format.GetString(), value);
    return dx->fail(id, text);
}

bool ddv_value_check(DATA_EXCHANGE* dx, int id, const CString& text, bool (*valid)(int32_t db),
                     void (*message)(CString& out)) {
    if (!dx->saving || !dx->ok())
        return dx->ok();
    // The range test sees the length in database units, while the message gets the bare number:
    // for "300 inch" the test judges the converted length and the message says 300.
    return ddv_fail_message(dx, id, parse_real(text), valid(parse_length(text)), message);
}

bool ddv_dimension(DATA_EXCHANGE* dx, int id, const CString& text) {
    return length_check(dx, id, text, is_valid_size, dimension_message);
}

bool ddv_length(DATA_EXCHANGE* dx, int id, const CString& text) {
    return length_check(dx, id, text, is_positive_size, length_message);
}

bool ddv_coordinate(DATA_EXCHANGE* dx, int id, const CString& text) {
    return length_check(dx, id, text, is_coordinate, coordinate_message);
}

bool ddv_dcode_number(DATA_EXCHANGE* dx, int id, int n) {
    return ddv_fail_message(dx, id, n, n >= 4 && n <= 99999, dcode_message);
}

bool ddv_dcode_range(DATA_EXCHANGE* dx, int id, const CString& text, DC_RANGE& range) {
    DC_RANGE read;
    if (!parse_dcode_range(read, text.GetString())) {
        CString message;
        message.Format("%s is not a valid D Code range", text.GetString());
        return dx->fail(id, message);
    }
    // The text is parsed into a local first, so a failed parse leaves the caller's range
    // untouched.
    range = read;
    return true;
}

bool ddv_layer_list(DATA_EXCHANGE* dx, int id, const CString& text) {
    if (!dx->saving || !dx->ok())
        return dx->ok();
    LAYER_CHOOSER_BASE set;
    // A blank field names no layer (the layer-set reader would take it as a prefix of "All").
    CString trimmed = text;
    trimmed.Trim();
    if (!trimmed.IsEmpty())
        init_from_text(set, text.GetString());
    if (set.count() > 0)
        return true;
    return dx->fail(id, "Please enter a valid layer number or list of layers");
}

bool ddv_not_empty(DATA_EXCHANGE* dx, int id, CString& text) {
    if (!dx->saving || !dx->ok())
        return dx->ok();
    text.Trim();
    if (!text.IsEmpty())
        return true;
    return dx->fail(id, "String cannot be empty");
}

bool ddv_regex(DATA_EXCHANGE* dx, int id, const char* text, const char* pattern,
               const char* message) {
    if (!dx->saving || !dx->ok())
        return dx->ok();
    bool matches = false;
    try {
        // Building the pattern and matching can both throw regex_error, so both stand inside the
        // try.
        matches = std::regex_match(text ? text : "", std::regex(pattern ? pattern : ""));
    } catch (const std::regex_error&) {
        matches = false;
    }
    return matches || dx->fail(id, message ? message : "");
}

bool ddv_value(DATA_EXCHANGE* dx, int id, double value, bool ok, const char* fmt,
               const char* range) {
    if (!dx->saving || !dx->ok())
        return dx->ok();
    if (ok)
        return true;
    CString text;
    if (fmt)
        text.Format(fmt, value);
    else
        text.Format("%.10g is not a valid value", value);
    // Appended after formatting, so a percent sign in range is plain text; fmt itself must take
    // one double.
    if (range) {
        text += ".\nEnter a value ";
        text += range;
    }
    return dx->fail(id, text);
}

bool ddv_invalid_value(DATA_EXCHANGE* dx, int id, const CString& text, bool ok) {
    if (!dx->saving || !dx->ok())
        return dx->ok();
    return ok || dx->fail(id, text + " is not a valid value");
}

int read_layer_number_text(DATA_EXCHANGE* dx, int id, const CString& text) {
    std::string digits;
    for (const char* p = text.GetString(); *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)))
            digits += *p;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    const long n = std::strtol(digits.c_str(), &end, 10);
    const bool read = end != digits.c_str();
    if (!dx->saving || !dx->ok())
        return read ? int(n) : 0;
    const char* problem = nullptr;
    if (!read)
        problem = "You need to type a layer number";
    else if (n < 1 || n > 255 || errno == ERANGE)
        problem = " is not a valid layer number";
    if (problem)
        dx->fail(id, format_cstring("%s %s", text.GetString(), problem));
    if (!read)
        return 0;
    // A rejected number can still be returned: 300 records a failure and gives 300, while
    // 2,000,000 gives 0, which keeps this narrowing to int in range.
    return n < -1000000 || n > 1000000 ? 0 : int(n);
}

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool is_decimal_number(const char* text) {
    if (!text)
        return false;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (*text == '+' || *text == '-')
        ++text;
    if (!*text)
        return false;
    int points = 0;
    bool digit = false;
    for (; *text; ++text) {
        if (*text == '.') {
            if (++points > 1)
                return false;
        } else if (*text >= '0' && *text <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    // A digit is required besides the sign and point: "-.5" passes, while "." ends here with false
    // and "1e3" fails in the loop.
    return digit;
}
