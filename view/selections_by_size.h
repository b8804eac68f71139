#pragma once
// Select > Special by sizes and polarity: pads and traces by their aperture's extent, traces and
// arcs by their length, and scratch elements. Each first deselects everything, then selects the
// unselected elements of the operation layers that pass the D-code and selection filters and
// the command's test, and reports the count. Sizes are database units; the aperture's extent
// is taken with its rotation. User-interface thread only.

#include <cstdint>
#include <functional>

struct DBP;

enum class SPECIAL_SELECTION {
    large_pads,    // the larger extent exceeds `low`
    small_pads,    // the smaller extent is below `low`
    pads_in_range, // the smaller extent lies in [low, high]
    wide_traces,   // traces and arcs whose larger extent exceeds `low`
    narrow_traces, // traces and arcs whose smaller extent is below `low`
    short_traces,  // traces and arcs shorter than `low`
    scratch,       // elements drawn clear
};

// Whether one element passes the command's own test (the filters aside).
bool special_selection_accepts(SPECIAL_SELECTION which, const DBP& element, int32_t low,
                               int32_t high);
// The selection itself; the number selected.
int select_special(SPECIAL_SELECTION which, int32_t low, int32_t high);
// The same selection with a test of the caller's own (a Select > Special command elsewhere).
int select_special_by(const std::function<bool(const DBP&)>& accepts);
