#pragma once
// The import options of the settings file: the Gerber, drill and HPGL reader settings that the
// option sheets edit, and the options of the other imports (DXF, GDS-TXT, netlists, bitmaps,
// ODB++). Their handles sit in the option record (APP_SETTINGS) at 3360 to 3423.
//
// The Gerber and drill settings live in the readers' own records while the program runs
// (g_gerber_import_settings, g_nc_drill_settings, g_nc_import_options): a settings load copies
// them out of the record (apply_import_settings, values outside their range take the default),
// a save copies them in (keep_import_settings). The option sheets edit the record's fields
// between a keep and an apply, so that a page stores exactly one field or bit. The options of
// the other imports are read from the record itself. User-interface thread only.

#include "foundation/APP_SETTINGS.h"

#include <array>
#include <cstdint>

namespace settings_field {
// Gerber import: the Data Format page's three bytes (flags, integer digits, decimal digits).
inline constexpr Setting<std::array<uint8_t, 3>> gerber_import_format{3360};
inline constexpr Setting<uint8_t> gerber_text_code{3363}; // 0 ASCII, 1 EBCDIC, 2 EIA
// bit 0 D03 modal, 1 D04-D09 allowed, 2 isolated D01 draws, 5 keep all flashes, 6 move centre.
inline constexpr Setting<uint8_t> gerber_interpretation_flags{3364};
inline constexpr Setting<uint8_t> gerber_zero_length_draws{3365}; // 0 pads, 1 ask, 2 ignore
inline constexpr Setting<uint8_t> gerber_end_of_block{3366};      // 0 "*" or "$", 1 CR/LF, 2 auto
inline constexpr Setting<uint8_t> gerber_assume_d2{3367};         // 1 assume D2, 0 keep last D
inline constexpr Setting<uint32_t> gerber_data_after_m02{3368};   // 0 new layer, 1 same, 2 discard
inline constexpr Setting<uint8_t> gerber_rs274x_flags{3372};      // bit 0 clockwise, bit 1 LN names
inline constexpr Setting<uint8_t> gerber_rotation_centre{3373};   // 0 each primitive, 1 aperture
inline constexpr Setting<uint8_t> gerber_negative_start{3374};    // 0 LPD, 1 LPC, 2 automatic
// bit 0 same units, 1 Gerber units as the aperture file, 2 ap info inside, 3 correct polygons.
inline constexpr Setting<uint8_t> aperture_import_flags{3375};
inline constexpr Setting<uint8_t> autoload_apertures{3376};
inline constexpr Setting<uint8_t> pick_and_load_flags{3377}; // bit 3 auto-transcode D codes
inline constexpr Setting<uint8_t> map_c_to_n_on_drill{3378};
inline constexpr Setting<uint8_t> gerber_m00{3379}; // 0 end of program, 1 ignore, 2 next tool
// Drill and rout import.
inline constexpr Setting<int32_t> nc_first_new_dcode{3380}; // 10 to 99999
inline constexpr Setting<uint8_t> nc_ignore_zero_set{3384};
inline constexpr Setting<uint8_t> nc_block_delete{3385}; // 0 follow BLKD, 1 read, 2 delete
inline constexpr Setting<uint8_t> nc_m00{3386};          // 0 end, 1 ignore, 2 increment tool
inline constexpr Setting<uint8_t> nc_format2{3387};
inline constexpr Setting<int8_t> nc_language{3388};
inline constexpr Setting<uint8_t> nc_zero_flags{3389};
inline constexpr Setting<std::array<uint8_t, 3>> nc_format{3390};
// The character coding of NC files read (0 ASCII, 1 EBCDIC, 2 EIA).
inline constexpr Setting<uint8_t> nc_import_character_coding{3904};
// HPGL import: first new D code (10 to 99899); bits 0 ignore IP, 1 isotropic, 2 zero-length
// draws make pads, 3 auto-select the text D code, 4 pen apertures, 5 ignore polygon fills.
inline constexpr Setting<int32_t> hpgl_first_new_dcode{3396};
inline constexpr Setting<uint8_t> hpgl_flags{3400};
// DXF (the scale text is scale_text_offset), GDS-TXT, netlist, bitmap and ODB++ imports.
inline constexpr Setting<uint8_t> dxf_override_units{3401};
inline constexpr Setting<uint8_t> dxf_sketch_polylines{3402};
inline constexpr Setting<uint8_t> gds_group_polygons{3403};
inline constexpr Setting<uint8_t> gds_preserve_layer_numbers{3404};
inline constexpr Setting<uint8_t> netlist_options{3405}; // bit 0 add feature, 1 rename N/C
inline constexpr Setting<uint8_t> bitmap_options{3406};  // bit 0 the darker pixels are copper
inline constexpr Setting<uint8_t> odb_legacy_import{3407};
inline constexpr Setting<double> bitmap_white_threshold{3408}; // percent intensity, 0 to 100
} // namespace settings_field

// Copies the reader settings out of the record (a load hook); a stored value outside its range
// takes the default.
void apply_import_settings(const APP_SETTINGS& settings);
// Copies the reader settings into the record (a save hook).
void keep_import_settings(APP_SETTINGS& settings);
// Copies only the NC import data format (language, zero flags, digits, coding) into the record.
struct NC_IMPORT_OPTIONS;
void keep_nc_import_format(APP_SETTINGS& settings, const NC_IMPORT_OPTIONS& options);
// Registers both as the settings file's hooks (once).
void register_import_settings_hooks();
