/*
 * Implements the ownership tree of element groups, in which a holder lists groups and a block
 * group has a payload that is itself a holder. Questions about place (layer, table, polarity, copy
 * count) climb from a group through its holder and that holder's owner until a sublayer is
 * reached. Questions about content (extent, effective kind, text visibility) and the freeing of
 * memory descend the nested lists by recursion. Both directions rest on the back links, so a group
 * outside any list, or a payload without its owner, counts as detached and gets neutral answers
 * such as layer 0 or table -1.
 */
#include "database/REGION.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/kind_actions.h"

#include <algorithm>
#include <cstdint>

DBP g_walk_cursor;
REGION* g_unlink_hint = nullptr;

// Kinds that use neither an aperture nor a tool lose the slot passed in, so callers may hand over
// any value for them. Text groups keep theirs.
REGION::REGION(int kind_, int slot_) : slot(slot_), kind(static_cast<uint8_t>(kind_)) {
    if (kind == KIND_POLYGON || kind == KIND_COMPONENT || kind == KIND_SR || kind == KIND_NONE)
        slot = NO_SLOT;
}

// Only the hint is cleared here, lest it dangle. Items and payload are not released by the
// destructor; free_region does that first.
REGION::~REGION() {
    if (g_unlink_hint == this)
        g_unlink_hint = nullptr;
}

// The kind decides how the shared link word is read: a leaf gives null here, so its first item is
// never taken for a holder.
LIST_HOLDER* REGION::block_holder() const {
    return is_block() ? reinterpret_cast<LIST_HOLDER*>(items.next) : nullptr;
}

SR_BLOCK* REGION::sr_block() const {
    return kind == KIND_SR ? static_cast<SR_BLOCK*>(block_holder()) : nullptr;
}

TEXT_BLOCK* REGION::text_block() const {
    return kind == KIND_TEXT ? static_cast<TEXT_BLOCK*>(block_holder()) : nullptr;
}

void REGION::set_block(LIST_HOLDER* payload) {
    // The payload word of a block holds the holder record; it is only read back as one.
    items.next = reinterpret_cast<ITEM_LINK*>(payload);
    // The climbs to the sublayer go through this back link; without it everything nested in the
    // block would look detached.
    if (payload)
        payload->owner = this;
}

REGION* REGION::block_first() const {
    LIST_HOLDER* h = block_holder();
    return h ? h->first : nullptr;
}

// An item that is not in the chain, or null, yields the last link word, which is where an append
// goes; for an empty group that is &items. Only for leaf groups, since a block's link word holds
// its payload.
ITEM_LINK* REGION::item_link(const ITEM_LINK* item) {
    ITEM_LINK* link = &items;
    while (link->next && link->next != item)
        link = link->next;
    return link;
}

int REGION::item_count() const {
    int n = 0;
    for (const ITEM_LINK* i = first_item(); i; i = i->next)
        ++n;
    return n;
}

bool REGION::matches(int kind_, int slot_) const {
    // Text groups never match, not even one of the same slot, so a search cannot return an
    // existing text block for reuse.
    if (kind != kind_ || kind == KIND_TEXT)
        return false;
    if (kind <= KIND_ARC || kind == KIND_PATH)
        return slot == slot_;
    // The remaining kinds carry no slot of their own, so the kind alone decides.
    return true;
}

SUBLAYER* holder_sublayer(const LIST_HOLDER* holder) {
    while (holder) {
        switch (holder->holder_kind) {
        case HOLDER_SUBLAYER:
            return static_cast<SUBLAYER*>(const_cast<LIST_HOLDER*>(holder));
        case HOLDER_TEXT:
        // The owner is a REGION only for these two holder kinds; a sublayer's owner is its
        // LAYER_DATA, so this cast must not be reached for one.
        case HOLDER_SR: {
            const REGION* owner = static_cast<const REGION*>(holder->owner);
            holder = owner ? owner->holder : nullptr;
            break;
        }
        default:
            return nullptr;
        }
    }
    return nullptr;
}

SUBLAYER* REGION::sublayer() const {
    return holder_sublayer(holder);
}

int REGION::layer() const {
    SUBLAYER* s = sublayer();
    return s ? s->layer() : 0;
}

int REGION::table_id() const {
    SUBLAYER* s = sublayer();
    return s ? s->table_id() : -1;
}

int REGION::sublayer_number() const {
    SUBLAYER* s = sublayer();
    return s ? s->number : 0;
}

// Even sublayer numbers are scratch. A detached group has number 0 and so counts as scratch here,
// whereas is_scratch() answers false for it.
bool REGION::sublayer_is_scratch() const {
    return (sublayer_number() & 1) == 0;
}

bool REGION::is_scratch() const {
    SUBLAYER* s = sublayer();
    return s && s->is_scratch();
}

LIST_HOLDER* REGION::enclosing_block() const {
    return holder && holder->holder_kind != HOLDER_SUBLAYER ? holder : nullptr;
}

// For a pad in a text block that lies in a step-and-repeat block, the loop notes the text payload,
// then the step-and-repeat payload, stops at the sublayer and returns the latter.
LIST_HOLDER* REGION::outermost_block() const {
    LIST_HOLDER* outermost = nullptr;
    for (LIST_HOLDER* h = holder; h && h->holder_kind != HOLDER_SUBLAYER;) {
        outermost = h;
        const REGION* owner = static_cast<const REGION*>(h->owner);
        h = owner ? owner->holder : nullptr;
    }
    return outermost;
}

// With a nonzero id the payload is read, so it must already be set.
bool REGION::is_sr_block(int id) const {
    return kind == KIND_SR && (id == 0 || sr_block()->block_id == id);
}

bool REGION::in_layer_scope() const {
    return ALL_LAYERS_MODE || layer() == g_db_services.current_layer();
}

// The climb starts at the group's holder, so a step-and-repeat group does not count its own
// copies. A pad in a 3 by 2 block nested in a 4 by 1 block gives 1 * 6 = 6, then 6 * 4 = 24.
int32_t REGION::copy_weight() const {
    // Nested blocks from files can multiply past any integer: every factor and the running
    // product are held within the 32-bit range, so the product never overflows.
    int64_t weight = 1;
    for (const LIST_HOLDER* h = holder; h && h->holder_kind != HOLDER_SUBLAYER;) {
        if (h->holder_kind == HOLDER_SR) {
            const auto* sr = static_cast<const SR_BLOCK*>(h);
            const int64_t copies =
                std::clamp<int64_t>(int64_t(sr->nx) * sr->ny, INT32_MIN, INT32_MAX);
            weight = std::clamp<int64_t>(weight * copies, INT32_MIN, INT32_MAX);
        }
        const REGION* owner = static_cast<const REGION*>(h->owner);
        h = owner ? owner->holder : nullptr;
    }
    return static_cast<int32_t>(weight);
}

// Paths, components and text show while at least one of the three display bits is set.
// Step-and-repeat groups end in the default, so is_visible() must decide them before it calls
// this.
bool kind_is_displayed(int kind) {
    const unsigned mask = ELEMENT_DISPLAY_MASK;
    switch (kind) {
    case KIND_PAD:
        return (mask & DISPLAY_PADS) != 0;
    case KIND_TRACE:
    case KIND_ARC:
        return (mask & DISPLAY_TRACES) != 0;
    case KIND_POLYGON:
        return (mask & DISPLAY_POLYGONS) != 0;
    case KIND_PATH:
    case KIND_COMPONENT:
    case KIND_TEXT:
        return (mask & (DISPLAY_PADS | DISPLAY_TRACES | DISPLAY_POLYGONS)) != 0;
    default:
        return false;
    }
}

bool REGION::is_visible() const {
    SUBLAYER* s = sublayer();
    if (!s || !is_table_shown(s->table_id()) || !layer_is_visible(s->layer()))
        return false;
    switch (kind) {
    case KIND_SR:
        return true;
    // A text block shows as soon as one nested group does; each nested group climbs to the same
    // sublayer and repeats the table and layer tests.
    case KIND_TEXT:
        for (const REGION* r = block_first(); r; r = r->next)
            if (r->is_visible())
                return true;
        return false;
    case KIND_NONE:
        return false;
    case KIND_PAD:
    case KIND_TRACE:
    case KIND_ARC:
    case KIND_COMPONENT:
        // Paths stay out of this test because their slot is a tool number, not a D code.
        if (dcode_slot_is_blanked(slot))
            return false;
        break;
    default:
        break;
    }
    return kind_is_displayed(kind);
}

bool REGION::is_visible_filtered() const {
    return kind != KIND_SR && is_visible() && g_db_services.passes_dcode_filter(kind, slot);
}

// A block takes the kind that all its nested groups agree on: pads inside a text inside a
// step-and-repeat give KIND_PAD, while pads beside traces give KIND_NONE. An empty block also
// gives KIND_NONE, and one such nested block makes the whole result KIND_NONE.
int REGION::effective_kind() const {
    if (is_leaf())
        return kind;
    if (kind == KIND_NONE)
        return KIND_NONE;
    int candidate = KIND_NONE;
    for (const REGION* r = block_first(); r; r = r->next) {
        int k = r->effective_kind();
        if (k == KIND_NONE || (candidate != KIND_NONE && k != candidate))
            return KIND_NONE;
        candidate = k;
    }
    return candidate;
}

void REGION::include_item_extent(const ITEM_LINK* item) {
    box.include(item_extent(kind, item));
}

void REGION::recompute_extent() {
    // Including an item can only widen the box, so it must start empty to shrink after items were
    // removed.
    box = lRECT();
    for (const ITEM_LINK* i = first_item(); i; i = i->next)
        include_item_extent(i);
}

lRECT REGION::extent(bool grow, bool visible_only) const {
    if (visible_only && !is_visible())
        return lRECT();
    if (is_leaf()) {
        lRECT r = box;
        // An empty box is left alone, since growing it could turn it into a real area around
        // nothing.
        if (grow && !r.is_inverted()) {
            int32_t hx = 0, hy = 0;
            if (kind <= KIND_ARC)
                aperture_half_size(slot, &hx, &hy);
            else if (kind == KIND_PATH)
                hx = hy = tool_half_diameter(slot);
            r.inflate_xy(hx, hy);
        }
        return r;
    }
    lRECT r = region_list_extent(block_holder(), grow, visible_only);
    // The nested list describes one copy only. With nx = 4 and dx = -100 the step total is -300,
    // so xmin moves down by 300 and xmax stays.
    if (kind == KIND_SR && !r.is_inverted()) {
        const SR_BLOCK* sr = sr_block();
        // Stretch towards the step's direction so that the box covers every copy.
        int64_t sx = int64_t(sr->nx - 1) * sr->dx, sy = int64_t(sr->ny - 1) * sr->dy;
        (sx >= 0 ? r.xmax : r.xmin) += static_cast<int32_t>(sx);
        (sy >= 0 ? r.ymax : r.ymin) += static_cast<int32_t>(sy);
    }
    return r;
}

lRECT region_list_extent(const LIST_HOLDER* holder, bool grow, bool visible_only) {
    lRECT r;
    if (holder)
        for (const REGION* g = holder->first; g; g = g->next)
            r.include(g->extent(grow, visible_only));
    return r;
}

void REGION::free_items() {
    if (is_leaf()) {
        for (ITEM_LINK* i = items.next; i;)
            i = free_item(kind, i);
    } else if (kind == KIND_SR) {
        SR_BLOCK* sr = sr_block();
        // This empties the nested list but leaves a block's holder record alive, hence the
        // separate delete.
        free_block_list(sr);
        delete sr;
    } else if (kind == KIND_TEXT) {
        destroy_text_block(text_block());
    }
    items.next = nullptr;
    box = lRECT();
}

// The list that held the group is not touched, so the group must be unlinked first or the whole
// list must be going away.
void free_region(REGION* region) {
    if (!region)
        return;
    region->free_items();
    delete region;
}

void free_block_list(LIST_HOLDER* holder) {
    if (!holder)
        return;
    for (REGION* r = holder->first; r;) {
        // The link has to be read before the group that contains it is freed.
        REGION* next = r->next;
        free_region(r);
        r = next;
    }
    // Cleared before the sublayer is unlinked, so that the list no longer points at freed groups.
    holder->first = nullptr;
    // Only sublayers are freed here, so a pointer to one is dead after the call; one without a
    // layer has nothing to be unlinked from and is deleted directly.
    if (holder->holder_kind == HOLDER_SUBLAYER) {
        auto* s = static_cast<SUBLAYER*>(holder);
        if (LAYER_DATA* layer = s->layer_data())
            layer->unlink_sublayer(s);
        else
            delete s;
    }
}

REGION* find_region(const LIST_HOLDER* holder, int kind, int slot) {
    if (!holder)
        return nullptr;
    for (REGION* r = holder->first; r; r = r->next)
        if (r->matches(kind, slot))
            return r;
    return nullptr;
}

int region_layer(const REGION* region) {
    return region ? region->layer() : 0;
}
int region_table_id(const REGION* region) {
    return region ? region->table_id() : -1;
}

int holder_layer(const LIST_HOLDER* holder) {
    SUBLAYER* s = holder_sublayer(holder);
    return s ? s->layer() : 0;
}

int holder_table_id(const LIST_HOLDER* holder) {
    SUBLAYER* s = holder_sublayer(holder);
    return s ? s->table_id() : -1;
}

ITEM_LINK* list_pop_front(ITEM_LINK*& chain) {
    ITEM_LINK* node = chain;
    if (node) {
        chain = node->next;
        // The popped node must not keep pointing into the rest of the chain, which still belongs
        // to the caller.
        node->next = nullptr;
    }
    return node;
}
