/*
 * Rewrites MDA Autoplot text as RS-274X text. The "G04%...%*" blocks up to the EOA mark are
 * gathered first into parameters, the APR unit and the aperture entries, because the header and
 * apertures can only be written once the units are known. Each entry then becomes a standard
 * aperture if it is simple enough, or else a macro whose lines a Macro collects. Last, the data
 * lines are copied, with the strokes of the two polygon codes wrapped as regions. A failure
 * returns an empty string and puts the reason in the error argument.
 */
#include "mda_as_gerber.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace {

std::string trim(std::string s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r' || s.front() == '\n'))
        s.erase(0, 1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

// Parts are trimmed and empty ones between separators are kept, but a trailing separator adds no
// part and an empty string gives an empty vector. Callers therefore test for both.
std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, by);)
        out.push_back(trim(part));
    return out;
}

// Builds the body of one aperture macro. The lines are stored without their "*" ends, which the
// caller adds because the last one also closes the macro. An unknown statement only sets the error
// text, so it must be checked after the last statement.
struct Macro {
    double per_unit = 1000; // APR units per output unit
    std::vector<std::string> lines;
    std::string error;

    // Converts APR units to file units: with 1000 units per inch, 10 gives 0.010000 in an inch
    // file and 0.254000 in a metric one.
    std::string v(double apr) const {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.6f", apr / per_unit);
        return buf;
    }
    void circle(int e, double d, double x, double y) {
        lines.push_back("1," + std::to_string(e) + "," + v(d) + "," + v(x) + "," + v(y));
    }
    void line(int e, double w, double x1, double y1, double x2, double y2) {
        lines.push_back("20," + std::to_string(e) + "," + v(w) + "," + v(x1) + "," + v(y1) + "," +
                        v(x2) + "," + v(y2) + ",0");
    }
    // A round-ended stroke along an arc about (cx, cy) from angle a0 by sweep (radians), as
    // chords with round joints.
    void arc(int e, double w, double cx, double cy, double r, double a0, double sweep,
             bool round_ends) {
        // Chords of at most 2.5 degrees, 144 for a full circle, and never fewer than 8, so a 10
        // degree arc still gets 8.
        const int n = std::max(8, int(std::ceil(std::fabs(sweep) / (2.0 * M_PI) * 144)));
        double px = cx + r * std::cos(a0), py = cy + r * std::sin(a0);
        if (round_ends)
            circle(e, w, px, py);
        for (int k = 1; k <= n; ++k) {
            const double a = a0 + sweep * k / n;
            const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            line(e, w, px, py, x, y);
            // Macro lines end flat, so a circle at each inner joint fills the wedge between two
            // chords. The last point gets one only if the stroke has round ends.
            if (k < n || round_ends)
                circle(e, w, x, y);
            px = x;
            py = y;
        }
    }
    // Takes the corners without a closing point and repeats the first one itself. The count
    // written leaves that repeat out: a square has count 4 and five points. Fewer than three
    // corners write nothing.
    void outline(int e, const std::vector<std::pair<double, double>>& pts) {
        if (pts.size() < 3)
            return;
        std::string s = "4," + std::to_string(e) + "," + std::to_string(pts.size());
        for (const auto& p : pts)
            s += "," + v(p.first) + "," + v(p.second);
        s += "," + v(pts.front().first) + "," + v(pts.front().second) + ",0";
        lines.push_back(s);
    }

    // One primitive statement of an entry.
    void primitive(std::string text) {
        int e = 1;
        // A leading minus makes the primitive clear: "-CIR,20" becomes a CIR with exposure 0.
        if (!text.empty() && text[0] == '-') {
            e = 0;
            text.erase(0, 1);
        }
        const std::vector<std::string> t = split(text, ',');
        if (t.empty())
            return;
        // Numbers and X/Y coordinates in their order.
        std::vector<double> n;
        // Coordinates are stored by position, not by letter, so X has to come before its Y.
        // "LNE,10,X0,Y0,X100,Y0" gives the number 10 and the coordinates 0, 0, 100, 0.
        std::vector<double> xy;
        for (size_t k = 1; k < t.size(); ++k) {
            if (t[k].empty())
                continue;
            if (t[k][0] == 'X' || t[k][0] == 'Y')
                xy.push_back(std::atof(t[k].c_str() + 1));
            else if (t[k] != "STR" && t[k] != "CUR")
                n.push_back(std::atof(t[k].c_str()));
        }
        const std::string& what = t[0];
        const double ox = xy.size() >= 2 ? xy[0] : 0, oy = xy.size() >= 2 ? xy[1] : 0;
        if (what == "CIR" && !n.empty()) {
            circle(e, n[0], ox, oy);
        } else if ((what == "REC" && n.size() >= 2) || (what == "SQR" && !n.empty())) {
            const double w = n[0], h = what == "REC" ? n[1] : n[0];
            lines.push_back("21," + std::to_string(e) + "," + v(w) + "," + v(h) + "," + v(ox) +
                            "," + v(oy) + ",0");
        } else if (what == "DIA" && !n.empty()) {
            const double h = n[0] / 2;
            outline(e, {{h, 0}, {0, h}, {-h, 0}, {0, -h}});
        } else if ((what == "LNE" || what == "REL") && !n.empty() && xy.size() >= 4) {
            line(e, n[0], xy[0], xy[1], xy[2], xy[3]);
            if (what == "REL") {
                circle(e, n[0], xy[0], xy[1]);
                circle(e, n[0], xy[2], xy[3]);
            }
        } else if ((what == "ARC" || what == "REA") && !n.empty() && xy.size() >= 4) {
            // The first point is the centre and the second the start of the arc, which gives both
            // the radius and the start angle. A sweep of 324000000 is 90 degrees.
            const double cx = xy[0], cy = xy[1];
            const double r = std::hypot(xy[2] - cx, xy[3] - cy);
            const double a0 = std::atan2(xy[3] - cy, xy[2] - cx);
            // Thousandths of an arc second; none for a full circle.
            const double sweep = n.size() >= 2 ? n[1] / 3600000.0 * M_PI / 180.0 : 2 * M_PI;
            arc(e, n[0], cx, cy, r, a0, sweep, what == "REA" && n.size() >= 2);
        } else if (what == "POL") {
            // Polygons get the raw items, because the order of STR, CUR and the points matters and
            // the sorted lists above have lost it.
            polygon(e, t);
        } else {
            // Also reached by a known statement that has too few numbers or coordinates.
            error = "unknown statement " + text;
        }
    }

    // "POL,Xx,Yy" then ", STR,Xx,Yy" (to the point) or ", CUR,a,Xx,Yy" (about the centre)
    // edges.
    void polygon(int e, const std::vector<std::string>& t) {
        std::vector<std::pair<double, double>> pts;
        // The edge kind and sweep stay in force until the next STR or CUR. An X is held until its
        // Y arrives, and a Y without an X is skipped.
        double x = 0, y = 0, angle = 0;
        bool curve = false, have_x = false;
        for (size_t k = 1; k < t.size(); ++k) {
            const std::string& s = t[k];
            if (s == "STR" || s == "CUR") {
                curve = s == "CUR";
                if (curve && k + 1 < t.size())
                    angle = std::atof(t[++k].c_str()) / 3600000.0 * M_PI / 180.0;
                continue;
            }
            if (s.empty())
                continue;
            if (s[0] == 'X') {
                x = std::atof(s.c_str() + 1);
                have_x = true;
                continue;
            }
            if (s[0] != 'Y' || !have_x)
                continue;
            y = std::atof(s.c_str() + 1);
            have_x = false;
            // A curve needs a point to start from, so the first point is taken as a corner
            // whatever the edge kind.
            if (curve && !pts.empty()) {
                // (x, y) is the centre: the last point turns about it through the sweep
                // (positive: counter-clockwise).
                const auto [sx, sy] = pts.back();
                const double r = std::hypot(sx - x, sy - y);
                const double a0 = std::atan2(sy - y, sx - x);
                const int steps = std::max(4, int(std::fabs(angle) / (2 * M_PI) * 144));
                // The chord ends are added as corners, and the last becomes the start of the next
                // edge. From (10, 0) about (0, 0), a sweep of 90 degrees ends at (0, 10).
                for (int i = 1; i <= steps; ++i)
                    pts.push_back({x + r * std::cos(a0 + angle * i / steps),
                                   y + r * std::sin(a0 + angle * i / steps)});
                continue;
            }
            pts.push_back({x, y});
        }
        // outline() closes the shape itself, so a repeated first point is dropped here.
        if (pts.size() >= 2 && pts.front() == pts.back())
            pts.pop_back();
        outline(e, pts);
    }
};

// "C,d", "C,dXh", "R,wXh" or "R,sXsXh" for an entry of one dark circle, rectangle or square at
// the centre and an optional round hole; empty for anything else.
std::string standard_aperture(const Macro& m, const std::string& body) {
    const std::vector<std::string> prims = split(body, ';');
    if (prims.empty() || prims.size() > 2 || prims[0].empty() || prims[0][0] == '-')
        return {};
    const std::vector<std::string> t = split(prims[0], ',');
    std::string hole;
    if (prims.size() == 2) {
        const std::vector<std::string> h = split(prims[1], ',');
        // A hole with coordinates of its own has more than two items and goes to a macro, since
        // the hole of a standard aperture is centred. With 1000 units per inch, "CIR,50;-CIR,20"
        // gives "C,0.050000X0.020000".
        if (h.size() != 2 || h[0] != "-CIR")
            return {};
        hole = "X" + m.v(std::atof(h[1].c_str()));
    }
    if (t[0] == "CIR" && t.size() == 2)
        return "C," + m.v(std::atof(t[1].c_str())) + hole;
    if (t[0] == "SQR" && t.size() == 2)
        return "R," + m.v(std::atof(t[1].c_str())) + "X" + m.v(std::atof(t[1].c_str())) + hole;
    if (t[0] == "REC" && t.size() == 3 && hole.empty())
        return "R," + m.v(std::atof(t[1].c_str())) + "X" + m.v(std::atof(t[2].c_str()));
    return {};
}

} // namespace

std::string mda_as_gerber(const std::string& mda, std::string& error) {
    std::map<std::string, std::string> params;
    double apr = 0;
    std::map<int, std::string> entries;
    size_t at = 0, data = std::string::npos;
    std::string entry;
    while ((at = mda.find("G04%", at)) != std::string::npos) {
        const size_t end = mda.find("%*", at + 4);
        if (end == std::string::npos) {
            error = "a comment block without its end";
            return {};
        }
        const std::string block = mda.substr(at + 4, end - at - 4);
        at = end + 2;
        // Everything after this mark is plot data, so later comments are not read as parameters.
        if (block == "EOA.") {
            data = at;
            break;
        }
        // An entry may run over several blocks until one ends in a full stop. While it is open,
        // each block belongs to it, so this test comes before those for APR and the parameters.
        if (!entry.empty() || (block.size() > 4 && block[0] == 'A' && block[4] == ':')) {
            entry += block;
            if (!entry.empty() && entry.back() == '.') {
                // Cuts off the five characters of the "A010:" head and the final stop:
                // "A010:CIR,50." is stored under 10 as "CIR,50".
                entries[std::atoi(entry.c_str() + 1)] = entry.substr(5, entry.size() - 6);
                entry.clear();
            }
            continue;
        }
        if (block.rfind("APR,", 0) == 0) {
            apr = std::atof(block.c_str() + 4);
            continue;
        }
        const size_t eq = block.find('=');
        if (eq != std::string::npos && !block.empty() && block.back() == ';')
            params[block.substr(0, eq)] = block.substr(eq + 1, block.size() - eq - 2);
    }
    // The unit is a divisor later, so zero, which atof also gives for text that is no number, is
    // refused here.
    if (data == std::string::npos || apr <= 0 || !params.count("FORM")) {
        error = "no PAR section, APR unit or EOA mark";
        return {};
    }
    const bool metric = params["UNIT"] == "MILLIMETERS";
    const std::string form = params["FORM"];
    const std::string digits = form.substr(0, form.find('.')) + form.substr(form.find('.') + 1);
    // FORM "2.4" with LEADING and ABS gives "%FSLAX24Y24*%". Any other ZERO value gives T, and any
    // other MODE gives I.
    std::string out = std::string("%FS") + (params["ZERO"] == "LEADING" ? "L" : "T") +
                      (params["MODE"] == "ABS" ? "A" : "I") + "X" + digits + "Y" + digits +
                      "*%\n%MO" + (metric ? "MM" : "IN") + "*%\n";
    // The image polarity of the file.
    if (params["IMTP"] == "NEG")
        out += "%IPNEG*%\n";
    for (const auto& [dcode, body] : entries) {
        Macro m;
        // APR counts units per inch, so a metric file divides by 25.4 to get units per millimetre.
        m.per_unit = metric ? apr / 25.4 : apr;
        // Round and square apertures (and their holes) stay standard: readers draw with
        // standard apertures only.
        if (const std::string standard = standard_aperture(m, body); !standard.empty()) {
            out += "%ADD" + std::to_string(dcode) + standard + "*%\n";
            continue;
        }
        for (const std::string& p : split(body, ';'))
            if (!p.empty())
                m.primitive(p);
        if (!m.error.empty()) {
            error = "D" + std::to_string(dcode) + ": " + m.error;
            return {};
        }
        out += "%AMM" + std::to_string(dcode) + "*\n";
        for (size_t k = 0; k < m.lines.size(); ++k)
            out += m.lines[k] + (k + 1 < m.lines.size() ? "*\n" : "*%\n");
        out += "%ADD" + std::to_string(dcode) + "M" + std::to_string(dcode) + "*%\n";
    }
    // An absent code becomes -1, which matches neither a selected D code nor the 0 used for M02
    // below.
    const int outline = params.count("POEX") ? std::atoi(params["POEX"].c_str()) : -1;
    const int hole = params.count("POIN") ? std::atoi(params["POIN"].c_str()) : -1;
    // The data blocks: the polygon codes' strokes become regions.
    bool region = false, clear = false;
    std::stringstream body(mda.substr(data));
    for (std::string line; std::getline(body, line);) {
        line = trim(line);
        if (line.empty())
            continue;
        std::string select = line;
        if (select.rfind("G54", 0) == 0)
            select.erase(0, 3);
        // True only for "D", digits and a final "*", with a number of at least 10, so the
        // operations D01 to D03 pass through as data.
        const bool is_select = select.size() > 2 && select[0] == 'D' && select.back() == '*' &&
                               select.find_first_not_of("0123456789", 1) == select.size() - 1 &&
                               std::atoi(select.c_str() + 1) >= 10;
        // An open region has to end before the polarity or aperture changes and before the end of
        // the file. M02 counts as code 0, which brings a clear polarity back to dark.
        if (is_select || line.rfind("M02", 0) == 0) {
            if (region)
                out += "G37*\n";
            region = false;
            const int d = is_select ? std::atoi(select.c_str() + 1) : 0;
            const bool want_clear = d == hole;
            if (want_clear != clear)
                out += want_clear ? "%LPC*%\n" : "%LPD*%\n";
            clear = want_clear;
            if (d == outline || d == hole) {
                out += "G36*\n";
                region = true;
                // The select line is dropped, as a region is filled without an aperture; the
                // strokes that follow are copied as its contour.
                continue;
            }
        }
        out += line + "\n";
    }
    return out;
}
