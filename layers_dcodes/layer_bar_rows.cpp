/*
 * Turns the layer tables, the descriptors and the active tool into what a row of the layer bar
 * shows: marker letters, texts, a swatch kind and a packed state word. The polarity marker goes
 * both into the row text and into the state word, so the two agree about it. Results are computed
 * afresh from the shared tables on each call.
 */
#include "layers_dcodes/layer_bar_rows.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "foundation/paths.h"
#include "database/db_services.h"
#include "view/element_insertion.h"
#include "view/layer_stepping.h"
#include "view/tool_state.h"

bool g_layer_bar_shortcuts = true;

namespace {

bool valid(int layer) {
    return layer >= 1 && layer <= 255;
}

// The first part of the layer over the unselected and selected tables (0: none).
const SUBLAYER* first_part(int layer, int table) {
    return ELEMENT_TABLES[table].layers[layer].head;
}

} // namespace

char layer_polarity_marker(int layer) {
    if (!valid(layer) || !layer_has_data(layer))
        return ' ';
    // The smaller head number of the two tables decides how the layer starts, and 0 means that
    // neither has a part. Heads 2 and 3 give 2, which is even, hence '?'.
    const SUBLAYER* a = first_part(layer, 0);
    const SUBLAYER* b = first_part(layer, 1);
    int lowest = 0;
    for (const SUBLAYER* s : {a, b})
        if (s && (lowest == 0 || s->number < lowest))
            lowest = s->number;
    if (lowest != 0 && (lowest & 1) == 0)
        return '?';
    // Either table may change polarity by itself, or the two may disagree at their heads: 1 and 2
    // differ in the lowest bit, which gives '+'.
    if (ELEMENT_TABLES[0].layers[layer].polarity_changes(1) > 0 ||
        ELEMENT_TABLES[1].layers[layer].polarity_changes(1) > 0 ||
        (a && b && ((a->number ^ b->number) & 1) != 0))
        return '+';
    return ' ';
}

char layer_insert_marker(int layer) {
    // The insert marker set exists only while an insert tool is active: the visible layers of
    // the layers for insert, where the tool puts its elements.
    if (!valid(layer) || !is_insert_tool(g_active_tool.command) || !g_insert_layers.enabled)
        return ' ';
    return g_insert_layers.layers.contains(layer) && layer_is_visible(layer) ? '>' : ' ';
}

CString layer_row_text(int layer) {
    CString text;
    text.Format("%c%3d%c%c", layer_insert_marker(layer), layer, layer_polarity_marker(layer),
                g_stay_visible_layers.contains(layer) ? 'V' : ' ');
    return text;
}

LAYER_SWATCH layer_swatch(int layer) {
    // The range test comes first, so the descriptor table is not indexed with a bad number.
    const bool visible = valid(layer) && LAYER_DESCRIPTORS[layer].is_visible();
    const bool data = valid(layer) && layer_has_data(layer);
    if (visible)
        return data ? SWATCH_SOLID : SWATCH_OUTLINE;
    return data ? SWATCH_HATCH : SWATCH_HIDDEN_EMPTY;
}

CString layer_row_name(int layer, bool show_type) {
    if (!valid(layer) || LAYER_DESCRIPTORS[layer].name.IsEmpty())
        return CString();
    CString text = file_name_ptr(LAYER_DESCRIPTORS[layer].name.GetString());
    if (show_type && LAYER_DESCRIPTORS[layer].type != k_lt_sig) {
        text += " ";
        text += layer_type_abbrev(LAYER_DESCRIPTORS[layer].type);
    }
    return text;
}

CString layer_row_tip(int layer) {
    if (!valid(layer))
        return CString();
    CString text = LAYER_DESCRIPTORS[layer].name;
    text += " (";
    text += layer_type_abbrev(LAYER_DESCRIPTORS[layer].type);
    text += ")";
    return text.GetLength() > 79 ? text.Left(79) : text;
}

uint16_t layer_row_state(int layer) {
    if (!valid(layer))
        return 0;
    // A visible layer with data has flags 3; with the marker '+' (0x2B) the word becomes 0x032B.
    const unsigned flags =
        (layer_has_data(layer) ? 1u : 0u) | (LAYER_DESCRIPTORS[layer].is_visible() ? 2u : 0u);
    return static_cast<uint16_t>((flags << 8) | static_cast<uint8_t>(layer_polarity_marker(layer)));
}
