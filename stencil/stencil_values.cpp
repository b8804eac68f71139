// Stencil value texts, the reduce/expand options and the stencil model records.
#include "stencil/stencil_model.h"
#include "stencil/stencil_settings.h"

#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "foundation/values_with_units.h"

#include <cmath>
#include <cstring>
#include <regex>

namespace {

constexpr double k_max_db_length = 1000000000.0;

} // namespace

// The slots lie back to back in the settings store: slot n starts n * stencil_text_size bytes
// after the first. A slot outside 0 to 9 reads as an empty text.
CString stencil_value_text(int slot) {
    if (slot < 0 || slot >= STENCIL_SLOT_COUNT)
        return CString();
    return g_app_settings.get_text(settings_field::stencil_texts_offset +
                                       uint32_t(slot) * settings_field::stencil_text_size,
                                   settings_field::stencil_text_size);
}

bool set_stencil_value_text(int slot, const char* text) {
    // The null test has to come before strlen reads the text.
    if (slot < 0 || slot >= STENCIL_SLOT_COUNT || !text ||
        std::strlen(text) > size_t(k_stencil_value_max))
        return false;
    g_app_settings.set_text(settings_field::stencil_texts_offset +
                                uint32_t(slot) * settings_field::stencil_text_size,
                            settings_field::stencil_text_size, text);
    return true;
}

// Works in place: on success the text becomes its normal form, on failure it becomes the message
// to show, so a caller must not store it after false.
bool is_valid_stencil_value(CString& text) {
    // The whole text: a number (',' or '.' as decimal point) and unit words in lower case or a
    // percent sign. "micron" is accepted because the normal form of a micron display writes it.
    static const std::regex k_value(R"([-+]?[0-9]*[\.,]?[0-9]+\s*(inch|mil|mm|cm|micron|%)*)",
                                    std::regex::ECMAScript);
    // regex_match needs the whole text to fit: -10.0mil, .5mm and 5% pass, while 10 MIL and a bare
    // 5. do not.
    if (!std::regex_match(text.str(), k_value)) {
        text += "\nCheck syntax. Example: -10.0mil or 5%";
        return false;
    }
    const VALUE_OR_PERCENT value(text.GetString());
    text = value.to_text();
    // The limit applies to the normal form, since that is what a slot holds, and not to the text
    // as typed.
    if (text.GetLength() > k_stencil_value_max) {
        text.AppendFormat(" is too long (max %d chars)", k_stencil_value_max);
        return false;
    }
    if (!value.is_percent) {
        const double db = value.value * db_units_per(value.unit);
        // The negated comparison also refuses a NaN. A percentage has no length of its own, so it
        // skips this bound.
        if (!(std::fabs(db) <= k_max_db_length)) {
            text += " is too large";
            return false;
        }
    }
    return true;
}

STENCIL_LINES::STENCIL_LINES(const char* text) {
    CString all(text);
    all.Trim();
    const std::string& s = all.str();
    size_t start = 0;
    // With <= an empty text still yields one empty line. After the last line start is size + 1,
    // which ends the loop.
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos)
            end = s.size();
        CString line(s.substr(start, end - start));
        line.Trim(" \t\r\n");
        lines_.push_back(line);
        start = end + 1;
    }
}

// Past the last line the result is an empty text, which a caller cannot tell from a blank line.
CString STENCIL_LINES::next() {
    if (pos_ >= lines_.size())
        return CString();
    return lines_[pos_++];
}

STENCIL_OPTIONS::STENCIL_OPTIONS() {
    const uint8_t flags = g_app_settings.get(settings_field::stencil_flags);
    // The sides run left, right, bottom, top. In the symmetrical case all four take slot 0, so the
    // rest of the class needs no second case.
    for (int side = 0; side < 4; ++side)
        reduce_expand[side] = stencil_value_text(
            (flags & stencil_flag::asymmetrical) ? STENCIL_SLOT_LEFT + side : STENCIL_SLOT_SYMMETRICAL);
    segments_x = g_app_settings.get(settings_field::windows_num_x);
    segments_y = g_app_settings.get(settings_field::windows_num_y);
    gap = g_app_settings.get(settings_field::windows_gap);
    radius = (flags & stencil_flag::round_corners) ? g_app_settings.get(settings_field::rounded_radius)
                                                   : 0;
    facing_out = (flags & stencil_flag::facing_out) != 0;
    diagonal = (flags & stencil_flag::diagonal_gaps) != 0;
    diagonal_mode = g_app_settings.get(settings_field::windows_diagonal_mode);
}

// Percentages on sides 0 and 1 refer to the width, on 2 and 3 to the height. The amounts are kept
// for centre_shift. With w = 100, left -10% and right 0 the new width is 90.
STENCIL_SIZE STENCIL_OPTIONS::apply_reduce_expand(int w, int h) {
    for (int side = 3; side >= 0; --side)
        amounts[side] = VALUE_OR_PERCENT(reduce_expand[side].GetString()).to_db(side < 2 ? w : h);
    return {w + amounts[0] + amounts[1], h + amounts[2] + amounts[3]};
}

// Meaningful only after apply_reduce_expand has filled the amounts. Taking 10 off the left side
// alone gives (0 + 10) / 2 = 5, a move to the right that keeps the right edge in place.
lPOINT STENCIL_OPTIONS::centre_shift() const {
    return {(amounts[1] - amounts[0]) / 2, (amounts[3] - amounts[2]) / 2};
}

// Returns an empty text on success and the message otherwise. Commas separate items here, so 1,5
// is read as two values and not as a decimal number.
CString STENCIL_OPTIONS::set_reduce_expand(const char* text) {
    CString all(text);
    all.Trim();
    const std::string& s = all.str();
    int read = 0;
    size_t start = 0;
    while (read < 4 && start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos)
            end = s.size();
        CString item(s.substr(start, end - start));
        item.Trim();
        if (item.IsEmpty())
            break;
        if (!is_valid_stencil_value(item))
            return item;
        reduce_expand[read++] = item;
        start = end + 1;
    }
    if (read == 1) {
        for (int side = 1; side < 4; ++side)
            reduce_expand[side] = reduce_expand[0];
        return CString();
    }
    if (read == 4)
        return CString();
    CString error;
    error.Format("%s: must contain 1 or 4 items", all.GetString());
    return error;
}

CString STENCIL_OPTIONS::reduce_expand_text() const {
    // Four equal sides are written as the single item that set_reduce_expand spreads over all four
    // again.
    if (reduce_expand[1] == reduce_expand[0] && reduce_expand[2] == reduce_expand[0] &&
        reduce_expand[3] == reduce_expand[0])
        return reduce_expand[0];
    return reduce_expand[0] + ", " + reduce_expand[1] + ", " + reduce_expand[2] + ", " +
           reduce_expand[3];
}

bool STENCIL_OPTIONS::set_corner_radius(const char* text) {
    CString t(text);
    t.Trim();
    if (t.IsEmpty()) {
        radius = 0;
        return true;
    }
    const double db = parse_length_unrounded(t);
    radius = parse_length(t);
    return db >= 0 && db <= k_max_db_length;
}

STENCIL_MODEL::STENCIL_MODEL() : pattern(1) {}

STENCIL_MODEL::STENCIL_MODEL(int kind_) : kind(kind_), pattern(kind_ == STENCIL_COMPONENT ? 1 : 0) {
    // Only the kinds from STENCIL_HOMEBASE to STENCIL_HOMEBASE_V read the texts and flags below,
    // so the test depends on the order of the enumerators.
    if (kind < STENCIL_HOMEBASE || kind > STENCIL_HOMEBASE_V)
        return;
    homebase_nose = stencil_value_text(STENCIL_SLOT_HOMEBASE_NOSE);
    homebase_shoulder = stencil_value_text(STENCIL_SLOT_HOMEBASE_SHOULDER);
    inverted_nose = stencil_value_text(STENCIL_SLOT_INVERTED_NOSE);
    depth = stencil_value_text(STENCIL_SLOT_DEPTH);
    feet = stencil_value_text(STENCIL_SLOT_FEET);
    const uint8_t flags = g_app_settings.get(settings_field::stencil_flags);
    split = (flags & stencil_flag::split) != 0;
    rounded = (flags & stencil_flag::rounded) != 0;
    simple = (g_app_settings.get(settings_field::stencil_flags2) & stencil_flag::simple) != 0;
}

// Compares the first and the last landing only. A single landing is both, so it gives false.
bool STENCIL_MODEL::facing_along_axis() const {
    if (pattern.landings.empty())
        return false;
    return pattern.landings.front().centre.y != pattern.landings.back().centre.y;
}

// When swapped, the sides act on the exchanged dimensions and the result is turned back. For 100 x
// 40 with left 10% and the rest 0, apply_reduce_expand gets 40 x 100, gives 44 x 100, and 100 x 44
// is returned.
STENCIL_SIZE STENCIL_MODEL::reduced_size(int w, int h, bool swapped) {
    if (!swapped)
        return options.apply_reduce_expand(w, h);
    const STENCIL_SIZE s = options.apply_reduce_expand(h, w);
    return {s.h, s.w};
}
