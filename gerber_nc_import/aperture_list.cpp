/*
 * Turns a plain-text table of D codes, shape words and sizes into environment text and loads that
 * text into the job. The conversion goes line by line: a line is split into fields, its number and
 * shape word decide whether it defines anything, and its sizes in mils become one output row in
 * inches or centimetres. Rows gather in a separate body, and the header and trailer are put around
 * it only after the whole text has passed, so a failed conversion leaves no environment text. The
 * import checks that the job is empty before it reads the file, and names the unconverted shapes
 * only after the load has succeeded.
 */
#include "gerber_nc_import/aperture_list.h"

#include "database/APERTURE.h"
#include "database/layer_sets.h"
#include "foundation/c_number.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gerber_nc_import/GERBER_FORMAT.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/env_reader.h"
#include "platform/input_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string_view>
#include <vector>

namespace {

// Sizes beyond 100 inches are no aperture.
constexpr double k_max_size_mils = 100000.0;

// Compares without regard to case by lowering only the file's word, so `b` must be given in lower
// case.
bool same_word(std::string_view a, const char* b) {
    const std::string_view w(b);
    if (a.size() != w.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != w[i])
            return false;
    return true;
}

// The shape a word names: 0 round, 1 square, 2 rectangle (square when X and Y agree), 3 rounded
// (an obround, round when X and Y agree), 8 diamond, 16 octagon; -1 a shape word without a
// conversion (thermals, donuts, targets, polygons); -2 no shape word.
int shape_of_word(std::string_view word) {
    for (const char* w : {"round", "circle", "circular"})
        if (same_word(word, w))
            return 0;
    if (same_word(word, "square"))
        return 1;
    for (const char* w : {"rect", "rectangle", "rectangular"})
        if (same_word(word, w))
            return 2;
    for (const char* w : {"rounded", "oval", "obround"})
        if (same_word(word, w))
            return 3;
    if (same_word(word, "diamond"))
        return 8;
    for (const char* w : {"octagon", "octagonal"})
        if (same_word(word, w))
            return 16;
    for (const char* w : {"thermal", "donut", "target", "polygon"})
        if (same_word(word, w))
            return -1;
    return -2;
}

// The views point into the caller's text and live only as long as it does. '\r' counts as a
// separator, so lines with CR LF ends give no stray character in their last field.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r", pos);
        if (start == std::string_view::npos)
            break;
        size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos)
            end = line.size();
        fields.push_back(line.substr(start, end - start));
        pos = end;
    }
    return fields;
}

// A size field: digits with one '.' or ',' as the decimal point. False for anything else.
bool size_value(std::string_view field, double& value) {
    std::string text(field);
    std::replace(text.begin(), text.end(), ',', '.');
    // Signs and exponents are refused along with letters, so "-5" and "1e3" are no sizes, while
    // "0,5" reads as 0.5.
    if (text.empty() || std::count(text.begin(), text.end(), '.') > 1 ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit((unsigned char)c) || c == '.'; }))
        return false;
    value = c_atof(text.c_str());
    // A very long run of digits passes the character test but can overflow to infinity.
    return std::isfinite(value);
}

// Takes "D10", "d10" or "10". The limit of six digits keeps std::stoi from overflowing, yet still
// lets a number such as 100000 through, so that the caller reports it as out of range; longer
// numbers make the line one that defines nothing.
bool dcode_number(std::string_view field, int& number) {
    if (!field.empty() && (field[0] == 'D' || field[0] == 'd'))
        field.remove_prefix(1);
    if (field.empty() || field.size() > 6 || !std::all_of(field.begin(), field.end(), [](char c) {
            return std::isdigit((unsigned char)c);
        }))
        return false;
    number = std::stoi(std::string(field));
    return true;
}

} // namespace

bool aperture_list_to_environment(const std::string& text, int integer_digits, int decimal_digits,
                                  int format_flags, APERTURE_LIST_TEXT& out, CString& error) {
    out = APERTURE_LIST_TEXT{};
    const bool gap_file = text.find("GAPFile") != std::string::npos;
    const bool metric = (format_flags & k_format_metric) != 0;
    // Lengths of the environment: inches, or centimetres in a metric one.
    auto length = [metric](double mils) {
        // 50 mils become 0.05 inch, or 0.127 cm in a metric environment.
        return c_format("%.10g", metric ? mils * 0.00254 : mils / 1000.0);
    };
    std::string body;
    std::set<int> defined;
    int line_number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++line_number;
        const std::vector<std::string_view> fields = fields_of(line);
        int number = 0;
        if (fields.size() < 2 || !dcode_number(fields[0], number))
            continue;
        size_t word = 0;
        int shape = -2;
        // The search stops at the first shape word, including one without a conversion, and leaves
        // its index in `word`; that index later tells on which side the sizes stand.
        for (size_t i = 1; i < fields.size() && i <= 3 && shape == -2; ++i)
            if ((shape = shape_of_word(fields[i])) != -2)
                word = i;
        if (shape == -2)
            continue;
        // Tested only once a shape word is found, so a table row that merely starts with a small
        // number is skipped and does not fail the list.
        if (number < 4 || number > 99999) {
            error = c_format("line %d: D code number %d is outside 4..99999", line_number, number);
            return false;
        }
        // The number is claimed before the shape is looked at: a thermal D20 keeps a later round
        // D20 from defining it.
        if (!defined.insert(number).second)
            continue;
        if (shape == -1) {
            // The field is a view without a terminating null, so its length is passed with it.
            out.skipped +=
                c_format("\nD%d %.*s", number, int(fields[word].size()), fields[word].data());
            continue;
        }
        // The sizes: before the shape word (size, auxiliary size), else after it.
        std::vector<double> sizes;
        // In "D10 round 50" the word is field 1 and the sizes start at field 2; in "10 50 20 rect"
        // the word is field 3 and fields 1 and 2 are the sizes.
        const size_t first = word > 1 ? 1 : word + 1;
        const size_t last = word > 1 ? word : fields.size();
        for (size_t i = first; i < last && sizes.size() < 4; ++i) {
            double v = 0;
            // The first field that is no size ends the list, so remarks after the sizes do no
            // harm.
            if (!size_value(fields[i], v))
                break;
            sizes.push_back(v);
        }
        if (sizes.empty()) {
            error = c_format("line %d: D%d has no size", line_number, number);
            return false;
        }
        double x = sizes[0];
        // A GAPFile gives each size in mils and in millimetres.
        const size_t y_index = gap_file && word == 1 ? 2 : 1;
        // With "D10 rect 60 1.524 20 0.508" in a GAPFile the sizes are X in mils, X in mm, Y in
        // mils, Y in mm, so index 2 gives Y = 20. A missing or zero Y takes the value of X.
        double y = sizes.size() > y_index ? sizes[y_index] : 0.0;
        if (y <= 0)
            y = x;
        if (x > k_max_size_mils || y > k_max_size_mils) {
            error = c_format("line %d: D%d is larger than 100 inches", line_number, number);
            return false;
        }
        // Equal sides are reduced to the simpler shape with Y written as 0: rect 60 x 60 becomes a
        // square, oval 60 x 60 a circle. A "square" of 60 x 20 becomes a rectangle. Diamond and
        // octagon keep the code from shape_of_word and both sizes.
        int env_shape = shape;
        if (shape == 0 || (shape == 3 && x == y)) {
            env_shape = k_shape_circle;
            y = 0;
        } else if ((shape == 2 || shape == 1) && x == y) {
            env_shape = k_shape_square;
            y = 0;
        } else if (shape == 1) {
            env_shape = k_shape_rectangle;
        } else if (shape == 3) {
            env_shape = k_shape_obround;
        }
        body += c_format("%d %d %s %s\n", number, env_shape, length(x).GetString(),
                         length(y).GetString())
                    .GetString();
        ++out.dcodes;
    }
    // A list whose shapes were all without a conversion also ends here, with `out.skipped` filled
    // but no environment text.
    if (out.dcodes == 0) {
        error = "no D code is defined";
        return false;
    }
    out.environment =
        c_format("[<3\nApertures\n%d %d %d\n", integer_digits, decimal_digits, format_flags)
            .GetString();
    out.environment += body;
    out.environment += "0\n0\n18688 20736 20224\n]\n";
    return true;
}

// The number format of the current import settings is written into the header, so loading the list
// carries the same format the user had.
bool import_aperture_file(const CString& path, bool keep_tools) {
    remember_input_file(path);
    if (highest_layer_in_use() > 0) {
        show_error("Can't import aperture list '%s' into a job that holds data: its D codes "
                   "would change what the job's elements are drawn with",
                   path.GetString());
        return false;
    }
    std::string text;
    if (!read_limited_input_file(path.GetString(), k_max_aperture_list_bytes, "aperture list",
                                 text))
        return false;
    const GERBER_FORMAT& f = g_gerber_import_settings.format;
    APERTURE_LIST_TEXT converted;
    CString error;
    if (!aperture_list_to_environment(text, f.integer_digits, f.decimal_digits, f.flags, converted,
                                      error)) {
        // The numbered error names only the file; the status line adds the reason, with the line
        // number where there is one.
        report_error(122, path.GetString());
        show_status("Aperture list '%s': %s", path.GetString(), error.GetString());
        return false;
    }
    if (!read_environment_text(converted.environment, false, keep_tools, path, path))
        return false;
    if (!converted.skipped.IsEmpty())
        show_info("Aperture list '%s': these D codes have shapes that are not converted and "
                  "stay undefined:%s",
                  path.GetString(), converted.skipped.GetString());
    return true;
}
