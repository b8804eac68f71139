/*
 * Turns the drill-tool elements of a set of layers into one NC program, one pass per tool.
 * write_nc_file collects pairs of top-level group and tool, sorts them, cuts them into groups and
 * writes these between header and trailer. Hits inside a block are looked up again at write time:
 * the walk goes through the whole block and keeps what matches g_nc.current_tool. The helpers
 * share g_nc and g_coord_writer, so both are set up before the first line is written, and the Sieb
 * & Meyer header has to run before the trailer, which reads the format code it stores.
 */
#include "export/nc_drill_writer.h"

#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/REPORT_FILE.h"
#include "database/TEXT_BLOCK.h"
#include "database/TOOL_TABLE.h"
#include "database/element_items.h"
#include "database/region_apertures.h"
#include "database/text_geometry.h"
#include "export/COORD_WRITER.h"
#include "export/nc_rout_writer.h"
#include "export/output_files.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/progress.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// One entry says that a top-level group holds something drilled with this tool. A block with three
// tools ends up with three entries for the same group and is walked three times, once for each
// tool.
struct TOOL_REG {
    const REGION* group; // the top-level group: the group itself or its outermost block
    int tool;
};

// One stretch of the program. The range is half open, and `drill` tells which local vector of
// write_nc_file it indexes: the TOOL_REG items or the rout paths.
struct NC_ITEM {
    int layer;
    int tool;
    size_t first, end; // the group's TOOL_REG range, or its range of rout paths
    bool drill = true;
};

// The writer's state for one file.
struct NC_WRITER {
    // Borrowed from the caller of write_nc_file. The helpers dereference it without a check, so
    // they may run only after write_nc_file has set it.
    const NC_EXPORT_OPTIONS* options = nullptr;
    int language = NC_EXCELLON;
    // 0 stands for no tool. collect_tool_regs drops tool 0, so a group for which group_tool
    // returns 0 can't match while elements are being written.
    int current_tool = 0;
    // Raised by write_nc_file at a tool change and lowered by the first hit that uses it; in Sieb
    // & Meyer output that hit carries the T code.
    bool new_tool = false;
    int pending_repeats = 0; // Sieb & Meyer "M31" marks owed to the next hit
    int pattern_ends = 0;    // Excellon "M01" codes of the current block
    bool wide_tool_told = false;
};

// One global state, so two programs can't be written at the same time.
NC_WRITER g_nc;

void write_line(const std::string& text) {
    const std::string line = text + "\r\n";
    text_stream_write(line.data(), line.size());
}

// Leaves the line open: used for the first half of a slot and for the Sieb & Meyer "$" fields.
void write_piece(const std::string& text) {
    text_stream_write(text.data(), text.size());
}

bool format1() {
    return g_nc.options->format1 != 0;
}

bool has_flag(uint8_t bit) {
    return (g_nc.options->format.nc_flags & bit) != 0;
}

std::string int_text(const char* format, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The group's tool: a drill aperture's tool, 0 for a routing path and for any other aperture
// (left out: the export driver asked about its layer, nc_layer_has_other_shapes).
int group_tool(const REGION& r) {
    // Tested before the aperture is looked up. A path carries its own tool in its PATH_ITEM and is
    // written by the rout writer, so 0 keeps it out of the drill passes.
    if (r.kind == KIND_PATH)
        return 0;
    const APERTURE& a = region_aperture(r);
    // In a drill aperture `y` holds the tool number, not a size.
    if (a.shape == k_shape_drill)
        return a.y;
    return 0;
}

// Blocks are entered recursively and the walk stops at the first find. A text group counts even
// without items of its own, because its contents hang on its block holder; other groups count only
// when they hold an item.
bool has_other_shapes(const REGION* first) {
    for (const REGION* r = first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            if (const SR_BLOCK* b = r->sr_block(); b && has_other_shapes(b->first))
                return true;
        } else if (r->kind != KIND_PATH && (r->kind == KIND_TEXT || r->first_item()) &&
                   region_aperture(*r).shape != k_shape_drill) {
            return true;
        }
    }
    return false;
}

// Goes through nested blocks but records the outermost group, since the writer has to start there
// to produce the repeats. Repeated entries are allowed here; write_nc_file removes them after
// sorting.
void collect_tool_regs(const REGION* first, const REGION* top, std::vector<TOOL_REG>& out,
                       bool& has_paths) {
    for (const REGION* r = first; r; r = r->next) {
        // `top` is null only for the outermost list, where each group is its own top.
        const REGION* t = top ? top : r;
        if (r->kind == KIND_SR) {
            if (const SR_BLOCK* b = r->sr_block())
                collect_tool_regs(b->first, t, out, has_paths);
        } else if (r->kind == KIND_PATH) {
            has_paths = true;
        } else if (r->kind == KIND_TEXT || r->first_item()) {
            const int tool = group_tool(*r);
            if (tool != 0)
                out.push_back({t, tool});
        }
    }
}

// Puts step-and-repeat blocks ahead of the plain groups of the same tool and layer.
int region_kind_rank(int kind) {
    return kind == KIND_SR ? -1 : kind;
}

// The format is built at run time: with real_decimals 4, int_text gives "%.4f", which then formats
// the diameter in the file's units.
std::string tool_diameter_units_text(int tool) {
    const double v = g_coord_writer.length_in_units(g_tool_table.diameters[tool]);
    return format_real_with(v, int_text("%%.%df", g_coord_writer.real_decimals).c_str());
}

// Pads with zeros to `width`, as the Excellon codes are written: 85 gives "085" as a feed (3) and
// "0085" as a retract rate (4). A longer number is not cut.
std::string rate_text(double value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, round_to_int(value));
    return buf;
}

// Example with units 2 and 50 mm/s: 50 x 0.06 = 3 m/min. With integer_feed this is written in
// tenths, "30"; otherwise "3.000" loses its zeros to become "3." and gets one back, "3.0", so the
// decimal point stays followed by a digit.
std::string sieb_meyer_rate_text(double value, int units) {
    if (units == 2)
        value *= 0.06; // millimetres per second to metres per minute
    char buf[48];
    if (g_nc.options->integer_feed) {
        std::snprintf(buf, sizeof buf, "%02d", round_to_int(value * 10.0));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.3f", value);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s += '0';
    return s;
}

// The tool's parameters after its diameter: Excellon "FSBHZ" with the texts that are not
// empty, Sieb & Meyer "SFRNA" every letter followed by its text.
std::string tool_parameter_text(int tool) {
    // A copy, because the unit conversion changes the parameters in place and the tool table has
    // to keep its own units.
    TOOL_PARAMS p = g_tool_table.params[tool];
    convert_tool_params_units(p, g_coord_writer.metric);
    const bool excellon = g_nc.language == NC_EXCELLON;
    std::string spindle, feed, retract, hits, depth;
    // Units 0 means that the tool has no parameters: all texts stay empty, so Excellon adds
    // nothing and Sieb & Meyer writes the bare letters "SFRNA".
    if (p.units != 0) {
        if (p.speed != 0)
            spindle = excellon ? format_real_trimmed(p.speed, 3).GetString()
                               : int_text("%d", round_to_int(p.speed));
        if (p.feed != 0)
            feed = excellon ? rate_text(p.feed, 3) : sieb_meyer_rate_text(p.feed, p.units);
        if (p.retract != 0)
            retract = excellon ? rate_text(p.retract, 4) : sieb_meyer_rate_text(p.retract, p.units);
        // One hit is the normal case and is left out; the other parameters use 0 for "not given".
        if (p.hits != 1)
            hits = int_text("%d", p.hits);
        if (p.depth != 0)
            depth = format_real_trimmed(p.depth, p.units == 2 ? 2 : 4).GetString();
    }
    std::string out;
    if (excellon) {
        // The array fixes the order of the letters in the line, F S B H Z, whatever the order in
        // which the texts were made above.
        const std::pair<char, std::string*> letters[] = {
            {'F', &feed}, {'S', &spindle}, {'B', &retract}, {'H', &hits}, {'Z', &depth}};
        for (const auto& [letter, text] : letters)
            if (!text->empty())
                out += letter + *text;
    } else {
        out = "S" + spindle + "F" + feed + "R" + retract + "N" + hits + "A";
    }
    return out;
}

// The tool's feed (table feed of rout output) in the language's form; empty without one.
std::string tool_feed_text(int tool) {
    // Handed to the rout writers as a callback, so it reads g_nc.language and the writer's units
    // at the time of the call. Again a copy, converted in place.
    TOOL_PARAMS p = g_tool_table.params[size_t(tool)];
    convert_tool_params_units(p, g_coord_writer.metric);
    if (p.units == 0 || p.feed == 0)
        return std::string();
    return g_nc.language == NC_EXCELLON ? rate_text(p.feed, 3)
                                        : sieb_meyer_rate_text(p.feed, p.units);
}

std::string sieb_meyer_diameter_text(int tool) {
    double v = g_coord_writer.length_in_units(g_tool_table.diameters[tool]);
    // With this option the sign is what tells a rout tool from a drill in the tool table.
    if (g_nc.options->negative_rout_diameters && g_tool_table.types[tool] == k_tool_rout)
        v = -v;
    if (!g_coord_writer.metric) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.10g", v);
        return buf;
    }
    // Metric diameters are whole hundredths of a millimetre: 0.8 mm is written "80". Inch
    // diameters, above, keep their decimals.
    return int_text("%d", round_to_int(v * 100.0));
}

// `patterns`: the program repeats patterns (M25 ... M01, M02): in Format 2 the header says so,
// as readers set to Format 1 take M01 and M02 for other codes.
void write_excellon_header(const std::vector<bool>& used, lPOINT cursor, bool patterns) {
    const NC_FORMAT& f = g_nc.options->format;
    if (has_flag(NC_TOOL_PARAMETERS)) {
        write_line("");
        write_line("M48");
        // Must precede the tool lines and the body, since it settles how the pattern codes are
        // read. Format 1 says "FMAT,1" below, and only together with the units line.
        if (!format1() && patterns)
            write_line("FMAT,2");
        if (has_flag(NC_INCH_METRIC_LINE)) {
            if (format1())
                write_line("FMAT,1");
            std::string line = (f.format_flags & 0x04) ? "METRIC" : "INCH";
            // The zero mode and the digit counts matter only for numbers without a decimal point.
            // Metric with bit 0x01 set, 3 integer and 2 decimal digits gives "METRIC,TZ,000.00".
            if (!has_flag(NC_DECIMAL_POINT)) {
                line += (f.format_flags & 0x01) ? ",TZ" : ",LZ";
                if (!g_nc.options->omit_mn && f.integer_digits && f.decimal_digits)
                    line += "," + std::string(f.integer_digits, '0') + "." +
                            std::string(f.decimal_digits, '0');
            }
            write_line(line);
        }
        // Lists the tools of drill groups and rout paths alike, as `used` was filled from both.
        // Number 0 is not a tool, so the loop starts at 1.
        for (int tool = 1; tool < TOOL_TABLE::k_tools; ++tool) {
            if (!used[size_t(tool)])
                continue;
            std::string line = int_text("T%02dC", tool) + tool_diameter_units_text(tool);
            if (g_nc.options->parameter_flags & NC_PARAM_TOOL_TABLE)
                line += tool_parameter_text(tool);
            write_line(line);
        }
    }
    // Ends the header and is written even when the tool table is switched off.
    write_line("%");
    if (g_nc.options->g90_m71) {
        write_line(g_coord_writer.metric ? "M71" : (format1() ? "M70" : "M72"));
        write_line((f.format_flags & 0x02) ? "G90" : "G91");
    }
    // The cursor becomes the program's zero.
    if (g_nc.options->zero_set)
        write_line("G93" + g_coord_writer.scaled_xy_text(cursor.x, cursor.y));
}

// The Sieb & Meyer format code of the format (0: none fits).
int sieb_meyer_format_code(const NC_FORMAT& f, bool* inch_two_digits) {
    *inch_two_digits = false;
    // The codes exist for absolute coordinates only (bit 0x02, the one that selects G90 in
    // Excellon).
    if (!(f.format_flags & 0x02))
        return 0;
    const bool metric = (f.format_flags & 0x04) != 0;
    const bool point = (f.nc_flags & NC_DECIMAL_POINT) != 0;
    const bool leading = (f.format_flags & 0x01) != 0;
    const int i = f.integer_digits, d = f.decimal_digits;
    // In inch the decimal digits alone choose the code, as the integer digits are fixed at two;
    // the flag tells the header to write the file that way. Example: 4 decimals without bit 0x01
    // give code 10.
    if (!metric) {
        if (point)
            return 8;
        if (d == 3 || d == 4) {
            *inch_two_digits = true;
            if (d == 3)
                return leading ? 7 : 9;
            return leading ? 8 : 10;
        }
        return 0;
    }
    if (point)
        return 2;
    // From here on the coordinates are metric without a decimal point. With bit 0x01 the integer
    // digits don't matter; without it both counts do, so 4 integer and 2 decimal digits give code
    // 4, while 2 and 2 fit none.
    if (leading)
        return d == 2 ? 1 : d == 3 ? 2 : 0;
    if (i == 3 && d == 2)
        return 3;
    if (i == 4 && d == 2)
        return 4;
    if (i == 3 && d == 3)
        return 5;
    if (i == 4 && d == 3)
        return 6;
    return 0;
}

void write_sieb_meyer_header(NC_EXPORT_OPTIONS& options, lPOINT cursor) {
    bool inch_two_digits = false;
    const int c = sieb_meyer_format_code(options.format, &inch_two_digits);
    if (inch_two_digits) {
        // The inch codes fix two integer digits: this file is written so, the user's format
        // (zero mode, "Both X&Y" included) stays as it is.
        NC_FORMAT file_format = options.format;
        file_format.integer_digits = 2;
        // The origin is carried over the new set-up by hand, as in write_nc_file, so that all
        // coordinates keep the same zero.
        const lPOINT origin(g_coord_writer.origin_x, g_coord_writer.origin_y);
        g_coord_writer.setup_nc(file_format);
        g_coord_writer.origin_x = origin.x;
        g_coord_writer.origin_y = origin.y;
    }
    int n = 0;
    if (c != 0) {
        const int code = options.character_coding == 2 ? c + 10 : c;
        // Format code 5 becomes 3005, or 3015 with character coding 2, or 5005 with a zero set.
        // Codes 1 and 2 without a zero set have fixed numbers, 1000 and 3000.
        n = options.zero_set ? code + 5000 : code == 1 ? 1000 : code == 2 ? 3000 : code + 3000;
        // This is a plain string, not a printf format: both percent signs reach the file.
        write_line("%%" + std::to_string(n));
    } else {
        write_line("%");
    }
    if (options.top_m != 0)
        write_line("M" + std::to_string(options.top_m));
    // Reached only with a zero set and a known format, because only then is 5000 added.
    if (n >= 5000)
        write_line("M49,FA" + g_coord_writer.scaled_xy_text(cursor.x, cursor.y));
    // Stored for later steps: the trailer picks the form of its tool table by it, and the rout
    // writer decides by it whether G40 may be written. 0 means that no format code was found.
    options.sieb_meyer_code = n;
}

// Fields are found by position, so each of the 15 tools takes exactly six "$": diameter, spindle,
// feed, retract and hits, then an empty field. An unused tool, or a missing value, leaves its
// separators in place; dropping one would shift all later tools.
void write_sieb_meyer_tool_fields(const std::vector<bool>& used) {
    std::string text = "$";
    for (int tool = 1; tool <= 15; ++tool) {
        if (!used[size_t(tool)]) {
            text += "$$$$$$";
            continue;
        }
        text += sieb_meyer_diameter_text(tool) + "$";
        std::string spindle, feed, retract, hits;
        if (g_nc.options->parameter_flags & NC_PARAM_TOOL_TABLE) {
            TOOL_PARAMS p = g_tool_table.params[size_t(tool)];
            convert_tool_params_units(p, g_coord_writer.metric);
            if (p.units != 0) {
                if (p.speed != 0)
                    spindle = int_text("%d", round_to_int(p.speed));
                if (p.feed != 0)
                    feed = sieb_meyer_rate_text(p.feed, p.units);
                if (p.retract != 0)
                    retract = sieb_meyer_rate_text(p.retract, p.units);
                if (p.hits != 1)
                    hits = int_text("%d", p.hits);
            }
        }
        text += spindle + "$" + feed + "$" + retract + "$" + hits + "$$";
    }
    // Written as one piece without a line end.
    write_piece(text);
}

// Uses up the count, so the marks land on a single record: the first one after the block was
// entered. With two marks owed the text gets "M31M31".
std::string append_pending_repeat_marks(std::string text) {
    for (; g_nc.pending_repeats > 0; --g_nc.pending_repeats)
        text += "M31";
    return text;
}

// The first hit after a tool change. Sieb & Meyer has no separate tool line, so the T code rides
// on the coordinates; the caller clears new_tool.
std::string first_hit_text(lPOINT p) {
    std::string text = g_coord_writer.point_text(p.x, p.y, true);
    if (g_nc.language == NC_SIEB_MEYER)
        text += "T" + std::to_string(g_nc.current_tool);
    return text;
}

// The tool code that follows the first element after a tool change (Sieb & Meyer and the
// others that put the tool on the element).
std::string tool_code_if_new() {
    // Asking clears the flag, so call it only when the text is really going to be written.
    if (!g_nc.new_tool)
        return std::string();
    g_nc.new_tool = false;
    return "T" + std::to_string(g_nc.current_tool);
}

bool write_nc_element_group(const REGION& group, int level);

bool write_nc_block_contents(const REGION* first, int level) {
    bool wrote = false;
    // The call stands left of `||` on purpose: the other way round, the first group that wrote
    // something would keep all later ones from being written.
    for (const REGION* r = first; r; r = r->next)
        wrote = write_nc_element_group(*r, level) || wrote;
    return wrote;
}

// Looks ahead before any code is written, so that a block without hits of the current tool opens
// no pattern and makes no empty copies.
bool block_has_current_tool(const REGION* first) {
    for (const REGION* r = first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            if (r->sr_block() && block_has_current_tool(r->sr_block()->first))
                return true;
        } else if (r->kind == KIND_TEXT || r->first_item()) {
            if (group_tool(*r) == g_nc.current_tool)
                return true;
        }
    }
    return false;
}

// The fourth end within one outermost block asks warning 22. The count restarts at each M25, so
// nested blocks add to the count of the block that holds them.
void write_end_of_pattern() {
    if (++g_nc.pattern_ends > 3)
        ask_warning_or_abort(22, 1);
    write_line(format1() ? "M24" : "M01");
}

std::string repeat_offset_text(int32_t dx, int32_t dy) {
    return std::string(format1() ? "M26" : "M02") + g_coord_writer.scaled_xy_text(dx, dy);
}

// Closes the pattern, then repeats it: n = 4 gives the end code and a line "R4M02" with the
// offset. A single copy needs neither.
void write_repeat_count(int n, int32_t dx, int32_t dy) {
    if (n <= 1)
        return;
    write_end_of_pattern();
    write_line("R" + std::to_string(n) + repeat_offset_text(dx, dy));
}

// One offset line per copy, counted from the first one. With n = 3 the lines are 0, (dx, dy) and
// (2dx, 2dy), each with M50. The loop keeps one line back so that the last can also carry the
// closing M30.
void write_sieb_meyer_repeats(int n, int32_t dx, int32_t dy) {
    if (n < 2)
        return;
    std::string text = g_coord_writer.scaled_xy_text(0, 0) + "M50";
    for (int k = 1; k < n; ++k) {
        write_line(text);
        text = g_coord_writer.scaled_xy_text(k * dx, k * dy) + "M50";
    }
    write_line(text + "M30");
}

bool write_nc_step_repeat(const REGION& r, int level) {
    const SR_BLOCK* b = r.sr_block();
    if (!b || !block_has_current_tool(b->first))
        return false;
    // The product is taken in 64 bits so that large counts can't overflow. A 1 x 1 block, and a
    // language without pattern codes, goes to the copy loop at the end.
    const bool codes = has_flag(NC_SR_CODES) && int64_t(b->nx) * b->ny >= 2 &&
                       (g_nc.language == NC_EXCELLON || g_nc.language == NC_SIEB_MEYER);
    if (codes && g_nc.language == NC_EXCELLON) {
        // Only the outermost block opens and closes the pattern; the blocks inside add their end
        // and repeat codes to it.
        if (level == 0) {
            write_line("M25");
            g_nc.pattern_ends = 0;
        }
        if (write_nc_block_contents(b->first, level + 1)) {
            // Each copy as a step from the one before. With nx = 3 and ny = 2: dx, dx, then (-2dx,
            // dy) back to the start of the next row, dx, dx. The bare offset code after the loop
            // ends the list.
            if (has_flag(NC_SR_AS_OFFSETS)) {
                write_end_of_pattern();
                for (int row = 0; row < b->ny; ++row) {
                    int32_t back = 0;
                    for (int i = 1; i < b->nx; ++i) {
                        write_line(repeat_offset_text(b->dx, 0));
                        back -= b->dx;
                    }
                    if (row + 1 < b->ny)
                        write_line(repeat_offset_text(back, b->dy));
                }
                write_line(format1() ? "M26" : "M02");
            } else {
                // The second repeat works on the whole row made by the first, so the two counts
                // multiply into the full matrix.
                write_repeat_count(b->nx, b->dx, 0);
                write_repeat_count(b->ny, 0, b->dy);
            }
        }
        if (level == 0)
            write_line(format1() ? "M27" : "M08");
        return true;
    }
    if (codes) {
        // One mark for each direction that really repeats, to match the closing M30 lines below.
        // Nested blocks add theirs before the first hit, which then carries them all.
        g_nc.pending_repeats += (b->nx >= 2 ? 1 : 0) + (b->ny >= 2 ? 1 : 0);
        write_nc_block_contents(b->first, level + 1);
        write_sieb_meyer_repeats(b->nx, b->dx, 0);
        write_sieb_meyer_repeats(b->ny, 0, b->dy);
        return true;
    }
    // Copy by copy; the last copy written is (0, 0), which leaves the base offset in place.
    const lPOINT base = g_coord_writer.sr_offset;
    // Each copy adds its step to `base`, not to zero, so the offsets of nested blocks add up.
    for (int i = b->nx - 1; i >= 0; --i)
        for (int j = b->ny - 1; j >= 0; --j) {
            g_coord_writer.sr_offset = lPOINT(base.x + i * b->dx, base.y + j * b->dy);
            write_nc_block_contents(b->first, level + 1);
        }
    g_coord_writer.sr_offset = base;
    return true;
}

void write_pads(const REGION& r) {
    const bool wessel = g_nc.language == NC_WESSEL;
    for (const ITEM_LINK* i = r.first_item(); i; i = i->next) {
        const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
        std::string text = wessel ? "M1" : "";
        // The first hit gets the fuller text with the tool; later ones go through the shorter,
        // modal form.
        if (g_nc.new_tool) {
            text += first_hit_text(p);
            g_nc.new_tool = false;
        } else {
            text += g_coord_writer.point_text(p.x, p.y, false);
        }
        write_line(append_pending_repeat_marks(text));
    }
    if (wessel)
        write_line("M3X0Y0");
}

void write_slots(const REGION& r) {
    const bool sieb_meyer = g_nc.language == NC_SIEB_MEYER;
    for (const ITEM_LINK* i = r.first_item(); i; i = i->next) {
        const END_PTS& s = static_cast<const TRACE_ITEM*>(i)->seg;
        // The slot's start and G85. Sieb & Meyer puts the end point on a line of its own, after
        // the tool code and repeat marks; otherwise start and end share one line.
        std::string text = g_coord_writer.point_text(s.p1.x, s.p1.y, true) + "G85";
        if (sieb_meyer)
            write_line(append_pending_repeat_marks(text + tool_code_if_new()));
        else
            write_piece(text);
        write_line(g_coord_writer.point_text(s.p2.x, s.p2.y, true));
    }
}

void write_circles(const REGION& r) {
    const int32_t diameter = g_tool_table.diameters[g_nc.current_tool];
    for (const ITEM_LINK* i = r.first_item(); i; i = i->next) {
        const lARC& a = static_cast<const ARC_ITEM*>(i)->arc;
        // G84 can drill whole circles only, so partial arcs of the group are passed over.
        if (!a.is_full_circle())
            continue;
        std::string text = g_coord_writer.point_text(a.centre.x, a.centre.y, true) + "G84";
        // The arc is the path of the tool's centre, so the finished hole is wider by one tool
        // diameter: tool 1000 and radius 2000 give 1000 + 4000 = 5000. Excellon writes this
        // diameter, the other form half of it, 2500.
        const int32_t outer = diameter + 2 * a.radius;
        if (g_nc.language == NC_EXCELLON)
            text += g_coord_writer.scaled_value_text('X', outer);
        else
            text += g_coord_writer.scaled_value_text('R', outer >> 1) + tool_code_if_new();
        write_line(append_pending_repeat_marks(text));
    }
}

// A text block in the 4X7 or 5X7 font, upright or at 90 degrees and not mirrored: the
// machine's own canned text (M97 / M98), one line per text line at its insertion point.
bool is_canned_text(const TEXT_BLOCK& b) {
    const int font = find_font_index(b.font_name.GetString());
    // The angles are compared exactly: a text turned by 89.9 degrees is not canned and is drilled
    // dot by dot from its block contents.
    return (font == k_font_4x7 || font == k_font_5x7) && !(b.style.flags & 1) &&
           (b.style.angle == 0.0 || b.style.angle == 90.0);
}

void write_canned_text(const TEXT_BLOCK& b) {
    if (!load_text_font(find_font_index(b.font_name.GetString())))
        return;
    // Loads the block's placement into the global g_text_renderer, which the loop then moves line
    // by line; text_point_transform reads it from there.
    setup_text_renderer(b);
    const TEXT_RENDERER& tr = g_text_renderer;
    const int code = b.style.angle == 0.0 ? 97 : 98;
    CString text = b.text;
    text.Trim();
    std::string rest = text.GetString();
    for (int k = 0;; ++k) {
        const size_t cut = rest.find('\n');
        std::string line = rest.substr(0, cut);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The line's insertion point: the block's, moved down by the line advance.
        g_text_renderer.pen = dPOINT{0, -k * double(tr.cell_height + tr.line_spacing)};
        dPOINT at{0, 0};
        text_point_transform(at);
        const lPOINT pos(round_to_int(at.x), round_to_int(at.y));
        std::string out;
        // Sieb & Meyer has position, tool and text in one record. Excellon writes the text record
        // first and its position on the next line, below.
        if (g_nc.language == NC_SIEB_MEYER)
            out = first_hit_text(pos) + " ";
        out += "M" + std::to_string(code) + "," + line;
        write_line(append_pending_repeat_marks(out));
        if (g_nc.language == NC_EXCELLON)
            write_line(first_hit_text(pos));
        if (cut == std::string::npos)
            break;
        rest = rest.substr(cut + 1);
    }
    g_nc.new_tool = false;
}

// Writes what the group holds for the current tool and tells whether anything was written. The
// caller sets current_tool and the copy offset first; `level` counts the step-and-repeat blocks
// around the group.
bool write_nc_element_group(const REGION& r, int level) {
    if (r.kind == KIND_SR)
        return write_nc_step_repeat(r, level);
    if (r.kind != KIND_TEXT && !r.first_item())
        return false;
    if (group_tool(r) != g_nc.current_tool)
        return false;
    switch (r.kind) {
    case KIND_TEXT: {
        // Text is shown or hidden together with the pads.
        if (!kind_is_displayed(KIND_PAD) || !r.block_holder())
            return false;
        const LIST_HOLDER* holder = r.block_holder();
        if (g_nc.language != NC_WESSEL && holder->holder_kind == HOLDER_TEXT &&
            is_canned_text(*static_cast<const TEXT_BLOCK*>(holder))) {
            write_canned_text(*static_cast<const TEXT_BLOCK*>(holder));
            return true;
        }
        // Other texts are drilled from the block's contents. The level stays the same because a
        // text block repeats nothing.
        return write_nc_block_contents(holder->first, level);
    }
    case KIND_PAD:
        if (!kind_is_displayed(KIND_PAD))
            return false;
        write_pads(r);
        return true;
    case KIND_TRACE:
        // Slots follow the display of traces, as do the circles below, and Wessel output has
        // neither.
        if (!kind_is_displayed(KIND_TRACE) || g_nc.language == NC_WESSEL)
            return false;
        write_slots(r);
        return true;
    case KIND_ARC:
        if (!kind_is_displayed(KIND_TRACE) || g_nc.language == NC_WESSEL)
            return false;
        write_circles(r);
        return true;
    default:
        return false;
    }
}

void write_trailer(const std::vector<bool>& used) {
    const NC_EXPORT_OPTIONS& o = *g_nc.options;
    if (g_nc.language == NC_EXCELLON) {
        write_line("M30");
        return;
    }
    if (g_nc.language != NC_SIEB_MEYER)
        return;
    if (o.bottom_m != 0)
        write_line("M" + std::to_string(o.bottom_m));
    if (!has_flag(NC_TOOL_PARAMETERS))
        return;
    // Codes from 3000 up take one line per tool between "$" lines; lower ones take the fixed
    // fields. With code 0 no tool table is written.
    if (o.sieb_meyer_code >= 3000) {
        write_line("$");
        for (int tool = 1; tool < TOOL_TABLE::k_tools; ++tool) {
            if (!used[size_t(tool)])
                continue;
            std::string line = int_text("T%02dD", tool) + sieb_meyer_diameter_text(tool);
            if (o.parameter_flags & NC_PARAM_TOOL_TABLE)
                line += tool_parameter_text(tool);
            write_line(line);
        }
        write_line("$");
    } else if (o.sieb_meyer_code != 0) {
        write_sieb_meyer_tool_fields(used);
    }
}

} // namespace

bool nc_layer_has_other_shapes(int layer) {
    bool other = false;
    for_each_nc_sublayer({layer},
                         [&](const SUBLAYER& s) { other = other || has_other_shapes(s.first); });
    return other;
}

bool write_nc_file(NC_EXPORT_OPTIONS& options, const std::vector<int>& layers, lPOINT cursor) {
    // Starts from a clean state, so no tool, repeat mark or pattern count of an earlier file is
    // carried over.
    g_nc = NC_WRITER();
    g_nc.options = &options;
    // A language number past the known ones is treated as Excellon.
    g_nc.language =
        options.format.language <= NC_TYCO ? int(options.format.language) : int(NC_EXCELLON);
    // Saved and put back, so that the caller's origin still holds after the set-up for this
    // format.
    const lPOINT origin(g_coord_writer.origin_x, g_coord_writer.origin_y);
    g_coord_writer.setup_nc(options.format);
    g_coord_writer.origin_x = origin.x;
    g_coord_writer.origin_y = origin.y;
    set_block_style(true, true);
    progress_printf("Writing to '%s' (%s)", output_file_path().GetString(),
                    nc_export_language_name(g_nc.language));

    std::vector<TOOL_REG> items;
    bool has_paths = false;
    for_each_nc_sublayer(
        layers, [&](const SUBLAYER& s) { collect_tool_regs(s.first, nullptr, items, has_paths); });
    // Tool first, as the groups below are cut where the tool changes. The sort is stable, so the
    // entries of one walk through a block stay side by side, and std::unique, which compares
    // neighbours only, can drop the repeats.
    std::stable_sort(items.begin(), items.end(), [](const TOOL_REG& a, const TOOL_REG& b) {
        if (a.tool != b.tool)
            return a.tool < b.tool;
        if (a.group->layer() != b.group->layer())
            return a.group->layer() < b.group->layer();
        return region_kind_rank(a.group->kind) < region_kind_rank(b.group->kind);
    });
    // A group reached twice for the same tool (two tables, a block with many hits) is written
    // once.
    items.erase(std::unique(items.begin(), items.end(),
                            [](const TOOL_REG& a, const TOOL_REG& b) {
                                return a.group == b.group && a.tool == b.tool;
                            }),
                items.end());

    std::vector<bool> used(TOOL_TABLE::k_tools, false);
    std::vector<NC_ITEM> groups;
    // Tools 1, 1, 3 give the ranges [0, 2) and [2, 3). A drill group may span several layers; it
    // is filed under the layer of its first item, the lowest one for that tool.
    for (size_t k = 0; k < items.size(); ++k) {
        if (k == 0 || items[k].tool != items[k - 1].tool)
            groups.push_back({items[k].group->layer(), items[k].tool, k, k});
        groups.back().end = k + 1;
        used[size_t(items[k].tool)] = true;
    }
    // Routing paths: one rout group per run of paths of one tool.
    std::vector<EXPORT_PATH> paths;
    if (has_paths) {
        paths = collect_export_paths(layers);
        // The paths come in layer order, not by tool, so one tool may open several rout groups.
        for (size_t k = 0; k < paths.size(); ++k) {
            if (k == 0 || paths[k].tool != paths[k - 1].tool)
                groups.push_back({paths[k].layer, paths[k].tool, k, k, false});
            groups.back().end = k + 1;
            if (paths[k].tool > 0 && paths[k].tool < TOOL_TABLE::k_tools)
                used[size_t(paths[k].tool)] = true;
        }
    }
    if (g_nc.language == NC_EXCELLON && !g_nc.wide_tool_told)
        for (int tool = 100; tool < TOOL_TABLE::k_tools; ++tool)
            if (used[size_t(tool)]) {
                // Excellon readers commonly know T1 to T99 only.
                g_nc.wide_tool_told = true;
                show_info("Tool T%d is written to %s: many Excellon readers stop at T99.", tool,
                          output_file_path().GetString());
                break;
            }

    if (g_nc.language == NC_EXCELLON) {
        // Rout paths use the pattern codes whatever the options say, so one repeated path is
        // enough; drill groups count only when NC_SR_CODES is on.
        bool patterns = false;
        for (const EXPORT_PATH& p : paths)
            patterns = patterns || !p.stack.empty();
        if (has_flag(NC_SR_CODES))
            for (const TOOL_REG& item : items)
                if (const SR_BLOCK* b =
                        item.group->kind == KIND_SR ? item.group->sr_block() : nullptr)
                    patterns = patterns || int64_t(b->nx) * b->ny >= 2;
        write_excellon_header(used, cursor, patterns);
    } else if (g_nc.language == NC_SIEB_MEYER) {
        if (has_flag(NC_TIME_STAMP)) {
            write_line("Quillon");
            write_line(local_ctime_text().GetString());
        }
        // May set up the coordinate writer anew with two integer digits, so it has to come before
        // any coordinate is written.
        write_sieb_meyer_header(options, cursor);
    }

    std::stable_sort(groups.begin(), groups.end(), [](const NC_ITEM& a, const NC_ITEM& b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.tool != b.tool)
            return a.tool < b.tool;
        return a.drill && !b.drill;
    });
    bool ok = true;
    bool after_rout = false;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const NC_ITEM& g = groups[gi];
        if (!g.drill) {
            // A copy of the range, which the rout writer is free to reorder.
            const std::vector<EXPORT_PATH> group_paths(paths.begin() + std::ptrdiff_t(g.first),
                                                       paths.begin() + std::ptrdiff_t(g.end));
            const bool last = gi + 1 == groups.size();
            if (g_nc.language == NC_EXCELLON)
                write_excellon_rout_group(group_paths, options, last, tool_feed_text);
            else if (g_nc.language == NC_SIEB_MEYER)
                write_sieb_meyer_rout_group(group_paths, options, last, tool_feed_text);
            // The rout writers change the width of the G codes ("%d" for Sieb & Meyer), so it is
            // put back; the modal state is dropped so that drilling starts with complete
            // coordinates.
            g_coord_writer.code_format = "%02d";
            g_coord_writer.reset_modal();
            after_rout = true;
            continue;
        }
        if (after_rout && g_nc.language == NC_EXCELLON)
            write_line(format1() ? "G81" : "G05"); // back to drilling
        after_rout = false;
        // Forces a tool selection at the start of each drill group, even when the group before
        // used the same tool.
        g_nc.current_tool = 0;
        for (size_t k = g.first; k < g.end && ok; ++k) {
            const TOOL_REG& item = items[k];
            g_nc.new_tool = item.tool != g_nc.current_tool;
            g_nc.current_tool = item.tool;
            if (g_nc.new_tool) {
                // Asked before the tool line goes out. A refusal leaves both loops and skips the
                // trailer.
                if (g_tool_table.types[item.tool] == k_tool_unmapped &&
                    !ask_warning(26, 1, item.tool)) {
                    show_aborted_if_progress();
                    ok = false;
                    break;
                }
                if (g_nc.language == NC_EXCELLON)
                    write_line(int_text("T%02d", item.tool));
                else if (g_nc.language == NC_WESSEL)
                    write_line("M20X" + std::to_string(item.tool));
            }
            // Each top-level group starts without a copy offset; the copy loop adds to whatever it
            // finds here.
            g_coord_writer.sr_offset = lPOINT(0, 0);
            write_nc_element_group(*item.group, 0);
        }
        if (!ok)
            break;
    }
    if (ok)
        write_trailer(used);
    // Also done after a refusal, as the coordinate writer is shared with other code.
    g_coord_writer.sr_offset = lPOINT(0, 0);
    return ok;
}
