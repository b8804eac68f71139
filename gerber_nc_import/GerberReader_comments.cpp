// Environment information inside G04 comments: a parameter section between "PAR." and "EOP."
// (number format, image type, mirror, scales, film size, plotter addressing, the file to read
// next), single D-code definitions after "---BTIenv:" and the file a "NEXT" key names.
//
// Comment forms: a text that starts with '%' carries what stands up to the next '%' (the section
// lines "%PAR.%", "%KEY=VALUE%", "%EOP.%"); a text that starts with ':' carries a "---BTIenv:"
// definition right after the colon. Any other comment is skipped.

#include "database/APERTURE.h"
#include "database/job_file.h"
#include "foundation/TEXT_BLOCK_READER.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/c_number.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/gerber_comment_hook.h"
#include "gerber_nc_import/outside_file_names.h"
#include "gerber_nc_import/reader_limits.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace {

// The longest comment text that is looked at; the rest of a longer comment is skipped.
constexpr size_t k_max_comment_text = 4096;

bool starts_no_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper((unsigned char)text[i]) != std::toupper((unsigned char)prefix[i]))
            return false;
    return true;
}

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The keys of a parameter section, in the order the section's table lists them.
const char* const k_par_keys[] = {"MODE", "UNIT", "ZERO", "FORM", "POEX", "POIN", "IMTP", "NEXT",
                                  "MRGE", "NFLG", "FSZE", "SUBF", "XSCL", "YSCL", "ADRS", "MIRR"};

// The key a name starts with (any case), or null.
const char* find_keyword_prefix(std::string_view name) {
    for (const char* key : k_par_keys)
        if (starts_no_case(name, key))
            return key;
    return nullptr;
}

} // namespace

GERBER_COMMENT_HOOK g_gerber_comment_hook = nullptr;

std::string GerberReader::read_raw_comment() {
    TEXT_BLOCK_READER& r = g_block_reader;
    std::string text;
    // A character the lexer looked at already leads the text.
    if (r.current != 0) {
        const int c = r.take_significant();
        if (c == '*' || c < 0)
            return text;
        text += char(c);
    }
    for (;;) {
        const int c = text_stream_getc();
        if (c < 0 || c == '*')
            break;
        if ((c == '\n' || c == '\r') && g_text_stream.newline_ends_block)
            break;
        if (text.size() < k_max_comment_text)
            text += char(c);
    }
    return text;
}

void GerberReader::ReadComment() {
    const std::string text = trimmed(read_raw_comment());
    // What the comment defines fails as a parameter statement would: the read ends.
    try {
        read_comment_text(text);
    } catch (const ParamAbort& a) {
        abort_read(a.code > 0 ? a.code : -1);
    }
}

void GerberReader::read_comment_text(const std::string& text) {
    if (text.size() >= 2 && text[0] == '%') {
        const size_t close = text.find('%', 1);
        if (close == std::string::npos) {
            end_par_section();
            return;
        }
        const std::string inner = trimmed(std::string_view(text).substr(1, close - 1));
        if (starts_no_case(inner, "PAR.")) {
            par_ = ParSection{};
            par_.active = true;
            par_.working.flags =
                k_format_leading_zeros_omitted | k_format_absolute | k_format_360_arcs;
            par_.working.integer_digits = 3;
            par_.working.decimal_digits = 3;
            return;
        }
        if (par_.active) {
            ParSectionLine(inner);
            return;
        }
        if (starts_no_case(inner, "APR") && !mda_noted_) {
            // Aperture definitions of the MDA kind are not read by this program: say so once.
            mda_noted_ = true;
            note_problem(c_format("%s: aperture definitions of the MDA kind (APR) are not read",
                                  location().GetString()));
            show_status("%s: aperture definitions of the MDA kind (APR) are not read",
                        location().GetString());
        }
        return;
    }
    end_par_section();
    if (text.size() > 11 && text[0] == ':' &&
        starts_no_case(std::string_view(text).substr(1), "---BTIenv:")) {
        ReadEnvironmentComment(text.substr(11));
        return;
    }
    if (g_gerber_comment_hook && !g_gerber_comment_hook(text)) {
        // The hook reported the record; the file's reading ends.
        note_problem(c_format("%s: %s %s", location().GetString(),
                              format_message(true, 14).GetString(), text.c_str()));
        throw ParamAbort{-1};
    }
}

void GerberReader::end_par_section() {
    par_.active = false;
}

void GerberReader::ParSectionLine(const std::string& line) {
    if (starts_no_case(line, "EOP.")) {
        par_.active = false;
        SetReaderFormat(par_.working);
        return;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return;
    const char* key = find_keyword_prefix(trimmed(std::string_view(line).substr(0, equals)));
    const std::string value = trimmed(std::string_view(line).substr(equals + 1));
    if (!key)
        return;
    const std::string k(key);
    const char first = value.empty() ? '\0' : char(std::toupper((unsigned char)value[0]));
    GERBER_FORMAT& w = par_.working;
    if (k == "MODE") {
        w.set_flag(k_format_absolute, first == 'A');
    } else if (k == "UNIT") {
        w.set_flag(k_format_metric, first == 'M');
    } else if (k == "ZERO") {
        w.set_flag(k_format_leading_zeros_omitted, first != 'T');
    } else if (k == "FORM") {
        int integer = 0, decimals = 0;
        const char* end = nullptr;
        const bool ok = c_scan_int(value.c_str(), &integer, &end) && *end == '.' &&
                        c_scan_int(end + 1, &decimals, &end);
        if (!ok || integer <= 0 || decimals <= 0 || integer > 9 || decimals > 9) {
            // A format that cannot be read ends the section without applying it.
            par_.active = false;
            return;
        }
        w.integer_digits = uint8_t(integer);
        w.decimal_digits = uint8_t(decimals);
    } else if (k == "POEX" || k == "POIN") {
        DefineBoundaryDCodes(value, k == "POEX" ? 1 : 2);
    } else if (k == "IMTP") {
        ProcessParameterStatement(first == 'N' ? "IPNEG" : "IPPOS");
    } else if (k == "NEXT") {
        QueueNextFile(value);
    } else if (k == "XSCL" || k == "YSCL") {
        const double scale = c_atof(value.c_str());
        if (scale > 0 && scale < 1000)
            g_import_transform.set_scale(k == "XSCL" ? 0 : 1, scale);
    } else if (k == "MIRR") {
        g_import_transform.set_mirror(first == 'B' || first == 'X' ? 1 : 0,
                                      first == 'B' || first == 'Y' ? 1 : 0);
    } else if (k == "FSZE") {
        // The film size in whole inches becomes the job frame's size (its lower-left corner
        // stays).
        int width = 0, height = 0;
        const char* end = nullptr;
        const double per_inch = db_units_per(k_unit_inch);
        const bool ok = c_scan_int(value.c_str(), &width, &end) && *end == ',' &&
                        c_scan_int(end + 1, &height, &end) && width > 0 && height > 0 &&
                        width * per_inch <= 1e9 && height * per_inch <= 1e9;
        if (ok)
            set_frame_size(int32_t(std::lround(width * per_inch)),
                           int32_t(std::lround(height * per_inch)));
        else
            note_problem(c_format("%s: FSZE: \"%s\" is no film size in inches",
                                  location().GetString(), value.c_str()));
    } else if (k == "ADRS") {
        // The plotter's addressing: eighth, half or quarter steps.
        if (first == 'E' || first == 'H' || first == 'Q')
            g_job_setup.plotter_resolution = first == 'E' ? 4 : first == 'H' ? 2 : 3;
    } else if (k != "NFLG") {
        // Layer merging and subfigures belong to parts of the program that do not take them
        // from a file yet.
        note_problem(c_format("%s: %s is not read from files", location().GetString(), key));
    }
}

void GerberReader::DefineBoundaryDCodes(const std::string& list, int kind) {
    // Every number of the list names a D code whose strokes outline polygons: an F aperture
    // with X 1 and Y the kind (1 exterior, 2 interior). 0 is skipped.
    std::string t = list;
    std::replace(t.begin(), t.end(), ',', ' ');
    const char* p = t.c_str();
    const int lowest = options_.has(k_import_d04_to_d09_allowed) ? 4 : 10;
    while (*p) {
        int number = 0;
        const char* end = nullptr;
        if (!c_scan_int(p, &number, &end) || end == p) {
            while (*p == ' ' || *p == '\t')
                ++p;
            if (*p)
                note_problem(c_format("%s: %s: \"%s\" is no D code number", location().GetString(),
                                      kind == 1 ? "POEX" : "POIN", p));
            return;
        }
        p = end;
        if (number == 0)
            continue;
        if (number < lowest || number > 99999) {
            note_problem(c_format("%s: %s: D%d is out of range", location().GetString(),
                                  kind == 1 ? "POEX" : "POIN", number));
            continue;
        }
        ReaderAperture a;
        a.shape = k_shape_fill;
        a.x = 1;
        a.y = kind;
        definition_dcode_ = number;
        DefineCurrentDCode(a);
        env_dcodes_.insert(number);
        sink_.mark_boundary_dcode(number);
    }
}

void GerberReader::QueueNextFile(const std::string& value) {
    // The name: quotes and '=' stripped, up to ';' or a quote.
    std::string name;
    for (char c : value) {
        if (c == ';')
            break;
        if (c == '"' || c == '\'') {
            if (!name.empty())
                break;
            continue;
        }
        if (c != '=')
            name += c;
    }
    name = trimmed(name);
    if (name.empty())
        return;
    CString path, why;
    if (!resolve_named_data_file(file_.path, CString(name.c_str()), path, &why)) {
        note_problem(
            c_format("%s: NEXT %s: %s", location().GetString(), name.c_str(), why.GetString()));
        report_error(25, "find", name.c_str());
        abort_read(-1);
    }
    const std::string canonical(path.GetString());
    if (std::find(include_chain_.begin(), include_chain_.end(), canonical) !=
            include_chain_.end() ||
        std::find(next_files_.begin(), next_files_.end(), canonical) != next_files_.end()) {
        note_problem(c_format("%s: NEXT %s: %s", location().GetString(), name.c_str(),
                              format_message(true, 128).GetString()));
        abort_read(128);
    }
    if (includes_.size() + next_files_.size() >= k_max_include_depth) {
        note_problem(c_format("%s: NEXT %s: files follow each other deeper than %d",
                              location().GetString(), name.c_str(), int(k_max_include_depth)));
        abort_read(128);
    }
    next_files_.push_back(canonical);
}

bool GerberReader::start_next_file() {
    if (next_files_.empty())
        return false;
    pending_include_ = next_files_.front().c_str();
    next_files_.erase(next_files_.begin());
    ++includes_opened_;
    enter_include();
    return true;
}

bool GerberReader::ReadEnvironmentComment(const std::string& text) {
    // "D<n>" then the shape code and its values, separated by ',' or blanks.
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', ' ');
    if (t.empty() || (t[0] != 'D' && t[0] != 'd'))
        return false;
    const char* p = t.c_str() + 1;
    int number = 0, shape = 0;
    const char* end = nullptr;
    if (!c_scan_int(p, &number, &end) || end == p)
        return false;
    const int lowest = options_.has(k_import_d04_to_d09_allowed) ? 4 : 10;
    if (number < lowest || number > 99999)
        return false;
    p = end;
    if (!c_scan_int(p, &shape, &end))
        return true; // no shape: nothing to define
    p = end;
    std::vector<double> values;
    while (values.size() < 8) {
        const char* after = nullptr;
        const double v = c_strtod(p, &after);
        if (after == p || !std::isfinite(v))
            break;
        values.push_back(v);
        p = after;
    }
    if (values.empty())
        return true;
    // Lengths are inches, or centimetres in a metric file.
    const double scale = g_db_units_per_mil * 1000.0 / (format_.metric() ? 2.54 : 1.0);
    auto length = [scale](double v) {
        const double d = std::round(v * scale);
        return int32_t(std::clamp(d, -2.0e9, 2.0e9));
    };
    ReaderAperture a;
    a.shape = shape;
    switch (shape) {
    case k_shape_circle:
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_obround_x:
        a.x = length(values[0]);
        a.y = values.size() > 1 ? length(values[1]) : 0;
        break;
    case k_shape_target:
        a.x = length(values[0]);
        a.y = values.size() > 1 ? int32_t(std::clamp(values[1], 0.0, 1e9)) : 0;
        break;
    case k_shape_diamond:
    case k_shape_octagon:
        a.x = length(values[0]);
        a.y = values.size() > 1 ? length(values[1]) : 0;
        break;
    case k_shape_fill:
        a.x = int32_t(std::clamp(values[0], -1e9, 1e9));
        break;
    case k_shape_drill:
        a.x = length(values[0]);
        a.tool = values.size() > 1 ? int32_t(std::clamp(values[1], 0.0, 5.0)) : 0;
        break;
    case k_shape_rounded_rect:
        a.x = length(values[0]);
        a.y = values.size() > 1 ? length(values[1]) : 0;
        break;
    default:
        // Thermals and the other shapes are not defined by a comment.
        note_problem(c_format("%s: D%d of shape %d is not defined by an environment comment",
                              location().GetString(), number, shape));
        return true;
    }
    if (a.x <= 0 && shape != k_shape_fill)
        return true;
    definition_dcode_ = number;
    DefineCurrentDCode(a);
    // Later "AD" statements of the file leave this definition alone.
    env_dcodes_.insert(number);
    return true;
}
