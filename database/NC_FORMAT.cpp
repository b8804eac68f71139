/*
 * Converts an NC data format to and from its comma-separated text and maps the zero mode onto flag
 * bits. Reading splits the text into words, applies each to working copies of the format, and
 * stores them only after every word was accepted. The word tables serve both directions, so a
 * word's position in its table is also its numeric value. Words are compared without regard to
 * case.
 */
#include "database/NC_FORMAT.h"

#include "foundation/ITEM_LIST.h"
#include "foundation/units.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The index is the character coding stored in out_coding, so the order must not change.
const char* const k_coding_words[] = {"ASCII", "EBCDIC", "EIA"};
// The index is the mode that zero_mode() returns and set_zero_mode() takes.
const char* const k_zero_words[] = {"Trailing", "Leading", "All", "Decimal"};

// Null text counts as empty, and empty items are dropped. The loop ends because take_next()
// removes each item from list.text.
std::vector<std::string> words_of(const char* text) {
    ITEM_LIST list;
    list.text = text ? text : "";
    std::vector<std::string> out;
    CString item;
    while (!list.text.IsEmpty()) {
        list.take_next(item);
        if (!item.IsEmpty())
            out.push_back(item.GetString());
    }
    return out;
}

bool same_word(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

int index_of(const std::string& word, const char* const* table, int count) {
    for (int i = 0; i < count; ++i)
        if (same_word(word, table[i]))
            return i;
    return -1;
}

// "Left=3" style items: the key and the text after "="; false when the word has another form.
bool key_value(const std::string& word, const char* key, std::string* value) {
    // Blanks before '=' belong to the key, so "Left =3" does not match "Left"; blanks after it are
    // skipped below.
    const size_t eq = word.find('=');
    if (eq == std::string::npos || strcasecmp(word.substr(0, eq).c_str(), key) != 0)
        return false;
    *value = word.substr(eq + 1);
    const size_t a = value->find_first_not_of(" \t");
    *value = a == std::string::npos ? std::string() : value->substr(a);
    return true;
}

// The whole text must be a decimal number: "3" gives 3, while "3x" and "" give -1, which the
// caller's range check then refuses.
int number_of(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return (end && *end == '\0' && !text.empty()) ? int(value) : -1;
}

} // namespace

int NC_FORMAT::zero_mode() const {
    // The all-digits bit takes precedence over the explicit-point bit, and both take precedence
    // over the leading-zeros bit.
    if (nc_flags & k_all_digits)
        return 2;
    if (nc_flags & k_explicit_point)
        return 3;
    // The mask is bit 0, so the result is directly mode 0 or 1.
    return format_flags & k_leading_zeros_omitted;
}

void NC_FORMAT::set_zero_mode(int mode) {
    // Both bits are cleared first; otherwise a former all-digits setting would still win in
    // zero_mode() after a change to mode 3.
    nc_flags &= static_cast<uint8_t>(~(k_all_digits | k_explicit_point));
    switch (mode) {
    case 2:
        nc_flags |= k_all_digits;
        format_flags |= k_leading_zeros_omitted;
        break;
    case 3:
        // The leading-zeros bit keeps its former value here; zero_mode() reports 3 either way.
        nc_flags |= k_explicit_point;
        break;
    case 0:
        format_flags &= static_cast<uint8_t>(~k_leading_zeros_omitted);
        break;
    default:
        format_flags |= k_leading_zeros_omitted;
        break;
    }
}

uint8_t* default_nc_format(uint8_t record[3], bool metric) {
    record[0] = metric ? 7 : 3;
    record[1] = metric ? 5 : 4;
    // The decimals that show one database unit.
    record[2] = RESOLUTION == 1000 ? 7 : 6;
    return record;
}

std::string nc_format_text(const NC_FORMAT& f, int coding, const char* language_name) {
    char buf[160];
    // A coding outside 0 to 2 is written as ASCII. The language name comes last, so it is what
    // gets cut if the text exceeds 159 characters.
    std::snprintf(buf, sizeof buf, "Left=%d, Right=%d, %s, %s, %s, %s, %s", int(f.integer_digits),
                  int(f.decimal_digits), (f.format_flags & 0x02) ? "Absolute" : "Incremental",
                  (f.format_flags & 0x04) ? "Metric" : "English",
                  k_coding_words[coding >= 0 && coding <= 2 ? coding : 0],
                  k_zero_words[f.zero_mode() & 3], language_name);
    return buf;
}

bool set_nc_format_from_text(const char* text, const NC_FORMAT_WORDS& table, NC_FORMAT& out,
                             uint8_t& out_coding, bool* tools_opposite, std::string* error) {
    // All changes go to these copies, so a refusal at any word leaves the caller's values as they
    // were.
    NC_FORMAT f = out;
    uint8_t coding = out_coding;
    bool opposite = tools_opposite ? *tools_opposite : false;
    const std::vector<std::string> words = words_of(text);
    auto refuse = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    for (const std::string& w : words) {
        std::string value;
        if (key_value(w, "Left", &value) || key_value(w, "Right", &value)) {
            // A malformed number arrives as -1 and gets the same message as one above max_digits.
            // With max_digits 6, both "Left=7" and "Left=x" are refused.
            const int n = number_of(value);
            if (n < 0 || n > table.max_digits)
                return refuse("'" + w + "': the digits must lie between 0 and " +
                              std::to_string(table.max_digits));
            (same_word(w.substr(0, w.find('=')), "Left") ? f.integer_digits : f.decimal_digits) =
                uint8_t(n);
        } else if (tools_opposite && key_value(w, "ToolsOpposite", &value)) {
            // The first letter alone decides; the empty check comes first so that "ToolsOpposite="
            // gives false.
            opposite = !value.empty() &&
                       (value[0] == 'T' || value[0] == 't' || value[0] == 'Y' || value[0] == 'y');
        } else if (const int zero = index_of(w, k_zero_words, 4); zero >= 0) {
            // Words apply in text order, so of two zero words the later one wins.
            f.set_zero_mode(zero);
        } else if (same_word(w, "Incremental") || same_word(w, "Absolute")) {
            f.format_flags = uint8_t(same_word(w, "Absolute") ? (f.format_flags | 0x02)
                                                              : (f.format_flags & ~0x02));
        } else if (same_word(w, "English") || same_word(w, "Metric")) {
            f.format_flags = uint8_t(same_word(w, "Metric") ? (f.format_flags | 0x04)
                                                            : (f.format_flags & ~0x04));
        } else if (same_word(w, "Quadrant") || same_word(w, "360-Degree")) {
            f.format_flags = uint8_t(same_word(w, "360-Degree") ? (f.format_flags | 0x08)
                                                                : (f.format_flags & ~0x08));
        } else if (const int c = index_of(w, k_coding_words, 3); c >= 0) {
            coding = uint8_t(c);
        } else if (index_of(w, table.languages, table.language_count) < 0) {
            // Reached when neither a keyword nor a language matches. A language name passes this
            // check without effect and is applied by the second pass.
            return refuse("'" + w + "' is no drill format word");
        }
    }
    // The language last, as its own pass.
    for (const std::string& w : words)
        if (const int language = index_of(w, table.languages, table.language_count); language >= 0)
            f.language = uint8_t(language);
    out = f;
    out_coding = coding;
    if (tools_opposite)
        *tools_opposite = opposite;
    return true;
}
