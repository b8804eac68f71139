// The conversion library, the single-shape parameters and their parameters file.
#include "fabrication/single_shape.h"

#include "fabrication/draw_to_flash.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "platform/settings_folder.h"
#include "view/selection_state.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

std::vector<BLOB_MAP> g_shape_library;
int32_t g_library_column = 0;
const char* const OLD_SHAPE_ACTIONS[5] = {"Delete", "Transfer", "Keep", "Highlight", nullptr};

namespace {

// The parameters that are no settings fields.
struct DTOF_RUNTIME {
    uint8_t pad_dcode_choice = 1;
    uint8_t save_milestone = 0;
    int32_t transfer_layer = 1;
    CString layer_text = "All";
};
// No settings field backs these values, so dtof_params() and set_dtof_params() copy them by hand,
// and each program run starts from the defaults above.
DTOF_RUNTIME g_dtof_runtime;

constexpr const char* k_header_prefix = "[BRANTLEY Drawn Pads Environment V";
// A parameters file is a few lines per library entry: far below this.
constexpr size_t k_max_parameters_bytes = 4u << 20;
constexpr int k_max_library_entries = 100000;

// Leading blanks removed, every other blank turned into "_", trailing "_" removed.
CString clean_library_text(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::string out = text.substr(i);
    for (char& c : out)
        if (std::isspace(static_cast<unsigned char>(c)))
            c = '_';
    // The writer puts a blank before each line end; it has just become "_" and is dropped here, so
    // "pad a.gbr " comes out as "pad_a.gbr". A text of blanks alone comes out empty.
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return CString(out.c_str());
}

// "." and ".." are refused by their whole text; once separators and colons are out, dots inside a
// name such as "a..b" can't lead to another folder. `why` may be null and is written only on
// refusal.
bool plain_file_name(const CString& name, CString* why) {
    const std::string n = name.GetString();
    auto refuse = [&](const char* text) {
        if (why)
            *why = format_cstring("'%s': %s", n.c_str(), text);
        return false;
    };
    if (n.empty())
        return refuse("no file name");
    if (n == "." || n == "..")
        return refuse("not a file name");
    for (unsigned char c : n)
        if (c < 0x20 || c == 0x7f)
            return refuse("control characters are not allowed in shape file names");
    if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos ||
        n.find(':') != std::string::npos)
        return refuse("shape files are named without a folder");
    return true;
}

// "D201" gives 201, while "D12.gbr" is no D code and goes on to be judged as a file name. `number`
// is written only on success.
bool is_dcode_text(const CString& text, int* number = nullptr) {
    const char* s = text.GetString();
    if (s[0] != 'D' && s[0] != 'd')
        return false;
    if (!std::isdigit(static_cast<unsigned char>(s[1])))
        return false;
    long n = 0;
    for (const char* p = s + 1; *p; ++p) {
        // The limit is tested before the next digit is added, so n stays at or below 10000009 and
        // can't overflow a 32-bit long.
        if (!std::isdigit(static_cast<unsigned char>(*p)) || n > 1000000)
            return false;
        n = n * 10 + (*p - '0');
    }
    if (number)
        *number = int(n);
    return true;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        if (line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A whole integer at the start of the text (after blanks); the rest after it.
bool take_int(const char*& p, long& out) {
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise be
    // taken for a bad number. The int32 range is checked too because long may be wider.
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno != 0 || v > INT32_MAX || v < INT32_MIN)
        return false;
    out = v;
    p = end;
    return true;
}

// Up to three characters of the next word.
CString take_word3(const char*& p) {
    while (*p == ' ' || *p == '\t')
        ++p;
    std::string w;
    while (*p && *p != ' ' && *p != '\t' && w.size() < 3)
        w += *p++;
    // The rest of a longer word is skipped so that the next read starts after it: "1234 5" gives
    // "123" and leaves " 5".
    while (*p && *p != ' ' && *p != '\t')
        ++p;
    return CString(w.c_str());
}

} // namespace

int add_library_entry() {
    g_shape_library.push_back(BLOB_MAP{});
    return int(g_shape_library.size()) - 1;
}

bool append_library_entry(const BLOB_MAP& entry) {
    g_shape_library.push_back(entry);
    return true;
}

bool remove_library_entry(int index) {
    if (index < 0 || size_t(index) >= g_shape_library.size())
        return false;
    g_shape_library.erase(g_shape_library.begin() + index);
    return true;
}

int for_each_active_library_entry(const std::function<void(BLOB_MAP&)>& function) {
    int n = 0;
    // Entries are passed by reference, so the function may change them in place, but it must not
    // add or remove entries: that would invalidate the running loop.
    for (BLOB_MAP& entry : g_shape_library)
        if (entry.active) {
            ++n;
            function(entry);
        }
    return n;
}

DTOF_PARAMS dtof_params() {
    namespace f = settings_field;
    DTOF_PARAMS p;
    p.options = g_app_settings.get(f::dtof_options);
    p.action = g_app_settings.get(f::dtof_old_shapes_action);
    // A stored action outside the four known ones is read as Delete, and below a negative
    // tolerance as 0, so a bad settings value doesn't reach the callers.
    if (p.action > k_old_highlight)
        p.action = k_old_delete;
    p.tolerance = std::max<int32_t>(0, g_app_settings.get(f::dtof_size_tolerance));
    // The start D code lives in drawn_pads_start_dcode, a field declared outside single_shape.h,
    // so a change made here is seen by other readers of that field.
    p.pad_dcode = g_app_settings.get(f::drawn_pads_start_dcode);
    p.pad_dcode_choice = g_dtof_runtime.pad_dcode_choice;
    p.save_milestone = g_dtof_runtime.save_milestone;
    p.transfer_layer = g_dtof_runtime.transfer_layer;
    p.layer_text = g_dtof_runtime.layer_text;
    return p;
}

void set_dtof_params(const DTOF_PARAMS& p) {
    namespace f = settings_field;
    g_app_settings.set(f::dtof_options, p.options);
    g_app_settings.set(f::dtof_old_shapes_action, uint8_t(p.action <= 3 ? p.action : 0));
    g_app_settings.set(f::dtof_size_tolerance, std::max<int32_t>(0, p.tolerance));
    g_app_settings.set(f::drawn_pads_start_dcode, p.pad_dcode);
    g_dtof_runtime.pad_dcode_choice = p.pad_dcode_choice ? 1 : 0;
    g_dtof_runtime.save_milestone = p.save_milestone ? 1 : 0;
    g_dtof_runtime.transfer_layer = p.transfer_layer;
    g_dtof_runtime.layer_text = p.layer_text;
}

int parse_layer_text(const char* text) {
    if (!text || !*text)
        return 0;
    // Both "All" and a text without a leading number, such as "x", give 0; a caller that must tell
    // them apart has to look at the first letter, as parse_drawn_pads_parameters() does.
    if (std::toupper(static_cast<unsigned char>(text[0])) == 'A')
        return 0;
    int n = 0;
    for (const char* p = text; std::isdigit(static_cast<unsigned char>(*p)) && n < 100000; ++p)
        n = n * 10 + (*p - '0');
    return n;
}

CString shape_file_folder() {
    std::string folder = std::string(settings_folder().GetString()) + "/shapes";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    return CString(folder.c_str());
}

bool shape_file_path(const CString& name, bool chosen, CString& path, CString* why) {
    const char* n = name.GetString();
    if (chosen && n[0] == '/') {
        path = name;
        return true;
    }
    if (!plain_file_name(name, why))
        return false;
    path = shape_file_folder() + "/" + name;
    return true;
}

bool library_text_ok(const CString& text) {
    if (text.IsEmpty() || text.GetString()[0] == '?')
        return true;
    int number = 0;
    // D1 to D3 are Gerber's operation codes, not apertures, so numbers start at 4. A D code out of
    // range is refused here and is not tried as a file name.
    if (is_dcode_text(text, &number))
        return number >= 4 && number <= 99999;
    return plain_file_name(text, nullptr);
}

std::string drawn_pads_parameters_text() {
    const DTOF_PARAMS p = dtof_params();
    std::string text = std::string(k_header_prefix) + "3\r\n";
    // Entries with an empty old shape are left out of both the count and the lines. The two loops
    // must agree, because the reader takes exactly the counted number of lines and refuses one
    // that starts with a comma.
    int n = 0;
    for (const BLOB_MAP& e : g_shape_library)
        n += e.old_shape.IsEmpty() ? 0 : 1;
    text += format_cstring("%d\r\n", n).GetString();
    // `active` and `count` are not written, so entries read back are active with a count of 0.
    for (const BLOB_MAP& e : g_shape_library)
        if (!e.old_shape.IsEmpty())
            text += format_cstring("%s,%s \r\n", e.old_shape.GetString(), e.new_shape.GetString())
                        .GetString();
    CString first = g_selection_state.all_layers()
                        ? CString("All")
                        : format_cstring("%d", int(g_selection_state.layer));
    // Options 0x40, Delete, transfer layer 1 and tolerance 0 with all layers picked give "64 0 1
    // All", then "0 All", then "]". The tolerance goes out in database units, as version 3
    // expects.
    text += format_cstring("%d %d %d %s\r\n%d %s\r\n]\r\n", int(p.options), int(p.action),
                           int(p.transfer_layer),
                           p.layer_text.IsEmpty() ? "All" : p.layer_text.GetString(),
                           int(p.tolerance), first.GetString())
                .GetString();
    return text;
}

bool parse_drawn_pads_parameters(const std::string& text, DRAWN_PADS_FILE& out) {
    out = DRAWN_PADS_FILE{};
    // Starting from the current parameters keeps those the file doesn't hold: the pad D code, its
    // choice and the milestone flag.
    out.params = dtof_params();
    // A null character would end the C-string reads below in the middle of a line, so such a text
    // is refused before it is split.
    if (text.size() > k_max_parameters_bytes || text.find('\0') != std::string::npos)
        return false;
    const std::vector<std::string> lines = split_lines(text);
    size_t at = 0;
    auto next_line = [&](std::string& line) {
        // Blank lines between the records are skipped as the line reader does.
        while (at < lines.size()) {
            line = lines[at++];
            if (line.find_first_not_of(" \t") != std::string::npos)
                return true;
        }
        return false;
    };
    std::string line;
    if (!next_line(line) || line.compare(0, std::strlen(k_header_prefix), k_header_prefix) != 0)
        return false;
    {
        const char* p = line.c_str() + std::strlen(k_header_prefix);
        long version = 0;
        if (!take_int(p, version) || version < 1 || version > 1000)
            return false;
        out.version = int(version);
    }
    long count = 0;
    {
        if (!next_line(line))
            return false;
        const char* p = line.c_str();
        if (!take_int(p, count) || count < 0 || count > k_max_library_entries)
            return false;
    }
    for (long i = 0; i < count; ++i) {
        if (!next_line(line))
            return false;
        // The first comma parts the two texts. An old shape that is missing or over 200 characters
        // refuses the file, whereas a longer new shape is cut.
        const size_t comma = line.find(',');
        if (comma == std::string::npos || comma == 0 || comma > 200)
            return false;
        std::string rest = line.substr(comma + 1);
        if (rest.size() > 200)
            rest.resize(200);
        BLOB_MAP entry;
        entry.old_shape = clean_library_text(line.substr(0, comma));
        entry.new_shape = clean_library_text(rest);
        // Names that would reach outside the shape-file folder are refused.
        if (!library_text_ok(entry.old_shape) || !library_text_ok(entry.new_shape))
            return false;
        out.library.push_back(entry);
    }
    if (!next_line(line))
        return false;
    {
        const char* p = line.c_str();
        long options = 0, action = 0, transfer = 0;
        if (!take_int(p, options) || !take_int(p, action) || !take_int(p, transfer))
            return false;
        // Out-of-range numbers fall back instead of refusing the file: options 300 become 0,
        // action 7 becomes Delete, transfer layer 0 becomes 1.
        out.params.options = options >= 0 && options <= 255 ? uint8_t(options) : 0;
        out.params.action = action >= 0 && action <= 3 ? uint8_t(action) : 0;
        out.params.transfer_layer = transfer >= 1 && transfer <= 255 ? int32_t(transfer) : 1;
        const CString word = take_word3(p);
        out.params.layer_text = word.IsEmpty() ? CString("All") : word;
    }
    if (!next_line(line))
        return false;
    {
        const char* p = line.c_str();
        // From version 3 on the tolerance is a whole number of database units; before that it is a
        // decimal in the user unit in force while reading.
        if (out.version >= 3) {
            long tolerance = 0;
            if (!take_int(p, tolerance) || tolerance < 0 || tolerance > 1000000000)
                return false;
            out.params.tolerance = int32_t(tolerance);
        } else {
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            // strtod also takes "inf" and "nan", and a NaN would pass both range comparisons
            // below.
            if (end == p || !std::isfinite(v))
                return false;
            const double db = v * db_units_per(current_user_unit());
            if (db < 0 || db > 1e9)
                return false;
            out.params.tolerance = int32_t(std::lround(db));
            p = end;
        }
        if (out.version >= 2) {
            const CString word = take_word3(p);
            out.has_first_layer = true;
            // 0 stands for all layers and -1 for a missing or unreadable word. parse_layer_text()
            // returns 0 for both "All" and "xyz", so the first letter decides.
            out.first_layer = word.IsEmpty() ? -1 : parse_layer_text(word.GetString());
            if (!word.IsEmpty() && out.first_layer == 0 &&
                std::toupper(static_cast<unsigned char>(word.GetString()[0])) != 'A')
                out.first_layer = -1;
        }
    }
    return true;
}

bool save_drawn_pads_parameters(const char* path) {
    const std::string text = drawn_pads_parameters_text();
    if (!open_text_stream(path, "wb", 0, false)) {
        show_error("Can't write file \"%s\".", path);
        return false;
    }
    text_stream_write(text.data(), text.size());
    if (!close_text_stream()) {
        show_error("Can't write file \"%s\".", path);
        return false;
    }
    show_status("%s environment %s '%s'", "Drawn Pads", "saved to", path);
    return true;
}

bool restore_drawn_pads_parameters(const char* path) {
    std::string text;
    if (!read_limited_input_file(path, k_max_parameters_bytes, "parameters file", text))
        return false;
    DRAWN_PADS_FILE file;
    if (!parse_drawn_pads_parameters(text, file)) {
        // The library and the parameters stay as they were.
        report_error(33, path);
        return false;
    }
    // Nothing global is touched until the whole file has parsed; the swap then leaves the old
    // library in `file`, which frees it on return.
    g_shape_library.swap(file.library);
    set_dtof_params(file.params);
    // Version 1 files carry no first layer and leave the layer choice alone. An unusable layer
    // only beeps, with library and parameters already loaded.
    if (file.has_first_layer) {
        if (file.first_layer == 0)
            g_selection_state.set_layer_scope(true);
        else if (file.first_layer >= 1 && file.first_layer <= 255) {
            g_selection_state.set_layer_scope(false);
            g_selection_state.set_current_layer(file.first_layer, false);
        } else
            sound_beep();
    }
    show_status("%s environment %s '%s'", "Drawn Pads", "loaded from", path);
    return true;
}
