// The argument grammar of the quote form's command lines, the checked file names and the answer
// formatters.

#include "automation/quote_data.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/layer_sets.h"
#include "foundation/exceptions.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "platform/CException.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

// A third folder in which checked names may lie. Relative names are not looked up in it, and while
// it is empty it admits nothing.
CString g_quote_extra_folder;

namespace {

// Being noreturn, it can stand as the last statement of a function that must return a value, as in
// next_bool.
[[noreturn]] void bad_arguments() {
    throw_error("Bad or missing arguments");
}

// Returns the quote's own list by reference, so taking an item shortens the line for the next
// reader. Throws when no quote is open.
ITEM_LIST& args() {
    if (!quote)
        throw_error("The quote form is not open");
    return quote->arguments;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Turns client units into database units, the reverse of format_real_length: with a factor of 0.5,
// 10 becomes 20. The range is tested before the cast, and a zero factor is caught because the
// quotient is then not finite.
int32_t to_db(double value) {
    const double db = value / quote->unit_factor;
    if (!std::isfinite(db) || std::fabs(db) > 2147483647.0)
        bad_arguments();
    return int32_t(std::lround(db));
}

bool in_range(const lPOINT& p) {
    // Widened before the absolute value, which would overflow for the lowest 32-bit number. Within
    // this limit the difference of two coordinates still fits 32 bits.
    return std::llabs(int64_t(p.x)) <= 1000000000 && std::llabs(int64_t(p.y)) <= 1000000000;
}

// The canonical form of a path whose last parts may not exist yet; empty on failure.
std::filesystem::path canonical_of(const std::filesystem::path& p) {
    std::error_code ec;
    // Resolves symbolic links and "..", so that lies_inside compares real places and not
    // spellings.
    std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
    return ec ? std::filesystem::path() : c;
}

// Compares part by part, so "/q/job2" is not inside "/q/job" as a plain text prefix would suggest.
// `path` must already be canonical. The folder itself does not count as inside.
bool lies_inside(const std::filesystem::path& path, const CString& folder) {
    if (folder.IsEmpty())
        return false;
    std::error_code ec;
    if (!std::filesystem::is_directory(std::string(folder.GetString()), ec))
        return false;
    const std::filesystem::path root = canonical_of(std::string(folder.GetString()));
    if (root.empty())
        return false;
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty())
            continue; // a trailing separator
        if (p == path.end() || *p != *r)
            return false;
    }
    return p != path.end();
}

} // namespace

// Cuts the first item off the list and returns it trimmed. An exhausted list and an empty first
// field both give an empty item, so callers test for that.
CString take_protocol_item(ITEM_LIST& list) {
    const char cut = list.separator && *list.separator ? *list.separator : ',';
    CString& text = list.text;
    const int at = text.Find(cut);
    CString item;
    if (at < 0) {
        item = text;
        text.Empty();
    } else {
        item = text.Left(at);
        if (text.GetLength() - at < 2) {
            text.Empty();
        } else {
            // A run of separators counts as one: "10,, 20" gives "10" and leaves "20".
            int from = at;
            while (from < text.GetLength() && text[from] == cut)
                ++from;
            while (from < text.GetLength() && is_blank(text[from]))
                ++from;
            text = text.Mid(from);
        }
    }
    item.Trim();
    return item;
}

bool has_more_arguments() {
    // Works on a copy, so asking does not consume anything; a rest of blanks counts as none.
    CString rest = args().text;
    rest.Trim();
    return !rest.IsEmpty();
}

CString rest_of_line() {
    CString rest = args().text;
    args().text.Empty();
    rest.Trim();
    return rest;
}

CString next_item() {
    const CString item = take_protocol_item(args());
    if (item.IsEmpty())
        bad_arguments();
    return item;
}

CString next_number_item() {
    const CString item = next_item();
    if (decimal_number_length(item) == 0)
        bad_arguments();
    return item;
}

// Only joins the name to the work folder; the folder rules are applied by next_input_path and
// next_output_path.
CString next_path() {
    return resolve_path(next_item());
}

CString next_input_path() {
    const CString name = next_item();
    const CString path = checked_quote_path(name, true);
    // A missing file gets its own message, apart from a refused one. The exception is thrown as a
    // pointer, so it must be caught as one.
    if (path.IsEmpty() && quote_path_is_missing(name))
        throw new CFileException(CString("Can't read file '") + name + "': it does not exist");
    if (path.IsEmpty())
        throw_error("Can't read '%s': only regular files in the quote's folders may be read",
                    name.GetString());
    return path;
}

CString next_output_path() {
    const CString name = next_item();
    const CString path = checked_quote_path(name, false);
    if (path.IsEmpty())
        throw_error("Can't write '%s': only files in the quote's folders may be written",
                    name.GetString());
    return path;
}

// Returns the index of the matching word, ignoring case, so the order of the table is part of the
// caller's contract. The table must end with a null pointer. The words passed over are collected
// for the error message.
int next_keyword(const char* const* table) {
    const CString item = next_item();
    CString words;
    for (int i = 0; table[i]; ++i) {
        if (item.CompareNoCase(table[i]) == 0)
            return i;
        if (i)
            words += ", ";
        words += table[i];
    }
    throw_error("Bad argument: %s\nShould be one of:%s", item.GetString(), words.GetString());
}

int next_layer() {
    const CString item = take_protocol_item(args());
    if (item.IsEmpty())
        bad_arguments();
    // Text without digits becomes 0 here and fails the range test, so no separate number check is
    // needed.
    const int layer = std::atoi(item);
    if (layer < 1 || layer > 255)
        bad_arguments();
    return layer;
}

int next_layer_or_all() {
    const CString item = next_item();
    if (item.CompareNoCase("All") == 0)
        return 0;
    // Here 0 is a valid answer meaning all layers, so text that is not a number must be refused
    // before atoi turns it into 0.
    if (decimal_number_length(item) == 0)
        bad_arguments();
    const int layer = std::atoi(item);
    if (layer < 0 || layer > 255)
        bad_arguments();
    return layer;
}

LAYER_CHOOSER_BASE next_layer_list(bool with_data, bool optional) {
    // Takes the whole rest of the line, since a layer list may contain separators itself; it must
    // therefore be the last argument.
    const CString rest = rest_of_line();
    LAYER_CHOOSER_BASE set;
    if (rest.IsEmpty()) {
        if (!optional)
            bad_arguments();
        return set;
    }
    if (rest.CompareNoCase("Visible") == 0) {
        for (int layer = 1; layer <= 255; ++layer)
            set.set(layer, with_data ? is_layer_active_with_data(layer)
                                     : (layer_desc(layer).state & 1) != 0);
    } else if (rest.CompareNoCase("All") == 0) {
        for (int layer = 1; layer <= 255; ++layer)
            set.set(layer, !with_data || layer_has_data(layer));
    } else {
        init_from_text(set, rest);
        // A typed list is filtered after parsing, so layers without data are dropped silently and
        // the set may end up empty.
        if (with_data)
            set.keep_if([](int layer) { return layer_has_data(layer); });
    }
    return set;
}

bool next_bool() {
    const CString item = take_protocol_item(args());
    static const char* const yes[] = {"On", "True", "Yes"};
    static const char* const no[] = {"Off", "False", "No"};
    // These words must match in case, unlike those of next_keyword. A missing item matches none of
    // them and ends in the error.
    for (const char* word : yes)
        if (item == word)
            return true;
    for (const char* word : no)
        if (item == word)
            return false;
    bad_arguments();
}

int next_int(int low, int high) {
    const CString item = next_number_item();
    const int value = std::atoi(item);
    if (value < low || value > high)
        bad_arguments();
    return value;
}

double next_real() {
    return parse_real(next_number_item());
}

int32_t next_length() {
    return to_db(next_real());
}

int32_t next_nonneg_length() {
    const int32_t v = next_length();
    if (v < 0)
        bad_arguments();
    return v;
}

double next_area() {
    // An area scales with the square of the factor: at 0.5, 10 becomes 40. The result stays a real
    // number and is not rounded.
    return next_real() / (quote->unit_factor * quote->unit_factor);
}

lPOINT next_point() {
    lPOINT p;
    // Two separate statements, because each takes an item off the line and x must come first.
    p.x = next_length();
    p.y = next_length();
    if (!in_range(p))
        bad_arguments();
    return p;
}

// Reads items such as "X10" and "Y-5", which a factor of 0.5 turns into (20, -10). Missing items
// throw; a wrong form or range returns false with `out` untouched, but both items have been
// consumed by then.
bool next_xy_point(lPOINT& out) {
    const CString x = take_protocol_item(args());
    const CString y = take_protocol_item(args());
    if (x.IsEmpty() || y.IsEmpty())
        bad_arguments();
    if (x.GetLength() < 2 || y.GetLength() < 2 || x[0] != 'X' || y[0] != 'Y')
        return false;
    const double vx = std::atof(x.GetString() + 1) / quote->unit_factor;
    const double vy = std::atof(y.GetString() + 1) / quote->unit_factor;
    // Written as a negated test so that a value that is not a number is refused too.
    if (!(std::fabs(vx) <= 1e9 && std::fabs(vy) <= 1e9))
        return false;
    out.x = int32_t(std::lround(vx));
    out.y = int32_t(std::lround(vy));
    return true;
}

CString resolve_path(const char* name) {
    const CString text = normalise_separators(name);
    if (text.IsEmpty() || text[0] == '/' || (text.GetLength() > 1 && text[1] == ':'))
        return text;
    // Plain joining, so work_folder must carry its own trailing separator. Without a quote the
    // name stays relative.
    return (quote ? quote->work_folder : CString()) + text;
}

// True only for a relative name without ".." that exists in neither quote folder. Other names give
// false, so next_input_path answers them with its general refusal.
bool quote_path_is_missing(const char* name) {
    if (!quote || !name || !*name)
        return false;
    const CString given = normalise_separators(name);
    if (given[0] == '/' || (given.GetLength() > 1 && given[1] == ':'))
        return false;
    for (const auto& part : std::filesystem::path(std::string(given.GetString())))
        if (part == "..")
            return false;
    std::error_code ec;
    for (const CString& folder : {quote->work_folder, quote->quote_file_folder})
        if (!folder.IsEmpty() &&
            std::filesystem::exists(
                std::string(path_join(folder, given.GetString(), nullptr).GetString()), ec))
            return false;
    // With neither folder set nothing was looked up, so the name cannot be called missing.
    return !quote->work_folder.IsEmpty() || !quote->quote_file_folder.IsEmpty();
}

// Returns the canonical path of the first candidate that passes, or an empty text. The work folder
// is tried first, so a file there hides one of the same name in the quote file's folder.
CString checked_quote_path(const char* name, bool for_reading) {
    if (!quote || !name || !*name)
        return CString();
    const CString given = normalise_separators(name);
    // A drive letter means another machine's file system: never ours.
    if (given.GetLength() > 1 && given[1] == ':')
        return CString();
    std::vector<CString> candidates;
    if (given[0] == '/') {
        candidates.push_back(given);
    } else {
        if (!quote->work_folder.IsEmpty())
            candidates.push_back(path_join(quote->work_folder, given.GetString(), nullptr));
        if (!quote->quote_file_folder.IsEmpty())
            candidates.push_back(path_join(quote->quote_file_folder, given.GetString(), nullptr));
    }
    for (const CString& candidate : candidates) {
        // The path is resolved before the folder test; otherwise a link or ".." could lead out of
        // a folder that the spelling appears to be in.
        const std::filesystem::path real = canonical_of(std::string(candidate.GetString()));
        if (real.empty())
            continue;
        const bool inside = lies_inside(real, quote->work_folder) ||
                            lies_inside(real, quote->quote_file_folder) ||
                            lies_inside(real, g_quote_extra_folder);
        if (!inside)
            continue;
        std::error_code ec;
        if (for_reading) {
            if (!std::filesystem::is_regular_file(real, ec))
                continue;
        } else {
            // The target may be new, but its folder must exist already. Something that exists
            // under the name must be a regular file.
            if (!std::filesystem::is_directory(real.parent_path(), ec))
                continue;
            if (std::filesystem::exists(real, ec) && !std::filesystem::is_regular_file(real, ec))
                continue;
        }
        // Hands back the resolved path, so the caller opens the very place that was checked.
        return CString(real.string().c_str());
    }
    return CString();
}

CString format_real_length(double db) {
    // Without an open quote, lengths are written in database units with up to three decimals.
    const double factor = quote ? quote->unit_factor : 1.0;
    const int decimals = quote ? quote->decimals : 3;
    return format_real_trimmed(db * factor, decimals);
}

CString format_length(int32_t db) {
    return format_real_length(double(db));
}

CString format_xy(int32_t x, int32_t y) {
    return format_length(x) + ", " + format_length(y);
}

CString format_box(const lRECT& box) {
    return format_xy(box.xmin, box.ymin) + ", " + format_xy(box.xmax, box.ymax);
}
