#pragma once
// The export options: where each lives in the option record (APP_SETTINGS, saved with the
// settings file), the ones kept only while the program runs, and the writers' settings built
// from them when an export starts. The option pages (export/ui/) edit exactly these fields.
// User-interface thread only (the record and the process-only values are process-wide).

#include "export/GERBER_OUTPUT_FORMAT.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/values_with_units.h"

#include <cstdint>

namespace settings_field {
// File Format page: X2 on; RS-274-D on (RS-274X when both are off).
inline constexpr Setting<uint8_t> gerber_x2{3264};
inline constexpr Setting<uint8_t> gerber_rs274d{3265};
// Fields and Polygons pages: the field flags (FIELD_... of GERBER_OUTPUT_FORMAT.h).
inline constexpr Setting<uint8_t> export_field_flags{3266};
// RS274-X Options page: byte A (bit 0 follow-up LPC, bit 1 warn small, bit 2 warn large, bit 3
// thermal primitive, bit 5 step and repeat codes, bit 6 time stamp header) and byte B (bit 0
// layer name, bit 1 rotated and complex shapes as outline).
inline constexpr Setting<uint8_t> rs274x_options_a{3267};
inline constexpr Setting<uint8_t> rs274x_options_b{3268};
inline constexpr Setting<uint8_t> mda_options{3269};
// Miscellaneous page: bit 0 export duplicate pads.
inline constexpr Setting<uint8_t> export_misc{3270};
inline constexpr Setting<uint8_t> fill_with_traces{3271};
inline constexpr Setting<int32_t> export_fill_dcode{3272};
// Aperture size thresholds of the warn-small and warn-large options, database units.
inline constexpr Setting<int32_t> export_lower_threshold{3276};
inline constexpr Setting<int32_t> export_upper_threshold{3280};
// 0 none, 1 EBCDIC, 2 EIA.
inline constexpr Setting<uint8_t> export_character_coding{3284};
inline constexpr Setting<uint8_t> drill_layers_as_nc{3285};
// DXF: bit 0 all data as polygons, bit 1 polygons as outlines, bit 2 no pads at trace ends,
// bit 3 round pads as CIRCLE, bit 4 chained traces as one polyline.
inline constexpr Setting<uint8_t> dxf_export_flags{3286};
// DPF: units 0 inch, 1 mil, 3 millimetre; bit 0 netlist info, bit 1 force ".dpf".
inline constexpr Setting<int8_t> dpf_units{3287};
inline constexpr Setting<uint8_t> dpf_flags{3288};
// ODB++ options: the panel size and whether N pads are written as holes (else round pads).
inline constexpr Setting<VALUE_WITH_UNITS> odb_panel_width{3584};
inline constexpr Setting<VALUE_WITH_UNITS> odb_panel_height{3600};
inline constexpr Setting<uint8_t> odb_n_pads_as_hole{3632};
// GDS-TXT: the sagitta of the chords that replace arcs.
inline constexpr Setting<VALUE_WITH_UNITS> gds_sagitta{3616};
// Environment-file export: the version (2 to 4) and whether its Gerber format is the export
// format (else the import format).
inline constexpr Setting<int32_t> env_export_version{3636};
inline constexpr Setting<uint8_t> env_format_from_export{3640};
} // namespace settings_field

enum : uint8_t {
    RS274X_A_FOLLOW_UP_CLEAR = 0x01,
    RS274X_A_WARN_SMALL = 0x02,
    RS274X_A_WARN_LARGE = 0x04,
    RS274X_A_THERMAL = 0x08,
    RS274X_A_STEP_REPEAT = 0x20,
    RS274X_A_TIME_STAMP = 0x40,
    RS274X_B_LAYER_NAME = 0x01,
    RS274X_B_OUTLINE = 0x02,
};

// Kept while the program runs, not saved: the origin choice (absolute (0, 0), else the cursor
// when the export dialog opened), the flash sequence index of the Fields page (0..3) and the
// cutter pads choice (0 none, 1 pen down, 2 circles).
extern bool g_export_origin_absolute;
extern int g_export_flash_sequence;
extern int g_export_cutter_pads;

// The writers' settings from the option record and the process-only values.
GERBER_EXPORT_SETTINGS gerber_export_settings();

// The kind File > Export > Gerber writes by the File Format setting: X2, RS-274-D or RS-274X.
EXPORT_KIND gerber_command_kind();
