/*
 * Counts elements by walking the linked group lists, multiplying by the copies of step-and-repeat
 * blocks on the way. Some functions give a single total and can stop early at a limit, others
 * split the total by kind, and the callback walk hands over each plain group with the shared block
 * stack and list override set for it. The text functions at the end turn a count into a status
 * message.
 */
#include "database/element_counts.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/TEXT_BLOCK.h"
#include "database/element_walks.h"
#include "database/text_geometry.h"
#include "foundation/messages.h"

#include <cstring>

int region_element_count(const REGION* r) {
    switch (r->kind) {
    case KIND_SR: {
        const SR_BLOCK* sr = r->sr_block();
        // The product is formed in 64 bits and then clamped: 50000 elements repeated 300 by 200
        // times make 3000000000, which is returned as INT32_MAX.
        int64_t n = int64_t(count_list_elements(sr)) * sr->nx * sr->ny;
        return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
    }
    case KIND_TEXT: {
        const TEXT_BLOCK* t = r->text_block();
        // A text in a catalogue font counts as one element, any other as its strokes.
        return is_font_name(t->font_name.GetString()) ? 1 : count_list_elements(t);
    }
    default:
        return r->item_count();
    }
}

int count_list_elements(const LIST_HOLDER* holder, int limit) {
    int64_t n = 0;
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        // The limit is tested between groups only, so the result can pass it: with limit 10 and
        // three groups of 7 the walk stops at 14.
        if (limit >= 0 && n >= limit)
            break;
        n += region_element_count(r);
    }
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

int first_item_count(const REGION* r) {
    while (r && r->is_block())
        r = r->block_first();
    return r ? r->item_count() : 0;
}

int count_layer_set(int table, const LAYER_CHOOSER_BASE& set, int limit) {
    const ELEMENT_TABLE& t = ELEMENT_TABLES[table];
    int n = 0;
    int l = 0;
    // The count can overshoot the limit, and a remainder of -1 would mean no limit, so the loop
    // ends before a spent limit is passed on.
    while (set.next(l) && l <= t.highest_layer && (limit < 0 || n < limit))
        n += t.layers[l].count_elements(limit < 0 ? -1 : limit - n);
    return n;
}

int count_elements_limited(unsigned tables, const LAYER_CHOOSER_BASE& set, int limit) {
    int n = 0;
    if (tables & 2)
        n += count_layer_set(1, set, limit);
    // With limit 10 and 4 elements found in table 1, table 0 is searched with limit 6.
    if ((tables & 1) && (limit < 0 || n < limit))
        n += count_layer_set(0, set, limit < 0 ? -1 : limit - n);
    return n;
}

int count_selected_elements() {
    return ELEMENT_TABLES[1].count_elements(-1);
}

namespace {

void add_kind_counts(const LIST_HOLDER* holder, bool visible_only, int64_t weight,
                     ELEMENT_COUNTS& counts) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_SR) {
            const SR_BLOCK* sr = r->sr_block();
            // Weights multiply through nested blocks: a 2 by 3 block inside a 4 by 1 block counts
            // each item 24 times.
            add_kind_counts(sr, visible_only, weight * sr->nx * sr->ny, counts);
        } else if (r->kind == KIND_TEXT) {
            // The nested groups are counted whatever the font, so these figures can differ from
            // region_element_count.
            add_kind_counts(r->text_block(), visible_only, weight, counts);
        } else if (r->kind <= KIND_COMPONENT && (!visible_only || r->is_visible())) {
            counts.n[r->kind] += static_cast<int32_t>(r->item_count() * weight);
        }
    }
}

} // namespace

ELEMENT_COUNTS layer_kind_counts(const LAYER_DATA& layer, bool visible_only) {
    ELEMENT_COUNTS counts;
    for (const SUBLAYER* s = layer.head; s; s = s->next)
        add_kind_counts(s, visible_only, 1, counts);
    return counts;
}

ELEMENT_COUNTS layer_kind_counts_both(int layer, bool visible_only) {
    ELEMENT_COUNTS counts = layer_kind_counts(ELEMENT_TABLES[0].layers[layer], visible_only);
    ELEMENT_COUNTS sel = layer_kind_counts(ELEMENT_TABLES[1].layers[layer], visible_only);
    for (int k = 0; k < 6; ++k)
        counts.n[k] += sel.n[k];
    return counts;
}

void walk_region_counts(REGION* r, bool visible_only, COUNT_FN fn, void* context) {
    if (r->kind == KIND_SR) {
        SR_STACK_ARRAY.push_block(*r->sr_block());
        struct POP {
            ~POP() { SR_STACK_ARRAY.pop(); }
        } pop;
        CountLayerElements(r->sr_block(), visible_only, fn, context);
    } else if (r->kind == KIND_TEXT) {
        struct RESTORE {
            // Read when the guard is built, before the override is replaced, so that leaving the
            // text puts the previous list back.
            LIST_HOLDER* saved = g_insert_list_override;
            ~RESTORE() { g_insert_list_override = saved; }
        } restore;
        g_insert_list_override = r->text_block();
        CountLayerElements(r->text_block(), visible_only, fn, context);
    } else if (!visible_only || r->is_visible()) {
        g_el_counter.bind(r);
        // Repeats are not multiplied in here; the enclosing blocks are on SR_STACK_ARRAY while the
        // callback runs.
        fn(r->item_count(), context, r);
    }
}

void CountLayerElements(LIST_HOLDER* holder, bool visible_only, COUNT_FN fn, void* context) {
    // The next pointer is read after the callback returns, so the callback must not free or unlink
    // the group.
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next)
        walk_region_counts(r, visible_only, fn, context);
}

namespace {

CString plural_noun(int count, const char* noun, bool plural_es) {
    CString text(noun);
    size_t len = std::strlen(noun);
    bool ends_ed = len >= 2 && std::strcmp(noun + len - 2, "ed") == 0;
    // Zero takes the plural too, and a word ending in "ed" is left alone: 0 gives "elements",
    // while "selected" stays as it is.
    if (count != 1 && len > 0 && !ends_ed)
        text += plural_es ? "es" : "s";
    return text;
}

} // namespace

CString count_found_text(int count, const char* noun, const char* verb, bool plural_es) {
    CString text = count_noun_text(count, noun, true, plural_es);
    text += " ";
    text += verb ? verb : "found";
    return text;
}

CString count_noun_text(int count, const char* noun, bool capitalise, bool plural_es) {
    CString text;
    if (count == 0)
        text = capitalise ? "No" : "no";
    else if (count == 1)
        text = capitalise ? "One" : "one";
    else
        text.Format("%d", count);
    text += " ";
    text += plural_noun(count, noun ? noun : "element", plural_es);
    return text;
}

void report_operation_count(int count, const char* noun, const char* verb, bool plural_es) {
    show_status_text(count_found_text(count, noun, verb, plural_es));
}
