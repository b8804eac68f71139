// Environment information inside G04 comments: a parameter section between "PAR." and "EOP."
// (number format, image type, mirror, scales, film size, plotter addressing, the file to read
// next), single D-code definitions after "---BTIenv:" and the file a "NEXT" key names.
//
// Comment forms: a text that starts with '%' carries what stands up to the next '%' (the section
// lines "%PAR.%", "%KEY=VALUE%", "%EOP.%"); a text that starts with ':' carries a "---BTIenv:"
// definition right after the colon. Any other comment is skipped.

#include "database/APERTURE.h"
#include "database/job_file.h"
#include "database/plotter_resolution.h"
#include "foundation/TEXT_BLOCK_READER.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/c_number.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/outside_file_names.h"
#include "gerber_nc_import/reader_limits.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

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
        if (mda_.active) {
            ReadMdaText(inner);
            return;
        }
        if (starts_no_case(inner, "APR"))
            SetApertureUnit(inner);
        return;
    }
    end_par_section();
    if (text.size() > 11 && text[0] == ':' &&
        starts_no_case(std::string_view(text).substr(1), "---BTIenv:")) {
        ReadEnvironmentComment(text.substr(11));
        return;
    }
    // Attributes in the comment form that files written before extended attributes were common
    // carry ("G04 #@! TF.FileFunction,Copper,L1,Top*"): read as their "%TF...*%" statements.
    // The lexer passes over the '#' before the first significant character: "@!" is the mark.
    const size_t mark = starts_no_case(text, "#@!") ? 3 : starts_no_case(text, "@!") ? 2 : 0;
    if (mark > 0) {
        const std::string rest = trimmed(std::string_view(text).substr(mark));
        const CString statement(rest.c_str());
        if (starts_no_case(rest, "TF."))
            process_attribute(statement, 'F');
        else if (starts_no_case(rest, "TO."))
            process_attribute(statement, 'O');
        else if (starts_no_case(rest, "TD"))
            process_attribute(statement, 'D');
        return;
    }
    if (options_.comment_handler && !options_.comment_handler(text)) {
        // The handler reported the record; the file's reading ends.
        note_problem(c_format("%s: %s %s", location().GetString(),
                              format_message(true, 14).GetString(), text.c_str()));
        throw ParamAbort{-1};
    }
}

void GerberReader::end_par_section() {
    par_.active = false;
    // A block that is no comment ends the MDA definitions too.
    mda_.active = false;
    mda_.pending.clear();
}

// ---- MDA aperture definitions ----------------------------------------------------------------

namespace {

// The words and numbers of an MDA definition: three-letter words, signed integers; ',', blanks
// and the coordinate letters X and Y standing alone before a number separate them.
struct MDA_TOKENS {
    std::vector<std::string> items;
    size_t at = 0;

    explicit MDA_TOKENS(std::string_view text) {
        size_t i = 0;
        while (i < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (std::isalpha(c)) {
                size_t j = i;
                while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])))
                    ++j;
                const std::string word(text.substr(i, j - i));
                if (word != "X" && word != "Y" && word != "x" && word != "y")
                    items.push_back(word);
                i = j;
            } else if (std::isdigit(c) || c == '-' || c == '+') {
                size_t j = i + 1;
                while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                    ++j;
                items.emplace_back(text.substr(i, j - i));
                i = j;
            } else {
                ++i;
            }
        }
    }
    bool at_number() const {
        return at < items.size() &&
               (std::isdigit(static_cast<unsigned char>(items[at][0])) ||
                ((items[at][0] == '-' || items[at][0] == '+') && items[at].size() > 1));
    }
    bool at_word() const { return at < items.size() && !at_number(); }
};

} // namespace

void GerberReader::SetApertureUnit(const std::string& text) {
    // "APR" and, after a comma, the units per inch; nothing given is 1000 (mils).
    long per_inch = 1000;
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
        per_inch = std::strtol(text.c_str() + comma + 1, nullptr, 10);
        if (per_inch <= 0 || per_inch > 100000000) {
            note_problem(c_format("%s: APR: \"%s\" is no aperture unit; the definitions are not "
                                  "read",
                                  location().GetString(), text.c_str()));
            return;
        }
    }
    mda_.active = true;
    mda_.per_unit = db_units_per(k_unit_inch) / double(per_inch);
    mda_.pending.clear();
}

void GerberReader::ReadMdaText(const std::string& text) {
    // "EOA" ends the list of a file; "EOP" the one definition of a custom shape file.
    if (starts_no_case(text, "EOA") || starts_no_case(text, "EOP")) {
        if (!trimmed(mda_.pending).empty())
            mda_shape_error(mda_.pending);
        mda_.active = false;
        return;
    }
    mda_.pending += text;
    if (mda_.pending.size() > k_max_comment_text * 64)
        mda_shape_error(mda_.pending.substr(0, 60));
    for (size_t end; (end = mda_.pending.find('.')) != std::string::npos;) {
        const std::string definition = trimmed(std::string_view(mda_.pending).substr(0, end));
        mda_.pending.erase(0, end + 1);
        if (!definition.empty())
            ReadMdaDefinition(definition);
    }
}

void GerberReader::mda_shape_error(const std::string& text) {
    const std::string shown = text.substr(0, 60);
    note_problem(c_format("%s: %s", location().GetString(),
                          format_message(true, 24, shown.c_str()).GetString()));
    report_error(24, shown.c_str());
    mda_.active = false;
    mda_.pending.clear();
    abort_read(-1);
}

void GerberReader::ReadMdaDefinition(const std::string& text) {
    // "A<n>:" and the primitives.
    const size_t colon = text.find(':');
    if ((text[0] != 'A' && text[0] != 'a') || colon == std::string::npos || colon < 2 ||
        text.find_first_not_of("0123456789", 1) != colon)
        mda_shape_error(text);
    const long number = std::strtol(text.c_str() + 1, nullptr, 10);
    const int lowest = options_.has(k_import_d04_to_d09_allowed) ? 4 : 10;
    if (number < lowest || number > 99999)
        mda_shape_error(text);
    const double scale = mda_.per_unit;
    const auto length = [&](long long v) -> int32_t {
        const double d = double(v) * scale;
        if (std::fabs(d) > MAX_VALID_COORD)
            mda_shape_error(text);
        return int32_t(std::lround(d));
    };
    working_ = ReaderAperture{};
    definition_dcode_ = int32_t(number);
    const CString previous_name = definition_name_;
    definition_name_ = c_format("A%ld", number);
    size_t start = colon + 1;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view part = std::string_view(text).substr(start, end - start);
        start = end + 1;
        while (!part.empty() && (part.front() == ' ' || part.front() == ','))
            part.remove_prefix(1);
        if (part.empty())
            continue;
        uint8_t polarity = 1;
        if (part.front() == '+' || part.front() == '-') {
            polarity = part.front() == '+' ? 1 : 0;
            part.remove_prefix(1);
        }
        MDA_TOKENS t(part);
        if (!t.at_word())
            mda_shape_error(text);
        std::string word = t.items[t.at++];
        for (char& c : word)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        const auto need = [&]() -> long long {
            if (!t.at_number())
                mda_shape_error(text);
            return std::strtoll(t.items[t.at++].c_str(), nullptr, 10);
        };
        const auto point = [&]() {
            const int32_t x = length(need());
            return lPOINT(x, length(need()));
        };
        const auto optional_point = [&]() { return t.at_number() ? point() : lPOINT(0, 0); };
        ReaderPrimitive p;
        p.polarity = polarity;
        if (word == "CIR") {
            p.kind = k_prim_circle;
            p.size = length(need());
            p.p1 = optional_point();
            if (p.size > 0)
                add_primitive(p);
        } else if (word == "SQR" || word == "REC") {
            p.kind = k_prim_rect;
            p.size = length(need());
            p.size2 = word == "SQR" ? p.size : length(need());
            p.p1 = optional_point();
            if (p.size > 0 && p.size2 > 0)
                add_primitive(p);
        } else if (word == "LNE" || word == "REL") {
            p.kind = word == "LNE" ? k_prim_line_square : k_prim_line_round;
            p.size = length(need());
            p.p1 = optional_point();
            p.p2 = t.at_number() ? point() : p.p1;
            if (p.size <= 0)
                continue;
            if (p.p1 == p.p2) {
                // A round-ended line of no length is a circle; a square-ended one is nothing.
                if (p.kind == k_prim_line_round) {
                    p.kind = k_prim_circle;
                    add_primitive(p);
                }
                continue;
            }
            if (!AddLinePrimitive(p, mid_point(p.p1, p.p2), lPOINT(0, 0), 0.0))
                mda_shape_error(text);
        } else if (word == "DIA") {
            // The D code becomes a diamond of that size at once.
            ReaderAperture diamond;
            diamond.shape = k_shape_diamond;
            diamond.x = length(need());
            diamond.y = diamond.x;
            DefineCurrentDCode(diamond);
            working_ = ReaderAperture{};
            definition_name_ = previous_name;
            return;
        } else if (word == "POL") {
            // An outline from its first point: "STR" to a point, "CUR" through an angle (in
            // 1/3,600,000 degree, counter-clockwise when positive) about a centre. An outline
            // with curved edges keeps them as arcs; one of straight edges only is a plain
            // outline.
            p.kind = k_prim_outline;
            p.outline.push_back(point());
            lPOLY_COLLECTOR ring;
            ring.start(&p.outline.front());
            bool curved = false;
            lPOINT at = p.outline.front();
            while (t.at_word()) {
                std::string edge = t.items[t.at];
                for (char& c : edge)
                    c = char(std::toupper(static_cast<unsigned char>(c)));
                if (edge != "STR" && edge != "CUR")
                    break;
                ++t.at;
                if (edge == "STR") {
                    at = point();
                    p.outline.push_back(at);
                    ring.add_point(at);
                    continue;
                }
                const double sweep = double(need()) / 3600000.0;
                const lPOINT c = point();
                if (sweep == 0)
                    continue;
                const double r = std::hypot(double(at.x) - c.x, double(at.y) - c.y);
                const double a0 = std::atan2(double(at.y) - c.y, double(at.x) - c.x);
                const double total = std::clamp(sweep, -360.0, 360.0) * M_PI / 180.0;
                const double end_x = std::round(c.x + r * std::cos(a0 + total));
                const double end_y = std::round(c.y + r * std::sin(a0 + total));
                if (std::fabs(end_x) > MAX_VALID_COORD || std::fabs(end_y) > MAX_VALID_COORD)
                    mda_shape_error(text);
                const lPOINT end{int32_t(end_x), int32_t(end_y)};
                if (r >= 1) {
                    lARC arc;
                    arc.centre = c;
                    arc.start = at - c;
                    // A whole turn comes back to where it began.
                    arc.end = std::fabs(total) >= 2 * M_PI - 1e-12 ? arc.start : end - c;
                    try {
                        arc.complete(total > 0);
                    } catch (const std::exception&) {
                        mda_shape_error(text);
                    }
                    ring.add_arc(arc, total > 0 ? 1 : 0, true);
                    curved = true;
                }
                // The chords stand for the arc in the vertex count and in the straight form.
                const int n = std::max(1, int(std::ceil(std::fabs(total) / (M_PI / 90))));
                for (int k = 1; k <= n; ++k) {
                    const double a = a0 + total * k / n;
                    p.outline.push_back(k == n && std::fabs(total) < 2 * M_PI - 1e-12
                                            ? end
                                            : lPOINT(int32_t(std::lround(c.x + r * std::cos(a))),
                                                     int32_t(std::lround(c.y + r * std::sin(a)))));
                }
                at = p.outline.back();
            }
            if (p.outline.size() > 1 && p.outline.front() == p.outline.back())
                p.outline.pop_back();
            if (curved) {
                auto poly = std::make_shared<lPOLY>();
                if (ring.make_polygon(*poly)) {
                    p.kind = k_prim_polyset;
                    p.ring = std::move(poly);
                    add_primitive(std::move(p));
                }
            } else if (p.outline.size() >= 3) {
                add_primitive(std::move(p));
            }
        } else if (word == "ARC" || word == "REA") {
            // Width, the angle (0 or none: a full circle), the centre and the start point.
            const int32_t width = length(need());
            long long angle = 0;
            if (t.items.size() - t.at == 5)
                angle = need();
            const lPOINT c = point(), s = point();
            const double r = std::hypot(double(s.x) - c.x, double(s.y) - c.y);
            if (width <= 0 || r <= 0)
                continue;
            if (angle == 0 || std::llabs(angle) >= 1296000000LL) {
                p.kind = k_prim_ring;
                p.size = int32_t(std::lround(2 * r + width));
                p.size2 = width;
                p.p1 = c;
                add_primitive(p);
                continue;
            }
            const double sweep = double(angle) / 3600000.0 * M_PI / 180.0;
            const double a0 = std::atan2(double(s.y) - c.y, double(s.x) - c.x);
            p.kind = word == "ARC" ? k_prim_arc : k_prim_arc2;
            p.size = width;
            p.arc.centre = c;
            p.arc.start = {s.x - c.x, s.y - c.y};
            p.arc.end = {int32_t(std::lround(r * std::cos(a0 + sweep))),
                         int32_t(std::lround(r * std::sin(a0 + sweep)))};
            try {
                p.arc.complete(sweep > 0);
            } catch (const std::exception&) {
                mda_shape_error(text);
            }
            add_primitive(p);
        } else {
            mda_shape_error(text);
        }
    }
    FinishCustomAperture();
    definition_name_ = previous_name;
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
        // The plotter's addressing: eighth, half or quarter steps of a mil; other values leave
        // the job's resolution.
        if (const uint8_t stored = plotter_resolution_from_mda(first))
            g_job_setup.plotter_resolution = stored;
    } else if (k == "MRGE") {
        // The layer's scratch state: the second file of a merged paint and scratch pair goes to
        // a layer of its own above the first.
        sink_->set_layer_scratch(first == 'S');
    } else if (k == "SUBF") {
        DefineSubfigure(value);
    }
}

void GerberReader::DefineSubfigure(const std::string& value) {
    // "=<D code>,<sub-file number>," and the sub-file's name in quotes ('=' in front of a
    // relative name; the comma before the name may be left out).
    const char* p = value.c_str();
    while (*p == '=' || *p == ' ')
        ++p;
    int number = 0, sub_file = 0;
    const char* end = nullptr;
    const int lowest = options_.has(k_import_d04_to_d09_allowed) ? 4 : 10;
    bool ok = c_scan_int(p, &number, &end) && *end == ',' && c_scan_int(end + 1, &sub_file, &end) &&
              number >= lowest && number <= 99999 && sub_file >= 0 && sub_file <= 255;
    std::string name;
    if (ok) {
        p = end;
        while (*p == ',' || *p == ' ' || *p == '=')
            ++p;
        for (; *p && *p != ';'; ++p)
            if (*p != '"' && *p != '\'')
                name += *p;
        name = trimmed(name);
        ok = !name.empty();
    }
    if (!ok) {
        note_problem(c_format("%s: SUBF: \"%s\" names no D code, sub-file number and file",
                              location().GetString(), value.c_str()));
        return;
    }
    // The plotter draws the D code from the sub-file: here it is a placeholder custom aperture
    // of a tenth of an inch that carries the sub-file's number and name.
    ReaderAperture a;
    a.shape = k_shape_named_custom;
    a.x = int32_t(std::lround(db_units_per(k_unit_inch) / 10.0));
    a.name = CString(name.substr(0, 30).c_str());
    a.sub_file = sub_file;
    definition_dcode_ = number;
    DefineCurrentDCode(a);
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
        sink_->mark_boundary_dcode(number);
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
