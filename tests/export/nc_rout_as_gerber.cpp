/*
 * Reads the program line by line into two texts: aperture definitions go to one stream and draws
 * to another, joined at the end, so each definition stands before its use even when a tool first
 * turns up midway. Unit, mode, tool and position carry over from line to line. Within a line the M
 * codes are read first, then G, then T, then the coordinates, since each step can change how the
 * next is taken. The first line that is not understood ends the run, and the draws gathered so far
 * are dropped.
 */
#include "nc_rout_as_gerber.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

// A letter that comes twice in a line keeps its last number; only G and M codes may pile up.
struct Words {
    std::map<char, std::string> values; // letter -> the number text after it
    std::string g, m;                   // every G and M code of the line, comma-separated
};

// Splits "X-0100Y2.5" into X "-0100" and Y "2.5". A letter without a number, or anything else
// where a letter is due, gives false and may leave `w` partly filled.
bool split_words(const std::string& line, Words& w) {
    size_t i = 0;
    while (i < line.size()) {
        const char letter = char(std::toupper((unsigned char)line[i++]));
        if (!std::isalpha((unsigned char)letter))
            return false;
        size_t j = i;
        while (j < line.size() && (std::isdigit((unsigned char)line[j]) || line[j] == '.' ||
                                   line[j] == '-' || line[j] == '+'))
            ++j;
        const std::string number = line.substr(i, j - i);
        if (number.empty())
            return false;
        if (letter == 'G')
            w.g += number + ",";
        else if (letter == 'M')
            w.m += number + ",";
        else
            w.values[letter] = number;
        i = j;
    }
    return true;
}

} // namespace

std::string nc_rout_as_gerber(const std::string& program, std::string& problem) {
    std::istringstream in(program);
    std::string raw;
    bool header = false, metric = false;
    std::map<int, double> sizes;      // tool -> diameter in the header's units
    // Kept per tool, because M71 or M72 can switch `metric` after the size was read.
    std::map<int, bool> sizes_metric; // tool -> whether its size is in millimetres
    int tool = 0, mode = -1, line_number = 0;
    double x = 0, y = 0;
    std::ostringstream body;
    std::map<int, int> apertures; // tool -> D code
    std::ostringstream gerber;
    gerber << "%FSLAX36Y36*%\n%MOIN*%\n";
    // Reads `metric` at the time of the call. Positions stay in the program's units and are
    // converted only when written.
    auto inch = [&](double v) { return metric ? v / 25.4 : v; };
    // Without a point the unit sets the scale: "015000" is 1.5 inch or 15 mm.
    auto coord = [&](const std::string& text, double& out) -> bool {
        if (text.find('.') != std::string::npos) {
            out = std::stod(text);
        } else {
            // Leading zeros omitted: the digits count from the right.
            out = std::stod(text) / (metric ? 1000.0 : 10000.0);
        }
        return std::isfinite(out);
    };
    // The format line promises six decimals without a point, so 1.5 inch is written as 1500000.
    auto fix = [](double inches) { return std::llround(inches * 1e6); };
    auto fail = [&](const char* why) {
        problem = "line " + std::to_string(line_number) + " (" + raw + "): " + why;
        return std::string();
    };
    while (std::getline(in, raw)) {
        ++line_number;
        std::string line;
        for (char c : raw)
            if (c != '\r' && c != ' ' && c != '\t')
                line += c;
        if (line.empty() || line[0] == ';')
            continue;
        if (line == "M48") {
            header = true;
            continue;
        }
        if (line.rfind("INCH", 0) == 0 || line.rfind("METRIC", 0) == 0) {
            metric = line[0] == 'M';
            // `coord` scales digits from the right, which gives wrong lengths once trailing zeros
            // may be dropped.
            if (line.find("LZ") != std::string::npos)
                return fail("leading zeros kept");
            continue;
        }
        if (header) {
            if (line == "%" || line == "M95") {
                header = false;
                continue;
            }
            if (line.rfind("FMAT", 0) == 0 || line.rfind("ICI", 0) == 0 ||
                line.rfind("VER", 0) == 0 || line == "G90")
                continue;
            int t = 0;
            double d = 0;
            // "T01C0.0320" gives tool 1 and size 0.032; text after the size is ignored, and a
            // later definition of the same tool replaces the earlier one.
            if (std::sscanf(line.c_str(), "T%dC%lf", &t, &d) == 2) {
                sizes[t] = d;
                sizes_metric[t] = metric;
                continue;
            }
            return fail("unknown header line");
        }
        if (line == "%")
            continue;
        Words w;
        if (!split_words(line, w))
            return fail("not a word sequence");
        // Done before any number is scaled, so a switch already holds for coordinates on its own
        // line.
        for (const std::string& m : {std::string("71,"), std::string("72,")})
            if (w.m.find(m) != std::string::npos)
                metric = m == "71,";
        std::istringstream ms(w.m);
        for (std::string code; std::getline(ms, code, ',');) {
            const int m = std::stoi(code);
            if (m != 15 && m != 16 && m != 17 && m != 30 && m != 71 && m != 72 && m != 48)
                return fail("M code that does more than lift or lower the tool");
        }
        std::istringstream gs(w.g);
        for (std::string code; std::getline(gs, code, ',');) {
            const int g = std::stoi(code);
            if (g >= 0 && g <= 3)
                mode = g;
            else if (g == 5)
                mode = -1; // drill mode
            else if (g == 93 || g == 92) {
                // A zero set at the origin changes nothing.
                double zx = 0, zy = 0;
                if ((w.values.count('X') && (!coord(w.values['X'], zx) || zx != 0)) ||
                    (w.values.count('Y') && (!coord(w.values['Y'], zy) || zy != 0)))
                    return fail("zero set away from the origin");
                // The zero's X and Y are no move; left in place, they would be drawn below.
                w.values.clear();
            } else if (g != 90 && g != 40)
                return fail("G code other than G00 to G03, G05, G40, G90, G93");
        }
        if (w.values.count('T')) {
            tool = std::stoi(w.values['T']);
            w.values.erase('T');
            if (tool != 0) {
                if (!sizes.count(tool))
                    return fail("tool without a size");
                if (!apertures.count(tool)) {
                    // Gerber apertures start at D10. Codes go out in order of first use, so T3
                    // followed by T1 gives D10 and D11. The count is taken before the new entry is
                    // added.
                    const int d = 10 + int(apertures.size());
                    apertures[tool] = d;
                    const double dia = sizes_metric[tool] ? sizes[tool] / 25.4 : sizes[tool];
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%%ADD%dC,%.6f*%%\n", d, dia);
                    gerber << buf;
                }
                body << "D" << apertures[tool] << "*\n";
            }
        }
        if (!w.values.count('X') && !w.values.count('Y'))
            continue;
        if (tool == 0)
            return fail("a move without a tool");
        // An arc needs its start point after x and y are overwritten. An axis that the line leaves
        // out keeps its old value.
        const double sx = x, sy = y;
        if (w.values.count('X') && !coord(w.values['X'], x))
            return fail("bad X");
        if (w.values.count('Y') && !coord(w.values['Y'], y))
            return fail("bad Y");
        if (mode == -1) {
            body << "X" << fix(inch(x)) << "Y" << fix(inch(y)) << "D03*\n";
            continue;
        }
        if (mode == 0) {
            body << "X" << fix(inch(x)) << "Y" << fix(inch(y)) << "D02*\n";
            continue;
        }
        if (mode == 1) {
            body << "G01X" << fix(inch(x)) << "Y" << fix(inch(y)) << "D01*\n";
            continue;
        }
        double cx = 0, cy = 0;
        if (w.values.count('A')) {
            double r = 0;
            if (!coord(w.values['A'], r))
                return fail("bad A");
            const double dx = x - sx, dy = y - sy, d = std::hypot(dx, dy);
            if (d == 0)
                return fail("an A arc without a chord");
            // Distance from the chord's middle to the centre. A radius under half the chord, as
            // rounding can make it for a half turn, would give the root of a negative number; the
            // clamp puts the centre on the middle instead.
            const double h = std::sqrt(std::max(0.0, r * r - d * d / 4));
            // The shorter arc: its centre lies right of the chord when it runs clockwise.
            const double side = mode == 2 ? 1.0 : -1.0;
            // From (0,0) to (2,0) with radius 1.25, h is 0.75, so the centre is (1,-0.75)
            // clockwise and (1,0.75) the other way.
            cx = (sx + x) / 2 + side * h * dy / d;
            cy = (sy + y) / 2 - side * h * dx / d;
        } else {
            double i = 0, j = 0;
            if ((w.values.count('I') && !coord(w.values['I'], i)) ||
                (w.values.count('J') && !coord(w.values['J'], j)))
                return fail("bad I or J");
            cx = sx + i;
            cy = sy + j;
        }
        body << "G75*\nG0" << mode << "X" << fix(inch(x)) << "Y" << fix(inch(y)) << "I"
             << fix(inch(cx - sx)) << "J" << fix(inch(cy - sy)) << "D01*\n";
    }
    gerber << body.str() << "M02*\n";
    return gerber.str();
}
