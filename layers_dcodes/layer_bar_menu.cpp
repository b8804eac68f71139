/*
 * Supplies the layer bar's context menu as a fixed row table plus a per-layer state, and carries
 * out the selection commands on one layer. The rows and the state are tied together only by the
 * command id: the state overrides the text, check mark or enabling of a row with the same number,
 * so an id changed in one place must change in the other. The state is read from the layer
 * descriptors, element counts and paint/scratch queries at the moment of the call. Selecting moves
 * elements from element table 0 to the same layer of table 1.
 */
#include "layers_dcodes/layer_bar_menu.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/layer_names.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "layers_dcodes/layer_bar_rows.h"
#include "layers_dcodes/polarity_layers.h"

namespace {

using R = LAYER_BAR_MENU_ROW;

// Popup rows open a submenu and End closes the innermost open one, so the two must balance: the
// Delete popup sits inside the edit popup and has its own End. Captions such as "SIG..." or
// "<Unnamed>..." are replaced per layer by layer_bar_menu_state.
constexpr LAYER_BAR_MENU_ROW k_rows[] = {
    {R::Item, 32919, "&Visible (ON)"},
    {R::Item, 32921, "&Negative"},
    {R::Item, 32922, "&Scratch"},
    {R::Separator, 0, nullptr},
    {R::Item, 32923, "&Color..."},
    {R::Item, 32924, "SIG..."},
    {R::Item, 32925, "<Unnamed>..."},
    {R::Item, 33184, "&Board Layer #..."},
    {R::Item, 33296, "Board Layer &ON"},
    {R::Item, 33298, "Board Layer O&FF"},
    {R::Separator, 0, nullptr},
    {R::Popup, 0, k_bar_popup_select},
    {R::Item, 33140, "&New"},
    {R::Item, 33070, "&Add"},
    {R::Item, 33071, "&Remove"},
    {R::Separator, 0, nullptr},
    {R::Item, 33479, "A&ll"},
    {R::Item, 33480, "&Traces"},
    {R::Item, 33481, "&Pads"},
    {R::Item, 33482, "Pol&ygons"},
    {R::Item, 33483, "Routin&g Paths"},
    {R::End, 0, nullptr},
    {R::Popup, 0, k_bar_popup_edit},
    {R::Popup, 0, "&Delete"},
    {R::Item, 33066, "&All"},
    {R::Item, 33109, "&Traces"},
    {R::Item, 33110, "&Pads"},
    {R::Item, 33220, "Pol&ygons"},
    {R::End, 0, nullptr},
    {R::Item, 33069, "&Transfer..."},
    {R::Item, 33068, "&Replicate..."},
    {R::Item, 33067, "&Swap..."},
    {R::Item, 33331, "&Move"},
    {R::End, 0, nullptr},
    {R::Popup, 0, k_bar_popup_paint},
    {R::Item, 33414, "&Separate"},
    {R::Item, 33415, "&Combine"},
    {R::Item, 33425, "Separate &All"},
    {R::Item, 33426, "Combine A&ll"},
    {R::Item, 33419, "E&xpose Scratch"},
    {R::Item, 33796, "&Optimize"},
    {R::End, 0, nullptr},
    {R::Item, 33775, "Combine By Board Number"},
    {R::Item, 33413, "Compact"},
    {R::Separator, 0, nullptr},
    {R::Item, 33592, "Only This Visible"},
    {R::Item, 34029, "Stays Visible"},
    {R::Item, 33654, "Convert To Positive"},
    {R::Item, 33658, "Setup VIA Range..."},
    {R::Item, 10, "P&roperties..."},
    {R::Separator, 0, nullptr},
    {R::Item, 33639, "Shortcuts Enabled"},
    {R::Item, 33930, "Change Font"},
};

} // namespace

// The span views a table with static lifetime, so callers may keep it.
std::span<const LAYER_BAR_MENU_ROW> layer_bar_menu_rows() {
    return k_rows;
}

LAYER_BAR_MENU_STATE layer_bar_menu_state(int layer, bool is_move_tool_active) {
    LAYER_BAR_MENU_STATE state;
    // An index outside 1 to 255 falls back to layer 1, which keeps the descriptor lookup below in
    // range; the selection functions return 0 instead.
    if (layer < 1 || layer > 255)
        layer = 1;
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    auto& items = state.items;
    items[32919].checked = d.is_visible();
    items[32921].checked = (d.state & LAYER_NEGATIVE) != 0;
    items[32922].checked = (d.state & LAYER_SCRATCH) != 0;
    items[32924].text = layer_type_abbrev(d.type) + "...";
    items[32925].text.Format("%d: %s...", layer, layer_name(layer).GetString());
    items[33184].text.Format("&Board Layer #%d...", int(d.bnum));

    const bool data = layer_has_data(layer);
    state.layer_popups_enabled = data && d.is_visible();
    const ELEMENT_COUNTS c = layer_kind_counts_both(layer, false);
    const bool traces = c.n[KIND_TRACE] + c.n[KIND_ARC] > 0;
    // One count governs both the delete and the select command of a kind, and arcs count as
    // traces, as they do in select_layer_kind.
    for (const unsigned id : {33109u, 33480u})
        items[id].enabled = traces;
    for (const unsigned id : {33110u, 33481u})
        items[id].enabled = c.n[KIND_PAD] > 0;
    for (const unsigned id : {33220u, 33482u})
        items[id].enabled = c.n[KIND_POLYGON] > 0;
    items[33483].enabled = c.n[KIND_PATH] > 0;
    items[33331].checked = is_move_tool_active;
    items[33654].enabled = state.layer_popups_enabled && d.is_negative();
    items[10].enabled = data;
    items[33658].enabled = d.is_via();
    items[33413].enabled = first_empty_layer_from(1) != 0;
    items[33639].checked = g_layer_bar_shortcuts;

    // Paint And Scratch.
    const int switches = layer_switch_count(layer);
    const bool starts_scratch = layer_starts_with_scratch(layer);
    // With layer 5 and two switches the caption reads "Separate Layer 5 Into 5-7". Switches take
    // precedence over a scratch start; with neither, the caption is left alone and the row is
    // disabled.
    if (switches > 0)
        items[33414].text.Format("&Separate Layer %d Into %d-%d", layer, layer, layer + switches);
    else if (starts_scratch)
        items[33414].text = "&Extract Inner Scratch";
    items[33414].enabled = switches > 0 || starts_scratch;
    int inactive = 0;
    const LAYER_RANGE run = board_layer_run(layer, &inactive);
    // A run of a single layer has first equal to last and leaves nothing to combine.
    items[33415].enabled = !run.empty() && run.last > run.first;
    if (items[33415].enabled)
        items[33415].text.Format("&Combine Layers %d-%d", run.first, run.last);
    items[33425].enabled = any_layer_needs_separation();
    items[33426].enabled = has_combinable_layers();
    items[33419].enabled = starts_scratch;
    items[34029].checked = g_stay_visible_layers.contains(layer);
    return state;
}

// A negative mode deselects the layer, zero replaces the whole selection with it, and a positive
// mode adds it to what is selected.
int select_layer_elements(int mode, int layer) {
    if (layer < 1 || layer > 255)
        return 0;
    if (mode < 0)
        return deselect_layer(layer);
    if (mode == 0)
        deselect_all();
    return select_layers(LAYER_CHOOSER_BASE::range_of(layer, layer), false);
}

int select_layer_kind(int layer, int kind) {
    if (layer < 1 || layer > 255)
        return 0;
    BUSY_GUARD busy(1);
    deselect_all();
    if (kind == k_bar_select_all)
        return select_layers(LAYER_CHOOSER_BASE::range_of(layer, layer), false);
    const auto wanted = [kind](const REGION* r) {
        if (!r->is_leaf())
            return false;
        switch (kind) {
        case k_bar_select_pads:
            return r->kind == KIND_PAD;
        case k_bar_select_traces:
            return r->kind == KIND_TRACE || r->kind == KIND_ARC;
        case k_bar_select_polygons:
            return r->kind == KIND_POLYGON;
        // Any kind value not listed above ends up here and selects routing paths.
        default:
            return r->kind == KIND_PATH;
        }
    };
    int n = 0;
    LAYER_DATA& from = ELEMENT_TABLES[0].layers[layer];
    LAYER_DATA& to = ELEMENT_TABLES[1].layers[layer];
    for (SUBLAYER* s = from.head; s; s = s->next) {
        SUBLAYER* target = nullptr;
        // The walk holds the address of the link that leads to the current region, so the head and
        // later regions unlink alike. After an unlink the link already leads to the next region
        // and must not be advanced.
        REGION** link = &s->first;
        while (REGION* r = *link) {
            if (!wanted(r)) {
                link = &r->next;
                continue;
            }
            // The part in table 1 is requested at the first match only, so a part without matches
            // asks for none.
            if (!target)
                target = to.get_sublayer(s->number);
            // Same layer, same part: the layer's counts stay as they are.
            *link = r->next;
            // The source link already skips r, so its next pointer is free to reuse; the reverse
            // order would lose the rest of the source list. Prepending reverses the order: pads A
            // and C around trace B arrive as C, A, while B stays.
            r->next = target->first;
            target->first = r;
            r->holder = target;
            // The result adds up the element count of each region, not the number of regions
            // moved.
            n += region_element_count(r);
        }
    }
    // Emptied parts are removed only after the loop, which still needs their next pointers.
    from.remove_empty_sublayers();
    refresh_highest_layers(3);
    g_view_dirty = 1;
    return n;
}
