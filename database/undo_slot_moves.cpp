#include "database/undo_slot_moves.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PLACE.h"
#include "database/EL_PROP.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/undo_recording.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

// The open step's node charged with n more bytes; null when the step does not record (or the
// bytes cleared the stack). Defined with the rest of the step protocol.
UNDO_NODE* undo_charge_open_step(uint32_t bytes);

namespace {

struct SLOT_MOVE {
    int8_t table = 0;
    uint8_t kind = 0;
    bool joins = false;
    int32_t layer = 0;
    int32_t sublayer = 0;
    int32_t index = 0; // in the sublayer's list when the walk began
    int32_t pass = 0;  // moves of one walk share a pass
    int32_t from_number = 0;
    int32_t to_number = 0;
    uint32_t first_print = 0; // into SLOT_MOVES::prints
    uint32_t count = 0;
};

struct SLOT_MOVES {
    std::vector<SLOT_MOVE> moves;
    std::vector<uint64_t> prints;
};

// The walk the moves being recorded belong to.
int32_t g_pass = 0;

std::unordered_map<const UNDO_NODE*, SLOT_MOVES> g_slot_moves;
// The records of the node last recorded into (a command records thousands in a row).
const UNDO_NODE* g_last_node = nullptr;
SLOT_MOVES* g_last_moves = nullptr;

SLOT_MOVES& moves_of(const UNDO_NODE* node) {
    if (node != g_last_node) {
        g_last_moves = &g_slot_moves[node];
        g_last_node = node;
    }
    return *g_last_moves;
}

uint64_t mix(uint64_t h, uint64_t v) {
    // splitmix64's finaliser over the running value.
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return h;
}

uint64_t mix_point(uint64_t h, const lPOINT& p) {
    return mix(h, (uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y));
}

uint64_t mix_props(uint64_t h, const PROP_LIST& props) {
    for (const EL_PROP* p = props.head; p; p = p->next) {
        h = mix(h, reinterpret_cast<uintptr_t>(p->def));
        h = mix(h, p->word);
    }
    return h;
}

constexpr uint32_t k_move_bytes = 40;

struct DETACHED {
    REGION* group;
    int table, layer, sublayer, index;
};

// The first `count` items of g are the recorded ones, in order (and, for a group that moved
// whole, they are all of its items).
bool leading_items_match(const REGION* g, const uint64_t* prints, const SLOT_MOVE& m) {
    const ITEM_LINK* item = g->first_item();
    for (uint32_t i = 0; i < m.count; ++i, item = item->next)
        if (!item || undo_item_fingerprint(m.kind, item) != prints[i])
            return false;
    return m.joins || item == nullptr;
}

// Moves the first n items of `from` into a new group of `slot`, in their order.
REGION* split_leading_items(REGION* from, uint32_t n, int slot) {
    auto* g = new REGION(from->kind, slot);
    if (n == 0)
        return g;
    ITEM_LINK* first = from->items.next;
    ITEM_LINK* last = first;
    for (uint32_t i = 1; i < n; ++i)
        last = last->next;
    from->items.next = last->next;
    last->next = nullptr;
    g->items.next = first;
    g->recompute_extent();
    from->recompute_extent();
    return g;
}

// Takes the recorded items out of the groups of the new slot wherever they are in the place's
// sublayers of tables 0 and 1 (found by their prints); each table's share becomes a group of
// the old slot. Groups left empty go.
int find_items_by_print(const SLOT_MOVE& m, const uint64_t* prints, int from_slot, int to_slot,
                        std::vector<DETACHED>& detached) {
    std::unordered_map<uint64_t, uint32_t> wanted;
    for (uint32_t i = 0; i < m.count; ++i)
        ++wanted[prints[i]];
    int found = 0;
    for (int table : {int(m.table), 1 - int(m.table)}) {
        SUBLAYER* s = find_sublayer_at(EL_PLACE{table, m.layer, m.sublayer});
        if (!SUBLAYER::matches_number(s, m.sublayer))
            continue;
        REGION* back = nullptr;
        ITEM_LINK* tail = nullptr;
        std::vector<REGION*> emptied;
        for (REGION* r = s->first; r; r = r->next) {
            if (r->kind != m.kind || r->slot != to_slot || !r->is_leaf())
                continue;
            update_region_use_counts(r, true);
            for (ITEM_LINK* link = &r->items; link->next;) {
                ITEM_LINK* item = link->next;
                auto it = wanted.find(undo_item_fingerprint(m.kind, item));
                if (it == wanted.end() || it->second == 0) {
                    link = item;
                    continue;
                }
                --it->second;
                link->next = item->next;
                item->next = nullptr;
                if (!back) {
                    back = new REGION(m.kind, from_slot);
                    tail = &back->items;
                }
                tail->next = item;
                tail = item;
                ++found;
            }
            r->recompute_extent();
            update_region_use_counts(r, false);
            if (!r->items.next)
                emptied.push_back(r);
        }
        for (REGION* r : emptied) {
            unlink_region(r);
            free_region(r);
        }
        if (back) {
            back->recompute_extent();
            detached.push_back({back, table, m.layer, m.sublayer, m.index});
        }
    }
    return found;
}

// Links every detached group into its sublayer at its index (indexes counted in the list as the
// walk found it, so ascending insertion rebuilds that list).
void relink(std::vector<DETACHED>& detached) {
    std::stable_sort(detached.begin(), detached.end(), [](const DETACHED& a, const DETACHED& b) {
        if (a.table != b.table)
            return a.table < b.table;
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.sublayer != b.sublayer)
            return a.sublayer < b.sublayer;
        return a.index < b.index;
    });
    for (size_t i = 0; i < detached.size();) {
        const DETACHED& d = detached[i];
        ELEMENT_TABLE& table = ELEMENT_TABLES[d.table];
        SUBLAYER* s = table.layers[d.layer].get_sublayer(d.sublayer);
        table.raise_highest(d.layer);
        REGION** link = &s->first;
        int position = 0;
        size_t k = i;
        for (; k < detached.size() && detached[k].table == d.table &&
               detached[k].layer == d.layer && detached[k].sublayer == d.sublayer;
             ++k) {
            while (*link && position < detached[k].index) {
                link = &(*link)->next;
                ++position;
            }
            REGION* g = detached[k].group;
            g->holder = s;
            g->next = *link;
            *link = g;
            link = &g->next;
            ++position;
            update_region_use_counts(g, false);
        }
        i = k;
    }
}

} // namespace

uint64_t undo_item_fingerprint(int kind, const ITEM_LINK* item) {
    uint64_t h = mix(0, uint64_t(kind));
    switch (kind) {
    case KIND_PAD: {
        const auto* p = static_cast<const PAD_ITEM*>(item);
        h = mix_point(h, p->pos);
        h = mix(h, uint32_t(p->net));
        return mix_props(h, p->props);
    }
    case KIND_TRACE: {
        const auto* t = static_cast<const TRACE_ITEM*>(item);
        h = mix_point(mix_point(h, t->seg.p1), t->seg.p2);
        h = mix(h, uint32_t(t->net));
        return mix_props(h, t->props);
    }
    case KIND_ARC: {
        const auto* a = static_cast<const ARC_ITEM*>(item);
        h = mix_point(mix_point(mix_point(h, a->arc.centre), a->arc.start), a->arc.end);
        h = mix(h, (uint64_t(uint32_t(a->arc.radius)) << 8) | a->arc.quadrants);
        h = mix(h, uint32_t(a->net));
        return mix_props(h, a->props);
    }
    default:
        return h;
    }
}

void undo_begin_slot_move_walk() {
    ++g_pass;
}

void undo_record_slot_move(const REGION* r, int table, int index, int from_number, int to_number,
                           bool joins) {
    if (!undo_is_recording() || !r || r->kind > KIND_ARC)
        return;
    const uint32_t count = static_cast<uint32_t>(r->item_count());
    UNDO_NODE* node = undo_charge_open_step(k_move_bytes + 8 * count);
    if (!node)
        return;
    SLOT_MOVES& moves = moves_of(node);
    SLOT_MOVE m;
    m.table = static_cast<int8_t>(table);
    m.kind = r->kind;
    m.joins = joins;
    m.layer = r->layer();
    m.sublayer = r->sublayer_number();
    m.index = index;
    m.from_number = from_number;
    m.to_number = to_number;
    m.first_print = static_cast<uint32_t>(moves.prints.size());
    m.count = count;
    m.pass = g_pass;
    try {
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
            moves.prints.push_back(undo_item_fingerprint(r->kind, i));
        moves.moves.push_back(m);
    } catch (const std::bad_alloc&) {
        // A step missing one move would take back only part of the command: none is kept, and
        // the command goes on without undo.
        clear_undo();
    }
}

int undo_slot_moves_back(const UNDO_NODE* node) {
    auto it = g_slot_moves.find(node);
    if (it == g_slot_moves.end())
        return 0;
    const SLOT_MOVES& rec = it->second;
    int given_back = 0;
    std::vector<DETACHED> detached;
    for (size_t k = rec.moves.size(); k-- > 0;) {
        const SLOT_MOVE& m = rec.moves[k];
        const uint64_t* prints = rec.prints.data() + m.first_print;
        const DIX_DESC* from = find_dcode(m.from_number);
        const DIX_DESC* to = find_dcode(m.to_number);
        if (from && to) {
            const int from_slot = g_dcode_table.slot_of(from);
            const int to_slot = g_dcode_table.slot_of(to);
            SUBLAYER* s = find_sublayer_at(EL_PLACE{m.table, m.layer, m.sublayer});
            REGION* g = SUBLAYER::matches_number(s, m.sublayer) ? find_region(s, m.kind, to_slot)
                                                                 : nullptr;
            if (g && leading_items_match(g, prints, m)) {
                update_region_use_counts(g, true);
                if (m.joins) {
                    REGION* back = split_leading_items(g, m.count, from_slot);
                    detached.push_back({back, m.table, m.layer, m.sublayer, m.index});
                } else {
                    g->slot = from_slot;
                }
                update_region_use_counts(g, false);
                given_back += static_cast<int>(m.count);
            } else {
                given_back += find_items_by_print(m, prints, from_slot, to_slot, detached);
            }
        }
        // The moves of one walk go back together: their indexes count in the list it found.
        if (k == 0 || rec.moves[k - 1].pass != m.pass) {
            relink(detached);
            detached.clear();
        }
    }
    return given_back;
}

void forget_undo_slot_moves(const UNDO_NODE* node) {
    if (node == g_last_node) {
        g_last_node = nullptr;
        g_last_moves = nullptr;
    }
    g_slot_moves.erase(node);
}

void forget_all_undo_slot_moves() {
    g_last_node = nullptr;
    g_last_moves = nullptr;
    g_slot_moves.clear();
}
