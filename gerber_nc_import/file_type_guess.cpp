#include "gerber_nc_import/file_type_guess.h"

#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/NCImport.h"
#include "gerber_nc_import/file_kind.h"
#include "gerber_nc_import/nc_format_guess.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Calls `take` with each nonblank line of the text, trimmed of blanks at both ends, until it
// returns false.
template <class Take> void for_each_nonblank_line(const std::string& text, Take take) {
    size_t pos = 0;
    while (pos < text.size()) {
        // The line's end found by a plain loop: find_first_of asks memchr of its two characters
        // once for every character of the file.
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        line.remove_prefix(first);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (!take(line))
            return;
    }
}

std::vector<std::string_view> nonblank_lines(const std::string& text, size_t most) {
    std::vector<std::string_view> lines;
    if (most == 0)
        return lines;
    for_each_nonblank_line(text, [&](std::string_view line) {
        lines.push_back(line);
        return lines.size() < most;
    });
    return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)prefix[i]))
            return false;
    return true;
}

// Binary data: a NUL byte, or more than one in 32 bytes a control character that text files do
// not hold, in the first 4 KiB.
bool has_binary_bytes(const std::string& head) {
    const size_t n = std::min<size_t>(head.size(), 4096);
    size_t control = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = (unsigned char)head[i];
        if (c == 0)
            return true;
        if (c < 32 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1a)
            ++control;
    }
    return control * 32 > n;
}

// One coordinate field of `digits` characters (sign, digits, maybe a point) in file units,
// written in the format of `info`. A scan reads thousands of them: a field of digits alone is
// counted in an integer (exact, as the text read as a number would be) and divided by the power
// of ten the scan worked out once; a longer one, or one with a point, is read as text.
double coordinate_value(std::string_view digits, const IMPORT_FILE_INFO& info, double divisor) {
    bool negative = false;
    std::string_view body = digits;
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    const size_t total = info.integer_digits + info.decimal_digits;
    // Gerber: zero handling 0 means trailing zeros omitted (else leading); NC: zero mode 0 means
    // trailing zeros omitted, the others count the point from the right.
    const size_t padding = info.zero_handling == 0 && body.size() < total ? total - body.size() : 0;
    if (digits.find('.') == std::string_view::npos && body.size() + padding <= 15) {
        uint64_t count = 0;
        for (const char c : body)
            count = count * 10 + uint64_t(c - '0');
        for (size_t i = 0; i < padding; ++i)
            count *= 10;
        const double value = double(count) / divisor;
        return negative ? -value : value;
    }
    std::string text(digits);
    if (text.find('.') != std::string::npos)
        return std::strtod(text.c_str(), nullptr);
    text.assign(body);
    text.append(padding, '0');
    double value = text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
    value /= divisor;
    return negative ? -value : value;
}

// The extent of the X and Y fields of the blocks `take` accepts.
template <class Take> void scan_extent(const std::string& head, IMPORT_FILE_INFO& info, Take take) {
    bool any_x = false, any_y = false;
    const double divisor = std::pow(10.0, double(info.decimal_digits));
    // Line by line as the text is walked: a list of a whole file's lines would be made, first
    // touched and given back for one look at each.
    for_each_nonblank_line(head, [&](std::string_view line) {
        if (!take(line))
            return true;
        for (size_t i = 0; i < line.size(); ++i) {
            const char axis = line[i];
            if (axis != 'X' && axis != 'Y')
                continue;
            size_t end = i + 1;
            if (end < line.size() && (line[end] == '-' || line[end] == '+'))
                ++end;
            while (end < line.size() &&
                   (std::isdigit((unsigned char)line[end]) || line[end] == '.'))
                ++end;
            if (end == i + 1)
                continue;
            const double v = coordinate_value(line.substr(i + 1, end - i - 1), info, divisor);
            if (!std::isfinite(v))
                continue;
            if (axis == 'X') {
                info.x_min = any_x ? std::min(info.x_min, v) : v;
                info.x_max = any_x ? std::max(info.x_max, v) : v;
                any_x = true;
            } else {
                info.y_min = any_y ? std::min(info.y_min, v) : v;
                info.y_max = any_y ? std::max(info.y_max, v) : v;
                any_y = true;
            }
            i = end - 1;
        }
        return true;
    });
    info.extent_valid = any_x && any_y && info.absolute;
    const double near = k_far_away_inches * (info.inches ? 1.0 : 25.4);
    auto far_axis = [near](double lo, double hi) { return lo > near || hi < -near; };
    info.far_away =
        info.extent_valid && (far_axis(info.x_min, info.x_max) || far_axis(info.y_min, info.y_max));
}

// "%FSLAX24Y24*%": zeros, absolute or incremental and digits.
void read_gerber_format(const std::string& head, size_t fs, IMPORT_FILE_INFO& info) {
    size_t i = fs + 3;
    for (; i < head.size() && head[i] != '*' && head[i] != '%'; ++i) {
        const char c = head[i];
        if (c == 'L' || c == 'D')
            info.zero_handling = 1;
        else if (c == 'T')
            info.zero_handling = 0;
        else if (c == 'A')
            info.absolute = true;
        else if (c == 'I')
            info.absolute = false;
        else if (c == 'X' && i + 2 < head.size() && std::isdigit((unsigned char)head[i + 1]) &&
                 std::isdigit((unsigned char)head[i + 2])) {
            info.integer_digits = uint32_t(head[i + 1] - '0');
            info.decimal_digits = uint32_t(head[i + 2] - '0');
        }
    }
    const size_t mo = head.find("%MO");
    if (mo != std::string::npos)
        info.inches = head.compare(mo + 3, 2, "MM") != 0;
    else if (head.find("G71") != std::string::npos)
        info.inches = false;
    info.full_circle_arcs = head.find("G75") != std::string::npos;
}

bool gerber_data_block(std::string_view line) {
    return !line.empty() && line.front() != '%' && !starts_with(line, "G04") &&
           line.find('*') != std::string_view::npos;
}

// The most digits of an X or Y field of the text's data blocks.
size_t longest_coordinate(const std::string& head) {
    size_t longest = 0;
    for (size_t i = 0; i < head.size(); ++i) {
        if (head[i] != 'X' && head[i] != 'Y')
            continue;
        size_t end = i + 1;
        if (end < head.size() && (head[end] == '-' || head[end] == '+'))
            ++end;
        const size_t first = end;
        while (end < head.size() && std::isdigit((unsigned char)head[end]))
            ++end;
        longest = std::max(longest, end - first);
        i = end - 1;
    }
    return longest;
}

// RS-274D: most lines are blocks ending in "*", some of them draw or flash with a D code.
bool looks_like_gerber_d(const std::vector<std::string_view>& lines) {
    int blocks = 0, operations = 0;
    for (std::string_view line : lines) {
        if (line.back() != '*')
            continue;
        const char c = line.front();
        if (c != 'G' && c != 'D' && c != 'X' && c != 'Y' && c != 'M' && c != 'I' && c != 'J')
            continue;
        ++blocks;
        const size_t d = line.find('D');
        if (d != std::string_view::npos && (line.front() == 'X' || line.front() == 'Y'))
            ++operations;
    }
    return blocks >= 3 && operations >= 1 && blocks * 10 >= int(lines.size()) * 8;
}

bool is_shape_word(std::string_view word) {
    static const char* const k_shapes[] = {
        "round",     "rounded",     "circle", "circular", "square",  "rect",
        "rectangle", "rectangular", "oval",   "obround",  "octagon", "octagonal",
        "thermal",   "donut",       "target", "diamond",  "polygon"};
    for (const char* shape : k_shapes)
        if (word.size() == std::strlen(shape) && starts_with_no_case(word, shape))
            return true;
    return false;
}

// A line of an aperture table: a D code or number followed, within its next three fields, by
// a shape word ("D10 ROUNDED 13,000 ...", "10  4  0  round ...").
bool aperture_table_line(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (pos < line.size() && fields.size() < 5) {
        const size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = line.size();
        fields.push_back(line.substr(start, end - start));
        pos = end;
    }
    if (fields.size() < 2)
        return false;
    std::string_view code = fields[0];
    if (!code.empty() && (code[0] == 'D' || code[0] == 'd'))
        code.remove_prefix(1);
    if (code.empty() || !std::all_of(code.begin(), code.end(),
                                     [](char c) { return std::isdigit((unsigned char)c); }))
        return false;
    for (size_t i = 1; i < fields.size() && i <= 3; ++i)
        if (is_shape_word(fields[i]))
            return true;
    return false;
}

bool looks_like_ipc356(const std::vector<std::string_view>& lines) {
    for (std::string_view line : lines)
        if (starts_with(line, "P  JOB") || starts_with(line, "P  UNITS") ||
            starts_with(line, "P  CODE"))
            return true;
    return false;
}

// A DXF drawing opens with its first section ("0", "SECTION"); comment pairs (group 999, as
// dxflib and many other writers put their banner first) may come before it.
bool looks_like_dxf(const std::vector<std::string_view>& lines) {
    size_t i = 0;
    while (i + 1 < lines.size() && lines[i] == "999")
        i += 2;
    return i + 1 < lines.size() && lines[i] == "0" && lines[i + 1] == "SECTION";
}

// HP-GL: the first line opens with an instruction plots begin with (after the escape sequences
// of HP-GL/2 printers and blanks), its parameters or terminator right after it, and holds a ';'.
// Plots need not begin with IN.
bool looks_like_hpgl(std::string_view first) {
    size_t i = 0;
    while (i < first.size()) {
        const char c = first[i];
        if (c == 27) {
            // An escape sequence: ESC, then up to the first capital letter ("ESC%-1B", "ESCE").
            ++i;
            while (i < first.size() && !(first[i] >= 'A' && first[i] <= 'Z'))
                ++i;
            ++i;
        } else if (c == ' ' || c == '\t' || c == ';') {
            ++i;
        } else {
            break;
        }
    }
    const std::string_view rest = first.substr(std::min(i, first.size()));
    if (rest.size() < 3 || rest.find(';') == std::string_view::npos)
        return false;
    static constexpr std::string_view k_openers[] = {"IN", "DF", "SP", "PU", "PD", "PA", "PR",
                                                     "IP", "SC", "PS", "BP", "RO", "PW", "PT",
                                                     "VS", "WU", "LT", "CO", "PG"};
    const std::string_view name = rest.substr(0, 2);
    if (std::find(std::begin(k_openers), std::end(k_openers), name) == std::end(k_openers))
        return false;
    const char after = rest[2];
    return after == ';' || after == ',' || after == '-' || after == '+' || after == '.' ||
           after == ' ' || std::isdigit(static_cast<unsigned char>(after));
}

// An HP-GL/2 plot wrapped for a printer: a job-language header that switches the printer to
// HP-GL/2 ("@PJL ENTER LANGUAGE=HPGL2").
bool printer_job_of_hpgl(std::string_view head) {
    const size_t at = head.find("@PJL ENTER LANGUAGE");
    if (at == std::string_view::npos)
        return false;
    size_t i = at + 19;
    while (i < head.size() && (head[i] == ' ' || head[i] == '='))
        ++i;
    return head.substr(i, 5) == "HPGL2";
}

bool nc_data_line(std::string_view line) {
    return line.front() != ';' && line.front() != '(' && line.front() != '%';
}

void fill_nc_format(const std::string& head, IMPORT_FILE_INFO& info) {
    const NcFormatGuess guess = guess_nc_number_format(head, NC_IMPORT_OPTIONS{});
    info.zero_handling = uint32_t(guess.zero_mode);
    info.integer_digits = uint32_t(guess.integer_digits);
    info.decimal_digits = uint32_t(guess.decimal_digits);
    info.inches = !guess.metric;
    info.blocks_end_with_star = false;
    info.keep_format = guess.certain();
    scan_extent(head, info, nc_data_line);
}

} // namespace

const char* guessed_type_name(uint32_t type) {
    switch (type) {
    case k_guess_aperture_list_gap:
        return "a GAPFile aperture list";
    case k_guess_aperture_list:
        return "an aperture list";
    case k_guess_hpgl:
        return "HPGL";
    case k_guess_gerber_x:
        return "extended Gerber (RS-274X)";
    case k_guess_nc_excellon:
        return "an Excellon drill or rout program";
    case k_guess_nc_wessel:
        return "a Wessel drill program";
    case k_guess_nc_sieb_meyer:
        return "a Sieb & Meyer drill program";
    case k_guess_gerber_d:
        return "RS-274D Gerber";
    case k_guess_zip:
        return "a zip archive";
    case k_guess_dxf:
        return "DXF";
    case k_guess_netlist:
        return "an IPC-D-356 netlist";
    case k_guess_bitmap:
        return "a bitmap";
    case k_guess_ipc2581:
        return "IPC-2581";
    case k_guess_dpf:
        return "Barco DPF";
    case k_guess_gerber_job:
        return "a Gerber job file";
    default:
        return "unknown";
    }
}

bool guess_file_type_of_text(const std::string& head, const char* name, IMPORT_FILE_INFO& info) {
    if (head.empty())
        return false;
    auto recognised = [&](uint32_t type) {
        info.type = type;
        return true;
    };
    if (starts_with(head, "PK\x03\x04"))
        return recognised(k_guess_zip);
    if (starts_with(head, "BM") || starts_with(head, std::string_view("II*\0", 4)) ||
        starts_with(head, std::string_view("MM\0*", 4)))
        return recognised(k_guess_bitmap);
    if (has_binary_bytes(head))
        return false;

    const size_t fs = head.find("%FS");
    if (fs != std::string::npos) {
        read_gerber_format(head, fs, info);
        info.keep_format = true;
        scan_extent(head, info, gerber_data_block);
        return recognised(k_guess_gerber_x);
    }
    const std::vector<std::string_view> lines = nonblank_lines(head, 400);
    if (lines.empty())
        return false;
    // A DPF file says so on its first line; its move statements ("M48.1,2") must not be taken
    // for NC codes.
    if (const std::string_view top = lines.front();
        top.substr(0, 2) == "U=" &&
        (top.substr(2, 4) == "INCH" || top.substr(2, 3) == "MIL" || top.substr(2, 2) == "MM"))
        return recognised(k_guess_dpf);
    switch (nc_guess_dialect(head)) {
    case 6:
        fill_nc_format(head, info);
        return recognised(k_guess_nc_excellon);
    case 7:
        fill_nc_format(head, info);
        return recognised(k_guess_nc_wessel);
    case 8:
        fill_nc_format(head, info);
        return recognised(k_guess_nc_sieb_meyer);
    default:
        break;
    }
    if (head.find("M48") != std::string::npos) {
        fill_nc_format(head, info);
        return recognised(k_guess_nc_excellon);
    }
    const std::string_view first = lines.front();
    if (first.front() == '{' && head.find("\"Header\"") != std::string::npos &&
        (head.find("\"GenerationSoftware\"") != std::string::npos ||
         head.find("\"FilesAttributes\"") != std::string::npos))
        return recognised(k_guess_gerber_job);
    if (head.find("<IPC-2581") != std::string::npos)
        return recognised(k_guess_ipc2581);
    if (looks_like_dxf(lines))
        return recognised(k_guess_dxf);
    for (size_t i = 0; i < lines.size() && i < 3; ++i)
        if (lines[i].find("GAPFile") != std::string_view::npos)
            return recognised(k_guess_aperture_list_gap);
    if (looks_like_ipc356(lines))
        return recognised(k_guess_netlist);
    if (looks_like_hpgl(first) || printer_job_of_hpgl(head))
        return recognised(k_guess_hpgl);
    if (looks_like_gerber_d(lines)) {
        info.keep_format = false;
        // The file states no format: coordinates of at most four digits are read as thousandths
        // (2.3), longer ones in the common 2.4.
        if (longest_coordinate(head) <= 4)
            info.decimal_digits = 3;
        scan_extent(head, info, gerber_data_block);
        return recognised(k_guess_gerber_d);
    }
    if (std::count_if(lines.begin(), lines.end(), aperture_table_line) >= 3)
        return recognised(k_guess_aperture_list);
    // An NC program without a header: only its name tells.
    if (name && has_drill_extension(name)) {
        fill_nc_format(head, info);
        return recognised(k_guess_nc_excellon);
    }
    return false;
}

bool GuessFileType(IMPORT_FILE_INFO& info) {
    return guess_file_type_of_text(file_head_bytes(info.name), info.name.GetString(), info);
}

void apply_guessed_gerber_format(IMPORT_OPTIONS& options, const IMPORT_FILE_INFO& info) {
    GERBER_FORMAT& f = options.format;
    f.integer_digits = uint8_t(std::min<uint32_t>(info.integer_digits, 9));
    f.decimal_digits = uint8_t(std::min<uint32_t>(info.decimal_digits, 9));
    f.set_flag(k_format_leading_zeros_omitted, info.zero_handling != 0);
    f.set_flag(k_format_absolute, info.absolute);
    f.set_flag(k_format_metric, !info.inches);
    f.set_flag(k_format_360_arcs, info.full_circle_arcs);
    // Blocks ended by line ends are told by the file, unless the user chose them explicitly.
    if (options.end_of_block != 1)
        options.end_of_block = info.blocks_end_with_star ? 0 : 1;
    // The file's own format statements keep their effect (the keep-format flag stays clear):
    // the guess saw only the first ones, a file may change its format further on.
}

bool apply_guessed_nc_format(NC_IMPORT_OPTIONS& options, const IMPORT_FILE_INFO& info) {
    switch (info.type) {
    case k_guess_nc_wessel:
        options.language = k_nc_language_wessel;
        break;
    case k_guess_nc_sieb_meyer:
        options.language = k_nc_language_sieb_meyer;
        break;
    default:
        options.language = k_nc_language_excellon;
        break;
    }
    options.format.integer_digits = uint8_t(std::min<uint32_t>(info.integer_digits, 9));
    options.format.decimal_digits = uint8_t(std::min<uint32_t>(info.decimal_digits, 9));
    options.format.set_flag(k_format_absolute, info.absolute);
    options.format.set_flag(k_format_metric, !info.inches);
    const uint32_t zero = info.zero_handling;
    set_nc_zero_mode(options, zero == 0 || zero == 2 || zero == 3 ? int(zero) : 1);
    return info.keep_format;
}
