/*
 * Holds the table of layer descriptors and the code that resets, tests, flags, saves and restores
 * its entries. The type and flag predicates go through type_of and descriptor_state, which check
 * the layer number and give a neutral value outside 1 to 255. There are two ways to save:
 * LAYER_FLAGS_SNAPSHOT keeps three bytes per layer at fixed places, while the byte image also
 * carries name and colour in records of varying length. Neither includes entry 0, which the reset
 * functions do cover.
 */
#include "database/LYDESC.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/layer_palette.h"
#include "database/via_span.h"
#include "foundation/APP_SETTINGS.h"

#include <cstring>

LYDESC LAYER_DESCRIPTORS[256];
int g_op_board_layer = 0;

namespace {

LYDESC g_invalid_desc;

bool valid_layer(int layer) {
    return layer >= 1 && layer <= 255;
}

// Stored types are unsigned bytes, so -1 equals none of them and a comparison fails for layer 0 or
// a number out of range.
int type_of(int layer) {
    return valid_layer(layer) ? LAYER_DESCRIPTORS[layer].type : -1;
}

unsigned descriptor_state(int layer) {
    return valid_layer(layer) ? LAYER_DESCRIPTORS[layer].state : 0u;
}

// Layers start at 1, which leaves 0 free to mean that none was found.
int first_layer_of_type_with_data(int type) {
    for (int layer = 1; layer <= 255; ++layer)
        if (LAYER_DESCRIPTORS[layer].type == type && is_layer_active_with_data(layer))
            return layer;
    return 0;
}

} // namespace

LYDESC& layer_desc(int layer) {
    if (layer >= 0 && layer <= 255)
        return LAYER_DESCRIPTORS[layer];
    // All invalid numbers share this one descriptor. It is wiped on each such call, so a value
    // written through the reference is gone at the next invalid lookup.
    g_invalid_desc = LYDESC();
    return g_invalid_desc;
}

int default_layer_colour(int layer) {
    if (layer < 0 || layer > 255)
        return 1;
    return g_app_settings.get(settings_field::layer_colours)[static_cast<size_t>(layer)];
}

int default_type_colour(int type) {
    if (type < 0 || type >= 255)
        return 1;
    const int c =
        g_app_settings.get(settings_field::default_layer_colours)[static_cast<size_t>(type)];
    return c >= 1 && c <= 15 ? c : 1;
}

bool LYDESC::is_default_for(int board_layer) const {
    return state == LAYER_VISIBLE && type == k_lt_sig &&
           bnum == (board_layer == 0 ? 255 : board_layer);
}

// Leaves name and colour alone, unlike reset_layer_desc. Board layer 0 is stored as 255, the value
// for none.
void LYDESC::set_default(int board_layer) {
    state = LAYER_VISIBLE;
    type = k_lt_sig;
    bnum = static_cast<uint8_t>(board_layer == 0 ? 255 : board_layer);
}

// Has to test the same values that reset_layer_desc writes, or a freshly reset layer would not
// count as default.
bool LYDESC::is_default(int layer) const {
    return name.IsEmpty() && colour == default_layer_colour(layer) && state == LAYER_VISIBLE &&
           type == k_lt_sig && bnum == (layer == 0 ? 255 : layer);
}

void LYDESC::set_color_index(int index) {
    colour = static_cast<int8_t>(index >= 1 && index <= 15 ? index : 1);
}

void LYDESC::set_color_rgb(uint32_t rgb) {
    colour = static_cast<int8_t>(nearest_palette_index(rgb));
}

void LYDESC::default_color_index() {
    colour = static_cast<int8_t>(default_type_colour(type));
}

// The type changes only if the name did, and the colour is not adapted to the new type.
void LYDESC::set_via_span(const LAYER_RANGE& span) {
    if (name_with_via_span(name, span))
        type = k_lt_via;
}

void reset_layer_desc(int layer) {
    if (layer < 0 || layer > 255)
        return;
    LYDESC& d = LAYER_DESCRIPTORS[layer];
    d.name.Empty();
    d.state = LAYER_VISIBLE;
    d.type = k_lt_sig;
    d.bnum = static_cast<uint8_t>(layer == 0 ? 255 : layer);
    d.colour = static_cast<int8_t>(default_layer_colour(layer));
}

void reset_all_layer_descs() {
    for (int layer = 0; layer <= 255; ++layer)
        reset_layer_desc(layer);
}

void construct_layer_descs() {
    for (LYDESC& d : LAYER_DESCRIPTORS)
        d = LYDESC();
}

bool is_drill_layer(int layer) {
    return is_drill_type(type_of(layer));
}
bool is_plated_drill_layer(int layer) {
    return is_plated_drill_type(type_of(layer));
}
bool is_plated_or_pad_layer(int layer) {
    return is_plated_drill_type(type_of(layer)) || type_of(layer) == k_lt_pad;
}
bool is_nonplated_drill_layer(int layer) {
    return type_of(layer) == k_lt_nth;
}
bool is_plated_hole_layer(int layer) {
    return is_plated_hole_type(type_of(layer));
}
bool is_via_layer(int layer) {
    return is_via_type(type_of(layer));
}
bool is_rout_layer(int layer) {
    return is_rout_type(type_of(layer));
}
bool is_drill_or_rout_layer(int layer) {
    return is_drill_layer(layer) || is_rout_layer(layer);
}
bool is_outer_copper_layer(int layer) {
    const int t = type_of(layer);
    return t == k_lt_cpu || t == k_lt_cpl;
}
bool is_signal_or_outer_copper_layer(int layer) {
    return type_of(layer) == k_lt_sig || is_outer_copper_layer(layer);
}
bool is_inner_copper_layer(int layer) {
    return is_inner_copper_type(type_of(layer));
}
bool is_copper_layer(int layer) {
    return is_copper_type(type_of(layer));
}
bool is_electrical_layer(int layer) {
    return is_electrical_type(type_of(layer));
}
bool is_soldermask_layer(int layer) {
    const int t = type_of(layer);
    return t == k_lt_msu || t == k_lt_msl;
}
bool is_silkscreen_layer(int layer) {
    const int t = type_of(layer);
    return t == k_lt_sku || t == k_lt_skl;
}
bool is_silk_or_mask_layer(int layer) {
    return is_soldermask_layer(layer) || is_silkscreen_layer(layer);
}

bool is_layer_negative(int layer) {
    return (descriptor_state(layer) & LAYER_NEGATIVE) != 0;
}
bool is_layer_picked(int layer) {
    return (descriptor_state(layer) & LAYER_PICKED) != 0;
}
// The predicate takes just a layer number so that it fits the common function pointer form; the
// board layer comes from g_op_board_layer, which must be set beforehand.
bool is_in_current_board_layer(int layer) {
    return valid_layer(layer) && LAYER_DESCRIPTORS[layer].bnum == g_op_board_layer;
}
bool is_active_in_current_board_layer(int layer) {
    return is_in_current_board_layer(layer) && LAYER_DESCRIPTORS[layer].is_visible();
}
bool board_layer_visible(int board_layer) {
    for (int layer = 1; layer <= 255; ++layer)
        if (LAYER_DESCRIPTORS[layer].bnum == board_layer && LAYER_DESCRIPTORS[layer].is_visible())
            return true;
    return false;
}

// Bits outside the mask survive: state 3 becomes 1 when mask 2 is switched off, and 67 when mask
// 64 is switched on.
void set_layer_flags(int layer, bool on, unsigned mask) {
    if (!valid_layer(layer))
        return;
    uint8_t& s = LAYER_DESCRIPTORS[layer].state;
    s = static_cast<uint8_t>(on ? (s | mask) : (s & ~mask));
}

void clear_layer_flags_all(unsigned mask) {
    for (int layer = 1; layer <= 255; ++layer)
        set_layer_flags(layer, false, mask);
}

// Layers outside the set lose the masked bits, so the result does not depend on what was flagged
// before.
void set_layer_flags_from_set(unsigned mask, const LAYER_CHOOSER_BASE& set) {
    for (int layer = 1; layer <= 255; ++layer)
        set_layer_flags(layer, set.contains(layer), mask);
}

// Only the low 8 bits of the type are kept, and the colour does not follow the type.
void set_layer_type(int layer, int type) {
    if (valid_layer(layer))
        LAYER_DESCRIPTORS[layer].type = static_cast<uint8_t>(type);
}

LAYER_FLAGS_SNAPSHOT::LAYER_FLAGS_SNAPSHOT() {
    for (int layer = 1; layer <= 255; ++layer) {
        const LYDESC& d = LAYER_DESCRIPTORS[layer];
        // Layer 5 takes bytes 15 to 17 and layer 255 ends at byte 767. restore reads the three
        // fields in this same order.
        bytes[layer * 3] = d.state;
        bytes[layer * 3 + 1] = d.bnum;
        bytes[layer * 3 + 2] = d.type;
    }
}

void LAYER_FLAGS_SNAPSHOT::restore() const {
    for (int layer = 1; layer <= 255; ++layer) {
        LYDESC& d = LAYER_DESCRIPTORS[layer];
        d.state = bytes[layer * 3];
        d.bnum = bytes[layer * 3 + 1];
        d.type = bytes[layer * 3 + 2];
    }
}

// Each record is 8 bytes plus the name: a name of 3 characters makes 11 bytes, and 255 unnamed
// layers make 2040. The length is stored in the machine's own byte order and copied back the same
// way, so writer and reader must change together.
std::vector<uint8_t> layer_descriptors_image() {
    std::vector<uint8_t> out;
    for (int layer = 1; layer <= 255; ++layer) {
        const LYDESC& d = LAYER_DESCRIPTORS[layer];
        const uint32_t length = static_cast<uint32_t>(d.name.GetLength());
        out.push_back(static_cast<uint8_t>(d.colour));
        out.push_back(d.state);
        out.push_back(d.bnum);
        out.push_back(d.type);
        const auto* l = reinterpret_cast<const uint8_t*>(&length);
        out.insert(out.end(), l, l + 4);
        out.insert(out.end(), d.name.GetString(), d.name.GetString() + length);
    }
    return out;
}

bool restore_layer_descriptors_image(const std::vector<uint8_t>& image) {
    // Read into copies first, so that a damaged image changes nothing.
    std::vector<LYDESC> read(256);
    size_t at = 0;
    for (int layer = 1; layer <= 255; ++layer) {
        // `at` does not pass the image size, so this unsigned subtraction cannot wrap. Comparing
        // with the bytes left, instead of adding the length to `at`, keeps a huge length from
        // overflowing the test below.
        if (image.size() - at < 8)
            return false;
        LYDESC& d = read[static_cast<size_t>(layer)];
        d.colour = static_cast<int8_t>(image[at]);
        d.state = image[at + 1];
        d.bnum = image[at + 2];
        d.type = image[at + 3];
        uint32_t length = 0;
        std::memcpy(&length, image.data() + at + 4, 4);
        at += 8;
        if (image.size() - at < length)
            return false;
        d.name =
            CString(reinterpret_cast<const char*>(image.data() + at), static_cast<int>(length));
        at += length;
    }
    // Reached only when all 255 records were read. Element 0 of the copies is filler, so the job
    // name in entry 0 stays; bytes after the last record are ignored.
    for (int layer = 1; layer <= 255; ++layer)
        LAYER_DESCRIPTORS[layer] = read[static_cast<size_t>(layer)];
    return true;
}

// Adding the side relies on the lower type directly following the upper one in the type numbering;
// a type placed between them would break this and the three lookups below.
int first_component_layer(int side) {
    return first_layer_of_type_with_data(k_lt_cmu + side);
}
int first_paste_layer(int side) {
    return first_layer_of_type_with_data(k_lt_spu + side);
}
int first_mask_layer(int side) {
    return first_layer_of_type_with_data(k_lt_msu + side);
}
int first_silkscreen_layer(int side) {
    return first_layer_of_type_with_data(k_lt_sku + side);
}
// Paste has priority: the mask layer is looked up only when the side has no visible paste layer
// with data.
int first_paste_or_mask_layer(int side) {
    const int paste = first_paste_layer(side);
    return paste ? paste : first_mask_layer(side);
}
