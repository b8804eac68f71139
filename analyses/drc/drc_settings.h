#pragma once
// The settings of the design-rule checks: the rules block that becomes DRC_PARAMETERS (offsets
// 132 to 191 of the settings image, defaults in foundation/APP_SETTINGS.cpp), the raster
// resolutions of the raster check (380) and of the copper area (372), and the fields this
// program adds: a flag byte (bit 0 treat polygons as pads, bit 7 X marker for all) and the mask
// to mask gap.

#include "foundation/APP_SETTINGS.h"

#include <cstdint>

// The rules block handed to the check engines; lengths in database units.
struct DRC_PARAMETERS {
    int32_t trace_trace = 0;
    int32_t trace_pad = 0;
    int32_t pad_pad = 0;
    int32_t outline = 0;
    int32_t drill_other = 0; // annular ring
    int32_t drill_plane = 0;
    int32_t pad_mask = 0;
    int32_t trace_mask = 0;
    int32_t drill_outer = 0;
    int32_t drill_thermal = 0;
    int32_t reserved = 600;
    int32_t max_errors = 1000;
    uint32_t options = 0x8008;
    int32_t silk_pad = 0;
    uint8_t silk_against = 1; // 0 "CPx", 1 "MSx"
    uint8_t pad_[3] = {0, 0, 0};
    int32_t mask_mask = 0;
};
static_assert(sizeof(DRC_PARAMETERS) == 64);

// Option bits.
enum : uint32_t {
    k_drc_opt_unterminated = 0x0001,
    k_drc_opt_trace_trace = 0x0002,
    k_drc_opt_trace_pad = 0x0004,
    k_drc_opt_pad_pad = 0x0008,
    k_drc_opt_centerline = 0x0010,
    k_drc_opt_pad_contact = 0x0020,
    k_drc_opt_mask = 0x0040,
    k_drc_opt_annular_ring = 0x0080,
    k_drc_opt_intersections = 0x0100,
    k_drc_opt_outline = 0x0200,
    k_drc_opt_report = 0x0400,
    k_drc_opt_inside_frame = 0x0800,
    k_drc_opt_histogram = 0x1000,
    k_drc_opt_silk = 0x2000,
    k_drc_opt_same_net = 0x4000,
    k_drc_opt_display_histogram = 0x8000
};

namespace drc_settings {
inline constexpr uint32_t k_rules_offset = 132; // 60 bytes: the fields up to silk_against
inline constexpr Setting<double> raster_resolution{380};
inline constexpr Setting<double> copper_area_resolution{372};
inline constexpr Setting<uint8_t> flags{4260};
inline constexpr Setting<int32_t> mask_mask{4264};
// The copper width rule of the raster and vector checks (database units; 0: widths are not
// checked). The rules block has no width rule, so it is a field of this program's own.
inline constexpr Setting<int32_t> min_width{4344};
} // namespace drc_settings

// The copper width rule of the raster and vector checks, database units (0: off).
int32_t drc_min_width();
void set_drc_min_width(int32_t width);

// A copy of the rules as the settings hold them now.
DRC_PARAMETERS make_drc_parameters();
// Stores the rules back into the settings.
void store_drc_parameters(const DRC_PARAMETERS& p);
// The raster resolution setting in mils per pixel (the setting is kept in 0.01 mm in metric
// jobs), limited to 0.005 .. 20.0 of its unit.
double raster_pixel_mils();
