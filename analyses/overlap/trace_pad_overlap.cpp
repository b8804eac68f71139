#include "analyses/overlap/trace_pad_overlap.h"

#include "analyses/analysis_arguments.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/duplicate_search.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/unused_pads.h"
#include "fabrication/tool_layers.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "view/ELEMENT_VALUE.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

OVERLAP_SETTINGS g_overlap;

namespace {

struct RADIO_ROW {
    uint8_t code;
    uint8_t set;   // variant bits set
    uint8_t clear; // variant bits cleared
};
constexpr RADIO_ROW k_radio_rows[k_overlap_radio_count] = {
    {0, 0, 0},
    {6, 0, 0},
    {3, 0, OVERLAP_OUTSIDE},
    {3, OVERLAP_OUTSIDE, 0},
    {1, 0, 0},
    {2, 0, OVERLAP_OUTSIDE},
    {2, OVERLAP_OUTSIDE, 0},
    {4, 0, OVERLAP_FROM_INSIDE},
    {4, OVERLAP_FROM_INSIDE, 0},
    {5, 0, 0},
    {7, 0, 0},
};

const char* const k_operation_names[8] = {
    "Transfer duplicate pads and traces", "Retract traces that cover holes",
    "Retract traces to pad borders",      "Transfer traces covered by pads",
    "Extend traces to pad centers",       "Extend traces at endpoints",
    "Transfer dangling traces",           "Replace linear chains of traces with one trace",
};

bool inside_frame(const DBP& d) {
    if (!g_selection_frame)
        return true;
    const lRECT frame(*g_selection_frame);
    const END_PTS e = d.segment();
    return frame.contains(e.p1) && frame.contains(e.p2);
}

// The visible leaf groups of one kind on a layer, both tables.
template <class F> void for_each_group(int layer, int kind, F&& f) {
    for (int t = 0; t < 2; ++t) {
        if (layer > ELEMENT_TABLES[t].highest_layer)
            continue;
        for (SUBLAYER* sub = ELEMENT_TABLES[t].layers[layer].head; sub; sub = sub->next)
            for (REGION* r = sub->first; r; r = r->next)
                if (r->is_leaf() && r->kind == kind && r->is_visible())
                    f(r);
    }
}

// What happens to the found elements that are not updated: transferred (moved to the
// destination layer, or selected on their own layer when there is none) or deleted.
enum class FOUND_ACTION { transfer, remove };

// Applies the found elements on the layers: `found` by the action, `updated` traces get new end
// points. Every change has its undo record; the pending tables are committed.
void apply_changes(const LAYER_CHOOSER_BASE& layers, const std::vector<DBP>& found,
                   FOUND_ACTION action, const std::map<ITEM_LINK*, END_PTS>& updated,
                   int destination) {
    if (found.empty() && updated.empty())
        return;
    DBP_COLLECTION collection;
    collection.items = found;
    collection.sort();
    int table = 0;
    const auto visit = [&]() -> ACT_V {
        if (collection.contains(g_walk_cursor)) {
            if (action == FOUND_ACTION::remove)
                return ACT_DELETE;
            undo_record_current_item(1);
            if (destination != 0)
                g_element_value.layer = destination;
            g_target_table = uint8_t(destination != 0 ? table + 2 : 3);
            return ACT_MOVE;
        }
        const auto it = updated.find(g_walk_cursor.item);
        if (it == updated.end())
            return ACT_KEEP;
        undo_record_current_item(1);
        static_cast<TRACE_ITEM*>(g_walk_cursor.item)->seg = it->second;
        g_target_table = uint8_t(table + 2);
        return ACT_MOVE;
    };
    const auto groups = [] {
        return g_current_block && g_current_block->is_leaf() &&
                       (g_current_block->kind == KIND_PAD || g_current_block->kind == KIND_TRACE ||
                        g_current_block->kind == KIND_ARC)
                   ? ACT_KEEP
                   : ACT_SKIP;
    };
    LAYER_CHOOSER_BASE set = layers;
    for (table = 0; table < 2; ++table) {
        g_target_table = uint8_t(table + 2);
        OPERATION_SCOPE scope;
        process_table(ELEMENT_TABLES[table], set, groups, visit);
    }
    reset_engine_cursors();
    commit_pending_redraw(false, true, false);
    g_db_services.mark_data_changed();
}

// Code 0: the duplicates of the layer (pads, traces and arcs; one of each equal set stays).
std::vector<DBP> find_duplicates(int layer, bool in_frame) {
    std::vector<DBP> found;
    find_duplicate_elements(
        [&]() -> ACT_V {
            if (!in_frame || inside_frame(g_walk_cursor))
                found.push_back(g_walk_cursor);
            return ACT_KEEP;
        },
        EDIT_WALK_DISPLAYED,
        [layer](const REGION& region) { return region_layer(&region) == layer; });
    return found;
}

struct CHAIN_RECORD {
    lPOINT a, b; // a the smaller end (x, then y)
    DBP element;
    bool consumed = false;
    bool changed = false;
};

bool point_less(const lPOINT& p, const lPOINT& q) {
    return p.x != q.x ? p.x < q.x : p.y < q.y;
}

// Code 7, one pass over a group of traces: merges collinear traces that continue each other.
// Fills the deletions and updates; the number of changes.
int merge_chains(REGION* region, bool in_frame, std::vector<DBP>& removed,
                 std::map<ITEM_LINK*, END_PTS>& updated) {
    std::vector<CHAIN_RECORD> records;
    for (ITEM_LINK* i = region->first_item(); i; i = i->next) {
        const DBP d{region, i};
        if (in_frame && !inside_frame(d))
            continue;
        const END_PTS e = static_cast<TRACE_ITEM*>(i)->seg;
        CHAIN_RECORD r;
        r.a = point_less(e.p2, e.p1) ? e.p2 : e.p1;
        r.b = point_less(e.p2, e.p1) ? e.p1 : e.p2;
        r.element = d;
        records.push_back(r);
    }
    std::stable_sort(
        records.begin(), records.end(),
        [](const CHAIN_RECORD& p, const CHAIN_RECORD& q) { return point_less(p.a, q.a); });
    int changes = 0;
    for (size_t k = 0; k < records.size(); ++k) {
        CHAIN_RECORD& r = records[k];
        if (r.consumed)
            continue;
        for (bool merged = true; merged;) {
            merged = false;
            const int64_t dx = int64_t(r.b.x) - r.a.x, dy = int64_t(r.b.y) - r.a.y;
            auto it = std::lower_bound(
                records.begin(), records.end(), r.b,
                [](const CHAIN_RECORD& p, const lPOINT& q) { return point_less(p.a, q); });
            for (; it != records.end() && it->a == r.b; ++it) {
                if (it->consumed || &*it == &r)
                    continue;
                const int64_t ex = int64_t(it->b.x) - it->a.x, ey = int64_t(it->b.y) - it->a.y;
                if (dx * ey - dy * ex != 0 || dx * ex + dy * ey < 0)
                    continue;
                r.b = it->b;
                r.changed = true;
                it->consumed = true;
                removed.push_back(it->element);
                ++changes;
                merged = true;
                break;
            }
        }
    }
    for (const CHAIN_RECORD& r : records)
        if (r.changed && !r.consumed) {
            updated[r.element.item] = END_PTS(r.a, r.b);
            ++changes;
        }
    return changes;
}

} // namespace

int overlap_code_of_radio(int radio, uint8_t* flags) {
    if (radio < 0 || radio >= k_overlap_radio_count)
        return -1;
    const RADIO_ROW& row = k_radio_rows[radio];
    *flags = uint8_t((*flags | row.set) & ~row.clear);
    return row.code;
}

int overlap_radio_of_code(int code, uint8_t flags) {
    switch (code) {
    case 0:
        return 0;
    case 1:
        return 4;
    case 2:
        return flags & OVERLAP_OUTSIDE ? 6 : 5;
    case 3:
        return flags & OVERLAP_OUTSIDE ? 3 : 2;
    case 4:
        return flags & OVERLAP_FROM_INSIDE ? 8 : 7;
    case 5:
        return 9;
    case 7:
        return 10;
    default:
        return 1;
    }
}

int run_trace_pad_overlap(const LAYER_CHOOSER_BASE& layers, int destination) {
    const OVERLAP_SETTINGS& s = g_overlap;
    if (s.code != 0 && s.code != 7) {
        show_error("%s is not built in this program yet", k_operation_names[s.code & 7]);
        return 0;
    }
    report_error(0); // an error left by an earlier command would stop the element walks
    const bool transfer = s.code == 0;
    const int output = transfer ? destination : 0;
    const bool in_frame = (s.flags & OVERLAP_IN_FRAME) != 0;
    if (output == 0 && (s.flags & OVERLAP_CLEAR_DESTINATION))
        deselect_all();
    const BUSY_GUARD busy(1);
    UndoStepScope undo;
    if (output != 0 && (s.flags & OVERLAP_CLEAR_DESTINATION))
        clear_destination_layer(output);
    int found = 0;
    for (int l = 0; layers.next(l);) {
        if (transfer && l == output)
            continue;
        const LAYER_CHOOSER_BASE one = LAYER_CHOOSER_BASE::range_of(l, l);
        if (s.code == 0) {
            const std::vector<DBP> duplicates = find_duplicates(l, in_frame);
            found += int(duplicates.size());
            apply_changes(one, duplicates, FOUND_ACTION::transfer, {}, output);
            continue;
        }
        // Code 7: pass after pass until nothing changes.
        for (int changes = 1; changes > 0;) {
            changes = 0;
            std::vector<DBP> removed;
            std::map<ITEM_LINK*, END_PTS> updated;
            for_each_group(l, KIND_TRACE, [&](REGION* r) {
                progress_printf("Finding chains (%d)", r->item_count());
                changes += merge_chains(r, in_frame, removed, updated);
            });
            apply_changes(one, removed, FOUND_ACTION::remove, updated, 0);
            found += changes;
        }
    }
    show_info("%d found", found);
    return found;
}

int TracePadOverlap(long clear_destination, long frame_only, long radio, double margin) {
    report_error(0);
    int32_t db = 0;
    if (!user_length_to_db(margin, db)) {
        report_bad_real_argument(margin);
        return -1;
    }
    uint8_t flags = g_overlap.flags;
    const int code = overlap_code_of_radio(int(radio), &flags);
    if (code < 0) {
        report_error(136, std::to_string(radio).c_str());
        return -1;
    }
    flags = uint8_t(clear_destination ? flags | OVERLAP_CLEAR_DESTINATION
                                      : flags & ~OVERLAP_CLEAR_DESTINATION);
    flags = uint8_t(frame_only ? flags | OVERLAP_IN_FRAME : flags & ~OVERLAP_IN_FRAME);
    g_overlap.code = uint8_t(code);
    g_overlap.flags = flags;
    g_overlap.margin = db;
    LAYER_CHOOSER_BASE picked;
    picked.init_from_predicate(is_layer_picked, 0);
    return run_trace_pad_overlap(picked, g_destination_layer);
}
