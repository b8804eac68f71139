#pragma once
// Elements compared as areas, and the selections built on that: Select > By Intersection (the
// selected elements of a destination layer that cover, are covered by, partly overlap or lie
// outside the elements of a reference layer, the destination optionally grown by a margin), and
// Select > Special > Covered, Duplicate and Approx Duplicate Elements (each layer compared with
// itself, sublayer by sublayer). Every element becomes its outline groups (pads, traces, arcs,
// polygons, routing paths; components never take part); the reference elements go into one
// polygon set per sublayer number with its search tree, and each destination group is tested
// only against the entries whose boxes meet it. Elements drawn with an aperture that has no area
// (larger extent at most one unit) are compared by their geometry instead (the zero-width
// passes); an aperture whose smaller extent is 0 but larger one is 2 or more takes part in
// nothing. Elements inside step-and-repeat blocks (every copy) and text blocks take part as
// reference elements; they are never selected on their own.
// Process-wide state: none beyond the run; user-interface thread only.

#include "database/DBP.h"
#include "database/LAYER_CHOOSER_BASE.h"

#include <cstdint>
#include <vector>

// Relation flags of the comparison (the dialog's check boxes and the automation argument).
enum : uint32_t {
    k_rel_covers = 0x001,        // covers some reference element
    k_rel_covered = 0x002,       // some reference element covers it
    k_rel_partial = 0x004,       // overlaps some reference element partly
    k_rel_outside = 0x008,       // meets no reference element at all
    k_rel_duplicate = 0x010,     // duplicate test (a later element matches it)
    k_rel_covered_test = 0x020,  // covered test (another element contains it)
    k_rel_same_polarity = 0x100, // compare sublayer by sublayer
};

struct COMPARISON_CONTEXT {
    int32_t margin = 0;    // database units, grows the destination elements
    uint32_t flags = 0x101;
    int32_t tolerance = 0; // duplicate tolerance (the polygon comparison uses at least 5)
    // Bit per element kind of the destination elements compared; a duplicate test also takes
    // only these kinds as reference.
    uint32_t kinds = 0x1F;
};

// The destination elements (selected elements of layer D) that meet the relation of the flags
// with the reference elements of layer R (visible elements of both tables; with the same-polarity
// flag the selected ones only). An element is never compared with itself. Covered and duplicate
// tests (R = D) take every visible element of the layer, in both tables, as destination.
std::vector<DBP> compare_layers(const COMPARISON_CONTEXT& context, int reference_layer,
                                int destination_layer);

// The zero-width passes over one layer's sublayer numbers: redundant zero-width pads, traces and
// arcs (visible, both tables). Duplicates: all but the first seed of each cluster of pads within
// the tolerance, and traces or arcs whose ends match a remaining one within the tolerance;
// covered: pads at the same position (all but one), traces lying on another trace, arcs on an arc
// of the same centre and radius.
std::vector<DBP> zero_width_duplicates(int layer, int32_t tolerance);
std::vector<DBP> zero_width_covered(int layer);

// Select > By Intersection and the automation method SelectByIntersection: keeps, of the
// selection, only the elements of D that meet the relation; the new number of selected
// elements, or -1 (error 105, selection unchanged) when R has no usable selected elements.
int select_by_intersection(int reference_layer, int destination_layer, int32_t margin,
                           uint32_t flags);
// The driver of Covered, Duplicate and Approx Duplicate Elements: deselects everything, then
// selects, layer by layer over the set, what the mode's comparison finds. The number selected.
int select_special_by_comparison(const LAYER_CHOOSER_BASE& layers, uint32_t mode_flag, bool show,
                                 int32_t tolerance);
int select_covered_elements(const LAYER_CHOOSER_BASE& layers, bool show);
// Tolerance 0: exact duplicates (the polygon comparison still allows 5 units).
int select_approx_duplicate_elements(const LAYER_CHOOSER_BASE& layers, int32_t tolerance);

// Automation members (plain functions): layers outside 1..255 or a margin outside
// 0..1,000,000,000 database units give -1 and change nothing.
int SelectByIntersection(int reference_layer, int destination_layer, int flags, double margin);
int SelectCoveredElements();
