/*
 * Stores prepared elements on one or more layers. insert_values sets each value's D code slot,
 * add_to_layers writes it to pending table 2 layer by layer, and commit_pending then runs between
 * undo_step(true) and undo_step(false). Sublayers are chosen by looking at tables 0 and 1 only, so
 * values still pending in the same call do not influence one another. A failure before the commit
 * clears the pending tables, which also drops the values stored earlier in that call. Renumbering
 * is a separate operation on tables 0 and 1.
 */
#include "view/element_insertion.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_values.h"
#include "database/layer_operations.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "view/selection_state.h"

#include <algorithm>
#include <exception>
#include <vector>

uint8_t g_insert_as_scratch = 0;
int32_t g_dcode_override = 0;
INSERT_LAYERS g_insert_layers;

LAYER_CHOOSER_BASE operation_layer_range_set() {
    const int current = g_selection_state.layer;
    int last = current;
    if (g_selection_state.all_layers())
        last =
            std::max({ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer, current});
    const int first = g_selection_state.all_layers() ? 1 : current;
    LAYER_CHOOSER_BASE set;
    // The clamp to 1..255 also covers a current layer below 1: with layer 0 the loop would run
    // from 1 to 0, so the set stays empty.
    for (int l = std::max(first, 1); l <= std::min(last, 255); ++l)
        if (layer_is_visible(l))
            set.set(l, true);
    return set;
}

int current_dcode_index_or_override() {
    if (g_dcode_override == 0)
        return g_selection_state.current_dcode_index();
    // An override that has no slot falls back to the lowest defined D code, not to the current
    // one. With no D code defined the result is k_no_dcode_slot.
    const int slot = dcode_slot_of(g_dcode_override);
    if (slot != k_no_dcode_slot)
        return slot;
    const int lowest = first_dcode_number();
    return lowest > 0 ? dcode_slot_of(lowest) : k_no_dcode_slot;
}

// Returns a number, not a slot, and does not check that the override is defined. For an undefined
// override it can therefore name a different D code than current_dcode_index_or_override uses.
int current_dcode_or_override() {
    return g_dcode_override != 0 ? g_dcode_override : g_selection_state.dcode();
}

void set_dcode_override(int number) {
    g_dcode_override = number;
}

namespace {

bool is_even(int n) {
    return (n & 1) == 0;
}

// The number of the topmost sublayer of a polarity in one table; -2 or -1 when none.
int top_of_polarity(const LAYER_DATA& layer, bool even) {
    for (const SUBLAYER* s = layer.tail; s; s = s->prev)
        if (s->number > 0 && is_even(s->number) == even)
            return s->number;
    // The negative results keep the parity of the polarity asked for (-2 even, -1 odd), so callers
    // can still apply is_even to them.
    return even ? -2 : -1;
}

// Any element of the sublayers above `above` meets the box.
bool elements_above_meet(const LAYER_DATA& layer, int above, const lRECT& box) {
    // Walking down from the tail can stop at the first number not above the limit because the list
    // is in ascending order.
    for (const SUBLAYER* s = layer.tail; s && s->number > above; s = s->prev)
        for (const REGION* r = s->first; r; r = r->next) {
            const lRECT region_box = r->extent(true, false);
            if (region_box.is_inverted() || region_box.is_disjoint(box))
                continue;
            // A block is not searched: its extent meeting the box already counts as a hit, even if
            // none of its elements does.
            if (!r->is_leaf())
                return true;
            for (const ITEM_LINK* item = r->items.next; item; item = item->next)
                if (!DBP{const_cast<REGION*>(r), const_cast<ITEM_LINK*>(item)}
                         .extent(true)
                         .is_disjoint(box))
                    return true;
        }
    return false;
}

} // namespace

int choose_sublayer_number(bool scratch, int layer, const lRECT& box) {
    if (layer_state_bits(layer) & LAYER_NEGATIVE)
        scratch = !scratch;
    const LAYER_DATA& selected = ELEMENT_TABLES[1].layers[layer];
    const LAYER_DATA& unselected = ELEMENT_TABLES[0].layers[layer];
    // A real number beats the negative "none" results, so m stays negative only when neither table
    // has this polarity.
    const int m =
        std::max(top_of_polarity(selected, scratch), top_of_polarity(unselected, scratch));
    const int top = std::max(selected.tail ? selected.tail->number : 0,
                             unselected.tail ? unselected.tail->number : 0);
    if (m <= 0) {
        if (top <= 0)
            return m;
        // The layer holds only the other polarity, so one step up gives the wanted parity: scratch
        // (m = -2) over top 3 gives 4.
        return is_even(top) != is_even(m) ? top + 1 : top;
    }
    if (m == top)
        return m;
    // A sublayer of the other polarity lies above m: the element goes above everything when it
    // would be covered there.
    if (!box.is_inverted() &&
        (elements_above_meet(selected, m, box) || elements_above_meet(unselected, m, box)))
        return highest_sublayer_number(layer) + 1;
    return m;
}

bool renumber_sublayers(int layer) {
    bool changed = false;
    std::vector<SUBLAYER*> all;
    for (int t : {1, 0}) {
        LAYER_DATA& data = ELEMENT_TABLES[t].layers[layer];
        for (SUBLAYER* s = data.head; s && s->next;) {
            // After a merge s stays where it is, so its new neighbour is compared too and a run of
            // three or more equal polarities ends up in one sublayer.
            if (is_even(s->number) == is_even(s->next->number)) {
                move_region_list(s, s->next, false);
                changed = true;
            } else {
                s = s->next;
            }
        }
        for (SUBLAYER* s = data.head; s; s = s->next)
            all.push_back(s);
    }
    if (all.empty())
        return changed;
    // Both tables are numbered as one sequence, because their sublayers share one drawing order on
    // the layer.
    std::stable_sort(all.begin(), all.end(),
                     [](const SUBLAYER* a, const SUBLAYER* b) { return a->number < b->number; });
    int previous = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const int old = all[i]->number;
        // The number rises only where the polarity changes, and starting at 2 for an even first
        // sublayer keeps every parity intact. Example: table 1 with 2 and 3 and table 0 with 5
        // sort to 2, 3, 5 and become 2, 3, 3. Comparing with previous works because it has the
        // same parity as the number it replaced.
        const int now = i == 0 ? (is_even(old) ? 2 : 1)
                               : previous + (is_even(old) != is_even(previous) ? 1 : 0);
        if (now != old) {
            all[i]->number = now;
            changed = true;
        }
        previous = now;
    }
    return changed;
}

void renumber_all_sublayers() {
    for (int l = 1; l <= 255; ++l)
        if (ELEMENT_TABLES[0].layers[l].head || ELEMENT_TABLES[1].layers[l].head)
            renumber_sublayers(l);
}

// Overwrites value.layer, and with choose_sublayer also value.sublayer, so afterwards the caller's
// value holds those of the last layer tried.
int add_to_layers(ELEMENT_VALUE& value, const LAYER_CHOOSER_BASE& layers, bool choose_sublayer) {
    if (layers.first() < 1) {
        report_error(53);
        return 0;
    }
    g_target_table = 2;
    int written = 0;
    try {
        for (int l = 0; layers.next(l);) {
            value.layer = l;
            // The choice is made per layer, since sublayers and the negative state differ between
            // layers. The same element may get sublayer 1 on one layer and 3 on another.
            if (choose_sublayer)
                value.sublayer =
                    choose_sublayer_number(g_insert_as_scratch != 0, l, value.bounding_box());
            if (store_value(value, true))
                ++written;
        }
    } catch (const std::exception& e) {
        // Clears what was stored for earlier layers and earlier values as well, so the caller must
        // stop at -1 and not commit.
        clear_pending_tables();
        show_error("The element could not be stored: %s", e.what());
        return -1;
    }
    return written;
}

LAYER_CHOOSER_BASE insertion_layer_set() {
    if (!g_insert_layers.enabled)
        return operation_layer_range_set();
    LAYER_CHOOSER_BASE layers;
    for (int l = 0; g_insert_layers.layers.next(l);)
        if (layer_is_visible(l))
            layers.set(l, true);
    return layers;
}

int insert_value(ELEMENT_VALUE& value, bool choose_sublayer) {
    return insert_values(&value, 1, choose_sublayer);
}

int insert_values(ELEMENT_VALUE* values, size_t count, bool choose_sublayer) {
    const LAYER_CHOOSER_BASE layers = insertion_layer_set();
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        ELEMENT_VALUE& value = values[i];
        if (value.kind == KIND_NONE)
            continue;
        // Replaces whatever slot the caller had set. A caller that needs a particular D code has
        // to make it the current one and have no override in force.
        value.slot = current_dcode_index_or_override();
        value.sublayer = -1;
        const int added = add_to_layers(value, layers, choose_sublayer);
        if (added < 0)
            return 0; // the pending tables were cleared
        // Covers an empty layer set as well as stores that were all refused. Earlier values of
        // this call may already be pending, so they are cleared here to keep the insertion all or
        // nothing.
        if (added == 0) {
            clear_pending_tables();
            return 0;
        }
        any = true;
    }
    // With a count of 0, or only KIND_NONE values, nothing is pending and no undo step is opened.
    if (!any)
        return 0;
    undo_step(true);
    const int n = commit_pending(true, !choose_sublayer);
    undo_step(false);
    g_db_services.redraw_view();
    show_status_text(
        format_string("%d %s inserted", n, n == 1 ? "element" : "elements").GetString());
    return n;
}

// Takes effect only for insertions that ask for a chosen sublayer; add_to_layers ignores the flag
// otherwise.
void set_insert_as_scratch(bool scratch) {
    g_insert_as_scratch = scratch ? 1 : 0;
    show_status("Elements will be inserted as %s", scratch ? "scratch" : "paint");
}
