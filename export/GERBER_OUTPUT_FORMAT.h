#pragma once
// The export kinds, the format record of one Gerber-family export run and the options it is
// built from. The run's format and run records are process-wide while an export runs (one
// export at a time, user-interface thread only); writers read them through g_gerber_format and
// g_export_run, which are null outside a run.

#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

enum EXPORT_KIND : int32_t {
    EXPORT_BASIC_GERBER = 0, // RS-274-D
    EXPORT_RS274X = 1,
    EXPORT_X2 = 2,
    EXPORT_MDA = 3,
    EXPORT_NC = 4,
    EXPORT_CUTTER = 5,
    EXPORT_DPF = 6,
    EXPORT_DXF = 7,
};

// Field flags of GERBER_OUTPUT_FORMAT.
enum : uint8_t {
    FIELD_BOTH_XY = 0x01,
    FIELD_D_EVERY_BLOCK = 0x02,
    FIELD_NEW_LINES = 0x04,
    FIELD_G54 = 0x08,
    FIELD_TWO_DIGIT = 0x10,
    FIELD_STRIPS = 0x20,
    FIELD_NO_ARC_MODE = 0x40,
    FIELD_NO_FINAL_MOVE = 0x80,
};

// Coordinate format flags.
enum : uint8_t {
    COORD_LEADING_OMITTED = 0x01,
    COORD_ABSOLUTE = 0x02,
    COORD_METRIC = 0x04,
    COORD_FULL_ARCS = 0x08, // 360-degree arcs (G75), else quadrant arcs (G74)
};

struct COORD_FORMAT_BYTES {
    uint8_t flags = COORD_LEADING_OMITTED | COORD_ABSOLUTE | COORD_FULL_ARCS;
    uint8_t integer_digits = 2;
    uint8_t decimal_digits = 4;
};

// The user's RS-274X options (the export option pages fill them; the defaults are what a new
// installation writes).
struct GERBER_EXPORT_SETTINGS {
    uint8_t field_flags = FIELD_D_EVERY_BLOCK | FIELD_NEW_LINES | FIELD_TWO_DIGIT;
    uint8_t misc_flags = 0;
    COORD_FORMAT_BYTES coord;
    bool metric_data = false; // the X2 data unit
    uint32_t fill_dcode = 0;  // "Fill with traces" D code; 0 writes regions
    uint8_t negative_follow_up = 0;
    bool warn_small = false, warn_large = false;
    // Aperture extents (database units) below or above which warn_small and warn_large ask.
    int32_t lower_threshold = 0, upper_threshold = 400000;
    bool thermal_primitive = false;
    bool step_repeat_codes = false;
    bool time_stamp_header = true;
    bool layer_name = true;
    bool shapes_as_outline = false;
    int character_coding = 0; // 0 none, 1 EBCDIC, 2 EIA
    bool absolute_origin = true;
};

struct GERBER_OUTPUT_FORMAT {
    uint8_t field_flags = 0;
    uint8_t misc_flags = 0;
    uint32_t fill_dcode = 0;
    COORD_FORMAT_BYTES coord;
    uint8_t negative_follow_up = 0;
    bool warn_small = false, warn_large = false;
    int32_t lower_threshold = 0, upper_threshold = 400000;
    bool thermal_primitive = false;
    bool step_repeat_codes = false;
    bool time_stamp_header = false;
    bool layer_name = false;
    bool shapes_as_outline = false;
    bool single_layer = false;
    bool quiet = false;
    EXPORT_KIND kind = EXPORT_RS274X;
    bool nested_blocks = false;
};

// The format of a kind from the settings. X2 uses 360-degree arcs and at most 6 decimals
// whatever the resolution; the format has no quadrant arcs and no finer data.
GERBER_OUTPUT_FORMAT gerber_output_format(EXPORT_KIND kind, const GERBER_EXPORT_SETTINGS& s);

struct EXPORT_RUN {
    EXPORT_KIND requested_kind = EXPORT_RS274X;
    EXPORT_KIND current_kind = EXPORT_RS274X;
    CString format_name;
    CString current_file_name;
    CString current_file_path;
    // The run has told the user that component layers outside single-layer X2 files lose their
    // components.
    bool component_layers_told = false;
    // The run has said that negative layers are written with LPD whatever the follow-up option.
    bool follow_up_told = false;
    // X2: the component pins of the job by their point (database units): designator and pin
    // name (unescaped), built at the first pad that asks.
    std::map<std::pair<int32_t, int32_t>, std::pair<std::string, std::string>> pad_pins;
    bool pad_pins_built = false;
};

extern GERBER_OUTPUT_FORMAT* g_gerber_format;
extern EXPORT_RUN* g_export_run;
