#pragma once
// Building, describing and walking sets of layers (LAYER_CHOOSER_BASE: base 0 for layers 1 to
// 255, base -1 for board layer numbers 0 to 255), layer ranges, the operation layer range and
// the layer cursor. The layer set text is a comma-separated list of numbers and ranges a-b;
// any case-insensitive prefix of "All", the empty text included, means every layer.
// "Highest layer in use" is the larger highest layer of the unselected and selected tables.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <vector>

struct LYDESC;

// The layer scope of the selection state is ALL_LAYERS_MODE (all active layers, else the
// current layer only) with the operation's range g_op_layer_range (database/kind_actions.h).
// The current layer is the selection state's (DB_SERVICES::current_layer).

bool is_all_prefix(const char* text);
int highest_layer_in_use();

// "All" prefix: 1 to the highest layer in use; otherwise "a-b" or "n" (blanks ignored) with
// 0 <= a <= b <= 255. False, range unchanged, for anything else.
bool parse_layer_range(LAYER_RANGE& range, const char* text);
// The range of a text, or the empty range.
LAYER_RANGE layer_range_from_text(const char* text);
LAYER_RANGE all_layers_range();
// all_layers_range narrowed from both ends to the first and last copper-type layer.
LAYER_RANGE copper_layers_range();
// 1 to 255; otherwise error 158 is reported and the answer is false.
bool check_layer_number(int n);

void add_range(LAYER_CHOOSER_BASE& set, const LAYER_RANGE& range);
// Keeps the set's base. Null text: empty; "All" prefix: all 256 bits; otherwise the union of
// the items, or the empty set when one item is bad. Bit 0 is cleared for base 0.
void init_from_text(LAYER_CHOOSER_BASE& set, const char* text);
// Base 0: the layers whose type is one of the codes; the list ends with -1.
void init_from_types(LAYER_CHOOSER_BASE& set, int type, ...);
void init_from_type_list(LAYER_CHOOSER_BASE& set, const std::vector<uint8_t>& types);
void init_from_numbers(LAYER_CHOOSER_BASE& set, const std::vector<int>& numbers);
// Base 0: the layers whose board layer number is in a base -1 set.
void init_from_board_layer_set(LAYER_CHOOSER_BASE& set, const LAYER_CHOOSER_BASE& board_layers);
// Base -1: the board layer numbers of the set's layers.
void init_board_layers_of(LAYER_CHOOSER_BASE& set, const LAYER_CHOOSER_BASE& layers);
void init_board_layers_where(LAYER_CHOOSER_BASE& set, bool (*predicate)(int layer));
LAYER_CHOOSER_BASE all_board_layers();
// Base 0: layers 1 to table 1's highest that are shown and hold selected elements.
LAYER_CHOOSER_BASE selected_layers();
// Base 0: extra (when > 0) and every Visible via-type layer with data whose span contains b; a
// via layer without a valid span counts when its bnum is b - 1 or b + 1.
LAYER_CHOOSER_BASE via_layers_at_board_layer(int extra, int b);
// The layers whose span starts (upper) or ends (lower) at the bnum of the first CPU (CPL) layer.
std::vector<int> via_layers_from_outer_copper(bool upper);
// Layers 1 to 254 searched for the exact name (found: made Visible); else the first free layer
// from start on gets the name, type OTH and Visible. 0, with an error shown, when no layer from
// start on is free.
int find_or_add_named_layer(const char* name, int start);

// "No layers", "Layer 7", "Layers 1-3, 5", "Layers All"; lower-case first letter unless capital.
CString describe(const LAYER_CHOOSER_BASE& set, bool capital);
CString describe_capitalised(const LAYER_CHOOSER_BASE& set);
CString describe_board_layers(const LAYER_CHOOSER_BASE& set, bool capital);
// Sets Picked on exactly the set's layers; the number of layers in the set.
int mark_picked(const LAYER_CHOOSER_BASE& set);

int count_layers_where(bool (*predicate)(int layer));
// The lowest layer with this board layer number; 0 when none.
int layer_of_board_layer(int b);
// The first Visible layer with data (1 to the highest in use) whose type is in lo..hi; 0 if none.
int first_layer_of_types(int lo, int hi);
bool first_layer_of_types_out(int lo, int hi, int* layer);
// The first layer from start on (a start above 255 means 255, below 1 means 1) with no sublayer
// in any table; 0 when none is free.
int first_free_layer(int start);
void for_each_layer_desc(const std::function<void(int layer, LYDESC& desc)>& fn);

// The current layer, when Visible.
bool is_current_active_layer(int layer);
// Visible, and in all-layers scope or the current layer.
bool is_operation_layer(int layer);

// Sets g_op_layer_range from the scope; returns its last layer.
int init_operation_layer_range();

// A cursor over layers: the next operations advance current up to last.
struct LAYER_ITER {
    int32_t last = 0;
    int32_t current = 0;

    // The current layer only, or (all layers) 0 to the table's highest layer; table 4 means the
    // larger of tables 0 and 1.
    void init(int table);
    bool next_active();
    bool next_with_data();
    bool next_active_with_data();
    bool next_picked();
    bool next_in_board_layer();
    // Scoped: the next operation layer; unscoped: the next active layer with data. 0 when none.
    int next_operation_layer(bool scoped);

private:
    bool next_where(bool (*predicate)(int layer));
};

int count_bits_in_byte(uint8_t byte);
