/*
 * Walks element groups layer by layer and calls one function per element kind on the items that
 * pass the selection test. A guarded entry point fixes the source and target tables, then control
 * narrows from layer to sublayer to group to item, and the answer given for an item decides what
 * happens to it. Actions take no arguments, so the walk publishes its position and tables in
 * globals before calling them. False passed up the chain ends the run, while the entry point's own
 * result comes from the last error code. The collection functions build on this walk, and most of
 * them commit its results.
 */
#include "database/kind_actions.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_COUNTER.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <algorithm>

bool accept_all_layers(int, bool) {
    return true;
}

// Lasts for one run: guarded puts the default back on leaving, so a caller with its own hook must
// install it before each run.
LAYER_HOOK g_element_filter = accept_all_layers;
std::function<bool(REGION*)> g_op_visitor;
LAYER_RANGE g_op_layer_range{1, 255};
bool ALL_LAYERS_MODE = true;
bool ALL_DCODES_MODE = true;
const DBP_COLLECTION* g_listed_elements = nullptr;
// Set so that a source layer plus this offset counts from the output base. With base 10 and first
// layer 3 it is 7, so layer 5 gives 12.
int32_t g_layer_offset = 0;
int32_t g_op_layer = 0;

namespace {

// An empty filter refuses nothing. It has to be tested first, because calling an empty
// std::function throws.
bool filter_refuses(REGION* r) {
    return g_op_visitor && !g_op_visitor(r);
}

// The item loop of one leaf group; false when an action stopped the operation.
bool process_kind_items(REGION* r, KIND_ACTION action, ITEM_TEST test) {
    const EL_PLACE place = EL_PLACE::of_region(r);
    // Trails the walk as the list node before the current item, starting at the head embedded in
    // the group, so that an item can be unlinked from a singly followed chain.
    ITEM_LINK* link = &r->items;
    for (ITEM_LINK* item = r->items.next; item;) {
        // Read before the action, since the answer may take the item out of this list.
        ITEM_LINK* next = item->next;
        set_engine_cursor(place, r, item);
        if (!test()) {
            link = item;
            item = next;
            continue;
        }
        ACT_V answer = action();
        if (answer == ACT_ABORT) {
            report_error(-1);
            return false;
        }
        // The last argument is true for source tables 0 and 1 and false for the pending tables,
        // whose deletions leave the view's dirty state alone.
        if (!apply_item_answer(answer, r, link, item, next, g_source_table < 2))
            return false;
        item = next;
    }
    return true;
}

// Restores the two selection-state modes when a run ends.
struct MODES_GUARD {
    // The modes are captured on construction, so the guard must be declared before either mode is
    // changed. The destructor also covers exits by exception.
    bool layers = ALL_LAYERS_MODE, dcodes = ALL_DCODES_MODE;
    ~MODES_GUARD() {
        ALL_LAYERS_MODE = layers;
        ALL_DCODES_MODE = dcodes;
    }
};

// The frame of every guarded entry point: counters cleared, the recovery point caught and
// reported, hooks and cursors put back.
template <class F> bool guarded(F&& body) {
    // Cleared first because the result is read from the error code: a run that an action ended
    // early without an error still returns true.
    g_op_count = 0;
    g_last_error_code = 0;
    g_element_value.reset();
    // Declared outside the try block, so the cleanup runs after the abort has been reported and
    // after the result was computed. It also runs for exceptions that are not caught here. A
    // guarded call nested in another would clear the outer run's hooks.
    struct END {
        ~END() {
            g_element_filter = accept_all_layers;
            g_op_visitor = nullptr;
            g_element_value.reset();
            g_current_block = nullptr;
        }
    } end;
    try {
        body();
    } catch (const ABORT_JUMP& jump) {
        report_error(jump.code());
    }
    return g_last_error_code == 0;
}

} // namespace

// Uses the global g_current_block as its loop variable. The loop has no step of its own and relies
// on finish_current_region to move on to the next group.
bool process_sublayer_kinds(bool frame, const KIND_ACTIONS& actions, LIST_HOLDER* holder,
                            bool into_text) {
    g_current_block = holder->first;
    g_unlink_hint = nullptr;
    while (REGION* r = g_current_block) {
        poll_walk_abort();
        bool stopped = false;
        if (r->kind != KIND_SR) {
            g_element_value.kind = r->kind;
            if (r->kind == KIND_TEXT) {
                if (into_text && !(frame && region_frame_test(r)) && !filter_refuses(r)) {
                    // The nested walk overwrites both the hint and the current group, and ends
                    // with a null group when it runs through. Both are put back so that the text
                    // block itself can be finished and the outer walk goes on. Passing false for
                    // into_text limits the descent to one level.
                    REGION* hint = g_unlink_hint;
                    stopped = !process_sublayer_kinds(frame, actions, r->text_block(), false);
                    g_unlink_hint = hint;
                    g_current_block = r;
                }
            } else if (r->kind <= KIND_COMPONENT) {
                KIND_ACTION action = actions.action[r->kind];
                ITEM_TEST test = nullptr;
                // The selector is fetched inside the condition, and a null one means the group is
                // skipped. The region filter comes last, so it sees only groups that passed the
                // other checks.
                if (action && r->is_visible_filtered() && (test = item_selector(frame, r)) &&
                    !filter_refuses(r)) {
                    g_current_block = r;
                    try {
                        stopped = !process_kind_items(r, action, test);
                    } catch (...) {
                        // The group is finished even when an action throws; the exception then
                        // travels on to guarded.
                        finish_current_region();
                        throw;
                    }
                }
            }
        }
        // Comes before the check for a stop, so a group whose action ended the run is finished
        // too.
        finish_current_region();
        if (stopped)
            return false;
    }
    return true;
}

bool process_sublayer(bool frame, const KIND_ACTIONS& actions, SUBLAYER* sublayer, bool into_text) {
    g_element_value.sublayer = sublayer->number;
    // The count of removed groups starts afresh for each sublayer.
    g_region_removed_count = 0;
    return process_sublayer_kinds(frame, actions, sublayer, into_text);
}

bool process_layer_data(bool frame, const KIND_ACTIONS& actions, LAYER_DATA& layer,
                        bool into_text) {
    if (!layer.is_shown())
        return true;
    for (SUBLAYER* s = layer.head; s;) {
        // Fetched beforehand so that the walk does not depend on the sublayer after it was
        // processed.
        SUBLAYER* next = s->next;
        if (!process_sublayer(frame, actions, s, into_text))
            return false;
        s = next;
    }
    return true;
}

// A layer that is hidden or refused by the hook counts as success, so the run goes on to the next
// one.
bool process_layer_with_hook(bool frame, const KIND_ACTIONS& actions, LAYER_DATA& layer) {
    if (!layer.is_shown() || !g_element_filter(layer.layer, false))
        return true;
    bool ok = process_layer_data(frame, actions, layer, false);
    // The hook stands first in the condition so that its closing call happens even when an action
    // stopped the layer. process_layer_in_tables differs: it returns on a stop without that call.
    return g_element_filter(layer.layer, true) && ok;
}

// The hook brackets both tables together, once per layer. Bit t of the mask admits table t, so 3
// means both and 2 means table 1 alone. Results go to the same table in place, otherwise to t + 2:
// 0 to 2 and 1 to 3.
bool process_layer_in_tables(int layer, bool frame, const KIND_ACTIONS& actions, bool in_place,
                             unsigned table_mask, bool into_text) {
    if (!is_layer_active_with_data(layer) || !g_element_filter(layer, false))
        return true;
    for (int t = 0; t < 2; ++t) {
        if (!is_table_shown(t) || !(table_mask & (1u << t)))
            continue;
        g_source_table = static_cast<uint8_t>(t);
        g_target_table = static_cast<uint8_t>(in_place ? t : t + 2);
        if (!process_layer_data(frame, actions, ELEMENT_TABLES[t].layers[layer], into_text))
            return false;
    }
    return g_element_filter(layer, true);
}

// Steps through the groups with a local pointer, as nothing is moved or removed. The region filter
// is asked first, for every group, so refusing a text block hides its contents as well. Unlike the
// processing walk, it descends into text blocks at any depth.
void inspect_sublayer_kinds(bool frame, const KIND_ACTIONS& actions, LIST_HOLDER* holder,
                            const std::function<bool(REGION*)>& region_filter) {
    for (REGION* r = holder->first; r; r = r->next) {
        poll_walk_abort();
        if (region_filter && !region_filter(r))
            continue;
        if (r->kind == KIND_TEXT) {
            if (!dcode_slot_is_blanked(r->slot) && !(frame && region_frame_test(r)))
                inspect_sublayer_kinds(frame, actions, r->text_block(), region_filter);
            continue;
        }
        if (r->kind > KIND_COMPONENT)
            continue;
        KIND_ACTION action = actions.action[r->kind];
        if (!action || !r->is_visible())
            continue;
        // The blanked D-code test applies to kinds up to KIND_ARC; later kinds pass without it.
        if (r->kind <= KIND_ARC && dcode_slot_is_blanked(r->slot))
            continue;
        ITEM_TEST test = item_selector(frame, r);
        if (!test)
            continue;
        const EL_PLACE place = EL_PLACE::of_region(r);
        for (ITEM_LINK* item = r->items.next; item; item = item->next) {
            set_engine_cursor(place, r, item);
            if (test())
                action(); // the answer is ignored: inspection changes nothing
        }
    }
}

// Both modes are forced on, so the given set alone chooses the layers and the current D code does
// not restrict the run.
bool guarded_layer_set_operation(bool frame, const KIND_ACTIONS& actions, int source_table,
                                 int target_table, const LAYER_CHOOSER_BASE& set) {
    MODES_GUARD modes;
    ALL_DCODES_MODE = true;
    ALL_LAYERS_MODE = true;
    return guarded([&] {
        g_source_table = static_cast<uint8_t>(source_table);
        g_target_table = static_cast<uint8_t>(target_table);
        for (int l = 0; set.next(l);)
            if (!process_layer_with_hook(frame, actions, ELEMENT_TABLES[source_table].layers[l]))
                break;
    });
}

bool guarded_layer_range_operation(bool frame, const KIND_ACTIONS& actions, bool in_place,
                                   unsigned table_mask, bool into_text) {
    return guarded([&] {
        // The range is clamped to valid layers: 0 to 300 runs 1 to 255. A reversed range visits
        // nothing and succeeds.
        for (int l = std::max(1, g_op_layer_range.first); l <= std::min(255, g_op_layer_range.last);
             ++l)
            if (!process_layer_in_tables(l, frame, actions, in_place, table_mask, into_text))
                break;
    });
}

bool run_on_selected_layers(const KIND_ACTIONS& actions) {
    return guarded_layer_set_operation(
        false, actions, 1, 3, LAYER_CHOOSER_BASE::range_of(1, ELEMENT_TABLES[1].highest_layer));
}

bool run_guarded_on_current_layer(bool frame, const KIND_ACTIONS& actions, int source_table,
                                  int target_table) {
    MODES_GUARD modes;
    ALL_DCODES_MODE = true;
    return guarded([&] {
        g_source_table = static_cast<uint8_t>(source_table);
        g_target_table = static_cast<uint8_t>(target_table);
        int layer = g_db_services.current_layer();
        // A current layer outside 1 to 255 makes this a successful run that does nothing.
        if (layer >= 1 && layer <= 255)
            process_layer_with_hook(frame, actions, ELEMENT_TABLES[source_table].layers[layer]);
    });
}

bool guarded_layer_operation_dcode(bool frame, const KIND_ACTIONS& actions, bool in_place,
                                   unsigned table_mask, bool into_text, int dcode) {
    MODES_GUARD modes;
    // Zero admits every D code. With 12, the mode is off and 12 becomes current. A negative value
    // also turns the mode off but leaves the current D code as it is, so that one restricts the
    // run.
    ALL_DCODES_MODE = dcode == 0;
    ALL_LAYERS_MODE = true;
    if (dcode > 0)
        g_db_services.set_current_dcode(dcode);
    return guarded_layer_range_operation(frame, actions, in_place, table_mask, into_text);
}

bool run_with_element_filter(bool frame, const KIND_ACTIONS& actions,
                             const std::function<bool(REGION*)>& region_filter, int dcode) {
    // Must be set before the run starts, because guarded clears it only on leaving.
    g_op_visitor = region_filter;
    bool ok = guarded_layer_operation_dcode(frame, actions, false, 3, false, dcode);
    g_op_visitor = nullptr;
    return ok;
}

bool run_kinds_with_filter(bool frame, KIND_ACTION action,
                           const std::function<bool(REGION*)>& region_filter, int dcode) {
    KIND_ACTIONS actions;
    for (int k = 0; k < 5; ++k)
        actions.action[k] = action;
    return run_with_element_filter(frame, actions, region_filter, dcode);
}

bool run_guarded_on_layer_set(bool frame, const KIND_ACTIONS& actions,
                              const LAYER_CHOOSER_BASE& set) {
    return guarded([&] {
        for (int l = 0; set.next(l);)
            if (!process_layer_in_tables(l, frame, actions, false, 3, false))
                break;
    });
}

// Runs outside guarded: counters and the error code are not cleared first, and an exception passes
// to the caller without reaching the cursor reset.
bool inspect_layer_range(bool frame, const KIND_ACTIONS& actions, bool (*layer_predicate)(int),
                         const std::function<bool(REGION*)>& region_filter) {
    for (int t = 0; t < 2; ++t) {
        if (!is_table_shown(t))
            continue;
        g_source_table = static_cast<uint8_t>(t);
        g_target_table = static_cast<uint8_t>(t + 2);
        for (int l = std::max(1, g_op_layer_range.first); l <= std::min(255, g_op_layer_range.last);
             ++l) {
            if (!is_layer_active_with_data(l) || (layer_predicate && !layer_predicate(l)))
                continue;
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                inspect_sublayer_kinds(frame, actions, s, region_filter);
        }
    }
    reset_engine_cursors();
    return g_last_error_code == 0;
}

namespace {

KIND_ACTIONS actions_for(KIND_ACTION action) {
    KIND_ACTIONS a;
    for (int k = 0; k < 5; ++k)
        a.action[k] = action;
    return a;
}

bool has_data(int layer) {
    return layer_has_data(layer);
}

} // namespace

// May be called again after more handles were gathered: they are appended and the whole array is
// reordered. Duplicates stay and are counted, and a null comparator selects the item order.
int DBP_COLLECTION::sort(DBP_COMPARE compare) {
    items.insert(items.end(), list.items.begin(), list.items.end());
    list.items.clear();
    order = compare ? compare : compare_dbp_by_item;
    std::sort(items.begin(), items.end(),
              [this](const DBP& a, const DBP& b) { return order(a, b) < 0; });
    return static_cast<int>(items.size());
}

// Searches by bisection, so sort must have run since the last change to the array. Handles still
// waiting in the list are not looked at.
bool DBP_COLLECTION::contains(const DBP& element) const {
    if (order == compare_dbp_by_item) {
        // Items identify elements; the group of a listed element may have changed since it was
        // listed, so only the item part of the order is searched.
        const auto by_item = [](const DBP& a, const DBP& b) {
            return std::less<const ITEM_LINK*>()(a.item, b.item);
        };
        return std::binary_search(items.begin(), items.end(), element, by_item);
    }
    // Elements that tie under this order form one run, which is then scanned for the very item.
    const auto [first, last] =
        std::equal_range(items.begin(), items.end(), element,
                         [this](const DBP& a, const DBP& b) { return order(a, b) < 0; });
    return std::any_of(first, last, [&](const DBP& e) { return e.item == element.item; });
}

ACT_V is_listed_element() {
    return g_listed_elements && g_listed_elements->contains(g_walk_cursor) ? ACT_MOVE : ACT_KEEP;
}

// Without a list this answers ACT_MOVE for everything, whereas is_listed_element then keeps
// everything.
ACT_V is_unlisted_element() {
    return g_listed_elements && g_listed_elements->contains(g_walk_cursor) ? ACT_KEEP : ACT_MOVE;
}

// A mode of 0 or more moves the listed elements from table 0 to pending table 2; a negative one
// moves them from table 1 to 3. The commit follows whatever the run's result was.
int change_selection_of_collection(DBP_COLLECTION& collection, int mode, bool show) {
    collection.sort();
    g_listed_elements = &collection;
    LAYER_CHOOSER_BASE set;
    set.init_from_predicate(has_data, 0);
    const int source = mode >= 0 ? 0 : 1;
    guarded_layer_set_operation(false, actions_for(is_listed_element), source, source + 2, set);
    // Cleared so that the global does not outlive the caller's collection.
    g_listed_elements = nullptr;
    return commit_and_report(mode, true, show);
}

int select_collection(DBP_COLLECTION& collection, bool show) {
    return change_selection_of_collection(collection, 0, show);
}

int select_layer_except_collection(DBP_COLLECTION& collection, int layer) {
    collection.sort();
    g_listed_elements = &collection;
    LAYER_CHOOSER_BASE set;
    set.set(layer, true);
    guarded_layer_set_operation(false, actions_for(is_unlisted_element), 0, 2, set);
    g_listed_elements = nullptr;
    int n = commit_pending_swapped(true, true, false);
    // The error code is read after the commit, so an error still standing from the run or raised
    // by the commit turns the count into -1.
    return g_last_error_code ? -1 : n;
}

int delete_listed_elements(DBP_COLLECTION& collection) {
    if (collection.items.empty() && collection.list.items.empty())
        return 0;
    collection.sort();
    // The first function answers for whole groups and skips kinds from KIND_SR up; the second
    // answers for the single items of the rest.
    bool ok = run_element_operation(
        [] { return g_current_block && g_current_block->kind >= KIND_SR ? ACT_SKIP : ACT_KEEP; },
        [&collection] { return collection.contains(g_walk_cursor) ? ACT_DELETE : ACT_KEEP; });
    return ok ? g_op_count : -1;
}

// The saved layer and mode return through a destructor, so they are restored when an abort leaves
// the loop as well.
void run_on_each_layer_no_commit(bool (*function)(), int first_output_layer, int output_base,
                                 bool (*layer_predicate)(int)) {
    struct RESTORE {
        int layer = g_db_services.current_layer();
        bool all_layers = ALL_LAYERS_MODE;
        ~RESTORE() {
            g_db_services.set_current_layer(layer);
            ALL_LAYERS_MODE = all_layers;
        }
    } restore;
    g_db_services.set_current_layer(0);
    ALL_LAYERS_MODE = false;
    LAYER_CHOOSER_BASE set = LAYER_CHOOSER_BASE::all_layers();
    if (layer_predicate)
        set.init_from_predicate(layer_predicate, 0);
    g_layer_offset = output_base;
    g_op_layer = first_output_layer;
    bool first = true;
    for (int l = 0; set.next(l);) {
        check_user_abort();
        if (first) {
            // Done for the first layer alone, which fixes the distance between source and output
            // layers for the rest of the run.
            g_layer_offset -= l;
            first = false;
        }
        g_db_services.set_current_layer(l);
        if (first_output_layer == 0)
            g_op_layer = l;
        // Narrows range operations started by the function to this one layer.
        g_op_layer_range = LAYER_RANGE{l, l};
        // The output layer advances only when the function returns true. Starting at 200 with
        // layers 3, 5 and 8, and false on 5, layer 3 gets 200 and both 5 and 8 get 201.
        if (function() && first_output_layer != 0 && ++g_op_layer > 255)
            abort_operation(10);
    }
}

void run_on_each_layer(bool (*function)(), int first_output_layer, int output_base,
                       bool (*layer_predicate)(int)) {
    run_on_each_layer_no_commit(function, first_output_layer, output_base, layer_predicate);
    // Not reached when the loop is left by an abort, so nothing is committed here in that case.
    commit_pending_redraw(first_output_layer == 0, true, true);
}
