// Every aperture definition (%ADD with the standard templates and with aperture macros) of the
// public Gerber files is built from its text, and the area of its primitive list agrees with the
// area of the definition computed independently: analytically for the standard templates, and
// for macros by sampling the macro's own primitives, evaluated in reals, on the same grid.

#include "database/MACRO_BUILDER.h"
#include "database/aperture_text.h"
#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// --- Aperture macros evaluated in reals -------------------------------------------------------

// One primitive of a macro after evaluation: code and its modifiers in file units.
struct MacroPrim {
    int code;
    // Modifiers in the order of the text, without the code. Index 0 is the exposure for most
    // codes, but the centre's x for codes 6 and 7, which have no exposure.
    std::vector<double> m;
};

// Evaluates arithmetic expressions of aperture macros: + - x X / ( ) unary minus, $n.
class MacroExpr {
public:
    // The text is copied but the variables are kept by reference, so the map must outlive the
    // object. Callers use a temporary within one expression.
    MacroExpr(const std::string& s, const std::map<int, double>& vars) : s_(s), vars_(vars) {}
    // Recursive descent: sum calls product, product calls unary, and unary calls sum again for a
    // parenthesis, all moving the shared pos_. The result counts only when the whole text was used
    // up: "(1+2)x3" gives 9, while "2)" stops at the parenthesis and fails. On failure out may
    // hold a partial value.
    bool eval(double& out) {
        pos_ = 0;
        if (!sum(out))
            return false;
        skip();
        return pos_ == s_.size();
    }

private:
    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
    }
    // Folds from left to right, so 5-2-1 is 2 and not 4. Terms are read by product, which is what
    // makes multiplication bind tighter.
    bool sum(double& v) {
        if (!product(v))
            return false;
        for (;;) {
            skip();
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) {
                const char op = s_[pos_++];
                double r;
                if (!product(r))
                    return false;
                v = op == '+' ? v + r : v - r;
            } else {
                return true;
            }
        }
    }
    bool product(double& v) {
        if (!unary(v))
            return false;
        for (;;) {
            skip();
            if (pos_ < s_.size() && (s_[pos_] == 'x' || s_[pos_] == 'X' || s_[pos_] == '/')) {
                const char op = s_[pos_++];
                double r;
                if (!unary(r))
                    return false;
                // Division by zero yields 0 instead of an infinity, which could not be rounded to
                // a coordinate later.
                v = op == '/' ? (r != 0 ? v / r : 0) : v * r;
            } else {
                return true;
            }
        }
    }
    // Signs are taken off here one at a time, so "--2" is 2, and a sign binds tighter than a
    // product: "-$1x2" is (-$1)x2.
    bool unary(double& v) {
        skip();
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) {
            const bool neg = s_[pos_++] == '-';
            if (!unary(v))
                return false;
            if (neg)
                v = -v;
            return true;
        }
        if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            if (!sum(v))
                return false;
            skip();
            if (pos_ >= s_.size() || s_[pos_] != ')')
                return false;
            ++pos_;
            return true;
        }
        if (pos_ < s_.size() && s_[pos_] == '$') {
            ++pos_;
            const size_t start = pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
            if (pos_ == start)
                return false;
            const auto it = vars_.find(std::atoi(s_.substr(start, pos_ - start).c_str()));
            // A variable that was never set counts as 0 and is not an error; only a $ without
            // digits fails.
            v = it == vars_.end() ? 0 : it->second;
            return true;
        }
        const char* begin = s_.c_str() + pos_;
        char* end = nullptr;
        // strtod stops by itself at the first character that is no part of a number, and end tells
        // how far it came. At the end of the text it meets the terminating zero and reads nothing,
        // so an empty field is a failure, not 0.
        v = std::strtod(begin, &end);
        if (end == begin)
            return false;
        pos_ += static_cast<size_t>(end - begin);
        return true;
    }

    std::string s_;
    const std::map<int, double>& vars_;
    size_t pos_ = 0;
};

// Empty pieces are kept and the last piece is always added, so the result has at least one
// element, even for an empty text, and callers may take element 0 unchecked. "a*b*" gives "a", "b"
// and "".
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Runs the statements in order, so an assignment affects only those after it. The parameters
// become $1, $2 and so on: {0.5, 0.2} sets $1 to 0.5 and $2 to 0.2. Primitives are appended to
// out, which keeps those already evaluated when a later statement fails.
bool evaluate_macro(const std::vector<std::string>& statements, const std::vector<double>& params,
                    std::vector<MacroPrim>& out) {
    std::map<int, double> vars;
    for (size_t i = 0; i < params.size(); ++i)
        vars[static_cast<int>(i + 1)] = params[i];
    for (const std::string& raw : statements) {
        const std::string st = trim(raw);
        // Empty statements come from the piece behind the last '*' of the block. A comment is free
        // text and must be left out before the split, since its words would fail as expressions.
        if (st.empty() || st[0] == '0')
            continue; // comment
        if (st[0] == '$') {
            const size_t eq = st.find('=');
            if (eq == std::string::npos)
                return false;
            double v;
            if (!MacroExpr(st.substr(eq + 1), vars).eval(v))
                return false;
            // atoi stops at the '=', so "$3=$1/2" sets variable 3. The right side was evaluated
            // first, so "$1=$1+1" uses the old value.
            vars[std::atoi(st.c_str() + 1)] = v;
            continue;
        }
        const std::vector<std::string> fields = split(st, ',');
        MacroPrim p{std::atoi(fields[0].c_str()), {}};
        for (size_t i = 1; i < fields.size(); ++i) {
            double v;
            if (!MacroExpr(fields[i], vars).eval(v))
                return false;
            p.m.push_back(v);
        }
        out.push_back(p);
    }
    return true;
}

// Modifier i, 0 when absent (Gerber lets a trailing rotation be left out).
// The length of (dx, dy): the sampled coordinates are far from overflow, where std::hypot spends
// most of its time.
double macro_distance(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// Any index may be asked for, so callers can compute one, such as 4 + 2 * n for the rotation of an
// outline, without checking the length first.
double mod(const MacroPrim& p, size_t i) {
    return i < p.m.size() ? p.m[i] : 0.0;
}

// Turns the point counterclockwise about the origin, in place: (1, 0) by 90 degrees becomes (0,
// 1). The new x waits in nx because the line for y still needs the old one.
void rotate(double& x, double& y, double degrees) {
    if (degrees == 0)
        return; // most primitives are not turned (and x cos 0 - y sin 0 is x exactly)
    const double a = degrees * M_PI / 180.0;
    const double nx = x * std::cos(a) - y * std::sin(a);
    y = x * std::sin(a) + y * std::cos(a);
    x = nx;
}

// --- The same primitives as records of a custom aperture ----------------------------------------

struct MacroBuild {
    PrimListBuffer list;
    double f; // database units per file unit

    // Rounds to the nearest unit, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    int32_t d(double v) const { return static_cast<int32_t>(std::lround(v * f)); }
    // The turn is about the macro's origin, not the shape's own centre, and comes before the
    // rounding, so only one rounding error enters each coordinate.
    lPOINT pt(double x, double y, double rot) const {
        rotate(x, y, rot);
        return {d(x), d(y)};
    }
    void polygon(uint8_t pol, std::vector<std::pair<double, double>> v, double rot) {
        std::vector<lPOINT> pts;
        for (auto [x, y] : v)
            pts.push_back(pt(x, y, rot));
        list.append_outline(pol, pts);
    }
    // Written as an outline of four turned corners, so any angle is possible; cx and cy are the
    // centre before the turn.
    void rect(uint8_t pol, double cx, double cy, double w, double h, double rot) {
        polygon(pol,
                {{cx - w / 2, cy - h / 2},
                 {cx + w / 2, cy - h / 2},
                 {cx + w / 2, cy + h / 2},
                 {cx - w / 2, cy + h / 2}},
                rot);
    }
};

// Appends the records in the order of the primitives, which has to be kept: a later one paints
// over or clears what lies beneath it. An unknown code gives false, with the records before it
// already in the list.
bool build_macro(const std::vector<MacroPrim>& prims, MacroBuild& b) {
    for (const MacroPrim& p : prims) {
        const uint8_t pol = mod(p, 0) != 0 ? 1 : 0;
        switch (p.code) {
        case 1: {
            // Turning a circle moves only its centre; the diameter is unaffected.
            const lPOINT c = b.pt(mod(p, 2), mod(p, 3), mod(p, 4));
            b.list.append_circle(pol, b.d(mod(p, 1)), c.x, c.y);
            break;
        }
        case 2:
        case 20: {
            const double rot = mod(p, 6);
            const lPOINT s = b.pt(mod(p, 2), mod(p, 3), rot);
            const lPOINT e = b.pt(mod(p, 4), mod(p, 5), rot);
            b.list.append_line(pol, k_prim_line_square, b.d(mod(p, 1)), s.x, s.y, e.x, e.y);
            break;
        }
        case 21:
            b.rect(pol, mod(p, 3), mod(p, 4), mod(p, 1), mod(p, 2), mod(p, 5));
            break;
        case 22:
            // Code 22 gives the lower left corner where code 21 gives the centre. A size of 4 by 2
            // at corner (1, 1) has its centre at (3, 2).
            b.rect(pol, mod(p, 3) + mod(p, 1) / 2, mod(p, 4) + mod(p, 2) / 2, mod(p, 1), mod(p, 2),
                   mod(p, 5));
            break;
        case 4: {
            // The text holds n + 1 points. With n = 4 the corners take modifiers 2 to 9, the
            // closing point 10 and 11, and the rotation is modifier 12.
            const int n = static_cast<int>(mod(p, 1));
            std::vector<std::pair<double, double>> v;
            for (int i = 0; i < n; ++i) // the closing point repeats the first
                v.push_back({mod(p, 2 + 2 * i), mod(p, 3 + 2 * i)});
            b.polygon(pol, v, mod(p, 4 + 2 * n));
            break;
        }
        case 5: {
            // The corners are laid out around the polygon's centre, the first one straight to the
            // right of it; the rotation of the primitive then turns them all about the origin.
            const int n = static_cast<int>(mod(p, 1));
            const double r = mod(p, 4) / 2;
            std::vector<std::pair<double, double>> v;
            for (int i = 0; i < n; ++i) {
                double x = r, y = 0;
                rotate(x, y, 360.0 * i / n);
                v.push_back({mod(p, 2) + x, mod(p, 3) + y});
            }
            b.polygon(pol, v, mod(p, 5));
            break;
        }
        case 6: {
            const double cx = mod(p, 0), cy = mod(p, 1), rot = mod(p, 8);
            const lPOINT c = b.pt(cx, cy, rot);
            double dia = mod(p, 2);
            // Rings run inwards until the number asked for is reached or the diameter is used up.
            // Outer diameter 10, thickness 1 and gap 1 give rings 10/8, 6/4 and 2/0; the next
            // diameter would be -2, so the loop ends. Limiting the inner diameter to 0 makes the
            // last ring a full disc.
            for (int ring = 0; ring < static_cast<int>(mod(p, 5)) && dia > 0; ++ring) {
                const double inner = std::max(0.0, dia - 2 * mod(p, 3));
                b.list.append_ring(1, b.d(dia), b.d(inner), c.x, c.y);
                dia = inner - 2 * mod(p, 4);
            }
            const double len = mod(p, 7), w = mod(p, 6);
            b.rect(1, cx, cy, len, w, rot);
            b.rect(1, cx, cy, w, len, rot);
            break;
        }
        case 7: {
            const double cx = mod(p, 0), cy = mod(p, 1), rot = mod(p, 5);
            const lPOINT c = b.pt(cx, cy, rot);
            b.list.append_ring(1, b.d(mod(p, 2)), b.d(mod(p, 3)), c.x, c.y);
            const double len = mod(p, 2), gap = mod(p, 4);
            // The gaps are cut by two clear bars across the ring, so they must follow it in the
            // list.
            b.rect(0, cx, cy, len, gap, rot);
            b.rect(0, cx, cy, gap, len, rot);
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// --- The macro's own coverage, in reals ---------------------------------------------------------

bool in_polygon(double px, double py, const std::vector<std::pair<double, double>>& v) {
    bool inside = false;
    // Even-odd rule: each edge crossed by a ray to the right flips the answer. j trails i and
    // starts at the last corner, which closes the polygon without a repeated point. With no
    // corners size() - 1 wraps around, but the loop is never entered and j is not used.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const auto [xi, yi] = v[i];
        const auto [xj, yj] = v[j];
        // The first test is true only when the edge's ends lie on different sides of py, so yj -
        // yi cannot be 0 in the division. A corner exactly at py counts as below, which keeps a
        // ray through it from counting it twice.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// Instead of turning the rectangle, the point is turned back about the origin and compared with an
// upright one. Points on the edge are inside.
bool in_rect(double px, double py, double cx, double cy, double w, double h, double rot) {
    rotate(px, py, -rot);
    return std::fabs(px - cx) <= w / 2 && std::fabs(py - cy) <= h / 2;
}

// 1 dark, 0 clear, -1 not touched.
int macro_cover(const MacroPrim& p, double px, double py) {
    // Each case turns the sample point back by the primitive's rotation and tests the unturned
    // shape in file units, without rounding. The modifier positions must match those in
    // build_macro, or the two sides would compare different shapes.
    const int pol = mod(p, 0) != 0 ? 1 : 0;
    switch (p.code) {
    case 1: {
        rotate(px, py, -mod(p, 4));
        return macro_distance(px - mod(p, 2), py - mod(p, 3)) <= mod(p, 1) / 2 ? pol : -1;
    }
    case 2:
    case 20: {
        rotate(px, py, -mod(p, 6));
        const double x1 = mod(p, 2), y1 = mod(p, 3), x2 = mod(p, 4), y2 = mod(p, 5);
        const double len = macro_distance(x2 - x1, y2 - y1);
        // A line without length has no direction, and the division below would be by zero; it
        // touches no point.
        if (len == 0)
            return -1;
        const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
        // t is the distance along the line and s the distance across it. For a line from (0, 0) to
        // (10, 0) of width 2, the point (4, 0.5) has t = 4 and s = 0.5, within 1, and is covered.
        // Limiting t to the length gives square ends.
        const double t = (px - x1) * ux + (py - y1) * uy;
        const double s = -(px - x1) * uy + (py - y1) * ux;
        return t >= 0 && t <= len && std::fabs(s) <= mod(p, 1) / 2 ? pol : -1;
    }
    case 21:
        return in_rect(px, py, mod(p, 3), mod(p, 4), mod(p, 1), mod(p, 2), mod(p, 5)) ? pol : -1;
    case 22:
        return in_rect(px, py, mod(p, 3) + mod(p, 1) / 2, mod(p, 4) + mod(p, 2) / 2, mod(p, 1),
                       mod(p, 2), mod(p, 5))
                   ? pol
                   : -1;
    case 4: {
        const int n = static_cast<int>(mod(p, 1));
        rotate(px, py, -mod(p, 4 + 2 * n));
        std::vector<std::pair<double, double>> v;
        for (int i = 0; i < n; ++i)
            v.push_back({mod(p, 2 + 2 * i), mod(p, 3 + 2 * i)});
        return in_polygon(px, py, v) ? pol : -1;
    }
    case 5: {
        rotate(px, py, -mod(p, 5));
        const int n = static_cast<int>(mod(p, 1));
        std::vector<std::pair<double, double>> v;
        for (int i = 0; i < n; ++i) {
            double x = mod(p, 4) / 2, y = 0;
            rotate(x, y, 360.0 * i / n);
            v.push_back({mod(p, 2) + x, mod(p, 3) + y});
        }
        return in_polygon(px, py, v) ? pol : -1;
    }
    case 6: {
        rotate(px, py, -mod(p, 8));
        const double dx = px - mod(p, 0), dy = py - mod(p, 1);
        const double r = macro_distance(dx, dy);
        double dia = mod(p, 2);
        // The diameters step inwards exactly as in build_macro. A point between two rings is not
        // lost yet: the cross hairs are tested after the loop.
        for (int ring = 0; ring < static_cast<int>(mod(p, 5)) && dia > 0; ++ring) {
            const double inner = std::max(0.0, dia - 2 * mod(p, 3));
            if (r <= dia / 2 && r >= inner / 2)
                return 1;
            dia = inner - 2 * mod(p, 4);
        }
        const double len = mod(p, 7) / 2, w = mod(p, 6) / 2;
        return (std::fabs(dx) <= len && std::fabs(dy) <= w) ||
                       (std::fabs(dy) <= len && std::fabs(dx) <= w)
                   ? 1
                   : -1;
    }
    case 7: {
        rotate(px, py, -mod(p, 5));
        const double dx = px - mod(p, 0), dy = py - mod(p, 1);
        const double r = macro_distance(dx, dy);
        if (r > mod(p, 2) / 2)
            return -1;
        // The gap is tested before the ring, because it wins where they overlap. With diameters 10
        // and 6 and gap 2, (4, 0.5) lies in the ring but is clear, (3, 3) at distance 4.24 is
        // dark, and (1.5, 1.5) at 2.12 is in the hole and untouched.
        if (std::fabs(dx) <= mod(p, 4) / 2 || std::fabs(dy) <= mod(p, 4) / 2)
            return 0;
        return r >= mod(p, 3) / 2 ? 1 : -1;
    }
    default:
        return -1;
    }
}

// Dark samples of our records and of the macro itself on one grid over the records' box.
void sample_both(const PRIM_LIST_HEADER* list, const std::vector<MacroPrim>& prims, double f,
                 long& ours, long& theirs) {
    lRECT box;
    all_bounding_box(list, box);
    ours = theirs = 0;
    if (box.is_inverted())
        return;
    const int n = 300;
    // The margin of 2 percent lets the grid also see parts of the macro that reach a little beyond
    // the records' box.
    const double margin = 0.02 * std::max(box.width(), box.height());
    const double x0 = box.xmin - margin, y0 = box.ymin - margin;
    const double cw = (box.width() + 2 * margin) / n, ch = (box.height() + 2 * margin) / n;
    // The boxes are computed once, since each of the 90000 samples is compared with every record.
    // The pointers lead into the list, which has to stay unchanged meanwhile.
    std::vector<const PRIM_TYPE*> records;
    std::vector<lRECT> boxes;
    for_each_primitive_fn(list, [&](const PRIM_TYPE* r) {
        records.push_back(r);
        primitive_bounding_box(r, boxes.emplace_back());
        return true;
    });
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double px = x0 + (i + 0.5) * cw, py = y0 + (j + 0.5) * ch;
            bool on = false;
            // The last record covering the point decides, so all of them are tried and none ends
            // the loop early.
            for (size_t k = 0; k < records.size(); ++k) {
                const lRECT& rb = boxes[k];
                if (px < rb.xmin || px > rb.xmax || py < rb.ymin || py > rb.ymax)
                    continue;
                if (record_covers(records[k], px, py))
                    on = records[k]->polarity != 0;
            }
            ours += on;
            int state = -1;
            for (const MacroPrim& p : prims) {
                // Samples are in database units and the macro in file units, hence the division by
                // f. A result of -1 leaves the state set by earlier primitives; a point that none
                // touches counts as clear.
                const int c = macro_cover(p, px / f, py / f);
                if (c >= 0)
                    state = c;
            }
            theirs += state == 1;
        }
    }
}

// --- Reading the files --------------------------------------------------------------------------

struct ApertureDefinition {
    std::string file;
    std::string name; // template or macro name
    // In the file's own unit, as metric tells; nothing is converted on reading.
    std::vector<double> params;
    bool metric = false;
};

struct FileApertures {
    // Statements by macro name, without the name itself. A macro defined again replaces the first,
    // and names are looked up only after the whole file was read.
    std::map<std::string, std::vector<std::string>> macros;
    std::vector<ApertureDefinition> defs;
};

// Works as the filter for the directory walk too: a file without any aperture definition, or one
// that cannot be read and so gives no text, returns false.
bool read_gerber(const fs::path& path, FileApertures& out) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    if (text.find("%ADD") == std::string::npos)
        return false;
    bool metric = false;
    size_t pos = 0;
    // Percent signs are taken in pairs, and the search goes on behind the closing one, so the
    // drawing commands between blocks are passed over. A last sign without a partner ends the
    // reading.
    while ((pos = text.find('%', pos)) != std::string::npos) {
        const size_t end = text.find('%', pos + 1);
        if (end == std::string::npos)
            break;
        std::string block;
        // Line breaks are dropped because a macro may spread over many lines.
        for (size_t i = pos + 1; i < end; ++i)
            if (text[i] != '\r' && text[i] != '\n')
                block += text[i];
        pos = end + 1;
        if (block.rfind("MOMM", 0) == 0)
            metric = true;
        else if (block.rfind("MOIN", 0) == 0)
            metric = false;
        else if (block.rfind("AM", 0) == 0) {
            // "AMRING*1,1,$1,0,0*" splits into the name RING, one statement and an empty piece,
            // which evaluate_macro passes over.
            std::vector<std::string> st = split(block.substr(2), '*');
            const std::string name = trim(st[0]);
            st.erase(st.begin());
            out.macros[name] = st;
        } else if (block.rfind("ADD", 0) == 0) {
            for (const std::string& one : split(block, '*')) {
                // Group 2 is the name and group 4 the parameters behind the comma:
                // "ADD10R,0.06X0.03" gives R with 0.06 and 0.03. The D-code number is not kept.
                // Static, so the expression is compiled once and not for each definition.
                static const std::regex def(R"(ADD(\d+)([A-Za-z_.$][A-Za-z_0-9.$-]*)(,(.*))?)");
                std::smatch m;
                const std::string s = trim(one);
                if (!std::regex_match(s, m, def))
                    continue;
                ApertureDefinition d{path.string(), m[2], {}, metric};
                // Without this test a definition that has no parameters would get one of value 0,
                // since split returns one empty piece for an empty text.
                if (m[4].matched)
                    for (const std::string& v : split(m[4], 'X'))
                        d.params.push_back(std::atof(v.c_str()));
                out.defs.push_back(d);
            }
        }
    }
    return true;
}

class TestdataApertures : public ApertureEnv {};

TEST_F(TestdataApertures, EveryDefinitionIsBuiltWithItsArea) {
    const fs::path root(QUILLON_TESTDATA_DIR);
    ASSERT_TRUE(fs::is_directory(root)) << root;
    int standard = 0, macros = 0, files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.file_size() > 20'000'000)
            continue;
        FileApertures fa;
        if (!read_gerber(entry.path(), fa))
            continue;
        ++files;
        for (const ApertureDefinition& d : fa.defs) {
            // The factor is read after the unit is set, as it depends on it. The sizes written
            // into the definition texts below are plain file numbers and count in this unit as
            // well.
            set_display_unit(d.metric ? k_unit_mm : k_unit_inch);
            const double f = g_user_unit_factor;
            clear_dcode_table();
            const std::string where = d.file + ": " + d.name;
            const auto p = [&](size_t i) { return i < d.params.size() ? d.params[i] : 0.0; };
            APERTURE built;
            // Stays negative for macros, whose area has no formula here; the checks at the end
            // then compare samples instead.
            double expected = -1;
            std::vector<MacroPrim> prims;
            if (d.name == "C" || d.name == "R" || d.name == "O") {
                // A rectangle or obround with one size is read as square.
                const double w = p(0), h = d.name == "C" || d.params.size() < 2 ? p(0) : p(1);
                // A circle has one size before its hole, the other two templates have two. A
                // second hole size makes the hole rectangular.
                const size_t hole_at = d.name == "C" ? 1 : 2;
                const double hole = p(hole_at), hole_y = p(hole_at + 1);
                // An obround is its box less the four corners outside the rounded ends: 4 by 2
                // gives 8 - 0.858 = 7.142, the same as a 2 by 2 square plus a circle of diameter
                // 2.
                double area = d.name == "C" ? M_PI * w * w / 4
                              : d.name == "R"
                                  ? w * h
                                  : std::max(w, h) * std::min(w, h) -
                                        (4 - M_PI) * std::min(w, h) * std::min(w, h) / 4;
                if (hole > 0 && hole_y > 0)
                    area -= hole * hole_y;
                else if (hole > 0)
                    area -= M_PI * hole * hole / 4;
                expected = area * f * f;
                char text[200];
                // The text form covers a circle with or without a round hole and the other two
                // without a hole. Everything else leaves the text empty and takes the branch that
                // builds a custom aperture.
                if (d.name == "C" && hole_y == 0)
                    std::snprintf(text, sizeof text, "C, Diameter=%.10g, Hole=%.10g", w, hole);
                else if (hole == 0)
                    std::snprintf(text, sizeof text, "%s, X=%.10g, Y=%.10g",
                                  d.name == "R" ? "R" : "O", w, h);
                else
                    text[0] = '\0';
                if (text[0]) {
                    ASSERT_TRUE(define_dcode_from_text(text, 10)) << where << " " << text;
                    built = find_dcode(10)->aperture;
                } else {
                    // A hole in a rectangle or obround, or a square hole: a custom aperture.
                    MACRO_BUILDER mb("Holed", 2);
                    APERTURE base;
                    std::snprintf(text, sizeof text, "%s, X=%.10g, Y=%.10g",
                                  d.name == "C" ? "O" : d.name.c_str(), w, h);
                    ASSERT_TRUE(parse_aperture_text(text, base)) << where;
                    // The solid shape goes in first and the clear hole second, because the hole
                    // only cuts what is already there. A circle is written as an obround with
                    // equal sides.
                    mb.add_list(base.primitive_list());
                    PrimListBuffer hb;
                    if (hole_y > 0)
                        hb.append_rect(0, static_cast<int32_t>(std::lround(hole * f)),
                                       static_cast<int32_t>(std::lround(hole_y * f)), 0, 0);
                    else
                        hb.append_circle(0, static_cast<int32_t>(std::lround(hole * f)), 0, 0);
                    mb.add_list(hb.header());
                    ASSERT_TRUE(mb.assign_to(built)) << where;
                }
                ++standard;
            } else if (d.name == "P") {
                const int n = static_cast<int>(p(1));
                ASSERT_GE(n, 3) << where;
                // A polygon is handed on as a macro of primitive 5 at the origin, followed by a
                // clear circle for its hole, so it takes the same path as the macros below.
                prims.push_back({5, {1, double(n), 0, 0, p(0), p(2)}});
                if (p(3) > 0)
                    prims.push_back({1, {0, p(3), 0, 0}});
                // The sum of n triangles around the centre: 4 corners and diameter 2 give 2 * 1 *
                // sin(90 degrees) = 2, the area of a square with diagonal 2. Without a hole the
                // second term is 0.
                expected = (n / 2.0 * (p(0) / 2) * (p(0) / 2) * std::sin(2 * M_PI / n) -
                            M_PI * p(3) * p(3) / 4) *
                           f * f;
                ++standard;
            } else {
                const auto it = fa.macros.find(d.name);
                ASSERT_NE(it, fa.macros.end()) << where << " names no macro";
                ASSERT_TRUE(evaluate_macro(it->second, d.params, prims)) << where;
                ++macros;
            }
            if (!prims.empty()) {
                MacroBuild b{{}, f};
                ASSERT_TRUE(build_macro(prims, b)) << where;
                MACRO_BUILDER mb(d.name.substr(0, 30).c_str(), 2);
                mb.add_list(b.list.header());
                ASSERT_TRUE(mb.assign_to(built)) << where;
            }
            ASSERT_EQ(built.shape == k_shape_custom || built.shape < k_shape_none, true) << where;
            const PRIM_LIST_HEADER* list = built.primitive_list();
            ASSERT_NE(list, nullptr) << where;
            if (expected >= 0) {
                const double got = sampled_list_area(list, 300);
                // Sampling is not exact, so 2 percent are allowed, plus a constant that keeps very
                // small areas from failing on a few samples. The macro comparison below does the
                // same with 30 samples: 10000 dark ones may differ by 230.
                EXPECT_NEAR(got, expected, expected * 0.02 + 1) << where;
            } else {
                long ours = 0, theirs = 0;
                sample_both(list, prims, f, ours, theirs);
                EXPECT_NEAR(double(ours), double(theirs), theirs * 0.02 + 30) << where;
            }
        }
    }
    // Lower limits on the counts, so that the test cannot pass by finding no files or recognising
    // no definitions.
    EXPECT_GT(files, 20);
    EXPECT_GT(standard, 100);
    EXPECT_GT(macros, 20);
    std::printf("apertures checked: %d standard, %d macros, in %d files\n", standard, macros,
                files);
}

} // namespace
