#pragma once
// Copper area: how much of the job frame the copper covers, measured by rendering the frame tile
// by tile into a one-bit raster at a chosen resolution and counting the dark pixels; layer by
// layer, all layers combined, or per board side as the copper left open by the soldermask less
// the padmaster (with the plated barrels of a board thickness). The "COPPER Area Report" is
// appended to the report file. The options (board thickness, method) are kept with the job;
// the resolution is a setting. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

#include <array>
#include <cstdint>

struct COPPER_AREA_OPTIONS {
    int32_t thickness = 0; // database units; 0 none
    uint8_t method = 0;    // 0 layer by layer, 1 combined, 2 upper/lower, 3 only upper, 4 only lower
};

// The method words of the automation and the report.
extern const char* const k_copper_area_methods[5];

// The job's options (kept in the job file's copper-area record) and the resolution setting
// (mils, or 0.01 mm in a metric database; 0.005 to 20).
COPPER_AREA_OPTIONS copper_area_options();
void set_copper_area_options(const COPPER_AREA_OPTIONS& options);
double copper_area_resolution();
void set_copper_area_resolution(double value);

struct COPPER_AREA_RESULT {
    std::array<double, 256> area; // square display units per layer; -1 not measured
    double frame_area = 0;
    int top_copper = 0, bottom_copper = 0;
    uint8_t hole_flags = 0; // bit 0 plated holes counted, bit 1 non-plated holes seen
    COPPER_AREA_RESULT() { area.fill(-1.0); }
};

// The last run's results.
extern COPPER_AREA_RESULT g_copper_area_result;

// Measures the picked layers (the given set) by the options; the total as a percentage of the
// frame, or -1 after a numbered error (117, 120, 140, 148, 175). Appends the report (its text
// also in *report_text when given).
double copper_area_calculate(const LAYER_CHOOSER_BASE& picked, bool report_flag,
                             CString* report_text = nullptr);

// The dark pixels of the layers over the job frame at the resolution, tile by tile, as a
// fraction of the frame's pixels; -1 when a tile could not be rendered.
double covered_fraction(const std::vector<int>& layers);

// Automation: the method word, resolution, thickness (display unit) and report flag.
double CalculateCopperArea(const char* method, double resolution, double thickness, long report);
CString GetCopperAreaValues(const char* method, double resolution, double thickness, long report);
