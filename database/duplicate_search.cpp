#include "database/duplicate_search.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/layer_sets.h"
#include "foundation/messages.h"
#include "geometry/distance.h"
#include "geometry/lARC.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// The two points smaller first.
std::pair<lPOINT, lPOINT> ordered(const lPOINT& a, const lPOINT& b) {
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

struct ENTRY {
    DBPF handle;
    int kind = 0;
    int group = 0;
};

// Hands every marked element to the operation in one more walk; the number handed over.
int process_marks(const std::vector<ITEM_LINK*>& marked_items, int mode,
                  const ELEMENT_VISITOR& operation, const REGION_FILTER& filter) {
    if (marked_items.empty())
        return 0;
    std::vector<ITEM_LINK*> marked = marked_items;
    std::sort(marked.begin(), marked.end(), std::less<ITEM_LINK*>());
    int handed = 0;
    const ELEMENT_VISITOR pick = [&]() -> ACT_V {
        if (!std::binary_search(marked.begin(), marked.end(), g_walk_cursor.item,
                                std::less<ITEM_LINK*>()))
            return ACT_KEEP;
        ++handed;
        return operation();
    };
    EDIT_WALK_CALLBACKS callbacks;
    callbacks.pad = callbacks.trace = callbacks.arc = pick;
    edit_tools_walk(mode, callbacks, filter);
    return handed;
}

int32_t pad_aperture_size(const REGION* region) {
    const APERTURE* a = aperture_of_slot(region->slot);
    if (!a)
        return 0;
    const lPOINT size = a->get_size(false);
    return std::max(std::abs(size.x), std::abs(size.y));
}

} // namespace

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
    walk_table(ELEMENT_TABLES[1], region_visitor, item_visitor);
    return g_op_count;
}

int walk_with_operation(int mode, const EDIT_WALK_CALLBACKS& callbacks,
                        const REGION_FILTER& filter) {
    return edit_tools_walk(mode, callbacks, filter);
}

int find_duplicate_elements(const ELEMENT_VISITOR& operation, int mode) {
    show_progress("%s in layer %d", "Searching for duplicates", g_current_layer_hook());
    std::vector<ENTRY> entries;
    APERTURE_GROUPS groups;
    const ELEMENT_VISITOR collect = [&]() -> ACT_V {
        const REGION* r = g_walk_cursor.region;
        entries.push_back({DBPF{g_walk_cursor, false}, r->kind, groups.group_of(r->slot)});
        return ACT_KEEP;
    };
    EDIT_WALK_CALLBACKS callbacks;
    callbacks.pad = callbacks.trace = callbacks.arc = collect;
    edit_tools_walk(mode, callbacks);
    if (entries.size() < 2)
        return 0;

    // A total order: kind, aperture group, geometry, and the item's address last, so that equal
    // elements stand together and the order is the same for the same data.
    std::sort(entries.begin(), entries.end(), [](const ENTRY& a, const ENTRY& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.group != b.group)
            return a.group < b.group;
        if (const int c =
                compare_element_geometry(a.kind, a.handle.element.item, b.handle.element.item))
            return c < 0;
        return std::less<ITEM_LINK*>()(a.handle.element.item, b.handle.element.item);
    });
    // Of each run of equal entries all but the last are marked.
    std::vector<ITEM_LINK*> marked;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        const ENTRY& a = entries[i];
        const ENTRY& b = entries[i + 1];
        if (a.kind == b.kind && a.group == b.group &&
            compare_element_geometry(a.kind, a.handle.element.item, b.handle.element.item) == 0) {
            entries[i].handle.marked = true;
            marked.push_back(a.handle.element.item);
        }
    }
    return process_marks(marked, mode, operation, nullptr);
}

int find_coincident_pads(const ELEMENT_VISITOR& operation, int32_t tolerance, int mode) {
    struct PAD_ENTRY {
        DBPF handle;
        lPOINT pos;
        int32_t size = 0;
    };
    std::vector<PAD_ENTRY> pads;
    EDIT_WALK_CALLBACKS callbacks;
    callbacks.pad = [&]() -> ACT_V {
        const auto* pad = static_cast<const PAD_ITEM*>(g_walk_cursor.item);
        pads.push_back(
            {DBPF{g_walk_cursor, false}, pad->pos, pad_aperture_size(g_walk_cursor.region)});
        return ACT_KEEP;
    };
    const int count = edit_tools_walk(mode, callbacks);
    if (pads.empty())
        return count;
    tolerance = std::max<int32_t>(tolerance, 0);
    std::sort(pads.begin(), pads.end(), [](const PAD_ENTRY& a, const PAD_ENTRY& b) {
        if (const int c = compare_points(a.pos, b.pos))
            return c < 0;
        return std::less<ITEM_LINK*>()(a.handle.element.item, b.handle.element.item);
    });
    const auto near = [&](const PAD_ENTRY& e, const PAD_ENTRY& f) {
        return !f.handle.marked &&
               hypot_rounded(int64_t{f.pos.x} - e.pos.x, int64_t{f.pos.y} - e.pos.y) <=
                   static_cast<uint32_t>(tolerance);
    };
    for (size_t i = 0; i < pads.size(); ++i) {
        const PAD_ENTRY& e = pads[i];
        size_t end = i;
        while (end < pads.size() && int64_t{pads[end].pos.x} <= int64_t{e.pos.x} + tolerance)
            ++end;
        int32_t largest = -1;
        int n = 0;
        for (size_t j = i; j < end; ++j)
            if (near(e, pads[j])) {
                largest = std::max(largest, pads[j].size);
                ++n;
            }
        if (n < 2)
            continue;
        bool kept = false;
        for (size_t j = i; j < end; ++j) {
            if (!near(e, pads[j]))
                continue;
            if (!kept && pads[j].size == largest)
                kept = true;
            else
                pads[j].handle.marked = true;
        }
    }
    std::vector<ITEM_LINK*> marked;
    for (const PAD_ENTRY& p : pads)
        if (p.handle.marked)
            marked.push_back(p.handle.element.item);
    if (marked.empty())
        return 0;
    std::sort(marked.begin(), marked.end(), std::less<ITEM_LINK*>());
    EDIT_WALK_CALLBACKS pick;
    pick.pad = [&]() -> ACT_V {
        if (!std::binary_search(marked.begin(), marked.end(), g_walk_cursor.item,
                                std::less<ITEM_LINK*>()))
            return ACT_KEEP;
        return operation();
    };
    return edit_tools_walk(mode, pick);
}
