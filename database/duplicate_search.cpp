/*
 * Finds repeated pads, traces and arcs, and pads lying within a tolerance of each other, and hands
 * the surplus ones to a caller's operation. Both searches first walk the element tables to collect
 * geometry and give the elements a running place in WALK_MARKS, then sort and mark the surplus,
 * and then walk again to run the operation on the marked ones. The second walk uses the same mode
 * and filter so that it meets the elements in the same order. The walks use process-wide cursors
 * that edit_tools_walk resets, so a callback must not start another walk.
 */
#include "database/duplicate_search.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_services.h"
#include "database/layer_sets.h"
#include "foundation/messages.h"
#include "geometry/distance.h"
#include "geometry/lARC.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// The two points smaller first.
std::pair<lPOINT, lPOINT> ordered(const lPOINT& a, const lPOINT& b) {
    // Ordering the ends makes a trace from (5, 0) to (0, 0) equal to one drawn the other way.
    return compare_points(a, b) <= 0 ? std::pair{a, b} : std::pair{b, a};
}

int compare_pairs(const std::pair<lPOINT, lPOINT>& a, const std::pair<lPOINT, lPOINT>& b) {
    if (const int c = compare_points(a.first, b.first))
        return c;
    return compare_points(a.second, b.second);
}

// Runs the engine over one table with a filter and a per-kind dispatch; cursors reset after.
void walk_table(ELEMENT_TABLE& table, const ELEMENT_VISITOR& region_visitor,
                const ELEMENT_VISITOR& item_visitor) {
    if (table.empty())
        return;
    process_table(table, LAYER_CHOOSER_BASE::range_of(1, table.highest_layer), region_visitor,
                  item_visitor);
}

// Aperture groups: each slot maps to the first slot met whose aperture equals its own.
class APERTURE_GROUPS {
public:
    // Looks in the answers already given, then compares the slot's aperture with those of the
    // representatives. If slots 4 and 7 have equal apertures and 9 differs, they map to 4, 4 and
    // 9. A slot without an aperture becomes a group of its own.
    int group_of(int32_t slot) {
        for (const auto& [s, g] : known_)
            if (s == slot)
                return g;
        const APERTURE* a = aperture_of_slot(slot);
        int group = slot;
        if (a) {
            for (const int32_t rep : representatives_) {
                const APERTURE* b = aperture_of_slot(rep);
                if (b && a->same_as(*b, 0.0)) {
                    group = rep;
                    break;
                }
            }
        }
        if (group == slot)
            representatives_.push_back(slot);
        known_.emplace_back(slot, group);
        return group;
    }

private:
    std::vector<std::pair<int32_t, int>> known_;
    std::vector<int32_t> representatives_;
};

// The marks of the duplicate search, by the element's place in the collecting walk. The marking
// walk visits the same elements in the same order, so it finds each element's place by counting;
// should the order ever differ, the element is looked up by its item address instead.
class WALK_MARKS {
public:
    // The element's place is size() before this call, so callers read size() first and then add.
    void add(ITEM_LINK* item) {
        items_.push_back(item);
        marked_.push_back(0);
    }
    size_t size() const { return items_.size(); }
    void mark(uint32_t index) { marked_[index] = 1; }
    bool any() const { return std::find(marked_.begin(), marked_.end(), 1) != marked_.end(); }

    // Follows the marking walk with next_, which moves on one place at a match. The first mismatch
    // builds a table sorted by address, so the add calls must all come before. A hit there sets
    // next_ just behind the found place, and the quick path resumes; an item that was not
    // collected answers false and leaves next_ alone. The item is compared by address and not
    // read.
    bool is_marked(const ITEM_LINK* item) {
        if (next_ < items_.size() && items_[next_] == item)
            return marked_[next_++] != 0;
        if (by_item_.empty()) {
            by_item_.reserve(items_.size());
            for (uint32_t i = 0; i < items_.size(); ++i)
                by_item_.emplace_back(items_[i], i);
            std::sort(by_item_.begin(), by_item_.end());
        }
        const auto found = std::lower_bound(by_item_.begin(), by_item_.end(),
                                            std::pair<const ITEM_LINK*, uint32_t>{item, 0});
        if (found == by_item_.end() || found->first != item)
            return false;
        next_ = found->second + 1;
        return marked_[found->second] != 0;
    }

private:
    std::vector<ITEM_LINK*> items_;
    std::vector<uint8_t> marked_;
    std::vector<std::pair<const ITEM_LINK*, uint32_t>> by_item_;
    size_t next_ = 0;
};

// One element of a kind by its aperture group and its normalised geometry (the words that
// compare_element_geometry compares, in its order), with its place in the collecting walk.
// Keys are compared inline, so sorting touches no item.
template <size_t N> struct GEOMETRY_KEY {
    int32_t group = 0;
    std::array<int32_t, N> words{};
    uint32_t index = 0;

    bool same_element(const GEOMETRY_KEY& o) const { return group == o.group && words == o.words; }
    // The walk place breaks ties, so the order (and the element kept) is the same for the same
    // data.
    bool operator<(const GEOMETRY_KEY& o) const {
        if (group != o.group)
            return group < o.group;
        if (words != o.words)
            return words < o.words;
        return index < o.index;
    }
};

// Sorts the keys and marks, of each run of equal elements, all but the last.
template <size_t N> void mark_repeats(std::vector<GEOMETRY_KEY<N>>& keys, WALK_MARKS& marks) {
    std::sort(keys.begin(), keys.end());
    // Equal elements lie next to each other, ordered by walk place: for places 2, 5 and 9 the
    // marks go to 2 and 5, and 9 stays. Writing the bound as i + 1 keeps an empty vector from
    // wrapping size() - 1.
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        if (keys[i].same_element(keys[i + 1]))
            marks.mark(keys[i].index);
}

void put_pair(int32_t* out, const lPOINT& a, const lPOINT& b) {
    const auto [p, q] = ordered(a, b);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = q.x;
    out[3] = q.y;
}

// The larger side of the aperture as a magnitude, by which find_coincident_pads chooses the pad
// that stays. It is 0 when the slot has no aperture, so such a pad gives way to one with a
// positive size.
int32_t pad_aperture_size(const REGION* region) {
    const APERTURE* a = aperture_of_slot(region->slot);
    if (!a)
        return 0;
    const lPOINT size = a->get_size(false);
    return std::max(std::abs(size.x), std::abs(size.y));
}

} // namespace

// Both items must be of the given kind, since they are cast without a check. Traces and arcs
// compare equal whichever way round their ends are stored. Other kinds answer 0 without a
// comparison, so 0 says nothing about polygons or paths.
int compare_element_geometry(int kind, const ITEM_LINK* a, const ITEM_LINK* b) {
    switch (kind) {
    case KIND_PAD:
        return compare_points(static_cast<const PAD_ITEM*>(a)->pos,
                              static_cast<const PAD_ITEM*>(b)->pos);
    case KIND_TRACE: {
        const END_PTS& s = static_cast<const TRACE_ITEM*>(a)->seg;
        const END_PTS& t = static_cast<const TRACE_ITEM*>(b)->seg;
        return compare_pairs(ordered(s.p1, s.p2), ordered(t.p1, t.p2));
    }
    case KIND_ARC: {
        const lARC& p = static_cast<const ARC_ITEM*>(a)->arc;
        const lARC& q = static_cast<const ARC_ITEM*>(b)->arc;
        // Just the low five bits of quadrants take part; the arc keys of find_duplicate_elements
        // mask them the same way.
        const int fp = p.quadrants & 0x1F, fq = q.quadrants & 0x1F;
        if (fp != fq)
            return fp < fq ? -1 : 1;
        if (const int c = compare_points(p.centre, q.centre))
            return c;
        return compare_pairs(ordered(p.start, p.end), ordered(q.start, q.end));
    }
    default:
        return 0;
    }
}

int edit_tools_walk(int mode, const EDIT_WALK_CALLBACKS& callbacks, const REGION_FILTER& filter) {
    // Clears the cursors on entry and again on any way out, including an exception thrown by a
    // callback.
    struct RESET {
        RESET() { reset_engine_cursors(); }
        ~RESET() { reset_engine_cursors(); }
    } reset;
    g_op_count = 0;
    const ELEMENT_VISITOR region_visitor = [&]() -> ACT_V {
        const REGION* r = g_current_block;
        if (!r->is_leaf())
            return ACT_SKIP;
        return !filter || filter(*r) ? ACT_KEEP : ACT_SKIP;
    };
    const ELEMENT_VISITOR item_visitor = [&]() -> ACT_V {
        const ELEMENT_VISITOR* cb = nullptr;
        switch (g_walk_cursor.region->kind) {
        case KIND_PAD:
            cb = &callbacks.pad;
            break;
        case KIND_TRACE:
            cb = &callbacks.trace;
            break;
        case KIND_ARC:
            cb = &callbacks.arc;
            break;
        case KIND_POLYGON:
            cb = &callbacks.polygon;
            break;
        case KIND_PATH:
            cb = &callbacks.path;
            break;
        default:
            break;
        }
        return cb && *cb ? (*cb)() : ACT_KEEP;
    };
    if (mode == EDIT_WALK_DISPLAYED)
        walk_table(ELEMENT_TABLES[0], region_visitor, item_visitor);
    // Table 1 is walked in any mode, after table 0 where that is included. The count covers both,
    // because it is zeroed once before the walks.
    walk_table(ELEMENT_TABLES[1], region_visitor, item_visitor);
    return g_op_count;
}

int walk_with_operation(int mode, const EDIT_WALK_CALLBACKS& callbacks,
                        const REGION_FILTER& filter) {
    return edit_tools_walk(mode, callbacks, filter);
}

// Returns how many elements were handed over, not how many the operation changed. The keys hold no
// layer or net, so the filter decides which regions are compared with one another.
int find_duplicate_elements(const ELEMENT_VISITOR& operation, int mode,
                            const REGION_FILTER& filter) {
    show_progress("%s in layer %d", "Searching for duplicates", g_db_services.current_layer());
    WALK_MARKS marks;
    std::vector<GEOMETRY_KEY<2>> pads;
    std::vector<GEOMETRY_KEY<4>> traces;
    std::vector<GEOMETRY_KEY<7>> arcs;
    APERTURE_GROUPS groups;
    const REGION* last_region = nullptr;
    int last_group = 0;
    const auto group_of = [&](const REGION* r) {
        if (r != last_region) {
            last_region = r;
            last_group = groups.group_of(r->slot);
        }
        return last_group;
    };
    EDIT_WALK_CALLBACKS collect;
    collect.pad = [&]() -> ACT_V {
        const lPOINT& p = static_cast<const PAD_ITEM*>(g_walk_cursor.item)->pos;
        // The index runs across pads, traces and arcs together, because one WALK_MARKS serves all
        // three kinds.
        pads.push_back({group_of(g_walk_cursor.region), {p.x, p.y}, uint32_t(marks.size())});
        marks.add(g_walk_cursor.item);
        return ACT_KEEP;
    };
    collect.trace = [&]() -> ACT_V {
        const END_PTS& t = static_cast<const TRACE_ITEM*>(g_walk_cursor.item)->seg;
        GEOMETRY_KEY<4> key{group_of(g_walk_cursor.region), {}, uint32_t(marks.size())};
        put_pair(key.words.data(), t.p1, t.p2);
        traces.push_back(key);
        marks.add(g_walk_cursor.item);
        return ACT_KEEP;
    };
    collect.arc = [&]() -> ACT_V {
        const lARC& a = static_cast<const ARC_ITEM*>(g_walk_cursor.item)->arc;
        GEOMETRY_KEY<7> key{group_of(g_walk_cursor.region), {}, uint32_t(marks.size())};
        key.words[0] = a.quadrants & 0x1F;
        key.words[1] = a.centre.x;
        key.words[2] = a.centre.y;
        put_pair(key.words.data() + 3, a.start, a.end);
        arcs.push_back(key);
        marks.add(g_walk_cursor.item);
        return ACT_KEEP;
    };
    edit_tools_walk(mode, collect, filter);
    if (marks.size() < 2)
        return 0;
    mark_repeats(pads, marks);
    mark_repeats(traces, marks);
    mark_repeats(arcs, marks);
    if (!marks.any())
        return 0;

    // Hands every marked element to the operation in one more walk.
    int handed = 0;
    const ELEMENT_VISITOR pick = [&]() -> ACT_V {
        if (!marks.is_marked(g_walk_cursor.item))
            return ACT_KEEP;
        ++handed;
        return operation();
    };
    EDIT_WALK_CALLBACKS callbacks;
    callbacks.pad = callbacks.trace = callbacks.arc = pick;
    edit_tools_walk(mode, callbacks, filter);
    return handed;
}

int find_coincident_pads(const ELEMENT_VISITOR& operation, int32_t tolerance, int mode) {
    struct PAD_ENTRY {
        DBPF handle;
        lPOINT pos;
        int32_t size = 0;
        uint32_t index = 0; // place in the collecting walk
    };
    std::vector<PAD_ENTRY> pads;
    WALK_MARKS marks;
    EDIT_WALK_CALLBACKS callbacks;
    callbacks.pad = [&]() -> ACT_V {
        const auto* pad = static_cast<const PAD_ITEM*>(g_walk_cursor.item);
        pads.push_back({DBPF{g_walk_cursor, false}, pad->pos,
                        pad_aperture_size(g_walk_cursor.region), uint32_t(marks.size())});
        marks.add(g_walk_cursor.item);
        return ACT_KEEP;
    };
    const int count = edit_tools_walk(mode, callbacks);
    if (pads.empty())
        return count;
    // A negative tolerance counts as 0, which the cast to uint32_t in near relies on.
    tolerance = std::max<int32_t>(tolerance, 0);
    // Ascending x lets the scan below stop early, and the walk place fixes the order of pads at
    // one position.
    std::sort(pads.begin(), pads.end(), [](const PAD_ENTRY& a, const PAD_ENTRY& b) {
        if (const int c = compare_points(a.pos, b.pos))
            return c < 0;
        return a.index < b.index;
    });
    const auto near = [&](const PAD_ENTRY& e, const PAD_ENTRY& f) {
        return !f.handle.marked &&
               hypot_rounded(int64_t{f.pos.x} - e.pos.x, int64_t{f.pos.y} - e.pos.y) <=
                   static_cast<uint32_t>(tolerance);
    };
    for (size_t i = 0; i < pads.size(); ++i) {
        const PAD_ENTRY& e = pads[i];
        size_t end = i;
        // Pads further right than the tolerance cannot be near, so the window ends there; near
        // then tests the true distance. The sum is taken in int64_t so that it cannot overflow.
        while (end < pads.size() && int64_t{pads[end].pos.x} <= int64_t{e.pos.x} + tolerance)
            ++end;
        int32_t largest = -1;
        int n = 0;
        for (size_t j = i; j < end; ++j)
            if (near(e, pads[j])) {
                largest = std::max(largest, pads[j].size);
                ++n;
            }
        // An unmarked pad counts itself, so a single match means it has no neighbour in the
        // window.
        if (n < 2)
            continue;
        bool kept = false;
        for (size_t j = i; j < end; ++j) {
            if (!near(e, pads[j]))
                continue;
            // The first pad of the largest size in sorted order stays and the others near e are
            // marked. With tolerance 10 and two pads on one y at x 0 and 8, sizes 50 and 80 keep
            // the pad at 8, while equal sizes keep the one at 0.
            if (!kept && pads[j].size == largest)
                kept = true;
            else
                pads[j].handle.marked = true;
        }
    }
    // Sorting changed the order of the pads, so the marks go back to walk order through the stored
    // place.
    for (const PAD_ENTRY& p : pads)
        if (p.handle.marked)
            marks.mark(p.index);
    if (!marks.any())
        return 0;
    EDIT_WALK_CALLBACKS pick;
    pick.pad = [&]() -> ACT_V {
        return marks.is_marked(g_walk_cursor.item) ? operation() : ACT_KEEP;
    };
    return edit_tools_walk(mode, pick);
}
