/*
 * Carries a scheme of 17 colours and a layer-to-colour map between the factory tables, the saved
 * settings, the live display globals and a text file. The constructor fills a scheme from the
 * source its preset names, and apply writes it to the settings or to the globals. save and load
 * share one text layout, so a change to file_text needs the same change in load. Layers count from
 * 1, which leaves layer_map[0] free to carry the outcome of a load: k_load_failed until a file has
 * been read through, then 0.
 */
#include "layers_dcodes/COLOR_SCHEME.h"

#include "database/LYDESC.h"
#include "database/layer_palette.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "platform/AtomicOutputFile.h"
#include "view/LayerPipeline.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The factory palette as 0x00BBGGRR words (entry 1 is red 0, green 0, blue 143).
constexpr uint32_t k_factory[17] = {0x000000, 0x8F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F,
                                    0x007F7F, 0x5F5F5F, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFF3F3F, 0x303030};

// Layer L gets entry L modulo 8 of this pattern.
constexpr uint8_t k_factory_layer_pattern[8] = {14, 10, 12, 9, 2, 4, 1, 8};

// Ample for a written file: its 273 short lines come to less than 3 KB.
constexpr size_t k_max_file_bytes = 1 << 20;

// Splits a text into its lines without blank ones, each with its line number in the file.
struct NUMBERED_LINE {
    int number;
    std::string text;
};

std::vector<NUMBERED_LINE> significant_lines(const std::string& text) {
    std::vector<NUMBERED_LINE> lines;
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        at = end + 1;
        ++number;
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        lines.push_back({number, line});
    }
    return lines;
}

} // namespace

// The map has entries for types 0 to 254 only.
void reset_type_colours_to_factory() {
    std::array<uint8_t, 255> map;
    for (int type = 0; type < 255; ++type)
        map[static_cast<size_t>(type)] = factory_type_colour(type);
    g_app_settings.set(settings_field::default_layer_colours, map);
}

// An index outside 0 to 16 gives 0, which is also the black of entry 0, so the result does not
// tell the two apart.
uint32_t factory_colour(int index) {
    return index >= 0 && index <= 16 ? k_factory[index] : 0;
}

uint8_t factory_type_colour(int type) {
    switch (type) {
    case 0:
        return 2;
    case 1:
    case 2:
    case 3:
    case 4:
    case 135:
    case 136:
        return 12;
    case 5:
        return 10;
    case 6:
        return 15;
    case 7:
    case 8:
    case 148:
        return 14;
    case 34:
    case 139:
        return 4;
    case 146:
    case 147:
        return 8;
    case 149:
        return 13;
    case 150:
    case 151:
        return 1;
    default:
        break;
    }
    // The switch has already taken the single types, so these ranges cover only what it left.
    // Types 33, 35, 137, 138, 140 to 145 and those from 152 up fall through to 3.
    if ((type >= 9 && type <= 32) || (type >= 36 && type <= 134))
        return 7;
    return 3;
}

// The palette-only presets fill the 17 colours and assign no entry for layers 1 to 255; an unknown
// preset assigns neither. Entry 0 is cleared in every case.
COLOR_SCHEME::COLOR_SCHEME(int preset) {
    switch (preset) {
    case BUILT_IN:
    case BUILT_IN_PALETTE:
        for (int i = 0; i < 17; ++i)
            colours[i] = k_factory[i];
        // Layer 1 gets entry 10 (green), and layer 8 wraps to the pattern's first value, 14
        // (yellow).
        if (preset == BUILT_IN)
            for (int l = 1; l <= 255; ++l)
                layer_map[l] = k_factory_layer_pattern[l % 8];
        break;
    case DEFAULT:
    case DEFAULT_PALETTE_ONLY: {
        // Until apply has stored a default palette and set its `saved` mark, the factory colours
        // stand in for it.
        const DEFAULT_PALETTE saved = g_app_settings.get(settings_field::default_palette);
        for (int i = 0; i < 17; ++i)
            colours[i] = saved.saved ? saved.colours[i] : k_factory[i];
        if (preset == DEFAULT) {
            const auto indexes = g_app_settings.get(settings_field::layer_colours);
            for (int l = 1; l <= 255; ++l)
                layer_map[l] = indexes[static_cast<size_t>(l)];
        }
        break;
    }
    case CURRENT:
    case CURRENT_PALETTE:
        // The live palette holds 16 colours; the seventeenth, for unselected items, is a global of
        // its own.
        for (int i = 0; i < 16; ++i)
            colours[i] = g_layer_palette[i];
        colours[16] = g_unselected_gray;
        if (preset == CURRENT)
            for (int l = 1; l <= 255; ++l)
                layer_map[l] = static_cast<uint8_t>(LAYER_DESCRIPTORS[l].colour);
        break;
    default:
        break;
    }
    layer_map[0] = 0;
}

// True means that live colours changed. False is no failure: storing to the settings returns it
// too, as does a live scheme that was already in force.
bool COLOR_SCHEME::apply(int part) const {
    if (part == APPLY_DEFAULT || part == APPLY_DEFAULT_PALETTE) {
        DEFAULT_PALETTE saved{};
        for (int i = 0; i < 17; ++i)
            saved.colours[i] = colours[i];
        saved.saved = 1;
        g_app_settings.set(settings_field::default_palette, saved);
        if (part == APPLY_DEFAULT) {
            auto indexes = g_app_settings.get(settings_field::layer_colours);
            // Entry 0 is no layer's: it keeps what the settings hold there.
            for (int l = 1; l <= 255; ++l)
                indexes[static_cast<size_t>(l)] = layer_map[l];
            g_app_settings.set(settings_field::layer_colours, indexes);
        }
        return false;
    }
    if (part != APPLY_CURRENT && part != APPLY_CURRENT_PALETTE)
        return false;
    bool changed = false;
    if (part == APPLY_CURRENT)
        for (int l = 1; l <= 255; ++l)
            if (LAYER_DESCRIPTORS[l].colour != static_cast<int8_t>(layer_map[l])) {
                LAYER_DESCRIPTORS[l].colour = static_cast<int8_t>(layer_map[l]);
                changed = true;
            }
    bool palette = g_unselected_gray != colours[16];
    for (int i = 0; i < 16; ++i)
        palette = palette || g_layer_palette[i] != colours[i];
    if (palette) {
        for (int i = 0; i < 16; ++i)
            g_layer_palette[i] = colours[i];
        g_unselected_gray = colours[16];
    }
    return changed || palette;
}

// Entry 0 of the map is left out, so the outcome mark of a load does not make two schemes differ.
bool COLOR_SCHEME::same_as(const COLOR_SCHEME& other, bool layers) const {
    for (int i = 0; i < 17; ++i)
        if (colours[i] != other.colours[i])
            return false;
    if (layers)
        for (int l = 1; l <= 255; ++l)
            if (layer_map[l] != other.layer_map[l])
                return false;
    return true;
}

// The word keeps red in its low byte, and the line puts red first: factory entry 1, 0x8F0000,
// becomes "01: 0x00  0x00  0x8F".
CString COLOR_SCHEME::rgb_line(int index) const {
    CString line;
    if (index < 0 || index > 16)
        return line;
    const uint32_t c = colours[index];
    line.Format("%02d: 0x%02X  0x%02X  0x%02X", index, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return line;
}

CString COLOR_SCHEME::file_text() const {
    CString text = "Korvath default colors V1\n";
    for (int i = 0; i < 17; ++i) {
        text += rgb_line(i);
        text += "\n";
    }
    for (int l = 1; l <= 255; ++l)
        text.AppendFormat("%d: %d\n", l, layer_map[l]);
    return text;
}

bool COLOR_SCHEME::save(const char* path) const {
    const CString text = file_text();
    if (!write_file_atomically(path, text.GetString(), static_cast<size_t>(text.GetLength()))) {
        report_file_write_error(path);
        return false;
    }
    return true;
}

// The file is read into a separate scheme that starts from the live colours. A failure thus leaves
// this scheme's colours and layers 1 to 255 as they were, with only entry 0 marked, and entries
// that a short file lacks take their live values.
void COLOR_SCHEME::load(const char* path) {
    COLOR_SCHEME read(CURRENT);
    layer_map[0] = k_load_failed;
    std::string text;
    if (!read_limited_input_file(path, k_max_file_bytes, "colors setup file", text))
        return;
    const std::vector<NUMBERED_LINE> lines = significant_lines(text);
    size_t next = 0;
    const char* error = nullptr;
    // `error` may point into this string's buffer, so it has to outlive the lambda that fills it.
    CString detail;
    // Each step reads one line; the end of the file ends the reading successfully.
    const auto fail = [&](const char* why) {
        error = why;
        return false;
    };
    const auto read_all = [&]() {
        if (next == lines.size())
            return fail("Expecting version signature");
        // The number after the V must be there, but its value selects nothing.
        int version = 0;
        if (std::sscanf(lines[next].text.c_str(), "Korvath default colors V%d", &version) != 1)
            return fail("Expecting version signature");
        ++next;
        for (int i = 0; i < 17; ++i, ++next) {
            // A file with the signature and five colours succeeds: entries 0 to 4 come from the
            // file, the rest stay live.
            if (next == lines.size())
                return true;
            int entry = -1;
            unsigned r = 0, g = 0, b = 0;
            // The entry number must match its position, so a missing, repeated or swapped line is
            // refused rather than shifting the colours after it.
            if (std::sscanf(lines[next].text.c_str(), "%d: 0x%X  0x%X  0x%X", &entry, &r, &g, &b) !=
                    4 ||
                entry != i)
                return fail("Incorrect RGB syntax");
            // Only the low byte of each part counts: 0x1FF is taken as 0xFF.
            read.colours[i] = (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
        }
        for (int l = 1; l <= 255; ++l, ++next) {
            if (next == lines.size())
                return true;
            int layer = -1, index = -1;
            if (std::sscanf(lines[next].text.c_str(), "%d: %d", &layer, &index) != 2 || layer != l)
                return fail("Incorrect layer mapping");
            // Layers may use the 16 palette entries only; 16, the unselected colour, is refused
            // although the scheme holds it.
            if (index < 0 || index >= 16) {
                detail.Format("Color index must be smaller than %d", 16);
                error = detail.GetString();
                return false;
            }
            read.layer_map[l] = static_cast<uint8_t>(index);
        }
        return true;
    };
    if (!read_all()) {
        const bool at_line = next < lines.size();
        report_error(187, path, error,
                     at_line ? lines[next].number : static_cast<int>(lines.size()) + 1,
                     at_line ? lines[next].text.c_str() : "");
        return;
    }
    *this = read;
    layer_map[0] = 0;
}
