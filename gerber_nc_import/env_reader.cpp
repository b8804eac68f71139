/*
 * Loads an environment or aperture list text into the global tables: import format, D codes,
 * tools, layers and frame. One class is a cursor that hands out lines, words and numbers and
 * counts lines; the other reads the header, picks the layout of versions 1 to 4 and applies values
 * as they come. Order matters throughout, because the text has no field names and each read starts
 * where the last one stopped. Faults are thrown from any depth and turned into one message at the
 * entry point; what was applied before a fault stays applied.
 */
#include "gerber_nc_import/env_reader.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/THERMAL_PARAMS.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/current_dcode.h"
#include "database/db_services.h"
#include "foundation/DC_RANGE.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/c_number.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/custom_shape_file.h"
#include "gerber_nc_import/outside_file_names.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

// Set once the version has passed its check; a read that fails earlier leaves the previous value.
int g_env_version_read = 0;

namespace {

// The longest custom aperture name (the header holds 30 characters and its end).
constexpr size_t k_max_custom_name = 30;

// A fault of the file: its text goes after "Syntax error in environment file '%s'".
struct EnvFault {
    // When empty, the message gives only the line number.
    CString text;
};

// A cursor over the text, which it holds by reference: the string must outlive it. Word and number
// reads cross line ends freely, while raw_line stops at one, so the two can be mixed only with
// care for what the last read consumed.
class EnvStream {
public:
    explicit EnvStream(const std::string& text) : text_(text) {}

    int line() const { return line_; }

    // The rest of the current line (without its line end), at most max characters; the line
    // end is consumed when the whole line was taken.
    std::string raw_line(size_t max) {
        // With max 4, "abcdef" gives "abcd" and leaves "ef" for the next read. A line of exactly
        // max characters still has its end consumed, so no empty line follows it.
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r' &&
               out.size() < max)
            out += text_[pos_++];
        if (out.size() < max || at_line_end())
            skip_line_end();
        return out;
    }
    // Also moves past blanks and empty lines, so a raw_line after it starts at visible text.
    bool at_end() {
        skip_blanks();
        return pos_ >= text_.size();
    }
    // The next blank-separated word, or empty at the end.
    std::string word() {
        skip_blanks();
        std::string out;
        while (pos_ < text_.size() && !is_blank(text_[pos_]))
            out += text_[pos_++];
        return out;
    }
    // The whole word must be a finite number: "12x", "inf" and "nan" are refused. On refusal the
    // position and the line count go back, so the caller can read the same word in another way.
    bool try_real(double& value) {
        const size_t saved = pos_;
        const int saved_line = line_;
        const std::string w = word();
        char* end = nullptr;
        value = w.empty() ? 0.0 : std::strtod(w.c_str(), &end);
        if (w.empty() || *end != '\0' || !std::isfinite(value)) {
            pos_ = saved;
            line_ = saved_line;
            return false;
        }
        return true;
    }
    double real() {
        double v = 0;
        if (!try_real(v))
            throw EnvFault{"Missing number"};
        return v;
    }
    // Goes through try_real, so "12.0" and "1e3" are accepted as integers while "1.5" is not. The
    // position is restored here too, because try_real has already moved past a number that is
    // refused only for its value. On refusal value is left untouched.
    bool try_int(int& value) {
        double v = 0;
        const size_t saved = pos_;
        const int saved_line = line_;
        if (!try_real(v) || v != std::trunc(v) || std::fabs(v) > 2147483647.0) {
            pos_ = saved;
            line_ = saved_line;
            return false;
        }
        value = int(v);
        return true;
    }
    int integer() {
        int v = 0;
        if (!try_int(v))
            throw EnvFault{"Missing number"};
        return v;
    }
    // A value outside lo..hi gives lo.
    int integer_in(int lo, int hi) {
        // This is no clamp to the nearer end: 20 in 1..15 gives 1, not 15. A missing number is
        // still a fault.
        const int v = integer();
        return v < lo || v > hi ? lo : v;
    }
    void skip_reals(int n) {
        for (int i = 0; i < n; ++i)
            real();
    }

private:
    static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    bool at_line_end() const {
        return pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r');
    }
    // Takes at most one CR and one LF, so "\r\n" is a single line end and a following empty line
    // stays. Lines are counted at the LF.
    void skip_line_end() {
        if (pos_ < text_.size() && text_[pos_] == '\r')
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') {
            ++pos_;
            ++line_;
        }
    }
    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
    }

    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// One read of one text; the object carries the version and unit from the header to the later
// sections. full_ also admits frame, layers and shape files, and environment_ the sections that
// belong to a real environment file.
class EnvReader {
public:
    EnvReader(EnvStream& in, bool full, bool keep_tools, bool environment,
              const CString& naming_file)
        : in_(in), full_(full), keep_tools_(keep_tools), environment_(environment),
          naming_file_(naming_file) {}

    // Custom apertures whose shape file is of a form not read yet (they keep the placeholder
    // design of their name), as "D<n> '<path>'" lines.

    void read() {
        const std::string header = in_.raw_line(80);
        if (header.empty() || header[0] != '[')
            throw EnvFault{"Environment file text must start with a '['"};
        version_ = 1;
        // "[<3" gives version 3, and a "[" without "<" means version 1. atoi gives 0 when no
        // digits follow, which the version check below refuses.
        if (header.size() > 1 && header[1] == '<') {
            version_ = std::atoi(header.c_str() + 2);
            in_.raw_line(260); // the job name
        }
        GERBER_FORMAT format;
        format.integer_digits = uint8_t(in_.integer_in(0, 6));
        format.decimal_digits = uint8_t(in_.integer_in(0, 6));
        format.flags = uint8_t(in_.integer_in(0, 255));
        // Checked before the global format is touched, so an unknown version leaves the import
        // settings as they were.
        if (version_ < 1 || version_ > 4)
            throw EnvFault{"Incorrect version"};
        g_gerber_import_settings.format = format;
        // Must be set before any length is read: length() converts by it.
        metric_ = format.metric();
        g_env_version_read = version_;
        if (version_ == 1) {
            read_version_1(); // no trailer
            return;
        }
        if (version_ == 2)
            read_version_2();
        else if (!read_versions_3_4())
            return; // a "]" ended the layers
        if (full_ && environment_)
            read_trailer();
    }

private:
    // A length in file units to database units.
    int32_t length(double value) const {
        // Goes through inches and mils: 2.54 in a metric file is one inch, so 1000 mils times the
        // database units per mil.
        const double inches = metric_ ? value / 2.54 : value;
        return round_to_int(inches * 1000.0 * g_db_units_per_mil);
    }
    int32_t read_length() { return length(in_.real()); }
    // For version 1, whose sizes are whole mils whatever the unit flag says.
    int32_t mils(int value) const { return round_to_int(value * g_db_units_per_mil); }

    // X or Y of an aperture: a plain number for the shapes that keep one there.
    int32_t dimension(int shape, int index, double value) const {
        const uint8_t flags = shape_flags(shape);
        const bool number = (index == 0 && (flags & k_sf_x_not_length)) ||
                            (index == 1 && (flags & k_sf_y_not_length));
        // Clamped before the cast, since converting a double outside the int32 range is undefined.
        // A fraction is dropped: 4.7 becomes 4.
        if (number)
            return int32_t(std::trunc(std::clamp(value, -2.0e9, 2.0e9)));
        return length(value);
    }

    void store(int number, const APERTURE& aperture) {
        if (!check_dcode_number(number)) {
            report_error(18, number);
            throw EnvFault{c_format("D code number %d is outside 4..99999", number)};
        }
        // The call below is given no number, so the active D code has to be chosen first. As a
        // side effect the last aperture stored stays the active one.
        g_active_dcode.number = number;
        if (!set_current_dcode_aperture(aperture, false, 0))
            throw EnvFault{c_format("D%d cannot take its aperture", number)};
    }

    // A shape outside 0..18 is a fault here, while version 1 turns it into 0. An undefined shape
    // becomes a fill in both.
    int read_shape() {
        const int shape = in_.integer();
        if (shape < 0 || shape > 18)
            throw EnvFault{c_format("Invalid shape %d", shape)};
        return shape == k_shape_undefined ? k_shape_fill : shape;
    }

    // Apertures have no numbers in this version. X values, Y values and shapes stand in separate
    // lists of 90, so nothing can be stored until the shapes are reached.
    void read_version_1() {
        int x[90], y[90];
        for (int& v : x)
            v = in_.integer_in(0, 9999);
        if (full_) {
            const int32_t w = mils(in_.integer()), h = mils(in_.integer());
            frame_width_ = w;
            frame_height_ = h;
            frame_set_ = true;
            in_.integer_in(1, 100000); // the grid, mils
            in_.real();
        } else {
            in_.skip_reals(3);
        }
        in_.skip_reals(3);
        for (int& v : y)
            v = in_.integer_in(0, 9999);
        for (int i = 0; i < 90; ++i) {
            int shape = in_.integer_in(0, 18);
            if (shape == k_shape_undefined)
                shape = k_shape_fill;
            APERTURE a;
            // A thermal becomes a circle of the same X with a Y of 0. The flags below are taken
            // from the shape after this change, so X is converted as a circle's.
            a.reset(shape == k_shape_thermal ? k_shape_circle : shape);
            const uint8_t flags = shape_flags(a.shape);
            a.x = (flags & k_sf_x_not_length) ? x[i] : mils(x[i]);
            a.y = shape == k_shape_thermal ? 0 : (flags & k_sf_y_not_length) ? y[i] : mils(y[i]);
            // Entry 0 is D10 and entry 89 is D99.
            store(10 + i, a);
        }
        if (full_ && environment_) {
            for (int layer = 1; layer <= 8; ++layer)
                layer_desc(layer).set_color_index(in_.integer_in(1, 15));
            in_.skip_reals(7);
        }
        // The frame waits until every number has been read, so a fault further up leaves the old
        // frame in place.
        if (frame_set_)
            set_frame_size(frame_width_, frame_height_);
    }

    void read_version_2() {
        // A count outside 0..99999 is taken as 0.
        const int count = in_.integer_in(0, 99999);
        for (int i = 0; i < count; ++i) {
            const int number = in_.integer();
            const int read = read_shape();
            if (read == k_shape_custom)
                throw EnvFault{"Custom apertures are not allowed in version 2"};
            // A thermal of version 2 is read as the circle of its size, without a Y.
            const int shape = read == k_shape_thermal ? k_shape_circle : read;
            APERTURE a;
            a.reset(shape);
            a.x = dimension(shape, 0, in_.real());
            // A thermal has no Y in the text; reading one would take the next entry's number and
            // shift everything after it.
            if (read != k_shape_thermal)
                a.y = dimension(shape, 1, in_.real());
            // This version has no field for the tool type; 4 is also what version 3 entries get.
            if (shape == k_shape_drill)
                a.set_own_tool_type(4);
            store(number, a);
        }
        if (full_) {
            int layer = 0;
            // Ends at a 0, which is consumed, or at a word that is no integer, which try_int
            // leaves for the trailer.
            while (in_.try_int(layer) && layer != 0) {
                const std::string name = trimmed(in_.raw_line(260));
                // The name has been read by now, so a layer number out of range is skipped without
                // losing the place in the text.
                if (layer >= 1 && layer <= 255)
                    set_layer_name(layer, name);
            }
        }
    }

    // False when a "]" ended the layer lines (no trailer follows).
    bool read_versions_3_4() {
        // Aperture entries come first, each a range, a shape, X and then fields that depend on the
        // shape, up to a range of 0. Every field must be consumed even when the entry is not
        // stored, or the next range would be read from the middle of this one.
        for (;;) {
            const std::string range_text = in_.word();
            DC_RANGE range;
            if (range_text.empty() || range_text.size() > 16 || !parse_range(range_text, range))
                throw EnvFault{range_text.empty() ? CString("Missing number")
                                                  : CString(range_text.c_str())};
            if (range.first == 0)
                break;
            // "-5" marks an entry that describes a tool only; it is turned back into 5..5 so that
            // the checks and messages below see a plain number.
            const bool tool_only = range.first < 0;
            if (tool_only)
                range = DC_RANGE(-range.first, -range.first);
            if (range.first > range.last || range.last - range.first > 99999)
                throw EnvFault{c_format("Incorrect D Codes: %s", range_text.c_str())};
            const int shape = read_shape();
            APERTURE a;
            a.reset(shape);
            a.x = dimension(shape, 0, in_.real());
            switch (shape) {
            case k_shape_thermal:
                read_thermal(a, range.first);
                break;
            case k_shape_custom:
                read_custom(a, range.first);
                break;
            case k_shape_drill: {
                const int tool = in_.integer();
                if (tool < 1 || tool > 255)
                    throw EnvFault{c_format("Invalid tool number %d", tool)};
                const int type = version_ >= 4 ? in_.integer_in(0, 5) : 4;
                // For a drill, Y holds the tool number, not a length.
                a.y = tool;
                a.set_own_tool_type(type);
                // A tool-only entry ends here: it can reach the tool table but is never stored as
                // a D code. Type 4 leaves the table alone.
                if (tool_only) {
                    if (type != 4) {
                        TOOL_DESC desc = TOOL_DESC::from_aperture(a);
                        const TOOL_DESC known = TOOL_DESC::from_table(tool);
                        if (!keep_tools_ || known.tool == 0 || !(known == desc))
                            g_tool_table.set_tool(desc);
                    }
                    continue;
                }
                break;
            }
            case k_shape_rounded_rect:
                a.y = dimension(shape, 1, in_.real());
                // The length itself is kept in data; a negative one counts as 0.
                a.data = uintptr_t(std::max<int32_t>(0, read_length()));
                break;
            default:
                a.y = dimension(shape, 1, in_.real());
                break;
            }
            // A tool-only entry of another shape has been read just to get past it.
            if (tool_only)
                continue;
            // "10-12" stores the same aperture for D10, D11 and D12. The 64-bit counter cannot
            // overflow at the upper end.
            for (int64_t n = range.first; n <= range.last; ++n)
                store(int(n), a);
        }
        if (!full_)
            return true;
        for (;;) {
            // The layer list must be closed by a layer 0 or a "]", so running out of text is a
            // fault.
            if (in_.at_end())
                throw EnvFault{"Missing number"};
            const std::string line = in_.raw_line(140);
            int layer = 0, colour = 0, state = 0, type = 0, board = 1;
            char name[81] = {0};
            // The name is one word of at most 80 characters, which fits the buffer with its end.
            // Type and board may be absent and then keep 0 and 1, so four fields are enough for a
            // layer line.
            const int got = std::sscanf(line.c_str(), "%d %d %d %80s %d %d", &layer, &colour,
                                        &state, name, &type, &board);
            if (got <= 0) {
                if (trimmed(line).empty())
                    continue;
                if (trimmed(line)[0] == ']')
                    return false;
                throw EnvFault{line.c_str()};
            }
            // The rest of the 0 line is already consumed, so the three skipped numbers come from
            // the lines after it, and the trailer follows them.
            if (layer == 0) {
                in_.skip_reals(3);
                return true;
            }
            if (layer < 1 || layer > 255 || got < 4)
                throw EnvFault{line.c_str()};
            if (colour < 1 || colour > 15)
                throw EnvFault{c_format("Invalid layer colour %d", colour)};
            LYDESC* desc = set_layer_name(layer, name);
            // A named layer with data keeps everything: the colour, type and state of this line
            // are dropped too.
            if (!desc)
                continue;
            desc->set_color_index(colour);
            if (version_ >= 4) {
                if (type < 0 || type > 151)
                    throw EnvFault{c_format("Invalid layer type %d", type)};
                if (board < 0 || board > 255)
                    throw EnvFault{c_format("Invalid board layer %d", board)};
                desc->type = uint8_t(type);
                desc->bnum = uint8_t(board);
            } else if (state & 16) {
                desc->type = 2;
                state &= ~16;
            }
            // Visibility stays as the user has it; the other state bits come from the file. A
            // state of 0 therefore clears all but the visible bit.
            desc->state = uint8_t((desc->state & LAYER_VISIBLE) | (state & ~LAYER_VISIBLE & 0xFF));
        }
    }

    // Shape 5: cut width, inner diameter, number of cuts and first cut angle follow the outer
    // diameter. A definition that gives no thermal is error 39.
    void read_thermal(APERTURE& a, int number) {
        THERMAL_PARAMS t;
        // X was read by the caller as the first value of the entry, and has to be taken before
        // make_thermal_aperture is given the aperture.
        t.outer = a.x;
        t.cut = read_length();
        t.inner = read_length();
        t.cuts = in_.integer();
        t.angle = in_.real();
        // The tests run from left to right, so the shape is looked at only after the thermal has
        // been made.
        if (t.cuts < 1 || t.cuts > 8 || !std::isfinite(t.angle) || !make_thermal_aperture(a, t) ||
            a.shape == k_shape_undefined || a.shape >= k_shape_none) {
            CString described;
            t.describe(described);
            report_error(39, described.GetString(), number);
            throw EnvFault{c_format("Invalid thermal D%d", number)};
        }
    }

    // Shape 14: an ignored integer, then the custom name (the first word of the rest of the
    // line): "<Subfigure>" and a subfigure name, or a macro name that also names its shape file.
    void read_custom(APERTURE& a, int number) {
        // Kept aside because both the copy of the known aperture and the reset below overwrite X.
        const int32_t size = a.x;
        in_.integer();
        std::string name = trimmed(in_.raw_line(100));
        name = name.substr(0, name.find_first_of(" \t"));
        // The limit counts the "<Subfigure>" prefix of 11 characters as well, which leaves 19 for
        // a subfigure's own name.
        if (name.size() > k_max_custom_name)
            throw EnvFault{c_format("A maximum of %d characters are allowed in custom aperture "
                                    "name:\n%s",
                                    int(k_max_custom_name), name.c_str())};
        static constexpr char k_subfigure[] = "<Subfigure>";
        const bool subfigure = name.rfind(k_subfigure, 0) == 0;
        const APERTURE* known = find_dcode_aperture(number);
        if (known && known->shape == k_shape_custom && !subfigure && !full_) {
            // The D code keeps its definition at the size read.
            a = *known;
            scale_custom(a, size);
            return;
        }
        // "<Subfigure>PAD1" gives the header name "PAD1"; a macro name is used whole.
        const std::string header_name = subfigure ? name.substr(sizeof k_subfigure - 1) : name;
        a.reset(k_shape_undefined);
        a.x = size > 0 ? size : 10000;
        if (!a.make_placeholder_custom(header_name.empty() ? nullptr : header_name.c_str()))
            throw EnvFault{c_format("D%d cannot take the custom aperture '%s'", number,
                                    name.c_str())};
        if (subfigure)
            a.macro_header()->mode = 3;
        else if (full_ && is_valid_macro_name(name.c_str()))
            load_custom_shape_file(a, number, name);
        scale_custom(a, size);
    }

    // The custom aperture's definition takes `size` as its size, its primitives scaled so that
    // its larger extent becomes that size.
    static void scale_custom(APERTURE& a, int32_t size) {
        S_HEADER* header = a.macro_header();
        if (!header)
            return;
        header->size = uint32_t(std::max<int32_t>(0, size));
        // For a size of 500 and an extent of 200 by 250, the larger side is 250 and the primitives
        // grow by 2, to 400 by 500. An extent of 0 is left unscaled, which also avoids dividing by
        // it.
        const lPOINT extent = a.get_size(false);
        const int32_t larger = std::max(std::abs(extent.x), std::abs(extent.y));
        if (larger != 0 && size > 0)
            a.scale_macro(double(size) / larger);
    }

    // The shape file of a custom aperture: a plain name in the environment file's folder. A
    // name that is no plain file name, names no file there or a file that defines no shape ends
    // the read.
    void load_custom_shape_file(APERTURE& a, int number, const std::string& name) {
        CString path, error, form;
        if (!resolve_custom_shape_file(naming_file_, name.c_str(), path, &error))
            throw EnvFault{c_format("D%d: %s", number, error.GetString())};
        APERTURE shape;
        // Read into a separate aperture, so the placeholder is replaced only by a complete shape.
        // The caller scales it afterwards, since the file brings its own size.
        switch (read_custom_shape_file(path, name.c_str(), shape, form, &error)) {
        case ShapeFileResult::read:
            a = shape;
            show_status("D%d loaded from file '%s' (%s)", number, path.GetString(),
                        form.GetString());
            return;
        case ShapeFileResult::failed:
            throw EnvFault{c_format("D%d: %s", number, error.GetString())};
        }
    }

    void read_trailer() {
        // Width and height come well before the corner they belong to, so they are held until X
        // and Y are read at the end.
        const int32_t w = read_length(), h = read_length();
        read_length(); // the grid spacing: the view's grid keeps its own setting
        if (version_ == 2) {
            for (int layer = 1; layer <= 8; ++layer)
                layer_desc(layer).set_color_index(in_.integer_in(1, 15));
            in_.skip_reals(7);
            for (int layer = 9; layer <= 32; ++layer)
                layer_desc(layer).set_color_index(in_.integer_in(1, 15));
            // Read as a real because the mask can exceed what integer() accepts: layer 32 alone is
            // 2147483648, one above its limit.
            const double mask = in_.real();
            const uint32_t bits = uint32_t(int64_t(mask) & 0xFFFFFFFF);
            for (int layer = 1; layer <= 32; ++layer) {
                LYDESC& desc = layer_desc(layer);
                // Bit 0 is layer 1. A clear bit removes the negative state, so the mask decides it
                // for all 32 layers.
                if (bits & (1u << (layer - 1)))
                    desc.state |= LAYER_NEGATIVE;
                else
                    desc.state &= ~LAYER_NEGATIVE;
            }
        }
        const int32_t x = read_length(), y = read_length();
        // Added in 64 bits and limited to 1000000000 either way, since the sum of two int32 values
        // could overflow.
        set_frame_rect(
            lRECT(x, y, int32_t(std::clamp<int64_t>(int64_t(x) + w, -1000000000, 1000000000)),
                  int32_t(std::clamp<int64_t>(int64_t(y) + h, -1000000000, 1000000000))));
    }

    static bool parse_range(const std::string& text, DC_RANGE& range) {
        // A leading minus is a tool-only entry, not a range separator.
        if (!text.empty() && text[0] == '-') {
            DC_RANGE r;
            // "-5" gives -5..-5, the negative sign telling the caller it is tool-only; a range
            // after the minus, such as "-5-8", is refused.
            if (!r.parse(text.c_str() + 1) || r.first != r.last)
                return false;
            range = DC_RANGE(-r.first, -r.first);
            return true;
        }
        return range.parse(text.c_str());
    }

    static std::string trimmed(const std::string& text) {
        size_t a = 0, b = text.size();
        while (a < b && (text[a] == ' ' || text[a] == '\t'))
            ++a;
        while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
            --b;
        return text.substr(a, b - a);
    }

    // Layers 1..255; refused when the layer has a name and data; "?" keeps the name.
    static LYDESC* set_layer_name(int layer, const std::string& name) {
        LYDESC& desc = layer_desc(layer);
        // Null tells the caller to leave the layer's other properties alone as well.
        if (!desc.name.IsEmpty() && layer_has_data(layer))
            return nullptr;
        if (name != "?")
            desc.set_name(name.c_str());
        return &desc;
    }

    EnvStream& in_;
    bool full_, keep_tools_, environment_;
    CString naming_file_;
    int version_ = 1;
    bool metric_ = false;
    // Version 1 reads its frame long before applying it; these hold it in between.
    bool frame_set_ = false;
    int32_t frame_width_ = 0, frame_height_ = 0;
};

} // namespace

bool read_environment_text(const std::string& text, bool full, bool keep_tools,
                           const CString& display_name, const CString& naming_file) {
    MESSAGE_SCOPE scope;
    // Clears the last error code, which decides the result below.
    report_error(0);
    // The shown name decides, in any letter case: "job.ENV" is an environment and gets the colours
    // and trailer, while another extension reads as an aperture list.
    const bool environment =
        display_name.GetLength() >= 4 && display_name.Right(4).CompareNoCase(".env") == 0;
    // Declared outside the try so that the handler can still ask for the line where reading
    // stopped.
    EnvStream in(text);
    EnvReader reader(in, full, keep_tools, environment,
                     naming_file.IsEmpty() ? display_name : naming_file);
    try {
        reader.read();
    } catch (const EnvFault& fault) {
        CString detail;
        if (!fault.text.IsEmpty())
            detail = c_format(" (line %d):\n%s", in.line(), fault.text.GetString());
        else
            detail = c_format(" (line %d)", in.line());
        report_error(172, display_name.GetString(), detail.GetString());
    } catch (const std::bad_alloc&) {
        report_error(172, display_name.GetString(), ":\nout of memory");
    }
    // Tests the code, not just the exceptions, so an error reported during the read without a
    // fault also gives false.
    if (g_last_error_code != 0)
        return false;
    show_status(environment ? "Brantley environment loaded from '%s'"
                            : "Apertures imported from '%s'",
                display_name.GetString());
    return true;
}

bool read_environment(const CString& path, bool full, bool keep_tools,
                      const CString& display_name) {
    std::string text;
    if (!read_limited_input_file(path.GetString(), k_max_env_bytes, "environment file", text))
        return false;
    // The real path goes along as the naming file, so shape files are looked up beside it even
    // when the shown name differs.
    return read_environment_text(text, full, keep_tools, display_name, path);
}
