#include "database/undo_order.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/REGION.h"

#include <algorithm>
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

// One group of a table's sublayer as the restore lays it out: a block (kept as it is) or a plain
// group with its items in order. `model` is the live group whose kind, slot and flags it takes.
struct LAID_GROUP {
    REGION* block = nullptr;
    const REGION* model = nullptr;
    std::vector<ITEM_LINK*> items;
    const REGION* own = nullptr; // the picture's group it comes from, as a key
};

// The live group that carries a laid-out group of table t: the picture's own group when it is
// still live there, else the one that owns most of its items (the first of them on a tie), in
// both cases agreeing with the model and not taken by an earlier group; null when none is free.
// Reusing live groups keeps every group that outlives the step at its own address, so that what
// holds a group pointer across an undo and a deselection still holds a live group.
REGION* reusable_group(const LAID_GROUP& g, int t,
                       const std::unordered_map<const ITEM_LINK*, REGION*>& owner,
                       const std::unordered_map<const REGION*, int>& table_of,
                       const std::unordered_set<const REGION*>& claimed) {
    const auto agrees = [&](const REGION* r) {
        return r->kind == g.model->kind && r->slot == g.model->slot && r->flags == g.model->flags &&
               !claimed.count(r);
    };
    if (g.own) {
        const auto it = table_of.find(g.own);
        if (it != table_of.end() && it->second == t && g.own->is_leaf() && agrees(g.own))
            return const_cast<REGION*>(g.own);
    }
    std::vector<std::pair<REGION*, size_t>> counts;
    for (const ITEM_LINK* i : g.items) {
        const auto it = owner.find(i);
        if (it == owner.end())
            continue;
        REGION* r = it->second;
        if (!agrees(r))
            continue;
        auto c =
            std::find_if(counts.begin(), counts.end(), [r](const auto& e) { return e.first == r; });
        if (c == counts.end())
            counts.emplace_back(r, 1);
        else
            ++c->second;
    }
    REGION* best = nullptr;
    size_t most = 0;
    for (const auto& [r, n] : counts)
        if (n > most) {
            best = r;
            most = n;
        }
    return best;
}

// Puts the elements of {layer, number} in the picture's order. Undo (settle false) does it for both
// tables: each element stays in the table the undo put it in. A deselection (settle true) does it
// for the unselected table only, after the picture's unselected groups: what came from elsewhere
// (elements that were selected when the picture was taken) goes in front of the first group of its
// kind and D code, as a deselection puts it. The live groups are relinked, not replaced: a group
// is made only where the picture has more groups of a kind and slot than live ones carry them,
// and a live group is freed only when it is left without items.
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

    const auto resolve = [&](const void* p) {
        const auto it = order.saved.find(p);
        return it == order.saved.end() ? p : it->second;
    };
    std::unordered_set<const void*> taken;
    std::vector<LAID_GROUP> laid[2];
    // Each element stays in the table the undo put it in (restored elements are selected).
    for (const UNDO_ORDER_GROUP& g : picture) {
        if (settle && g.table != 0)
            continue;
        if (g.block) {
            const auto* b = static_cast<const REGION*>(resolve(g.block));
            const auto it = table_of.find(b);
            if (it != table_of.end() && !b->is_leaf() && taken.insert(b).second)
                laid[it->second].push_back(
                    LAID_GROUP{const_cast<REGION*>(b), nullptr, {}, nullptr});
            continue;
        }
        // The index in laid[t] of the group being filled, -1 none.
        long current[2] = {-1, -1};
        for (const ITEM_LINK* p : g.items) {
            const auto* q = static_cast<const ITEM_LINK*>(resolve(p));
            const auto it = owner.find(q);
            if (it == owner.end() || it->second->kind != g.kind || !taken.insert(q).second)
                continue;
            const REGION* from = it->second;
            const int t = table_of[from];
            // Undo may have given the group another slot for the same D code.
            if (current[t] < 0 || laid[t][size_t(current[t])].model->slot != from->slot) {
                current[t] = long(laid[t].size());
                laid[t].push_back(LAID_GROUP{nullptr, from, {}, g.group});
            }
            laid[t][size_t(current[t])].items.push_back(const_cast<ITEM_LINK*>(q));
        }
    }
    // What the picture does not hold stays in its own group, after the others.
    for (int t = 0; t < 2; ++t) {
        for (REGION* r : live[t]) {
            if (!r->is_leaf()) {
                if (taken.insert(r).second)
                    laid[t].push_back(LAID_GROUP{r, nullptr, {}, nullptr});
                continue;
            }
            std::vector<ITEM_LINK*> rest;
            for (ITEM_LINK* i : items_of[r])
                if (!taken.count(i))
                    rest.push_back(i);
            if (rest.empty())
                continue;
            LAID_GROUP* front = nullptr;
            if (settle)
                for (LAID_GROUP& g : laid[t])
                    if (g.model && g.model->kind == r->kind && g.model->slot == r->slot) {
                        front = &g;
                        break;
                    }
            if (front)
                front->items.insert(front->items.begin(), rest.begin(), rest.end());
            else
                laid[t].push_back(LAID_GROUP{nullptr, r, std::move(rest), r});
        }
    }

    // Live groups carry the laid-out ones where they can; the rest are made, and live groups
    // left over are freed once their items are elsewhere.
    std::unordered_set<const REGION*> claimed;
    std::vector<REGION*> groups[2];
    for (int t = 0; t < 2; ++t)
        for (const LAID_GROUP& g : laid[t]) {
            if (g.block) {
                groups[t].push_back(g.block);
                continue;
            }
            REGION* r = reusable_group(g, t, owner, table_of, claimed);
            if (r) {
                claimed.insert(r);
            } else {
                r = new REGION(g.model->kind, g.model->slot);
                r->flags = g.model->flags;
            }
            groups[t].push_back(r);
        }
    for (auto& [r, items] : items_of)
        r->items.next = nullptr;
    for (int t = 0; t < 2; ++t)
        for (size_t k = 0; k < laid[t].size(); ++k) {
            // A block's link word holds its payload.
            if (laid[t][k].block)
                continue;
            ITEM_LINK* tail = &groups[t][k]->items;
            for (ITEM_LINK* i : laid[t][k].items) {
                tail->next = i;
                tail = i;
            }
            tail->next = nullptr;
        }
    for (int t = 0; t < 2; ++t)
        for (REGION* r : live[t])
            if (r->is_leaf() && !claimed.count(r)) {
                // Unlinked from the list before it goes, so that freeing it touches no neighbour.
                r->next = nullptr;
                r->holder = nullptr;
                free_region(r);
            }
    for (int t = 0; t < 2; ++t) {
        std::vector<REGION*>& list = groups[t];
        SUBLAYER* s = subs[t];
        if (!s && !list.empty()) {
            s = ELEMENT_TABLES[t].layers[layer].get_sublayer(number);
            ELEMENT_TABLES[t].raise_highest(layer);
        }
        if (!s)
            continue;
        s->first = nullptr;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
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
            if (r->is_leaf()) {
                g.group = r;
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                    g.items.push_back(i);
            } else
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
