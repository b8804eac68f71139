/*
 * Turns the job's state into the text of an environment file and stores it. One ENV_TEXT object is
 * one attempt: write() appends header, D codes, layers and trailer to a string in that order, and
 * notes a version need or a refused warning for its caller. write_environment then puts the
 * question to the chooser and runs a fresh attempt with questions and warnings off, so the file is
 * touched only once the text is complete. D codes, layer descriptions, frame and grid spacing are
 * read from the job's globals during the attempt; version, format and layer selection come from
 * the caller.
 */
#include "gerber_nc_import/env_writer.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/THERMAL_PARAMS.h"
#include "database/aperture_primitives.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/c_number.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "gerber_nc_import/GERBER_FORMAT.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

std::function<bool(int& choice)> g_env_version_chooser;

namespace {

// The constants the reader skips where the layer colours of version 2 end.
constexpr const char* k_env_skipped = "18688 20736 20224";

// One attempt at the file's text. An attempt that may ask (the first) records the version the
// job needs instead of writing a form that loses something; the caller then asks.
class ENV_TEXT {
public:
    // Unpacks `format` in the layout pack_env_format builds: 0x040201 gives flags 1, two integer
    // and four decimal digits. `layers` is kept by reference and must outlive the object.
    ENV_TEXT(int version, const LAYER_CHOOSER_BASE& layers, uint32_t format,
             const CString& job_name, bool may_ask, bool warn = true)
        : version_(version), layers_(layers), may_ask_(may_ask), warn_(warn) {
        flags_ = uint8_t(format & 0xFF);
        integer_digits_ = uint8_t((format >> 8) & 0xFF);
        decimal_digits_ = uint8_t((format >> 16) & 0xFF);
        metric_ = (flags_ & k_format_metric) != 0;
        decimals_ = display_decimals(metric_ ? k_unit_cm : k_unit_inch);
        // The file-name part of the job's title.
        const std::string name = job_name.GetString();
        const size_t slash = name.find_last_of("/\\");
        job_ = slash == std::string::npos ? name : name.substr(slash + 1);
    }

    // The version the job needs (3 or 4) when this attempt asked; 0 when it did not.
    int asked() const { return asked_; }
    // Warning 50 was answered No.
    bool declined() const { return declined_; }
    const std::string& text() const { return text_; }

    // The D code writers return false only after a No to the warning. That and a recorded version
    // need both end the attempt early with text_ incomplete, so a caller that allows either must
    // look at asked() and declined() before using text().
    void write() {
        put(c_format("[<%d\n%s\n%d %d %d", version_, job_.c_str(), integer_digits_, decimal_digits_,
                     flags_));
        if (version_ == 2) {
            if (!write_dcodes_v2() || asked_)
                return;
            write_layers_v2();
        } else if (version_ == 3 || version_ == 4) {
            if (!write_dcodes_v34() || asked_)
                return;
            write_layers_v34();
        }
        if (asked_)
            return;
        write_trailer();
    }

private:
    void put(const CString& s) { text_ += s.GetString(); }
    void put(const char* s) { text_ += s; }

    // The version the job needs; only the first attempt asks, and the first need met is the
    // version offered.
    void ask(int version) {
        // Writers go on after this call with the nearest form, so the same code serves attempts
        // that may not ask. As the first need wins, a thermal asking for 3 hides a later rounded
        // rectangle asking for 4.
        if (may_ask_ && asked_ == 0)
            asked_ = version;
    }

    // Converts database units: 100 mils are held as 100 * g_db_units_per_mil, which gives 0.1, or
    // 0.254 with the metric bit set.
    double file_units(int32_t v) const {
        const double inches = double(v) / (1000.0 * g_db_units_per_mil);
        return metric_ ? inches * 2.54 : inches;
    }
    CString length(int32_t v) const { return format_real_trimmed(file_units(v), decimals_); }
    // X or Y of a "%d %.10g %.10g" line: a plain number where the shape keeps one.
    double dimension(int shape, int index, int32_t v) const {
        // The shape's flags say which of the two values is no length; scaling such a value would
        // change it, so it passes through unconverted.
        const uint8_t flags = shape_flags(shape);
        const bool number = (index == 0 && (flags & k_sf_x_not_length)) ||
                            (index == 1 && (flags & k_sf_y_not_length));
        return number ? double(v) : file_units(v);
    }
    void plain_line(int shape, int32_t x, int32_t y) {
        put(c_format("%d %.10g %.10g", shape, dimension(shape, 0, x), dimension(shape, 1, y)));
    }
    // Only X is a length here; Y goes out unscaled without asking the shape flags.
    void tool_line(const APERTURE& a) {
        put(c_format("%d %.10g %.10g", int(k_shape_drill), file_units(a.x), double(a.y)));
    }

    // The shapes every version writes alike: drill tools (version 4 with the tool type), rounded
    // rectangles as the version can hold them, the others as plain lines.
    void common_line(const APERTURE& a) {
        switch (a.shape) {
        case k_shape_drill: {
            tool_line(a);
            if (version_ >= 4) {
                // A tool without a type of its own and one whose type bits exceed 5 are both
                // written as 4.
                const int type = a.has_own_tool_type() ? a.own_tool_type_bits() : 4;
                put(c_format(" %d", type <= 5 ? type : 4));
            }
            break;
        }
        case k_shape_rounded_rect:
            rounded_rect_line(a);
            break;
        default:
            plain_line(a.shape, a.x, a.y);
            break;
        }
    }

    // Version 4 keeps a rounded rectangle; the others write its rectangle.
    void rounded_rect_line(const APERTURE& a) {
        if (version_ >= 4) {
            put(c_format("%d %s %s %s", int(k_shape_rounded_rect), length(a.x).GetString(),
                         length(a.y).GetString(), length(int32_t(a.data)).GetString()));
            return;
        }
        // The rectangle is written even when version 4 is asked for: that text is then thrown
        // away, while on an attempt that may not ask it is the result.
        ask(4);
        plain_line(k_shape_rectangle, a.x, a.y);
    }

    // An undefined D code that elements use is asked about once; false for a No.
    bool undefined_dcode_kept_out(const DIX_DESC& d) {
        // True means the D code is left out and the list goes on, which needs no question when
        // nothing uses it or warnings are off.
        if (!d.is_used() || !warn_)
            return true;
        if (warn_once("It will not be saved", 50, d.number))
            return true;
        declined_ = true;
        return false;
    }

    // Writes "<number> " and the line of every defined D code in ascending number through
    // `line`, then a line end; undefined ones are asked about and left out. False when the list
    // was stopped (warning 50 answered No).
    template <class LINE> bool write_each_dcode(LINE line) {
        DcodeIter it;
        while (dcode_iter_next(it)) {
            const DIX_DESC& d = *it.entry;
            // Number 0 is kept out because a 0 in this place ends the list in versions 3 and 4.
            if (d.number == 0)
                continue;
            if (d.aperture.shape == k_shape_undefined) {
                if (!undefined_dcode_kept_out(d))
                    return false;
                continue;
            }
            put(c_format("%d ", d.number));
            line(d.aperture);
            put("\n");
        }
        return true;
    }

    bool write_dcodes_v2() {
        int count = 0;
        DcodeIter it;
        // Version 2 states the count before the list, so this test must match the ones
        // write_each_dcode applies; otherwise the count and the lines would disagree.
        while (dcode_iter_next(it))
            if (it.entry->number != 0 && it.entry->aperture.shape != k_shape_undefined)
                ++count;
        put(c_format("\n%d\n", count));
        return write_each_dcode([this](const APERTURE& a) {
            switch (a.shape) {
            case k_shape_thermal: {
                const THERMAL_PARAMS t = THERMAL_PARAMS::from_aperture(a);
                // The short form has no place for cuts or angle, so a thermal with, say, two cuts
                // asks for version 3.
                if (!(t.cuts == 4 && t.angle == 45.0))
                    ask(3);
                plain_line(k_shape_thermal_short, a.x, a.y);
                break;
            }
            case k_shape_custom: {
                const S_HEADER* h = a.macro_header();
                // This form carries a size and the zero flag but no name, so a valid macro name
                // asks for version 3. Without a header the size comes from the aperture's X and
                // the flag is 0.
                if (h && is_valid_macro_name(h->name))
                    ask(3);
                put(c_format("%d %s %d ", int(k_shape_named_custom),
                             length(h ? int32_t(h->size) : a.x).GetString(), h ? int(h->zero) : 0));
                break;
            }
            default:
                common_line(a);
                break;
            }
        });
    }

    bool write_dcodes_v34() {
        // Ends the header line, which write() leaves open. No count follows as in version 2; the
        // list runs up to its closing 0 line.
        put("\n");
        const bool whole = write_each_dcode([this](const APERTURE& a) {
            switch (a.shape) {
            case k_shape_thermal: {
                const THERMAL_PARAMS t = THERMAL_PARAMS::from_aperture(a);
                put(c_format("%d %s %s %s %d %g", int(k_shape_thermal), length(t.outer).GetString(),
                             length(t.cut).GetString(), length(t.inner).GetString(), t.cuts,
                             t.angle));
                break;
            }
            case k_shape_custom: {
                const S_HEADER* h = a.macro_header();
                // strnlen keeps the read inside the array when the name fills it without a
                // terminating NUL.
                std::string name = h ? std::string(h->name, strnlen(h->name, sizeof h->name)) : "";
                // The placeholder keeps the number of fields constant; with an empty name the
                // length after it would stand in the name's place.
                if (name.empty())
                    name = "<Undefined>";
                put(c_format("%d %s %d %s%s %s %s", int(k_shape_custom),
                             length(h ? int32_t(h->size) : a.x).GetString(), h ? int(h->zero) : 0,
                             h && h->mode == 3 ? "<Subfigure>" : "", name.c_str(),
                             length(a.x).GetString(), length(a.y).GetString()));
                break;
            }
            default:
                common_line(a);
                break;
            }
        });
        if (!whole)
            return false;
        put("0\n");
        return true;
    }

    // The layer name as one word; an empty name gives "Layer" and the board layer number.
    static std::string name_token(const LYDESC& desc) {
        // Blanks separate the fields of a line, so one inside a name would split it: "Top Copper"
        // becomes "Top_Copper". The cut at 80 counts bytes.
        std::string name = desc.name.GetString();
        if (name.empty())
            return c_format("Layer%d", int(desc.bnum)).GetString();
        for (char& c : name)
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                c = '_';
        return name.substr(0, 80);
    }

    void write_layers_v2() {
        // Layers are picked by name alone here; the caller's selection in layers_ counts only in
        // versions 3 and 4.
        for (int layer = 1; layer <= 255; ++layer) {
            const LYDESC& desc = layer_desc(layer);
            if (desc.name.IsEmpty())
                continue;
            // The version 2 colour list and negative mask in the trailer end at layer 32, so the
            // first named layer above it asks and stops the list.
            if (layer > 32) {
                ask(3);
                break;
            }
            if ((desc.state & (LAYER_SCRATCH | LAYER_FILL)) || desc.type != 0)
                ask(4);
            put(c_format("%d %s\n", layer, name_token(desc).c_str()));
        }
        // No line end here, because the trailer opens with one.
        put("0");
    }

    void write_layers_v34() {
        for (int layer = 1; layer <= 255; ++layer) {
            if (!layers_.contains(layer))
                continue;
            const LYDESC& desc = layer_desc(layer);
            // The mask passes bits 0, 1, 3 and 4 of the state for version 4; version 3 builds its
            // own value below.
            int state = desc.state & 0x1B;
            if (version_ == 3) {
                if ((desc.state & (LAYER_SCRATCH | LAYER_FILL)) || desc.type != 0)
                    ask(4);
                // Version 3 lines have no type field, so type 2 travels as 16 in the state. Other
                // types and the scratch and fill bits are lost when the attempt goes on in this
                // version.
                state = (desc.state & LAYER_NEGATIVE) | (desc.type == 2 ? 16 : 0);
            }
            put(c_format("%d %d %d %s", layer, std::clamp<int>(desc.colour, 1, 15), state,
                         name_token(desc).c_str()));
            if (version_ >= 4)
                put(c_format(" %d %d", int(desc.type), int(desc.bnum)));
            put("\n");
        }
        put(c_format("0\n%s", k_env_skipped));
    }

    void write_trailer() {
        // The frame is split: width and height come first, its minimum corner last, after the grid
        // spacing and the version 2 colours. The final bracket closes the one opened in write().
        const lRECT frame = job_frame();
        put("\n");
        put(c_format("%s %s ", length(frame.xmax - frame.xmin).GetString(),
                     length(frame.ymax - frame.ymin).GetString()));
        put(c_format("%s ", length(g_app_settings.get(k_grid_spacing_x)).GetString()));
        if (version_ == 2) {
            // Position alone tells whose colour a value is, so all 32 layers are written, named or
            // not.
            for (int layer = 1; layer <= 8; ++layer)
                put(c_format(layer == 1 ? "\n%d" : " %d", colour_of(layer)));
            put(c_format("\n%s 0 0 0 90", k_env_skipped));
            // Breaks before layers 9, 19 and 29 give rows of ten, ten and four values.
            for (int layer = 9; layer <= 32; ++layer)
                put(c_format(layer == 9 || layer == 19 || layer == 29 ? "\n%d" : " %d",
                             colour_of(layer)));
            // Layer n takes bit n - 1, so negative layers 1 and 3 give 5. Layer 32 needs the top
            // bit, hence the unsigned type and format.
            uint32_t mask = 0;
            for (int layer = 1; layer <= 32; ++layer)
                if (layer_desc(layer).state & LAYER_NEGATIVE)
                    mask |= 1u << (layer - 1);
            put(c_format("\n%u", mask));
        }
        put("\n");
        put(c_format("%s %s ", length(frame.xmin).GetString(), length(frame.ymin).GetString()));
        put("\n]\n");
    }

    static int colour_of(int layer) { return std::clamp<int>(layer_desc(layer).colour, 1, 15); }

    int version_;
    const LAYER_CHOOSER_BASE& layers_;
    bool may_ask_;
    // Warning 50 is asked in the first attempt only; later ones leave the D code out quietly.
    bool warn_;
    uint8_t flags_ = 0, integer_digits_ = 2, decimal_digits_ = 4;
    bool metric_ = false;
    int decimals_ = 4;
    std::string job_;
    std::string text_;
    int asked_ = 0;
    bool declined_ = false;
};

} // namespace

// Each argument is one byte, so the fields cannot overlap: flags 1 with 2 and 4 digits give 1 +
// 512 + 262144 = 262657.
uint32_t pack_env_format(uint8_t flags, uint8_t integer_digits, uint8_t decimal_digits) {
    return uint32_t(flags) | (uint32_t(integer_digits) << 8) | (uint32_t(decimal_digits) << 16);
}

std::string environment_text(int version, const LAYER_CHOOSER_BASE& layers, uint32_t format,
                             const CString& job_name) {
    // With asking and warnings both off, neither early return in write() is taken for versions 2
    // to 4, so the text is complete.
    ENV_TEXT text(version, layers, format, job_name, false, false);
    text.write();
    return text.text();
}

bool write_environment(const CString& path, int version, const LAYER_CHOOSER_BASE& layers,
                       uint32_t format, const CString& job_name) {
    MESSAGE_SCOPE scope;
    bool may_ask = static_cast<bool>(g_env_version_chooser);
    bool warn = true;
    // Runs at most twice: the second attempt can neither ask nor warn, so it goes straight to the
    // file.
    for (;;) {
        ENV_TEXT text(version, layers, format, job_name, may_ask, warn);
        text.write();
        if (text.asked() || text.declined()) {
            // The version the job needs is offered first; a No to warning 50 keeps the current
            // one preselected.
            int choice = std::clamp((text.asked() ? text.asked() : version) - 2, 0, 2);
            // A refused warning without a chooser also ends here, with nothing written.
            if (!g_env_version_chooser || !g_env_version_chooser(choice))
                return false;
            // The user's pick is final, even when it is lower than the version needed; the second
            // attempt then writes the nearest form.
            version = choice + 2;
            may_ask = false;
            warn = false;
            continue;
        }
        return write_text_file(path.GetString(), text.text().c_str());
    }
}

bool save_environment(const CString& path, int version, uint32_t format, const CString& job_name) {
    LAYER_CHOOSER_BASE layers;
    for (int layer = 1; layer <= 255; ++layer)
        if (!layer_desc(layer).name.IsEmpty())
            layers.set(layer, true);
    if (!write_environment(path, version, layers, format, job_name))
        return false;
    show_status("Brantley environment saved to '%s'", path.GetString());
    return true;
}
