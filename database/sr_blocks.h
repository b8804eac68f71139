#pragma once
// Step-and-repeat blocks (REGION kind 6 with an SR_BLOCK payload): the repetition parameters as
// text, the extent of all copies, creating blocks, the job-wide block-id counter, and exploding
// blocks back into plain elements with undo. User-interface thread only.

#include "database/REGION.h"
#include "platform/CString.h"

#include <cstdint>

struct LAYER_DATA;

struct SR_PARAMS {
    int32_t nx = 1; // -1 marks a text that could not be parsed
    int32_t ny = 1;
    int32_t dx = 0; // step, database units
    int32_t dy = 0;
    int32_t block_id = 0;
};

// Three tab-separated fields "nx<TAB>ny<TAB>dx dy unit"; anything else gives nx = -1.
SR_PARAMS sr_params_from_text(const char* text);
// "nx<TAB>ny<TAB>dx dy unit" in the display unit: the inverse of sr_params_from_text.
CString sr_params_to_text(const SR_PARAMS& params);
// "nx X ny, dx, dy" with the step in user units, trimmed, no unit word.
CString sr_params_display_text(const SR_PARAMS& params);
// "<display text> ID=<id>".
CString sr_block_display_text(const SR_BLOCK& block);
SR_PARAMS sr_params_of(const SR_BLOCK& block);
// Widens a box of one copy to hold all copies.
void grow_rect_by_sr(const SR_PARAMS& params, lRECT& box);

// A new kind-6 REGION (slot NO_SLOT) linked at the head of the list with an empty SR_BLOCK of
// these parameters and id; returns the payload.
SR_BLOCK* create_sr_block(LIST_HOLDER* list, const SR_PARAMS& params);
// The counter plus 1 (1 after overflow), stored.
int32_t next_block_id();
// Set to 0 when the database is cleared.
extern int32_t g_block_id_counter;

// Replaces every top-level block with that id (any block for id 0) in the layer record by its
// copies (all, or only the first); records undo unless no_undo. True when a block was found.
bool explode_sr_blocks_in_layer_data(LAYER_DATA& layer, int32_t block_id, bool first_copy_only,
                                     bool no_undo);
// The same in each of the four tables whose record of the layer is shown.
bool explode_sr_blocks_in_layer(int layer, int32_t block_id, bool first_copy_only, bool no_undo);
// Every layer from the highest used down to 1, in a busy scope; memory exhaustion is reported
// and ends the loop.
bool explode_sr_blocks(int32_t block_id, bool first_copy_only, bool no_undo);
