/*
 * Visits stored elements by recursing through lists of groups and hands each one to the callback
 * of its kind. The entry points pick layers and sublayers and lead to walk_list, which enters
 * blocks, lets prepare_group set the window, slot and cursor, and has walk_group load elements and
 * call back. Place, copy offset, cursor and loaded element are shared globals, so a callback that
 * starts a second walk would overwrite the state of the first. A false result travels up through
 * the callers as the sign of an aborted walk.
 */
#include "view/kind_walk.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "geometry/lPOLYGROUP.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>

lRECT g_walk_window;
bool g_group_inside_window = false;

namespace {

// What abort_walk throws; only the engine catches it.
struct WALK_ABORT {};

lPOINT copy_offset() {
    return lPOINT(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y);
}

// The half sizes the walk window grows by for a group.
void group_half_size(const REGION* r, int32_t& hx, int32_t& hy) {
    hx = hy = 0;
    if (r->kind == KIND_PATH) {
        hx = hy = tool_half_diameter(r->slot);
        return;
    }
    if (r->kind > KIND_ARC)
        return;
    const APERTURE* a = aperture_of_slot(r->slot);
    if (!a)
        return;
    const lPOINT size = a->get_size(true);
    const int32_t sx = size.x;
    // An arc, and a trace whose aperture shape is not 2, takes the x size on both axes; a pad
    // keeps its own height.
    const int32_t sy =
        r->kind == KIND_ARC || (r->kind == KIND_TRACE && a->shape != 2) ? sx : size.y;
    // Halves are rounded up so that the window does not come out too small: a size of 7 gives (7 +
    // 1) / 2 = 4. The 64-bit sum keeps the largest 32-bit size from overflowing.
    hx = static_cast<int32_t>((int64_t(sx) + 1) / 2);
    hy = static_cast<int32_t>((int64_t(sy) + 1) / 2);
}

// Prepares a group: false for an empty or hidden group or one whose box misses the window.
bool prepare_group(REGION* r) {
    if (!r->items.next || !r->is_visible())
        return false;
    const lRECT& view = g_view_box;
    if (view.is_inverted()) {
        // An inverted view box means no limit. The full coordinate range is used as it is, because
        // growing or shifting it would leave the 32-bit range.
        g_walk_window = lRECT(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    } else {
        int32_t hx = 0, hy = 0;
        group_half_size(r, hx, hy);
        g_walk_window = view;
        g_walk_window.inflate_xy(hx, hy);
        // Group boxes are stored without the copy offset, so the window moves instead of them.
        // With a view of x 0 to 100, a half size of 5 and an offset of 1000, the window becomes -5
        // to 105 and then -1005 to -895.
        g_walk_window = g_walk_window.offset_by(lPOINT(-CURRENT_SR_OFFSET.x, -CURRENT_SR_OFFSET.y));
    }
    // An inverted group box neither rejects the group here nor counts as inside below, so its
    // elements are tested one by one.
    if (!r->box.is_inverted() && r->box.is_disjoint(g_walk_window))
        return false;
    g_element_value.slot = r->slot;
    g_element_value.kind = r->kind;
    g_walk_cursor = DBP{r, r->items.next};
    g_group_inside_window = !r->box.is_inverted() && r->box.is_inside(g_walk_window);
    return true;
}

// The element test against the walk window (in the copy's own coordinates).
bool element_in_window(int kind, const ITEM_LINK* item) {
    switch (kind) {
    case KIND_PAD:
        // The window already includes half the aperture, so testing the pad's centre is enough.
        return g_walk_window.contains(static_cast<const PAD_ITEM*>(item)->pos);
    default: {
        const lRECT box = item_extent(kind, item);
        return box.is_inverted() || !box.is_disjoint(g_walk_window);
    }
    }
}

void walk_group(REGION* r, KIND_CALLBACK callback) {
    // The next link is read only after the callback returns, so a callback must not unlink or free
    // the current item.
    for (ITEM_LINK* item = r->items.next; item; item = item->next) {
        if (!g_group_inside_window && !element_in_window(r->kind, item))
            continue;
        g_walk_cursor.item = item;
        load_current_element(r->kind);
        callback();
    }
}

bool walk_list(LIST_HOLDER* head, const WALK_CALLBACKS& callbacks, bool descend) {
    for (REGION* r = head->first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            if (!descend || !r->sr_block())
                continue;
            const SR_BLOCK* block = r->sr_block();
            const SR_OFFSET saved = CURRENT_SR_OFFSET;
            bool go_on = true;
            // Counting down with nx 2 and ny 3 visits (1,2), (1,1), (1,0), (0,2), (0,1), (0,0).
            // Each copy starts from the enclosing block's offset in saved, so nested blocks add
            // up; a count of 0 visits nothing.
            for (int i = block->nx - 1; go_on && i >= 0; --i)
                for (int j = block->ny - 1; go_on && j >= 0; --j) {
                    CURRENT_SR_OFFSET.set_copy(saved.x, saved.y, i, j, *block);
                    go_on = walk_list(r->sr_block(), callbacks, true);
                }
            CURRENT_SR_OFFSET = saved;
            if (!go_on)
                return false;
            continue;
        }
        if (r->kind == KIND_TEXT) {
            if (!descend || !r->text_block())
                continue;
            TEXT_BLOCK* const saved = g_current_text_block;
            g_current_text_block = r->text_block();
            const bool go_on = walk_list(r->text_block(), callbacks, true);
            g_current_text_block = saved;
            if (!go_on)
                return false;
            continue;
        }
        // Kinds above component have no entry in by_kind, so this test must come before the array
        // is indexed.
        if (r->kind > KIND_COMPONENT || !prepare_group(r))
            continue;
        const KIND_CALLBACK callback = callbacks.by_kind[r->kind];
        if (!callback)
            continue;
        // The exception ends at the group and becomes a plain false, which lets the enclosing
        // levels put back their copy offset and text block before they return.
        try {
            walk_group(r, callback);
        } catch (const WALK_ABORT&) {
            return false;
        }
    }
    return true;
}

} // namespace

// The caller provides the copy offset and the layer fields of g_element_value, since neither is
// set on this route.
bool walk_kind_list(LIST_HOLDER* head, const WALK_CALLBACKS& callbacks, bool descend) {
    return walk_list(head, callbacks, descend);
}

bool walk_sublayer(SUBLAYER* s, const WALK_CALLBACKS& callbacks, uint8_t flags) {
    if (!(flags & k_walk_scratch) && s->is_scratch())
        return true;
    const EL_PLACE place = EL_PLACE::of_sublayer(s);
    g_element_value.table = place.table;
    g_element_value.layer = place.layer;
    g_element_value.sublayer = place.sublayer;
    return walk_list(s, callbacks, (flags & k_walk_descend) != 0);
}

bool walk_layer_kinds(LAYER_DATA& layer, const WALK_CALLBACKS& callbacks, uint8_t flags) {
    // A skipped layer returns true because false would end the walk of the remaining layers.
    if (!layer.is_shown() || (!(flags & k_walk_negative) && layer.is_negative()))
        return true;
    g_element_value.reset();
    CURRENT_SR_OFFSET = SR_OFFSET();
    bool result = true;
    for (SUBLAYER* s = layer.head; s && result; s = s->next)
        result = walk_sublayer(s, callbacks, flags);
    g_element_value.reset();
    return result;
}

bool walk_active_layers(const WALK_CALLBACKS& callbacks) {
    for (int l = 1; l <= 255; ++l) {
        if (!layer_is_visible(l))
            continue;
        for (int t : {0, 1})
            if (ELEMENT_TABLES[t].is_shown() &&
                !walk_layer_kinds(ELEMENT_TABLES[t].layers[l], callbacks, 7))
                return false;
    }
    return true;
}

bool walk_tables(bool selected_only, const WALK_CALLBACKS& callbacks, bool not_descend,
                 bool include_scratch) {
    const uint8_t flags = uint8_t(k_walk_negative | (not_descend ? 0 : k_walk_descend) |
                                  (include_scratch ? k_walk_scratch : 0));
    if (selected_only) {
        // These sublayers bypass walk_layer_kinds, so neither its reset of the copy offset nor its
        // test for negative layers applies.
        for (int l = std::min(ELEMENT_TABLES[1].highest_layer, 255); l >= 1; --l) {
            LAYER_DATA& data = ELEMENT_TABLES[1].layers[l];
            if (!data.is_shown())
                continue;
            for (SUBLAYER* s = data.head; s; s = s->next)
                if (!walk_sublayer(s, callbacks, flags))
                    return false;
        }
        return true;
    }
    const int highest =
        std::min(std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer), 255);
    for (int l = highest; l >= 1; --l)
        for (int t : {0, 1})
            if (ELEMENT_TABLES[t].is_shown() &&
                !walk_layer_kinds(ELEMENT_TABLES[t].layers[l], callbacks, flags))
                return false;
    return true;
}

bool walk_layer_set_all(const WALK_CALLBACKS& callbacks, const LAYER_CHOOSER_BASE& layers) {
    for (int l = 0; layers.next(l);) {
        if (!layer_is_visible(l))
            continue;
        for (int t : {0, 1}) {
            LAYER_DATA& data = ELEMENT_TABLES[t].layers[l];
            if (!ELEMENT_TABLES[t].is_shown() || !data.is_shown())
                continue;
            for (SUBLAYER* s = data.head; s; s = s->next)
                if (!walk_list(s, callbacks, true))
                    return false;
        }
    }
    return true;
}

void abort_walk() {
    // Throw this only from a callback run by walk_group; nothing else in the engine catches it.
    throw WALK_ABORT{};
}

void load_current_element(int kind) {
    // Place and slot come from the sublayer and the group, not from the item, so they are carried
    // across load_item.
    const int32_t table = g_element_value.table, layer = g_element_value.layer,
                  sublayer = g_element_value.sublayer, slot = g_element_value.slot;
    g_element_value.load_item(kind, g_walk_cursor.item);
    g_element_value.table = table;
    g_element_value.layer = layer;
    g_element_value.sublayer = sublayer;
    g_element_value.slot = slot;
    const lPOINT off = copy_offset();
    if (off == lPOINT())
        return;
    switch (kind) {
    case KIND_PAD:
        g_element_value.point = g_element_value.point + off;
        break;
    case KIND_TRACE:
        g_element_value.seg = END_PTS(g_element_value.seg.p1 + off, g_element_value.seg.p2 + off);
        break;
    case KIND_ARC:
        g_element_value.arc.centre = g_element_value.arc.centre + off;
        break;
    case KIND_POLYGON:
        if (g_element_value.polygon)
            g_element_value.polygon->translate(off);
        break;
    default:
        if (g_element_value.record)
            translate_item(kind, g_element_value.record, off);
        break;
    }
}

bool frame_contains_end(const END_PTS& points) {
    const lRECT frame = job_frame();
    // A trace that crosses the frame with both ends outside gives false.
    return frame.contains(points.p1) || frame.contains(points.p2);
}
