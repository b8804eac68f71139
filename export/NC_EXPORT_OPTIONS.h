#pragma once
// The options of the NC writers (drill and rout programs in Excellon, Wessel, Sieb & Meyer and
// Tyco SmartRouter, and XNC): the export data format, the per-language options and the rout
// options. They live in the option record (APP_SETTINGS, saved with the settings file, offsets
// 3648 to 3695); nc_export_options() reads them when an export starts and the option pages
// store them with set_nc_export_options(). The export character coding is the one of the Gerber
// export (settings_field::export_character_coding). Also the texts of the automation properties
// DrillExportFormat and ExportRoutOptions. User-interface thread only.

#include "database/NC_FORMAT.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/values_with_units.h"
#include "platform/CString.h"

#include <cstdint>

// NC flag bits of the export NC_FORMAT.
enum : uint8_t {
    NC_TOOL_PARAMETERS = 0x01, // header and trailer with the tool table
    NC_BOTH_XY = 0x02,         // both coordinates in every block
    NC_ALL_DIGITS = 0x04,
    NC_DECIMAL_POINT = 0x08,
    NC_SR_CODES = 0x10,         // step-and-repeat blocks with the language's codes
    NC_TIME_STAMP = 0x20,       // Sieb & Meyer time-stamp header
    NC_INCH_METRIC_LINE = 0x40, // Excellon
    NC_SR_AS_OFFSETS = 0x80,    // step-and-repeat as repeated offsets (else "R" repeat counts)
};

// Languages of NC_FORMAT::language.
enum : uint8_t {
    NC_EXCELLON = 0,
    NC_WESSEL = 1,
    NC_SIEB_MEYER = 2,
    NC_TYCO = 3,
};

// NC_ROUT_OPTIONS bits.
enum : uint8_t {
    ROUT_G40 = 0x01, // compensated paths in their displaced location with G40
    ROUT_ARCS_TO_CHORDS = 0x02,
    ROUT_RELOCATE_PLUNGE = 0x04,
    ROUT_WHOLE_ARCS = 0x08,      // arcs not limited to quadrants
    ROUT_ALL_G = 0x10,           // a G code in every block
    ROUT_SMALL_ARCS_ONLY = 0x20, // chords only for arcs below the tool radius
};

// Parameter flag bits.
enum : uint8_t {
    NC_PARAM_TOOL_TABLE = 0x02, // tool parameters in the tool table
    NC_PARAM_TABLE_FEED = 0x04, // table feed (F) in rout output
};

struct NC_EXPORT_OPTIONS {
    NC_FORMAT format{NC_EXCELLON, 0x61, 0x02, 2, 4};
    uint8_t zero_set = 0; // Excellon "G93" / Sieb & Meyer "M49,FA" with the cursor origin
    uint8_t g90_m71 = 1;  // Excellon unit and position-mode lines after the header
    int32_t top_m = 0;    // Sieb & Meyer M code after the header (0 none)
    int32_t bottom_m = 0; // Sieb & Meyer M code before the tool table (0 none)
    uint8_t parameter_flags = 0;
    uint8_t format1 = 0;         // Excellon Format 1 codes (else Format 2)
    int32_t sieb_meyer_code = 0; // set by the Sieb & Meyer header of the file being written
    uint8_t omit_mn = 0;         // Excellon: no digit pattern on the INCH/METRIC line
    uint8_t negative_rout_diameters = 0;
    uint8_t integer_feed = 0;
    uint8_t g11_mode = 0; // Sieb & Meyer: 0 omitted, 1 all paths, 2 only the last path
    uint8_t m16_mode = 0; // Excellon: 0 omitted (M17), 1 all paths, 2 only the last path
    uint8_t rout_options = 0;
    VALUE_WITH_UNITS sagitta{2.0, 1}; // 2 mil
    uint8_t character_coding = 0;     // 0 ASCII, 1 EBCDIC, 2 EIA RS-244
};

namespace settings_field {
inline constexpr Setting<NC_FORMAT> nc_export_format{3648};
inline constexpr Setting<uint8_t> nc_zero_set{3653};
inline constexpr Setting<uint8_t> nc_g90_m71{3654};
inline constexpr Setting<uint8_t> nc_parameter_flags{3655};
inline constexpr Setting<int32_t> nc_top_m{3656};
inline constexpr Setting<int32_t> nc_bottom_m{3660};
inline constexpr Setting<uint8_t> nc_format1{3664};
inline constexpr Setting<uint8_t> nc_omit_mn{3665};
inline constexpr Setting<uint8_t> nc_negative_rout_diameters{3666};
inline constexpr Setting<uint8_t> nc_integer_feed{3667};
inline constexpr Setting<uint8_t> nc_g11_mode{3668};
inline constexpr Setting<uint8_t> nc_m16_mode{3669};
inline constexpr Setting<uint8_t> nc_rout_options{3670};
inline constexpr Setting<int32_t> nc_sieb_meyer_code{3672};
inline constexpr Setting<VALUE_WITH_UNITS> nc_rout_sagitta{3680};
} // namespace settings_field

NC_EXPORT_OPTIONS nc_export_options();
void set_nc_export_options(const NC_EXPORT_OPTIONS& options);

// "Excellon", "Wessel", "Sieb & Meyer", "Tyco SmartRouter"; "?" for another number.
const char* nc_export_language_name(int language);

// DrillExportFormat get: "Left=2, Right=4, Absolute, English, ASCII, Trailing, Excellon".
CString drill_export_format_text();
// DrillExportFormat set: the words of the text (see drill_format_from_text); false with the
// reason in `error` (nothing changed) when a word is refused.
bool set_drill_export_format(const char* text, CString* error);
// ExportRoutOptions get and set: the words "G40" and "AllG" for the rout option bits 0 and 4.
CString export_rout_options_text();
bool set_export_rout_options(const char* text, CString* error);
