#include "database/undo_order.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/REGION.h"

#include <unordered_set>

namespace {

std::unordered_map<const UNDO_NODE*, UNDO_ORDER> g_orders;
// The picture of the step taken back last, kept so that its restored elements, which wait in the
// selected table, find their places when they are deselected; each sublayer is used once.
UNDO_ORDER g_homes;

SUBLAYER* live_sublayer(int table, int layer, int number) {
    SUBLAYER* s = find_sublayer_at(EL_PLACE{table, layer, number});
    return s && s->number == number ? s : nullptr;
}

// The groups of one table's sublayer, rebuilt: their items relinked in order.
struct REBUILT {
    std::vector<REGION*> groups;
    std::unordered_map<REGION*, ITEM_LINK*> tails;

    void append(REGION* r, ITEM_LINK* item) {
        ITEM_LINK*& tail = tails[r];
        if (!tail)
            tail = &r->items;
        tail->next = item;
        item->next = nullptr;
        tail = item;
    }
};

// Puts the elements of {layer, number} in the picture's order. Undo (settle false) does it for both
// tables: each element stays in the table the undo put it in. A deselection (settle true) does it
// for the unselected table only, after the picture's unselected groups: what came from elsewhere
// (elements that were selected when the picture was taken) goes in front of the first group of its
// kind and D code, as a deselection puts it.
void restore_sublayer(const UNDO_ORDER& order, int layer, int number,
                      const std::vector<UNDO_ORDER_GROUP>& picture, bool settle = false) {
    SUBLAYER* subs[2] = {live_sublayer(0, layer, number),
                         settle ? nullptr : live_sublayer(1, layer, number)};
    // Every live group and its items, the items detached from their groups.
    std::vector<REGION*> live[2];
    std::unordered_map<REGION*, std::vector<ITEM_LINK*>> items_of;
    std::unordered_map<const ITEM_LINK*, REGION*> owner;
    std::unordered_map<const REGION*, int> table_of;
    for (int t = 0; t < 2; ++t) {
        for (REGION* r = subs[t] ? subs[t]->first : nullptr; r; r = r->next) {
            live[t].push_back(r);
            table_of[r] = t;
            if (!r->is_leaf())
                continue;
            std::vector<ITEM_LINK*>& items = items_of[r];
            for (ITEM_LINK* i = r->items.next; i; i = i->next) {
                items.push_back(i);
                owner[i] = r;
            }
        }
    }
    if (live[0].empty() && live[1].empty())
        return;
    for (auto& [r, items] : items_of)
        r->items.next = nullptr;

    const auto resolve = [&](const void* p) {
        const auto it = order.saved.find(p);
        return it == order.saved.end() ? p : it->second;
    };
    std::unordered_set<const void*> taken;
    REBUILT lists[2];
    // Each element stays in the table the undo put it in (restored elements are selected).
    for (const UNDO_ORDER_GROUP& g : picture) {
        if (settle && g.table != 0)
            continue;
        if (g.block) {
            const auto* b = static_cast<const REGION*>(resolve(g.block));
            const auto it = table_of.find(b);
            if (it != table_of.end() && !b->is_leaf() && taken.insert(b).second)
                lists[it->second].groups.push_back(const_cast<REGION*>(b));
            continue;
        }
        REGION* current[2] = {nullptr, nullptr};
        for (const ITEM_LINK* p : g.items) {
            const auto* q = static_cast<const ITEM_LINK*>(resolve(p));
            const auto it = owner.find(q);
            if (it == owner.end() || it->second->kind != g.kind || !taken.insert(q).second)
                continue;
            const REGION* from = it->second;
            const int t = table_of[from];
            // Undo may have given the group another slot for the same D code.
            if (!current[t] || current[t]->slot != from->slot) {
                current[t] = new REGION(g.kind, from->slot);
                current[t]->flags = from->flags;
                lists[t].groups.push_back(current[t]);
            }
            lists[t].append(current[t], const_cast<ITEM_LINK*>(q));
        }
    }
    // What the picture does not hold stays in its own group, after the others.
    for (int t = 0; t < 2; ++t) {
        for (REGION* r : live[t]) {
            if (!r->is_leaf()) {
                if (taken.insert(r).second)
                    lists[t].groups.push_back(r);
                continue;
            }
            std::vector<ITEM_LINK*> rest;
            for (ITEM_LINK* i : items_of[r])
                if (!taken.count(i))
                    rest.push_back(i);
            REGION* front = nullptr;
            if (settle && !rest.empty())
                for (REGION* g : lists[t].groups)
                    if (g != r && g->is_leaf() && g->kind == r->kind && g->slot == r->slot) {
                        front = g;
                        break;
                    }
            if (front) {
                // A rebuilt group has items, so its tail stays where it is.
                for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
                    (*it)->next = front->items.next;
                    front->items.next = *it;
                }
                free_region(r);
                continue;
            }
            bool kept = false;
            for (ITEM_LINK* i : rest) {
                lists[t].append(r, i);
                kept = true;
            }
            if (kept)
                lists[t].groups.push_back(r);
            else
                free_region(r);
        }
    }
    for (int t = 0; t < 2; ++t) {
        std::vector<REGION*>& groups = lists[t].groups;
        SUBLAYER* s = subs[t];
        if (!s && !groups.empty()) {
            s = ELEMENT_TABLES[t].layers[layer].get_sublayer(number);
            ELEMENT_TABLES[t].raise_highest(layer);
        }
        if (!s)
            continue;
        s->first = nullptr;
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            REGION* r = *it;
            r->holder = s;
            r->next = s->first;
            s->first = r;
            if (r->is_leaf())
                r->recompute_extent();
        }
    }
}

} // namespace

UNDO_ORDER& undo_order_of(const UNDO_NODE* node) {
    // A new step: the places kept from the last undo no longer hold.
    if (!g_homes.sublayers.empty() || !g_homes.saved.empty())
        g_homes = UNDO_ORDER();
    return g_orders[node];
}

const UNDO_ORDER* find_undo_order(const UNDO_NODE* node) {
    const auto it = g_orders.find(node);
    return it == g_orders.end() ? nullptr : &it->second;
}

void forget_undo_order(const UNDO_NODE* node) {
    g_orders.erase(node);
}

void forget_all_undo_orders() {
    g_orders.clear();
    g_homes = UNDO_ORDER();
}

void undo_order_take(UNDO_ORDER& order, int layer, int number) {
    const auto key = std::make_pair(layer, number);
    if (order.sublayers.count(key))
        return;
    std::vector<UNDO_ORDER_GROUP>& picture = order.sublayers[key];
    for (int t = 0; t < 2; ++t) {
        for (const REGION* r =
                 live_sublayer(t, layer, number) ? live_sublayer(t, layer, number)->first : nullptr;
             r; r = r->next) {
            UNDO_ORDER_GROUP g;
            g.table = static_cast<int8_t>(t);
            g.kind = r->kind;
            g.slot = r->slot;
            if (r->is_leaf())
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                    g.items.push_back(i);
            else
                g.block = r;
            picture.push_back(std::move(g));
        }
    }
    // A layer with nothing unselected: deselecting it now would hand its selected groups over
    // as they stand (whole sublayers appended), so their order is also their unselected order.
    // Recorded a second time as unselected groups, they give restored elements that were
    // selected when the step began their places when a deselection settles them. Undo itself
    // places each element at its first mention, so the copies change nothing there.
    if (ELEMENT_TABLES[0].layers[layer].count == 0) {
        const size_t selected = picture.size();
        for (size_t i = 0; i < selected; ++i)
            if (picture[i].table == 1) {
                UNDO_ORDER_GROUP home = picture[i];
                home.table = 0;
                picture.push_back(std::move(home));
            }
    }
}

void undo_order_saved(UNDO_ORDER& order, const void* live, const void* copy) {
    if (live && copy)
        order.saved.emplace(live, copy);
}

void undo_order_restore(const UNDO_ORDER& order) {
    for (const auto& [place, picture] : order.sublayers)
        restore_sublayer(order, place.first, place.second, picture);
    // The cursor may name a group that was rebuilt.
    if (!order.sublayers.empty())
        g_walk_cursor = DBP();
}

void undo_order_keep_homes(const UNDO_NODE* node) {
    const auto it = g_orders.find(node);
    if (it == g_orders.end()) {
        g_homes = UNDO_ORDER();
        return;
    }
    g_homes = std::move(it->second);
    g_orders.erase(it);
}

void undo_order_settle(int layer) {
    bool any = false;
    for (auto it = g_homes.sublayers.begin(); it != g_homes.sublayers.end();) {
        if (layer > 0 && it->first.first != layer) {
            ++it;
            continue;
        }
        restore_sublayer(g_homes, it->first.first, it->first.second, it->second, true);
        it = g_homes.sublayers.erase(it);
        any = true;
    }
    if (any)
        g_walk_cursor = DBP();
    if (g_homes.sublayers.empty())
        g_homes.saved.clear();
}
