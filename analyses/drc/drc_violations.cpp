/*
 * Keeps the list of design-rule violations and serves its display, navigation and files. Walks
 * over the visible part go through for_each_shown, which applies the board layer visibility and
 * the category filter; count_shown stores how many pass, and set_current relies on that number, so
 * counting comes before moving. Windows are reached through the optional callbacks of
 * result_windows, which are tested before use. The violations file is written and parsed here in
 * user units, and short-circuit points have a simpler text file in inches.
 */
#include "analyses/drc/drc_violations.h"

#include "analyses/drc/drc_settings.h"
#include "analyses/result_windows.h"
#include "database/LYDESC.h"
#include "database/REPORT_FILE.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

DRC_VIOLATION_ARRAY g_drc_violations;
// One bit per category, not per code; all bits set shows everything.
uint16_t g_drc_category_filter = 0xFFFF;
// The method of the last engine run; it changes how drc_violation_text treats a zero distance.
int32_t g_drc_method = 0;

namespace {

struct CODE_ROW {
    const char* name;
    int category;
    int colour;
};

// Indexed by violation code, so the order of the rows is part of the file format and k_drc_width
// must stay below the row count. Codes may share a category: copper width and the plain annular
// ring both have 10, so one filter bit shows or hides both.
const CODE_ROW k_codes[20] = {
    {"Unknown", 0, 0},
    {"Trace to trace gap", 0, 0},
    {"Pad to pad gap", 2, 2},
    {"Trace to pad gap", 1, 1},
    {"Silkscreen to pad", 5, 6},
    {"Annular ring (outer)", 6, 4},
    {"Annular ring", 10, 4},
    {"Annular ring (plane)", 7, 4},
    {"Annular ring (thermal)", 8, 4},
    {"Annular ring (no pad)", 9, 4},
    {"Soldermask to pad", 3, 3},
    {"Soldermask to trace", 3, 3},
    {"Soldermask", 3, 3},
    {"Outline", 4, 5},
    {"Pad to pad contact", 11, 7},
    {"Unterminated trace", 13, 9},
    {"Intersecting trace", 14, 10},
    {"Centerline disconnect", 12, 8},
    {"Unknown", 0, 0},
    {"Copper width", 10, 4},
};

// A code outside the table falls back to row 0, whose category is 0, so it follows the same filter
// bit as trace to trace gaps.
const CODE_ROW& row_of(int32_t code) {
    return code >= 0 && code <= k_drc_width ? k_codes[code] : k_codes[0];
}

bool category_shown(int32_t code) {
    // A filter of 0xFFFE, for example, hides category 0, which holds the trace to trace gaps and
    // the unknown codes.
    return (g_drc_category_filter >> row_of(code).category) & 1;
}

// The largest coordinate or distance accepted from a file, in database units; it leaves room below
// the 32-bit limit.
constexpr int32_t k_coordinate_limit = 1000000000;

CString trim_line_end(const std::string& line) {
    size_t n = line.size();
    while (n && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    return CString(line.substr(0, n).c_str());
}

// Only the text is lowered, so the word has to be given in lower case. A text shorter than the
// word fails at its terminating zero and is not read past it.
bool starts_with_nocase(const char* text, const char* word) {
    for (; *word; ++text, ++word)
        if (std::tolower(static_cast<unsigned char>(*text)) != *word)
            return false;
    return true;
}

const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// A scaled file value within the coordinate range.
bool scaled_value(double v, double scale, int32_t& out) {
    const double s = v * scale;
    // Tested before rounding because a value read as infinity, as not-a-number or far out of range
    // has no valid integer. The half unit lets values close to the limit through to the exact test
    // after rounding.
    if (!std::isfinite(s) || std::fabs(s) > k_coordinate_limit + 0.5)
        return false;
    out = round_to_int(s);
    return out >= -k_coordinate_limit && out <= k_coordinate_limit;
}

// The lines of a text file (either line end), at most max_line characters kept per line.
bool read_lines(const char* path, std::vector<std::string>& lines, size_t limit_bytes) {
    std::string text;
    if (!read_limited_input_file(path, limit_bytes, "DRC errors file", text))
        return false;
    size_t start = 0;
    // A last line without a line end is kept, and a final line end adds no empty line. A carriage
    // return stays in the line until trim_line_end removes it.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

} // namespace

const char* drc_code_name(int32_t code) {
    return row_of(code).name;
}
int drc_code_category(int32_t code) {
    return row_of(code).category;
}
int drc_code_colour(int32_t code) {
    return row_of(code).colour;
}

// An index outside the colour table gives 0 instead of reading past the array.
uint32_t drc_colour(int index) {
    if (index < 0 || index >= k_drc_colours)
        return 0;
    return g_app_settings.get(settings_field::analysis_colours)[size_t(index)];
}

void set_drc_colour(int index, uint32_t rgb) {
    if (index < 0 || index >= k_drc_colours)
        return;
    // The setting is the whole colour array, so it is read, changed in one place and stored back.
    auto colours = g_app_settings.get(settings_field::analysis_colours);
    colours[size_t(index)] = rgb;
    g_app_settings.set(settings_field::analysis_colours, colours);
}

bool drc_x_marker_all() {
    return (g_app_settings.get(drc_settings::flags) & 0x80) != 0;
}

void set_drc_x_marker_all(bool on) {
    uint8_t f = g_app_settings.get(drc_settings::flags);
    // Changes bit 7 alone, because the other bits of the byte belong to other settings.
    f = on ? uint8_t(f | 0x80) : uint8_t(f & ~0x80);
    g_app_settings.set(drc_settings::flags, f);
}

// Calls back for the violations whose board layer is visible and whose category is in the filter,
// in list order. The callback returns true to stop the walk, and the result tells whether it did.
// The callback gets the stored element itself, so pointers to it stay usable until the list
// changes.
bool DRC_VIOLATION_ARRAY::for_each_shown(const std::function<bool(CDRCViolation&)>& callback,
                                         DRC_PEN* pen) {
    bool stopped = false;
    // Forces both tests on the first violation, since its layer or code may equal the starting
    // value 0. Later ones repeat a test only when the layer or code differs from the previous
    // violation.
    bool first = true;
    int32_t last_layer = 0, last_code = 0;
    bool layer_ok = false, code_ok = false;
    int pen_index = -1;
    for (CDRCViolation& v : items) {
        const bool code_changed = first || v.code != last_code;
        if (first || v.board_layer != last_layer)
            layer_ok = board_layer_visible(v.board_layer);
        if (code_changed)
            code_ok = category_shown(v.code);
        first = false;
        last_layer = v.board_layer;
        last_code = v.code;
        if (!(layer_ok && code_ok))
            continue;
        if (pen && code_changed) {
            const int index = drc_code_colour(v.code);
            if (index != pen_index) {
                pen_index = index;
                pen->select_colour(index, drc_colour(index));
            }
        }
        if (callback(v)) {
            stopped = true;
            break;
        }
    }
    // Reached after an early stop too; a pen whose colour was never selected has nothing to
    // restore.
    if (pen && pen_index >= 0)
        pen->restore();
    return stopped;
}

// The callback never stops the walk, so the full count is reached. It is also stored, because
// set_current and the navigator title use shown_count and it goes stale when layers, filter or
// list change.
int32_t DRC_VIOLATION_ARRAY::count_shown() {
    int32_t n = 0;
    for_each_shown([&](CDRCViolation&) {
        ++n;
        return false;
    });
    shown_count = n;
    return n;
}

void DRC_VIOLATION_ARRAY::set_current(int32_t n) {
    // Compared as unsigned, a negative number becomes huge and is refused together with numbers
    // past the shown count; current then keeps its value. With 5 shown, both -1 and 6 are refused.
    if (uint32_t(n) > uint32_t(shown_count))
        return;
    current = n;
    if (result_windows().drc_errors_open && result_windows().drc_errors_open() &&
        result_windows().enable_drc_buttons)
        result_windows().enable_drc_buttons(n != 1, n != shown_count);
}

void clear_drc_violations() {
    // The window goes first, so it is not left open on a list that is being emptied.
    if (result_windows().close_drc_errors)
        result_windows().close_drc_errors();
    g_drc_violations.clear();
    g_drc_violations.shown_count = 0;
    g_drc_violations.set_current(1);
}

void open_drc_navigator_if_any() {
    // Scripts running with messages off and runs without findings get no window.
    if (messages_quiet() || g_drc_violations.empty())
        return;
    if (result_windows().open_drc_errors)
        result_windows().open_drc_errors();
}

// Formats database units in the user's unit with its display decimals. Used for the screen, the
// reports and the violations file alike, so file values carry the same rounding.
CString drc_length_text(int32_t value, bool is_distance) {
    double v = value;
    // Distances are rounded to tens of database units, 127 to 130 and 124 to 120; coordinates are
    // passed with false and keep their units.
    if (is_distance)
        v = double(round_to_int(value / 10.0)) * 10.0;
    const int unit = current_user_unit();
    const double per = db_units_per(unit);
    return format_real_trimmed(per > 0 ? v / per : v, display_decimals(unit));
}

CString drc_violation_text(const CDRCViolation& v) {
    CString text = format_cstring("%s violation, board layer %d", drc_code_name(v.code),
                                  v.board_layer);
    // A zero distance is left out for codes from 14 on and, after a vector run, for the ring codes
    // 5 to 9. A zero gap between traces is still printed, as it is a measured value.
    const bool no_measure =
        v.distance == 0 && (v.code >= 14 || (g_drc_method == 1 && v.code >= 5 && v.code <= 9));
    if (!no_measure)
        text += format_cstring(" (%s %s)", drc_length_text(v.distance, true).GetString(),
                               current_unit_name());
    return text;
}

void show_drc_violation(const CDRCViolation& v) {
    if (result_windows().centre_view)
        result_windows().centre_view(v.x1, v.y1);
    show_status_text(drc_violation_text(v));
}

// Mode 1 goes to the first shown violation, 2 to the one nearest the cursor, 3 to the next and 4
// to the previous; other values show the current one again. Positions count from 1 among the shown
// violations, not in the whole list.
void navigate_drc_violations(int mode) {
    DRC_VIOLATION_ARRAY& list = g_drc_violations;
    // Counted afresh on each call, because layer visibility or the filter may have changed since
    // the last one.
    if (list.count_shown() == 0) {
        sound_warning_beep();
        show_status_text("No errors");
        if (result_windows().set_drc_title)
            result_windows().set_drc_title("DRC Error: #0/0");
        return;
    }
    int32_t target = list.current;
    switch (mode) {
    case 1:
        target = 1;
        break;
    case 3:
        // Past the end set_current refuses the number: with 5 shown, next at 5 asks for 6 and the
        // fifth is shown again.
        target = list.current + 1;
        break;
    case 4:
        target = list.current - 1;
        break;
    case 2: {
        int32_t cx = 0, cy = 0;
        // Without a cursor position the target stays the current violation.
        if (!result_windows().cursor_position || !result_windows().cursor_position(cx, cy))
            break;
        uint32_t best = UINT32_MAX;
        const CDRCViolation* nearest = nullptr;
        // Both ends of the violation are measured and the nearer one counts. A tie keeps the
        // earlier violation, and a distance of 0 ends the walk because nothing can be nearer.
        list.for_each_shown([&](CDRCViolation& v) {
            for (int end = 0; end < 2; ++end) {
                const double dx = double(end ? v.x2 : v.x1) - cx;
                const double dy = double(end ? v.y2 : v.y1) - cy;
                const uint32_t d = round_length(std::sqrt(dx * dx + dy * dy));
                if (d < best) {
                    best = d;
                    nearest = &v;
                }
            }
            return best == 0;
        });
        // The second walk turns the pointer into the position set_current needs: it counts shown
        // violations and stops at the nearest.
        int32_t index = 0;
        list.for_each_shown([&](CDRCViolation& v) {
            ++index;
            return &v == nearest;
        });
        target = index;
        break;
    }
    default:
        break;
    }
    list.set_current(target);
    // Counts down over the shown violations and acts when it reaches 0, so 3 skips two and shows
    // the third.
    int32_t left = list.current;
    list.for_each_shown([&](CDRCViolation& v) {
        if (--left != 0)
            return false;
        show_drc_violation(v);
        return true;
    });
    if (result_windows().set_drc_title)
        result_windows().set_drc_title(
            format_cstring("DRC Error: #%d/%d", list.current, list.shown_count));
}

// ---- the violations file ----

void write_drc_violation_record(std::string& out, int sequence, const CDRCViolation& v,
                                bool second) {
    // The second record repeats the code, layer and distance and differs only in its two points.
    const int32_t xa = second ? v.x1b : v.x1, ya = second ? v.y1b : v.y1;
    const int32_t xb = second ? v.x2b : v.x2, yb = second ? v.y2b : v.y2;
    out += format_cstring("%d) %d, %d, %s, %s, %s, %s, %s\n", sequence, v.code, v.board_layer,
                          drc_length_text(v.distance, true).GetString(),
                          drc_length_text(xa, false).GetString(),
                          drc_length_text(ya, false).GetString(),
                          drc_length_text(xb, false).GetString(),
                          drc_length_text(yb, false).GetString())
               .GetString();
}

// A violation with a second pair of points gives two lines with the same sequence number.
// parse_drc_file recognises the second pair by that repetition, so the number may not advance
// between them.
void write_drc_violation_records(std::string& out) {
    int sequence = 0;
    for (const CDRCViolation& v : g_drc_violations.items) {
        ++sequence;
        write_drc_violation_record(out, sequence, v, false);
        if (v.has_second)
            write_drc_violation_record(out, sequence, v, true);
    }
}

// Writes the header, lets records_writer append its lines between the begin and end marks, and
// saves the text in one call. The units line names the current unit, the one drc_length_text uses,
// so a custom writer has to give its lengths in that unit too.
bool write_drc_violations_file(const char* path,
                               const std::function<void(std::string& out)>& records_writer) {
    std::string out = "Korvath DRC Violations V1\n";
    const CString job = result_windows().job_path ? result_windows().job_path() : CString();
    out += std::string("Job: ") + job.GetString() + "\n";
    out += std::string("Date: ") + local_ctime_text().GetString() + "\n";
    out += std::string("Units: ") + current_unit_name() + "\n";
    out += "Format: <seq #>) <violation code>, <board layer number>, <distance>, <X1>, <Y1>, "
           "<X2>, <Y2>\n";
    out += "<Begin>\n";
    records_writer(out);
    out += "<End>\n";
    if (!write_text_file(path, out.c_str()))
        return false;
    show_status("DRC errors saved to %s", path);
    return true;
}

bool save_drc_violations(const char* path) {
    return write_drc_violations_file(path, write_drc_violation_records);
}

namespace {

// The records of a violations file, read into `out`; false when the file is not valid (the
// records read before the fault stay in `out`). `declined` tells a refused warning.
bool parse_drc_file(const char* path, std::vector<CDRCViolation>& out) {
    std::vector<std::string> lines;
    if (!read_lines(path, lines, size_t(256) << 20))
        return false;
    size_t i = 0;
    // An empty file is refused here, before the first line is read for the heading and version.
    if (lines.empty())
        return false;
    int version = 0;
    if (std::sscanf(lines[0].c_str(), "Korvath DRC Violations V%d", &version) != 1 ||
        version > 1)
        return false;
    double scale = 0;
    // Reads header lines up to the begin mark; a file that ends before it is invalid. Lines other
    // than the job and units are ignored, so their order does not matter.
    for (i = 1;; ++i) {
        if (i >= lines.size())
            return false;
        CString line = trim_line_end(lines[i]);
        if (line.GetLength() > 399)
            line = line.Left(399);
        if (line == "<Begin>")
            break;
        const char* text = line.GetString();
        if (starts_with_nocase(text, "job")) {
            const char* colon = std::strchr(text, ':');
            if (!colon)
                return false;
            const char* name = skip_blanks(colon + 1);
            const CString current =
                result_windows().job_path ? result_windows().job_path() : CString();
            // Another job's file is not refused outright: the answer to the warning decides, and
            // declining ends the read like an invalid file.
            if (!same_file_name(file_name_ptr(name), file_name_ptr(current.GetString())) &&
                !ask_warning(14, 1, name))
                return false;
        } else if (starts_with_nocase(text, "units")) {
            const char* colon = std::strchr(text, ':');
            const char* word = colon ? skip_blanks(colon + 1) : "";
            const int unit = *word ? find_unit_keyword(word) : -1;
            // A missing or unknown unit leaves the scale at 0, which is refused after the header
            // because lengths could not be converted.
            scale = unit >= 0 ? db_units_per(unit) : 0;
        }
    }
    if (scale == 0)
        return false;
    int previous_sequence = INT_MIN;
    for (++i; i < lines.size(); ++i) {
        const CString line = trim_line_end(lines[i]);
        // Anything after the end mark is ignored.
        if (line == "<End>")
            return true;
        int sequence = 0, code = 0, layer = 0;
        double d = 0, ax = 0, ay = 0, bx = 0, by = 0;
        // Catches text after the eighth number: it would raise the count to 9. Exactly 8 is
        // required below, so short, blank and overlong records all make the file invalid.
        char extra = 0;
        const int n = std::sscanf(line.GetString(), "%d) %d, %d, %lf, %lf, %lf, %lf, %lf %c",
                                  &sequence, &code, &layer, &d, &ax, &ay, &bx, &by, &extra);
        if (n != 8 || layer < 0 || layer > 255 || code < 0 || code > k_drc_width)
            return false;
        int32_t v[5];
        if (!scaled_value(d, scale, v[0]) || !scaled_value(ax, scale, v[1]) ||
            !scaled_value(ay, scale, v[2]) || !scaled_value(bx, scale, v[3]) ||
            !scaled_value(by, scale, v[4]))
            return false;
        // A repeated number adds the second pair of points to the record before it. Its code,
        // layer and distance are checked like the others but not stored.
        if (sequence == previous_sequence) {
            // Guards the first record, which has no predecessor even if its number equals the
            // starting value.
            if (out.empty())
                return false;
            CDRCViolation& last = out.back();
            last.x1b = v[1];
            last.y1b = v[2];
            last.x2b = v[3];
            last.y2b = v[4];
            last.has_second = 1;
        } else {
            CDRCViolation r;
            r.code = code;
            r.board_layer = layer;
            r.distance = v[0];
            r.x1 = v[1];
            r.y1 = v[2];
            r.x2 = v[3];
            r.y2 = v[4];
            out.push_back(r);
        }
        previous_sequence = sequence;
    }
    // A file that ends without the end mark is still accepted if its records were valid.
    return true;
}

// The file read into the list; with open_window the errors window opens on it.
bool read_violations(const char* path, bool add, bool open_window) {
    if (!path || !*path)
        return false;
    const CString problem = input_file_problem(path);
    if (!problem.IsEmpty()) {
        // Opened just to have the failure reported; the file is not read on this path, even if it
        // opens.
        std::FILE* f = open_file_or_report(path, "r"); // reports the failure
        if (f)
            std::fclose(f);
        return false;
    }
    // Parsed into a list of its own, so a bad file cannot damage the loaded violations, and a
    // first record cannot merge with one already in the list when adding.
    std::vector<CDRCViolation> records;
    const bool ok = parse_drc_file(path, records);
    if (add) {
        // Records read before a fault stay, as they would when appended one by one.
        g_drc_violations.items.insert(g_drc_violations.items.end(), records.begin(),
                                      records.end());
    } else if (ok) {
        // The old list goes only when the new one was read completely.
        clear_drc_violations();
        g_drc_violations.items = std::move(records);
    }
    // Refreshes the shown count for the changed list, also after a fault, since adding may have
    // kept some records.
    g_drc_violations.count_shown();
    if (!ok) {
        show_error("%s is not a valid DRC errors file", path);
        return false;
    }
    show_status("DRC errors %s", add ? "added" : "loaded");
    if (open_window)
        open_drc_navigator_if_any();
    return true;
}

} // namespace

bool read_drc_violations_file(const char* path, bool add) {
    return read_violations(path, add, true);
}

// Mode 0 saves, 2 adds to the list and any other value replaces it.
bool DRCErrorsFile(long mode, const char* file) {
    if (!file || !*file)
        return false;
    if (mode == 0)
        return save_drc_violations(file);
    // A script's load opens no navigator.
    return read_violations(file, mode == 2, false);
}

// ---- short-circuit points ----

bool read_short_circuit_points(const char* path, std::vector<std::pair<int32_t, int32_t>>& points) {
    // Fails without a message, unlike read_violations. A readable file without points still
    // returns true, so callers test the list.
    if (!input_file_problem(path).IsEmpty())
        return false;
    std::FILE* f = open_file_any_separators(path, "r");
    if (!f)
        return false;
    const double per_inch = db_units_per(k_unit_inch);
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, f)) {
        std::string line(buffer);
        // A line longer than the buffer continues in the next read: its rest is skipped.
        if (!line.empty() && line.back() != '\n' && !std::feof(f)) {
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        // Text past 120 characters is dropped before parsing, so a point has to stand at the start
        // of its line.
        if (line.size() > 120)
            line.resize(120);
        CString t(line.c_str());
        t.Trim();
        // Only a line that starts with a number holds a point.
        const char* text = t.GetString();
        char* end = nullptr;
        // The character test after the conversion is needed because strtod also accepts words such
        // as "inf" and "nan". The heading written by write_short_circuit_points starts with a
        // letter and is skipped here.
        const double x = std::strtod(text, &end);
        if (end == text || !(std::isdigit(static_cast<unsigned char>(*text)) || *text == '-' ||
                             *text == '+' || *text == '.'))
            continue;
        double y = 0;
        // Blanks may separate the numbers but a comma may not: "1.5 2" is a point, while "1.5, 2"
        // is skipped.
        if (std::sscanf(end, "%lf", &y) != 1)
            continue;
        int32_t ix = 0, iy = 0;
        // A point with either coordinate out of range is dropped and the reading goes on.
        if (scaled_value(x, per_inch, ix) && scaled_value(y, per_inch, iy))
            points.emplace_back(ix, iy);
    }
    std::fclose(f);
    return true;
}

bool write_short_circuit_points(const char* path, const char* title,
                                const std::vector<std::pair<int32_t, int32_t>>& points) {
    if (!path || !*path)
        return false;
    const double per_inch = db_units_per(k_unit_inch);
    // Enough decimals for one database unit.
    const int decimals = std::max(0, int(std::ceil(std::log10(per_inch) - 1e-9)));
    std::string out = "Short circuits: ";
    out += title ? title : "";
    out += "\n";
    char line[96];
    for (const auto& [x, y] : points) {
        std::snprintf(line, sizeof line, "%.*f %.*f\n", decimals, x / per_inch, decimals,
                      y / per_inch);
        out += line;
    }
    return write_text_file(path, out.c_str());
}

// Shows the points of a file. With from_netlist the path names the netlist, and the points are
// looked for beside it, so board.net leads to board.sct.
bool load_short_circuits(const char* path, bool from_netlist) {
    if (!path || !*path)
        return false;
    CString file(path);
    if (from_netlist) {
        // With messages off the points of an extraction are not shown, so the file is not read at
        // all.
        if (messages_quiet())
            return false;
        file = strip_extension(path) + ".sct";
    }
    std::vector<std::pair<int32_t, int32_t>> points;
    // An unreadable file and one without points both return false, and the points shown before are
    // left alone.
    if (!read_short_circuit_points(file.GetString(), points) || points.empty())
        return false;
    if (result_windows().show_points)
        result_windows().show_points(points);
    return true;
}
