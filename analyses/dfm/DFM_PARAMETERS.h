#pragma once
// The DFM parameter set: the rule values of the design-for-manufacturing checks, kept as fields
// of the option record (APP_SETTINGS) at their own offsets, and the JSON parameters file that a
// script restores them from together with the options of several other operations.
//
// Lengths are kept either as database lengths (i32 database units) or as values with units
// (VALUE_WITH_UNITS, converted where they are used). Of the set only the drill fields reach a
// check: DFM_ANALYSIS copies them when it is made (analyses/dfm/DFM_ANALYSIS.h).
//
// Reading is all or nothing: the file is read into a copy of the option record and of the
// run-time values, and only a file read to its end replaces them. User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "foundation/values_with_units.h"

#include <cstdint>

namespace settings_field {
// The DFM switch words.
inline constexpr Setting<uint8_t> dfm_options{1128};
inline constexpr Setting<uint8_t> dfm_spacing_violations_options{1136};
inline constexpr Setting<uint8_t> dfm_width_violations_options{1152};
inline constexpr Setting<uint32_t> dfm_active_rules{1256};
// Bit 0x10 double hits, bit 0x20 hole spacing (DFM_ANALYSIS reads these two).
inline constexpr Setting<uint32_t> dfm_drill_rules{1260};
// Spacing and acid traps.
inline constexpr Setting<VALUE_WITH_UNITS> dfm_spacing_violation{2828};
inline constexpr Setting<VALUE_WITH_UNITS> dfm_spacing_same_any{1340};
inline constexpr Setting<int32_t> dfm_open_acid_trap{1144};
inline constexpr Setting<int32_t> dfm_closed_acid_trap{1156};
inline constexpr Setting<int32_t> dfm_acid_trap_correction_swell{1160};
// A real only: the bytes after it belong to the NC export options.
inline constexpr Setting<double> dfm_acid_trap_aspect_ratio{1164};
// Feature size.
inline constexpr Setting<VALUE_WITH_UNITS> dfm_width_violation{2352};
inline constexpr Setting<VALUE_WITH_UNITS> dfm_sliver_violation{2368};
// Drill rules; the two annular rings are the design-rule check's ring gaps as well.
inline constexpr Setting<int32_t> dfm_annular_ring_outer{152};
inline constexpr Setting<int32_t> dfm_annular_ring_plane{164};
inline constexpr Setting<int32_t> dfm_drill_clearance_outer{1248};
inline constexpr Setting<int32_t> dfm_drill_clearance_inner{1252};
inline constexpr Setting<VALUE_WITH_UNITS> dfm_drill_clearance_nonplated{1304};
inline constexpr Setting<VALUE_WITH_UNITS> dfm_min_drill_size{1416};
inline constexpr Setting<VALUE_WITH_UNITS> dfm_hole_spacing{2916};
inline constexpr Setting<VALUE_WITH_UNITS> dfm_hole_spacing_large{2932};
inline constexpr Setting<VALUE_WITH_UNITS> dfm_hs_diam_large{2948};
// A value of 0.01 inch stored as its real and unit word (12 bytes).
inline constexpr uint32_t dfm_min_thermal_spoke_offset = 1324;
inline constexpr Setting<VALUE_WITH_UNITS> dfm_min_soldermask_width{1764};

// Options of other operations that the parameters file also carries (their owners' fields; the
// others are the owners' own, see the .cpp).
inline constexpr Setting<VALUE_WITH_UNITS> text_size{2336};
inline constexpr Setting<VALUE_WITH_UNITS> stencil_wall_thickness{3232};
} // namespace settings_field

// The minimum thermal spoke (a value with unit not aligned to 16 bytes in the record).
VALUE_WITH_UNITS dfm_min_thermal_spoke(const APP_SETTINGS& settings);
void set_dfm_min_thermal_spoke(APP_SETTINGS& settings, const VALUE_WITH_UNITS& value);

// Values of the parameters file that live only while the program runs (not in the settings
// file). Those of operations that keep them in their own state are handed to it when a file was
// read whole: the global draw-to-flash method (the Global dialog's standalone or guided choice),
// the single-shape conversion's "first unused D code", silkscreen clipping's two lengths and the
// swell amount. The netlist's four values and pocket routing's are kept here only: no operation
// of the program reads them.
struct DFM_JSON_RUNTIME {
    uint8_t snap_padmaster_options = 0;
    uint8_t convert_global_method = 0;
    bool convert_single_use_first_unused = false;
    int32_t silk_clip_clearance = 0;       // database units
    int32_t silk_clip_delete_shorter = 0;  // database units
    CString swell_transcode_to;
    CString swell_amount;
    double netlist_min_net_separation = 0;
    double netlist_vertical_adjacency_separation = 0;
    double netlist_min_plane_size = 0;
    uint8_t netlist_do_vertical_adjacency = 0;
    uint8_t pocket_method = 0;
    double pocket_overlap = 0;
    VALUE_WITH_UNITS pocket_tool_diameter;
};
extern DFM_JSON_RUNTIME g_dfm_json_runtime;

// Reads the JSON parameters file into the settings (see the file's sections in the .cpp). A file
// that cannot be opened or parsed, a missing required key or a value of the wrong type throws
// KRV_EXCEPTION naming the section and key; nothing is changed then. On success the status line
// says "Parameters restored from <path>".
void restore_parameters_json(const char* path);
// The same from a text (the file's contents), for tests and the fuzzer; `name` is shown.
void restore_parameters_json_text(const char* text, size_t size, const char* name);
// RestoreParametersFromFile: restore_parameters_json under run_guarded; true when it succeeded.
bool restore_parameters_from_file(const char* path);
