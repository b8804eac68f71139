#pragma once
// The layer descriptor and the process-wide table of them, LAYER_DESCRIPTORS[256]: index = layer
// number; entry 0 holds the job name and is not a layer; layers are 1 to 255. The layer
// predicates below take a layer number (1 to 255; anything else is answered false) and are plain
// function pointers, so that layer-set builders, checks, exports and netlist code can be handed
// them. User-interface thread only.

#include "database/db_services.h"
#include "database/layer_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <vector>

struct LAYER_RANGE;
class LAYER_CHOOSER_BASE;

// State bits beside LAYER_VISIBLE (1), LAYER_NEGATIVE (2) and LAYER_SCRATCH (8) of the element
// store. Bits 2, 5 and 7 have no meaning and are kept as read.
constexpr unsigned LAYER_FILL = 16;
constexpr unsigned LAYER_PICKED = 64;

struct LYDESC {
    CString name;      // the layer name; for entry 0 the job name
    int8_t colour = 0; // palette index 1 to 15; 0 only before the first reset
    uint8_t state = 0; // state bits
    uint8_t bnum = 0;  // board layer number; 255 none
    uint8_t type = k_lt_oth;

    bool is_visible() const { return (state & LAYER_VISIBLE) != 0; }
    bool is_negative() const { return (state & LAYER_NEGATIVE) != 0; }

    bool is_drill_or_pad_type() const { return ::is_drill_or_pad_type(type); }
    bool is_via() const { return is_via_type(type); }
    bool is_inner_copper_type() const { return ::is_inner_copper_type(type); }

    // State exactly Visible, type SIG, bnum = board_layer (255 for 0).
    bool is_default_for(int board_layer) const;
    void set_default(int board_layer);
    // Empty name, the per-layer default colour, state Visible, type SIG, bnum = layer.
    bool is_default(int layer) const;

    void set_color_index(int index); // 1 to 15, anything else stores 1
    void set_color_rgb(uint32_t rgb);
    // The colour the settings give this descriptor's type.
    void default_color_index();

    // Name rules: see layer_names.h.
    void set_name(const char* text);
    void assign_name(const char* text) {
        if (text)
            name = text;
    }
    CString abbreviated_name(int max_length) const;

    // Replaces the leading via span of the name (see via_span.h); when it did, the type is VIA.
    void set_via_span(const LAYER_RANGE& span);
};

extern LYDESC LAYER_DESCRIPTORS[256];

// The descriptor of a layer number; numbers outside 0 to 255 get a scratch descriptor that
// reads as an invalid, empty layer.
LYDESC& layer_desc(int layer);

// The board layer number of the running operation (see is_in_current_board_layer).
extern int g_op_board_layer;

// Empty name, Visible only, type SIG, bnum the layer (255 for 0), the layer's default colour.
void reset_layer_desc(int layer);
// reset_layer_desc for layers 0 to 255 (a cleared job).
void reset_all_layer_descs();
// Back to the start-up state: empty name, colour 0, state 0, bnum 0, type OTH (tests).
void construct_layer_descs();
// The per-layer and per-type default colour indexes of the settings.
int default_layer_colour(int layer);
int default_type_colour(int type);

bool is_drill_layer(int layer);
bool is_plated_drill_layer(int layer);
bool is_plated_or_pad_layer(int layer);
bool is_nonplated_drill_layer(int layer);
bool is_plated_hole_layer(int layer);
bool is_via_layer(int layer);
bool is_rout_layer(int layer);
bool is_drill_or_rout_layer(int layer);
bool is_outer_copper_layer(int layer);
bool is_signal_or_outer_copper_layer(int layer);
bool is_inner_copper_layer(int layer);
bool is_copper_layer(int layer);
bool is_electrical_layer(int layer);
bool is_soldermask_layer(int layer);
bool is_silkscreen_layer(int layer);
// SKU, SKL, MSU, MSL. A pure question: netlist extraction, which treats mask layers as positive
// auxiliary layers, clears their Negative bit itself under a LAYER_FLAGS_SNAPSHOT.
bool is_silk_or_mask_layer(int layer);

bool is_layer_negative(int layer);
bool is_layer_picked(int layer);
bool is_in_current_board_layer(int layer);
bool is_active_in_current_board_layer(int layer);
// Some layer 1 to 255 with this board layer number is Visible.
bool board_layer_visible(int board_layer);

void set_layer_flags(int layer, bool on, unsigned mask);
void clear_layer_flags_all(unsigned mask);
void set_layer_flags_from_set(unsigned mask, const LAYER_CHOOSER_BASE& set);
void set_layer_type(int layer, int type);

// State, bnum and type of layers 1 to 255 (3 bytes each, layer 0's entry zero), taken at
// construction and written back by restore. The undo stack keeps the same image.
struct LAYER_FLAGS_SNAPSHOT {
    uint8_t bytes[768] = {};
    LAYER_FLAGS_SNAPSHOT();
    void restore() const;
};
static_assert(sizeof(LAYER_FLAGS_SNAPSHOT) == 768);

// The whole descriptors of layers 1 to 255 (name, colour, state, bnum, type) as bytes: per layer
// colour, state, bnum, type, a 32-bit name length and the name. The undo stack keeps this image
// where a step renames or moves descriptors; restore gives every descriptor back and answers
// false (changing nothing) when the image is damaged.
std::vector<uint8_t> layer_descriptors_image();
bool restore_layer_descriptors_image(const std::vector<uint8_t>& image);

// The lowest layer that is Visible, has data and has the type of the class on that side
// (0 upper, 1 lower); 0 when none.
int first_component_layer(int side);
int first_paste_layer(int side);
int first_mask_layer(int side);
int first_silkscreen_layer(int side);
int first_paste_or_mask_layer(int side);
