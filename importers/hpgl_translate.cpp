#include "importers/hpgl_translate.h"

#include "database/TEXT_BLOCK.h"
#include "database/text_geometry.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/import_settings.h"
#include "platform/AtomicOutputFile.h"
#include "platform/input_files.h"
#include "polyops/even_odd_region.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

constexpr double k_plotter_unit_mm = 0.025;
constexpr double k_deg = 0.017453292519943295;
constexpr double k_min_chord = 0.01 * k_deg;
constexpr double k_limit_mm = 1'000'000.0; // far beyond any board
// The default character size (millimetres) and extra space of labels.
constexpr double k_char_width_mm = 4.9582476;
constexpr double k_char_height_mm = 3.75;
constexpr double k_extra_x = 0.013876;
constexpr double k_extra_y = 0.56789;
// The label width of SI is this factor times the given width; a user-defined character's grid
// takes the width as given.
constexpr double k_width_factor = 1.739736;
constexpr int k_largest_dcode = 99999;
constexpr int k_max_records = 5'000'000;
// Solid fills are resolved on a grid whose farthest point from the middle is at most this many
// steps (well within the engine's 32-bit coordinates).
constexpr int64_t k_grid_reach = 1'000'000'000;

struct POLY_POINT {
    double x, y; // millimetres
    bool down;   // the edge reaching the point is drawn (EP)
};

struct HPGL_FAULT {
    std::string text;
};

class TRANSLATOR {
public:
    TRANSLATOR(const std::string& plot, const Farrow::HPGL_TRANSLATE_OPTIONS& options)
        : s_(plot), options_(options) {}

    std::string run() {
        defaults();
        while (skip_separators(), pos_ < s_.size()) {
            if (s_[pos_] == '\x1b') {
                escape_sequence();
                continue;
            }
            if (s_.compare(pos_, 4, "@PJL") == 0) {
                // A job-language line of a printer driver's wrapping: to its end.
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            const char a = upper(s_[pos_]);
            if (!std::isalpha(static_cast<unsigned char>(a))) {
                ++pos_; // stray terminators and escape sequences' bytes
                continue;
            }
            if (pos_ + 1 >= s_.size())
                break;
            const char b = upper(s_[pos_ + 1]);
            instruction_at_ = pos_;
            pos_ += 2;
            instruction(a, b);
        }
        std::string out = "G04 Translated from HP-GL*\n%FSLAX46Y46*%\n%MOMM*%\nG75*\n";
        for (const auto& [code, width_um] : dcodes_)
            out += format_cstring("%%ADD%dC,%.4f*%%\n", code, width_um / 1000.0).str();
        out += body_;
        out += "M02*\n";
        return out;
    }

private:
    static char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

    // "Error in line %u col %u:" with the text of that line (at most 30 printable characters
    // from its start) and the detail.
    [[noreturn]] void fault(const std::string& text) const {
        int line = 1, column = 1;
        size_t line_start = 0;
        for (size_t i = 0; i < instruction_at_ && i < s_.size(); ++i) {
            if (s_[i] == '\n') {
                ++line;
                column = 1;
                line_start = i + 1;
            } else {
                ++column;
            }
        }
        std::string shown;
        for (size_t i = line_start; i < s_.size() && s_[i] != '\n' && shown.size() < 30; ++i)
            if (s_[i] >= 32 && s_[i] <= 126)
                shown += s_[i];
        throw HPGL_FAULT{format_cstring("Error in line %u col %u:\n%s\n%s", unsigned(line),
                                        unsigned(column), shown.c_str(), text.c_str())
                             .str()};
    }

    // ESC sequences: device control "ESC ." with H, I, M, N, P, Q, S, T or @ up to its ':';
    // "ESC ." with another character, and ESC with a character from '0' on, are that much;
    // ESC with a character from '!' to '/' (PCL's) runs to a character from '@' to '^'.
    void escape_sequence() {
        ++pos_;
        if (pos_ >= s_.size())
            return;
        const unsigned char c = static_cast<unsigned char>(s_[pos_++]);
        if (c == '.') {
            if (pos_ >= s_.size())
                return;
            const char kind = s_[pos_++];
            if (std::strchr("HIMNPQST@", kind) && kind != '\0') {
                const size_t colon = s_.find(':', pos_);
                if (colon != std::string::npos)
                    pos_ = colon + 1;
            }
        } else if (c >= 33 && c <= 47) {
            while (pos_ < s_.size() && !(s_[pos_] >= 64 && s_[pos_] <= 94))
                ++pos_;
            if (pos_ < s_.size())
                ++pos_;
        }
    }

    // IN and DF: the defaults, P1 and P2 at the frame's corners and pen 1 among them.
    void defaults() {
        p1x_ = 0;
        p1y_ = 0;
        p2x_ = k_frame_x;
        p2y_ = k_frame_y;
        pen_ = 1;
        scaling_ = false;
        absolute_ = true;
        chord_ = 5 * k_deg;
        chord_tolerance_ = false;
        for (double& w : widths_)
            w = 0.3;
        rotation_ = 0;
        default_character_size();
        label_origin_ = 1;
        direction_ = 0;
        extra_x_ = k_extra_x;
        extra_y_ = k_extra_y;
        terminator_ = '\x03';
        symbol_ = 0;
        fill_type_ = 1;
        fill_spacing_ = 0;
        fill_angle_ = 0;
        scale_type_ = 0;
    }
    void default_character_size() {
        char_w_ = k_char_width_mm;
        char_h_ = k_char_height_mm;
        relative_size_ = false;
    }

    void skip_separators() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == ';' || c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t')
                ++pos_;
            else
                break;
        }
    }
    // The parameters end at ';' or at the next letter.
    bool more() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == ',' || s_[pos_] == '\r' ||
                                    s_[pos_] == '\n' || s_[pos_] == '\t'))
            ++pos_;
        if (pos_ >= s_.size() || s_[pos_] == ';')
            return false;
        const char c = s_[pos_];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }
    double number() {
        if (!more())
            fault("a number is missing");
        const char* start = s_.c_str() + pos_;
        char* end = nullptr;
        const double v = std::strtod(start, &end);
        if (end == start || !std::isfinite(v))
            fault("the number does not read");
        pos_ += size_t(end - start);
        return v;
    }
    // A whole number parameter; values beyond any meaning are held at +-1e9, so that a
    // number too large for an int is still one.
    int integer() {
        const double v = number();
        return int(std::max(-1e9, std::min(1e9, std::trunc(v))));
    }
    void skip_instruction() {
        while (pos_ < s_.size() && s_[pos_] != ';' && s_[pos_] != '\x1b' &&
               !std::isalpha(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
    }

    // ---- coordinates ----------------------------------------------------------------------

    // User units to millimetres.
    void to_mm(double x, double y, double& mx, double& my) const {
        if (rotation_ == 90) {
            std::swap(x, y);
            x = -x;
        } else if (rotation_ == 180) {
            x = -x;
            y = -y;
        } else if (rotation_ == 270) {
            std::swap(x, y);
            y = -y;
        }
        if (scaling_) {
            mx = p1x_ + (x - sx1_) * scale_x();
            my = p1y_ + (y - sy1_) * scale_y();
            mx *= k_plotter_unit_mm;
            my *= k_plotter_unit_mm;
        } else {
            mx = x * k_plotter_unit_mm;
            my = y * k_plotter_unit_mm;
        }
        if (std::fabs(mx) > k_limit_mm || std::fabs(my) > k_limit_mm || !std::isfinite(mx) ||
            !std::isfinite(my))
            out_of_range();
    }

    // A point beyond the range: the detail gives the largest coordinate in user units.
    [[noreturn]] void out_of_range() const {
        const double largest = std::min(2e9, k_limit_mm / std::max(mm_per_user_unit(), 1e-300));
        fault(format_cstring("Largest possible coordinate=%d", int(std::lround(largest))).str());
    }

    // The user position of a point in millimetres (the inverse of to_mm): the current point of
    // CP and UC, which move in millimetres, in the units of the moves that follow.
    void follow_in_user_units(double mx, double my) {
        double x = mx / k_plotter_unit_mm, y = my / k_plotter_unit_mm;
        if (scaling_) {
            const double kx = scale_x(), ky = scale_y();
            if (kx == 0 || ky == 0)
                return;
            x = (x - p1x_) / kx + sx1_;
            y = (y - p1y_) / ky + sy1_;
        }
        if (rotation_ == 90) {
            std::swap(x, y);
            y = -y;
        } else if (rotation_ == 180) {
            x = -x;
            y = -y;
        } else if (rotation_ == 270) {
            std::swap(x, y);
            x = -x;
        }
        ux_ = x;
        uy_ = y;
    }

    // Plotter units per user unit while scaling is on.
    double scale_x() const {
        return scale_type_ == 2 ? factor_x_ : (p2x_ - p1x_) / (sx2_ - sx1_);
    }
    double scale_y() const {
        return scale_type_ == 2 ? factor_y_ : (p2y_ - p1y_) / (sy2_ - sy1_);
    }
    // Isotropic scaling (SC type 1, or type 0 with the option): both axes take the smaller
    // scale, each keeping its sign, and P2 moves so that the user frame spans that much.
    void apply_isotropic() {
        if (!scaling_ || scale_type_ == 2 || (scale_type_ == 0 && !options_.isotropic))
            return;
        double kx = scale_x(), ky = scale_y();
        const double k = std::min(std::fabs(kx), std::fabs(ky));
        kx = std::copysign(k, kx);
        ky = std::copysign(k, ky);
        p2x_ = p1x_ + std::round(kx * (sx2_ - sx1_));
        p2y_ = p1y_ + std::round(ky * (sy2_ - sy1_));
    }

    // The next number from `from` up that no aperture uses.
    int free_dcode(int& cursor) {
        while (dcodes_.count(cursor))
            ++cursor;
        if (cursor > k_largest_dcode)
            fault(format_cstring("the plot needs more D codes than the numbers from the first "
                                 "new D code %d up to %d",
                                 first_dcode_, k_largest_dcode)
                      .str());
        return cursor;
    }
    void use_dcode(int code) {
        if (code != current_dcode_) {
            current_dcode_ = code;
            body_ += format_cstring("D%d*\n", current_dcode_).str();
        }
    }
    // The current pen's D code: the first new D code + pen - 1 with a round aperture of the
    // pen's width; when that number already has another width, a number from the first new
    // D code + 200 up.
    void select_aperture() {
        const long um = std::lround(widths_[pen_ - 1] * 1000);
        const std::pair<int, long> key{pen_, um};
        auto it = pen_dcodes_.find(key);
        if (it == pen_dcodes_.end()) {
            int code = first_dcode_ + pen_ - 1;
            if (dcodes_.count(code))
                code = free_dcode(extra_cursor_);
            dcodes_[code] = um;
            it = pen_dcodes_.emplace(key, code).first;
        }
        use_dcode(it->second);
    }
    // The D code of text: with "Auto-Select text D Code" a round aperture of a fourteenth of
    // the character height (numbers from the first new D code + 100), else the pen's.
    void select_text_dcode() {
        if (!options_.auto_text_dcode) {
            select_aperture();
            return;
        }
        const long um = std::max(1L, std::lround(char_h_ / 14 * 1000));
        auto it = text_dcodes_.find(um);
        if (it == text_dcodes_.end()) {
            const int code = free_dcode(text_cursor_);
            dcodes_[code] = um;
            it = text_dcodes_.emplace(um, code).first;
        }
        use_dcode(it->second);
    }

    void xy(double mx, double my, int d) {
        // A few bytes of plot can ask for millions of chords (CT with a tiny deviation) or
        // hatch lines: the translation stops at a size no board plot reaches.
        if (++records_ > k_max_records)
            fault(format_cstring("the plot draws more than %d strokes", k_max_records).str());
        body_ += format_cstring("X%lldY%lldD%02d*\n", (long long)std::llround(mx * 1e6),
                                (long long)std::llround(my * 1e6), d)
                     .str();
    }

    // Moves to user point (x, y) with the pen state.
    void go(double x, double y) {
        double mx, my;
        to_mm(x, y, mx, my);
        if (poly_mode_) {
            // Polygon mode records the outline; nothing is drawn until EP or FP. A pen-up move
            // before a subpolygon's first edge moves its start.
            std::vector<POLY_POINT>& sub = poly_.back();
            if (!down_ && sub.size() == 1)
                sub[0] = {mx, my, false};
            else
                sub.push_back({mx, my, down_});
            ux_ = x;
            uy_ = y;
            cx_ = mx;
            cy_ = my;
            return;
        }
        crx_ = mx;
        cry_ = my;
        if (down_ && std::llround(mx * 1e6) == std::llround(cx_ * 1e6) &&
            std::llround(my * 1e6) == std::llround(cy_ * 1e6)) {
            // A draw of no length: a pad of the pen ("Make pads") or nothing.
            if (options_.zero_length_pads) {
                select_aperture();
                xy(mx, my, 3);
                placed_ = true;
            }
        } else if (down_) {
            select_aperture();
            if (!placed_)
                xy(cx_, cy_, 2);
            xy(mx, my, 1);
        } else {
            xy(mx, my, 2);
        }
        placed_ = true;
        ux_ = x;
        uy_ = y;
        cx_ = mx;
        cy_ = my;
    }

    void moves() {
        while (more()) {
            double x = number();
            double y = number();
            if (!absolute_) {
                x += ux_;
                y += uy_;
            }
            go(x, y);
            if (symbol_ && !poly_mode_)
                draw_label(std::string(1, symbol_), 5);
        }
    }

    // An arc about the user centre by `sweep` degrees from the current point: a true arc when
    // the instruction gave no chord and the plot is drawn to the same scale on both axes, else
    // chords of the chord angle. A sweep of a full turn or more is a full circle; the current
    // point does not move then.
    void arc(double centre_x, double centre_y, double sweep, bool draw) {
        const double r = std::hypot(ux_ - centre_x, uy_ - centre_y);
        if (sweep == 0 || r == 0)
            return;
        const double a0 = std::atan2(uy_ - centre_y, ux_ - centre_x);
        if (!chord_given_ && !poly_mode_ && even_scale()) {
            true_arc(centre_x, centre_y, r, a0, sweep, draw);
            return;
        }
        const double total = std::max(-360.0, std::min(360.0, sweep)) * k_deg;
        const int n = std::max(1, int(std::ceil(std::fabs(total) / chord_)));
        const bool was_down = down_;
        down_ = draw;
        for (int i = 1; i <= n; ++i) {
            const double a = a0 + total * i / n;
            go(centre_x + r * std::cos(a), centre_y + r * std::sin(a));
        }
        down_ = was_down;
    }

    // The user units are as long on both axes (no scaling, or scaling of one size; the sign
    // may differ): circles stay circles.
    bool even_scale() const {
        if (!scaling_)
            return true;
        const double kx = std::fabs(scale_x()), ky = std::fabs(scale_y());
        return std::fabs(kx - ky) <= 1e-9 * std::max(kx, ky);
    }

    // A true arc (G75 multi-quadrant, I and J from the start to the centre) from the current
    // point; a full circle ends where it starts. With the pen up only the move to its end.
    void true_arc(double centre_x, double centre_y, double r, double a0, double sweep,
                  bool draw) {
        const bool full = std::fabs(sweep) >= 360;
        const double a1 = a0 + (full ? 0 : sweep * k_deg);
        const double ex = full ? ux_ : centre_x + r * std::cos(a1);
        const double ey = full ? uy_ : centre_y + r * std::sin(a1);
        if (!draw) {
            const bool was_down = down_;
            down_ = false;
            go(ex, ey);
            down_ = was_down;
            return;
        }
        double mx, my, ox, oy;
        to_mm(ex, ey, mx, my);
        to_mm(centre_x, centre_y, ox, oy);
        if (!full && std::llround(mx * 1e6) == std::llround(cx_ * 1e6) &&
            std::llround(my * 1e6) == std::llround(cy_ * 1e6)) {
            // An arc too short for the file's digits would read as a full circle: it is a draw
            // of no length.
            go(ex, ey);
            return;
        }
        // A mirrored axis (a negative scale) or a turn of the coordinates by RO keeps the sense
        // of turning only when both axes keep their signs.
        bool ccw = sweep > 0;
        if (scaling_ && (scale_x() < 0) != (scale_y() < 0))
            ccw = !ccw;
        select_aperture();
        if (!placed_)
            xy(cx_, cy_, 2);
        if (++records_ > k_max_records)
            fault(format_cstring("the plot draws more than %d strokes", k_max_records).str());
        body_ += format_cstring("G%02dX%lldY%lldI%lldJ%lldD01*\nG01*\n", ccw ? 3 : 2,
                                (long long)std::llround(mx * 1e6),
                                (long long)std::llround(my * 1e6),
                                (long long)std::llround((ox - cx_) * 1e6),
                                (long long)std::llround((oy - cy_) * 1e6))
                     .str();
        placed_ = true;
        crx_ = cx_ = mx;
        cry_ = cy_ = my;
        ux_ = ex;
        uy_ = ey;
    }

    // The optional chord parameter of AA, AR, CI, EW and WG: it holds for its own instruction;
    // without it AA, AR and CI draw true arcs and the others chords of 5 degrees.
    void chord_parameter(double radius) {
        chord_ = 5 * k_deg;
        chord_given_ = false;
        if (!more())
            return;
        const double v = number();
        if (chord_tolerance_) {
            if (radius <= 0)
                return;
            if (v < 0 || v > 2 * radius)
                fault(format_cstring("chord deviation %g lies beyond the circle's diameter", v)
                          .str());
            const double c = (radius - v) / radius;
            const double a = 2 * std::acos(std::max(-1.0, std::min(1.0, c)));
            // A deviation far below the radius would cut a circle into millions of chords.
            if (a > 0) {
                chord_ = std::max(a, k_min_chord);
                chord_given_ = true;
            }
        } else if (std::fabs(v) >= 0.5 && std::fabs(v) <= 180) {
            chord_ = std::fabs(v) * k_deg;
            chord_given_ = true;
        }
    }

    // ---- PE: polyline encoded -------------------------------------------------------------

    bool pe_number(bool seven_bit, long long& value) {
        long long v = 0, base = 1;
        for (;;) {
            if (pos_ >= s_.size())
                return false;
            const unsigned char c = static_cast<unsigned char>(s_[pos_++]);
            if (seven_bit) {
                if (c >= 63 && c <= 94) {
                    v += (c - 63) * base;
                    base *= 32;
                } else if (c >= 95 && c <= 126) {
                    v += (c - 95) * base;
                    break;
                } else {
                    fault("a PE number does not read");
                }
            } else {
                if (c >= 63 && c <= 126) {
                    v += (c - 63) * base;
                    base *= 64;
                } else if (c >= 191 && c <= 254) {
                    v += (c - 191) * base;
                    break;
                } else {
                    fault("a PE number does not read");
                }
            }
            if (base > (1LL << 40))
                fault("a PE number is too long");
        }
        value = (v & 1) ? -(v >> 1) : (v >> 1);
        return true;
    }

    void polyline_encoded() {
        bool seven_bit = false, up_next = false, absolute_next = false;
        int fraction = 0;
        while (pos_ < s_.size() && s_[pos_] != ';') {
            const char c = s_[pos_];
            if (c == ':') {
                ++pos_;
                long long pen;
                if (!pe_number(seven_bit, pen))
                    break;
                pen_ = int(std::max(1LL, std::min(99LL, std::llabs(pen))));
            } else if (c == '<') {
                ++pos_;
                up_next = true;
            } else if (c == '>') {
                ++pos_;
                long long f;
                if (!pe_number(seven_bit, f))
                    break;
                fraction = int(std::max(0LL, std::min(26LL, f)));
            } else if (c == '=') {
                ++pos_;
                absolute_next = true;
            } else if (c == '7') {
                ++pos_;
                seven_bit = true;
            } else if (c == ' ' || c == '\r' || c == '\n') {
                ++pos_;
            } else {
                long long x, y;
                if (!pe_number(seven_bit, x) || !pe_number(seven_bit, y))
                    fault("a PE coordinate pair is cut short");
                double dx = double(x) / double(1LL << fraction);
                double dy = double(y) / double(1LL << fraction);
                if (!absolute_next) {
                    dx += ux_;
                    dy += uy_;
                }
                down_ = !up_next;
                go(dx, dy);
                up_next = false;
                absolute_next = false;
            }
        }
    }

    // ---- polygon buffer, fills and wedges -------------------------------------------------

    // Millimetres per user unit along x (fill spacing and radii are given in user units).
    double mm_per_user_unit() const {
        return scaling_ ? std::fabs(scale_x()) * k_plotter_unit_mm : k_plotter_unit_mm;
    }

    void enter_polygon_mode() {
        saved_down_ = down_;
        saved_ux_ = ux_;
        saved_uy_ = uy_;
        saved_cx_ = cx_;
        saved_cy_ = cy_;
        poly_.assign(1, {{cx_, cy_, true}});
        poly_mode_ = true;
    }
    void leave_polygon_mode() {
        poly_mode_ = false;
        down_ = saved_down_;
        ux_ = saved_ux_;
        uy_ = saved_uy_;
        cx_ = saved_cx_;
        cy_ = saved_cy_;
    }

    // The buffer's subpolygons as closed rings of at least three points (pen state ignored).
    std::vector<std::vector<POLY_POINT>> rings() const {
        std::vector<std::vector<POLY_POINT>> out;
        for (std::vector<POLY_POINT> sub : poly_) {
            // A closing point that the Gerber file's micrometre digits cannot tell from the start
            // is the start.
            while (sub.size() > 1 && std::fabs(sub.back().x - sub.front().x) < 5e-7 &&
                   std::fabs(sub.back().y - sub.front().y) < 5e-7)
                sub.pop_back();
            if (sub.size() >= 3)
                out.push_back(std::move(sub));
        }
        return out;
    }

    void move_to_mm(double x, double y) { xy(x, y, 2); }
    void draw_to_mm(double x, double y) { xy(x, y, 1); }

    // EP: each subpolygon drawn where its pen was down, closed back to its start.
    void edge_polygon() {
        select_aperture();
        for (const std::vector<POLY_POINT>& sub : poly_) {
            if (sub.empty())
                continue;
            move_to_mm(sub[0].x, sub[0].y);
            for (size_t i = 1; i < sub.size(); ++i) {
                if (sub[i].down)
                    draw_to_mm(sub[i].x, sub[i].y);
                else
                    move_to_mm(sub[i].x, sub[i].y);
            }
            const POLY_POINT& last = sub.back();
            if (sub.size() > 1 && last.down && (last.x != sub[0].x || last.y != sub[0].y))
                draw_to_mm(sub[0].x, sub[0].y);
        }
        placed_ = false;
    }

    static bool ring_contains(const std::vector<POLY_POINT>& ring, double x, double y) {
        bool inside = false;
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const POLY_POINT& a = ring[i];
            const POLY_POINT& b = ring[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    }
    static double ring_area(const std::vector<POLY_POINT>& ring) {
        double a = 0;
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
            a += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
        return a / 2;
    }

    // FP, RA, RR, WG: the rings filled with the current pen. Solid types (1, 2, 5, 6) become one
    // region: the area the rings enclose by the even-odd rule of the plot (rings that cross or
    // touch taken apart, rings inside an odd number of others holes; FP1 asks for the non-zero
    // winding rule), each hole joined to the outline around it by a cut-in. Hatch types 3 and 4 draw lines of the pen
    // at the fill spacing and angle (4 crosses them at 90 degrees) inside the rings, even-odd.
    // With "Ignore polygon fills" nothing is filled (FP, RA, RR, WG alike).
    void fill_polygon(bool nonzero = false) {
        if (options_.ignore_polygon_fills)
            return;
        std::vector<std::vector<POLY_POINT>> all = rings();
        if (all.empty())
            return;
        if (fill_type_ == 3 || fill_type_ == 4) {
            select_aperture();
            double spacing = fill_spacing_ > 0 ? fill_spacing_
                                               : std::fabs(p2x_ - p1x_) / 100 * k_plotter_unit_mm;
            if (spacing <= 0)
                spacing = widths_[pen_ - 1];
            hatch(all, spacing, fill_angle_, nonzero);
            if (fill_type_ == 4)
                hatch(all, spacing, fill_angle_ + 90, nonzero);
            placed_ = false;
            return;
        }
        // The region is the current pen's, whatever drew last (a label's D code, say).
        select_aperture();
        std::vector<REGION_AREA> areas;
        try {
            areas = region_areas(all, nonzero);
        } catch (const std::runtime_error&) {
            // The Boolean engine's internal error (a walk that cannot go on): the rings filled
            // one by one, which is the rule's area wherever they do not cross.
            fill_ring_by_ring(all);
            return;
        }
        if (!areas.empty()) {
            body_ += "G36*\n";
            for (const REGION_AREA& area : areas)
                region_contour(area.outline, area.holes);
            body_ += "G37*\n";
        }
        placed_ = false;
    }

    struct REGION_AREA {
        std::vector<POLY_POINT> outline;
        std::vector<std::vector<POLY_POINT>> holes;
    };

    // The area the rings enclose by the even-odd rule (by the non-zero winding rule for FP1),
    // from the one region resolver (polyops/even_odd_region.h): outlines counter-clockwise,
    // holes clockwise. The engine's
    // grid is whole nanometres (the Gerber file's last digit) about the middle of the rings' box;
    // plots larger than two metres take steps ten times coarser until the farthest point lies
    // within a billion of them.
    static std::vector<REGION_AREA> region_areas(const std::vector<std::vector<POLY_POINT>>& all,
                                                 bool nonzero) {
        int64_t lo_x = INT64_MAX, lo_y = INT64_MAX, hi_x = INT64_MIN, hi_y = INT64_MIN;
        std::vector<std::vector<std::pair<int64_t, int64_t>>> nm;
        for (const std::vector<POLY_POINT>& ring : all) {
            nm.emplace_back();
            for (const POLY_POINT& p : ring) {
                const int64_t x = std::llround(p.x * 1e6), y = std::llround(p.y * 1e6);
                nm.back().push_back({x, y});
                lo_x = std::min(lo_x, x);
                hi_x = std::max(hi_x, x);
                lo_y = std::min(lo_y, y);
                hi_y = std::max(hi_y, y);
            }
        }
        const int64_t ox = lo_x + (hi_x - lo_x) / 2, oy = lo_y + (hi_y - lo_y) / 2;
        const int64_t reach = std::max(hi_x - ox, hi_y - oy);
        int64_t step = 1;
        while (reach / step > k_grid_reach)
            step *= 10;
        const auto on_grid = [step](int64_t v) {
            return int32_t(v >= 0 ? (v + step / 2) / step : -((-v + step / 2) / step));
        };
        std::vector<EVEN_ODD_RING> grid;
        for (const auto& ring : nm) {
            grid.emplace_back();
            for (const auto& [x, y] : ring)
                grid.back().push_back({on_grid(x - ox), on_grid(y - oy)});
        }
        std::unique_ptr<lPOLYGROUP, void (*)(lPOLYGROUP*)> region(
            nonzero ? nonzero_region(grid) : even_odd_region(grid), free_poly_group_chain);
        const auto in_mm = [&](const lPOLY& ring) {
            std::vector<POLY_POINT> out;
            for (int32_t i = 0; i < ring.used; i += ring.vertex_size(i)) {
                const lPOINT p = ring.vertex_point(i);
                out.push_back({double(int64_t(p.x) * step + ox) / 1e6,
                               double(int64_t(p.y) * step + oy) / 1e6, true});
            }
            return out;
        };
        std::vector<REGION_AREA> areas;
        for (const lPOLYGROUP* g = region.get(); g; g = g->next) {
            if (!g->polygons)
                continue;
            REGION_AREA area{in_mm(*g->polygons), {}};
            for (const lPOLY* hole = g->polygons->next; hole; hole = hole->next)
                area.holes.push_back(in_mm(*hole));
            areas.push_back(std::move(area));
        }
        return areas;
    }

    // Each ring turned so that the even-odd rule of the plot holds under the region's winding
    // where the rings do not cross (rings inside an odd number of others run clockwise, which
    // makes them holes), the holes joined to the ring around them by cut-ins.
    void fill_ring_by_ring(std::vector<std::vector<POLY_POINT>> all) {
        std::vector<int> depth(all.size(), 0);
        for (size_t k = 0; k < all.size(); ++k)
            for (size_t m = 0; m < all.size(); ++m)
                if (m != k && ring_contains(all[m], all[k][0].x, all[k][0].y))
                    ++depth[k];
        for (size_t k = 0; k < all.size(); ++k) {
            const bool ccw = ring_area(all[k]) > 0;
            if (ccw != (depth[k] % 2 == 0))
                std::reverse(all[k].begin() + 1, all[k].end());
        }
        // Each ring inside an even number of others is a contour of its own; the rings directly
        // inside it join it by cut-ins from its start.
        body_ += "G36*\n";
        for (size_t k = 0; k < all.size(); ++k) {
            if (depth[k] % 2)
                continue;
            std::vector<std::vector<POLY_POINT>> holes;
            for (size_t h = 0; h < all.size(); ++h)
                if (depth[h] == depth[k] + 1 && ring_contains(all[k], all[h][0].x, all[h][0].y))
                    holes.push_back(all[h]);
            region_contour(all[k], holes);
        }
        body_ += "G37*\n";
        placed_ = false;
    }

    // One contour of a region: the outline from its start, then each hole joined to it by a
    // cut-in from the start and back.
    void region_contour(const std::vector<POLY_POINT>& outline,
                        const std::vector<std::vector<POLY_POINT>>& holes) {
        const POLY_POINT& home = outline[0];
        move_to_mm(home.x, home.y);
        for (size_t i = 1; i < outline.size(); ++i)
            draw_to_mm(outline[i].x, outline[i].y);
        draw_to_mm(home.x, home.y);
        for (const std::vector<POLY_POINT>& hole : holes) {
            for (const POLY_POINT& p : hole)
                draw_to_mm(p.x, p.y);
            draw_to_mm(hole[0].x, hole[0].y);
            draw_to_mm(home.x, home.y);
        }
    }

    // Lines at `angle` degrees, `spacing` mm apart, inside the rings by the even-odd rule (or
    // the non-zero winding rule).
    void hatch(const std::vector<std::vector<POLY_POINT>>& all, double spacing, double angle,
               bool nonzero) {
        // Quarter turns exact, so that lines on a side of an upright rectangle fall as without one.
        const auto exact = [](double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; };
        const double c = exact(std::cos(angle * k_deg)), s = exact(std::sin(angle * k_deg));
        // The rings turned by -angle: the hatch lines are horizontal there.
        std::vector<std::vector<dPOINT>> turned;
        double lo = 1e300, hi = -1e300;
        for (const std::vector<POLY_POINT>& ring : all) {
            std::vector<dPOINT> t;
            for (const POLY_POINT& p : ring) {
                t.push_back({p.x * c + p.y * s, -p.x * s + p.y * c});
                lo = std::min(lo, t.back().y);
                hi = std::max(hi, t.back().y);
            }
            turned.push_back(std::move(t));
        }
        size_t edges = 0;
        for (const std::vector<dPOINT>& ring : turned)
            edges += ring.size();
        if ((hi - lo) / spacing > 1e6 || (hi - lo) / spacing * double(edges) > 1e8)
            fault("the fill spacing is too small for the polygon");
        for (double y = std::ceil(lo / spacing) * spacing; y <= hi; y += spacing) {
            // Where the line crosses the rings, with the way each edge runs across it.
            std::vector<std::pair<double, int>> crossings;
            for (const std::vector<dPOINT>& ring : turned)
                for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                    const dPOINT& a = ring[j];
                    const dPOINT& b = ring[i];
                    if ((a.y <= y) != (b.y <= y))
                        crossings.push_back({a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y),
                                             b.y > a.y ? 1 : -1});
                }
            std::sort(crossings.begin(), crossings.end());
            // The spans inside, as pairs of ends.
            std::vector<double> xs;
            int winding = 0;
            for (const auto& [x, way] : crossings) {
                if (!nonzero) {
                    xs.push_back(x);
                    continue;
                }
                const int before = winding;
                winding += way;
                if ((before == 0) != (winding == 0))
                    xs.push_back(x);
            }
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                if (xs[i + 1] - xs[i] <= 0)
                    continue;
                move_to_mm(xs[i] * c - y * s, xs[i] * s + y * c);
                draw_to_mm(xs[i + 1] * c - y * s, xs[i + 1] * s + y * c);
            }
        }
    }

    // The corners of EA, ER, RA, RR from the current point to the user corner (x, y).
    std::vector<POLY_POINT> rectangle_ring(double x, double y) const {
        std::vector<POLY_POINT> ring;
        for (const auto& [px, py] : {std::pair{ux_, uy_}, {x, uy_}, {x, y}, {ux_, y}}) {
            double mx, my;
            to_mm(px, py, mx, my);
            ring.push_back({mx, my, true});
        }
        return ring;
    }

    // EW, WG: radius (user units), start angle and sweep (degrees) of the wedge about the
    // current point, and its chord parameter.
    struct WEDGE {
        double r, start, sweep;
    };
    WEDGE wedge_parameters() {
        WEDGE w;
        w.r = number();
        w.start = number();
        w.sweep = std::max(-360.0, std::min(360.0, number()));
        chord_parameter(std::fabs(w.r) * (scaling_ ? std::fabs(scale_x()) : 1));
        return w;
    }

    // The wedge as one ring in millimetres: the centre, the arc in chords, back to the centre
    // (a full circle without the centre).
    std::vector<POLY_POINT> wedge_ring(const WEDGE& w) {
        const double r = w.r, start = w.start, sweep = w.sweep;
        std::vector<POLY_POINT> ring;
        const auto add = [&](double x, double y) {
            double mx, my;
            to_mm(x, y, mx, my);
            ring.push_back({mx, my, true});
        };
        const int n = std::max(1, int(std::ceil(std::fabs(sweep) * k_deg / chord_)));
        const bool full = std::fabs(sweep) >= 360;
        if (!full)
            add(ux_, uy_);
        // A full circle ends where it started: that point is not added twice.
        for (int i = 0; i <= (full ? n - 1 : n); ++i) {
            const double a = (start + sweep * i / n) * k_deg;
            add(ux_ + r * std::cos(a), uy_ + r * std::sin(a));
        }
        return ring;
    }

    // EW: the wedge's outline with the pen down: the arc from the start point about the current
    // point by the sweep, then the radii from its end to the centre and back to the start (a
    // full circle alone). Without a chord parameter and with both axes at one scale the arc is a
    // true arc, as AA draws it; else chords. The current point and the pen stay as they were.
    void edge_wedge() {
        const WEDGE w = wedge_parameters();
        if (chord_given_ || !even_scale() || w.r == 0) {
            draw_ring(wedge_ring(w));
            return;
        }
        const double ux = ux_, uy = uy_, cx = cx_, cy = cy_, crx = crx_, cry = cry_;
        const bool down = down_;
        const double a = w.start * k_deg;
        const double sx = ux + w.r * std::cos(a), sy = uy + w.r * std::sin(a);
        down_ = false;
        go(sx, sy);
        true_arc(ux, uy, std::fabs(w.r), std::atan2(sy - uy, sx - ux), w.sweep, true);
        if (std::fabs(w.sweep) < 360) {
            down_ = true;
            go(ux, uy);
            go(sx, sy);
        }
        ux_ = ux;
        uy_ = uy;
        cx_ = cx;
        cy_ = cy;
        crx_ = crx;
        cry_ = cry;
        down_ = down;
        placed_ = false;
    }

    // A closed ring drawn with the current pen.
    void draw_ring(const std::vector<POLY_POINT>& ring) {
        if (ring.size() < 2)
            return;
        select_aperture();
        move_to_mm(ring[0].x, ring[0].y);
        for (size_t i = 1; i < ring.size(); ++i)
            draw_to_mm(ring[i].x, ring[i].y);
        if (ring.back().x != ring[0].x || ring.back().y != ring[0].y)
            draw_to_mm(ring[0].x, ring[0].y);
        placed_ = false;
    }

    // ---- labels -----------------------------------------------------------------------------

    // The text up to the label terminator (not kept) or the end, at most 150 characters.
    std::string read_label() {
        std::string text;
        while (pos_ < s_.size() && s_[pos_] != terminator_) {
            if (text.size() < 150)
                text += s_[pos_];
            ++pos_;
        }
        ++pos_;
        return text;
    }

    // The label as stroke text of the current pen from the carriage-return point, with the
    // character size, direction, extra space and label origin; the current point returns to
    // the carriage-return point. Lengths go to the text engine in micrometres.
    void draw_label(const std::string& text, int origin) {
        if (text.empty())
            return;
        check_character_size();
        if (!load_text_font(0))
            fault("the stroke font of labels cannot be loaded");
        TEXT_BLOCK block;
        set_text_font(block, 0);
        block.style.height = int32_t(std::lround(std::max(char_h_, 0.001) * 1000));
        block.style.font_scale =
            (char_w_ / std::max(char_h_, 1e-9)) / (k_char_width_mm / k_char_height_mm);
        block.style.angle = direction_;
        setup_text_renderer(block);
        TEXT_RENDERER& r = g_text_renderer;
        // Extra space is a fraction of the character cell.
        r.char_spacing = (extra_x_ - k_extra_x) * r.cell_width;
        r.line_spacing = (extra_y_ - k_extra_y) * r.cell_height;
        select_text_dcode();
        dPOINT anchor{crx_ * 1000, cry_ * 1000};
        align_text_run(
            text.c_str(), anchor, origin, true,
            [&](const lPOINT& p) { xy(p.x / 1000.0, p.y / 1000.0, 3); },
            [&](const END_PTS& e) {
                move_to_mm(e.p1.x / 1000.0, e.p1.y / 1000.0);
                draw_to_mm(e.p2.x / 1000.0, e.p2.y / 1000.0);
            });
        cx_ = crx_;
        cy_ = cry_;
        placed_ = false;
    }

    void check_range(double mx, double my) const {
        if (!std::isfinite(mx) || !std::isfinite(my) || std::fabs(mx) > k_limit_mm ||
            std::fabs(my) > k_limit_mm)
            out_of_range();
    }

    // Characters larger than any plot (SI or SR with huge numbers, or a relative size of a huge
    // P1-P2 frame) are a fault of the plot.
    void check_character_size() const {
        for (const double v : {char_w_, char_h_, extra_x_, extra_y_})
            if (!std::isfinite(v) || std::fabs(v) > k_limit_mm)
                fault("the character size is out of range");
    }

    // SI, SR: the character size from the width and height (centimetres, or percent of the
    // P1-P2 size); none: the default size.
    void character_size(bool relative) {
        if (!more()) {
            default_character_size();
            label_origin_ = 1;
            direction_ = 0;
            extra_x_ = k_extra_x;
            extra_y_ = k_extra_y;
            return;
        }
        const double w = std::fabs(number()) * 1.739736;
        const double h = std::fabs(number());
        relative_size_ = relative;
        if (relative) {
            rel_w_ = w / 100;
            rel_h_ = h / 100;
            apply_relative_size();
        } else {
            char_w_ = w * 10;
            char_h_ = h * 10;
        }
    }
    void apply_relative_size() {
        if (!relative_size_)
            return;
        char_w_ = rel_w_ * std::fabs(p2x_ - p1x_) * k_plotter_unit_mm;
        char_h_ = rel_h_ * std::fabs(p2y_ - p1y_) * k_plotter_unit_mm;
    }

    // ---- instructions ---------------------------------------------------------------------

    void instruction(char a, char b) {
        const std::string name{a, b};
        if (poly_mode_) {
            // Inside polygon mode only moves, arcs, circles, PM and IN are read.
            static const std::set<std::string> k_read = {"AA", "AR", "CI", "PA", "PD",
                                                         "PR", "PU", "PM", "IN"};
            if (!k_read.count(name)) {
                if (name == "CO")
                    comment();
                else
                    skip_instruction();
                return;
            }
            if (name == "IN") {
                leave_polygon_mode();
                skip_instruction();
                return;
            }
        }
        if (name == "IN" || name == "DF") {
            defaults();
            if (name == "IN")
                down_ = false;
            skip_instruction();
        } else if (name == "SP") {
            if (more())
                pen_ = int(std::max(1.0, std::min(99.0, number())));
        } else if (name == "PW") {
            // The width (millimetres, 0.1 to 5, else the default) of the pen named, or pen 1.
            const double w = more() ? number() : 0.3;
            const int pen = more() ? integer() : 1;
            if (pen >= 1 && pen <= 99)
                widths_[pen - 1] = w >= 0.1 && w <= 5 ? w : 0.3;
        } else if (name == "PT") {
            const double w = more() ? number() : 0.3;
            widths_[pen_ - 1] = w >= 0.1 && w <= 5 ? w : 0.3;
        } else if (name == "PU" || name == "PD") {
            down_ = name == "PD";
            moves();
        } else if (name == "PA" || name == "PR") {
            absolute_ = name == "PA";
            moves();
        } else if (name == "PE") {
            polyline_encoded();
        } else if (name == "CI") {
            const double r = number();
            const double scale = scaling_ ? std::fabs(scale_x()) : 1.0;
            chord_parameter(r * scale);
            if (poly_mode_) {
                // A circle is a subpolygon of its own; the outline in work goes on after it.
                std::vector<POLY_POINT> ring;
                const int n = std::max(3, int(std::ceil(2 * M_PI / chord_)));
                for (int i = 0; i < n; ++i) {
                    double mx, my;
                    to_mm(ux_ + r * std::cos(2 * M_PI * i / n),
                          uy_ + r * std::sin(2 * M_PI * i / n), mx, my);
                    ring.push_back({mx, my, true});
                }
                ring.push_back(ring.front());
                poly_.insert(poly_.end() - 1, std::move(ring));
                return;
            }
            const double x = ux_, y = uy_;
            const bool was_placed = placed_;
            down_now(false);
            go(x + r, y);
            arc(x, y, 360, true);
            down_now(false);
            go(x, y);
            placed_ = was_placed;
        } else if (name == "AA" || name == "AR") {
            double x = number(), y = number();
            if (name == "AR") {
                x += ux_;
                y += uy_;
            }
            const double sweep = number();
            chord_parameter(std::hypot(ux_ - x, uy_ - y) *
                            (scaling_ ? std::fabs(scale_x()) : 1.0));
            arc(x, y, sweep, down_);
        } else if (name == "EA" || name == "ER") {
            double x = number(), y = number();
            if (name == "ER") {
                x += ux_;
                y += uy_;
            }
            const double x0 = ux_, y0 = uy_;
            const bool was_down = down_;
            down_ = true;
            go(x, y0);
            go(x, y);
            go(x0, y);
            go(x0, y0);
            down_ = was_down;
        } else if (name == "SC") {
            if (!more()) {
                scaling_ = false;
                return;
            }
            sx1_ = number();
            sx2_ = number();
            sy1_ = number();
            sy2_ = number();
            const int type = more() ? integer() : 0;
            if (more())
                skip_instruction(); // the left and bottom places of isotropic scaling
            if (type < 0 || type > 2)
                fault(format_cstring("SC type %d is not known", type).str());
            scale_type_ = type;
            if (type == 2) {
                // Point factor: the larger of each pair is the plotter units per user unit,
                // and P1 lies at the smaller times that.
                factor_x_ = std::max(sx1_, sx2_);
                factor_y_ = std::max(sy1_, sy2_);
                sx1_ = std::min(sx1_, sx2_);
                sy1_ = std::min(sy1_, sy2_);
                p1x_ = sx1_ * factor_x_;
                p1y_ = sy1_ * factor_y_;
                scaling_ = true;
                return;
            }
            if (sx1_ == sx2_ || sy1_ == sy2_)
                fault("SC with equal bounds");
            scaling_ = true;
            apply_isotropic();
        } else if (name == "IP") {
            if (options_.ignore_ip) {
                skip_instruction();
                return;
            }
            if (!more()) {
                // P1 and P2 at the frame's corners.
                p1x_ = 0;
                p1y_ = 0;
                p2x_ = k_frame_x;
                p2y_ = k_frame_y;
            } else {
                const double width = p2x_ - p1x_, height = p2y_ - p1y_;
                p1x_ = number();
                p1y_ = number();
                if (more()) {
                    p2x_ = number();
                    p2y_ = number();
                    // A frame of no width or height would scale everything onto a line.
                    if (p2x_ == p1x_)
                        p2x_ = p1x_ + 1;
                    if (p2y_ == p1y_)
                        p2y_ = p1y_ + 1;
                } else {
                    // P2 keeps its distance from P1.
                    p2x_ = p1x_ + width;
                    p2y_ = p1y_ + height;
                    skip_instruction();
                    return;
                }
            }
            apply_isotropic();
            apply_relative_size();
        } else if (name == "RO") {
            const int r = more() ? integer() : 0;
            rotation_ = (r % 360 + 360) % 360;
            if (rotation_ % 90)
                fault("RO takes quarter turns only");
        } else if (name == "CT") {
            chord_tolerance_ = more() && number() != 0;
        } else if (name == "PM") {
            const int n = more() ? integer() : 0;
            if (n == 0 && !poly_mode_)
                enter_polygon_mode();
            else if (n == 1 && poly_mode_)
                poly_.push_back({{cx_, cy_, false}});
            else if (n == 2 && poly_mode_)
                leave_polygon_mode();
            else if (n < 0 || n > 2 || poly_mode_)
                fault(format_cstring("PM%d in polygon mode", n).str());
        } else if (name == "EP") {
            edge_polygon();
            skip_instruction();
        } else if (name == "FP") {
            // The fill method: 0 (or none) even-odd, 1 non-zero winding.
            const bool nonzero = more() && integer() == 1;
            fill_polygon(nonzero);
            skip_instruction();
        } else if (name == "FT") {
            if (!more()) {
                fill_type_ = 1;
                fill_spacing_ = 0;
                fill_angle_ = 0;
                return;
            }
            const int type = integer();
            if (type >= 1 && type <= 6) {
                fill_type_ = type;
                if (more()) {
                    const double spacing = number();
                    if (spacing >= 0)
                        fill_spacing_ = spacing * mm_per_user_unit();
                }
                if (more())
                    fill_angle_ = std::fmod(number(), 360.0);
            }
            skip_instruction();
        } else if (name == "RA" || name == "RR") {
            double x = number(), y = number();
            if (name == "RR") {
                x += ux_;
                y += uy_;
            }
            poly_.assign(1, rectangle_ring(x, y));
            fill_polygon();
        } else if (name == "EW") {
            edge_wedge();
        } else if (name == "WG" || name == "TG" || name == "UG") {
            poly_.assign(1, wedge_ring(wedge_parameters()));
            fill_polygon();
        } else if (name == "LB") {
            draw_label(read_label(), label_origin_);
        } else if (name == "BL") {
            label_buffer_ = read_label();
        } else if (name == "PB") {
            draw_label(label_buffer_, label_origin_);
        } else if (name == "DT") {
            const char t = pos_ < s_.size() ? s_[pos_++] : ';';
            terminator_ = t == '\n' || t == ';' ? '\x03' : t;
            skip_instruction();
        } else if (name == "SI" || name == "SR") {
            character_size(name == "SR");
        } else if (name == "DI" || name == "DR") {
            if (!more()) {
                direction_ = 0;
                return;
            }
            double run = number(), rise = number();
            if (name == "DR") {
                run *= p2x_ - p1x_;
                rise *= p2y_ - p1y_;
            }
            if (run != 0 || rise != 0)
                direction_ = std::atan2(rise, run) / k_deg;
        } else if (name == "LO") {
            const int n = more() ? integer() : 1;
            label_origin_ = (n >= 1 && n <= 9) || (n >= 11 && n <= 19) ? n : 1;
        } else if (name == "ES") {
            extra_x_ = k_extra_x;
            extra_y_ = k_extra_y;
            if (more()) {
                const double h = number();
                const double v = more() ? number() : 0;
                extra_x_ = k_extra_x + h * (1 + k_extra_x);
                extra_y_ = k_extra_y + v * (1 + k_extra_y);
            }
        } else if (name == "CP") {
            check_character_size();
            double spaces = 0, lines = -1;
            if (more()) {
                spaces = number();
                lines = more() ? number() : 0;
            }
            const double ax = spaces * (1 + extra_x_) * char_w_;
            const double ay = lines * (1 + extra_y_) * char_h_;
            const double c = std::cos(direction_ * k_deg), sn = std::sin(direction_ * k_deg);
            const double tx = crx_ + ax * c - ay * sn, ty = cry_ + ax * sn + ay * c;
            check_range(tx, ty);
            if (down_) {
                select_aperture();
                if (!placed_)
                    xy(cx_, cy_, 2);
                xy(tx, ty, 1);
            } else {
                xy(tx, ty, 2);
            }
            placed_ = true;
            crx_ = cx_ = tx;
            cry_ = cy_ = ty;
            follow_in_user_units(cx_, cy_);
        } else if (name == "SM") {
            const char c = pos_ < s_.size() ? s_[pos_] : ';';
            if (c == ';' || std::isspace(static_cast<unsigned char>(c))) {
                symbol_ = 0;
            } else {
                symbol_ = c;
                ++pos_;
            }
            skip_instruction();
        } else if (name == "UC") {
            user_character();
        } else if (name == "CO") {
            comment();
        } else {
            if (!passed_over_quietly(name))
                ++skipped_[name];
            skip_instruction();
        }
    }

    // Instructions passed over without a word: plotter, page and device control, digitizing,
    // character set choices (labels are drawn in the program's stroke font) and the other
    // instructions that change nothing drawn here. Every other instruction this translation
    // does not read (AD, LA, IR, the G, X and Y groups, V but VS, ...) is named in the import's
    // notice.
    static bool passed_over_quietly(const std::string& name) {
        static const std::set<std::string> k_quiet = {
            "AC", "AF", "AH", "AP", "AS", "CR", "DC", "DL", "DP", "DS", "EC", "FR", "FS", "IM",
            "IV", "IW", "MC", "MG", "MT", "QL", "SA", "SD", "SG", "SL", "SS", "ST", "VS"};
        if (k_quiet.count(name))
            return true;
        return std::strchr("BLNOPRTUW", name[0]) && name != "LA";
    }

    // CO: a comment, its quoted text passed over whole (letters in it are no instructions).
    void comment() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == ','))
            ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '"') {
            const size_t end = s_.find('"', pos_ + 1);
            pos_ = end == std::string::npos ? s_.size() : end + 1;
        }
        skip_instruction();
    }

    // UC: a character drawn from the carriage-return point on a grid of a quarter of the
    // character width (as SI gives it) by an eighth of its height, turned by the label
    // direction: pairs of grid steps, a value of 99 or more puts the pen down, -99 or less
    // lifts it (the pen starts up). Then the carriage-return point and the current point move
    // on by one character, as CP 1,0 does; the pen keeps its state.
    void user_character() {
        check_character_size();
        const double gx = char_w_ / k_width_factor / 4, gy = char_h_ / 8;
        const double c = std::cos(direction_ * k_deg), sn = std::sin(direction_ * k_deg);
        double px = crx_, py = cry_;
        bool pen = false, at = false; // the Gerber point is (px, py)
        while (more()) {
            const double v = number();
            if (v >= 99 || v <= -99) {
                pen = v > 0;
                continue;
            }
            const double w = number();
            const double nx = px + v * gx * c - w * gy * sn;
            const double ny = py + v * gx * sn + w * gy * c;
            check_range(nx, ny);
            if (pen && (std::llround(nx * 1e6) != std::llround(px * 1e6) ||
                        std::llround(ny * 1e6) != std::llround(py * 1e6))) {
                select_text_dcode();
                if (!at)
                    move_to_mm(px, py);
                draw_to_mm(nx, ny);
                at = true;
            } else if (!pen) {
                at = false;
            }
            px = nx;
            py = ny;
        }
        const double advance = (1 + extra_x_) * char_w_;
        check_range(crx_ + advance * c, cry_ + advance * sn);
        crx_ += advance * c;
        cry_ += advance * sn;
        cx_ = crx_;
        cy_ = cry_;
        follow_in_user_units(cx_, cy_);
        move_to_mm(cx_, cy_);
        placed_ = true;
    }

public:
    // The instructions of the plot that were passed over and may change the picture, each
    // once with its count: "AD (2), LA (1)".
    std::string not_drawn() const {
        std::string out;
        for (const auto& [name, n] : skipped_)
            out += (out.empty() ? "" : ", ") + name + " (" + std::to_string(n) + ")";
        return out;
    }

private:
    void down_now(bool down) { down_ = down; }

    const std::string& s_;
    const Farrow::HPGL_TRANSLATE_OPTIONS options_;
    std::map<std::string, int> skipped_; // instructions not read, by mnemonic
    size_t pos_ = 0;
    size_t instruction_at_ = 0;
    std::string body_;
    // D codes: number -> round aperture width in micrometres; the pens' by (pen, width), the
    // text's by width.
    std::map<int, long> dcodes_;
    std::map<std::pair<int, long>, int> pen_dcodes_;
    std::map<long, int> text_dcodes_;
    const int first_dcode_ = std::max(10, std::min(k_largest_dcode - 98, options_.first_new_dcode));
    int text_cursor_ = first_dcode_ + 100;
    int extra_cursor_ = first_dcode_ + 200;
    int current_dcode_ = 0;
    int records_ = 0; // coordinate blocks written

    bool scaling_ = false, absolute_ = true, down_ = false, placed_ = false;
    bool chord_tolerance_ = false;
    double chord_ = 5 * k_deg;
    bool chord_given_ = false; // the arc instruction in work gave its chord
    double widths_[99];
    int pen_ = 1;
    int rotation_ = 0;
    double ux_ = 0, uy_ = 0; // user units
    double cx_ = 0, cy_ = 0; // millimetres
    // P1 and P2 (plotter units); the frame is 250 by 187.5 mm.
    static constexpr double k_frame_x = 10000, k_frame_y = 7500;
    double p1x_ = 0, p1y_ = 0, p2x_ = k_frame_x, p2y_ = k_frame_y;
    double sx1_ = 0, sx2_ = 1, sy1_ = 0, sy2_ = 1;
    int scale_type_ = 0; // SC: 0 anisotropic, 1 isotropic, 2 point factor
    double factor_x_ = 1, factor_y_ = 1; // point factor scaling: plotter units per user unit
    double crx_ = 0, cry_ = 0; // the carriage-return point (millimetres)

    // Polygon mode: subpolygons of points in millimetres, each with the pen state of the edge
    // that reaches it; the first point of each is its start.
    bool poly_mode_ = false;
    std::vector<std::vector<POLY_POINT>> poly_;
    bool saved_down_ = false;
    double saved_ux_ = 0, saved_uy_ = 0, saved_cx_ = 0, saved_cy_ = 0;
    int fill_type_ = 1;
    double fill_spacing_ = 0; // millimetres; 0: a hundredth of the P1-P2 width
    double fill_angle_ = 0;   // degrees

    // Labels: character size in millimetres (or fractions of the P1-P2 size), direction in
    // degrees, label origin 1-9 or 11-19, extra space as fractions of a character.
    double char_w_ = k_char_width_mm, char_h_ = k_char_height_mm;
    bool relative_size_ = false;
    double rel_w_ = 0, rel_h_ = 0;
    double direction_ = 0;
    int label_origin_ = 1;
    double extra_x_ = k_extra_x, extra_y_ = k_extra_y;
    char terminator_ = '\x03';
    char symbol_ = 0;
    std::string label_buffer_;
};

bool dispatcher_read(const CString& path, int layer) {
    return import_hpgl(path, layer);
}

} // namespace

namespace Farrow {

HPGL_TRANSLATE_OPTIONS hpgl_options_from_settings() {
    const uint8_t flags = g_app_settings.get(settings_field::hpgl_flags);
    HPGL_TRANSLATE_OPTIONS options;
    options.first_new_dcode = g_app_settings.get(settings_field::hpgl_first_new_dcode);
    options.ignore_ip = (flags & 0x01) != 0;
    options.isotropic = (flags & 0x02) != 0;
    options.zero_length_pads = (flags & 0x04) != 0;
    options.auto_text_dcode = (flags & 0x08) != 0;
    options.ignore_polygon_fills = (flags & 0x20) != 0;
    return options;
}

bool translate_hpgl(const std::string& plot, std::string& gerber, CString* error,
                    CString* not_drawn, const HPGL_TRANSLATE_OPTIONS& options) {
    try {
        TRANSLATOR translator(plot, options);
        gerber = translator.run();
        if (not_drawn)
            *not_drawn = translator.not_drawn().c_str();
        return true;
    } catch (const HPGL_FAULT& f) {
        if (error)
            *error = f.text.c_str();
        return false;
    }
}

bool PellamTranslateHpgl(const char* hpgl_path, CString* gerber_path, CString* error,
                         CString* not_drawn, const HPGL_TRANSLATE_OPTIONS& options) {
    const std::vector<uint8_t> bytes = read_file_bytes(hpgl_path);
    std::string gerber;
    if (!translate_hpgl(std::string(bytes.begin(), bytes.end()), gerber, error, not_drawn, options))
        return false;
    CString temp = unique_temp_file_name("gbr");
    if (temp.IsEmpty()) {
        if (error)
            *error = "no temporary file can be made";
        return false;
    }
    if (!write_file_atomically(temp.GetString(), gerber.data(), gerber.size())) {
        remove_temp_file(temp);
        if (error)
            *error = "the temporary file cannot be written";
        return false;
    }
    *gerber_path = temp;
    return true;
}

} // namespace Farrow

bool import_hpgl(const CString& path, int layer) {
    remember_input_file(path);
    show_status("Reading HPGL file '%s'", path.GetString());
    CString gerber, error, not_drawn;
    const Farrow::HPGL_TRANSLATE_OPTIONS options = Farrow::hpgl_options_from_settings();
    if (!Farrow::PellamTranslateHpgl(path.GetString(), &gerber, &error, &not_drawn, options)) {
        show_error("Can't import HPGL file '%s':\n%s", path.GetString(), error.GetString());
        return false;
    }
    bool ok = false;
    try {
        ok = import_gerber_file(gerber, layer, nullptr, imported_layer_name(path).GetString());
    } catch (...) {
        remove_temp_file(gerber);
        throw;
    }
    remove_temp_file(gerber);
    if (ok && !not_drawn.IsEmpty())
        show_warning_text(0, true,
                          "HPGL file '%s': these instructions were skipped, not drawn by this "
                          "program: %s",
                          path.GetString(), not_drawn.GetString());
    return ok;
}

void install_hpgl_import_hooks() {
    install_other_import_reader(k_guess_hpgl, dispatcher_read);
}
