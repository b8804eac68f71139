#pragma once
// The guarded entry points of the layer Booleans and three element measures that document
// commands and automation members share:
// - run_layers_and / run_layers_or / run_layers_minus: both layer numbers checked (error 158 and
//   the result 0 outside 1..255), the operation of layers_dcodes/layer_booleans.h run guarded
//   (its error shown, the result 0), then "No change" / "Layer %d changed" on the status line
//   (AND) or the count text of the resulting polygons in an information box (OR, MINUS).
// - area_range_filter: Select > Special > Area Range keeps the elements whose outline area lies
//   within both limits inclusively.
// - scratch_hole_layer_filter: the layers the Scratch Hole Layers dialog proposes.
// - ratio_rule_passes: the stencil ratio test of Special Modules > Validate Ratios on a pad or
//   polygon of one hole-free outline, measured along its own orientation.
// User-interface thread only.

#include "foundation/values_with_units.h"
#include "platform/CString.h"

#include <cstdint>

struct DBP;

int run_layers_and(int target, int other);
int run_layers_or(int target, int other);
int run_layers_minus(int target, int subtracted);

// The limits of Range of Areas (areas with their unit), kept in the settings: a number keeps
// seven significant digits. Undefined (no limit) until first set.
VALUE_WITH_UNITS area_range_low();
VALUE_WITH_UNITS area_range_high();
void set_area_range(const VALUE_WITH_UNITS& low, const VALUE_WITH_UNITS& high);
// 2 when the element passes the selection filters and its area lies within the limits, else 0.
int area_range_filter(const DBP& element);
// The same test on an area in database units squared.
bool area_in_range(double area, double low, double high);
// Selects the active elements that area_range_filter keeps (everything deselected first); the
// number selected.
int select_area_range();

bool scratch_hole_layer_filter(int layer);

struct RATIO_RULE {
    int measure = 0;       // 0 aspect ratio min(dx, dy) / T, 1 area ratio dx dy / (2 (dx + dy) T)
    int32_t thickness = 0; // stencil wall thickness T, database units
    int comparison = 0;    // 0 greater, 1 less (strict)
    double threshold = 0.0;
};
// The ratio of an element under the rule; 0 when it has no single hole-free outline or the
// thickness is not positive.
double element_ratio(const RATIO_RULE& rule, const DBP& element);
bool ratio_rule_passes(const RATIO_RULE& rule, const DBP& element);
// Selects the visible paint pads and polygons of the current layer that pass the rule; refuses a
// thickness that is not positive ("Wall thickness must be larger than 0", -1). The number
// selected.
int select_by_ratio(const RATIO_RULE& rule);
// "Selected %s in layer %d using:\n..." as Validate Ratios shows it.
CString ratio_report_text(const RATIO_RULE& rule, int count, int layer, const CString& thickness);
