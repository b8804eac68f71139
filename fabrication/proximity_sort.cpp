/*
 * Shortens the way from item to item within a group by visiting the nearest unvisited item next.
 * For each sublayer, reorder_sublayer notes the old order, merges groups of equal kind and D code,
 * runs the given sort on the groups and appends words that describe how to go back.
 * sort_by_proximity collects these words over all layers into one undo payload, which
 * restore_order reads back sublayer by sublayer. Items are named in the payload by group and
 * index, so the list must have the same shape at undo time. install_proximity_sort_undo has to run
 * before such an undo.
 */
#include "fabrication/proximity_sort.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/QT1P.h"
#include "database/REGION.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "view/selection_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

// Reset at the start of each sort_by_proximity and added to by sort_group, so it holds the sums
// over all groups sorted in one run.
PROXIMITY_TOTALS g_proximity_totals;

// From (0,0) to (3,4) the result is 4 with use_max, the longer axis alone, and 5 without it.
// Results beyond the uint32_t range are held at UINT32_MAX.
uint32_t proximity_distance(lPOINT a, lPOINT b, bool use_max) {
    // Widened before subtracting, since two coordinates of opposite sign can differ by more than
    // 32 signed bits hold.
    const int64_t dx = std::llabs(int64_t(a.x) - b.x), dy = std::llabs(int64_t(a.y) - b.y);
    if (use_max)
        return static_cast<uint32_t>(std::min<int64_t>(std::max(dx, dy), UINT32_MAX));
    // Along one axis the sum is the exact distance, with no need for the root.
    if (dx == 0 || dy == 0)
        return static_cast<uint32_t>(std::min<int64_t>(dx + dy, UINT32_MAX));
    // Adding 0.5 makes the cast round to nearest: (0,0) to (2,2) gives 2.83 + 0.5 = 3.33, so 3.
    // The range is tested before the cast because converting a double that does not fit is
    // undefined.
    const double d = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)) + 0.5;
    return d >= double(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(d);
}

// Gives each item at least one point, numbered by its place in the group. sort_group depends on
// this: it relinks only items that appear in the order, so an item without a point would drop out
// of the group.
std::vector<SORT_POINT> group_sort_points(const REGION* group) {
    std::vector<SORT_POINT> points;
    int32_t index = 0;
    for (ITEM_LINK* i = group->first_item(); i; i = i->next, ++index) {
        if (group->kind == KIND_TRACE) {
            const END_PTS& s = static_cast<const TRACE_ITEM*>(i)->seg;
            const int32_t first = static_cast<int32_t>(points.size());
            // The two ends name each other by point index. For the second trace of a group `first`
            // is 2, so point 2 has partner 3 and point 3 has partner 2.
            points.push_back({s.p1, index, first + 1, 0});
            points.push_back({s.p2, index, first, 1});
        } else if (group->kind == KIND_PAD) {
            points.push_back({static_cast<const PAD_ITEM*>(i)->pos, index, -1, 0});
        } else {
            const lRECT box = item_extent(group->kind, i);
            // An item with an empty extent still needs a point, so it is placed at the origin.
            const lPOINT centre = box_is_empty(box) ? lPOINT{0, 0}
                                                    : mid_point(box.min_corner(), box.max_corner());
            points.push_back({centre, index, -1, 0});
        }
    }
    return points;
}

// Returns point indices, not item indices; a trace contributes both of its ends, one directly
// after the other. For pads at x = 0, 10 and 1 on one line the order is 0, 2, 1, and the length
// falls from 10 + 9 = 19 to 1 + 9 = 10.
std::vector<int32_t> proximity_order(const std::vector<SORT_POINT>& points, bool use_max,
                                     double* old_length, double* new_length) {
    std::vector<int32_t> order;
    double old_sum = 0, new_sum = 0;
    if (points.empty()) {
        if (old_length)
            *old_length = 0;
        if (new_length)
            *new_length = 0;
        return order;
    }
    lRECT box;
    size_t start = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        box.include_point(points[i].at);
        if (i > 0) {
            // The old length runs through both ends of each trace in stored order, so it includes
            // the traces themselves, just as the new length does, and the two can be compared.
            old_sum += proximity_distance(points[i - 1].at, points[i].at, use_max);
            const lPOINT& p = points[i].at;
            const lPOINT& s = points[start].at;
            // The start is the leftmost point, and the one with the smallest y among several; of
            // coinciding points the first stays.
            if (p.x < s.x || (p.x == s.x && p.y < s.y))
                start = i;
        }
    }
    QT1P<DBP> tree;
    tree.set_bounds(box);
    tree.set_depth(7);
    // The search has to measure as proximity_distance does, or the nearest point would be chosen
    // by one metric and the total judged by another.
    tree.set_max_metric(use_max);
    // With the order set below, equally near points are settled by point index, so the same input
    // gives the same result.
    tree.set_ties_by_order(true);
    std::vector<QT1P<DBP>::RECORD*> records(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        records[i] = tree.insert(DBP{}, points[i].at.x, points[i].at.y);
        // This number also leads from a found record back to its point; the DBP stored with it is
        // empty.
        records[i]->order = static_cast<uint32_t>(i);
    }
    order.reserve(points.size());
    size_t current = start;
    // A visited point has to leave the tree before the search, which would otherwise find it again
    // at distance 0.
    tree.remove(*records[current]);
    for (;;) {
        order.push_back(static_cast<int32_t>(current));
        lPOINT position = points[current].at;
        // A trace is entered at one end and left at the other. Entering at point 3 with partner 2
        // appends 3, 2 and searches on from point 2; the partner is removed so that the trace is
        // not visited twice.
        if (points[current].partner >= 0) {
            const auto partner = static_cast<size_t>(points[current].partner);
            order.push_back(static_cast<int32_t>(partner));
            tree.remove(*records[partner]);
            position = points[partner].at;
        }
        tree.closest(position.x, position.y, UINT32_MAX);
        const QT1P<DBP>::RECORD* next = tree.best();
        // The search has no distance limit, so no result means that the tree is empty and all
        // points are in the order.
        if (!next)
            break;
        current = next->order;
        tree.remove(*next);
    }
    for (size_t i = 1; i < order.size(); ++i)
        new_sum += proximity_distance(points[static_cast<size_t>(order[i - 1])].at,
                                      points[static_cast<size_t>(order[i])].at, use_max);
    if (old_length)
        *old_length = old_sum;
    if (new_length)
        *new_length = new_sum;
    return order;
}

bool sort_group(REGION* group, bool use_max) {
    const std::vector<SORT_POINT> points = group_sort_points(group);
    double old_length = 0, new_length = 0;
    const std::vector<int32_t> order = proximity_order(points, use_max, &old_length, &new_length);
    g_proximity_totals.old_total += old_length;
    // A group whose new order is no better keeps its old one, so its old length counts in both
    // totals.
    g_proximity_totals.new_total += std::min(old_length, new_length);
    // An equal length is no improvement either, and the group stays untouched.
    if (!(new_length < old_length))
        return false;
    std::vector<ITEM_LINK*> items;
    for (ITEM_LINK* i = group->first_item(); i; i = i->next)
        items.push_back(i);
    std::vector<ITEM_LINK*> relinked;
    relinked.reserve(items.size());
    std::vector<bool> placed(items.size(), false);
    for (int32_t p : order) {
        const SORT_POINT& point = points[static_cast<size_t>(p)];
        const auto e = static_cast<size_t>(point.element);
        // A trace turns up twice in the order. Its first point is the end where the path enters;
        // the second is skipped.
        if (placed[e])
            continue;
        placed[e] = true;
        // Entered at p2, the trace is turned round so that its stored direction is the direction
        // of travel.
        if (group->kind == KIND_TRACE && point.end == 1)
            static_cast<TRACE_ITEM*>(items[e])->seg.swap_ends();
        relinked.push_back(items[e]);
    }
    relink_region_items(group, relinked);
    return true;
}

// Leaves end up in front, sorted by kind and slot, and blocks follow in their old order. Leaf
// groups without items are dropped. The answer is true when the list of groups differs in any way,
// also when only their order changed.
bool merge_same_dcode_groups(LIST_HOLDER* holder) {
    std::vector<REGION*> leaves, blocks, original;
    for (REGION* r = holder->first; r; r = r->next) {
        original.push_back(r);
        (r->kind <= KIND_COMPONENT ? leaves : blocks).push_back(r);
    }
    // The sort brings groups that can be merged next to each other, so comparing with the last
    // kept one is enough. Being stable, it leaves groups of equal kind and slot in list order.
    std::stable_sort(leaves.begin(), leaves.end(), [](const REGION* a, const REGION* b) {
        return a->kind != b->kind ? a->kind < b->kind : a->slot < b->slot;
    });
    std::vector<REGION*> kept;
    for (REGION* r : leaves) {
        // Flags are not compared: the merged group keeps those of the first, and the others
        // survive only in the undo words.
        if (!kept.empty() && kept.back()->kind == r->kind && kept.back()->slot == r->slot) {
            merge_region_items(kept.back(), r);
            // Taken out of the chain before it is deleted, so that only this group goes and not
            // the ones linked behind it.
            r->next = nullptr;
            delete r;
            continue;
        }
        if (!r->first_item()) {
            r->next = nullptr;
            delete r;
            continue;
        }
        kept.push_back(r);
    }
    kept.insert(kept.end(), blocks.begin(), blocks.end());
    for (size_t i = 0; i < kept.size(); ++i)
        kept[i]->next = i + 1 < kept.size() ? kept[i + 1] : nullptr;
    holder->first = kept.empty() ? nullptr : kept.front();
    // Only pointer values are compared, since some groups in `original` no longer exist.
    return kept != original;
}

namespace {

// The order of one sublayer's list as words: each group with its kind, slot, flags and items.
struct LIST_PICTURE {
    // groups[g] and items[g] belong together, so both lists have the same length.
    std::vector<REGION*> groups;
    std::vector<std::vector<ITEM_LINK*>> items;
};

LIST_PICTURE picture_of(const LIST_HOLDER* holder) {
    LIST_PICTURE p;
    for (REGION* r = holder->first; r; r = r->next) {
        p.groups.push_back(r);
        std::vector<ITEM_LINK*> items;
        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
            items.push_back(i);
        p.items.push_back(std::move(items));
    }
    return p;
}

struct ORIGINAL_GROUP {
    uint8_t kind, flags;
    int32_t slot;
    // May point to a leaf group that merging has deleted. It serves only as a lookup key for
    // blocks, which merging keeps.
    REGION* group;
};

// Payload words of one sublayer: table, layer, number, the groups now (count, then each group's
// item count, -1 for a block), then the groups before (count, then per group kind, slot, flags,
// the index now of a block or -1, its item count and per item: group now, index now, reversed).
void append_order_words(std::vector<int32_t>& words, const SUBLAYER& sublayer,
                        const std::vector<ORIGINAL_GROUP>& before,
                        const std::vector<std::vector<ITEM_LINK*>>& before_items,
                        const std::map<const ITEM_LINK*, std::pair<lPOINT, lPOINT>>& ends_before) {
    const LIST_PICTURE now = picture_of(&sublayer);
    // Finds items and groups by address, which works because sorting relinks the existing items
    // instead of making new ones.
    std::map<const void*, std::pair<int32_t, int32_t>> place;
    for (size_t g = 0; g < now.groups.size(); ++g) {
        place[now.groups[g]] = {static_cast<int32_t>(g), -1};
        for (size_t i = 0; i < now.items[g].size(); ++i)
            place[now.items[g][i]] = {static_cast<int32_t>(g), static_cast<int32_t>(i)};
    }
    words.push_back(sublayer.table_id());
    words.push_back(sublayer.layer());
    words.push_back(sublayer.number);
    words.push_back(static_cast<int32_t>(now.groups.size()));
    for (size_t g = 0; g < now.groups.size(); ++g)
        words.push_back(now.groups[g]->is_leaf() ? static_cast<int32_t>(now.items[g].size()) : -1);
    // Two trace groups of one D code with 2 items and 1 item, merged into one, give a present
    // count of 1 with 3 items, then a former count of 2; all three item entries name group 0, each
    // with its index there.
    words.push_back(static_cast<int32_t>(before.size()));
    for (size_t g = 0; g < before.size(); ++g) {
        const ORIGINAL_GROUP& o = before[g];
        words.push_back(o.kind);
        words.push_back(o.slot);
        words.push_back(o.flags);
        const bool block = o.kind > KIND_COMPONENT;
        words.push_back(block ? place[o.group].first : -1);
        words.push_back(block ? 0 : static_cast<int32_t>(before_items[g].size()));
        if (block)
            continue;
        for (const ITEM_LINK* item : before_items[g]) {
            const auto [group_now, index_now] = place[item];
            words.push_back(group_now);
            words.push_back(index_now);
            bool reversed = false;
            if (o.kind == KIND_TRACE) {
                const auto found = ends_before.find(item);
                // A changed first end means that sort_group swapped the trace. If both ends
                // coincide the swap cannot be seen, and it makes no difference.
                reversed = found != ends_before.end() &&
                           !(static_cast<const TRACE_ITEM*>(item)->seg.p1 == found->second.first);
            }
            words.push_back(reversed ? 1 : 0);
        }
    }
}

// The payload names a sublayer by numbers, not by address; the ranges are checked before they
// index the tables.
SUBLAYER* find_sublayer(int table, int layer, int number) {
    if (table < 0 || table > 3 || layer < 1 || layer > 255)
        return nullptr;
    for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
        if (s->number == number)
            return s;
    return nullptr;
}

// Puts one sublayer's list back as the words describe it; false (nothing changed) when the list
// no longer has the shape the reordering left.
bool restore_sublayer(const int32_t*& w, const int32_t* end) {
    // Stops at the end of the words instead of reading past it. `w` is the caller's own pointer,
    // so after a success it stands at the next sublayer's first word.
    auto take = [&](int32_t& v) {
        if (w >= end)
            return false;
        v = *w++;
        return true;
    };
    int32_t table, layer, number, n_now;
    if (!take(table) || !take(layer) || !take(number) || !take(n_now) || n_now < 0)
        return false;
    SUBLAYER* sublayer = find_sublayer(table, layer, number);
    if (!sublayer)
        return false;
    const LIST_PICTURE now = picture_of(sublayer);
    if (static_cast<int32_t>(now.groups.size()) != n_now)
        return false;
    for (int32_t g = 0; g < n_now; ++g) {
        int32_t count;
        if (!take(count))
            return false;
        const REGION* r = now.groups[static_cast<size_t>(g)];
        // The item counts are compared as well as the group count, because the stored indices are
        // meaningful only in the list that the sort left.
        if (count != (r->is_leaf() ? static_cast<int32_t>(now.items[static_cast<size_t>(g)].size())
                                   : -1))
            return false;
    }
    int32_t n_before;
    if (!take(n_before) || n_before < 0)
        return false;
    struct PLAN {
        int32_t kind, slot, flags, block;
        std::vector<std::pair<ITEM_LINK*, bool>> items;
    };
    std::vector<PLAN> plans(static_cast<size_t>(n_before));
    for (PLAN& p : plans) {
        int32_t count;
        if (!take(p.kind) || !take(p.slot) || !take(p.flags) || !take(p.block) || !take(count))
            return false;
        if (p.block >= n_now || count < 0)
            return false;
        // An entry that refers to a block must find one there; a leaf in that place would be
        // deleted below while still in the new list.
        if (p.block >= 0 && now.groups[static_cast<size_t>(p.block)]->is_leaf())
            return false;
        for (int32_t i = 0; i < count; ++i) {
            int32_t g, k, reversed;
            if (!take(g) || !take(k) || !take(reversed))
                return false;
            if (g < 0 || g >= n_now || k < 0 ||
                k >= static_cast<int32_t>(now.items[static_cast<size_t>(g)].size()))
                return false;
            p.items.emplace_back(now.items[static_cast<size_t>(g)][static_cast<size_t>(k)],
                                 reversed != 0);
        }
    }
    // Changes begin here. All returns of false lie above, which is what keeps a mismatch from
    // leaving a half-rebuilt list.
    std::vector<REGION*> list;
    for (PLAN& p : plans) {
        if (p.block >= 0) {
            list.push_back(now.groups[static_cast<size_t>(p.block)]);
            continue;
        }
        // Leaf groups are built anew, since merging may have deleted the former ones. An entry
        // with no items brings back an empty group that merging dropped.
        auto* r = new REGION(p.kind, p.slot);
        r->slot = p.slot;
        r->flags = static_cast<uint8_t>(p.flags);
        r->holder = sublayer;
        ITEM_LINK* previous = nullptr;
        for (auto& [item, reversed] : p.items) {
            // Swapping a second time gives the trace its former direction.
            if (reversed)
                static_cast<TRACE_ITEM*>(item)->seg.swap_ends();
            item->next = nullptr;
            (previous ? previous->next : r->items.next) = item;
            previous = item;
        }
        r->recompute_extent();
        list.push_back(r);
    }
    for (REGION* r : now.groups)
        if (r->is_leaf()) {
            // The items now hang in the new groups, so the old group lets go of them, and of its
            // successor, before it is deleted.
            r->items.next = nullptr;
            r->next = nullptr;
            delete r;
        }
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->next = i + 1 < list.size() ? list[i + 1] : nullptr;
    sublayer->first = list.empty() ? nullptr : list.front();
    return true;
}

bool restore_order(const std::vector<uint8_t>& bytes) {
    std::vector<int32_t> words(bytes.size() / 4);
    if (!words.empty())
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
    const int32_t* w = words.data();
    const int32_t* end = w + words.size();
    bool ok = true;
    while (w < end)
        if (!restore_sublayer(w, end)) {
            ok = false;
            break;
        }
    // Runs after a failure too, because sublayers read before the failing one have already been
    // put back.
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    return ok;
}

CString trimmed_length(double length) {
    return format_db_length_d(length);
}

} // namespace

int reorder_sublayer(SUBLAYER& sublayer, const std::function<bool(REGION*)>& sort,
                     std::vector<int32_t>& words) {
    std::vector<ORIGINAL_GROUP> before;
    std::vector<std::vector<ITEM_LINK*>> before_items;
    std::map<const ITEM_LINK*, std::pair<lPOINT, lPOINT>> ends_before;
    for (REGION* r = sublayer.first; r; r = r->next) {
        // The order has to be noted before merging, which deletes groups and joins their item
        // lists. Kind, slot and flags are copied for the same reason.
        before.push_back({r->kind, r->flags, r->slot, r});
        std::vector<ITEM_LINK*> items;
        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
            items.push_back(i);
            if (r->kind == KIND_TRACE) {
                const END_PTS& s = static_cast<TRACE_ITEM*>(i)->seg;
                ends_before[i] = {s.p1, s.p2};
            }
        }
        before_items.push_back(std::move(items));
    }
    // Merging comes first so that the sort sees all items of one kind and D code as one group and
    // can order them across the former boundaries.
    bool changed = merge_same_dcode_groups(&sublayer);
    int sorted = 0;
    for (REGION* r = sublayer.first; r; r = r->next)
        if (sort(r))
            ++sorted;
    // Merging alone is also recorded, although the returned count covers only groups that the sort
    // improved. The words describe the final list, so they are written after the last sort.
    if (changed || sorted)
        append_order_words(words, sublayer, before, before_items, ends_before);
    return sorted;
}

void record_element_order_undo(const std::vector<int32_t>& words) {
    if (words.empty())
        return;
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    undo_record_element_order(std::move(bytes));
}

// `items` has to list every item of the group, because one left out is no longer linked. The
// extent stays valid, as the same items remain.
void relink_region_items(REGION* group, const std::vector<ITEM_LINK*>& items) {
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->next = i + 1 < items.size() ? items[i + 1] : nullptr;
    group->items.next = items.empty() ? nullptr : items.front();
}

void install_proximity_sort_undo() {
    g_undo_payload_actions.restore_order = restore_order;
}

int sort_by_proximity(bool use_max) {
    g_proximity_totals = PROXIMITY_TOTALS{};
    std::vector<int> layers;
    // The layers are chosen before the selection is dropped: either all active layers with data or
    // only the current one.
    for (int l = 1; l <= 255; ++l)
        if (is_layer_active_with_data(l) && (ALL_LAYERS_MODE || l == g_selection_state.layer))
            layers.push_back(l);
    int sorted = 0;
    std::vector<int32_t> words;
    if (!layers.empty()) {
        // Only table 0 is sorted, so the selected elements have to return to it first or they
        // would be left out.
        deselect_all();
        // When unselected elements are not displayed nothing is sorted; the totals stay 0 and the
        // message below says so.
        if (ELEMENT_DISPLAY_MASK & DISPLAY_UNSELECTED) {
            UndoStepScope step;
            try {
                for (int layer : layers) {
                    check_user_abort();
                    show_progress("Sorting layer %d", layer);
                    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
                        sorted += reorder_sublayer(
                            *s,
                            [use_max](REGION* r) {
                                // Other kinds are still merged by reorder_sublayer, but their
                                // items keep their order.
                                return (r->kind == KIND_PAD || r->kind == KIND_TRACE ||
                                        r->kind == KIND_POLYGON) &&
                                       sort_group(r, use_max);
                            },
                            words);
                }
            } catch (...) {
                // Groups already sorted keep their new order, which one Undo takes back.
                if (!words.empty()) {
                    // `words` is filled one finished sublayer at a time, so after an abort it
                    // describes exactly the sublayers that were completed. The exception is then
                    // passed on, without a result message.
                    record_element_order_undo(words);
                    g_view_dirty = 1;
                }
                throw;
            }
            record_element_order_undo(words);
        }
    }
    clear_progress_text();
    const PROXIMITY_TOTALS& t = g_proximity_totals;
    // A total of 0 also arises when each group has a single pad, since there is no distance to
    // shorten.
    if (t.old_total == 0) {
        show_info("There were no active elements to sort!");
    } else if (!(t.old_total > t.new_total)) {
        show_info("Could not find a better reordering!");
    } else {
        // Rounded to whole percent: from 200 to 150 gives 25 + 0.5, so 25.
        const int improved =
            static_cast<int>(std::floor((1.0 - t.new_total / t.old_total) * 100.0 + 0.5));
        show_info("Path lengths: Old=%s, New=%s %s\nImproved by %d%%",
                  trimmed_length(t.old_total).GetString(),
                  trimmed_length(t.new_total).GetString(), current_unit_name(), improved);
    }
    // Tests the words rather than `sorted`, because merging can change the list even when no
    // shorter order was found.
    if (!words.empty()) {
        g_view_dirty = 1;
        if (g_db_services.mark_data_changed)
            g_db_services.mark_data_changed();
    }
    return sorted;
}
