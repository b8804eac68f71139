#pragma once
// Paint and scratch parts of layers: the queries the layer menus need (switch counts, the
// polarity text, runs of layers of one board layer) and the commands that separate a layer of
// several polarity parts into consecutive layers of one part each, or combine a run of layers of
// one board layer into one layer of several parts. A layer's parts are its sublayers in tables 0
// and 1: odd numbers paint, even numbers scratch, both inverted by the layer's Scratch bit.
//
// Separating and combining move whole parts between layers and rewrite descriptors in one undo
// step (element images and the descriptors of every layer), so Undo gives back exactly the
// parts, names and layer order there were: parts fused by a combine come back apart. The
// selection is given back to the unselected table first. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

struct LAYER_DATA;
struct SUBLAYER;

#include <vector>

// Polarity changes between neighbouring parts of the layer (parts of both tables with one
// number count once).
int layer_switch_count(int layer);
// The first part (lowest number of tables 0 and 1) has an even number.
bool layer_starts_with_scratch(int layer);
// "P S P": one letter per run of equal raw polarity; after eleven letters " ..." ends it.
CString layer_polarity_text(int layer);
// Some layer has a switch or starts with scratch.
bool any_layer_needs_separation();
// The run of neighbouring layers around the layer with its board layer number, Negative bit and
// data. With inactive, the layer must be active and an inactive neighbour ends the run and is
// stored there (0: none). Empty (first > last) for a layer that fails the test.
LAYER_RANGE board_layer_run(int layer, int* inactive);
// Some layer and the one below it are active with data and share a board layer number.
bool has_combinable_layers();
// "2-3, 6-8".
CString layer_ranges_text(const std::vector<LAYER_RANGE>& ranges);

// Separates the layer: the number of layers it occupies afterwards (1 when it was only
// normalised), -1 when refused (error 194: not enough layers).
int separate_one_layer(int layer);
// Separates every layer with a switch; the number of layers separated, -1 when refused (error
// 149). Reports "Separated %s".
int separate_all_layers();
// Combines the board-layer run of the layer into its first layer: the number of layers
// combined, -1 when refused (an invisible layer in the run and the user said No, or no run).
int combine_at_layer(int layer);
// Combines every run of more than one layer; returns the number of runs. Reports "Combined: %s".
int combine_all_board_layers();

// Expose Scratch: when the layer's first part in the unselected table is scratch, a paint
// rectangle (that part's box grown by the apertures and by 10 mil on every side) is put beneath
// it as part 1, committed as one undo step, and "Exposed layer %d" shown. 1 when added, else 0.
int expose_scratch(int layer);

// The parts of a set of layers, ordered by layer and then by part number (parts of tables 0 and
// 1 with one number are neighbours in either order). Building it first merges, inside each
// layer's list, every part into its predecessor when both carry the same number.
class SUBL_ARRAY {
public:
    // With active_only, only layers that are active with data and tables that are shown.
    SUBL_ARRAY(const LAYER_CHOOSER_BASE& set, bool active_only);
    // Neighbouring pairs whose raw numbers differ in parity; 0 for fewer than two parts.
    int count_switches() const;
    int size() const { return static_cast<int>(parts_.size()); }
    SUBLAYER* operator[](int i) const { return parts_[static_cast<size_t>(i)]; }

private:
    std::vector<SUBLAYER*> parts_;
};

// Ranges of layers: the k-th range runs from the k-th layer of starts to the k-th of ends
// (ascending, never overlapping).
struct LAYER_RANGE_SET {
    LAYER_CHOOSER_BASE starts;
    LAYER_CHOOSER_BASE ends;
};
// Steps a cursor through the ranges; start it as LAYER_RANGE{} ({INT32_MAX, INT32_MIN}). False
// when starts has no further layer.
bool next_range(LAYER_RANGE& cursor, const LAYER_RANGE_SET& ranges);
// "2-3, 6-8" of a range set.
CString layer_ranges_text(const LAYER_RANGE_SET& ranges);

// The first layer at or above the given one, below the highest layer in use, without data; 0
// when there is none.
int first_empty_layer_from(int layer);
// Merges each part into its predecessor when their raw numbers have the same parity (going on
// from the predecessor); true when anything was merged.
bool merge_adjacent_same_parity(LAYER_DATA& layer);
// Every part number of the layer in tables 0 and 1 down by one and the Scratch bit toggled: each
// part keeps its effective polarity while the raw parity flips.
void flip_layer_polarity_numbering(int layer);
// Adds delta to every part number of the layer in tables 0 and 1.
void shift_layer_sublayers(int delta, int layer);
