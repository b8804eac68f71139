/*
 * Turns the neutral text directory into RS-274X files and an IPC-D-356 netlist, and reads back the
 * private comment records those files carry. write_converted_gerber_files loads the definitions,
 * walks each layer file and passes its features and repeats to a LAYER_WRITER, which emits
 * apertures, draws and regions, with G04 records for placements, texts and the ends of polygons.
 * read_converted_comment handles these records while the Gerber files are read, stacking
 * transforms in g_placements; reset_converted_comments has to run between files. The symbol cache
 * and the D code counter are shared by all layers of one conversion.
 */
#include "importers/odb/odb_legacy.h"

#include "database/font_file.h"
#include "database/layer_types.h"
#include "foundation/IUserMessages.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "foundation/url_text.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ImportSink.h"
#include "importers/NETLIST_READER.h"
#include "importers/netlist_writer.h"
#include "importers/odb/NEUTRAL_READER.h"
#include "importers/odb/neutral_definitions.h"
#include "importers/odb/neutral_features.h"
#include "importers/odb/neutral_layer_files.h"
#include "importers/odb/odb_netlist_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double k_pi = 3.14159265358979323846;
// Coordinates are written as whole numbers of a millionth of an inch. The value has to agree with
// the %FSLAX46Y46 and %MOIN lines put at the head of each file.
constexpr double k_digits_per_inch = 1e6; // 4.6 format
constexpr int k_max_symbol_depth = 8;

double inches_per_unit(const std::string& unit) {
    if (unit == "mils")
        return 0.001;
    if (unit == "cm")
        return 1 / 2.54;
    if (unit == "mm")
        return 1 / 25.4;
    if (unit == "micron")
        return 1 / 25400.0;
    // Any other unit name, an empty one included, counts as inches.
    return 1.0;
}

// Values that would round to zero are made exactly zero, so -0.0000004 prints as "0.000000" and
// not with a minus sign. define() builds its keys from this text, and equal sizes must give equal
// keys.
std::string real(double v) {
    return c_format("%.6f", std::fabs(v) < 5e-7 ? 0.0 : v).GetString();
}

const char k_base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The encoded text holds none of '*', '%' and ',', so any job text can stand inside a G04 comment
// and in a comma-separated record.
std::string base64(const std::string& in) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 |
                           (unsigned char)in[i + 2];
        for (int k = 18; k >= 0; k -= 6)
            out += k_base64[(v >> k) & 63];
    }
    // One or two bytes may be left over, and padding fills the group to four characters: "A" (65)
    // gives the indexes 16 and 16, thus "QQ==".
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += k_base64[(v >> 18) & 63];
        out += k_base64[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += k_base64[(v >> 18) & 63];
        out += k_base64[(v >> 12) & 63];
        out += k_base64[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// A text of the job inside a G04 comment: no statement ends, no parameter marks.
std::string comment_safe(const std::string& s) {
    // A '*' would end the comment and a '%' would open a parameter block. The cast keeps bytes
    // from 128 up, which are negative where char is signed and would fail the test for 32.
    std::string out;
    for (char c : s)
        if (c != '*' && c != '%' && (unsigned char)c >= 32)
            out += c;
    return out;
}

// The turning part of a placement only. The offset is not kept, since it does not affect which
// aperture is needed; push() writes it straight into the record.
struct PLACEMENT {
    double angle = 0; // counter-clockwise degrees, after the mirror
    bool mirror = false; // x negated first
};

// One layer written as RS-274X.
class LAYER_WRITER {
public:
    // Stores references to the tables, the cache and the counter, so the caller's objects must
    // outlive the writer. A new writer is made for each layer.
    LAYER_WRITER(const fs::path& dir, double unit_inches,
                 const std::map<int, NEUTRAL_DCODE_DEFINITION>& dcodes,
                 const std::map<int, double>& tools, KRV::IUserMessages* messages,
                 std::map<std::string, std::string>& symbol_cache, int& next_dcode)
        : dir_(dir), unit_(unit_inches), dcodes_(dcodes), tools_(tools), messages_(messages),
          symbols_(symbol_cache), next_dcode_(next_dcode) {}

    bool drew() const { return drew_; }
    // Text goes to the innermost open capture, so a nested repeat collects its block apart until
    // repeat_end copies it into the text around it.
    std::string& out() { return captures_.empty() ? out_ : captures_.back().text; }
    // Moves the text out, so it is to be called once, after every repeat has ended.
    std::string take() { return std::move(out_); }

    // A feature file placed by `t` (file units to digits).
    void feature_file(const fs::path& file, const TWO_D_TRANSFORMATION& t) {
        const bool placed = !(t.m00 == 1 && t.m11 == 1 && t.m01 == 0 && t.m10 == 0 &&
                              t.tx == 0 && t.ty == 0);
        if (placed) {
            // xy() already scales coordinates to digits, so only the angle, the mirror and the
            // offset are taken from the matrix. A negative determinant means a mirror. As x is
            // negated before the turn, the first column is then (-cos, -sin), and both entries
            // change sign before atan2: m00 = -1, m10 = 0 is a plain mirror with angle 0.
            const double det = t.determinant();
            PLACEMENT p;
            p.mirror = det < 0;
            p.angle = p.mirror ? std::atan2(-t.m10, -t.m00) * 180 / k_pi
                               : std::atan2(t.m10, t.m00) * 180 / k_pi;
            push(p, t.tx, t.ty);
        }
        const std::string name = file.filename().string();
        read_neutral_features(read_neutral_file(file), name,
                              [&](const NEUTRAL_FEATURE& f) { feature(f, name, false, 0); });
        if (placed)
            pop();
    }

    void repeat_begin(int nx, int ny, lPOINT step) {
        // Gerber's step-and-repeat cannot be nested and takes no negative distances, so only an
        // outermost repeat with steps of zero or more uses %SR. The others are captured and
        // written out copy by copy.
        if (sr_open_ == 0 && step.x >= 0 && step.y >= 0 && captures_.empty()) {
            out() += "%SRX" + std::to_string(nx) + "Y" + std::to_string(ny) + "I" +
                     real(step.x / k_digits_per_inch) + "J" + real(step.y / k_digits_per_inch) +
                     "*%\n";
            sr_open_ = 1;
            sr_kinds_.push_back(true);
            return;
        }
        // Copies placed one by one: the block is written once and repeated.
        CAPTURE c;
        c.nx = nx;
        c.ny = ny;
        c.step = step;
        captures_.push_back(std::move(c));
        sr_kinds_.push_back(false);
        // The block will follow other text at each copy, so the remembered polarity and D code are
        // dropped and the block selects its own.
        polarity_ = 0;
        current_d_ = 0;
    }

    void repeat_end() {
        // Tells which form the matching repeat_begin chose. The calls must be paired, as back()
        // needs an entry.
        const bool gerber = sr_kinds_.back();
        sr_kinds_.pop_back();
        if (gerber) {
            out() += "%SR*%\n";
            sr_open_ = 0;
            polarity_ = 0;
            current_d_ = 0;
            return;
        }
        CAPTURE c = std::move(captures_.back());
        captures_.pop_back();
        // The capture was popped first, so the copies land in the enclosing text. Three columns
        // with a step of 50000 digits get the offsets 0, 50000 and 100000; the product is formed
        // in 64 bits so that it can't overflow. A count of zero writes no copy.
        for (int j = 0; j < c.ny; ++j)
            for (int i = 0; i < c.nx; ++i) {
                out() += "G04 :---KRV:XFM_PUSH 0, 0, 0, " + std::to_string(int64_t(i) * c.step.x) +
                         ", " + std::to_string(int64_t(j) * c.step.y) + "*\n";
                out() += c.text;
                out() += "G04 :---KRV:X*\n";
            }
        // What the copies selected last is not tracked out here, so the next feature must write
        // its polarity and D code again.
        polarity_ = 0;
        current_d_ = 0;
    }

private:
    struct CAPTURE {
        int nx = 1, ny = 1;
        lPOINT step;
        std::string text;
    };

    fs::path dir_;
    double unit_; // inches per file unit
    const std::map<int, NEUTRAL_DCODE_DEFINITION>& dcodes_;
    const std::map<int, double>& tools_;
    KRV::IUserMessages* messages_;
    std::map<std::string, std::string>& symbols_;
    std::string out_;
    std::vector<CAPTURE> captures_;
    std::vector<bool> sr_kinds_;
    int sr_open_ = 0;
    // Composed placements, the innermost last. The identity at the bottom stays, so back() is
    // valid outside any placement too.
    std::vector<PLACEMENT> scopes_{PLACEMENT{}};
    // Apertures this file has defined. Each writer starts with an empty map, because a Gerber file
    // must define the D codes it uses even when another file has the same shape.
    std::map<std::string, int> defined_;
    int& next_dcode_; // shared by the files of one conversion: no file redefines another's
    // 0 stands for "not known" and makes select() write the code.
    int current_d_ = 0;
    int polarity_ = 0; // 1 dark, 2 clear
    bool drew_ = false;
    // Names of the symbols being expanded right now, the innermost last; symbol() uses it to find
    // a loop.
    std::vector<std::string> symbol_stack_;

    // 12.5 mils become 12.5 * 0.001 * 1000000 = 12500 digits.
    int64_t digits(double v) const { return int64_t(std::llround(v * unit_ * k_digits_per_inch)); }
    std::string xy(double x, double y) const {
        return "X" + std::to_string(digits(x)) + "Y" + std::to_string(digits(y));
    }

    void push(const PLACEMENT& p, double ox_digits, double oy_digits) {
        const PLACEMENT& s = scopes_.back();
        PLACEMENT n;
        // Two mirrors cancel, and inside a mirrored scope a turn runs the other way: a 30 degree
        // placement within a mirrored one at 90 ends at 60. The 720 is added because fmod keeps
        // the sign of a negative angle.
        n.mirror = s.mirror != p.mirror;
        n.angle = std::fmod(s.angle + (s.mirror ? -p.angle : p.angle) + 720.0, 360.0);
        scopes_.push_back(n);
        // The record carries the placement's own angle and mirror, not the composed ones, since
        // read_converted_comment does the composing again on its side.
        out() += "G04 :---KRV:XFM_PUSH " + std::to_string(p.mirror ? 1 : 0) + ", 0, " +
                 real(std::fmod(p.angle + 720.0, 360.0)) + ", " +
                 std::to_string(std::llround(ox_digits)) + ", " +
                 std::to_string(std::llround(oy_digits)) + "*\n";
    }
    void pop() {
        scopes_.pop_back();
        out() += "G04 :---KRV:X*\n";
    }

    void polarity(bool clear) {
        const int p = clear ? 2 : 1;
        // Written only on a change; polarity_ at 0 matches neither value and so forces the command
        // out.
        if (p != polarity_)
            out() += clear ? "%LPC*%\n" : "%LPD*%\n";
        polarity_ = p;
    }
    void select(int d) {
        if (d != current_d_)
            out() += "D" + std::to_string(d) + "*\n";
        current_d_ = d;
    }

    // The file D code of an aperture under the current placement, defined at first use.
    int define(const std::string& key, bool turns, const std::string& body, bool macro) {
        // A shape that turns gets a D code of its own for each angle and mirror of the current
        // scope, while a round one is shared. D12 used at 0 and at 90 degrees has the keys
        // "D12|0.000000|" and "D12|90.000000|", thus two codes.
        const PLACEMENT& s = scopes_.back();
        const std::string full =
            turns ? key + "|" + real(s.angle) + "|" + (s.mirror ? "m" : "") : key;
        const auto found = defined_.find(full);
        if (found != defined_.end())
            return found->second;
        // The counter runs on through all files of the conversion, so the limit applies to their
        // apertures together.
        if (next_dcode_ > 99999)
            throw NEUTRAL_SYNTAX_ERROR("Import neutral error: the conversion needs more than "
                                       "99999 D codes");
        const int d = next_dcode_++;
        defined_[full] = d;
        if (macro) {
            // The macro's name is made from the D code and is therefore unique: code 12 gives
            // macro A12 and the definition %ADD12A12*%.
            out() += "%AMA" + std::to_string(d) + "*\n" + body + "%\n";
            out() += "%ADD" + std::to_string(d) + "A" + std::to_string(d) + "*%\n";
        } else {
            out() += "%ADD" + std::to_string(d) + body + "*%\n";
        }
        return d;
    }

    // Keyed by the printed diameter and not by the D code, so a tool and a round D code of the
    // same size share one aperture.
    int round_dcode(double diameter_inches) {
        return define("C" + real(diameter_inches), false, "C," + real(diameter_inches), false);
    }

    static std::string outline(const std::vector<std::pair<double, double>>& pts, double angle,
                               int exposure = 1) {
        const double c = std::cos(angle * k_pi / 180), s = std::sin(angle * k_pi / 180);
        // The outline primitive states the number of corners but lists the first one again at the
        // end: a box says 4 and has 5 points. The modulo supplies the repeat and needs a list that
        // is not empty. The corners are turned here, so the primitive's own rotation is 0.
        std::string t = "4," + std::to_string(exposure) + "," + std::to_string(pts.size());
        for (size_t i = 0; i <= pts.size(); ++i) {
            const auto& [x, y] = pts[i % pts.size()];
            t += "," + real(x * c - y * s) + "," + real(x * s + y * c);
        }
        return t + ",0*\n";
    }
    static std::string circle(double d, double x, double y, double angle, int exposure = 1) {
        // The centre is turned about the pad's origin, so the circle stays in place relative to an
        // outline written with the same angle.
        const double c = std::cos(angle * k_pi / 180), s = std::sin(angle * k_pi / 180);
        return "1," + std::to_string(exposure) + "," + real(d) + "," + real(x * c - y * s) + "," +
               real(x * s + y * c) + "*\n";
    }
    static std::vector<std::pair<double, double>> box(double w, double h) {
        return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    }

    // The file D code of a neutral D code ("D12") or tool ("T3"); 0 for a user symbol.
    int dcode_of(const std::string& symbol, const std::string& file,
                 const NEUTRAL_DCODE_DEFINITION** user) {
        *user = nullptr;
        const int number = c_atoi(symbol.c_str() + 1);
        if (!symbol.empty() && symbol[0] == 'T') {
            const auto t = tools_.find(number);
            if (t == tools_.end())
                throw NEUTRAL_SYNTAX_ERROR("Import neutral error: unknown tool " + symbol +
                                           "\nFile: " + file);
            // Tool diameters are in file units, and a tool draws with a round aperture.
            return round_dcode(t->second * unit_);
        }
        const auto found = dcodes_.find(number);
        if (symbol.empty() || symbol[0] != 'D' || found == dcodes_.end())
            throw NEUTRAL_SYNTAX_ERROR("Import neutral error: unknown D code " + symbol +
                                       "\nFile: " + file);
        const NEUTRAL_DCODE_DEFINITION& d = found->second;
        // Sizes come out in inches, and an item the record lacks reads as 0. Item 1 is the angle,
        // so the sizes begin at item 2.
        const auto item = [&](size_t i) {
            return i < d.items.size() ? neutral_real_item(d.items[i]) * unit_ : 0.0;
        };
        const double angle = i_angle(d);
        const std::string key = "D" + std::to_string(number);
        switch (d.shape) {
        case 'C':
            return round_dcode(item(2));
        case 'S':
        case 'R': {
            const double w = item(2), h = d.shape == 'S' ? w : item(3);
            return define(key, true, outline(box(w, h), angle), true);
        }
        case 'O': {
            const double w = item(2), h = item(3);
            // An oval is a box with a circle at either end of its longer axis. For 0.06 by 0.02, r
            // is 0.02 and half is 0.02: a box of 0.04 by 0.02 and circles of 0.02 at x = -0.02 and
            // 0.02.
            const double r = std::min(w, h), half = (std::max(w, h) - r) / 2;
            const std::vector<std::pair<double, double>> b =
                w >= h ? box(w - r, h) : box(w, h - r);
            const double ex = w >= h ? half : 0, ey = w >= h ? 0 : half;
            return define(key, true,
                          outline(b, angle) + circle(r, -ex, -ey, angle) + circle(r, ex, ey, angle),
                          true);
        }
        case 'E': {
            const double w = item(2), h = item(3);
            // This cut makes all eight sides equal when width and height are the same: a width of
            // 1 gives a cut of 0.2929 and sides of 0.4142.
            const double cut = std::min(w, h) / (2 + std::sqrt(2.0));
            return define(key, true,
                          outline({{-w / 2 + cut, -h / 2},
                                   {w / 2 - cut, -h / 2},
                                   {w / 2, -h / 2 + cut},
                                   {w / 2, h / 2 - cut},
                                   {w / 2 - cut, h / 2},
                                   {-w / 2 + cut, h / 2},
                                   {-w / 2, h / 2 - cut},
                                   {-w / 2, -h / 2 + cut}},
                                  angle),
                          true);
        }
        case 'D': {
            const double w = item(2), h = item(3);
            return define(key, true, outline({{0, -h / 2}, {w / 2, 0}, {0, h / 2}, {-w / 2, 0}}, angle),
                          true);
        }
        case 'Q': {
            // The radius is held to half the shorter side so that neither box gets a negative
            // size. Two crossing boxes and four corner circles form the shape: 0.10 by 0.06 with
            // radius 0.01 gives boxes of 0.08 by 0.06 and 0.10 by 0.04, and circles of 0.02 at x
            // ±0.04, y ±0.02.
            const double w = item(2), h = item(3), r = std::min(item(4), std::min(w, h) / 2);
            std::string body = outline(box(w - 2 * r, h), angle) + outline(box(w, h - 2 * r), angle);
            for (int sx : {-1, 1})
                for (int sy : {-1, 1})
                    body += circle(2 * r, sx * (w / 2 - r), sy * (h / 2 - r), angle);
            return define(key, true, body, true);
        }
        case 'H': {
            // A ring cut by its spokes' gaps.
            const double od = item(2), id = item(3), gap = item(5);
            const int spokes = std::clamp(c_atoi(d.items.size() > 4 ? d.items[4].c_str() : "0"), 0, 64);
            // The order matters, because a primitive with exposure 0 erases only what the macro
            // drew before it: first the outer disc, then the hole, then the gaps. Each gap is a
            // bar from the centre to beyond the rim, so four spokes cut at 0, 90, 180 and 270
            // degrees from the base angle. The clamp bounds the length of the macro.
            std::string body = circle(od, 0, 0, 0) + circle(id, 0, 0, 0, 0);
            for (int k = 0; k < spokes; ++k)
                body += outline({{0, -gap / 2}, {od, -gap / 2}, {od, gap / 2}, {0, gap / 2}},
                                angle + k * 360.0 / spokes, 0);
            return define(key, true, body, true);
        }
        case 'M':
            *user = &d;
            return 0;
        default:
            throw NEUTRAL_SYNTAX_ERROR("Import neutral error: D code " + symbol +
                                       " has no shape the conversion can write\nFile: " + file);
        }
    }
    static double i_angle(const NEUTRAL_DCODE_DEFINITION& d) {
        return d.items.size() > 1 ? neutral_real_item(d.items[1]) : 0.0;
    }

    void ring(const std::vector<NEUTRAL_EDGE>& edges) {
        if (edges.empty())
            return;
        // Only the first edge's start is written. Each later edge is drawn from the current point,
        // so it has to begin where the one before it ended.
        out() += "G36*\n" + xy(edges.front().x1, edges.front().y1) + "D02*\n";
        for (const NEUTRAL_EDGE& e : edges)
            edge(e);
        out() += "G37*\n";
    }

    void edge(const NEUTRAL_EDGE& e) {
        if (!e.arc) {
            out() += "G01" + xy(e.x2, e.y2) + "D01*\n";
            return;
        }
        // The centre of the circle through the three points.
        const double ax = e.x1, ay = e.y1, bx = e.xm, by = e.ym, cx = e.x2, cy = e.y2;
        double ox, oy;
        bool ccw = true;
        // Start and end coincide on a full circle, and three points no longer fix one. The middle
        // point is taken as the opposite one, which puts the centre halfway; the direction is then
        // counter-clockwise.
        if (std::fabs(ax - cx) < 1e-12 && std::fabs(ay - cy) < 1e-12) {
            ox = (ax + bx) / 2;
            oy = (ay + by) / 2;
        } else {
            const double dd = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
            // The determinant vanishes when the three points lie on one line. No circle passes
            // through them, so the arc becomes a straight draw.
            if (std::fabs(dd) < 1e-18) {
                out() += "G01" + xy(e.x2, e.y2) + "D01*\n";
                return;
            }
            const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
            ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / dd;
            oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / dd;
            // The sign of the cross product gives the direction. The points (1,0), (0,1), (-1,0)
            // yield 2, so counter-clockwise, with the centre at (0,0).
            ccw = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0;
        }
        out() += std::string(ccw ? "G03" : "G02") + xy(e.x2, e.y2) + "I" +
                 std::to_string(digits(ox) - digits(ax)) + "J" +
                 std::to_string(digits(oy) - digits(ay)) + "D01*\n";
    }

    void feature(const NEUTRAL_FEATURE& f, const std::string& file, bool invert, int depth) {
        // Inside a symbol placed as a clear pad the polarity is turned round: its dark features
        // clear, and its clear ones draw dark.
        const bool clear = f.clear != invert;
        switch (f.kind) {
        case NEUTRAL_FEATURE_KIND::pad: {
            const NEUTRAL_DCODE_DEFINITION* user = nullptr;
            const int d = dcode_of(f.symbol, file, &user);
            // A user symbol has no aperture and is expanded in place. drew_ is left to the
            // features inside it, so a symbol without content does not count as drawing.
            if (user) {
                symbol(*user, f, file, clear, depth);
                return;
            }
            polarity(clear);
            select(d);
            out() += xy(f.numbers[0], f.numbers[1]) + "D03*\n";
            drew_ = true;
            return;
        }
        case NEUTRAL_FEATURE_KIND::straight:
        case NEUTRAL_FEATURE_KIND::arc: {
            const NEUTRAL_DCODE_DEFINITION* user = nullptr;
            const int d = dcode_of(f.symbol, file, &user);
            if (user)
                throw NEUTRAL_SYNTAX_ERROR("Import neutral error: a line drawn with the symbol " +
                                           f.symbol + "\nFile: " + file);
            polarity(clear);
            select(d);
            const auto& n = f.numbers;
            out() += xy(n[0], n[1]) + "D02*\n";
            if (f.kind == NEUTRAL_FEATURE_KIND::straight)
                out() += "G01" + xy(n[2], n[3]) + "D01*\n";
            else
                edge(NEUTRAL_EDGE{true, n[0], n[1], n[2], n[3], n[4], n[5]});
            drew_ = true;
            return;
        }
        case NEUTRAL_FEATURE_KIND::polygon:
            polarity(clear);
            // The holes are written as further regions in the same polarity as the outline. The S
            // record closes the group, and read_converted_comment answers it with
            // ImportEmitRegions.
            ring(f.outline);
            for (const auto& hole : f.holes)
                ring(hole);
            out() += "G04 :---KRV:S*\n";
            drew_ = true;
            return;
        case NEUTRAL_FEATURE_KIND::path: {
            // Gerber holds no rout paths: the path is drawn with its tool.
            const NEUTRAL_DCODE_DEFINITION* user = nullptr;
            const int d = dcode_of(f.symbol, file, &user);
            // A path with a user symbol or without edges is left out without a message, unlike a
            // line, which throws.
            if (user || f.outline.empty())
                return;
            polarity(clear);
            select(d);
            out() += xy(f.outline.front().x1, f.outline.front().y1) + "D02*\n";
            for (const NEUTRAL_EDGE& e : f.outline)
                edge(e);
            drew_ = true;
            return;
        }
        case NEUTRAL_FEATURE_KIND::text: {
            if (f.items.size() < 12)
                return;
            std::string text = f.items[11];
            while (!text.empty() && text.front() == '\'')
                text.erase(0, 1);
            while (!text.empty() && text.back() == '\'')
                text.pop_back();
            // In the neutral text a tab stands for a line break and a backspace for a comma; both
            // are put back before encoding.
            for (char& c : text)
                c = c == '\t' ? '\n' : c == '\b' ? ',' : c;
            if (text.empty())
                return;
            const double factor = neutral_real_item(f.items[6]);
            polarity(clear);
            // The line width follows the factor: 1 gives 0.012 inch and 0.5 gives 0.006. The lower
            // bound keeps a factor of 0 from making an aperture without size.
            select(round_dcode(std::max(0.012 * factor, 0.0001)));
            const bool mirror = !f.items[8].empty() && (f.items[8][0] == 'Y');
            // text_record takes the fields by position, so a change of order here needs the same
            // change there. It uses x and y (0 and 1), the height (3), the angle (5), the mirror
            // (6) and the encoded text (7).
            out() += "G04 :---KRV:T," + std::to_string(digits(neutral_real_item(f.items[2]))) +
                     ", " + std::to_string(digits(neutral_real_item(f.items[3]))) + ", " +
                     std::to_string(digits(neutral_real_item(f.items[4]))) + ", " +
                     std::to_string(digits(neutral_real_item(f.items[5]))) + ", " + real(factor) +
                     ", " + real(neutral_real_item(f.items[7])) + ", " + (mirror ? "Y" : "N") +
                     ", " + base64(text) + "*\n";
            drew_ = true;
            return;
        }
        }
    }

    // A pad of a user symbol: the symbol's features placed at the pad.
    void symbol(const NEUTRAL_DCODE_DEFINITION& d, const NEUTRAL_FEATURE& pad,
                const std::string& file, bool clear, int depth) {
        const std::string name = d.items.size() > 2 ? d.items[2] : std::string();
        // The name stack finds a symbol that comes back to itself, directly or through others; the
        // depth also stops a long chain of different symbols.
        if (depth >= k_max_symbol_depth ||
            std::find(symbol_stack_.begin(), symbol_stack_.end(), name) != symbol_stack_.end())
            throw NEUTRAL_SYNTAX_ERROR("Import neutral error: the symbol " + name +
                                       " includes itself\nFile: " + file);
        std::string why;
        const fs::path path = neutral_child_path(dir_, name + ".txt", &why);
        std::error_code ec;
        // symlink_status does not follow links, so a link in place of the symbol file is refused
        // like a missing one.
        if (path.empty() || !fs::is_regular_file(fs::symlink_status(path, ec)))
            throw NEUTRAL_SYNTAX_ERROR("Import neutral error: symbol file '" + name + ".txt' " +
                                       (why.empty() ? "is missing" : why) + "\nFile: " + file);
        auto cached = symbols_.find(name);
        // The text is read once for all layers. Nested symbols may add entries while this one is
        // being read, but a std::map leaves its elements in place, so cached stays valid.
        if (cached == symbols_.end())
            cached = symbols_.emplace(name, read_neutral_file(path)).first;
        const bool flag = d.extra_flag;
        const double a = i_angle(d);
        PLACEMENT p;
        p.mirror = flag;
        // A PLACEMENT mirrors before it turns. Turning by a and mirroring afterwards equals
        // mirroring first and turning by -a, hence the sign.
        p.angle = flag ? -a : a;
        // Pushed before the features are read, because define() looks at the current scope to
        // choose their D codes.
        push(p, double(digits(pad.numbers[0])), double(digits(pad.numbers[1])));
        symbol_stack_.push_back(name);
        read_neutral_features(cached->second, name + ".txt", [&](const NEUTRAL_FEATURE& f) {
            feature(f, name + ".txt", clear, depth + 1);
        });
        symbol_stack_.pop_back();
        pop();
    }
};

} // namespace

std::vector<CONVERTED_FILE> write_converted_gerber_files(const fs::path& neutral,
                                                         const fs::path& output,
                                                         KRV::IUserMessages* messages,
                                                         int first_dcode) {
    std::error_code ec;
    // The error code is not looked at; a folder that could not be made shows at the first file
    // written, which throws.
    fs::create_directories(output, ec);
    const double unit =
        inches_per_unit(read_neutral_job_units(neutral_definition_text(neutral, "Job.txt", true)));
    const auto layers = read_neutral_layers_setup(neutral_definition_text(neutral, "LayersSetup.txt", true));
    std::map<int, double> tools;
    for (const NEUTRAL_TOOL_RECORD& t : read_neutral_tools(neutral_definition_text(neutral, "Tools.txt", false)))
        tools[t.number] = t.diameter;
    std::map<int, NEUTRAL_DCODE_DEFINITION> dcodes;
    for (const auto& [n, text] : read_neutral_dcodes(neutral_definition_text(neutral, "DCodes.txt", false)))
        dcodes[n] = parse_neutral_dcode(n, text);

    // Layer types as the neutral reader gives them: outer layers paired top and bottom.
    std::vector<uint8_t> types;
    // All types are worked out before the main loop, since the pairing of outer layers needs the
    // whole list at once. An unknown abbreviation becomes 255.
    for (const NEUTRAL_LAYER_RECORD& r : layers) {
        const int type = layer_type_from_abbrev(r.type.c_str());
        uint8_t t = uint8_t(type < 0 ? 255 : type);
        if (t == k_lt_cmu && r.name == "comp_+_bot")
            t = k_lt_cml;
        types.push_back(t);
    }
    pair_neutral_layer_types(types);

    // The nets the job's features are linked to (FeatureNets.txt), and the pads of the outer
    // copper so linked: they make the netlist when there are any (the netlist's own points may
    // lie off the pads).
    std::vector<std::string> feature_nets;
    {
        std::istringstream names(neutral_definition_text(neutral, "FeatureNets.txt", false));
        std::string line;
        while (std::getline(names, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            // Empty lines are kept, because a feature names its net by line number from 1, and
            // dropping one would shift all the nets after it.
            feature_nets.push_back(line);
        }
    }
    struct LINKED_PAD {
        std::string net;
        double x, y; // digits
        int access;  // 1 top, 2 bottom
    };
    std::vector<LINKED_PAD> linked;

    std::vector<CONVERTED_FILE> files;
    std::map<std::string, std::string> symbol_cache;
    std::string components;
    int sequence = 0;
    // Gerber keeps the numbers below 10 for operations such as D01 to D03, so apertures start at
    // 10 at the lowest.
    int next_dcode = std::max(first_dcode, 10);
    for (size_t i = 0; i < layers.size(); ++i) {
        const NEUTRAL_LAYER_RECORD& r = layers[i];
        std::string name = r.name.substr(0, r.name.find('\t'));
        uint8_t type = types[i];
        if (type == k_lt_sig && r.negative)
            type = k_lt_p01;
        if (messages)
            messages->Progress("Converting layer %s", name.c_str());
        LAYER_WRITER writer(neutral, unit, dcodes, tools, messages, symbol_cache, next_dcode);
        NEUTRAL_LAYER_VISITOR visitor;
        visitor.file = [&](const fs::path& file, const TWO_D_TRANSFORMATION& t, bool component) {
            // Component files draw nothing. Their text is joined over all layers and written once
            // at the end.
            if (component) {
                components += read_neutral_file(file);
                return;
            }
            writer.feature_file(file, t);
            if (feature_nets.empty() || (type != k_lt_cpu && type != k_lt_cpl))
                return;
            // Expects a net from 1 to the size of feature_nets, which the feature callback below
            // checks first. The position is scaled to digits and then placed by the same transform
            // the writer got, so it matches the drawn pad.
            const auto place = [&](double x, double y, int net) {
                const double X = x * unit * k_digits_per_inch, Y = y * unit * k_digits_per_inch;
                linked.push_back({feature_nets[size_t(net) - 1], t.m00 * X + t.m01 * Y + t.tx,
                                  t.m10 * X + t.m11 * Y + t.ty, type == k_lt_cpu ? 1 : 2});
            };
            read_neutral_features(
                read_neutral_file(file), file.filename().string(), [&](const NEUTRAL_FEATURE& f) {
                    if (f.net <= 0 || size_t(f.net) > feature_nets.size() || f.clear)
                        return;
                    if (f.kind == NEUTRAL_FEATURE_KIND::pad) {
                        place(f.numbers[0], f.numbers[1], f.net);
                    } else if (f.kind == NEUTRAL_FEATURE_KIND::polygon && !f.outline.empty()) {
                        // A pad of another shape (a surface): the centre of its outline's box.
                        double x0 = f.outline[0].x1, x1 = x0, y0 = f.outline[0].y1, y1 = y0;
                        for (const NEUTRAL_EDGE& e : f.outline) {
                            x0 = std::min({x0, e.x1, e.x2});
                            x1 = std::max({x1, e.x1, e.x2});
                            y0 = std::min({y0, e.y1, e.y2});
                            y1 = std::max({y1, e.y1, e.y2});
                        }
                        place((x0 + x1) / 2, (y0 + y1) / 2, f.net);
                    }
                });
        };
        visitor.repeat_begin = [&](int nx, int ny, lPOINT step) { writer.repeat_begin(nx, ny, step); };
        visitor.repeat_end = [&] { writer.repeat_end(); };
        // The walker's transforms map file units to 4.6 digits.
        walk_neutral_layer_file(neutral, "Layer" + std::to_string(r.id) + ".txt",
                                unit * k_digits_per_inch, visitor);
        // A layer that drew nothing gets no file and takes no sequence number, so the L files are
        // numbered without gaps.
        if (!writer.drew())
            continue;
        std::string text = "G04 Converted from the ODB++ layer " + comment_safe(name) + "*\n";
        text += "%FSLAX46Y46*%\n%MOIN*%\n";
        if (r.negative)
            text += "%IPNEG*%\n";
        text += "G75*\nG01*\n" + writer.take() + "M02*\n";
        const std::string file = "L" + std::to_string(++sequence) + ".gbr";
        if (!write_text_file((output / file).string().c_str(), text.c_str()))
            throw_error("Can't write '%s'", (output / file).string().c_str());
        files.push_back({file, name, layer_type_abbrev(type).GetString()});
    }

    // The netlist as IPC-D-356: top points on netlist layer 1, bottom ones on layer 2, points of
    // both sides through.
    const std::string net_text = neutral_definition_text(neutral, "netlist.txt", false);
    // Linked pads take precedence: as soon as there is one, the points of netlist.txt are not read
    // at all.
    if (!linked.empty()) {
        // Positions are in millionths of an inch here, so the units per inch are divided by the
        // same factor.
        const double scale = db_units_per(0) / k_digits_per_inch;
        NETLIST_FILE out;
        out.title = "Converted from an ODB++ job's net links";
        for (const LINKED_PAD& l : linked) {
            NETLIST_PAD pad;
            pad.net = l.net == "$NONE$" ? "" : CString(l.net.c_str());
            pad.x = int32_t(std::lround(l.x * scale));
            pad.y = int32_t(std::lround(l.y * scale));
            pad.access = l.access;
            out.pads.push_back(pad);
        }
        if (!write_netlist_file((output / "netlist.ipc").string().c_str(), out))
            throw_error("Can't write the converted netlist '%s'",
                        (output / "netlist.ipc").string().c_str());
        files.push_back({"netlist.ipc", "", "NET"});
    } else if (!net_text.empty()) {
        const ODB_NETLIST netlist = read_odb_netlist(
            net_text, [messages](const std::string& key, const std::string& line) {
                if (messages)
                    messages->Warning(true, key.c_str(), "%s", line.c_str());
            });
        const double scale = db_units_per(netlist.metric ? 3 : 0);
        NETLIST_FILE out;
        out.title = "Converted from an ODB++ netlist";
        for (const ODBNetpoint& p : netlist.points) {
            // Points with a negative net number belong to no net and are left out.
            if (p.net < 0)
                continue;
            NETLIST_PAD pad;
            const auto name = netlist.names.find(p.net);
            const std::string net = name == netlist.names.end() ? "" : name->second;
            pad.net = net == "$NONE$" ? "" : CString(net.c_str());
            pad.x = int32_t(std::lround(p.x * scale));
            pad.y = int32_t(std::lround(p.y * scale));
            pad.access = p.side == 1 ? 1 : p.side == 2 ? 2 : 0;
            // A positive size goes into size_x alone with size_y 0; otherwise the two extra values
            // give width and height.
            pad.size_x = int32_t(std::lround((p.size > 0 ? p.size : p.extra1) * scale));
            pad.size_y = p.size > 0 ? 0 : int32_t(std::lround(p.extra2 * scale));
            pad.mid_point = p.mark != 0;
            out.pads.push_back(pad);
        }
        // With no point left no file is listed, so netlist_file stays empty and
        // import_legacy_netlist has nothing to do.
        if (!out.pads.empty()) {
            if (!write_netlist_file((output / "netlist.ipc").string().c_str(), out))
                throw_error("Can't write the converted netlist '%s'",
                                    (output / "netlist.ipc").string().c_str());
            files.push_back({"netlist.ipc", "", "NET"});
        }
    }
    if (!components.empty()) {
        if (!write_text_file((output / "components.dat").string().c_str(), components.c_str()))
            throw_error("Can't write '%s'", (output / "components.dat").string().c_str());
        // The type stays empty; import_legacy recognises this entry by its file name, so the two
        // names must agree.
        files.push_back({"components.dat", "", ""});
    }
    return files;
}

// ---- reading the records back ----

namespace {

// The transforms that were in force before each open placement, the outermost first. The front
// entry is thus the one the file started with.
std::vector<IMPORT_TRANSFORM> g_placements;

bool starts_no_case(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::toupper((unsigned char)text[i]) !=
                                    std::toupper((unsigned char)prefix[i]))
            return false;
    return true;
}

std::vector<std::string> comma_items(const std::string& text) {
    std::vector<std::string> out;
    std::string item;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The end of the text closes the last item, so "a, ,b" gives three items, the middle one
        // empty, and an empty text gives one empty item.
        if (i == text.size() || text[i] == ',') {
            const size_t a = item.find_first_not_of(" \t");
            const size_t b = item.find_last_not_of(" \t");
            out.push_back(a == std::string::npos ? std::string() : item.substr(a, b - a + 1));
            item.clear();
        } else {
            item += text[i];
        }
    }
    return out;
}

// The result is always false, so a handler can report a record and refuse it in one return
// statement.
bool unknown_record(const std::string& text) {
    show_error("%s\n%s", format_message(true, 14).GetString(), text.c_str());
    return false;
}

bool text_record(const std::string& record, const std::string& whole) {
    std::string rest = record.substr(1);
    if (!rest.empty() && rest[0] == ',')
        rest.erase(0, 1);
    const std::vector<std::string> items = comma_items(rest);
    if (items.size() < 8 || items[7].empty())
        return unknown_record(whole);
    CString decoded(items[7].c_str());
    if (!base64_decode_in_place(decoded) || decoded.IsEmpty())
        return unknown_record(whole);
    const IMPORT_TRANSFORM& t = g_import_transform;
    IMPORT_TEXT text;
    text.text = decoded;
    text.at = t.apply(c_atof(items[0].c_str()), c_atof(items[1].c_str()));
    text.height = int32_t(std::lround(std::fabs(c_atof(items[3].c_str()) * t.effective_scale_y)));
    const bool mirror = !items[6].empty() && (std::toupper((unsigned char)items[6][0]) == 'Y' ||
                                              std::toupper((unsigned char)items[6][0]) == 'T');
    // The record's angle and the transform's are added, and a mirrored transform reverses the sum:
    // 30 under a mirror without a turn becomes 330. In the same way a mirrored text under a
    // mirrored transform reads normally again.
    double angle = c_atof(items[5].c_str()) + t.angle;
    if (t.one_axis_mirror())
        angle = -angle;
    angle = std::fmod(angle + 720.0, 360.0);
    text.angle = angle;
    text.mirrored = mirror != t.one_axis_mirror();
    // The ODB standard font when it is installed, else the first font.
    text.font = font_file_path(6).IsEmpty() ? 0 : 6;
    if (text.at.is_invalid() || text.height <= 0 || !g_import_sink.text_block(text))
        return unknown_record(whole);
    return true;
}

} // namespace

void reset_converted_comments() {
    // A file that ended inside placements leaves the transform it had before them.
    if (!g_placements.empty())
        g_import_transform = g_placements.front();
    g_placements.clear();
}

bool read_converted_comment(const std::string& text) {
    static const char k_prefix[] = ":---KRV:";
    // Ordinary comments count as handled, so only records with the prefix can fail.
    if (!starts_no_case(text, k_prefix))
        return true;
    // sizeof counts the closing zero of the prefix, hence the 1 taken off.
    const std::string record = text.substr(sizeof k_prefix - 1);
    const char kind = record.empty() ? '\0' : char(std::toupper((unsigned char)record[0]));
    if (kind == 'S' && record.size() == 1) {
        g_import_sink.ImportEmitRegions();
        return true;
    }
    if (kind == 'T')
        return text_record(record, text);
    // Tested ahead of the bare X, which closes a placement. The 8 below is the length of
    // "XFM_PUSH"; the values follow it.
    if (kind == 'X' && starts_no_case(record, "XFM_PUSH")) {
        // The placement in front of the current transform: its linear part after the current
        // one's, its offset (file digits) mapped by the current transform.
        const IMPORT_TRANSFORM p = IMPORT_TRANSFORM::parse(CString(record.substr(8).c_str()));
        const IMPORT_TRANSFORM cur = g_import_transform;
        // Bounds the nesting, so a file that keeps opening placements is refused instead of
        // growing the stack.
        if (g_placements.size() >= 256)
            return unknown_record(text);
        // Starts as a copy, so whatever a placement does not set, such as the scale, carries over.
        // With an offset of (1000, 0) and no turn, mirror or scale, a pushed offset of (200, 50)
        // lands at (1200, 50).
        IMPORT_TRANSFORM n = cur;
        const lPOINT off = cur.apply(double(p.offset_x), double(p.offset_y));
        if (off.is_invalid())
            return unknown_record(text);
        n.mirror = cur.mirror ^ p.mirror;
        // The same rule as in LAYER_WRITER::push. The two have to agree, or the writer's choice of
        // apertures would not fit the angle in force here.
        n.set_angle(cur.angle + (cur.one_axis_mirror() ? -p.angle : p.angle));
        n.offset_x = off.x;
        n.offset_y = off.y;
        // Saved and replaced only after all checks, so a refused record leaves the transform and
        // the stack as they were.
        g_placements.push_back(cur);
        g_import_transform = n;
        return true;
    }
    if (kind == 'X' && record.size() == 1) {
        // A close without an open placement is an error, as there is no transform to return to.
        if (g_placements.empty())
            return unknown_record(text);
        g_import_transform = g_placements.back();
        g_placements.pop_back();
        return true;
    }
    // The prefix matched but the kind is unknown, so the record is refused and not passed over
    // like a foreign comment.
    return unknown_record(text);
}
