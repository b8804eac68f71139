#include "gerber_nc_import/nc_format_guess.h"

#include "gerber_nc_import/NCImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Holes farther out than this from the origin belong to no board: a format that puts them there
// is the wrong one.
constexpr double k_largest_board_inch = 40.0;
// Longer digit runs are no coordinates of a real program; they are not taken as evidence.
constexpr size_t k_longest_run = 12;
// Median tool sizes at or below this are inches, at or above the next millimetres.
constexpr double k_inch_sizes_below = 0.15;
constexpr double k_mm_sizes_above = 0.3;

bool starts(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

struct Evidence {
    int coordinates = 0;
    int with_point = 0;
    int runs = 0; // coordinates without a point and not all zeros
    int leading_zero = 0;
    int trailing_zero = 0;
    size_t shortest = SIZE_MAX, longest = 0;
    double largest_integer = 0;  // the largest run read as a whole number
    double largest_fraction = 0; // the largest run read as a fraction ("0.<run>")
    std::vector<double> tool_sizes;
    int units = 0; // the first units the file states: 1 inch, 2 millimetres
    NC_UNITS_FORMAT stated;

    void coordinate(const std::string& run) {
        ++coordinates;
        if (run.find('.') != std::string::npos) {
            ++with_point;
            return;
        }
        if (run.find_first_not_of('0') == std::string::npos || run.size() > k_longest_run)
            return;
        ++runs;
        if (run.size() > 1 && run.front() == '0')
            ++leading_zero;
        if (run.size() > 1 && run.back() == '0')
            ++trailing_zero;
        shortest = std::min(shortest, run.size());
        longest = std::max(longest, run.size());
        double v = 0;
        for (char c : run)
            v = v * 10 + (c - '0');
        largest_integer = std::max(largest_integer, v);
        largest_fraction = std::max(largest_fraction, v / std::pow(10.0, double(run.size())));
    }

    void statement(const NC_UNITS_FORMAT& f) {
        if (f.units && !units)
            units = f.units;
        if (f.zeros)
            stated.zeros = f.zeros;
        if (f.integer_digits >= 0 && f.decimal_digits >= 0) {
            stated.integer_digits = f.integer_digits;
            stated.decimal_digits = f.decimal_digits;
        }
    }
};

// The size after the "C" of a tool line, when it is written with a decimal point.
void tool_size(const std::string& line, Evidence& e) {
    size_t c = line.find('C');
    if (c == std::string::npos)
        return;
    ++c;
    size_t end = c;
    while (end < line.size() && (is_digit(line[end]) || line[end] == '.'))
        ++end;
    const std::string number = line.substr(c, end - c);
    if (number.find('.') == std::string::npos)
        return;
    double v = 0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), v);
    if (r.ec == std::errc() && v > 0 && std::isfinite(v))
        e.tool_sizes.push_back(v);
}

// The X and Y fields of a body block, read as the reader reads them: the letter, blanks, a sign,
// then digits and points.
void coordinates(const std::string& line, Evidence& e) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != 'X' && line[i] != 'Y')
            continue;
        size_t j = i + 1;
        while (j < line.size() && line[j] == ' ')
            ++j;
        if (j < line.size() && (line[j] == '+' || line[j] == '-'))
            ++j;
        const size_t start = j;
        while (j < line.size() && (is_digit(line[j]) || line[j] == '.'))
            ++j;
        if (j > start && line.find_first_of("0123456789", start) < j)
            e.coordinate(line.substr(start, j - start));
        i = j - 1;
    }
}

void comment(const std::string& line, Evidence& e) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ';' || line[i] == ' '))
        ++i;
    const CString text(line.c_str() + i);
    // Attributes, hole sizes and plating comments are read as such, never as a format.
    if (text.Find("#@!") >= 0 || text.Find("Holesize") >= 0 || text.Find("TYPE=") >= 0)
        return;
    e.statement(ParseFileFormatComment(text));
}

Evidence gather(const std::string& text) {
    Evidence e;
    bool header = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        std::replace(line.begin(), line.end(), '\t', ' ');
        line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
        if (line.empty())
            continue;
        if (line[0] == ';') {
            comment(line, e);
            continue;
        }
        if (starts(line, "INCH") || starts(line, "METRIC")) {
            e.statement(ParseNcUnitsFormat(CString(line.c_str())));
            continue;
        }
        if (starts(line, "M71") || starts(line, "M72")) {
            NC_UNITS_FORMAT f;
            f.units = line[2] == '1' ? 2 : 1;
            e.statement(f);
            continue;
        }
        if (starts(line, "M48")) {
            header = true;
            continue;
        }
        if (header) {
            if (line[0] == '%' || starts(line, "M95")) {
                header = false;
                continue;
            }
            // A G code ends a header that lacks its "%": the program has begun.
            if (line[0] != 'G') {
                if (line[0] == 'T')
                    tool_size(line, e);
                continue;
            }
            header = false;
        }
        if (starts(line, "G70") || starts(line, "G71")) {
            NC_UNITS_FORMAT f;
            f.units = line[2] == '1' ? 2 : 1;
            e.statement(f);
        }
        if (line[0] == '%' || starts(line, "M97") || starts(line, "M98"))
            continue; // a rewind, or canned text whose letters are no fields
        if (line[0] == 'T') {
            tool_size(line, e);
            continue;
        }
        coordinates(line.substr(0, line.find(';')), e);
    }
    return e;
}

void add_doubt(NcFormatGuess& g, const char* clause) {
    if (!g.doubt.IsEmpty())
        g.doubt += " and ";
    g.doubt += clause;
}

double inches(double v, bool metric) {
    return metric ? v / 25.4 : v;
}

// The farthest coordinate in inches with leading zeros omitted (or all digits written) and
// `decimals` decimal digits.
double reach_leading_omitted(const Evidence& e, bool metric, int decimals) {
    return inches(e.largest_integer / std::pow(10.0, decimals), metric);
}

// The same with trailing zeros omitted and `integer` integer digits.
double reach_trailing_omitted(const Evidence& e, bool metric, int integer) {
    return inches(e.largest_fraction * std::pow(10.0, integer), metric);
}

void choose_zero_mode(const Evidence& e, bool metric, int fallback_mode, NcFormatGuess& g) {
    if (e.runs == 0) {
        // Decimal points, or only zeros: the zero handling changes nothing.
        g.zero_mode = e.with_point > 0 ? 3 : fallback_mode;
        return;
    }
    if (e.leading_zero > 0 && e.trailing_zero > 0) {
        if (e.shortest == e.longest) {
            g.zero_mode = 2;
            return;
        }
        g.zero_mode = e.leading_zero > e.trailing_zero ? 0 : 1;
        add_doubt(g, "its coordinates keep leading zeros in some places and trailing zeros in "
                     "others");
        return;
    }
    if (e.leading_zero > 0) {
        g.zero_mode = 0;
        return;
    }
    if (e.trailing_zero > 0) {
        // Trailing zeros written: leading ones are omitted, also when all coordinates happen to
        // have the same length (every hole beyond the first inch of a 2.4 file).
        g.zero_mode = 1;
        return;
    }
    // No zero at either end of any coordinate: only the size of the board can tell.
    const bool leading_fits =
        reach_leading_omitted(e, metric, metric ? 3 : 4) <= k_largest_board_inch;
    const bool trailing_fits =
        reach_trailing_omitted(e, metric, metric ? 3 : 2) <= k_largest_board_inch;
    if (leading_fits != trailing_fits)
        g.zero_mode = leading_fits ? 1 : 0;
    else
        g.zero_mode = fallback_mode == 1 || fallback_mode == 0 ? fallback_mode : 1;
    add_doubt(g, "its coordinates show no zeros that tell which ones are omitted");
}

void choose_digits(const Evidence& e, const NC_IMPORT_OPTIONS& fallback, NcFormatGuess& g) {
    if (g.digits_stated) {
        g.integer_digits = e.stated.integer_digits;
        g.decimal_digits = e.stated.decimal_digits;
        return;
    }
    const int usual_integer = g.metric ? 3 : 2;
    const int usual_decimals = g.metric ? 3 : 4;
    const int longest = int(e.longest == SIZE_MAX ? 0 : e.longest);
    switch (g.zero_mode) {
    case 0: {
        // Only the integer digits place a coordinate; longer runs need more decimals.
        int integer = usual_integer;
        while (integer > 1 && reach_trailing_omitted(e, g.metric, integer) > k_largest_board_inch)
            --integer;
        if (integer != usual_integer)
            add_doubt(g, "its coordinates are too long for the usual integer digits");
        g.integer_digits = integer;
        g.decimal_digits = std::max(usual_decimals, longest - integer);
        break;
    }
    case 1: {
        // Only the decimal digits place a coordinate; the integer digits follow the longest run.
        int decimals = usual_decimals;
        while (decimals < usual_decimals + 2 &&
               reach_leading_omitted(e, g.metric, decimals) > k_largest_board_inch)
            ++decimals;
        if (decimals != usual_decimals)
            add_doubt(g, "its coordinates are too long for the usual decimal digits");
        g.decimal_digits = decimals;
        g.integer_digits = std::max(usual_integer, longest - decimals);
        break;
    }
    case 2:
        g.integer_digits = usual_integer;
        g.decimal_digits = std::max(0, longest - usual_integer);
        if (g.decimal_digits < 2)
            add_doubt(g, "its coordinates are too short for the usual formats");
        break;
    default:
        g.integer_digits = fallback.format.integer_digits;
        g.decimal_digits = fallback.format.decimal_digits;
        break;
    }
    // The reader takes at most nine of each.
    g.integer_digits = std::clamp(g.integer_digits, 0, 9);
    g.decimal_digits = std::clamp(g.decimal_digits, 0, 9);
}

} // namespace

NcFormatGuess guess_nc_number_format(const std::string& text, const NC_IMPORT_OPTIONS& fallback) {
    const Evidence e = gather(text);
    NcFormatGuess g;
    g.coordinates = e.coordinates;
    g.units_stated = e.units != 0;
    g.zeros_stated = e.stated.zeros != 0;
    g.digits_stated = e.stated.integer_digits >= 0;

    // Units first: the usual digits depend on them.
    if (g.units_stated) {
        g.metric = e.units == 2;
    } else if (!e.tool_sizes.empty()) {
        std::vector<double> sizes = e.tool_sizes;
        std::nth_element(sizes.begin(), sizes.begin() + long(sizes.size() / 2), sizes.end());
        const double median = sizes[sizes.size() / 2];
        g.metric = median > (k_inch_sizes_below + k_mm_sizes_above) / 2;
        if (median > k_inch_sizes_below && median < k_mm_sizes_above)
            add_doubt(g, "its units cannot be told from its tool sizes");
    } else {
        g.metric = fallback.format.metric();
        if (e.runs > 0 || e.with_point > 0)
            add_doubt(g, "it states no units and has no tool sizes to tell them by");
    }

    if (g.zeros_stated)
        g.zero_mode = e.stated.zeros == 1 ? 1 : 0;
    else
        choose_zero_mode(e, g.metric, nc_zero_mode(fallback), g);
    choose_digits(e, fallback, g);
    return g;
}

void apply_nc_format_guess(const NcFormatGuess& guess, NC_IMPORT_OPTIONS& options) {
    set_nc_zero_mode(options, guess.zero_mode);
    // Stated units hold from the start: tool sizes in a header that precedes the statement are
    // in the file's units too.
    options.format.set_flag(k_format_metric, guess.metric);
    if (!guess.digits_stated) {
        options.format.integer_digits = uint8_t(guess.integer_digits);
        options.format.decimal_digits = uint8_t(guess.decimal_digits);
    }
}

CString describe_nc_format_guess(const NcFormatGuess& guess) {
    const char* unit = guess.metric ? "mm" : "inch";
    CString text;
    if (guess.zero_mode == 3) {
        text.Format("%s, decimal point", unit);
        return text;
    }
    static const char* const k_zeros[] = {"trailing zeros omitted", "leading zeros omitted",
                                          "all digits written"};
    text.Format("%s %d.%d, %s", unit, guess.integer_digits, guess.decimal_digits,
                k_zeros[std::clamp(guess.zero_mode, 0, 2)]);
    return text;
}
