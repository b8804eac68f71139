// Excellon programs: the header, units and format statements, tool definitions, comments and
// the program body.

#include "gerber_nc_import/NCImport.h"

#include "database/hole_type_words.h"
#include "foundation/messages.h"
#include "foundation/units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

CString upper(CString s) {
    s.MakeUpper();
    return s;
}

// Runs of separators yield no empty items, so "a,,b" gives two items and a string of separators
// gives none. Callers rely on this: they read the first character of an item without a length
// check.
std::vector<CString> split_items(const CString& text, const char* seps) {
    std::vector<CString> items;
    CString item;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (std::strchr(seps, text[i])) {
            if (!item.IsEmpty())
                items.push_back(item);
            item.Empty();
        } else {
            item += text[i];
        }
    }
    if (!item.IsEmpty())
        items.push_back(item);
    return items;
}

// Database units per unit keyword: 0 inches, 1 mils, 2 cm, 3 mm; -1 for none.
double db_per_unit(int unit) {
    // Everything is derived from one millimetre. In the non-metric build an inch is RESOLUTION *
    // 10000 units, so a mil comes out as RESOLUTION * 10; in the metric build a millimetre is
    // RESOLUTION * 1000.
    const double per_mm = METRIC_UNITS ? RESOLUTION * 1000.0 : RESOLUTION * 10000.0 / 25.4;
    switch (unit) {
    case 0:
        return per_mm * 25.4;
    case 1:
        return per_mm * 0.0254;
    case 2:
        return per_mm * 10.0;
    case 3:
        return per_mm;
    default:
        // A zero factor would turn a size into 0, so callers with a unit that may be absent test
        // for 0 to 3 before they come here.
        return 0;
    }
}

// "inches" 0, "mils" 1, "cm" 2, "mm" 3, "micron" 4, else -1 (case ignored, whole word).
int find_unit_keyword(const CString& word) {
    // The position in this table is the unit number, so the order must agree with the cases of
    // db_per_unit.
    static const char* const k_units[] = {"inches", "mils", "cm", "mm", "micron"};
    for (int i = 0; i < 5; ++i)
        if (word.CompareNoCase(k_units[i]) == 0)
            return i;
    return -1;
}

// A unit written right after a number: "in"/"inch" 0, "mil" 1, "cm" 2, "mm" 3, "um" 4.
int parse_unit_suffix(const char* p) {
    static const struct {
        const char* text;
        int unit;
    } k_suffixes[] = {{"inch", 0}, {"in", 0}, {"mil", 1}, {"cm", 2}, {"mm", 3}, {"um", 4}};
    // This is a prefix match without regard to case, so "mils" is taken as "mil". The caller has
    // to skip the remaining letters itself.
    for (const auto& s : k_suffixes)
        if (strncasecmp(p, s.text, std::strlen(s.text)) == 0)
            return s.unit;
    return -1;
}

bool is_hole_type_word(const CString& word) {
    // A result of 4 is read as "not a type word", except for the word "?", which is accepted as
    // one.
    return parse_hole_type(word) != 4 || word == "?";
}

void commas_to_points(std::string& text) {
    // A comma directly before a digit is a decimal comma: "C0,8" becomes "C0.8", while "C0.8, F"
    // is unchanged. Writing the bound as i + 1 < size keeps an empty string from wrapping the
    // unsigned size. The length doesn't change, so a cursor into the text stays valid.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == ',' && std::isdigit((unsigned char)text[i + 1]))
            text[i] = '.';
}

} // namespace

// Units and format statements ---------------------------------------------------------------

NC_UNITS_FORMAT ParseNcUnitsFormat(const CString& text) {
    // Reads statements such as "METRIC,TZ,000.000": units 2, zeros 1, three integer and three
    // decimal digits. Parts that are absent keep the defaults of NC_UNITS_FORMAT, and
    // apply_units_format then leaves the matching settings alone.
    NC_UNITS_FORMAT f;
    CString trimmed = text;
    trimmed.Trim();
    const std::vector<CString> items = split_items(trimmed, ", ");
    if (items.empty())
        return f;
    const CString first = upper(items[0]);
    if (first.Left(3) == "MET")
        f.units = 2;
    else if (first.Left(3) == "INC")
        f.units = 1;
    else
        return f;
    // The zeros item is optional, so the digits are the second item in "METRIC,000.00" and the
    // third in "METRIC,LZ,000.00".
    size_t digit_item = 1;
    if (items.size() > 1) {
        const CString zeros = upper(items[1]);
        if (zeros == "LZ" || zeros == "TZ") {
            // LZ and TZ name the zeros that are kept: LZ gives 2, which clears the
            // leading-zeros-omitted flag in apply_units_format, and TZ gives 1, which sets it.
            f.zeros = zeros == "LZ" ? 2 : 1;
            digit_item = 2;
        }
    }
    if (digit_item >= items.size())
        return f;
    const CString& d = items[digit_item];
    const int point = d.Find('.');
    // The digit counts are written as a picture made of zeros. "0000.00" gives 4 and 2. The
    // leading zeros must run right up to the point, so "01.00" (one zero, point at index 2) states
    // nothing.
    if (d[0] == '0' && point > 0) {
        int lead = 0;
        while (lead < d.GetLength() && d[lead] == '0')
            ++lead;
        if (lead == point) {
            int dec = 0;
            for (int i = point + 1; i < d.GetLength() && d[i] == '0'; ++i)
                ++dec;
            f.integer_digits = lead;
            f.decimal_digits = dec;
        }
    } else if (d == "1") {
        f.integer_digits = 3, f.decimal_digits = 2;
    } else if (d == "2") {
        f.integer_digits = 4, f.decimal_digits = 2;
    } else if (d == "3") {
        f.integer_digits = 3, f.decimal_digits = 3;
    }
    return f;
}

// Understands two kinds of comment: "FILE_FORMAT=a:b", which gives digits alone, and a line of
// free words that must include "format". With neither, the result is returned with nothing set.
NC_UNITS_FORMAT ParseFileFormatComment(const CString& text) {
    NC_UNITS_FORMAT f;
    int i = 0;
    while (i < text.GetLength() && (text[i] == ';' || text[i] == ' '))
        ++i;
    const CString body = text.Mid(i);
    int a = 0, b = 0;
    char tail = 0;
    if (std::sscanf(body.GetString(), "FILE_FORMAT=%d:%d%c", &a, &b, &tail) >= 2) {
        // Each count must be one digit. "FILE_FORMAT=3:12" is recognised as this form but sets
        // nothing, and the free-word reading below isn't tried.
        if (a >= 0 && a <= 9 && b >= 0 && b <= 9) {
            f.integer_digits = a;
            f.decimal_digits = b;
        }
        return f;
    }
    CString lower = body;
    lower.MakeLower();
    std::vector<CString> words = split_items(lower, ";:/ ");
    // Sorting puts words that start with a digit ahead of those that start with a letter, so the
    // search for the digit counts below doesn't depend on the order of words in the comment.
    std::sort(words.begin(), words.end(),
              [](const CString& x, const CString& y) { return x.Compare(y.GetString()) < 0; });
    auto has = [&](const char* w) {
        return std::any_of(words.begin(), words.end(), [&](const CString& s) { return s == w; });
    };
    if (!has("format"))
        return f;
    // Here the word names the zeros that are left out, the reverse of LZ and TZ in a units
    // statement: "leading" gives 1, the value TZ gives there. If both words occur, "leading" wins.
    if (has("leading"))
        f.zeros = 1;
    else if (has("trailing"))
        f.zeros = 2;
    if (has("mm"))
        f.units = 2;
    else if (has("inch"))
        f.units = 1;
    // Just the first word that starts with a digit is tried. "format 3.3 / mm / trailing" gives 3
    // and 3; a first number without a point ends the search with the digits unset.
    for (const CString& w : words)
        if (std::isdigit((unsigned char)w[0])) {
            if (std::sscanf(w.GetString(), "%d.%d", &a, &b) == 2 && a >= 0 && a <= 9 && b >= 0 &&
                b <= 9) {
                f.integer_digits = a;
                f.decimal_digits = b;
            }
            break;
        }
    return f;
}

// Overwrites the parts of the format that f states and keeps the rest. A header statement without
// a unit is no statement and is dropped; the comment reader fills in the gaps itself and passes
// false.
void NCImport::apply_units_format(const NC_UNITS_FORMAT& f, bool from_statement) {
    if (settings_.keep_format || (from_statement && f.units == 0))
        return;
    GERBER_FORMAT& fmt = options_.format;
    if (f.units)
        fmt.set_flag(k_format_metric, f.units == 2);
    if (f.zeros == 1)
        fmt.set_flag(k_format_leading_zeros_omitted, true);
    else if (f.zeros == 2)
        fmt.set_flag(k_format_leading_zeros_omitted, false);
    // Naming the zero suppression replaces an earlier decision to read coordinates as all digits
    // or with an explicit point, so both flags are cleared.
    if (f.zeros)
        options_.zero_flags &= uint8_t(~(k_nc_all_digits | k_nc_explicit_point));
    // A negative count means not given; zero is a real count and is stored.
    if (f.integer_digits >= 0)
        fmt.integer_digits = uint8_t(f.integer_digits);
    if (f.decimal_digits >= 0)
        fmt.decimal_digits = uint8_t(f.decimal_digits);
    reapply_format();
}

void NCImport::announce_units(bool metric) {
    // Recorded even when keep_format holds the format, because tool_size_factor compares it with
    // the active unit to scale tool sizes by what the file said. 1 is metric and 2 is inch.
    announced_units_ = metric ? 1 : 2;
    if (!settings_.keep_format) {
        options_.format.set_flag(k_format_metric, metric);
        reapply_format();
    }
}

void NCImport::read_units_statement(const CString& text) {
    const NC_UNITS_FORMAT f = ParseNcUnitsFormat(text);
    if (f.units)
        announced_units_ = f.units == 2 ? 1 : 2;
    apply_units_format(f, true);
}

// Header -------------------------------------------------------------------------------------

void NCImport::read_excellon_header() {
    // Handles one header statement per block until "%", M95 or a G code. Comments are taken first,
    // as they can set the plating, units and tool data that later statements build on.
    while (read_block()) {
        skip_blanks();
        if (peek() == ';') {
            read_comment();
            continue;
        }
        // The statement is split at its first comma: `first` holds the keyword and `second` all
        // that follows, further commas included. Without a comma `second` is empty.
        const size_t comma = block_.find(',', cur_);
        const std::string first =
            block_.substr(cur_, comma == std::string::npos ? std::string::npos : comma - cur_);
        const std::string second =
            comma == std::string::npos ? std::string() : block_.substr(comma + 1);
        const char c = first.empty() ? 0 : first[0];
        const char c2 = first.size() > 1 ? first[1] : 0;
        if (c == '%')
            break;
        switch (c) {
        case 'B':
            // The switch is heeded if bit 2 of block_delete_ is set. The second letter of the
            // value tells ON from OFF, and bit 1 then holds the current state.
            if (block_delete_ & 2) {
                const CString s(second.c_str());
                if (s.GetLength() > 1 && std::toupper((unsigned char)s[1]) == 'N')
                    block_delete_ |= 1;
                else
                    block_delete_ &= uint8_t(~1);
            }
            break;
        case 'F': {
            CString s(second.c_str());
            s.Trim();
            format1_ = s == "1";
            break;
        }
        case 'I':
            if (CString(first.c_str()).Left(3).CompareNoCase("ICI") == 0) {
                if (!settings_.keep_format) {
                    CString s(second.c_str());
                    s.Trim();
                    // OFF means absolute coordinates; any other value, including a missing one,
                    // means incremental.
                    options_.format.set_flag(k_format_absolute, s.CompareNoCase("OFF") == 0);
                    reapply_format();
                }
            } else if (c2 == 'N') {
                read_units_statement(CString(block_.c_str() + cur_));
            }
            break;
        case 'M': {
            // M71 and M95 start with the same letter as METRIC, so the code is read first, and the
            // word is recognised by its second letter.
            ++cur_;
            const int code = read_code(2, true);
            if (code == 95)
                goto end_of_header;
            if (code == 71 || code == 72) {
                announce_units(code == 71);
            } else if (c2 == 'E') {
                // The cursor has moved past the M. It goes back to the start of the block so that
                // the parser sees the whole word "METRIC".
                cur_ = 0;
                skip_blanks();
                read_units_statement(CString(block_.c_str() + cur_));
            }
            break;
        }
        case 'T': {
            ++cur_;
            const int number = read_code(6, true);
            if (number == 0)
                load_tool_zero();
            // The tool must be selected before its definition is read, because
            // read_tool_definition writes into tool_. If select_tool returns 0 for a number other
            // than 0, the definition is skipped.
            if (number == 0 || select_tool(number) != 0) {
                std::string rest = block_.substr(std::min(cur_, block_.size()));
                commas_to_points(rest);
                // Decimal commas are replaced after the tool number and nowhere before it, so cur_
                // still points at the same place in the rebuilt block.
                block_ = block_.substr(0, cur_) + rest;
                read_tool_definition(number);
                // An aperture function from an earlier attribute comment outranks the type found
                // in the definition. 4 means none is in force.
                if (aperture_function_ != 4 && tool_)
                    tool_->set_type(aperture_function_);
                if (number == 0)
                    select_tool(0);
            }
            break;
        }
        case 'G':
            // A G code is no header statement: the program has begun without the "%" that
            // should end the header, and this block is its first.
            reparse_ = true;
            goto end_of_header;
        case 'X':
        case 'Y':
            // Coordinates can't stand in the header, so reading stops with error 196. The case has
            // no break: abort_read must not return here, or control would run on into the Z case.
            report_error(196, block_.c_str());
            abort_read(196);
        case 'Z':
            if (comma != std::string::npos)
                cur_ = comma + 1;
            else
                ++cur_;
            // ZC adds a relative offset to the zero already in force, whereas a plain Z statement
            // sets the zero anew. Either way the cursor must first stand on the coordinates,
            // behind the comma if there is one.
            if (c2 == 'C') {
                const lPOINT d = read_rel_xy();
                zero_offset_ = nc_add_points(zero_offset_, d);
            } else {
                set_zero_here();
            }
            break;
        default:
            break;
        }
    }
end_of_header:
    reapply_format();
    // A plating stated in the header covers the tools defined there. From here on definitions
    // start from 7 until something sets the default again.
    plating_default_ = 7;
}

// Tool definitions ---------------------------------------------------------------------------

double NCImport::tool_size_factor(int unit) const {
    if (unit >= 0 && unit <= 3)
        return db_per_unit(unit);
    double f = unit_scale_;
    const bool metric = options_.format.metric();
    const bool announced_other = announced_units_ != 0 && (announced_units_ == 1) != metric;
    // The two reasons are joined by "or", so a file to which both apply is still converted once.
    // With a metric format and announced inches, a size of 0.1 is scaled as 2.54 mm.
    if ((options_.zero_flags & k_nc_diameters_opposite_unit) || announced_other)
        f *= metric ? 25.4 : 1.0 / 25.4;
    return f;
}

void NCImport::read_tool_definition(int number) {
    TOOL_DESC record;
    record.tool = uint32_t(number);
    // -1 stands for no diameter. It stays if no usable size is found, and the test at the end
    // relies on it.
    record.diameter = -1;
    record.type = plating_default_;
    if (rest_contains("size:")) {
        const size_t at = block_.find("size:", cur_);
        double v = 0;
        if (std::sscanf(block_.c_str() + at + 5, "%lf", &v) == 1 && std::isfinite(v)) {
            // This form is scaled directly by the active format's unit, without the conversion in
            // tool_size_factor. The range test keeps the rounded value within int32_t and drops
            // zero and negative sizes.
            const double size = std::round(v * db_per_unit(options_.format.metric() ? 3 : 0));
            if (size >= 1 && size <= 1e9) {
                record.diameter = int32_t(size);
                record.type = k_tool_plated_if_unmapped;
                tool_->set_parameters(record);
            }
        }
        return;
    }
    int unit = -1;
    std::string size_text;
    bool size_point = false;
    // Fields may come in any order, with or without blanks between them. Each branch has to move
    // cur_ forward, or the loop wouldn't end. When a field is repeated, the later one replaces the
    // earlier.
    while (!at_end()) {
        const int c = peek();
        if (c == ' ') {
            ++cur_;
        } else if (c == 'C' || std::isdigit(c) || c == '+' || c == '-' || c == '.') {
            if (c == 'C')
                ++cur_;
            size_text = read_number_text();
            size_point = size_text.find('.') != std::string::npos;
            if (size_point && sizes_with_point_) {
                const int suffix = parse_unit_suffix(block_.c_str() + cur_);
                if (suffix >= 0) {
                    unit = suffix;
                    // The rest of the unit word is skipped so that its letters aren't taken for
                    // fields of their own.
                    while (std::isalpha(peek()))
                        ++cur_;
                }
            }
        } else if (c == 'F') {
            ++cur_;
            record.params.feed = read_scaled_int(3);
        } else if (c == 'B') {
            ++cur_;
            record.params.retract = read_scaled_int(4);
        } else if (c == 'S') {
            ++cur_;
            record.params.speed = read_value();
        } else if (c == 'Z') {
            ++cur_;
            record.params.depth = read_value();
        } else if (c == 'H') {
            if (rest_contains("Holesize"))
                return;
            ++cur_;
            const double hits = read_value();
            if (hits >= 1 && hits < 1e9)
                record.params.hits = int32_t(hits);
        } else if ((c == 'N' && rest_contains("NON_PLATED", true) &&
                    strncasecmp(block_.c_str() + cur_, "NON_PLATED", 10) == 0) ||
                   (c == 'P' && strncasecmp(block_.c_str() + cur_, "PLATED", 6) == 0)) {
            record.type = c == 'N' ? k_tool_nonplated : k_tool_plated;
            cur_ += c == 'N' ? 10 : 6;
        } else {
            // A word runs to the next blank or the end of the block; std::min turns "not found"
            // into the block size. It's either a unit, as in "C0.8 mm", or unknown, and then the
            // answer to the warning decides whether reading goes on.
            const size_t end = std::min(block_.find(' ', cur_), block_.size());
            const CString word(block_.substr(cur_, end - cur_).c_str());
            const int u = find_unit_keyword(word);
            if (u >= 0) {
                unit = u;
            } else {
                if (!ask_warning(71, 1, block_counter_, block_.c_str()))
                    abort_read(0);
            }
            cur_ = end;
        }
    }
    if (!size_text.empty()) {
        double size = 0;
        if (size_point) {
            // from_chars reads a point whatever the locale is, but doesn't accept a leading plus
            // sign, so that is stepped over.
            const char* b = size_text.c_str() + (size_text[0] == '+');
            std::from_chars(b, size_text.c_str() + size_text.size(), size);
            if (!std::isfinite(size))
                size = 0;
        } else {
            std::string digits = size_text;
            // Left-out trailing zeros are put back to reach the full width. With six digits in a
            // 2.4 format, "00354" becomes "003540", 3540 units of the last place, or 0.354.
            if (trailing_zeros_omitted_)
                while (int(digits.size()) < total_digits_)
                    digits += '0';
            size = 0;
            for (char ch : digits)
                if (std::isdigit((unsigned char)ch))
                    size = std::min(size * 10 + (ch - '0'), 1e18);
            if (digits[0] == '-')
                size = -size;
            // Digits in the last digit's unit, then back to file units for the unit factor.
            size = size * digit_scale_ / unit_scale_;
        }
        // Zero, negative and overlarge sizes fail the test and leave the diameter at -1.
        const double db = std::round(size * tool_size_factor(unit));
        if (db >= 1 && db <= 1e9)
            record.diameter = int32_t(db);
    }
    // Any rate or hit count given makes the parameters the file's (in its units). Not
    // `matches`: that takes a zero as "any", so every record would match the defaults.
    if (!(record.params == TOOL_PARAMS{}))
        record.params.units = options_.format.metric() ? 2 : 1;
    // A definition that gives neither a size nor any rate leaves the tool as it was; a plating
    // word alone isn't stored.
    if (record.diameter > 0 || record.params.units != 0)
        tool_->set_parameters(record);
}

// Comments -----------------------------------------------------------------------------------

void NCImport::set_aperture_function(const std::vector<CString>& items) {
    // "TA.AperFunction,ViaDrill" or, as drill files write it now, with the plating first:
    // "TA.AperFunction,NonPlated,NPTH,ComponentDrill", "TA.AperFunction,Plated,PTH,ViaDrill".
    bool plated = false, nonplated = false, via = false, cut_out = false;
    // Item 0 is the attribute name itself, so the values start at 1.
    for (size_t k = 1; k < items.size(); ++k) {
        const CString& v = items[k];
        plated = plated || v.CompareNoCase("Plated") == 0 || v.CompareNoCase("PTH") == 0;
        nonplated = nonplated || v.CompareNoCase("NonPlated") == 0 || v.CompareNoCase("NPTH") == 0;
        via = via || v.CompareNoCase("ViaDrill") == 0;
        cut_out = cut_out || v.CompareNoCase("CutOut") == 0;
    }
    // An attribute without a value resets the state to 4, none. The order of the tests below is a
    // ranking: "Plated,PTH,ViaDrill" sets both plated and via and must end as 3, so via is tested
    // before plated; nonplated comes before both.
    if (items.size() < 2 || items[1].IsEmpty())
        aperture_function_ = 4;
    else if (cut_out)
        aperture_function_ = 5;
    else if (nonplated)
        aperture_function_ = 1;
    else if (via)
        aperture_function_ = 3;
    else if (plated)
        aperture_function_ = 0;
    else if (plating_stated_by_file_function())
        aperture_function_ = file_function_.plated ? 0 : 1;
    else
        // Neither the tool nor the file says what the holes are: Plated only as a default.
        aperture_function_ = k_tool_plated_if_unmapped;
}

// True if the file as a whole is a drill or rout file of one plating. A mixed file gives false, so
// each tool has to state its own.
bool NCImport::plating_stated_by_file_function() const {
    return (file_function_.layer_kind == k_layer_type_dri ||
            file_function_.layer_kind == k_layer_type_rou) &&
           !file_function_.mixed_plating;
}

// Tries the known kinds of comment in a fixed order: attributes, a leading TYPE=, hole sizes,
// TYPE= elsewhere, and last a format. A recognised kind returns, so one comment isn't read in two
// ways.
void NCImport::read_comment() {
    while (peek() == ';' || peek() == ' ')
        ++cur_;
    const CString comment(block_.c_str() + std::min(cur_, block_.size()));
    if (comment.Find("#@!") >= 0) {
        const int ta = comment.Find("TA.AperFunction");
        const int tf = comment.Find("TF.FileFunction");
        if (ta >= 0) {
            const std::vector<CString> items = split_items(comment.Mid(ta), ",");
            set_aperture_function(items);
        } else if (tf >= 0) {
            // Skipping three characters drops "TF.", so the parser gets text beginning with
            // "FileFunction", the same shape as the strings built for TYPE= lines below.
            ParseFileFunction(file_function_, comment.Mid(tf + 3));
            // "Plated,1,2,PTH" or "NonPlated,1,2,NPTH" states the plating of every tool the
            // file defines; "MixedPlating" leaves it to each tool's own attribute.
            if (plating_stated_by_file_function())
                plating_default_ = file_function_.plated ? 0 : 1;
        }
        return;
    }
    // Altium and Protel say their holes' plating in the header: ";TYPE=PLATED" or
    // ";TYPE=NON_PLATED"; a file of both kinds (its round holes) says each before its tools and
    // is a drill file of mixed plating. An attribute of the file's own comes first.
    if (comment.Left(5).CompareNoCase("TYPE=") == 0 &&
        (file_function_.layer_kind == 255 || plating_from_type_line_)) {
        const CString value = comment.Mid(5).Trim();
        const bool plated = value.CompareNoCase("PLATED") == 0;
        if (plated || value.CompareNoCase("NON_PLATED") == 0) {
            if (!plating_from_type_line_)
                ParseFileFunction(file_function_,
                                  plated ? "FileFunction,Plated" : "FileFunction,NonPlated");
            else if ((file_function_.plated != 0) != plated)
                ParseFileFunction(file_function_, "FileFunction,MixedPlating");
            plating_from_type_line_ = true;
            // The tools that follow are of this plating.
            plating_default_ = plated ? 0 : 1;
        }
        return;
    }
    const int hs = comment.Find("Holesize");
    if (hs >= 0) {
        int tool = 0, n = 0;
        char unit_char = 0;
        double value = 0;
        // In the first form the tool number follows the T and the number after Holesize is
        // ignored. In the second there's no T, and the number after Holesize is the tool.
        if (std::sscanf(comment.GetString(), "T%d Holesize %d%c = %lf", &tool, &n, &unit_char,
                        &value) != 4) {
            if (std::sscanf(comment.GetString() + hs, "Holesize %d%c = %lf", &tool, &unit_char,
                            &value) != 3)
                return;
        }
        int unit = -1, type = 4;
        bool unit_found = false, type_found = false;
        // Takes the first unit word and the first type word after "Holesize", in either order.
        // Words that don't start with a letter are passed over.
        for (const CString& w : split_items(comment.Mid(hs), " ")) {
            if (!std::isalpha((unsigned char)w[0]))
                continue;
            if (!unit_found && find_unit_keyword(w) >= 0) {
                unit = find_unit_keyword(w);
                unit_found = true;
            } else if (!type_found && is_hole_type_word(w)) {
                type = parse_hole_type(w);
                type_found = true;
            }
            if (unit_found && type_found)
                break;
        }
        if (tool == 0 || !check_tool_number(tool))
            return;
        // Without a unit word the value is scaled by RESOLUTION * 10, which is one mil in the
        // non-metric build and 0.01 mm in the metric one.
        const double factor = unit >= 0 && unit <= 3 ? db_per_unit(unit) : RESOLUTION * 10.0;
        const double size = std::isfinite(value) ? std::round(value * factor) : 0;
        if (size >= 1 && size <= 1e9)
            find_tool(tool)->set_size_and_type(int32_t(size), uint8_t(type == 4 ? 7 : type));
        return;
    }
    const int type = comment.Find("TYPE=");
    if (type >= 0) {
        const CString v = comment.Mid(type + 5);
        if (v.Left(10) == "NON_PLATED")
            plating_default_ = 1;
        else if (v.Left(6) == "PLATED")
            plating_default_ = 0;
        return;
    }
    NC_UNITS_FORMAT f = ParseFileFormatComment(comment);
    if (!f.stated())
        return;
    const GERBER_FORMAT& fmt = options_.format;
    // Whatever the comment leaves out is filled from the current format. As this makes zeros
    // nonzero, even a comment that gives digits alone clears the all-digits and explicit-point
    // flags in apply_units_format.
    if (!f.units)
        f.units = fmt.metric() ? 2 : 1;
    if (!f.zeros)
        f.zeros = fmt.leading_zeros_omitted() ? 1 : 2;
    if (f.integer_digits < 0)
        f.integer_digits = fmt.integer_digits;
    if (f.decimal_digits < 0)
        f.decimal_digits = fmt.decimal_digits;
    apply_units_format(f, false);
}
