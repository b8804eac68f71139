#pragma once
// The padmaster layer and the plated-hole barrel sum that the copper-area report and the AOI
// output ask for: the first active PAD or DRI layer holding data, and a group filter and item
// callback of the element walk (run_with_element_filter) that add up the tool diameters of the
// plated drill holes. Process-wide globals, user-interface thread only; the walk is never
// re-entered while it runs.

#include <cstdint>

struct REGION;

// The padmaster layer (0 none); other features store the user's choice here too.
extern int32_t g_padmaster_layer;
// Tool diameter (database units) of the group last accepted by plated_hole_group_filter.
extern int32_t g_plated_hole_diameter;
// Running sum of plated-hole diameters (database units); the caller clears it before a walk.
extern double g_plated_diameter_sum;
// Bit 0: a plated drill tool's group was met; bit 1: a group of another drill tool type. Only
// set here; the copper-area report clears it.
extern uint8_t g_hole_kind_flags;

// g_padmaster_layer := the first active layer with data of type PAD or DRI (0 none); returned.
int32_t find_padmaster_layer();
// Accepts the groups of plated drill tools (remembering the diameter, flag bit 0); other drill
// tools set bit 1 and are refused; groups of non-drill apertures are refused without a flag.
bool plated_hole_group_filter(const REGION* group);
// Adds the accepted group's diameter once per element; returns 0 (keep the element).
int32_t add_plated_hole_diameter();

// The barrel sum of the padmaster layer as the copper-area report computes it: the sum is
// cleared, and, when there is a padmaster layer, the filtered walk runs over it. Returns the sum.
double plated_barrel_sum_of_layer(int32_t layer);
