/*
 * Saves and loads two small text files: the names of the layers, and the default colour of each
 * layer type. Saving builds the whole text first and then writes it in one call. Loading reads the
 * text, checks all of its lines into a list of pairs and only then applies them, so one bad line
 * leaves names and colours untouched. Names live in the layer descriptors, colours in the
 * application settings. Entries a file doesn't mention keep their present value, and of duplicate
 * entries the last one wins.
 */
#include "layers_dcodes/layer_files.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_types.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_data_ops.h"
#include "platform/AtomicOutputFile.h"

#include <cstdlib>
#include <sstream>

namespace {

// Both files are a few kilobytes; anything far larger is no such file.
constexpr size_t k_max_file_bytes = 1 << 20;

// The text's lines, trimmed, blank ones left out.
std::vector<CString> trimmed_lines(const std::string& text) {
    std::vector<CString> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        CString trimmed(line.c_str());
        // Trimming also takes off the carriage return that getline leaves on lines ending in CR
        // LF.
        trimmed.Trim();
        if (!trimmed.IsEmpty())
            lines.push_back(trimmed);
    }
    return lines;
}

// The checked entries of a file: false when it cannot be read (reported); a bad line throws
// with its text before anything is applied.
template <class ENTRY>
bool read_checked(const char* path, const char* what,
                  bool (*parse)(const std::string&, std::vector<ENTRY>&, CString&),
                  std::vector<ENTRY>& entries) {
    std::string text;
    if (!read_limited_input_file(path, k_max_file_bytes, what, text))
        return false;
    CString error;
    if (!parse(text, entries, error))
        throw_error("%s", error.GetString());
    return true;
}

// A failed write is reported here, so callers just return false without a message of their own.
bool write_text(const char* path, const CString& text) {
    if (!write_file_atomically(path, text.GetString(), static_cast<size_t>(text.GetLength()))) {
        report_file_write_error(path);
        return false;
    }
    return true;
}

} // namespace

// Unnamed layers get no line, so loading the text later doesn't clear a name given in the
// meantime.
CString layer_names_file_text() {
    CString text;
    for (int l = 1; l <= 255; ++l) {
        const CString& name = LAYER_DESCRIPTORS[l].name;
        if (name.IsEmpty())
            continue;
        CString line;
        line.Format("%d) %s\n", l, name.GetString());
        text += line;
    }
    return text;
}

bool save_layer_names_file(const char* path) {
    if (!write_text(path, layer_names_file_text()))
        return false;
    show_info("Layer names saved to %s", path);
    return true;
}

bool parse_layer_names(const std::string& text, std::vector<std::pair<int, CString>>& names,
                       CString& error) {
    names.clear();
    for (const CString& line : trimmed_lines(text)) {
        // atoi stops at the bracket: "12) Top (outer)" gives layer 12 with the bracket at index 2.
        // Only the first bracket separates, so the name keeps its own and becomes "Top (outer)".
        const int layer = std::atoi(line.GetString());
        const int bracket = line.Find(')');
        CString name = bracket > 0 ? line.Mid(bracket + 1) : CString();
        name.Trim();
        if (layer < 1 || layer > 255 || bracket <= 0 || name.IsEmpty()) {
            error.Format("%s is not a valid line", line.GetString());
            names.clear();
            return false;
        }
        names.emplace_back(layer, name);
    }
    return true;
}

bool load_layer_names_file(const char* path) {
    std::vector<std::pair<int, CString>> names;
    if (!read_checked(path, "layer names file", parse_layer_names, names))
        return false;
    // rename_layer answers whether the layer changed, so rows whose name is already right are not
    // redrawn.
    for (const auto& [layer, name] : names)
        if (rename_layer(layer, name.GetString()))
            refresh_layer_row(layer);
    refresh_highest_layers(3);
    g_db_services.mark_data_changed();
    show_info("Layer names loaded from %s", path);
    return true;
}

// Writer and parser share this table, so saved names are recognised on loading. Its order is the
// order of the saved lines, and its codes index the colour map.
const std::vector<std::pair<std::string, int>>& type_map_names() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"BoardOutline", k_lt_bol},     {"ComponentLower", k_lt_cml},
        {"ComponentUpper", k_lt_cmu},   {"CopperLower", k_lt_cpl},
        {"CopperUpper", k_lt_cpu},      {"Drill", k_lt_dri},
        {"PowerGround", k_lt_p01},      {"Rout", k_lt_rou},
        {"Signal", k_lt_sig},           {"SilkscreenLower", k_lt_skl},
        {"SilkscreenUpper", k_lt_sku},  {"SoldermaskLower", k_lt_msl},
        {"SoldermaskUpper", k_lt_msu},  {"SolderpasteLower", k_lt_spl},
        {"SolderpasteUpper", k_lt_spu}, {"Via", k_lt_via},
    };
    return names;
}

CString type_map_file_text() {
    const auto map = g_app_settings.get(settings_field::default_layer_colours);
    CString text;
    for (const auto& [name, type] : type_map_names()) {
        CString line;
        // The line break goes before every entry but the first, so the text ends without one.
        line.Format("%s%s=%d", text.IsEmpty() ? "" : "\n", name.c_str(),
                    int(map[static_cast<size_t>(type)]));
        text += line;
    }
    return text;
}

bool save_type_map_file(const char* path) {
    if (!write_text(path, type_map_file_text()))
        return false;
    show_info("Saved to \"%s\"", path);
    return true;
}

bool parse_type_map(const std::string& text, std::vector<std::pair<int, int>>& entries,
                    CString& error) {
    entries.clear();
    for (const CString& line : trimmed_lines(text)) {
        const int equals = line.Find('=');
        CString key = equals >= 0 ? line.Left(equals) : line;
        key.TrimRight();
        // A line without an equals sign gets colour 0, which the range check below rejects. "Drill
        // = 7" gives the key "Drill" and colour 7.
        const int colour = equals >= 0 ? std::atoi(line.Mid(equals + 1).GetString()) : 0;
        int type = -1;
        // The comparison is case-sensitive; an unknown name leaves type at -1.
        for (const auto& [name, code] : type_map_names())
            if (name == key.GetString())
                type = code;
        if (type < 0 || colour < 1 || colour > 15) {
            error.Format("Invalid line: %s", line.GetString());
            entries.clear();
            return false;
        }
        entries.emplace_back(type, colour);
    }
    return true;
}

bool load_type_map_file(const char* path) {
    std::vector<std::pair<int, int>> entries;
    if (!read_checked(path, "layer type map file", parse_type_map, entries))
        return false;
    // Works on a copy of the whole map, so types absent from the file keep their colour when it is
    // stored back.
    auto map = g_app_settings.get(settings_field::default_layer_colours);
    for (const auto& [type, colour] : entries)
        map[static_cast<size_t>(type)] = static_cast<uint8_t>(colour);
    g_app_settings.set(settings_field::default_layer_colours, map);
    // The notification is optional and comes after the settings are stored, so a listener finds
    // the new colours.
    if (g_db_services.notify_data_changed)
        g_db_services.notify_data_changed();
    show_info("Restored from \"%s\"", path);
    return true;
}
