/*
 * Carries out numbered text commands on the global tool table and answers each one with a text.
 * Control goes from tool_setup_callback through run to one worker for each group of codes. A
 * worker that meets bad input calls fail, whose exception the outermost function turns into an
 * "Error: " reply. The list writer and the line reader share listed_params, diameter_text and g10,
 * which is how a field that was not edited is recognised, so a change to the format on one side
 * has to be made on the other.
 */
#include "export/tool_setup_callback.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/REPORT_FILE.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/hole_type_words.h"
#include "export/tool_transcoding.h"
#include "foundation/CFolderUtils.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "layers_dcodes/aperture_shapes.h"
#include "view/selection_state.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

const char* const k_tool_setup_unit_words[5] = {"in", "mils", "cm", "mm", "micron"};

namespace {

// Empty fields are kept: "a||b" gives three fields and an empty text gives one empty field. The
// result therefore has at least one element, and callers read element 0 without a size check.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return out;
        start = at + 1;
    }
}

std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n";
    const size_t a = s.find_first_not_of(blanks);
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

// Whole-field numbers, locale-proof.
bool read_int(const std::string& s, long long& out) {
    const std::string t = trimmed(s);
    const char* end = t.data() + t.size();
    auto r = std::from_chars(t.data(), end, out);
    // The pointer test refuses trailing characters. For "12x" the result is false although out
    // already holds 12, so the value counts only when the result is true.
    return !t.empty() && r.ec == std::errc() && r.ptr == end;
}

bool read_real(const std::string& s, double& out) {
    const std::string t = trimmed(s);
    const char* first = t.data();
    // from_chars does not accept a leading plus sign, so it is stepped over here. A lone "+" then
    // leaves nothing to read and is refused by the first != end test.
    if (!t.empty() && *first == '+')
        ++first;
    const char* end = t.data() + t.size();
    auto r = std::from_chars(first, end, out);
    // from_chars also parses "inf" and "nan", and isfinite keeps those out of the table.
    return first != end && r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

CString g10(double v) {
    return format_cstring("%.10g", v);
}

// The value the list shows for v, read back: a field that still holds the shown text keeps the
// stored value.
double shown(double v) {
    double back = 0;
    // Ten significant digits lose precision: 0.12345678912 is listed as 0.1234567891, and that
    // shorter number is what this returns.
    const CString t = g10(v);
    read_real(t.GetString(), back);
    return back;
}

CString diameter_text(int32_t diameter) {
    return format_real_trimmed(diameter / g_user_unit_factor, g_user_unit_decimals);
}

// The parameters as the list shows them: in the unit system of the current user unit, the
// "no parameters" record as zeros and one hit.
TOOL_PARAMS listed_params(int tool) {
    // Works on a copy, so the unit conversion below does not reach the stored record.
    TOOL_PARAMS p = g_tool_table.params[tool];
    if (p.units == 0) {
        TOOL_PARAMS none;
        none.units = 0;
        return none;
    }
    convert_tool_params_units(p, METRIC_UNITS != 0);
    return p;
}

// A picked routing path decides first, its slot being the tool number. Otherwise the selected D
// code counts if it is a drill, whose tool number stands in aperture.y. Zero means that neither
// gives a tool in 1..255.
int current_tool() {
    if (g_picked_element.kind == KIND_PATH && g_picked_element.slot >= 1 &&
        g_picked_element.slot <= 255)
        return g_picked_element.slot;
    const DIX_DESC* e = find_dcode(g_selection_state.dcode());
    if (e && e->aperture.shape == k_shape_drill && e->aperture.y >= 1 && e->aperture.y <= 255)
        return e->aperture.y;
    return 0;
}

CString tool_list() {
    const int unit = current_user_unit();
    // An invalid unit index is replaced by mils before it can index the word array.
    CString out = k_tool_setup_unit_words[is_valid_unit(unit) ? unit : k_unit_mil];
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t) {
        const TOOL_PARAMS p = listed_params(t);
        const uint8_t type = g_tool_table.types[t];
        CString line;
        line.Format("\r\n%d\t%s\t%s\t%u\t%u\t", t, type > 5 ? "Illegal" : tool_type_name(type),
                    diameter_text(g_tool_table.diameters[t]).GetString(), chained_use_count(t),
                    g_tool_table.uses[t]);
        out += line;
        // The order feed, speed, retract, depth, hits, extra_rate is fixed by the field offsets in
        // read_tool_line. A new or moved column must be changed in both places.
        out += g10(p.feed) + "\t" + g10(p.speed) + "\t" + g10(p.retract) + "\t" + g10(p.depth);
        out += format_cstring("\t%d\t", p.hits) + g10(p.extra_rate);
    }
    out += format_cstring("\r\n%d", current_tool());
    return out;
}

// Carries a finished error text from any depth of a worker up to tool_setup_callback. It is not
// derived from std::exception and so needs its own handler there.
class CallbackError {
public:
    explicit CallbackError(CString text) : text(std::move(text)) {}
    CString text;
};

[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    // The argument list must be closed before the throw, since nothing after the throw runs.
    va_end(args);
    throw CallbackError(text);
}

// The number is range-checked as long long before it is narrowed, so 4294967297 is refused instead
// of becoming tool 1. Callers use the result directly as a table index.
int check_tool(const std::string& field, int line) {
    long long tool = 0;
    if (!read_int(field, tool) || tool < 1 || tool > 255)
        fail("Line %d: invalid tool number '%s' (must be between 1 and 255)", line,
             trimmed(field).c_str());
    return int(tool);
}

// One tool line against the tool's present description: the new description, with the present
// values kept where the line holds the text the list showed for them.
TOOL_DESC read_tool_line(const std::vector<std::string>& f, int line, int unit) {
    const int tool = check_tool(f[0], line);
    TOOL_DESC now = TOOL_DESC::from_table(tool);
    // Starts from the present description, so whatever the line does not carry stays as it is.
    TOOL_DESC d = now;
    d.type = static_cast<uint32_t>(parse_hole_type(CString(trimmed(f[1]).c_str())));
    const std::string diameter = trimmed(f[2]);
    // The comparison is made on the text, not on the number. The list may show fewer digits than
    // are stored, and converting the shown text back would then shift a diameter nobody edited.
    if (diameter != diameter_text(now.diameter).GetString()) {
        double v = 0;
        if (!read_real(diameter, v))
            fail("Line %d: bad diameter '%s'", line, diameter.c_str());
        const double db = v * db_units_per(unit);
        // The limit keeps the rounded value inside int32_t. Written as a negated comparison, the
        // test also refuses an infinite product.
        if (!(std::fabs(db) <= 1e9) || db < 0)
            fail("Line %d: diameter %s out of range", line, diameter.c_str());
        d.diameter = static_cast<int32_t>(std::lround(db));
    }
    // The parameters in the order the list writes them: p8 p0 p24 p32 p40 p16. A line of the
    // list itself (11 fields) carries the two use counts before them, which are not read.
    double reals[5] = {0, 0, 0, 0, 0};
    long long hits = 1;
    if (f.size() > 3) {
        if (f.size() != 9 && f.size() != 11)
            fail("Line %d: %d fields, 3, 9 or 11 expected", line, int(f.size()));
        const size_t first = f.size() == 11 ? 5 : 3;
        // Skips first + 4, the whole-number hit count, which is read separately below. With 11
        // fields the reals come from fields 5, 6, 7, 8 and 10 and the hits from field 9.
        const size_t at[5] = {first, first + 1, first + 2, first + 3, first + 5};
        for (int i = 0; i < 5; ++i)
            if (!read_real(f[at[i]], reals[i]))
                fail("Line %d: bad parameter '%s'", line, trimmed(f[at[i]]).c_str());
        if (!read_int(f[first + 4], hits) || hits < INT32_MIN || hits > INT32_MAX)
            fail("Line %d: bad parameter '%s'", line, trimmed(f[first + 4]).c_str());
    }
    TOOL_PARAMS p;
    p.feed = reals[0];
    p.speed = reals[1];
    p.retract = reals[2];
    p.depth = reals[3];
    p.extra_rate = reals[4];
    p.hits = static_cast<int32_t>(hits);
    const bool empty = reals[0] == 0 && reals[1] == 0 && reals[2] == 0 && reals[3] == 0 &&
                       reals[4] == 0 && hits == 1;
    const TOOL_PARAMS listed = listed_params(tool);
    // The shown values are compared, not the stored ones. A stored 1/3 is listed as 0.3333333333,
    // which would never equal the full value, and the record would be replaced by its rounded
    // copy.
    const bool as_listed = shown(listed.feed) == p.feed && shown(listed.speed) == p.speed &&
                           shown(listed.retract) == p.retract && shown(listed.depth) == p.depth &&
                           shown(listed.extra_rate) == p.extra_rate && listed.hits == p.hits;
    // Units 0 marks a tool without parameters. A line of zeros and one hit leaves such a tool
    // unmarked instead of giving it a record with units.
    if (as_listed || (empty && now.params.units == 0)) {
        d.params = now.params;
    } else {
        // New parameters are stored as typed, tagged 2 for a metric unit word and 1 otherwise.
        p.units = is_metric_unit(unit) ? 2 : 1;
        d.params = p;
    }
    return d;
}

CString change_tools(const char* argument) {
    const std::string text = argument ? argument : "";
    if (trimmed(text).empty())
        return "OK ";
    const std::vector<std::string> items = split(text, '\n');
    const std::string word = trimmed(items[0]);
    int unit = -1;
    // The match is exact and case-sensitive, so "MM" is refused as a wrong unit.
    for (int u = 0; u < 5; ++u)
        if (word == k_tool_setup_unit_words[u])
            unit = u;
    if (unit < 0)
        fail("Wrong units: %s", word.c_str());
    int changed = 0;
    for (size_t i = 1; i < items.size(); ++i) {
        // Trimming removes the carriage return of a CR LF line end. It also removes trailing tabs,
        // so a line whose diameter is empty has only two fields and is refused below.
        const std::string line = trimmed(items[i]);
        if (line.empty())
            continue;
        const std::vector<std::string> f = split(line, '\t');
        if (f.size() < 3)
            fail("Line %d: tool, type and diameter expected", int(i) + 1);
        const TOOL_DESC d = read_tool_line(f, int(i) + 1, unit);
        // A line that changes nothing is not counted. If that holds for all of them, the data is
        // not marked as changed and no redraw is asked for. Each line is compared with the table
        // as the lines before it left it.
        if (d == TOOL_DESC::from_table(int(d.tool)))
            continue;
        // set_tool keeps the stored parameters for a record without units: store them here.
        if (!g_tool_table.set_tool(d))
            fail("Line %d: tool T%u cannot take that diameter", int(i) + 1, d.tool);
        g_tool_table.params[d.tool] = d.params;
        ++changed;
    }
    if (!changed)
        return "OK ";
    const CString message = count_found_text(changed, "tool", "changed");
    show_status_text(message);
    g_view_dirty = 1;
    // The services are optional hooks, so each pointer is tested before it is called.
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    return "OK " + message;
}

CString renumber_tools(const char* argument) {
    const std::vector<std::string> items = split(argument ? argument : "", '|');
    long long start = 0;
    // An unreadable start and a start of 0 both count as missing arguments, while a readable
    // number such as 300 gets the range message below.
    if (items.size() < 2 || !read_int(items[0], start) || start == 0)
        fail("Arguments expected");
    if (start < 1 || start > 255)
        fail("Invalid start tool number: %lld", start);
    // The set sorts the tools and drops repeats, and empty items are skipped: "10|7||3|7"
    // renumbers tools 3 and 7.
    std::set<int> tools;
    for (size_t i = 1; i < items.size(); ++i)
        if (!trimmed(items[i]).empty())
            tools.insert(check_tool(items[i], int(i) + 1));
    std::map<int, int> map;
    if (!transcode_tools_from(int(start), tools, map))
        fail("Not enough empty tool codes after %d", int(start));
    CString message;
    message.Format("%d tools transcoded", int(map.size()));
    show_status_text(message);
    if (!map.empty())
        g_view_dirty = 1;
    return "OK " + message;
}

CString run(int code, const char* argument) {
    switch (code) {
    case 0:
        return tool_list();
    case 1:
        return change_tools(argument);
    case 2:
    case 3:
    case 4:
    case 5:
        // Codes 2 to 5 become orders 0 to 3 of tool_order_map.
        return format_cstring("%d", transcode_tools_by_order(code - 2, true));
    case 6:
        return renumber_tools(argument);
    case 7:
    case 8:
        set_report_file_name(argument ? argument : "");
        // Code 7 appends and code 8 does not. The second argument keeps the viewer closed, since
        // the reply goes back to the form.
        if (!write_drill_report(code == 7, false))
            fail("%s", g_last_error_text.IsEmpty() ? "The drill report could not be written"
                                                   : g_last_error_text.GetString());
        return "OK ";
    case 9:
        return g_report_file;
    case 10: {
        CString message;
        merge_tools_command(&message);
        return "OK " + message;
    }
    default:
        break;
    }
    // Because fail does not return, the default case can simply break and run needs no return
    // value here.
    fail("Unknown op code: %d", code);
}

} // namespace

CString tool_setup_callback(int code, const char* argument) {
    try {
        return run(code, argument);
    } catch (const CallbackError& e) {
        return "Error: " + e.text;
    } catch (const KRV_EXC_BASE& e) {
        // An exception without a text of its own falls back to the last recorded error text.
        const CString text = e.message();
        return "Error: " + (text.IsEmpty() ? g_last_error_text : text);
    } catch (const std::exception& e) {
        return CString("Error: ") + e.what();
    } catch (...) {
        // Catches what is not derived from std::exception, such as a thrown integer.
        return "Error: unexpected failure";
    }
}

CString tool_setup_folder(const char* program_folder) {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    CString base;
    // The XDG rules ignore a relative path, so only a value starting with '/' is taken. With
    // neither variable usable the result is empty and no message is shown.
    if (data && *data == '/')
        base = data;
    else if (home && *home)
        base = CString(home) + "/.local/share";
    else
        return CString();
    const CString folder = base + "/Quillon/CAM/";
    std::error_code ec;
    // An existing folder is returned as it is. Seeding happens only on the call that creates the
    // folder, so files the user deleted later do not come back.
    if (std::filesystem::is_directory(folder.GetString(), ec))
        return folder;
    // Created first, then seeded: a copy into a folder that does not exist yet copies nothing.
    std::filesystem::create_directories(folder.GetString(), ec);
    if (ec) {
        show_error("Cannot create the tool setup folder '%s': %s", folder.GetString(),
                   ec.message().c_str());
        return CString();
    }
    if (program_folder && *program_folder) {
        const CString seed = CString(program_folder) + "/CAM";
        // Seeding is optional: without a CAM folder beside the program the new folder is returned
        // empty.
        if (std::filesystem::is_directory(seed.GetString(), ec))
            copy_folder_contents(seed, folder, true);
    }
    return folder;
}
