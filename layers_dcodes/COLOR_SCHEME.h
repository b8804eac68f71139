#pragma once
// A snapshot of the display colours: seventeen colours (0x00BBGGRR: 0 the background, 1 to 15
// the layer colours, 16 the grey of unselected elements) and the colour index of every layer,
// taken from the built-in factory colours or the job's current colours, and applied back to the
// current colours. It also reads and writes the colours setup file:
//
//   Korvath default colors V1
//   00: 0x00  0x00  0x00          (17 lines: entry, red, green, blue)
//   1: 10                         (255 lines: layer, colour index)
//
// A plain value built for one operation. Reading stops at the end of the file wherever it
// comes (what was read is kept); a bad line gives error 187 with the line number and leaves the
// scheme's status byte (layer map entry 0) at 16, and the caller applies nothing then.
// User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "platform/CString.h"

#include <cstdint>

// The default palette of the settings: the seventeen colours and whether they were ever saved
// (a settings file that never saved them takes the built-in palette as its default).
struct DEFAULT_PALETTE {
    uint32_t colours[17];
    uint32_t saved;
};
namespace settings_field {
inline constexpr Setting<DEFAULT_PALETTE> default_palette{3152};
} // namespace settings_field

struct COLOR_SCHEME {
    enum {
        BUILT_IN = 0,
        DEFAULT = 1,
        CURRENT = 2,
        BUILT_IN_PALETTE = 3,
        DEFAULT_PALETTE_ONLY = 4,
        CURRENT_PALETTE = 5
    };
    enum {
        APPLY_DEFAULT = 1,
        APPLY_CURRENT = 2,
        APPLY_DEFAULT_PALETTE = 4,
        APPLY_CURRENT_PALETTE = 5
    };
    static constexpr uint8_t k_load_failed = 16;

    uint32_t colours[17] = {};
    uint8_t layer_map[256] = {};

    // Nothing filled for an unknown preset; presets 3 and 5 fill only the colours.
    explicit COLOR_SCHEME(int preset);

    // Part 1: the layer map becomes the default layer indexes and the colours the default
    // palette; part 4: the colours only (both answer false). Part 2: the layer map into the
    // layers' colour indexes, then part 5: the colours into the display palette and the
    // unselected grey (true when anything changed).
    bool apply(int part) const;
    // Whether the colours (and, with layers, the layer map 1 to 255) equal the other's.
    bool same_as(const COLOR_SCHEME& other, bool layers) const;
    // Reads a colours setup file on top of the current colours; ok() tells the result.
    void load(const char* path);
    bool ok() const { return layer_map[0] == 0; }
    // Writes the scheme as a colours setup file (replacing the file only when written whole).
    bool save(const char* path) const;
    // The scheme as the text of a colours setup file.
    CString file_text() const;
    // "%02d: 0x%02X  0x%02X  0x%02X" of one colour.
    CString rgb_line(int index) const;
};

// The type-to-colour map of the settings takes the factory colour of every type.
void reset_type_colours_to_factory();
// The factory colour index of a layer type.
uint8_t factory_type_colour(int type);
// The factory colour of palette entry 0 to 16.
uint32_t factory_colour(int index);
