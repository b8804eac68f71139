#pragma once
// Fill passes over traced polygons: the pass that drives the per-polygon fill of the fill
// commands over every polygon traced by polyops/POLYGON_TRACER.h, repeated for a range of target
// layers and under the rotations of angled patterns, and the scan-line crossings with which the
// per-polygon fill asks where a horizontal line crosses a traced polygon.
//
// The per-polygon fill itself (its patterns, its dialogs and the elements it makes) belongs to
// the fill commands, which are not part of this program yet: the pass takes it as a callable.
// The parameters it reads are `g_fill_parameters`; the rotation applied to the traced polygons
// is `g_fill_rotation` (degrees, counter-clockwise), which a pass leaves in effect for its
// caller to undo (reset_fill_rotation). User-interface thread only. Memory exhaustion ends the
// pass with the pending tables cleared and the database error reported; other exceptions (a
// user abort in the fill) pass on.

#include "polyops/POLYGON_TRACER.h"

#include <cstdint>
#include <functional>
#include <vector>

struct FILL_PARAMETERS {
    int pattern = 0; // 0 to 12
    int target_layer = 1;
    int first_layer = 1;
    int last_layer = 1;
    bool all_layers = false;
    int32_t layer_shift = 0;
    int32_t pitch_x = 1;
    int32_t pitch_y = 1;
    double angle1 = 0; // degrees
    double angle2 = 0;
    int32_t phase_x = 0;
    int32_t phase_y = 0;
    int32_t line_offset = 0;
    int32_t diagonal_pitch = 0;
    bool outline_outlines = false; // the options
    bool outline_holes = false;
    bool outline_general = false;
    bool draw_outlines = false; // the flags the per-polygon fill reads
    bool draw_holes = false;
    bool solid = false;
    int32_t scan_y = 0;
    bool both_ends = false;
    // remember_fill_target
    int output_layer = 0;
    bool output_outline = false;
    int32_t output_value = 0;
    int output_mode = 0;
};

extern FILL_PARAMETERS g_fill_parameters;
extern double g_fill_rotation;

using PER_POLYGON_FILL = std::function<void(TRACED_POLYGON& polygon)>;

// "Filling polygons" over every target layer, then "Storing elements" and the commit.
void fill_traced_polygons(const PER_POLYGON_FILL& fill);
// The fill on every traced polygon, outlines, holes and islands alike.
void fill_all_traced(const PER_POLYGON_FILL& fill);
// Rotates every traced polygon by -degrees (added to g_fill_rotation).
void rotate_traced_polygons(double degrees);
// Turns the traced polygons back to the job's frame.
void reset_fill_rotation();
void set_outline_flags();
// The x positions where the scan line at g_fill_parameters.scan_y crosses the ring, appended.
void scan_line_crossings(const POINT_RING& ring, std::vector<int32_t>& xs);
void remember_fill_target(int layer, bool outline, int32_t value);
