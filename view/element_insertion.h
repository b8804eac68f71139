#pragma once
// Inserting prepared elements: which layers an insertion or operation applies to, which D code
// a new element gets, and into which sublayer (polarity part) of a layer it goes, so that a new
// paint element is not hidden under a later scratch sublayer (nor a scratch one under paint).
// Odd sublayer numbers paint, even ones scratch; a negative layer exchanges the two. Also the
// compact renumbering of a layer's sublayers. Process-wide state, user-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"

#include <cstddef>
#include <cstdint>

struct ELEMENT_VALUE;

// New elements take the scratch polarity when their sublayer is chosen per layer.
extern uint8_t g_insert_as_scratch;
// A D code that new elements get instead of the current one (0 none).
extern int32_t g_dcode_override;
// The layers for insert: when enabled, insertions go to its active layers.
struct INSERT_LAYERS {
    bool enabled = false;
    LAYER_CHOOSER_BASE layers;
};
extern INSERT_LAYERS g_insert_layers;

// The current layer alone, or (all-layers scope) 1 to the largest of the highest used layers
// of tables 0 and 1 and the current layer; inactive layers removed in both cases.
LAYER_CHOOSER_BASE operation_layer_range_set();
// The slot new elements get: the override's (the lowest defined D code's when the override is
// not defined), else the selection state's current D code slot.
int current_dcode_index_or_override();
int current_dcode_or_override();
// Non-zero sets the override, 0 clears it.
void set_dcode_override(int number);

// The sublayer number for a new element of box `box` on a layer: the topmost sublayer of its
// polarity (over tables 0 and 1), unless a sublayer of the other polarity above it holds an
// element whose box meets `box`, in which case a new sublayer above everything; -1 (paint) or
// -2 (scratch) for a layer without that polarity (a new sublayer above the top one when the
// layer has others).
int choose_sublayer_number(bool scratch, int layer, const lRECT& box);
// Merges adjacent sublayers of equal polarity within each of tables 0 and 1, then renumbers the
// layer's sublayers of both tables 1, 2, 3 ... in drawing order so that equal polarity in a row
// shares a number. Whether anything changed.
bool renumber_sublayers(int layer);
void renumber_all_sublayers();

// Stores a copy of the value into pending table 2 on every layer of the set (with
// choose_sublayer, each layer's sublayer chosen anew with g_insert_as_scratch). The number of
// layers written; error 53 and 0 for an empty set; -1 (pending tables cleared) when a store
// failed.
int add_to_layers(ELEMENT_VALUE& value, const LAYER_CHOOSER_BASE& layers, bool choose_sublayer);
// The layers an insertion goes to: the visible layers of the layers for insert when those are
// enabled, else the operation range.
LAYER_CHOOSER_BASE insertion_layer_set();
// Inserts a prepared element: the current (or override) D code, the layers for insert or the
// operation range, then one undo step that commits the pending table and "<n> element(s)
// inserted". The number inserted.
int insert_value(ELEMENT_VALUE& value, bool choose_sublayer);
// The same for several values (a contour's traces) in one undo step; nothing is inserted when
// one of them cannot be stored.
int insert_values(ELEMENT_VALUE* values, size_t count, bool choose_sublayer);
// The polarity new elements take: "Elements will be inserted as paint" (or "scratch").
void set_insert_as_scratch(bool scratch);
