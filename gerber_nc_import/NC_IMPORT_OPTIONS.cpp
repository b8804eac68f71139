/*
 * Turns the drill import settings into option text and back, and defines the global settings
 * records. Both readers work on local copies and write to the caller's record only after the whole
 * text has been accepted, so a failed call leaves it unchanged. Zero mode and number format pass
 * through a temporary NC_FORMAT, so the rules for the flag bits stay in that type.
 */
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"

#include "database/NC_FORMAT.h"
#include "database/database_units.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/item_text.h"
#include "foundation/messages.h"

#include <algorithm>
#include <cstdarg>
#include <string>

NC_IMPORT_OPTIONS g_nc_import_options;
NC_DRILL_SETTINGS g_nc_drill_settings;

namespace {

// The language number is the index, so the order matters. The count 5 is repeated in
// nc_language_name and set_drill_data_format and must change with the list.
const char* const k_language_names[] = {"Excellon", "Wessel", "Sieb & Meyer", "Router table",
                                        "PMJ"};
// A word's position is the stored value, and the null ends the list for item_keyword_value, which
// is passed no count.
const char* const k_block_delete_words[] = {"Follow", "Read", "Delete", nullptr};
const char* const k_m00_words[] = {"End", "Ignore", "Tool", nullptr};

// The error goes to g_last_error_code and the status line; the automation layer shows it.
void record_error(int code, ...) {
    va_list args;
    va_start(args, code);
    report_error_v(false, code, args);
    va_end(args);
}

} // namespace

// The options' zero bits are those of NC_FORMAT: its rules decide them.
static_assert(k_nc_all_digits == NC_FORMAT::k_all_digits &&
              k_nc_explicit_point == NC_FORMAT::k_explicit_point &&
              k_format_leading_zeros_omitted == NC_FORMAT::k_leading_zeros_omitted);

int nc_zero_mode(const NC_IMPORT_OPTIONS& options) {
    NC_FORMAT f;
    f.nc_flags = options.zero_flags;
    f.format_flags = options.format.flags;
    return f.zero_mode();
}

// Both flag sets are loaded and both stored back, because the mode is decided by the two together.
void set_nc_zero_mode(NC_IMPORT_OPTIONS& options, int mode) {
    NC_FORMAT f;
    f.nc_flags = options.zero_flags;
    f.format_flags = options.format.flags;
    f.set_zero_mode(mode);
    options.zero_flags = f.nc_flags;
    options.format.flags = f.format_flags;
}

const char* nc_language_name(int language) {
    return language >= 0 && language < 5 ? k_language_names[language] : "?";
}

bool nc_first_new_dcode_valid(int32_t value) {
    // Both limits are included: 10 and 99999 pass, 9 and 100000 do not. The lower one matches the
    // floor find_or_add_tool_dcode applies to new numbers.
    return value >= 10 && value <= 99999;
}

CString drill_import_options_text(const NC_DRILL_SETTINGS& s) {
    ITEM_LIST list(", ");
    list.add_key_bool("IgnoreG92", s.ignore_zero_set != 0);
    // A value of 3 or more is written as the first word, so the index never reaches the closing
    // null.
    list.add_key_value("BlockDelete",
                       k_block_delete_words[s.block_delete < 3 ? s.block_delete : 0]);
    list.add_key_value("M00", k_m00_words[s.m00 < 3 ? s.m00 : 0]);
    list.add_key_bool("Format2", s.format2 != 0);
    return list.text;
}

bool set_drill_import_options(NC_DRILL_SETTINGS& settings, const CString& text) {
    // Starting from the current settings lets a partial text work: "M00" alone in the list leaves
    // the other three as they were. A repeated key takes its last value.
    NC_DRILL_SETTINGS result = settings;
    CString rest = text;
    while (!rest.IsEmpty()) {
        CString item;
        cut_token(item, ",", rest);
        item.Trim();
        if (item.IsEmpty())
            continue;
        // Kept whole for the error message, since the key and value are parsed out of `item`
        // below.
        const CString original = item;
        const CString key = item_key(item);
        bool ok = false;
        bool flag = false;
        if (key.CompareNoCase("IgnoreG92") == 0) {
            ok = item_bool_value(item, &flag);
            if (ok)
                result.ignore_zero_set = flag;
        } else if (key.CompareNoCase("Format2") == 0) {
            ok = item_bool_value(item, &flag);
            if (ok)
                result.format2 = flag;
        } else if (key.CompareNoCase("BlockDelete") == 0) {
            ok = item_keyword_value(item, k_block_delete_words, &result.block_delete);
        } else if (key.CompareNoCase("M00") == 0) {
            ok = item_keyword_value(item, k_m00_words, &result.m00);
        }
        // An unknown key also ends here, because no branch has set `ok`.
        if (!ok) {
            record_error(136, original.GetString());
            return false;
        }
    }
    settings = result;
    return true;
}

namespace {

NC_FORMAT import_format_record(const NC_IMPORT_OPTIONS& o) {
    NC_FORMAT f;
    f.language = uint8_t(o.language);
    f.nc_flags = o.zero_flags;
    f.format_flags = o.format.flags;
    f.integer_digits = uint8_t(o.format.integer_digits);
    f.decimal_digits = uint8_t(o.format.decimal_digits);
    return f;
}

} // namespace

CString drill_data_format_text(const NC_IMPORT_OPTIONS& options) {
    const NC_FORMAT f = import_format_record(options);
    std::string text = nc_format_text(f, options.character_coding, nc_language_name(f.language));
    text += (options.zero_flags & k_nc_diameters_opposite_unit) ? ", ToolsOpposite=True"
                                                                : ", ToolsOpposite=False";
    return CString(text.c_str());
}

bool set_drill_data_format(NC_IMPORT_OPTIONS& options, const char* text, CString* error) {
    NC_FORMAT f = import_format_record(options);
    uint8_t coding = options.character_coding;
    bool opposite = (options.zero_flags & k_nc_diameters_opposite_unit) != 0;
    std::string reason;
    // The last value is capped by the database unit: 4 unit decimals give 4, 8 give 6.
    const NC_FORMAT_WORDS words{k_language_names, 5, std::min(6, db_unit_decimals())};
    if (!set_nc_format_from_text(text, words, f, coding, &opposite, &reason)) {
        if (error)
            *error = reason.c_str();
        return false;
    }
    options.language = int8_t(f.language);
    // `f.nc_flags` still carries the bit loaded from the old options, so it is masked out before
    // the parsed choice is put in. Otherwise a change from True to False would be lost.
    options.zero_flags = uint8_t((f.nc_flags & ~k_nc_diameters_opposite_unit) |
                                 (opposite ? k_nc_diameters_opposite_unit : 0));
    options.format.flags = f.format_flags;
    options.format.integer_digits = f.integer_digits;
    options.format.decimal_digits = f.decimal_digits;
    options.character_coding = coding;
    return true;
}
