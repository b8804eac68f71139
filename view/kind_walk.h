#pragma once
// The kind-dispatched element walk: visits the element groups of chosen layers that may touch
// the visible box, skips groups (and, for groups only partly inside, elements) whose box misses
// the walk window, loads each element into g_element_value with the offset of the
// step-and-repeat copy being visited added to its geometry, and calls the caller's callback for
// the element's kind. Step-and-repeat blocks are visited once per copy (last copies first), text
// blocks through their child list. A callback may end the whole walk with abort_walk(), which
// throws an exception that the walk's entry catches (destructors run; nothing jumps). The walk
// keeps its state in process-wide variables; user-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"

#include <cstdint>

struct LIST_HOLDER;
struct SUBLAYER;
struct LAYER_DATA;

// One callback per element kind: 0 pad, 1 trace, 2 arc, 3 polygon, 4 routing path, 5 component.
// A null entry skips the kind (its elements are not even loaded). Callbacks read g_element_value
// and g_walk_cursor.
using KIND_CALLBACK = void (*)();
struct WALK_CALLBACKS {
    KIND_CALLBACK by_kind[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

// Walk flags: descend into step-and-repeat and text blocks, include scratch sublayers, include
// negative layers.
constexpr uint8_t k_walk_descend = 1;
constexpr uint8_t k_walk_scratch = 2;
constexpr uint8_t k_walk_negative = 4;

// The window of the group being walked: the visible box grown by half the group's aperture
// (rounded up) and moved by minus the copy offset; no limit while the view has no visible box.
extern lRECT g_walk_window;
// The group's box lies wholly inside the walk window: its elements are not tested one by one.
extern bool g_group_inside_window;

// The engine over one list (a sublayer, a step-and-repeat or a text block). False when a
// callback aborted the walk.
bool walk_kind_list(LIST_HOLDER* head, const WALK_CALLBACKS& callbacks, bool descend);
// True at once for a scratch sublayer without k_walk_scratch; else the engine (descend by flag).
bool walk_sublayer(SUBLAYER* sublayer, const WALK_CALLBACKS& callbacks, uint8_t flags);
// True at once for a layer not shown or (without k_walk_negative) negative; else every
// sublayer in order, with the copy offset zero and g_element_value reset before and after.
bool walk_layer_kinds(LAYER_DATA& layer, const WALK_CALLBACKS& callbacks, uint8_t flags);
// Every active layer, tables 0 and 1 when shown, with all flags.
bool walk_active_layers(const WALK_CALLBACKS& callbacks);
// Every layer from the highest down to 1, negative ones included; blocks entered unless
// not_descend, scratch sublayers only with include_scratch. Selected only: the shown layers of
// table 1, their sublayers walked directly; otherwise tables 0 then 1 (when shown) of each layer
// through walk_layer_kinds. False when a callback aborted the walk.
bool walk_tables(bool selected_only, const WALK_CALLBACKS& callbacks, bool not_descend,
                 bool include_scratch);
// Every active layer of the set, tables 0 and 1 when shown: all sublayers, descending.
bool walk_layer_set_all(const WALK_CALLBACKS& callbacks, const LAYER_CHOOSER_BASE& layers);
// Ends the running walk from inside a callback.
[[noreturn]] void abort_walk();
// Loads the element under g_walk_cursor of a kind into g_element_value with the copy offset
// added (for callers that place the cursor themselves).
void load_current_element(int kind);
// Either point lies inside the job frame.
bool frame_contains_end(const END_PTS& points);
