// The quote form's layer and colour verbs: list the layers with their names, types, polarity,
// colours and visibility, set those properties, map layers to the fifteen display colours and
// the colours to RGB values, make a layer current, and copy or move layer data.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_palette.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/layer_moves.h"
#include "view/selection_state.h"

namespace {

[[noreturn]] void bad_arguments() {
    throw_error("Bad or missing arguments");
}

// Keeps the result within 0 to 254, so the callers' casts to uint8_t lose nothing and 255 stays
// free for the value that verb_LoadBinFile writes when no type is given.
int next_layer_type() {
    const int type = layer_type_from_abbrev(next_item());
    if (type < 0 || type > 254)
        bad_arguments();
    return type;
}

} // namespace

void verb_GetF10LayerNames() {
    LAYER_CHOOSER_BASE layers;
    // A name or data is enough, so a named layer without data is listed as well.
    for (int layer = 1; layer <= 255; ++layer)
        layers.set(layer, !layer_desc(layer).name.IsEmpty() || layer_has_data(layer));
    append_layer_answers(layers, [](int layer) {
        const LYDESC& desc = layer_desc(layer);
        CString name = layer_name_or_default(layer);
        // Commas separate the fields of the answer, so one inside a name would shift the fields
        // after it. "Top, copper" is answered as "Top_ copper".
        name.Replace(",", "_");
        CString text;
        text.Format("%s, %s, %s, %s", name.GetString(), layer_type_abbrev(desc.type).GetString(),
                    desc.is_negative() ? "Negative" : "Positive",
                    (desc.state & LAYER_SCRATCH) ? "Scratch" : "Paint");
        return text;
    });
}

void verb_GetLayerColors() {
    append_layer_answers(next_layer_list(false, false), [](int layer) {
        CString text;
        text.Format("%d", int(layer_desc(layer).colour));
        return text;
    });
}

void verb_GetLayerVisibility() {
    append_layer_answers(next_layer_list(false, false), [](int layer) {
        return CString(layer_desc(layer).is_visible() ? "On" : "Off");
    });
}

void verb_GetRGBColorPalette() {
    // Entry 0 is not answered, and verb_MapColorIndexToRGB does not accept it either.
    for (int index = 1; index <= 15; ++index) {
        const uint32_t rgb = g_layer_palette[index];
        append_answer("%d, %d, %d, %d\n", index, int(rgb & 0xFF), int((rgb >> 8) & 0xFF),
                      int((rgb >> 16) & 0xFF));
    }
}

void verb_MapColorIndexToRGB() {
    const int index = next_int(1, 15);
    const int red = next_int(0, 255);
    const int green = next_int(0, 255);
    const int blue = next_int(0, 255);
    // Red goes in the low byte, then green, then blue, the order in which verb_GetRGBColorPalette
    // takes them apart. Red 16, green 32 and blue 1 give 16 + 8192 + 65536 = 73744.
    g_layer_palette[index] = uint32_t(red) + 256u * uint32_t(green) + 65536u * uint32_t(blue);
    refresh_layer_display();
}

void verb_MapLayerToColorIndex() {
    // The index comes before the layer list because the arguments are consumed in order; lines run
    // through verb_MapLayerColorIndeces need the same order.
    const int index = next_int(1, 15);
    const LAYER_CHOOSER_BASE layers = next_layer_list(false, false);
    for (int layer = 1; layer <= 255; ++layer)
        if (layers.contains(layer))
            set_layer_colour(layer, index);
    // One refresh after the loop serves all the layers changed.
    refresh_layer_display();
}

void verb_MapLayerColorIndeces() {
    run_file_lines([] {
        verb_MapLayerToColorIndex();
        return true;
    });
}

void verb_SetLayerVisibility() {
    static const char* const k_words[] = {"Off", "On", "Only", nullptr};
    const int word = next_keyword(k_words);
    LAYER_CHOOSER_BASE layers = next_layer_list(false, false);
    if (word == 0) {
        // Hidden layers are dropped from the list first, so the state change is asked only for
        // layers that are visible now.
        layers.keep_if([](int layer) { return layer_desc(layer).is_visible(); });
        set_layers_state(layers, LAYER_VISIBLE, false);
        return;
    }
    // Reached for On and Only, since Off has returned. Both set the low five bits of the element
    // mask along with the layers.
    ELEMENT_DISPLAY_MASK = 31;
    if (word == 1) {
        set_layers_state(layers, LAYER_VISIBLE, true);
        return;
    }
    // The Only case. It goes through set_layers_visibility and is the one branch that asks for a
    // refresh here.
    set_layers_visibility(layers, false);
    refresh_layer_display();
}

void verb_SetLayerScratch() {
    // The switch has to be read in a statement of its own, ahead of the call that reads the layer
    // list, because C++ leaves the evaluation order of function arguments open.
    const bool on = next_bool();
    if (set_layers_state(next_layer_list(false, false), LAYER_SCRATCH, on))
        g_layer_polygons_stale = 1;
}

void verb_SetLayerNegative() {
    const bool on = next_bool();
    // The polygons are marked stale only if set_layers_state answers nonzero.
    if (set_layers_state(next_layer_list(false, false), LAYER_NEGATIVE, on))
        g_layer_polygons_stale = 1;
}

void verb_SetLayerType() {
    // Both arguments are read before the loop, so a bad type throws while the layers are still
    // unchanged.
    const int type = next_layer_type();
    const LAYER_CHOOSER_BASE layers = next_layer_list(false, false);
    for (int layer = 1; layer <= 255; ++layer)
        if (layers.contains(layer))
            layer_desc(layer).type = uint8_t(type);
}

void verb_SetLayer() {
    const int layer = next_layer();
    const int board = next_layer_or_all();
    layer_desc(layer).bnum = uint8_t(board);
    // The optional arguments nest: a type can be given only after a name.
    if (has_more_arguments()) {
        layer_desc(layer).set_name(next_item());
        if (has_more_arguments())
            layer_desc(layer).type = uint8_t(next_layer_type());
    }
    refresh_layer_display();
}

void verb_SetActiveLayer() {
    g_selection_state.set_current_layer(next_layer(), false);
}

void verb_CopyLayer() {
    const int from = next_layer();
    const int to = next_layer();
    // Source and target being the same layer ends the verb before anything is put in the pending
    // table.
    if (from == to)
        return;
    // Both tables of the source go as pending copies onto the target and are committed there
    // unselected, recorded for undo.
    for (int table : {0, 1})
        ELEMENT_TABLES[2].layers[to].copy_from(ELEMENT_TABLES[table].layers[from]);
    // A count of zero from the commit leaves the polygon flag as it was.
    if (commit_with_count(nullptr) != 0)
        g_layer_polygons_stale = 1;
    // A target that already has a name keeps it; the source's name only fills an empty one.
    if (layer_desc(to).name.IsEmpty() && !layer_desc(from).name.IsEmpty())
        layer_desc(to).set_name(layer_desc(from).name);
    refresh_layer_display();
}

void verb_MoveLayers() {
    const lPOINT offset = next_point();
    // A zero offset ends the verb before the layer list is even read.
    if (offset.x == 0 && offset.y == 0)
        return;
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    if (move_layers_by(offset.x, offset.y, layers) > 0)
        g_layer_polygons_stale = 1;
}
