#pragma once
// Operations on whole layers: swapping, transferring and replicating a layer's contents, moving
// runs of layers, deleting a layer's data or one element kind of it, combining the layers of one
// board layer, and the setters of a layer's attributes. The layer bar, the layers table, the
// document's layer commands and the automation members call these; none of them touches the
// layer records directly. Every change of elements or layer order is one undo step; a step that
// changes nothing records nothing. User-interface thread only.
//
// What belongs to a layer number and travels with it: its descriptor, its parts of the
// unselected and selected tables and its element counts. On a swap the colour indexes stay with
// the layer numbers.

#include "database/LAYER_CHOOSER_BASE.h"

#include <array>
#include <cstdint>

enum LAYER_MOVE_MODE { LAYER_TRANSFER = 0, LAYER_REPLICATE = 1, LAYER_SWAP = 2 };

// Element kinds of DeleteLayerData: pads, traces (arcs too), polygons, everything.
constexpr int k_delete_pads = 0;
constexpr int k_delete_traces = 1;
constexpr int k_delete_polygons = 3;
constexpr int k_delete_everything = 8;

// Transfer, replicate or swap the source onto the destination set (its first layer for swap
// and transfer). With no_commit the staged elements stay in the pending tables for the caller
// to commit. Returns whether something was done.
bool MoveLayerData(int mode, int source, const LAYER_CHOOSER_BASE& destination, bool no_commit);

// The layer-stack commands and the LayerSwap, LayerMove and LayerCopy members: both numbers must
// be layer numbers 1..255 (else error 158 for the first bad one, and nothing changes and no undo
// step is made); then MoveLayerData onto the target alone, in one undo step, and the view is
// redrawn. Returns whether something was done.
bool layer_move_copy_swap(int mode, int source, int target);

// Swaps the data of tables 0 and 1, the element counts and the whole descriptors; false only
// when a equals b (or either is outside 1..255).
bool swap_layer_contents(int a, int b);
// swap_layer_contents, then the two colour indexes go back to their layer numbers; the status
// line shows the swap. Also the reversal of a recorded swap.
bool swap_layers(int a, int b);
// Replicates one layer onto one other layer and commits at once.
bool replicate_layer(int destination, int source);

// Moves data, counts and descriptor from source to destination (which must be empty); the source
// descriptor is reset. Nothing happens when the two are equal.
void relocate_layer(int destination, int source);
// Moves only descriptor and element counts; the source descriptor is reset.
void move_layer_descriptor(int destination, int source);
// Moves the layers first..last by delta layer numbers; false (nothing changed) when the target
// range leaves 1..255 or a target outside the range holds data.
bool shift_layer_block(int first, int last, int delta);
// Moves the run of consecutive loaded layers that starts at layer by delta; false when the
// layers it would move onto are not empty or leave 1..255.
bool move_loaded_block(int layer, int delta);

// Deletes the given element kind (k_delete_...) from every layer of the set; returns the
// number of elements deleted.
int DeleteLayerData(const LAYER_CHOOSER_BASE& set, int kind, bool keep_name, bool report);
int delete_layers_data(const LAYER_CHOOSER_BASE& set, bool keep_name);
int delete_layer_data(int layer);

// Combines every further layer of the set into its first layer. Every layer is checked before
// anything moves: a polarity mismatch throws and leaves all layers as they were. Returns the
// number of layers combined, the first included.
int combine_layers_into_first(const LAYER_CHOOSER_BASE& set);

// Edit > Delete Current Layer: DeleteLayerData of the current layer with the kind, keeping the
// name, with the report. False (with a message) when there is no current layer with data.
bool delete_current_layer(int kind);
// Edit > Layers Stackup > Combine By Board Number: the active layers with data of each board
// layer number are combined into the first of them, in one undo step. Every group is checked
// before anything moves, so that a polarity mismatch leaves all layers as they were. Returns the
// number of groups combined.
int combine_by_board_layer();

// Setters; each answers whether the layer changed.
bool set_layer_colour(int layer, int colour); // below 1 wraps to 15, above 15 to 1
bool rename_layer(int layer, const char* name);
bool set_board_layer(int layer, int board_layer);
bool change_layer_type(int layer, int type);
// Every layer whose board layer number differs from its layer number gets its own number, from
// layer 255 down, with set_board_layer's renumbering of a layer that would start with scratch
// over the layer below. One undo step; returns the number of layers renumbered.
int renumber_board_layers();

// Moves every layer l with new_of_old[l] neither 0 nor l onto layer new_of_old[l]: its data of
// tables 0 and 1, its counts and its whole descriptor; a layer left behind and not filled gets
// the default descriptor, and so does every empty layer of reset that receives none. Throws
// (nothing changed) when two layers go to one place or a layer goes onto a layer that holds data
// and stays. One undo step that gives back elements, names and order; nothing is recorded when
// no layer moves. Returns the number of layers moved.
int permute_layers(const std::array<uint8_t, 256>& new_of_old,
                   const LAYER_CHOOSER_BASE& reset = LAYER_CHOOSER_BASE());
// -1 toggles, 0 hides all, 1 shows all layers 1 to 255; returns the number changed.
int set_all_layers_visible(int mode);

// Sets (on) or clears the state bits of the mask on every layer of the set; a Scratch bit given
// to a layer whose first part is a scratch part renumbers the parts instead (the layer then
// starts with paint). Refreshes the changed rows, and the layer bar and view with refresh.
// Returns the number of layers changed.
int set_layer_state_bits(const LAYER_CHOOSER_BASE& set, bool on, unsigned mask, bool refresh);
// Exactly the layers of the set (and with keep_unassigned those of board layer 0) are visible.
int set_layers_visibility(const LAYER_CHOOSER_BASE& set, bool keep_unassigned);
// The layers of the set that have a board layer (every one with include_all) become visible
// (on) or hidden.
int set_layers_active(const LAYER_CHOOSER_BASE& set, bool on, bool include_all);
// Every layer of the board layer takes (on) or loses the flags of the mask.
int set_board_layer_flags(int board_layer, bool on, unsigned mask);

// Moves layer `from` to place `to` with its whole descriptor (colour too) and element counts;
// the layers between close up (from < to) or make room (from > to). No undo record of its own:
// move_layer_with_undo records the move as one step that undo replays backwards.
bool move_layer(int from, int to);
// The layer bar's drop of row `from` on row `to` (layer numbers): lands just above the row
// dropped on when moving down. Nothing happens for a drop on itself or on the next row. One
// undo step. Returns whether a layer moved.
bool move_layer_with_undo(int from, int to);

// What the layer operations ask of the windows that show layers. Empty entries: no such window
// in this run.
struct LAYER_UI_HOOKS {
    // The layer bar's selection follows the current layer; when only_when_needed, nothing is
    // repainted unless the selection was not on it.
    void (*refresh_layer_bar)(bool only_when_needed) = nullptr;
    // One layer's row of the layer bar.
    void (*refresh_layer_row)(int layer) = nullptr;
    // One layer's row of the open layers table.
    void (*refresh_table_row)(int layer) = nullptr;
    // The visibility or active state of layers has changed (the floating tool windows hear it).
    void (*layer_states_changed)() = nullptr;
};
extern LAYER_UI_HOOKS g_layer_ui_hooks;
// The layer bar and every row of the layers table.
void RefreshLayersUi();
void refresh_layer_row(int layer);
// Tells the hook that the visibility or active state of layers has changed.
void layer_states_changed();

// Puts swap_layers and the layer bar's moves into the undo stack's payload reversals.
void install_layer_data_undo_actions();
