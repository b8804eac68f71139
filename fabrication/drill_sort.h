#pragma once
// Drill path display and drill hole sorting. A drill hole is a pad whose aperture is an NC tool
// (shape 15); the order of a hole group's items is the drilling order, and its path length is
// the sum of the distances between consecutive holes. show_drill_path puts that path on the
// marker list as line markers; sort_drill_holes reorders the hole groups of the chosen layers by
// proximity or by a serpentine sweep as one undo step and reports the change of length
// (report_path_lengths, shared with the rout path sort). User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

#include <functional>

struct REGION;

// Sort methods: proximity from the lower-left corner, serpentine with the sweep along the
// longer side, serpentine along X, serpentine along Y, proximity from the upper-left corner.
enum DRILL_SORT_METHOD : int {
    k_drill_proximity_ll = 0,
    k_drill_serpentine = 1,
    k_drill_serpentine_x = 2,
    k_drill_serpentine_y = 3,
    k_drill_proximity_ul = 4,
};

struct PATH_LENGTHS {
    double old_length = 0; // database units
    double new_length = 0;
};

// A pad group whose aperture is an NC tool.
bool is_hole_group(const REGION* group);
// The group's path length in its stored order.
double hole_group_path_length(const REGION* group);
// A layer's path length: the sum over its hole groups in both tables (0 outside 1 to 255).
double drill_path_length_of_layer(int layer);

// The drill path on the marker list: the total length of the last path put there, and whether
// the marker list holds a drill path (the navigator shows it until it is closed).
extern double g_drill_path_length;
extern bool g_drill_path_on_markers;
// Filled by the application: closes any open markers navigator (false: before the marker list
// is replaced) or opens it on the drill path (true). Empty in runs without windows: the markers
// stay on the list.
extern std::function<void(bool open)> g_drill_path_navigator;

// Replaces the marker list by one line marker per step from a hole to the next of every hole
// group of the layers (both tables) and opens the navigator; "No holes found" when there is
// none. Returns the number of markers.
int show_drill_path(const LAYER_CHOOSER_BASE& layers);

// Reorders the hole groups of the layers (every element deselected first; groups of one D code
// merged). Records the old order as one undo step; reports through report_path_lengths, or
// "Could not find any drill holes" when the layers hold no hole. With show_result the path is
// shown afterwards. Returns the lengths.
PATH_LENGTHS sort_drill_holes(const LAYER_CHOOSER_BASE& layers, int method, bool show_result);

// The result report: false when the old length is 0. Otherwise "New path is %d%% shorter%s",
// "Resulting path is %d%% longer%s" (a warning, when warn_longer; else "Could not improve
// existing path length%s") or "Resulting path has same length as before%s", the %s being
// ".\nPath length = <new length in user units> <unit name>".
bool report_path_lengths(const PATH_LENGTHS& lengths, bool warn_longer);
