/*
 * Converts DPF text to extended Gerber, writes it to a temporary file and passes that file to the
 * Gerber importer. CONVERTER moves one cursor through the text, collecting aperture definitions
 * and drawing statements in two separate strings that run() joins behind a header. Blocks send the
 * cursor back to read the same text again for each copy, so a statement's result depends on the
 * offset, aperture, polarity and net in force at that moment. The output path and its folder are
 * kept in globals shared by the conversion and the clean-up. The clean-up has to come after the
 * Gerber import, which still needs the file.
 */
#include "importers/dpf/DPF_IMPORT.h"

#include "foundation/CFolderUtils.h"
#include "foundation/CamErrorMessages.h"
#include "foundation/IErrorMessages.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/IMPORT_KIND_SCOPE.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "platform/AtomicOutputFile.h"
#include "platform/input_files.h"
#include "polysets/group_intersections.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Dunmore {

namespace {

// At zero a successful conversion reports nothing; errors are reported at any level.
int g_verbosity = 0;
CString g_conversion_folder;
// Owns the characters that info->output points to, so a later conversion changes what an earlier
// caller's pointer reads.
std::string g_output_path;

constexpr double k_pi = 3.14159265358979323846;

// Thrown from any parsing depth and caught in dpf_to_gerber_text, so the parser needs no return
// codes and a half-built result is simply dropped.
struct DPF_ERROR : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct POINT_D {
    double x = 0, y = 0;
};

// One contour of a COMPLEX aperture, CONTOUR region or stroke list: its statements in order.
struct PATH_STEP {
    char kind = 'M'; // M move, D draw, C arc
    // Both points are absolute and in the file's units; centre and cw mean something only when
    // kind is 'C'.
    POINT_D to, centre;
    bool cw = true;
};

// Prints six fixed decimals and trims the tail: 0.250000 becomes 0.25 and 3.000000 becomes 3.
// std::to_chars ignores the locale, so the decimal mark stays a point, as Gerber needs.
std::string number_text(double v) {
    if (std::fabs(v) < 5e-10)
        v = 0;
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    std::string s(buffer, r.ptr);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    // A tiny negative value such as -0.0000001 prints as -0.000000 and is trimmed to -0, which is
    // written as plain 0.
    return s == "-0" ? "0" : s;
}

class CONVERTER {
public:
    // The text is held by reference, so the caller's string must outlive the converter.
    CONVERTER(const std::string& text, size_t max_output) : t_(text), max_(max_output) {}

    std::string run() {
        parse_items(false);
        // A region has no end mark of its own. When the text stops inside one, parse_items returns
        // with it still open, and the closing G37 has to be written here.
        close_region();
        // The header is put together after parsing because the units are known only then. Format
        // 4.6 absolute matches the factor of 1e6 in coord(), so the two must change together.
        std::string out = "G04 Converted from Barco DPF*\n%FSLAX46Y46*%\n";
        out += metric_ ? "%MOMM*%\n" : "%MOIN*%\n";
        out += "G75*\n%LPD*%\n";
        // Definitions go ahead of all drawing, wherever in the text they stood, so each D code
        // exists before it is selected.
        out += defs_;
        out += body_;
        out += "M02*\n";
        return out;
    }

private:
    // ----- the text -----
    bool at_end() const { return p_ >= t_.size(); }
    // Gives NUL at the end of the text, so callers can compare characters without a bounds test of
    // their own.
    char peek() const { return at_end() ? '\0' : t_[p_]; }
    bool line_start() const { return p_ == 0 || t_[p_ - 1] == '\n'; }
    // Counts newlines from the start on each call, which is affordable because it is used only for
    // error messages.
    int line_number() const {
        int n = 1;
        for (size_t i = 0; i < p_ && i < t_.size(); ++i)
            n += t_[i] == '\n';
        return n;
    }
    [[noreturn]] void fail(const char* what) {
        std::ostringstream s;
        s << "line " << line_number() << ": " << what;
        throw DPF_ERROR(s.str());
    }
    void skip_line() {
        while (!at_end() && t_[p_] != '\n')
            ++p_;
        if (!at_end())
            ++p_;
    }
    // A carriage return counts as a blank, so lines ending in CR LF read like those ending in LF.
    // The newline itself is left for the caller, as it ends a statement line.
    void skip_blanks() {
        while (!at_end() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\r'))
            ++p_;
    }
    bool take(char c) {
        if (peek() != c)
            return false;
        ++p_;
        return true;
    }
    // The cursor moves only on a full match, so callers can try one keyword after another from the
    // same position. A text that ends too early just fails to match.
    bool take_text(const char* s) {
        const size_t n = std::char_traits<char>::length(s);
        if (t_.compare(p_, n, s) != 0)
            return false;
        p_ += n;
        return true;
    }
    double number() {
        const char* begin = t_.data() + p_;
        const char* end = t_.data() + t_.size();
        // std::from_chars does not accept a leading plus sign, so it is stepped over here.
        if (begin < end && *begin == '+')
            ++begin;
        double v = 0;
        const auto r = std::from_chars(begin, end, v);
        // Infinity and NaN are valid input to from_chars and are refused here, as are magnitudes
        // above 1e7, which keeps later scaling well inside the integer range.
        if (r.ec != std::errc() || !std::isfinite(v) || std::fabs(v) > 1e7)
            fail("a number was expected");
        p_ = size_t(r.ptr - t_.data());
        return v;
    }
    long integer() {
        const char* begin = t_.data() + p_;
        const char* end = t_.data() + t_.size();
        long v = 0;
        const auto r = std::from_chars(begin, end, v);
        if (r.ec != std::errc())
            fail("a whole number was expected");
        p_ = size_t(r.ptr - t_.data());
        return v;
    }
    void comma() {
        if (!take(','))
            fail("',' was expected");
    }
    POINT_D point() {
        POINT_D q;
        q.x = number();
        comma();
        q.y = number();
        return q;
    }

    // ----- output -----
    double to_out(double v) const { return v * unit_factor_; }
    std::string coord(double v) const {
        // Six implied decimals: 250 mil is 0.25 inch and is written as 250000. The bound below
        // keeps the cast to long long defined, even after the offsets of nested blocks have been
        // added.
        const double scaled = std::round(to_out(v) * 1e6);
        // Throws directly instead of calling fail(), which is not const.
        if (std::fabs(scaled) > 2e15)
            throw DPF_ERROR("line " + std::to_string(line_number()) +
                            ": a coordinate lies out of range");
        return std::to_string(static_cast<long long>(scaled));
    }
    std::string xy(POINT_D q) const {
        return "X" + coord(q.x + offset_.x) + "Y" + coord(q.y + offset_.y);
    }
    void emit(const std::string& s) {
        if (dry_)
            return;
        body_ += s;
        // Checked after each append, because nested copies multiply: 100 copies of a block holding
        // 100 copies replay the inner text 10,000 times. Definitions count towards the limit too.
        if (body_.size() + defs_.size() > max_)
            throw DPF_ERROR("the converted file grows too large");
    }
    void select_polarity(bool clear) {
        // Writes only on a change. The starting value, dark, agrees with the %LPD in the header.
        if (clear != polarity_clear_) {
            emit(clear ? "%LPC*%\n" : "%LPD*%\n");
            polarity_clear_ = clear;
        }
    }
    void select_aperture() {
        // A current_d_ of 0 means that no aperture has been defined yet. Setting emitted_d_ to -1
        // elsewhere forces the next call to write the selection again.
        if (current_d_ != emitted_d_ && current_d_ > 0) {
            emit("D" + std::to_string(current_d_) + "*\n");
            emitted_d_ = current_d_;
        }
    }
    void apply_net() {
        if (pending_net_ == emitted_net_)
            return;
        // An empty name deletes the net attribute, so an object without a net does not inherit the
        // one before it.
        emit(pending_net_.empty() ? std::string("%TD.N*%\n") : "%TO.N," + pending_net_ + "*%\n");
        emitted_net_ = pending_net_;
    }
    // The D code of an aperture text: one per distinct definition, the file's number when free.
    int define(long wanted, const std::string& definition, const std::string& macro = "") {
        // Replaying a block brings its plain definitions here again, and they get the code they
        // already have. Shapes built as macros carry a fresh name and therefore do not match an
        // earlier entry.
        const auto it = by_definition_.find(definition);
        if (it != by_definition_.end())
            return it->second;
        // Gerber reserves the codes below 10. If the file gives number 12 to two different shapes,
        // the first keeps D12 and the second gets the next free code.
        int d = (wanted >= 10 && wanted < 100000 && !used_.count(int(wanted))) ? int(wanted)
                                                                               : next_free();
        used_.insert({d, true});
        by_definition_[definition] = d;
        // The macro must stand before the %ADD line that refers to its name.
        if (!macro.empty())
            defs_ += macro;
        defs_ += "%ADD" + std::to_string(d) + definition + "*%\n";
        return d;
    }
    int next_free() {
        // Codes taken over from the file's own numbers may lie ahead of the counter, so they are
        // skipped.
        while (used_.count(next_d_))
            ++next_d_;
        return next_d_++;
    }
    // Points along an arc from `from` to `to` about the centre, for outlines that take no arcs.
    void arc_points(POINT_D from, const PATH_STEP& s, std::vector<POINT_D>& points) const {
        const double r = std::hypot(from.x - s.centre.x, from.y - s.centre.y);
        double a0 = std::atan2(from.y - s.centre.y, from.x - s.centre.x);
        double a1 = std::atan2(s.to.y - s.centre.y, s.to.x - s.centre.x);
        double sweep = a1 - a0;
        // Brings the sweep to the sign of the direction: clockwise from 0 to 90 degrees turns +90
        // into -270. Equal start and end angles give a full circle, not an empty arc.
        if (s.cw) {
            while (sweep >= 0)
                sweep -= 2 * k_pi;
        } else {
            while (sweep <= 0)
                sweep += 2 * k_pi;
        }
        // Steps are at most 5 degrees, with at least two segments: a sweep of 92 degrees gives 19.
        const int n = std::max(2, std::min(360, int(std::ceil(std::fabs(sweep) / (k_pi / 36)))));
        for (int k = 1; k < n; ++k) {
            const double a = a0 + sweep * k / n;
            points.push_back({s.centre.x + r * std::cos(a), s.centre.y + r * std::sin(a)});
        }
        // The end point is added exactly as read, not computed, so rounding leaves no gap before
        // the next step. The start point is the caller's to add.
        points.push_back(s.to);
    }

    // ----- statements -----
    // Reads M, D and C statements (and N) up to the end of the line or a ')' ; the steps go to
    // the list. Used by COMPLEX apertures.
    void read_path_steps(std::vector<std::vector<PATH_STEP>>& contours) {
        // Newlines are stepped over, so the list may span lines. The closing ')' is left under the
        // cursor for definition() to pass.
        for (;;) {
            skip_blanks();
            if (at_end())
                fail("')' was expected");
            if (peek() == '\n') {
                ++p_;
                continue;
            }
            if (peek() == ')')
                return;
            const char c = t_[p_++];
            PATH_STEP s;
            s.kind = c;
            if (c == 'M') {
                s.to = point();
                // Each M opens a new contour, so a contour is never empty and its first step is a
                // move; complex_macro relies on both.
                contours.emplace_back();
                contours.back().push_back(s);
            } else if (c == 'D' || c == 'C') {
                if (contours.empty())
                    fail("a contour must start with M");
                s.to = point();
                if (c == 'C') {
                    comma();
                    s.centre = point();
                    comma();
                    if (take_text("CCW"))
                        s.cw = false;
                    else if (take_text("CW"))
                        s.cw = true;
                    else
                        fail("CW or CCW was expected");
                }
                contours.back().push_back(s);
            } else if (c == 'N') {
                integer();
            } else {
                fail("an M, D or C statement was expected");
            }
        }
    }

    // The contours of a COMPLEX aperture nest: the outermost are dark, the ones inside them
    // clear, the ones inside those dark again. They are peeled from the outside in
    // (layer_nested_groups) on integer coordinates and written back as outline primitives whose
    // exposure alternates with the depth.
    std::string complex_macro(const std::vector<std::vector<PATH_STEP>>& contours,
                              std::string& name) {
        // The running number keeps macro names distinct across all the macro shapes in the output.
        name = "DPFC" + std::to_string(++macros_);
        // The nesting is found on integers: 1e5 per output unit (10 nm, or 0.254 micron), so that
        // the written coordinates keep their six decimals.
        const double db_per_out = 1e5;
        std::list<lPOLYGROUP*> groups;
        // Deletes whatever groups are still in the list when the function is left, including when
        // fail() throws halfway through the contours.
        struct OWNED {
            std::list<lPOLYGROUP*>& list;
            ~OWNED() {
                for (lPOLYGROUP* g : list)
                    delete g;
            }
        } owned{groups};
        for (const auto& contour : contours) {
            std::vector<POINT_D> points;
            POINT_D at = contour.front().to;
            points.push_back(at);
            for (size_t i = 1; i < contour.size(); ++i) {
                if (contour[i].kind == 'C')
                    arc_points(at, contour[i], points);
                else
                    points.push_back(contour[i].to);
                at = contour[i].to;
            }
            // Closes a contour whose last point differs from its first, so the size test below can
            // count the repeated point.
            if (points.front().x != points.back().x || points.front().y != points.back().y)
                points.push_back(points.front());
            // With the closing point repeated, a triangle has four points; anything shorter
            // encloses no area and is left out.
            if (points.size() < 4)
                continue;
            std::vector<lPOINT> db;
            for (const POINT_D& q : points) {
                const double x = std::round(to_out(q.x) * db_per_out);
                const double y = std::round(to_out(q.y) * db_per_out);
                // Written as a negated "within range" test so that a NaN fails as well. The limit
                // of 1e9 fits in int32_t and stands for 10,000 output units.
                if (!(std::fabs(x) <= 1e9 && std::fabs(y) <= 1e9))
                    fail("a coordinate of the COMPLEX aperture lies out of range");
                db.push_back(lPOINT(int32_t(x), int32_t(y)));
            }
            auto* g = new lPOLYGROUP(lPOLY(db.data(), int(db.size())));
            groups.push_back(g);
        }
        struct LAYERS {
            std::string text;
            int depth = 0;
            double out_per_db = 1;
            // Appends one outline primitive (code 4). The count excludes the repeated start point:
            // a square writes "4,1,4", then five coordinate pairs, then the rotation 0.
            void ring(const lPOLY& p, bool dark) {
                if (p.count < 3)
                    return;
                std::string points;
                lPOINT first;
                // k counts the vertices while i follows the polygon's own order through
                // next_vertex_index, so the loop does not assume that neighbours lie at
                // consecutive indices.
                for (int32_t i = 0, k = 0; k < p.count; ++k, i = p.next_vertex_index(i)) {
                    const lPOINT v = p.vertex_point(i);
                    if (k == 0)
                        first = v;
                    points +=
                        "," + number_text(v.x * out_per_db) + "," + number_text(v.y * out_per_db);
                }
                points += "," + number_text(first.x * out_per_db) + "," +
                          number_text(first.y * out_per_db);
                text += std::string("4,") + (dark ? "1," : "0,") + std::to_string(p.count) +
                        points + ",0*\n";
            }
        } layers;
        layers.out_per_db = 1.0 / db_per_out;
        // The order of the layers carries the meaning: macro primitives are applied in sequence,
        // so a clear outline erases only what was written before it, and a dark one inside it must
        // come later still.
        layer_nested_groups(
            groups,
            [](std::list<lPOLYGROUP*>& layer, void* context) {
                auto& out = *static_cast<LAYERS*>(context);
                // Depth 0 is dark, 1 clear, 2 dark again. The counter lives in the context because
                // the callback is a plain function without captures.
                const bool dark = out.depth % 2 == 0;
                for (const lPOLYGROUP* g : layer) {
                    if (!g->outline())
                        continue;
                    out.ring(*g->outline(), dark);
                    for (const lPOLY* h = g->holes(); h; h = h->next)
                        out.ring(*h, !dark);
                }
                ++out.depth;
            },
            &layers);
        return "%AM" + name + "*\n" + layers.text + "%\n";
    }

    // After "A<n>=": the definition; the region, block and aperture states follow it.
    void definition() {
        const long n = integer();
        if (!take('='))
            fail("'=' was expected");
        // A new definition of any sort ends the region before it, and this must happen before the
        // region flags are set again below.
        close_region();
        // The whole words are tried before the single letters further down; otherwise CONTOUR and
        // COMPLEX would be taken for the circle letter C.
        if (take_text("BLOCK,(")) {
            block();
            return;
        }
        if (take_text("CONTOUR")) {
            region_clear_ = take_text(",REVERSE");
            // Only the mode is set here. G36 waits for the first M, so a CONTOUR without
            // statements writes nothing.
            region_open_ = false;
            in_region_ = true;
            skip_line();
            return;
        }
        std::string def, macro;
        if (take_text("COMPLEX,(")) {
            std::vector<std::vector<PATH_STEP>> contours;
            read_path_steps(contours);
            ++p_; // ')'
            std::string name;
            macro = complex_macro(contours, name);
            def = name;
            // With no contours there is nothing to put in a macro, so a circle of size zero stands
            // in and the draws that follow still have an aperture to select.
            if (contours.empty()) {
                def = "C,0";
                macro.clear();
            }
        } else if (take_text("THERMAL")) {
            comma();
            const double outer = number();
            comma();
            const double inner = number();
            comma();
            const double gap = number();
            comma();
            const long cuts = integer();
            comma();
            const double angle = number();
            take_text(",RS");
            std::string name = "DPFT" + std::to_string(++macros_);
            // A dark disc of the outer diameter with a clear disc of the inner diameter over it
            // leaves the ring; the clear bars added below then cut the gaps.
            macro = "%AM" + name + "*\n1,1," + number_text(to_out(outer)) + ",0,0*\n1,0," +
                    number_text(to_out(inner)) + ",0,0*\n";
            // Limited to 1 to 8 bars, which also keeps the division below away from zero.
            const int count = int(std::max(1L, std::min(cuts, 8L)));
            for (int k = 0; k < count; ++k) {
                // The bars share the full turn evenly: four cuts at 45 degrees lie at 45, 135, 225
                // and 315. Each runs from the centre for a length equal to the outer diameter,
                // twice the ring's radius, so it passes right through the ring.
                const double a = (angle + k * 360.0 / count) * k_pi / 180;
                macro += "20,0," + number_text(to_out(gap)) + ",0,0," +
                         number_text(to_out(outer) * std::cos(a)) + "," +
                         number_text(to_out(outer) * std::sin(a)) + ",0*\n";
            }
            macro += "%\n";
            def = name;
        } else if (take_text("BOX")) {
            comma();
            const double x = number();
            comma();
            const double y = number();
            double r = 0;
            if (take_text(",R="))
                r = number();
            // Once the rounding takes up the whole shorter side, the shape is a standard obround:
            // 4 by 2 with R=1 becomes O,4X2. The small tolerance absorbs rounding in the input.
            if (2 * r >= std::min(x, y) - 1e-9) {
                def = "O," + number_text(to_out(x)) + "X" + number_text(to_out(y));
            } else {
                std::string name = "DPFB" + std::to_string(++macros_);
                const double w = to_out(x), h = to_out(y), q = to_out(r);
                // Two crossed rectangles and four corner discs make the rounded box. For 4 by 2
                // with R=0.5 the rectangles are 3 by 2 and 4 by 1, and discs of diameter 1 sit at
                // (±1.5, ±0.5).
                macro = "%AM" + name + "*\n21,1," + number_text(w - 2 * q) + "," + number_text(h) +
                        ",0,0,0*\n21,1," + number_text(w) + "," + number_text(h - 2 * q) +
                        ",0,0,0*\n";
                for (int sx : {-1, 1})
                    for (int sy : {-1, 1})
                        macro += "1,1," + number_text(2 * q) + "," + number_text(sx * (w / 2 - q)) +
                                 "," + number_text(sy * (h / 2 - q)) + "*\n";
                macro += "%\n";
                def = name;
            }
        } else {
            const char letter = peek();
            if (letter == 'C' || letter == 'S' || letter == 'O') {
                ++p_;
                comma();
                const double x = number();
                if (letter == 'C')
                    def = "C," + number_text(to_out(x));
                else if (letter == 'S')
                    def = "R," + number_text(to_out(x)) + "X" + number_text(to_out(x));
                else {
                    std::string name = "DPFO" + std::to_string(++macros_);
                    // The polygon primitive takes the diameter through the corners, while x is the
                    // width across the flats, hence the division: 1 becomes 1.082392. The turn of
                    // 22.5 degrees sets flats parallel to the axes.
                    macro = "%AM" + name + "*\n5,1,8,0,0," +
                            number_text(to_out(x) / std::cos(k_pi / 8)) + ",22.5*\n%\n";
                    def = name;
                }
            } else if (letter == 'D') {
                ++p_;
                comma();
                const double x = number();
                comma();
                const double y = number();
                // The second number is the diameter of a round hole; with SR the outside is a
                // square of side x, otherwise a circle.
                if (take_text(",SR"))
                    def = "R," + number_text(to_out(x)) + "X" + number_text(to_out(x)) + "X" +
                          number_text(to_out(y));
                else
                    def = "C," + number_text(to_out(x)) + "X" + number_text(to_out(y));
            } else if (letter == 'R') {
                ++p_;
                comma();
                const double x = number();
                comma();
                const double y = number();
                def = "R," + number_text(to_out(x)) + "X" + number_text(to_out(y));
            } else {
                fail("an aperture definition was expected");
            }
        }
        const bool reverse = take_text(",REVERSE");
        skip_line();
        // Defining an aperture also selects it. The code and its polarity reach the output only
        // when a later statement draws.
        current_d_ = define(n, def, macro);
        current_clear_ = reverse;
    }

    // May be called when no region is open: it then writes nothing and only clears the flags.
    void close_region() {
        if (in_region_ && region_open_) {
            // The last hole still has to return to the anchor, since no further M will come to do
            // it.
            if (in_hole_)
                emit("G01" + xy(region_anchor_) + "D01*\n");
            emit("G37*\n");
            // Set back only after G37, because polarity may not change inside a region.
            select_polarity(false);
        }
        in_region_ = false;
        region_open_ = false;
        in_hole_ = false;
    }

    // The statements of one line (or, inside a stroke list, up to its ')').
    void statements(bool in_strokes) {
        // Returns with the cursor on the newline or the ')', which the caller consumes. Only
        // inside a stroke list do the statements run on across lines.
        for (;;) {
            skip_blanks();
            if (at_end())
                return;
            if (peek() == '\n') {
                if (!in_strokes)
                    return;
                ++p_;
                continue;
            }
            if (peek() == ')') {
                if (in_strokes)
                    return;
                fail("unexpected ')'");
            }
            const char c = t_[p_++];
            switch (c) {
            case 'N': {
                const long v = integer();
                const auto it = nets_.find(v);
                // A net number without a name is used as the name itself, so the objects stay
                // grouped by net.
                pending_net_ = it != nets_.end() ? it->second : std::to_string(v);
                break;
            }
            case 'F': {
                const POINT_D q = point();
                // Polarity, aperture and net all apply to the operations after them, so they are
                // brought up to date before the flash is written.
                select_polarity(current_clear_);
                select_aperture();
                apply_net();
                emit(xy(q) + "D03*\n");
                pending_net_.clear();
                break;
            }
            case 'M': {
                const POINT_D q = point();
                if (in_region_) {
                    if (!region_open_) {
                        // Polarity and net come before G36, as Gerber does not let the polarity
                        // change within a region.
                        select_polarity(region_clear_);
                        apply_net();
                        emit("G36*\n");
                        region_open_ = true;
                        region_anchor_ = q;
                        emit("G01" + xy(q) + "D02*\n");
                    } else {
                        // A hole: reached from the outline's closing point and left back to
                        // it, so that outline and holes make one contour.
                        if (in_hole_)
                            emit("G01" + xy(region_anchor_) + "D01*\n");
                        emit("G01" + xy(q) + "D01*\n");
                        in_hole_ = true;
                    }
                } else {
                    select_polarity(current_clear_);
                    select_aperture();
                    apply_net();
                    emit(xy(q) + "D02*\n");
                }
                // An N counts for the next F or M only. The M of a hole uses it up without writing
                // it, so the region keeps the net it was opened with.
                pending_net_.clear();
                at_ = q;
                break;
            }
            case 'D': {
                const POINT_D q = point();
                if (!in_region_)
                    select_aperture();
                // G01 is repeated on each draw because an arc before it may have left G02 or G03
                // in force.
                emit("G01" + xy(q) + "D01*\n");
                at_ = q;
                break;
            }
            case 'C': {
                const POINT_D q = point();
                comma();
                const POINT_D centre = point();
                comma();
                bool cw = true;
                if (take_text("CCW"))
                    cw = false;
                else if (!take_text("CW"))
                    fail("CW or CCW was expected");
                if (!in_region_)
                    select_aperture();
                emit(std::string(cw ? "G02" : "G03") + xy(q) + "I" + coord(centre.x - at_.x) + "J" +
                     coord(centre.y - at_.y) + "D01*\n");
                at_ = q;
                break;
            }
            case 'V':
                vector_text();
                break;
            default:
                fail("an F, M, D, C, N or V statement was expected");
            }
        }
    }

    // V x,y,("text"),font,size,( strokes ) [,R=angle] [,M=X]: the strokes, relative to the
    // text's position, drawn with the current aperture (turned and mirrored as the suffixes say).
    void vector_text() {
        const POINT_D origin = point();
        comma();
        if (!take_text("(\""))
            fail("the text was expected");
        // The text ends at a quote followed directly by ')', so a quote on its own inside the text
        // does not end it. The characters are skipped; only the strokes are drawn.
        while (!at_end() && !(t_[p_] == '"' && p_ + 1 < t_.size() && t_[p_ + 1] == ')'))
            ++p_;
        if (!take_text("\"),"))
            fail("the end of the text was expected");
        while (!at_end() && t_[p_] != ',' && t_[p_] != '\n')
            ++p_; // font name
        comma();
        number(); // size
        comma();
        if (!take('('))
            fail("the strokes were expected");
        // The strokes go out in a buffer first: the suffixes that follow say how they turn.
        const POINT_D saved_offset = offset_;
        const bool saved_dry = dry_;
        std::string saved_body;
        saved_body.swap(body_);
        // With no offset the strokes are written relative to the text's own position, so they can
        // be turned about it before being placed.
        offset_ = {0, 0};
        statements(true);
        std::string strokes;
        strokes.swap(body_);
        body_.swap(saved_body);
        offset_ = saved_offset;
        dry_ = saved_dry;
        if (!take(')'))
            fail("')' was expected");
        double angle = 0;
        bool mirror = false;
        if (take_text(",R="))
            angle = number();
        if (take_text(",M=X"))
            mirror = true;
        // Re-read the coordinates of the stroke text and place them.
        const double c = std::cos(angle * k_pi / 180), s = std::sin(angle * k_pi / 180);
        // Undoes the scaling of coord() to get file units back, mirrors, turns, then shifts. With
        // M=X and R=90 the point (1,0) becomes (-1,0) and then (0,-1). The offset used is that of
        // the enclosing block copy, already restored above.
        const auto place = [&](long long x, long long y) {
            double fx = x / 1e6 / unit_factor_, fy = y / 1e6 / unit_factor_;
            if (mirror)
                fx = -fx;
            const double rx = fx * c - fy * s, ry = fx * s + fy * c;
            return "X" + coord(rx + origin.x + offset_.x) + "Y" + coord(ry + origin.y + offset_.y);
        };
        std::istringstream in(strokes);
        std::string line;
        while (std::getline(in, line)) {
            const size_t x = line.find('X'), y = line.find('Y');
            // Aperture selections and polarity changes hold no coordinates and pass through
            // unchanged, in their place among the strokes.
            if (x == std::string::npos || y == std::string::npos ||
                line.find('I') != std::string::npos) {
                if (line.find('I') == std::string::npos)
                    emit(line + "\n");
                continue; // arcs of strokes are not expected from stroke fonts
            }
            // For "G01X1000Y-2000D01*" this reads 1000 and -2000; std::stoll stops at the D. The
            // G01 in front and the D01* behind are kept around the new coordinates.
            const long long vx = std::stoll(line.substr(x + 1, y - x - 1));
            const long long vy = std::stoll(line.substr(y + 1));
            const size_t d = line.find('D', y);
            emit(line.substr(0, x) + place(vx, vy) +
                 (d == std::string::npos ? "" : line.substr(d)) + "\n");
        }
    }

    // After "A<n>=BLOCK,(": the block's text is read once to find its end, then its copies'
    // places, then its text again for each copy (or once inside a step-and-repeat when the
    // places form a full grid and no step-and-repeat is open).
    void block() {
        skip_line();
        // Each replay starts again from this position, just after the opening line.
        const size_t start = p_;
        {
            const bool saved = dry_;
            // Text passed to emit() is dropped during this pass, whose purpose is to bring the
            // cursor to the block's ')'. Nested blocks are passed over in the same way.
            dry_ = true;
            parse_items(true);
            dry_ = saved;
        }
        if (!take(')'))
            fail("')' was expected");
        skip_line();
        std::vector<POINT_D> places;
        for (;;) {
            if (at_end())
                break;
            if (peek() == ';') {
                // This marker line ends the list of copies. Without it the list runs until a line
                // that starts with neither a blank nor ';', so an indented statement would be read
                // as a copy.
                const bool end = t_.compare(p_, 18, ";***End of steps f") == 0;
                skip_line();
                if (end)
                    break;
                continue;
            }
            if (peek() != ' ')
                break;
            for (;;) {
                skip_blanks();
                if (at_end() || peek() == '\n')
                    break;
                if (!take('F'))
                    fail("an F statement of the block's copies was expected");
                places.push_back(point());
            }
            if (!at_end())
                ++p_;
        }
        // Replaying moves the cursor back into the block, so the place to continue from is kept
        // here and restored at the end.
        const size_t after = p_;
        // Looking for the end of an enclosing block needs no copies.
        if (places.empty() || dry_)
            return;
        // Replaying a block that contains blocks calls this method again, so the limit bounds the
        // recursion. Blocks met while dry have returned already and do not count.
        if (++depth_ > 16)
            fail("blocks nested too deep");
        const auto replay = [&](POINT_D shift) {
            const POINT_D saved_offset = offset_;
            // Shifts add up through nested blocks: an inner copy at (1,2) within an outer one at
            // (10,0) is drawn at (11,2).
            offset_ = {offset_.x + shift.x, offset_.y + shift.y};
            p_ = start;
            parse_items(true);
            // A region must be closed while the copy's offset still holds, because its anchor is
            // stored unshifted and gets the offset when written.
            close_region();
            offset_ = saved_offset;
        };
        int nx = 0, ny = 0;
        double dx = 0, dy = 0;
        // Gerber step-and-repeats do not nest, so blocks inside one are copied out one by one, as
        // are places that form no grid and a single place.
        if (!in_sr_ && grid(places, nx, ny, dx, dy) && (nx > 1 || ny > 1)) {
            // The repeats run towards larger X and Y, so the content is drawn at the lowest
            // corner. Places (1,1), (3,1), (1,4) and (3,4) give X2Y2 with steps I2 and J3 and the
            // base (1,1).
            POINT_D base = places.front();
            for (const POINT_D& q : places) {
                base.x = std::min(base.x, q.x);
                base.y = std::min(base.y, q.y);
            }
            emit("%SRX" + std::to_string(nx) + "Y" + std::to_string(ny) + "I" +
                 number_text(to_out(dx)) + "J" + number_text(to_out(dy)) + "*%\n");
            in_sr_ = true;
            // Forces the aperture to be selected again inside the step-and-repeat, and once more
            // after it, rather than relying on a selection made on the other side of its boundary.
            emitted_d_ = -1;
            replay(base);
            in_sr_ = false;
            emit("%SR*%\n");
            emitted_d_ = -1;
        } else {
            for (const POINT_D& q : places)
                replay(q);
        }
        --depth_;
        p_ = after;
    }

    // Collects the distinct x and y values and requires them to be evenly spaced. The results are
    // set in full only when it returns true.
    static bool grid(const std::vector<POINT_D>& places, int& nx, int& ny, double& dx, double& dy) {
        std::vector<double> xs, ys;
        const auto add = [](std::vector<double>& v, double a) {
            for (double b : v)
                if (std::fabs(a - b) < 1e-9)
                    return;
            v.push_back(a);
        };
        for (const POINT_D& q : places) {
            add(xs, q.x);
            add(ys, q.y);
        }
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        // Three corners of a rectangle give 2 times 2 = 4 against 3 places, so no grid is reported
        // and the copies are drawn singly.
        if (xs.size() * ys.size() != places.size())
            return false;
        const auto even = [](const std::vector<double>& v, double& step) {
            // A single row or column has step 0. The values 0, 2, 4 pass with step 2, while 0, 2,
            // 5 fail.
            step = v.size() > 1 ? v[1] - v[0] : 0;
            for (size_t i = 1; i < v.size(); ++i)
                if (std::fabs(v[i] - v[i - 1] - step) > 1e-9)
                    return false;
            return true;
        };
        if (!even(xs, dx) || !even(ys, dy))
            return false;
        nx = int(xs.size());
        ny = int(ys.size());
        return true;
    }

    // Lines until the end, or (inside a block) up to a ')' at a line start.
    void parse_items(bool until_close) {
        // The first character of a line decides what it is: definitions start at the margin,
        // drawing statements are indented. Running out of text is no error here; block() notices
        // it when its ')' is missing.
        while (!at_end()) {
            const char c = peek();
            if (c == '\n' || c == '\r') {
                ++p_;
                continue;
            }
            if (c == ';') {
                skip_line();
                continue;
            }
            if (c == ')') {
                if (until_close) {
                    // The region is closed inside the block it belongs to, and the ')' stays under
                    // the cursor for block() to take.
                    close_region();
                    return;
                }
                fail("unexpected ')'");
            }
            // The units affect numbers converted after this line. Mils have no Gerber unit of
            // their own, so they are written as inches with a factor of 0.001: 500 becomes 0.5.
            if (c == 'U' && t_.compare(p_, 2, "U=") == 0) {
                p_ += 2;
                if (take_text("INCH")) {
                    metric_ = false;
                    unit_factor_ = 1.0;
                } else if (take_text("MIL")) {
                    metric_ = false;
                    unit_factor_ = 0.001;
                } else if (take_text("MM")) {
                    metric_ = true;
                    unit_factor_ = 1.0;
                } else {
                    fail("unknown units");
                }
                skip_line();
                continue;
            }
            // At the margin an N defines a net's name; within an indented line the same letter
            // refers to one.
            if (c == 'N' && p_ + 1 < t_.size() &&
                std::isdigit(static_cast<unsigned char>(t_[p_ + 1]))) {
                ++p_;
                const long v = integer();
                if (!take_text(",name=\""))
                    fail("a net name was expected");
                const size_t end = t_.find('"', p_);
                // The closing quote must come before the end of the line, or the name would
                // swallow the lines after it.
                if (end == std::string::npos || t_.find('\n', p_) < end)
                    fail("the net name has no end");
                std::string name = t_.substr(p_, end - p_);
                // The net name goes into an attribute: characters that end one are dropped.
                std::string clean;
                for (char ch : name)
                    if (ch != '*' && ch != '%' && ch != ',' && static_cast<unsigned char>(ch) >= 32)
                        clean += ch;
                // Defining a number again replaces its name for the statements that follow.
                nets_[v] = clean;
                p_ = end + 1;
                skip_line();
                continue;
            }
            if (c == 'A') {
                ++p_;
                definition();
                continue;
            }
            if (c == ' ' || c == '\t') {
                statements(false);
                continue;
            }
            fail("a statement or definition was expected");
        }
    }

    const std::string& t_;
    size_t max_;
    size_t p_ = 0;
    bool metric_ = false;
    // Output units per file unit; change it together with metric_, which chooses the unit named in
    // the header.
    double unit_factor_ = 1.0;
    std::string defs_, body_;
    // Keyed by the text after the D number, for example "C,0.01", so equal shapes share one code.
    std::map<std::string, int> by_definition_;
    std::map<int, bool> used_;
    int next_d_ = 10;
    int macros_ = 0;
    int current_d_ = 0, emitted_d_ = -1;
    bool current_clear_ = false, polarity_clear_ = false;
    bool in_region_ = false, region_open_ = false, region_clear_ = false, in_hole_ = false;
    POINT_D region_anchor_;
    std::map<long, std::string> nets_;
    // The net waiting for the next object, and the one the output has in force; empty means none.
    std::string pending_net_, emitted_net_;
    // Both are in file units. at_ is kept without the offset, which cancels out in the arc
    // distances taken from it.
    POINT_D offset_, at_;
    bool dry_ = false;
    bool in_sr_ = false;
    int depth_ = 0;
};

} // namespace

void SetVerbosity(int mode) {
    g_verbosity = mode;
}

bool dpf_to_gerber_text(const std::string& dpf, std::string& gerber, std::string& error,
                        size_t max_output) {
    // Failures of any standard kind become a false return with a message. gerber is assigned only
    // when run() succeeds, so a failure leaves the caller's string as it was.
    try {
        CONVERTER converter(dpf, max_output);
        gerber = converter.run();
        return true;
    } catch (const DPF_ERROR& e) {
        error = e.what();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

CString last_conversion_folder() {
    return g_conversion_folder;
}

unsigned char DPFToExtendedGerber(DPF_TO_EXTENDED_GERBER_INFO* info,
                                  KRV::IErrorMessages* messages) {
    if (!info || !info->source)
        return 0;
    // Cleared first, so a caller sees a null output after any later failure. messages may be null,
    // in which case failures show only in the return value.
    info->output = nullptr;
    std::ifstream in(info->source, std::ios::binary);
    if (!in) {
        if (messages)
            messages->Error("Cannot read %s", info->source);
        return 0;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string gerber, error;
    if (!dpf_to_gerber_text(buffer.str(), gerber, error)) {
        if (messages)
            messages->Error("%s: %s", info->source, error.c_str());
        return 0;
    }
    // The file is named after its source, so a folder of its own keeps two sources of the same
    // name apart.
    const CString folder = CFolderUtils::MakeUniqueFolder("dpf");
    if (folder.IsEmpty()) {
        if (messages)
            messages->Error("%s: no private temporary folder for the conversion", info->source);
        return 0;
    }
    g_conversion_folder = folder;
    std::string name = file_name_of(info->source).str();
    const size_t dot = name.rfind('.');
    // "board.dpf" becomes "board.gbr", while a name whose only dot comes first is kept whole, so
    // its name does not become empty.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    g_output_path = (std::string(folder.GetString()) + "/" + name + ".gbr");
    AtomicOutputFile out;
    // The steps run in order and stop at the first failure: open, write in full, commit. Whichever
    // fails, the output is discarded and the caller gets no path.
    if (!out.open(g_output_path.c_str()) ||
        std::fwrite(gerber.data(), 1, gerber.size(), out.file()) != gerber.size() ||
        !out.commit()) {
        out.discard();
        if (messages)
            messages->Error("Cannot write %s", g_output_path.c_str());
        return 0;
    }
    if (g_verbosity > 0 && messages)
        messages->Warning("DPF converted", true, "%s converted", info->source);
    // Points into the global string: valid until the next conversion, and not for the caller to
    // free.
    info->output = g_output_path.c_str();
    return 1;
}

} // namespace Dunmore

namespace {

// Removes the conversion's folder: only the one folder the conversion made for this file in the
// private temporary root, never a folder another path names.
void remove_conversion_folder(const CString& output) {
    const CString made = Dunmore::last_conversion_folder();
    if (made.IsEmpty() || output.IsEmpty())
        return;
    // Trailing slashes are removed on both sides, because the comparisons below are on plain text.
    const CString folder = remove_trailing_slash(folder_of(output.GetString()).GetString());
    const CString root = remove_trailing_slash(CFolderUtils::TempRootText().GetString());
    // Deletion needs both conditions: the file's folder is the one the last conversion made, and
    // its path begins with the temporary root. The length test rules out the root itself.
    if (folder != remove_trailing_slash(made.GetString()) ||
        folder.Left(root.GetLength()) != root || folder.GetLength() <= root.GetLength())
        return;
    // An exception must not leave this function: it would turn a finished import into a failure,
    // or replace the error already on its way through import_dpf.
    try {
        CFolderUtils::RemoveAll(folder.GetString());
    } catch (const std::exception&) {
        // What is left stays in the private root.
    }
}

} // namespace

bool import_dpf(const CString& path, int layer) {
    remember_input_file(path);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path.GetString(), ec);
    // If the absolute path cannot be formed, the path is used as given instead of giving up.
    const CString full = ec ? path : CString(absolute.string());
    show_progress("Reading DPF file '%s'", full.GetString());
    Dunmore::DPF_TO_EXTENDED_GERBER_INFO info;
    // Only a pointer is stored, so full has to stay alive and unchanged while info is in use.
    info.source = full.GetString();
    Dunmore::SetVerbosity(0);
    std::unique_ptr<KRV::IErrorMessages> messages = create_error_messages();
    if (!Dunmore::DPFToExtendedGerber(&info, messages.get()))
        return false;
    // Copied, because info.output points into a global that another conversion would overwrite,
    // and the path is needed again for the clean-up.
    const CString output = info.output;
    // Read as the DPF kind by every road: its slanted rectangle draws are swept with the
    // aperture's own turn.
    IMPORT_KIND_SCOPE kind(3);
    bool ok = false;
    try {
        // The DPF file's own name is passed along with the temporary path, so the importer is
        // given both.
        ok = import_gerber_file(output, layer, nullptr, file_name_of(full.GetString()).GetString());
    } catch (...) {
        // The folder is removed before the exception travels on, so a failed import cleans up like
        // a finished one.
        remove_conversion_folder(output);
        throw;
    }
    remove_conversion_folder(output);
    return ok;
}

namespace {

bool dpf_dispatcher_read(const CString& path, int first_layer) {
    return import_dpf(path, first_layer);
}

} // namespace

void install_dpf_import_hooks() {
    // Ties the DPF file guess to import_dpf; dpf_dispatcher_read only adapts the call to the form
    // the hook takes.
    install_other_import_reader(k_guess_dpf, dpf_dispatcher_read);
}
