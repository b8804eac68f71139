/*
 * Reads the machine's ini file into one process-wide record, turns the user's choices into
 * "key=value" text and back for automation, and tells the AOI server over TCP that a layer folder
 * is ready. A load takes the paths from the profile, parses the file into a section and key map,
 * and publishes the record only once every required value has passed. determine_aoi_resolution,
 * aoi_parameters_text and set_aoi_parameter use the record without a null check, so
 * load_camtek_parameters must have returned true before them. A new ini path drops the record,
 * while the path and output roots are separate globals that outlast it.
 */
#include "export/camtek_parameters.h"

#include "database/db_services.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/item_text.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "platform/CRegistry.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <chrono>

std::unique_ptr<AOI_PARAMETERS> g_aoi_parameters;
CString g_camtek_ini_path;
CString g_camtek_outdir;
CString g_camtek_server_outdir;
CString (*g_camtek_profile_key)() = nullptr;
// Applies to each address tried in turn, so a server name with three silent addresses can take 30
// seconds. Sending the request then gets the same span afresh.
int g_aoi_connect_timeout_ms = 10000;
// The longest silence accepted between two status bytes, not the length of the whole wait: each
// status 3 starts it again.
int g_aoi_reply_timeout_ms = 600000;

// Indexed by AOI_PARAMETERS::calibration. The first two characters are the code that
// aoi_parameters_text writes and set_aoi_parameter accepts, so they must stay unique; the default
// index 2 gives "C0".
const char* const g_aoi_calibration_names[20] = {
    "A0 Tin/Copper PUMICE",
    "B0 Tin/Copper BRUSH",
    "C0 Copper/Epoxy - PUMICE - P",
    "C1 Copper/Epoxy - PUMICE - N",
    "D0 Copper/Epoxy - BRUSH - P",
    "D1 Copper/Epoxy - BRUSH - N",
    "E0 Riston/Copper - PUMICE - P",
    "E1 Riston/Copper - PUMICE - N",
    "F0 Riston/Copper - BRUSH (V) - P",
    "F1 Riston/Copper - BRUSH (V) - N",
    "G0 Riston/Copper - BRUSH (H) - P",
    "G1 Riston/Copper - BRUSH (H) - N",
    "H0 Copper/Epoxy - BRUSH (H) - P",
    "H1 Copper/Epoxy - BRUSH (H) - N",
    "I0 Tin/Copper BRUSH",
    "J1 Tin/Epoxy",
    "W0 ARTWORK - P",
    "W1 ARTWORK - N",
    "K0 ARTWORK - BOTTOM ILUM - P",
    "K1 ARTWORK - BOTTOM ILUM - N",
};
const char* const g_aoi_design_names[7] = {"Signal", "P&G", "Mix", "Analog",
                                           "VSCAN",  "SF",  "Forward"};
// A key's position is the number the switch in set_aoi_parameter works with, so the order must not
// change on its own: "Calib" is 13, "Design" is 15, and 16 to 20 stand for learn_types 0 to 4.
const char* const g_aoi_parameter_keys[22] = {
    "Job Name", "Job Directory", "Server",  "Shape",      "Res Type",      "Res Mils",
    "Drill",    "Rotate",        "Mirror",  "X Stretch",  "Y Stretch",     "Negative",
    "WINSOCK",  "Calib",         "Thick",   "Design",     "Inspected_Material",
    "Nominal_Line", "Nominal_Space", "Attribute", "Etch_factor", nullptr};

namespace {

constexpr size_t k_max_ini_bytes = size_t(1) << 20;
constexpr int k_max_value_chars = 80;
// In the same order as the five keys before the null in g_aoi_parameter_keys, because
// set_aoi_parameter finds the entry by subtracting 16 from the key number.
constexpr const char* k_learn_keys[5] = {"Inspected_Material", "Nominal_Line", "Nominal_Space",
                                         "Attribute", "Etch_factor"};
constexpr const char* k_learn_defaults[5] = {"Copper-Epoxy", "6.0", "6.0", "No", "0"};

// The cast is needed because tolower is undefined for negative values, which bytes above 127 would
// be where char is signed.
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Empty when no key function is installed or it gives an empty key; the callers then leave the
// registry alone.
CString profile_section() {
    const CString key = g_camtek_profile_key ? g_camtek_profile_key() : CString();
    return key.IsEmpty() ? key : key + "\\CAMTEK";
}

// Fills only the globals that are still empty, so a path or output root set earlier in the process
// wins over the profile and repeated calls do not undo it.
void fetch_profile_values() {
    const CString section = profile_section();
    const CRegistry registry;
    CString value;
    if (g_camtek_ini_path.IsEmpty()) {
        if (!section.IsEmpty() && registry.GetString(section, "INI", value) && !value.IsEmpty())
            g_camtek_ini_path = value;
        else
            g_camtek_ini_path = "camtek.ini";
    }
    if (g_camtek_outdir.IsEmpty()) {
        value.Empty();
        // A stored but empty value counts as absent, so the default below applies to it as well.
        if (!section.IsEmpty() && registry.GetString(section, "OUTDIR", value) && !value.IsEmpty())
            g_camtek_outdir = value;
        else {
            const char* home = std::getenv("HOME");
            // With HOME unset or empty, the JOB folder is taken relative to the current directory.
            g_camtek_outdir = path_join(home && *home ? home : ".", "JOB", nullptr);
        }
    }
    // There is no default here: when this stays empty, server_layer_folder uses g_camtek_outdir
    // instead.
    if (g_camtek_server_outdir.IsEmpty()) {
        value.Empty();
        if (!section.IsEmpty() && registry.GetString(section, "SERVEROUTDIR", value))
            g_camtek_server_outdir = value;
    }
}

// Thrown by load_record and its readers after they have reported the error, and caught in
// load_camtek_parameters, which therefore reports nothing more.
struct LOAD_FAILED {};

// Reads one value; a key standing with an empty value reports error 25 and fails.
CString read_camtek_value(const CAMTEK_INI& ini, const char* section, const char* key) {
    bool raw_empty = false;
    // A missing key is no failure at this level: it comes back as "?", and the caller decides
    // whether the key is required, optional or the end of a numbered series.
    const CString v = ini.value(section, key, "?", &raw_empty);
    if (raw_empty) {
        report_error(25, "read", g_camtek_ini_path.GetString());
        throw LOAD_FAILED{};
    }
    return v;
}
// Text that does not begin with a number reads as 0. For the frame sizes, the checks in
// load_record turn that into a failed load.
int read_required_int(const CAMTEK_INI& ini, const char* section, const char* key) {
    const CString v = read_camtek_value(ini, section, key);
    if (v == "?") {
        report_error(25, "read", g_camtek_ini_path.GetString());
        throw LOAD_FAILED{};
    }
    return std::atoi(v.GetString());
}
double read_required_real(const CAMTEK_INI& ini, const char* section, const char* key) {
    const CString v = read_camtek_value(ini, section, key);
    if (v == "?") {
        report_error(25, "read", g_camtek_ini_path.GetString());
        throw LOAD_FAILED{};
    }
    return std::atof(v.GetString());
}

// Throws at the first required value that is missing, so the record can be half filled when it
// leaves this way; the caller then discards it.
void load_record(AOI_PARAMETERS& p) {
    CAMTEK_INI ini;
    if (g_camtek_ini_path.IsEmpty() || !ini.load(g_camtek_ini_path)) {
        report_error(25, "read", g_camtek_ini_path.GetString());
        throw LOAD_FAILED{};
    }
    const int convention = read_required_int(ini, "Station Parameters", "FILE_CONVENTION");
    p.table_width = read_required_int(ini, "Table Parameters", "INSPECTION_WIDTH_MAXIMUM");
    p.table_height = read_required_int(ini, "Table Parameters", "INSPECTION_HEIGHT_MAXIMUM");
    p.frame_width = read_required_int(ini, "Frame Parameters", "FRAME_WIDTH");
    p.frame_height = read_required_int(ini, "Frame Parameters", "FRAME_HEIGHT");
    // Optional: without the key the record keeps its initial 0.
    const CString flt = read_camtek_value(ini, "Frame Parameters", "USE_FLOAT_OVERLAP");
    if (flt != "?")
        p.use_float_overlap = std::atoi(flt.GetString());
    p.min_overlap_x = read_required_real(ini, "Frame Parameters", "OVERLAP_X_MINIMUM");
    p.min_overlap_y = read_required_real(ini, "Frame Parameters", "OVERLAP_Y_MINIMUM");
    if (convention != 2) {
        aoi_error("FILE_CONVENTION is not 2");
        throw LOAD_FAILED{};
    }
    // A width of 2048 passes and 2050 leaves a remainder of 2. Zero and negative multiples of 8
    // also pass here, which is why the sign is tested separately below.
    if (p.frame_width % 8 != 0) {
        aoi_error("FRAME_WIDTH is not a multiple of 8");
        throw LOAD_FAILED{};
    }
    // A frame without pixels would divide by zero in the frame grid.
    if (p.frame_width <= 0 || p.frame_height <= 0) {
        aoi_error("FRAME_WIDTH and FRAME_HEIGHT must be above 0");
        throw LOAD_FAILED{};
    }

    // Servers: the plain key first, then the numbered ones until the first missing key.
    ITEM_LIST servers(", ");
    bool raw_empty = false;
    CString v = ini.value("Network Parameters", "AOI_Server_IP", "?", &raw_empty);
    // Server entries are not required for a load: an empty one is reported, but the record is
    // still made, without that server.
    if (raw_empty)
        report_error(25, "read", g_camtek_ini_path.GetString());
    else if (v != "?")
        servers.add(v);
    // The keys run from AOI_Server_IP_01 to AOI_Server_IP_99 and must have no gap: with 01, 02 and
    // 04 in the file, 04 is not read.
    for (int n = 1; n < 100; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "AOI_Server_IP_%02d", n);
        v = ini.value("Network Parameters", key, "?", &raw_empty);
        if (raw_empty) {
            report_error(25, "read", g_camtek_ini_path.GetString());
            break;
        }
        if (v == "?")
            break;
        servers.add(v);
    }
    // listed_servers strips the tag again. When no server was found the choices stay empty, and
    // then none can be selected or signalled.
    if (!servers.text.IsEmpty())
        p.server.choices.text = "[S] " + servers.text;
    // A missing or empty port is reported, but the load goes on with the record's initial 120.
    v = ini.value("Network Parameters", "AOI_Server_SocketNum", "?", &raw_empty);
    if (raw_empty || v == "?")
        report_error(25, "read", g_camtek_ini_path.GetString());
    else
        p.socket_number = std::atoi(v.GetString());

    // Magnifications, then the two resolution tables.
    for (int n = 1;; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "MAG_%d", n);
        const CString m = read_camtek_value(ini, "Resolutions-Magnifications", key);
        // The first missing or negative value ends the series. With MAG_1 to MAG_3 present the
        // loop stops at n = 4 and the count becomes 3, equal to the length of
        // magnification_values. A zero is kept so that the numbering stays intact;
        // determine_aoi_resolution refuses it later.
        const double value = m == "?" ? -1.0 : std::atof(m.GetString());
        if (value < 0) {
            p.magnification_count = n - 1;
            break;
        }
        p.magnification_values.push_back(value);
    }
    // The order matters: determine_aoi_resolution takes index 0 for resolution type 0 and index 1
    // for type 1.
    const char* const tables[2] = {"Resolution LUT Panel", "Resolution LUT Artwork"};
    for (int t = 0; t < 2; ++t)
        for (int n = 1; n <= p.magnification_count; ++n) {
            char key[32];
            std::snprintf(key, sizeof key, "MAG_%d", n);
            const CString r = read_camtek_value(ini, tables[t], key);
            const double value = r == "?" ? 0.0 : std::atof(r.GetString());
            // Magnifications without a resolution get no row, so a row's position says nothing
            // about its number and n is stored with it. If only MAG_1 and MAG_3 have values, the
            // rows carry 1 and 3.
            if (value != 0.0)
                p.resolution_tables[t].push_back({value, n});
        }
    // The second section is asked only when the first lacks the key. Just the choices are
    // replaced; the selected value keeps the default set by the constructor.
    for (COMBO_LIST& learn : p.learn_types) {
        CString found = ini.value("Learn Type Definitions", learn.key, "?");
        if (found == "?")
            found = ini.value("Runtime Parameters", learn.key, "?");
        if (found != "?")
            learn.choices.text = found;
    }
}

// Unless the parentheses are to be kept, "(C0) text" becomes "C0": the closing one is at 3, so two
// characters are taken from position 1 and the rest is dropped. Without a closing parenthesis the
// value stays as it is, and "()" becomes empty, which set_aoi_parameter refuses.
CString unparen_value(const CString& item, bool keep_parentheses) {
    CString value = item_value(item);
    value.Trim();
    if (!keep_parentheses && value.GetLength() > 0 && value[0] == '(') {
        const int close = value.Find(')');
        if (close > 0)
            value = value.Mid(1, close - 1);
    }
    return value;
}

// Needs a value that is not empty, which set_aoi_parameter has checked before calling. Anything
// not starting with T or Y, in either case, means no, even "1".
bool first_is_yes(const CString& value) {
    const char c = char(std::toupper(static_cast<unsigned char>(value[0])));
    return c == 'T' || c == 'Y';
}

// The server names the ini file lists (without the "[S] " tag).
std::vector<CString> listed_servers(const COMBO_LIST& server) {
    std::vector<CString> out;
    // Works on copies, so the record's own choices are left intact while the loop below takes
    // items off the list; that loop ends only because take_next shortens the text.
    CString text = server.choices.text;
    const int tag = text.Find(']');
    if (tag >= 0)
        text = text.Mid(tag + 1);
    ITEM_LIST list(", ");
    list.text = text;
    list.text.Trim();
    for (CString item; !list.text.IsEmpty();) {
        list.take_next(item);
        if (!item.IsEmpty())
            out.push_back(item);
    }
    return out;
}

} // namespace

bool CAMTEK_INI::load(const char* path) {
    std::string text;
    error_.Empty();
    if (!path || !*path || !input_file_problem(path).IsEmpty()) {
        error_ = path && *path ? input_file_problem(path) : CString("no file name");
        return false;
    }
    if (!read_limited_input_file(path, k_max_ini_bytes, "CAMTEK parameters file", text))
        return false;
    return load_text(text);
}

bool CAMTEK_INI::load_text(const std::string& text) {
    // A second load replaces the earlier entries instead of merging with them.
    entries_.clear();
    // Keys that stand before the first section line are stored under an empty section name.
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Removing the carriage return lets files with either line ending parse alike.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t[0] == '[') {
            const size_t close = t.find(']');
            // A header without "]" takes the rest of the line as its name, and text after a "]" is
            // ignored.
            section = lower(trimmed(t.substr(1, close == std::string::npos ? t.size() - 1 : close - 1)));
            continue;
        }
        const size_t eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = lower(trimmed(t.substr(0, eq)));
        if (key.empty())
            continue;
        const std::string raw = trimmed(t.substr(eq + 1));
        ENTRY e;
        // Judged before the comment is cut off: "KEY=" is marked as empty, while "KEY=;note" is
        // not, although its value also ends up empty.
        e.raw_empty = raw.empty();
        // Without a ";" find returns npos, and substr then takes the whole text.
        std::string value = raw.substr(0, raw.find(';'));
        value = trimmed(value);
        if (value.size() > size_t(k_max_value_chars))
            value.resize(size_t(k_max_value_chars));
        e.value = value;
        // The first of equal keys counts, as the platform's reader takes it.
        entries_.emplace(section + "\n" + key, e);
    }
    return true;
}

CString CAMTEK_INI::value(const char* section, const char* key, const char* missing,
                          bool* raw_empty) const {
    // Cleared first, so a missing key leaves it false and callers can reuse one variable for
    // several lookups.
    if (raw_empty)
        *raw_empty = false;
    // The newline is a collision-free separator because the parser splits at newlines, so no
    // stored section or key name can contain one.
    const auto it = entries_.find(lower(section ? section : "") + "\n" + lower(key ? key : ""));
    if (it == entries_.end())
        return CString(missing);
    if (raw_empty)
        *raw_empty = it->second.raw_empty;
    return CString(it->second.value.c_str());
}

// The remaining fields start from their member initialisers. The server gets its key but no
// selected value, so one has to be chosen before it can be signalled.
AOI_PARAMETERS::AOI_PARAMETERS() {
    for (int i = 0; i < 5; ++i) {
        learn_types[i].key = k_learn_keys[i];
        learn_types[i].value = k_learn_defaults[i];
    }
    server.key = "AOI_Server_IP";
}

void aoi_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The finished text is handed to show_error as an argument, not as its format, so a percent
    // sign coming from a server name or path is not interpreted again.
    const CString text = format_string_v(format, args);
    va_end(args);
    show_error("CAMTEK AOI\n%s", text.GetString());
}

bool load_camtek_parameters() {
    if (g_aoi_parameters)
        return true;
    // Has to come first, because load_record opens whatever g_camtek_ini_path holds.
    fetch_profile_values();
    auto record = std::make_unique<AOI_PARAMETERS>();
    try {
        load_record(*record);
    } catch (const LOAD_FAILED&) {
        return false;
    }
    g_aoi_parameters = std::move(record);
    show_status("CAMTEK parameters loaded from '%s'", g_camtek_ini_path.GetString());
    return true;
}

void set_camtek_ini_path(const char* path) {
    if (!path || !*path || g_camtek_ini_path.CompareNoCase(path) == 0)
        return;
    g_camtek_ini_path = path;
    // Without a profile section the new path lasts only as long as the process.
    const CString section = profile_section();
    if (!section.IsEmpty()) {
        CRegistry registry;
        registry.SetString(section, "INI", path);
    }
    show_status("CAMTEK parameters file set to '%s'", path);
    // The new file is not opened here; the next load reads it and starts again from the default
    // choices, so a job name set before this call is gone.
    g_aoi_parameters.reset();
}

bool determine_aoi_resolution() {
    AOI_PARAMETERS& p = *g_aoi_parameters;
    const std::vector<USER_RES>& table = p.resolution_tables[p.resolution_type ? 1 : 0];
    // Searches from the last row, so when two magnifications share a resolution the higher number
    // wins. Testing before the decrement lets the unsigned index reach 0 and skips an empty table.
    for (size_t i = table.size(); i-- > 0;) {
        // An exact comparison: 0.4 from the user matches 0.4 from the file because both are parsed
        // to the same double, but 0.41 finds nothing.
        if (table[i].resolution != p.resolution)
            continue;
        const int m = table[i].magnification;
        // Magnification numbers start at 1, hence the m - 1. The test for a value above 0 also
        // protects the division below; on failure the previous magnification and pixel size
        // remain.
        if (m < 1 || size_t(m) > p.magnification_values.size() ||
            p.magnification_values[size_t(m - 1)] <= 0)
            return false;
        p.magnification = m;
        // A magnification value of 2000 gives a pixel size of 0.5.
        p.pixel_size = 1000.0 / p.magnification_values[size_t(m - 1)];
        return true;
    }
    return false;
}

// "Shape" has no item here although it can be set, because its box goes to the database frame and
// is not kept in the record.
void aoi_parameters_text(ITEM_LIST& out) {
    const AOI_PARAMETERS& p = *g_aoi_parameters;
    out.add_key_value("Job Name", p.job_name);
    out.add_key_value("Job Directory", g_camtek_outdir);
    out.add_key_int("Res Type", p.resolution_type);
    out.add_key_real("Res Mils", p.resolution);
    out.add_key_bool("Drill", p.include_drill != 0);
    out.add_key_int("Rotate", p.rotation);
    out.add_key_int("Mirror", p.mirror);
    out.add_key_real("X Stretch", p.x_stretch);
    out.add_key_real("Y Stretch", p.y_stretch);
    out.add_key_bool("Negative", p.negative != 0);
    out.add_key_bool("WINSOCK", p.winsock != 0);
    out.add_key_value("Server", p.server.value);
    // The modulo keeps the index inside the table, and only the two-character code is written,
    // which set_aoi_parameter recognises.
    out.add_key_value("Calib", CString(g_aoi_calibration_names[p.calibration % 20]).Left(2));
    out.add_key_int("Thick", p.thickness);
    out.add_key_value("Design", g_aoi_design_names[p.design % 7]);
    for (const COMBO_LIST& learn : p.learn_types)
        out.add_key_value(learn.key, learn.value);
}

// The name becomes one level of the output path, so anything that could add a level or climb out
// of the folder is refused. The limit of 255 counts bytes, not characters.
bool is_plain_folder_name(const char* name) {
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 32)
            return false;
    return std::strlen(name) <= 255;
}

bool set_aoi_parameter(CString& item, int key) {
    AOI_PARAMETERS& p = *g_aoi_parameters;
    // Key 3 keeps its parentheses because they are part of the box syntax.
    const CString value = unparen_value(item, key == 3);
    if (value.IsEmpty())
        return false;
    switch (key) {
    case 0:
        if (!is_plain_folder_name(value))
            return false;
        p.job_name = value;
        return true;
    case 1:
        g_camtek_outdir = value;
        return true;
    case 2: {
        const std::vector<CString> listed = listed_servers(p.server);
        if (std::none_of(listed.begin(), listed.end(),
                         [&](const CString& s) { return s.CompareNoCase(value) == 0; }))
            return false;
        // Matched ignoring case but stored as typed; signal_aoi_server compares it against the
        // list in the same way.
        p.server.value = value;
        return true;
    }
    case 3: {
        // A box "(x1, y1) (x2, y2)" in the display unit becomes the job frame; anything else
        // leaves the frame as it is.
        const std::array<int32_t, 4> box = parse_box_normalised(value);
        // A first coordinate of 0x7FFFFFFF counts as no box. The item is still accepted then, as
        // it is when no frame service is installed.
        if (box[0] != 0x7FFFFFFF && g_db_services.set_frame_rect)
            g_db_services.set_frame_rect(lRECT(box[0], box[1], box[2], box[3]));
        return true;
    }
    case 4:
        // Only the lowest bit is kept, so the type is 0 or 1 and "3" gives 1.
        p.resolution_type = std::atoi(value) & 1;
        return true;
    case 5:
        // Stored without looking it up. The magnification and pixel size follow only when
        // determine_aoi_resolution is called, and it is there that an unlisted resolution fails.
        p.resolution = std::atof(value);
        return true;
    case 6:
        p.include_drill = first_is_yes(value);
        return true;
    case 7:
        // Only the two lowest bits are kept, so 5 becomes 1.
        p.rotation = uint8_t(std::atoi(value) & 3);
        return true;
    case 8:
        p.mirror = uint8_t(std::atoi(value));
        return true;
    case 9:
        p.x_stretch = std::atof(value);
        return true;
    case 10:
        p.y_stretch = std::atof(value);
        return true;
    case 11:
        p.negative = first_is_yes(value);
        return true;
    case 12:
        p.winsock = first_is_yes(value);
        return true;
    case 13:
    case 15: {
        // Both lists share one search; the count must match the array that was picked.
        const char* const* names = key == 13 ? g_aoi_calibration_names : g_aoi_design_names;
        const int count = key == 13 ? 20 : 7;
        for (int i = 0; i < count; ++i) {
            // A calibration can be given by its code or its full name, in any case: "c0" and "C0
            // Copper/Epoxy - PUMICE - P" both store 2. A design needs its full name.
            const CString name = key == 13 ? CString(names[i]).Left(2) : CString(names[i]);
            if (name.CompareNoCase(value) == 0 || CString(names[i]).CompareNoCase(value) == 0) {
                (key == 13 ? p.calibration : p.design) = uint8_t(i);
                return true;
            }
        }
        return false;
    }
    case 14:
        p.thickness = std::atoi(value);
        return true;
    default:
        if (key >= 16 && key <= 20) {
            p.learn_types[key - 16].value = value;
            return true;
        }
        return true;
    }
}

CString CAMTEKParameters() {
    if (!load_camtek_parameters())
        return CString();
    ITEM_LIST out(", ");
    aoi_parameters_text(out);
    return out.text;
}

// Each item takes effect as soon as the parser hands it over, and nothing is rolled back, so after
// a false return the items accepted earlier remain set.
bool SetCAMTEKParameters(const char* text) {
    if (!load_camtek_parameters())
        return false;
    ITEM_LIST list(", ");
    list.text = text ? text : "";
    // Keeps the refused item for the error message; it stays empty when the parser fails without
    // the callback having refused anything.
    CString bad;
    const bool ok = list.parse_keyword_items(
        g_aoi_parameter_keys,
        [&](CString& item, int key) {
            if (set_aoi_parameter(item, key))
                return true;
            bad = item;
            return false;
        },
        true);
    if (!ok) {
        report_error(136, bad.GetString());
        return false;
    }
    return true;
}

// Asks the profile for the path but does not open the ini file, so it also works when that file is
// missing.
CString CAMTEKINI() {
    if (g_camtek_ini_path.IsEmpty())
        fetch_profile_values();
    return g_camtek_ini_path;
}

void SetCAMTEKINI(const char* path) {
    // The stored path is fetched first so that set_camtek_ini_path compares against it and does
    // nothing when the same path is given again.
    if (g_camtek_ini_path.IsEmpty())
        fetch_profile_values();
    set_camtek_ini_path(path);
}

// An empty result means there is no error to show, which is how signal_aoi_server tells the final
// status 0 from a failure.
CString aoi_status_text(int status) {
    switch (status) {
    case 0:
    case 3:
        return CString();
    case 1:
        return "Busy. Try later";
    case 2:
        return "Full";
    case 4:
        return "Can\u2019t find job-layer path";
    case 5:
        return "Can\u2019t zip job-layer file";
    case 6:
        return "Can\u2019t unzip job-layer file";
    case 7:
        return "FTP login failed";
    case 8:
        return "FTP wrong password";
    case 9:
        return "FTP connection failed";
    case 10:
        return "FTP can\u2019t transfer files";
    default:
        return format_string("Unknown status code (%d)", status);
    }
}

// For "C:\J\" without the CRM flag, n is 4 and the bytes are 01, 04 00 00 00, the four characters
// "C:\J" and "0". With the flag, n is 5 and the last backslash is sent too.
std::string aoi_server_request(const char* folder_path, bool crm) {
    const std::string path = folder_path ? folder_path : "";
    uint32_t n = uint32_t(path.size());
    if (!crm && n > 0 && (path.back() == '\\' || path.back() == '/'))
        --n;
    std::string out;
    out.push_back(char(0x01));
    // The count goes out low byte first whatever the host's byte order: 300 is sent as 2C 01 00
    // 00.
    for (int k = 0; k < 4; ++k)
        out.push_back(char((n >> (8 * k)) & 0xFF));
    out.append(path, 0, n);
    // This is the character "0", not a zero byte, and the count does not include it.
    out.push_back('0');
    return out;
}

namespace {

// The layer folder as the server sees it: the server's output root, the job name, the board
// layer and "aoi_set", joined by the root's own separator, with a trailing one.
CString server_layer_folder(const AOI_PARAMETERS& p) {
    CString root = g_camtek_server_outdir.IsEmpty() ? g_camtek_outdir : g_camtek_server_outdir;
    // The server may run on another platform, so the separator follows its root path: any
    // backslash in the root selects backslashes.
    const char sep = root.Find('\\') >= 0 ? '\\' : '/';
    if (!root.IsEmpty() && root[root.GetLength() - 1] != sep)
        root += sep;
    // With root "D:\aoi", job "J1" and board layer 3 this gives "D:\aoi\J1\03\aoi_set\".
    return format_string("%s%s%c%02d%caoi_set%c", root.GetString(), p.job_name.GetString(), sep,
                         p.board_layer, sep, sep);
}

// Owns the connected socket, so each return after the connection closes it.
struct FD_GUARD {
    int fd = -1;
    ~FD_GUARD() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Milliseconds left until `deadline`, at most one poll slice so that aborts are seen.
int slice_until(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // With 250 ms left it returns 100, with 40 ms left 40, and after the deadline 0, which makes
    // poll return at once instead of waiting forever as a negative value would.
    return int(std::max<long long>(0, std::min<long long>(left, 100)));
}

} // namespace

bool signal_aoi_server() {
    if (!g_aoi_parameters)
        return false;
    const AOI_PARAMETERS& p = *g_aoi_parameters;
    // A signal that is switched off counts as success, without touching the network.
    if (!p.winsock)
        return true;
    const CString server = format_string("%s:%d", p.server.value.GetString(), p.socket_number);
    show_progress("Signaling server %s", server.GetString());

    // Only a server the ini file lists is ever contacted.
    const std::vector<CString> listed = listed_servers(p.server);
    // No selected server fails here too, since listed_servers leaves out empty names.
    if (std::none_of(listed.begin(), listed.end(),
                     [&](const CString& s) { return s.CompareNoCase(p.server.value) == 0; })) {
        aoi_error("Server %s is not listed in '%s'", server.GetString(),
                  g_camtek_ini_path.GetString());
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const CString port = format_string("%d", p.socket_number);
    // A port outside 1 to 65535 is turned down without a name lookup.
    const int gai = p.socket_number > 0 && p.socket_number < 65536
                        ? ::getaddrinfo(p.server.value.GetString(), port.GetString(), &hints, &found)
                        : EAI_SERVICE;
    if (gai != 0 || !found) {
        // errno holds the cause only for EAI_SYSTEM; otherwise the lookup's own code is shown.
        aoi_error("Could not communicate with server %s\nError #%d", server.GetString(),
                  gai == EAI_SYSTEM ? errno : gai);
        return false;
    }
    FD_GUARD sock;
    int error = 0;
    // Tries the addresses in the order given until one connects; the error reported afterwards is
    // that of the last one that failed.
    for (addrinfo* a = found; a && sock.fd < 0; a = a->ai_next) {
        // Non-blocking, so connect returns at once with EINPROGRESS and the poll below limits the
        // wait instead of the system's own connection timeout.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            error = errno;
            ::close(fd);
            continue;
        }
        pollfd w{fd, POLLOUT, 0};
        const int ready = ::poll(&w, 1, g_aoi_connect_timeout_ms);
        int so_error = 0;
        socklen_t len = sizeof so_error;
        // A writable socket only says that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        if (ready <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0 ||
            so_error != 0) {
            // No event is a timeout; otherwise the socket's own error comes first, and errno is
            // used when poll or getsockopt itself failed.
            error = ready == 0 ? ETIMEDOUT : so_error ? so_error : errno;
            ::close(fd);
            continue;
        }
        // Hands the socket to the guard and ends the loop; failed sockets were closed above
        // because the guard never held them.
        sock.fd = fd;
    }
    ::freeaddrinfo(found);
    if (sock.fd < 0) {
        aoi_error("Could not communicate with server %s\nError #%d", server.GetString(), error);
        return false;
    }
    const bool crm = g_app_settings.get(camtek_field::crm) != 0;
    const std::string request = aoi_server_request(server_layer_folder(p), crm);
    size_t sent = 0;
    const auto send_deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(g_aoi_connect_timeout_ms);
    while (sent < request.size()) {
        // send may take only part of the request, so the loop continues from the bytes already
        // accepted. MSG_NOSIGNAL makes a closed connection return an error instead of raising
        // SIGPIPE, which would end the process by default.
        const ssize_t n = ::send(sock.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR) &&
            std::chrono::steady_clock::now() < send_deadline) {
            // Waits for room in the send buffer in short steps, so that the deadline is tested
            // again between them.
            pollfd w{sock.fd, POLLOUT, 0};
            ::poll(&w, 1, 100);
            continue;
        }
        aoi_error("Could not communicate with server %s\nError #%d", server.GetString(),
                  n < 0 ? errno : ETIMEDOUT);
        return false;
    }
    show_progress("Waiting for response from %s. Press 'Esc' to cancel", server.GetString());
    CString text;
    bool done = false;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(g_aoi_reply_timeout_ms);
    while (!done) {
        // Checked on each turn, and no poll below lasts longer than 100 ms, so a cancel is noticed
        // quickly. It returns without the AOI error box.
        if (poll_abort_and_report())
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            text = "No answer (timed out)";
            break;
        }
        pollfd r{sock.fd, POLLIN, 0};
        const int ready = ::poll(&r, 1, slice_until(deadline));
        if (ready < 0 && errno != EINTR) {
            text = std::strerror(errno);
            break;
        }
        // The slice ran out or a signal interrupted it; the loop then checks for an abort and the
        // deadline again.
        if (ready <= 0)
            continue;
        unsigned char status = 0;
        // One byte is one status, so several that arrive together are handled one by one.
        const ssize_t n = ::recv(sock.fd, &status, 1, 0);
        // Zero bytes means the server closed the connection; without this exit the loop would
        // spin, as poll keeps reporting such a socket as readable.
        if (n == 0) {
            text = "The connection ended without a final status";
            break;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            text = std::strerror(errno);
            break;
        }
        if (status == 3) {
            // Still working: the wait starts again for the next status.
            deadline = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(g_aoi_reply_timeout_ms);
            continue;
        }
        text = aoi_status_text(status);
        // Any status other than 3 ends the wait, but only 0 counts as success.
        done = status == 0;
        break;
    }
    if (!text.IsEmpty()) {
        aoi_error("Server %s: %s", server.GetString(), text.GetString());
        return false;
    }
    return done;
}
