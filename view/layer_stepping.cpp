/*
 * Picks a target layer, makes it current through the database services and rewrites the Visible
 * flags of layers 1 to 255 to match. The stepping functions differ in how they search and in what
 * stays visible beside the target: pinned layers count only in next_layer, board layer 0 in all
 * three searches. Flags are written through show_layers, whose result tells whether a repaint is
 * needed.
 */
#include "view/layer_stepping.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_types.h"
#include "foundation/FoundationHooks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/SCREEN_GRID.h"

#include <algorithm>

uint8_t g_selected_display_mode = 0;
LAYER_CHOOSER_BASE g_stay_visible_layers;

namespace {

void invalidate_view() {
    g_view_dirty = 1;
    if (foundation_hooks().redraw_view)
        foundation_hooks().redraw_view();
}

bool set_current(int layer) {
    if (g_db_services.set_current_layer)
        g_db_services.set_current_layer(layer);
    return true;
}

int current_layer() {
    return g_db_services.current_layer ? g_db_services.current_layer() : 0;
}

bool pinned(int layer) {
    return g_stay_visible_layers.contains(layer);
}

int board_layer(int layer) {
    // Number 255 is folded into 0, so such layers are treated like those without a board layer.
    const uint8_t b = layer_desc(layer).bnum;
    return b == 255 ? 0 : b;
}

int highest_layer() {
    return std::max(element_table(0).highest_layer, element_table(1).highest_layer);
}

// Sets exactly the layers the predicate accepts visible; true when anything changed.
template <class Pred> bool show_layers(Pred visible) {
    bool changed = false;
    for (int l = 1; l < 256; ++l) {
        const bool on = visible(l);
        // Only flags that differ are written, so the result stays false when the view already
        // shows the right layers.
        if (layer_desc(l).is_visible() != on) {
            set_layer_flags(l, on, LAYER_VISIBLE);
            changed = true;
        }
    }
    return changed;
}

void after_visibility_change(bool changed) {
    if (!changed)
        return;
    invalidate_view();
}

} // namespace

uint8_t display_mask_bit(unsigned command_id) {
    switch (command_id) {
    case 32802:
        return 1;
    case 32803:
        return 2;
    case 32804:
        return 8;
    case 32805:
        return 4;
    case 33221:
        return 16;
    default:
        return 0;
    }
}

void toggle_display_bit(unsigned command_id) {
    // An unknown command gives bit 0, which leaves the mask as it was, though the view is still
    // repainted.
    ELEMENT_DISPLAY_MASK ^= display_mask_bit(command_id);
    invalidate_view();
}

bool board0_always_visible() {
    return view_options() & k_view_opt_board0_visible;
}

void next_layer(bool forward) {
    const int current = current_layer();
    auto candidate = [&](int l) { return l != current && !pinned(l) && layer_has_data(l); };
    // A result equal to current means nothing found yet, which is why candidate excludes the
    // current layer. With data on 2, 5 and 9, forward goes from 5 to 9 and from 9 around to 2.
    // Without a candidate the current layer stays and is shown alone with the pinned ones.
    int result = current;
    if (forward) {
        for (int l = current + 1; l < 256 && result == current; ++l)
            if (candidate(l))
                result = l;
        for (int l = 1; l < 256 && result == current; ++l)
            if (candidate(l))
                result = l;
    } else {
        for (int l = current - 1; l >= 1 && result == current; --l)
            if (candidate(l))
                result = l;
        for (int l = 255; l >= 1 && result == current; --l)
            if (candidate(l))
                result = l;
    }
    set_current(result);
    const bool board0 = board0_always_visible();
    after_visibility_change(show_layers(
        [&](int l) { return l == result || pinned(l) || (board0 && board_layer(l) == 0); }));
}

void next_board_layer(bool forward) {
    const int b = board_layer(current_layer());
    const bool board0 = board0_always_visible();
    int found = 0, found_b = 0;
    int wrap = 0, wrap_b = 0;
    // One pass gathers the nearest board layer in the direction (found) and the far end to wrap to
    // (wrap). With data on board layers 1, 2 and 4, forward from 2 finds 4; from 4 nothing is
    // higher, so wrap gives 1. The strict comparisons keep the first layer met, which is the
    // highest-numbered one of its board layer.
    for (int l = highest_layer(); l >= 1; --l) {
        if (!layer_has_data(l))
            continue;
        const int lb = board_layer(l);
        if (board0 && lb == 0)
            continue;
        if (forward ? lb > b && (!found || lb < found_b) : lb < b && (!found || lb > found_b)) {
            found = l;
            found_b = lb;
        }
        if (!wrap || (forward ? lb < wrap_b : lb > wrap_b)) {
            wrap = l;
            wrap_b = lb;
        }
    }
    if (!found) {
        found = wrap;
        found_b = wrap_b;
    }
    if (found)
        set_current(found);
    // When no layer qualifies, board layer 0 is shown and the current layer is left alone.
    const int shown_b = found ? found_b : 0;
    const int cur = current_layer();
    CString text;
    text.Format("Board layer %d (%s)", shown_b,
                layer_type_abbrev(layer_desc(cur).type).GetString());
    if (!layer_desc(cur).name.IsEmpty())
        text += ": " + layer_desc(cur).name;
    show_status_text(text.GetString());
    show_layers([&](int l) {
        const int lb = board_layer(l);
        return lb == shown_b || (board0 && lb == 0);
    });
    invalidate_view();
    for (int l = 1; l < 256; ++l) {
        if (board_layer(l) != shown_b)
            continue;
        const unsigned state = layer_desc(l).state;
        if (state & LAYER_SCRATCH)
            report_error((state & LAYER_NEGATIVE) ? 112 : 111, l, shown_b);
        break;
    }
}

void show_next_layer_only(int from, int step) {
    const int n = highest_layer();
    if (step != 0 && n <= 1) {
        sound_warning_beep();
        return;
    }
    const bool board0 = board0_always_visible();
    int l = from;
    if (step != 0) {
        // At most n tries, so the loop ends even when no layer has data. With n 4, from 3 and step
        // 1 it tries 4, 1, 2 and finally 3 itself.
        for (int i = 0; i < n; ++i) {
            l += step;
            if (l < 1 || l > n) {
                l = l < 1 ? n : 1;
                sound_warning_beep();
            }
            if (board0 && board_layer(l) == 0)
                continue;
            if (layer_has_data(l))
                break;
        }
    }
    set_current(l);
    after_visibility_change(
        show_layers([&](int k) { return k == l || (board0 && board_layer(k) == 0); }));
}

bool step_current_layer(int n) {
    int l = current_layer() + n;
    if (l < 1 || l > 255) {
        sound_warning_beep();
        // Wrapping lands on the end of the range and drops the excess: 250 plus 10 gives layer 1,
        // not 5.
        l = l < 1 ? 255 : 1;
    }
    return set_current(l);
}

void layer_key(int layer, int mode) {
    if (layer < 1 || layer > 255) {
        sound_warning_beep();
        return;
    }
    switch (mode) {
    case 0:
        set_current(layer);
        break;
    case 1:
        set_layer_flags(layer, !layer_desc(layer).is_visible(), LAYER_VISIBLE);
        // Flipping the flag always changes something, so the repaint is unconditional.
        after_visibility_change(true);
        break;
    case 2:
        show_next_layer_only(layer, 0);
        break;
    default:
        break;
    }
}
