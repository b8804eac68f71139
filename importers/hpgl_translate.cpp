#include "importers/hpgl_translate.h"

#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "platform/AtomicOutputFile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr double k_plotter_unit_mm = 0.025;
constexpr double k_deg = 0.017453292519943295;
constexpr double k_limit_mm = 1'000'000.0; // far beyond any board

struct HPGL_FAULT {
    std::string text;
};

class TRANSLATOR {
public:
    explicit TRANSLATOR(const std::string& plot) : s_(plot) {}

    std::string run() {
        defaults();
        while (skip_separators(), pos_ < s_.size()) {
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
        std::string out = "G04 Translated from HP-GL*\n%FSLAX46Y46*%\n%MOMM*%\n";
        for (const auto& [width_um, code] : apertures_)
            out += format_cstring("%%ADD%dC,%.4f*%%\n", code, width_um / 1000.0).str();
        out += body_;
        out += "M02*\n";
        return out;
    }

private:
    static char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

    [[noreturn]] void fault(const std::string& text) const {
        int line = 1, column = 1;
        for (size_t i = 0; i < instruction_at_ && i < s_.size(); ++i) {
            if (s_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw HPGL_FAULT{
            format_cstring("line %d, column %d: %s", line, column, text.c_str()).str()};
    }

    void defaults() {
        scaling_ = false;
        absolute_ = true;
        chord_ = 5 * k_deg;
        chord_tolerance_ = false;
        for (double& w : widths_)
            w = 0.3;
        rotation_ = 0;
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
    void skip_instruction() {
        while (pos_ < s_.size() && s_[pos_] != ';' &&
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
            mx = p1x_ + (x - sx1_) * (p2x_ - p1x_) / (sx2_ - sx1_);
            my = p1y_ + (y - sy1_) * (p2y_ - p1y_) / (sy2_ - sy1_);
            mx *= k_plotter_unit_mm;
            my *= k_plotter_unit_mm;
        } else {
            mx = x * k_plotter_unit_mm;
            my = y * k_plotter_unit_mm;
        }
        if (std::fabs(mx) > k_limit_mm || std::fabs(my) > k_limit_mm || !std::isfinite(mx) ||
            !std::isfinite(my))
            fault("coordinates out of range");
    }

    void select_aperture() {
        const double w = widths_[pen_ - 1];
        const long um = std::lround(w * 1000);
        auto it = apertures_.find(um);
        if (it == apertures_.end())
            it = apertures_.emplace(um, 10 + int(apertures_.size())).first;
        if (it->second != current_dcode_) {
            current_dcode_ = it->second;
            body_ += format_cstring("D%d*\n", current_dcode_).str();
        }
    }

    void xy(double mx, double my, int d) {
        body_ += format_cstring("X%lldY%lldD%02d*\n", (long long)std::llround(mx * 1e6),
                                (long long)std::llround(my * 1e6), d)
                     .str();
    }

    // Moves to user point (x, y) with the pen state.
    void go(double x, double y) {
        double mx, my;
        to_mm(x, y, mx, my);
        if (down_) {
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
        }
    }

    // An arc about the user centre by `sweep` degrees from the current point.
    void arc(double centre_x, double centre_y, double sweep, bool draw) {
        const double r = std::hypot(ux_ - centre_x, uy_ - centre_y);
        if (sweep == 0 || r == 0)
            return;
        const double a0 = std::atan2(uy_ - centre_y, ux_ - centre_x);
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

    // The optional chord parameter of AA, AR, CI.
    void chord_parameter(double radius) {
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
            if (a > 0)
                chord_ = a;
        } else if (std::fabs(v) >= 0.5 && std::fabs(v) <= 180) {
            chord_ = std::fabs(v) * k_deg;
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

    // ---- instructions ---------------------------------------------------------------------

    void instruction(char a, char b) {
        const std::string name{a, b};
        if (name == "IN" || name == "DF") {
            defaults();
            if (name == "IN")
                down_ = false;
            skip_instruction();
        } else if (name == "SP") {
            if (more())
                pen_ = int(std::max(1.0, std::min(99.0, number())));
        } else if (name == "PW") {
            const double w = more() ? number() : 0.3;
            const int pen = more() ? int(number()) : pen_;
            if (pen >= 1 && pen <= 99)
                widths_[pen - 1] = w > 0 && w <= 5 ? w : 0.3;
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
            const double scale = scaling_ ? std::fabs((p2x_ - p1x_) / (sx2_ - sx1_)) : 1.0;
            chord_parameter(r * scale);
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
                            (scaling_ ? std::fabs((p2x_ - p1x_) / (sx2_ - sx1_)) : 1.0));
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
            if (more())
                skip_instruction();
            if (sx1_ == sx2_ || sy1_ == sy2_)
                fault("SC with equal bounds");
            scaling_ = true;
        } else if (name == "IP") {
            if (!more())
                return;
            p1x_ = number();
            p1y_ = number();
            if (more()) {
                p2x_ = number();
                p2y_ = number();
            } else {
                p2x_ = p1x_ + 10000;
                p2y_ = p1y_ + 7500;
            }
        } else if (name == "RO") {
            const int r = more() ? int(number()) : 0;
            rotation_ = (r % 360 + 360) % 360;
            if (rotation_ % 90)
                fault("RO takes quarter turns only");
        } else if (name == "CT") {
            chord_tolerance_ = more() && number() != 0;
        } else if (name == "LB") {
            // Labels are not drawn: the text runs to the label terminator.
            not_drawn_.insert(name);
            while (pos_ < s_.size() && s_[pos_] != '\x03')
                ++pos_;
            ++pos_;
        } else {
            // Polygon mode, fills, wedges and the label buffer draw nothing here: the caller
            // names them to the user.
            static const std::set<std::string> k_drawing = {"PM", "EP", "FP", "RA", "RR", "WG",
                                                            "EW", "PB", "TG", "UG", "BL"};
            if (k_drawing.count(name))
                not_drawn_.insert(name);
            skip_instruction();
        }
    }

public:
    // The drawing instructions of the plot that were passed over, blank-separated.
    std::string not_drawn() const {
        std::string out;
        for (const std::string& n : not_drawn_)
            out += (out.empty() ? "" : " ") + n;
        return out;
    }

private:
    void down_now(bool down) { down_ = down; }

    const std::string& s_;
    std::set<std::string> not_drawn_;
    size_t pos_ = 0;
    size_t instruction_at_ = 0;
    std::string body_;
    std::map<long, int> apertures_;
    int current_dcode_ = 0;

    bool scaling_ = false, absolute_ = true, down_ = false, placed_ = false;
    bool chord_tolerance_ = false;
    double chord_ = 5 * k_deg;
    double widths_[99];
    int pen_ = 1;
    int rotation_ = 0;
    double ux_ = 0, uy_ = 0; // user units
    double cx_ = 0, cy_ = 0; // millimetres
    double p1x_ = 0, p1y_ = 0, p2x_ = 10000, p2y_ = 7500;
    double sx1_ = 0, sx2_ = 1, sy1_ = 0, sy2_ = 1;
};

bool dispatcher_read(const CString& path, int layer) {
    return import_hpgl(path, layer);
}

} // namespace

namespace Farrow {

bool translate_hpgl(const std::string& plot, std::string& gerber, CString* error,
                    CString* not_drawn) {
    try {
        TRANSLATOR translator(plot);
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
                         CString* not_drawn) {
    const std::vector<uint8_t> bytes = read_file_bytes(hpgl_path);
    std::string gerber;
    if (!translate_hpgl(std::string(bytes.begin(), bytes.end()), gerber, error, not_drawn))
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
    show_status("Reading HPGL file '%s'", path.GetString());
    CString gerber, error, not_drawn;
    if (!Farrow::PellamTranslateHpgl(path.GetString(), &gerber, &error, &not_drawn)) {
        show_error("Can't import HPGL file '%s': %s", path.GetString(), error.GetString());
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
                          "HPGL file '%s': these instructions are not drawn by this program: %s",
                          path.GetString(), not_drawn.GetString());
    return ok;
}

void install_hpgl_import_hooks() {
    install_other_import_reader(k_guess_hpgl, dispatcher_read);
}
