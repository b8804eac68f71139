/*
 * Translates between groups and their table, layer and sublayer, and finds or creates the list
 * where new elements go. add_region asks get_insert_list for the container, which applies the
 * overrides, resolves the sublayer code and descends the active step-and-repeat path. It then
 * leaves the walk cursor and g_el_counter on the group, ready for items to be added.
 */
#include "database/EL_PLACE.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_walks.h"

LIST_HOLDER* g_insert_list_override = nullptr;
LAYER_DATA* g_insert_layer_override = nullptr;

EL_PLACE EL_PLACE::of_sublayer(const SUBLAYER* s) {
    if (!s)
        return {};
    return {s->table_id(), s->layer(), s->number};
}

EL_PLACE EL_PLACE::of_region(const REGION* region) {
    return of_sublayer(region ? region->sublayer() : nullptr);
}

EL_PLACE EL_PLACE::of_layer_data(const LAYER_DATA* layer) {
    if (!layer)
        return {};
    return {layer->table_id(), layer->layer, 0};
}

SUBLAYER* find_sublayer_at(const EL_PLACE& place) {
    if (place.table < 0 || place.table > 3 || place.layer < 1 || place.layer > 255)
        return nullptr;
    const LAYER_DATA& l = ELEMENT_TABLES[place.table].layers[place.layer];
    if (place.sublayer == 0)
        return l.head;
    if (place.sublayer > 0) {
        for (SUBLAYER* s = l.head; s; s = s->next)
            if (s->number == place.sublayer)
                return s;
        return nullptr;
    }
    // Negative codes are tested against the last sublayer only; if that one is of the other sort,
    // the result is null.
    return SUBLAYER::matches_number(l.tail, place.sublayer) ? l.tail : nullptr;
}

int highest_sublayer_number(int layer) {
    int t = 0;
    for (int k = 0; k < 2; ++k)
        if (const SUBLAYER* s = ELEMENT_TABLES[k].layers[layer].tail)
            t = std::max(t, s->number);
    return t;
}

int resolve_sublayer_number(int table, int layer, int code) {
    if (table > 1 || code > 0)
        return code;
    if (code == 0)
        return 1;
    int t = highest_sublayer_number(layer);
    if (t == 0)
        return -code;
    // Paint sublayers have odd numbers and scratch ones even, and the codes -1 and -2 have
    // matching parity. With a highest number of 3, -1 gives 3 and -2 gives 4; on an empty layer
    // they give 1 and 2.
    return ((t ^ code) & 1) == 0 ? t : t + 1;
}

namespace {

// Enters (or creates) the nested step-and-repeat blocks that the active path names.
LIST_HOLDER* descend_sr_path(LIST_HOLDER* container) {
    // Each level is searched inside the block found for the level before, so the path must be
    // walked from the outermost entry. A block_id of 0 accepts the first block in the list.
    for (int i = 0; i < SR_STACK_ARRAY.size(); ++i) {
        SR_PTR& e = SR_STACK_ARRAY[i];
        REGION* found = nullptr;
        for (REGION* r = container->first; r; r = r->next)
            if (r->kind == KIND_SR && (e.block_id == 0 || r->sr_block()->block_id == e.block_id)) {
                found = r;
                break;
            }
        e.cached = found ? found->sr_block()
                         : create_sr_block(container, e.nx, e.ny, e.dx, e.dy, e.block_id);
        container = e.cached;
    }
    return container;
}

} // namespace

LIST_HOLDER* get_insert_list(int table, int layer, int sublayer) {
    LIST_HOLDER* container;
    // The list override wins over the layer override. For the latter only the parity of the
    // sublayer counts: nonzero even goes to the topmost scratch, anything else to the topmost
    // paint.
    if (g_insert_list_override)
        container = g_insert_list_override;
    else if (g_insert_layer_override)
        container =
            g_insert_layer_override->get_sublayer(sublayer != 0 && (sublayer & 1) == 0 ? -2 : -1);
    else
        container = ELEMENT_TABLES[table].layers[layer].get_sublayer(
            resolve_sublayer_number(table, layer, sublayer));
    if (!SR_STACK_ARRAY.empty()) {
        const SR_PTR& last = SR_STACK_ARRAY[SR_STACK_ARRAY.size() - 1];
        // Once the last path entry has a cached block, that block is used whatever place was
        // passed in.
        return last.cached ? last.cached : descend_sr_path(container);
    }
    return container;
}

REGION* EL_PLACE::add_region(int kind, int slot) const {
    LIST_HOLDER* c = get_insert_list(table, layer, sublayer);
    REGION* g = find_region(c, kind, slot);
    if (!g) {
        g = new REGION(kind, slot);
        g->holder = c;
        g->next = c->first;
        c->first = g;
        int l = holder_layer(c);
        int t = holder_table_id(c);
        // Only a holder with a table id of 0 or more raises a highest layer, so groups in other
        // lists leave the tables' limits alone.
        if (t >= 0)
            ELEMENT_TABLES[t].raise_highest(l);
    }
    g_walk_cursor.region = g;
    g_el_counter.bind(g);
    return g;
}

bool EL_PLACE::is_scratch() const {
    bool scratch_bit = (layer_state_bits(layer) & LAYER_SCRATCH) != 0;
    // An even sublayer has the opposite polarity to its layer, so it is scratch exactly when the
    // layer's scratch bit is clear.
    if (sublayer != 0 && (sublayer & 1) == 0)
        return !scratch_bit;
    return scratch_bit;
}

bool EL_PLACE::layer_is_negative() const {
    return (layer_state_bits(layer) & LAYER_NEGATIVE) != 0;
}

void EL_PLACE::advance() {
    if (ELEMENT_TABLES[0].empty() && ELEMENT_TABLES[1].empty())
        return;
    if (table >= 0 && table < 2 && layer >= 1 && layer <= 255) {
        LAYER_DATA& l = ELEMENT_TABLES[table].layers[layer];
        SUBLAYER* s = l.find_sublayer(sublayer);
        if (SUBLAYER::matches_number(s, sublayer) && s->next) {
            sublayer = s->next->number;
            return;
        }
    } else {
        table = 0;
        layer = 0;
    }
    // On to the next layer with data, wrapping into the other table past the highest layer.
    for (int steps = 0; steps < 2 * 256; ++steps) {
        ++layer;
        if (layer > ELEMENT_TABLES[table].highest_layer) {
            table ^= 1;
            layer = 0;
            continue;
        }
        if (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head) {
            sublayer = s->number;
            return;
        }
    }
}
