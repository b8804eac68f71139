/*
 * Keeps a layer's parts in a doubly linked list and moves, copies, counts, shifts and deletes the
 * elements below them. find_sublayer resolves a code, and get_sublayer builds on it to create a
 * missing part. Use counts in g_el_counter are subtracted while the REGIONs are still linked, and
 * undo is recorded before that. Operations that fill or empty a layer also keep the owning table's
 * highest layer right, through raise_highest or refresh_highest.
 */
#include "database/LAYER_DATA.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PLACE.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/region_translate.h"
#include "database/undo_recording.h"

namespace {

// Only the low bit counts, so negative codes work too: -1 pairs with 1, 3, 5 and -2 with 2, 4, 6.
bool same_parity(int a, int b) {
    return ((a ^ b) & 1) == 0;
}

} // namespace

int SUBLAYER::layer() const {
    LAYER_DATA* l = layer_data();
    return l ? l->layer : 0;
}

int SUBLAYER::table_id() const {
    LAYER_DATA* l = layer_data();
    return l ? l->table_id() : -1;
}

// Part 2 is scratch and part 3 paint; with the Scratch bit set the answers swap. The numbers stay
// as they are, so code that tests parity directly sees the stored polarity, not the drawn one.
bool SUBLAYER::is_scratch() const {
    bool even = (number & 1) == 0;
    return (layer_state_bits(layer()) & LAYER_SCRATCH) ? !even : even;
}

bool SUBLAYER::is_shown() const {
    return is_table_shown(table_id()) && layer_is_visible(layer());
}

bool SUBLAYER::layer_is_negative() const {
    return (layer_state_bits(layer()) & LAYER_NEGATIVE) != 0;
}

bool SUBLAYER::matches_number(const SUBLAYER* sublayer, int code) {
    if (!sublayer)
        return false;
    if (code == 0)
        return true;
    if (code > 0)
        return sublayer->number == code;
    return same_parity(sublayer->number, code);
}

int LAYER_DATA::table_id() const {
    return owner ? owner->id : -1;
}

// With parts 1, 2 and 5, code 3 returns part 5, the first one not below it, so a result for a
// positive code is not yet a match; get_sublayer checks it with matches_number. A negative code
// looks at the tail alone: here -2 gives null although part 2 exists.
SUBLAYER* LAYER_DATA::find_sublayer(int code) const {
    if (code == 0)
        return head;
    if (code > 0) {
        if (tail && tail->number == code)
            return tail;
        for (SUBLAYER* s = head; s; s = s->next)
            if (s->number >= code)
                return s;
        return nullptr;
    }
    return tail && same_parity(tail->number, code) ? tail : nullptr;
}

// With a tail of 5, code -2 appends part 6 after all the others; on an empty layer -1 creates 1
// and -2 creates 2. The table's highest layer is not raised here, so callers that add elements do
// it.
SUBLAYER* LAYER_DATA::get_sublayer(int code) {
    SUBLAYER* found = find_sublayer(code);
    if (SUBLAYER::matches_number(found, code))
        return found;
    int number;
    if (code == 0)
        number = 1;
    else if (code < 0)
        number = tail ? tail->number + 1 : -code; // the tail's parity differs from the code's
    else
        number = code;
    // A positive code's lookup result is its insertion point; otherwise the tail.
    return insert_sublayer(code > 0 ? found : nullptr, number, nullptr);
}

// If no part has the polarity, the result is the code -1 or -2, which get_sublayer turns into a
// new part.
int LAYER_DATA::last_sublayer_number(bool scratch) const {
    for (SUBLAYER* s = tail; s; s = s->prev)
        if (((s->number & 1) == 0) == scratch)
            return s->number;
    return scratch ? -2 : -1;
}

// A null `before` appends. The ascending order is not checked, so the caller must pass the right
// neighbour, and must re-point the holders of the REGIONs in `first`, as adopt_sublayers does.
SUBLAYER* LAYER_DATA::insert_sublayer(SUBLAYER* before, int number, REGION* first) {
    auto* s = new SUBLAYER;
    s->number = number;
    s->first = first;
    s->owner = this;
    if (before) {
        s->next = before;
        s->prev = before->prev;
        (before->prev ? before->prev->next : head) = s;
        before->prev = s;
    } else {
        s->prev = tail;
        (tail ? tail->next : head) = s;
        tail = s;
    }
    ++count;
    return s;
}

void LAYER_DATA::adopt_sublayers(const LAYER_DATA& from) {
    if (!owner)
        layer = from.layer; // a detached record (the undo store's) takes the layer number
    for (SUBLAYER* s = from.head; s; s = s->next) {
        SUBLAYER* copy = insert_sublayer(nullptr, s->number, s->first);
        for (REGION* r = copy->first; r; r = r->next)
            r->holder = copy;
    }
    if (owner && count)
        owner->raise_highest(layer);
}

void LAYER_DATA::unlink_sublayer(SUBLAYER* s) {
    (s->prev ? s->prev->next : head) = s->next;
    (s->next ? s->next->prev : tail) = s->prev;
    --count;
    delete s;
    // Losing its last part may mean this is no longer the table's highest layer with data.
    if (count == 0 && owner && owner->highest_layer == layer)
        owner->refresh_highest();
}

bool LAYER_DATA::is_shown() const {
    return count != 0 && is_table_shown(table_id()) && layer_is_visible(layer);
}

bool LAYER_DATA::is_visible() const {
    return is_table_shown(table_id()) && layer_is_visible(layer);
}

bool LAYER_DATA::has_paint() const {
    for (SUBLAYER* s = head; s; s = s->next)
        if (s->number & 1)
            return true;
    return false;
}

bool LAYER_DATA::is_negative() const {
    return (layer_state_bits(layer) & LAYER_NEGATIVE) != 0;
}

// Parts 1, 2, 3 give 2 and parts 1, 3 give 0. The walk stops at the limit, so a limit of 1 just
// asks whether the polarity changes at all.
int LAYER_DATA::polarity_changes(int limit) const {
    int n = 0;
    for (SUBLAYER* s = head; s && s->next && n < limit; s = s->next)
        if (!same_parity(s->number, s->next->number))
            ++n;
    return n;
}

void LAYER_DATA::clear() {
    while (head)
        free_block_list(head); // unlinks and frees the sublayer node too
}

int LAYER_DATA::uncount(bool record_undo) {
    if (record_undo)
        undo_record_layer(this, 1);
    int32_t before = g_el_counter.total;
    for (SUBLAYER* s = head; s; s = s->next)
        update_list_use_counts(s, true);
    // The drop in the total is the element count. If it fell from 500 to 480, the result is 20 and
    // the total goes back to 500; the other use counts stay reduced.
    int n = before - g_el_counter.total;
    g_el_counter.total = before;
    return n;
}

int LAYER_DATA::delete_elements(bool record_undo) {
    if (!count)
        return 0;
    // Counting walks the REGIONs that clear frees, so it has to come first.
    int n = uncount(record_undo);
    clear();
    return n;
}

// The nodes themselves change hands, so the REGIONs' holder pointers stay valid. Empty parts are
// dropped. Refreshing the source table's highest layer is left to the caller, as in move_from.
void LAYER_DATA::append_from(LAYER_DATA& source) {
    clear();
    for (SUBLAYER* s = source.head; s;) {
        SUBLAYER* next = s->next;
        if (!s->first) {
            delete s;
        } else {
            s->owner = this;
            s->next = nullptr;
            s->prev = tail;
            (tail ? tail->next : head) = s;
            tail = s;
            ++count;
        }
        s = next;
    }
    source.head = source.tail = nullptr;
    source.count = 0;
    if (count && owner)
        owner->raise_highest(layer);
}

int LAYER_DATA::move_from(LAYER_DATA& source, bool record_undo, bool by_polarity) {
    if (!source.count || &source == this)
        return 0;
    // The destructor puts both table globals back on each return below.
    struct TABLE_IDS {
        uint8_t source = g_source_table, target = g_target_table;
        ~TABLE_IDS() {
            g_source_table = source;
            g_target_table = target;
        }
    } saved;
    g_target_table = static_cast<uint8_t>(table_id());
    // The count and the undo record need the source intact, so both come before any relinking.
    int n = source.count_elements(-1);
    if (record_undo)
        undo_record_layer(&source, 0);
    // The per-layer counters are shared by tables, so a move within one layer keeps them; a
    // move into another layer carries its counts over.
    const bool relayer = source.layer != layer;
    if (relayer)
        source.uncount(false);
    if (!count && !relayer) {
        append_from(source);
        if (source.owner)
            source.owner->refresh_highest();
        return n;
    }
    const int table = table_id();
    for (SUBLAYER* s = source.head; s; s = s->next) {
        while (REGION* r = s->first) {
            s->first = r->next;
            r->next = nullptr;
            const bool has_content = r->is_leaf() ? r->items.next != nullptr : true;
            if (!has_content) {
                free_region(r);
                continue;
            }
            // By polarity, source part 4 asks for the target's last scratch part and part 3 for
            // its last paint part; otherwise the part number is kept.
            int number = by_polarity ? ((s->number & 1) == 0 ? -2 : -1) : s->number;
            // Items of a leaf group are spliced in front of those in the target's group for the
            // same kind and slot, and the old group is deleted. Other groups are relinked whole at
            // the head of the part's list.
            if (r->is_leaf()) {
                EL_PLACE place{table, layer, number};
                REGION* dest = place.add_region(r->kind, r->slot);
                int moved = 0;
                ITEM_LINK* last = r->items.next;
                for (++moved; last->next; last = last->next)
                    ++moved;
                last->next = dest->items.next;
                dest->items.next = r->items.next;
                dest->box.include(r->box);
                r->items.next = nullptr;
                delete r;
                if (relayer) {
                    g_el_counter.bind(dest);
                    g_el_counter.add(moved);
                }
            } else {
                SUBLAYER* dest = get_sublayer(resolve_sublayer_number(table, layer, number));
                r->next = dest->first;
                dest->first = r;
                r->holder = dest;
                if (owner)
                    owner->raise_highest(layer);
                if (relayer)
                    update_region_use_counts(r, false);
            }
        }
    }
    // The REGION lists are empty by now, as unlink_sublayer requires.
    while (source.head)
        source.unlink_sublayer(source.head);
    return n;
}

void LAYER_DATA::copy_from(const LAYER_DATA& other) {
    // Subtracting and re-adding this layer's counts leaves exactly the copies counted.
    uncount(false);
    for (SUBLAYER* s = other.head; s; s = s->next)
        copy_region_list(get_sublayer(s->number), s);
    for (SUBLAYER* s = head; s; s = s->next)
        update_list_use_counts(s, false);
    if (owner && count)
        owner->raise_highest(layer);
}

void LAYER_DATA::remove_empty_sublayers() {
    for (SUBLAYER* s = head; s;) {
        SUBLAYER* next = s->next;
        if (!s->first)
            unlink_sublayer(s);
        s = next;
    }
}

// An odd delta turns paint into scratch and the reverse; an even one keeps the polarity.
void LAYER_DATA::renumber_sublayers(int delta) {
    for (SUBLAYER* s = head; s; s = s->next)
        s->number += delta;
}

// Gives each part the lowest number that keeps its parity and is not below its predecessor's: from
// 1, parts 4, 7, 10 become 2, 3, 4. Neighbours of equal parity get the same number.
bool LAYER_DATA::renumber_from(int start) {
    bool changed = false;
    int r = start;
    for (SUBLAYER* s = head; s; s = s->next) {
        int n = r + ((s->number ^ r) & 1);
        changed |= n != s->number;
        s->number = n;
        r = n;
    }
    return changed;
}

// Scratch parts are told by their even number alone, whatever the layer's Scratch bit says.
lRECT LAYER_DATA::extent(bool grow, bool visible_only, bool include_scratch) const {
    lRECT r;
    if (visible_only && !is_shown())
        return r;
    for (SUBLAYER* s = head; s; s = s->next)
        if (include_scratch || (s->number & 1))
            r.include(region_list_extent(s, grow, visible_only));
    return r;
}

// A text block counts as one element however many items it holds, while an SR block counts its
// contents: 12 leaf items inside add 1 for the text and 12 for the SR block.
int translate_region(REGION* r, lPOINT offset) {
    int n = 0;
    if (r->is_leaf()) {
        for (ITEM_LINK* i = r->items.next; i; i = i->next, ++n)
            translate_item(r->kind, i, offset);
        // An inverted box covers nothing, so there is no position to shift.
        if (!r->box.is_inverted())
            r->box = r->box.offset_by(offset);
    } else if (r->kind == KIND_TEXT) {
        TEXT_BLOCK* t = r->text_block();
        t->origin += offset;
        translate_list(t, offset);
        ++n;
    } else if (r->kind == KIND_SR) {
        n += translate_list(r->sr_block(), offset);
    }
    return n;
}

int translate_list(LIST_HOLDER* holder, lPOINT offset) {
    int n = 0;
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next)
        n += translate_region(r, offset);
    return n;
}

int LAYER_DATA::translate(lPOINT offset) {
    int n = 0;
    for (SUBLAYER* s = head; s; s = s->next)
        n += translate_list(s, offset);
    return n;
}

// Each part gets only what is left of the limit: with a limit of 10 and 4 found, the next list is
// asked for 6.
int LAYER_DATA::count_elements(int limit) const {
    int n = 0;
    for (SUBLAYER* s = head; s; s = s->next) {
        n += count_list_elements(s, limit < 0 ? -1 : limit - n);
        if (limit >= 0 && n >= limit)
            break;
    }
    return n;
}
