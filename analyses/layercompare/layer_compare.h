#pragma once
// Layer compare: where two layers (two revisions of one layer, say) differ, as point markers in
// the marker list (view/markers.h) that the navigator shows under the title "Layer Compare".
// Three methods: element by element (every element of one layer needs a shape of the other that
// coincides with it within the tolerance; the elements found different end up selected), copper
// area (what either layer covers and the other does not, a marker at the centre of each piece
// whose inscribed circle is wider than the tolerance) and raster (both layers rendered, the
// images combined by exclusive or; a marker at the first spot where a square of 1.4 tolerances
// is entirely different, one per pair). The run pairs the n-th active layer of one list with the
// n-th active layer of the other and stops when the error budget (the stop-after count) is spent.
// Compare By Layer Name pairs layers whose names agree and runs the raster method per pair.
// Process-wide state: the marker list and the options in the settings. User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "foundation/values_with_units.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace settings_field {
// Bit 0 inside the reference frame only; bits 1 and 2 the method; bit 3 (automation only) lets
// the raster method fall back to the copper method when memory is short.
inline constexpr Setting<uint8_t> layer_compare_options{3981};
inline constexpr Setting<VALUE_WITH_UNITS> layer_compare_tolerance{3984}; // to 3999
inline constexpr Setting<int32_t> layer_compare_stop_after{4000};
} // namespace settings_field

enum : uint8_t {
    k_compare_frame_only = 0x01,
    k_compare_method_mask = 0x06,
    k_compare_copper = 0x02, // method 1
    k_compare_raster = 0x04, // method 2
    k_compare_fallback = 0x08,
};
inline int compare_method(uint8_t options) {
    return (options & k_compare_method_mask) >> 1;
}

// The memory bound of the raster method: two images below this many bytes.
inline constexpr uint64_t k_raster_compare_limit = 350ull * 1024 * 1024;

// The comparison run: lists a and b (layer numbers), options, stop-after count (at least 1;
// 0 or less reports error 136 and answers -1 without comparing), tolerance in database units
// (raised to 5 below 6). The number of differences, -1 on an error (the markers are then
// discarded). Opens the marker navigator of the result windows on the markers when it found any.
int compare_layer_lists(const std::vector<int>& a, const std::vector<int>& b, uint8_t options,
                        int32_t stop_after, int32_t tolerance);
// The markers of the list are those of the last layer compare (Show and Save Differences).
bool layer_compare_markers_current();
// Compare By Layer Name: the raster method (1.5 mil, one difference per pair) over the pairs of
// active layers with data whose names agree; the number of differences of the first pair that
// differs, 0 when every pair was clean, -1 on an error.
int compare_layers_by_name();

// The automation entry points (plain functions until the automation transport takes them).
// Element method of a against b, no limit, tolerance 5; -1 for a layer outside 1..255.
int CompareTwoLayers(long a, long b, long inside_frame);
// With the options byte (the fallback bit added), the stop-after count and the tolerance as a
// real in the display unit; -1 for a bad layer, count or tolerance (error 136).
int CompareTwoLayersEx(long a, long b, long options, long stop_after, double tolerance);
// Saves the layer-compare markers as a markers file; false when there are none or the file
// cannot be written.
bool SaveCompareLayersErrors(const char* path);

// A layer list as the dialog shows it ("1, 3, 5") and read back: numbers and ranges ("2-4")
// separated by commas or blanks; false (with the offending text) on anything else or a number
// outside 1..255.
CString layer_list_text(const std::vector<int>& layers);
bool parse_layer_list(const char* text, std::vector<int>& out, CString& bad);
// The dialog's default lists: the active layers with data below and above the pivot (the first
// layer without data counting down from the highest layer in use); when either is empty the
// first active layer with data and the next one.
void default_compare_lists(std::vector<int>& a, std::vector<int>& b);
