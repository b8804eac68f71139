/*
 * Carries callbacks through the tables of elements: from a table or a set of layers to the
 * sublayers, from there to the list of groups, and by recursion into step-and-repeat and text
 * blocks. Two engines do the work, one calling back per item through g_walk_cursor and one calling
 * back per group; the table, layer and selection walks mostly choose where to start them. A
 * callback learns its surroundings from shared globals (copy offset, block stack, current text
 * block, flags, source table), so these must be set before it runs. A false result from an item or
 * group callback ends the whole walk, and scope objects put the offset, stack and text block back
 * on the way out. The later functions build on this to question the user, list step-and-repeat
 * copies and gather points.
 */
#include "database/element_walks.h"

#include "database/EL_COUNTER.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/layer_operations.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

// The summed displacement of the step-and-repeat copies now entered, to be added to stored
// coordinates to get the placed ones. Expanding walks change it; walks that only enter blocks
// leave it as it was.
SR_OFFSET CURRENT_SR_OFFSET;
SR_COPY_CELLS g_sr_copy_cells;

// Rounds each copy's position to a cell number and keeps one index per run of equal numbers. With
// n = 5, step = 10 and cells = 0.04 a copy advances 0.4 cell, so k = 4..0 falls in cells 2, 1, 1,
// 0, 0; the loop keeps 4, 3, 1 and the last step turns the 1 into 0, giving 4, 3, 0.
std::vector<int32_t> distinct_copy_indexes(int32_t n, int32_t step, double cells) {
    std::vector<int32_t> out;
    if (n <= 0)
        return out;
    // Written as a negated comparison so that a NaN scale also counts as no grid.
    if (!(cells > 0.0) || step == 0) {
        // Without a grid every copy is its own; with no step all copies are the first one.
        if (step == 0 && cells > 0.0) {
            out.push_back(n - 1);
            return out;
        }
        out.reserve(size_t(n));
        for (int32_t k = n - 1; k >= 0; --k)
            out.push_back(k);
        return out;
    }
    // The cell of copy k is monotonic in k, so copies sharing a cell are neighbours: one visit
    // per run of equal cells, at most one per cell the block's copies span.
    const double per_copy = double(step) * cells;
    int64_t last = 0;
    for (int32_t k = n - 1; k >= 0; --k) {
        const int64_t cell = std::llround(double(k) * per_copy);
        // The emptiness test matters because last starts at 0, which is also a real cell number;
        // without it a block lying wholly in cell 0 would yield no copy.
        if (!out.empty() && cell == last)
            continue;
        out.push_back(k);
        last = cell;
    }
    // The first copy itself stands for its cell, so that both ends of the block are exact.
    if (out.back() != 0 && last == 0)
        out.back() = 0;
    return out;
}
SR_STACK SR_STACK_ARRAY;
TEXT_BLOCK* g_current_text_block = nullptr;
// The walks below only add bits here; walk_selected_layers is the one that starts over with 1.
// After other walks, bits may still stem from an earlier one.
uint32_t g_walk_flags = 0;
uint8_t g_source_table = 0;
uint8_t g_target_table = 2;

void SR_STACK::push_block(const SR_BLOCK& block) {
    entries_.push_back(SR_PTR{block.nx, block.ny, block.dx, block.dy, block.block_id, nullptr});
}

void SR_STACK::pop() {
    if (entries_.empty())
        throw std::invalid_argument("step-and-repeat stack is empty");
    entries_.pop_back();
}

// Multiplies in 64 bits, since 50000 by 50000 copies already exceed 32 bits. A 3 by 4 block inside
// a 2 by 1 block gives 24.
int64_t SR_STACK::copy_count() const {
    int64_t n = 1;
    for (const SR_PTR& e : entries_)
        n *= int64_t(e.nx) * e.ny;
    return n;
}

// An entry of 1 by 1 adds only a copy at offset (0, 0), so dropping it changes neither the copy
// count nor the positions. The remaining entries keep their order but move to lower indexes.
void SR_STACK::remove_trivial() {
    std::erase_if(entries_, [](const SR_PTR& e) { return int64_t(e.nx) * e.ny < 2; });
}

namespace {

// Restores the copy offset when a walk leaves, also by an exception.
struct OFFSET_GUARD {
    // Also the base for the copies made while the guard lives: each copy's offset is computed from
    // this value and not from the previous copy's, so displacements do not pile up.
    SR_OFFSET saved = CURRENT_SR_OFFSET;
    ~OFFSET_GUARD() { CURRENT_SR_OFFSET = saved; }
};

// Pushes a block's entry for the duration of a nested walk.
struct SR_PUSH {
    explicit SR_PUSH(const SR_BLOCK& block) { SR_STACK_ARRAY.push_block(block); }
    ~SR_PUSH() {
        // pop throws on an empty stack, and an exception leaving a destructor would end the
        // program, so the test comes first.
        if (!SR_STACK_ARRAY.empty())
            SR_STACK_ARRAY.pop();
    }
};

struct TEXT_BLOCK_SCOPE {
    // Initialized before the constructor body runs, so it holds the outer text block and nested
    // scopes unwind in the right order.
    TEXT_BLOCK* saved = g_current_text_block;
    explicit TEXT_BLOCK_SCOPE(TEXT_BLOCK* block) { g_current_text_block = block; }
    ~TEXT_BLOCK_SCOPE() { g_current_text_block = saved; }
};

// Returns false only when the item callback stops the walk; a false from the group callback merely
// skips this group's items. The cursor is set before the group callback, which can therefore read
// the group and its first item from it.
bool walk_leaf_items(REGION* r, WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb, void* context) {
    g_walk_cursor.region = r;
    g_walk_cursor.item = r->items.next;
    if (region_cb && !region_cb(context))
        return true; // skip the group's items, go on with the next group
    if (!item_cb)
        return true;
    // The callback steers through the cursor's item word: the walk goes on with the item that
    // the cursor's item links to after the call.
    while (g_walk_cursor.item) {
        if (!item_cb(context))
            return false;
        // Reads through the cursor after the call, so the callback must leave a live, non-null
        // item there. One that frees its item has to point the cursor at a link whose next is the
        // item to visit afterwards, and one that starts a nested walk has to put the cursor back.
        g_walk_cursor.item = g_walk_cursor.item->next;
    }
    return true;
}

bool visit_region(REGION* r, bool visible_only, bool into_text, int mode, WALK_LEAF_FN callback,
                  void* context);

bool walk_regions_list(LIST_HOLDER* holder, bool visible_only, bool into_text, int mode,
                       WALK_LEAF_FN callback, void* context) {
    for (REGION* r = holder ? holder->first : nullptr; r;) {
        // Fetched before the visit so that the callback may unlink or free the group it is given.
        // It must not free the following group, which is already held here.
        REGION* next = r->next;
        if (!visit_region(r, visible_only, into_text, mode, callback, context))
            return false;
        r = next;
    }
    return true;
}

// Handles one group by kind: blocks recurse into walk_regions_list, other groups go to the
// callback. The visibility test applies to the leaf groups only, so a block is entered whatever
// the state of its contents.
bool visit_region(REGION* r, bool visible_only, bool into_text, int mode, WALK_LEAF_FN callback,
                  void* context) {
    if (r->kind == KIND_SR) {
        // A block that is not entered leaves no trace in g_walk_flags; the bit is set only past
        // this test, and then even if nothing inside reaches the callback.
        if (!(mode & 1))
            return true;
        g_walk_flags |= 2;
        SR_BLOCK* sr = r->sr_block();
        // Tested before bit 1, so SR_EXPAND_DISTINCT (7) ends here while SR_EXPAND (3) takes the
        // next branch. The mode is passed down unchanged, so nested blocks are thinned too, each
        // measured from its own first copy.
        if (mode & 4) {
            OFFSET_GUARD guard;
            const std::vector<int32_t> columns =
                distinct_copy_indexes(sr->nx, sr->dx, g_sr_copy_cells.x);
            const std::vector<int32_t> rows =
                distinct_copy_indexes(sr->ny, sr->dy, g_sr_copy_cells.y);
            for (const int32_t i : columns)
                for (const int32_t j : rows) {
                    CURRENT_SR_OFFSET.set_copy(guard.saved.x, guard.saved.y, i, j, *sr);
                    if (!walk_regions_list(sr, visible_only, into_text, mode, callback, context))
                        return false;
                }
            return true;
        }
        if (mode & 2) {
            OFFSET_GUARD guard;
            // The block's list is walked again for every copy, so a leaf group in a 3 by 2 block
            // reaches the callback six times, each time with another CURRENT_SR_OFFSET.
            for (int i = sr->nx - 1; i >= 0; --i)
                for (int j = sr->ny - 1; j >= 0; --j) {
                    CURRENT_SR_OFFSET.set_copy(guard.saved.x, guard.saved.y, i, j, *sr);
                    if (!walk_regions_list(sr, visible_only, into_text, 3, callback, context))
                        return false;
                }
            return true;
        }
        // Entering without expanding: the contents are visited once, and the callback gets the
        // repeat counts from SR_STACK_ARRAY instead of from the offset, as count_selected_kind
        // does.
        SR_PUSH push(*sr);
        return walk_regions_list(sr, visible_only, into_text, 1, callback, context);
    }
    if (r->kind == KIND_TEXT) {
        if (!into_text)
            return true;
        g_walk_flags |= 4;
        // Keeps g_current_text_block on this block while its groups are visited, then returns it
        // to the enclosing one.
        TEXT_BLOCK_SCOPE scope(r->text_block());
        return walk_regions_list(r->text_block(), visible_only, true, mode, callback, context);
    }
    if (visible_only && !r->is_visible())
        return true;
    // Bound before the call so that the counter already refers to this group when the callback
    // runs.
    g_el_counter.bind(r);
    return callback(r, context);
}

} // namespace

// The item engine. With into_blocks it expands every copy through the offset but touches neither
// the block stack, the flags nor the current text block; without it, both kinds of block are
// passed over.
bool walk_region_list(LIST_HOLDER* holder, WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb,
                      void* context, bool into_blocks) {
    // The next link is read after the group's items were walked, so callbacks may change items but
    // must leave the group itself alive and linked, unlike in walk_regions_list.
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_SR) {
            if (!into_blocks)
                continue;
            SR_BLOCK* sr = r->sr_block();
            OFFSET_GUARD guard;
            for (int i = sr->nx - 1; i >= 0; --i)
                for (int j = sr->ny - 1; j >= 0; --j) {
                    CURRENT_SR_OFFSET.set_copy(guard.saved.x, guard.saved.y, i, j, *sr);
                    if (!walk_region_list(sr, region_cb, item_cb, context, true))
                        return false;
                }
        } else if (r->kind == KIND_TEXT) {
            if (into_blocks &&
                !walk_region_list(r->text_block(), region_cb, item_cb, context, true))
                return false;
        } else if (!walk_leaf_items(r, region_cb, item_cb, context)) {
            return false;
        }
    }
    return true;
}

namespace {

// The item walk of every sublayer of one layer record (a sublayer may go while it is walked).
bool walk_layer_sublayers(LAYER_DATA& layer, WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb,
                          void* context, bool into_blocks) {
    for (SUBLAYER* s = layer.head; s;) {
        // Taken early because callbacks can cause the current sublayer to be removed.
        SUBLAYER* next = s->next;
        if (!walk_region_list(s, region_cb, item_cb, context, into_blocks))
            return false;
        s = next;
    }
    return true;
}

} // namespace

bool walk_table_items(ELEMENT_TABLE& table, WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb,
                      void* context, bool into_blocks) {
    for (int l = 1; l <= table.highest_layer; ++l)
        if (!walk_layer_sublayers(table.layers[l], region_cb, item_cb, context, into_blocks))
            return false;
    return true;
}

bool walk_layer_set_one_table(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                              WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb, void* context,
                              bool into_blocks) {
    for (int l = 0; set.next(l);)
        if (!walk_layer_sublayers(table.layers[l], region_cb, item_cb, context, into_blocks))
            return false;
    return true;
}

// Finishes a layer in both tables before going to the next layer, whereas walk_layer_set_elements
// finishes one table first.
bool walk_layer_set_items(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                          WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb, void* context,
                          bool into_blocks) {
    for (int l = 0; set.next(l);)
        for (ELEMENT_TABLE* t : {&table, &table.next_table()})
            if (!walk_layer_sublayers(t->layers[l], region_cb, item_cb, context, into_blocks))
                return false;
    return true;
}

bool walk_regions(LIST_HOLDER* holder, bool visible_only, bool into_text, int sr_mode,
                  WALK_LEAF_FN callback, void* context) {
    return walk_regions_list(holder, visible_only, into_text, sr_mode, callback, context);
}

namespace {

// The group walk of every sublayer of a layer record (a sublayer may go while it is walked).
bool walk_layer_groups(LAYER_DATA& layer, bool visible_only, bool into_text, int mode,
                       bool include_scratch, WALK_LEAF_FN callback, void* context) {
    for (SUBLAYER* s = layer.head; s;) {
        SUBLAYER* next = s->next;
        if ((include_scratch || !s->is_scratch()) &&
            !walk_regions_list(s, visible_only, into_text, mode, callback, context))
            return false;
        s = next;
    }
    return true;
}

} // namespace

// A hidden layer counts as walked and gives true, so callers going through several layers carry
// on. Blocks are entered but not expanded: into_blocks selects SR_ENTER, which leaves the copies
// on the stack.
bool walk_layer_data(LAYER_DATA& layer, bool visible_only, bool into_blocks, bool include_scratch,
                     WALK_LEAF_FN callback, void* context) {
    if (visible_only && !layer.is_shown())
        return true;
    g_source_table = static_cast<uint8_t>(layer.table_id());
    return walk_layer_groups(layer, visible_only, into_blocks, into_blocks ? SR_ENTER : 0,
                             include_scratch, callback, context);
}

// A false result means either that the callback stopped the walk or that an exception was handled
// here. Only memory exhaustion and the user abort are caught; other exceptions pass on to the
// caller.
bool walk_layer_data_safe(LAYER_DATA& layer, bool visible_only, bool include_scratch,
                          WALK_LEAF_FN callback, void* context) {
    try {
        if (visible_only && !layer.is_shown())
            return true;
        g_source_table = static_cast<uint8_t>(layer.table_id());
        return walk_layer_groups(layer, visible_only, true, SR_EXPAND, include_scratch, callback,
                                 context);
    } catch (const std::bad_alloc& e) {
        report_database_exception(&e, 0);
    } catch (const USER_CANCEL_EXCEPTION&) {
        g_last_error_code = -1;
        show_aborted_if_progress();
    }
    return false;
}

bool walk_table(ELEMENT_TABLE& table, bool visible_only, bool into_blocks, WALK_LEAF_FN callback,
                void* context) {
    g_source_table = static_cast<uint8_t>(table.id);
    for (int l = 1; l <= table.highest_layer; ++l) {
        LAYER_DATA& layer = table.layers[l];
        if (visible_only && !layer.is_shown())
            continue;
        if (!walk_layer_groups(layer, visible_only, into_blocks, into_blocks ? SR_ENTER : 0, true,
                               callback, context))
            return false;
    }
    return true;
}

bool walk_two_tables(ELEMENT_TABLE& table, bool visible_only, bool into_blocks,
                     WALK_LEAF_FN callback, void* context) {
    return walk_table(table, visible_only, into_blocks, callback, context) &&
           walk_table(table.next_table(), visible_only, into_blocks, callback, context);
}

bool walk_layer_set_regions(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set, bool visible_only,
                            bool into_blocks, bool include_scratch, WALK_LEAF_FN callback,
                            void* context) {
    for (int l = 0; set.next(l);) {
        LAYER_DATA& layer = table.layers[l];
        if (!visible_only || layer.is_shown()) {
            // Set again for every layer, because walk_layer_data below switches g_source_table to
            // the other table at the end of each round.
            g_source_table = static_cast<uint8_t>(table.id);
            if (!walk_layer_groups(layer, visible_only, into_blocks, into_blocks ? SR_ENTER : 0,
                                   include_scratch, callback, context))
                return false;
        }
        // The other table's layer is tested for visibility on its own, so a layer hidden in the
        // first table can still be visited here.
        if (!walk_layer_data(table.next_table().layers[l], visible_only, into_blocks,
                             include_scratch, callback, context))
            return false;
    }
    return true;
}

// The result combines three bits: 1 is a complete walk without blocks, 3 a complete walk that met
// a step-and-repeat block, and 2 a walk stopped after meeting one. If the table is not shown, the
// result is 1, as for an empty selection.
uint32_t walk_selected_layers(WALK_LEAF_FN callback, void* context,
                              bool (*layer_filter)(int layer)) {
    g_walk_flags = 1;
    if (!is_table_shown(1))
        return g_walk_flags;
    ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    g_source_table = 1;
    for (int l = table.highest_layer; l >= 1; --l) {
        if (!layer_is_visible(l) || (layer_filter && !layer_filter(l)))
            continue;
        if (!walk_layer_groups(table.layers[l], true, true, SR_ENTER, true, callback, context)) {
            g_walk_flags &= ~1u;
            return g_walk_flags;
        }
    }
    return g_walk_flags;
}

// Returns the first sublayer for which the callback gives true. Null means that none matched or
// that an exception was handled here, so the two cannot be told apart from the result alone.
SUBLAYER* find_sublayer_guarded(LAYER_DATA& layer, bool (*callback)(SUBLAYER*, void*),
                                void* context) {
    g_source_table = static_cast<uint8_t>(layer.table_id());
    try {
        // The callback must not free a sublayer it rejects, since the step to the next one still
        // reads it.
        for (SUBLAYER* s = layer.head; s; s = s->next)
            if (callback(s, context))
                return s;
    } catch (const std::bad_alloc& e) {
        report_database_exception(&e, 0);
    } catch (const USER_CANCEL_EXCEPTION&) {
        g_last_error_code = -1;
        show_aborted_if_progress();
    }
    return nullptr;
}

SUBLAYER* find_sublayer_in_table(ELEMENT_TABLE& table, bool (*callback)(SUBLAYER*, void*),
                                 void* context) {
    for (int l = 1; l <= table.highest_layer; ++l)
        if (SUBLAYER* s = find_sublayer_guarded(table.layers[l], callback, context))
            return s;
    return nullptr;
}

namespace {
// The walk raises bit 1 on entering a block, before it visits the contents, so the first visible
// leaf group reached after that, inside the block or behind it, ends the walk.
bool stop_at_sr_block(REGION*, void*) {
    return (g_walk_flags & 2) == 0;
}
} // namespace

bool confirm_selection_without_sr() {
    uint32_t flags = walk_selected_layers(stop_at_sr_block, nullptr);
    // A block with nothing visible inside stops no callback; its flag still counts.
    if ((flags & 1) && !(flags & 2))
        return true;
    if (ask_warning(36, 2))
        return true;
    show_aborted_if_progress();
    return false;
}

namespace {

bool count_selected_kind(REGION* region, void* counts) {
    if (region->kind <= KIND_COMPONENT) {
        // The walk enters blocks without expanding them, so the copies are multiplied in here: 500
        // items in a 3 by 4 block count as 6000. The product is formed in 64 bits and capped at
        // INT32_MAX before it is narrowed.
        const int64_t n = int64_t(region->item_count()) * SR_STACK_ARRAY.copy_count();
        ELEMENT_COUNTS one;
        one.n[region->kind] = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
        static_cast<ELEMENT_COUNTS*>(counts)->add(one);
    }
    return true;
}

} // namespace

// The counts are cleared and filled before the question is put, so the caller has them whatever
// the user answers. A local record stands in when none is passed, as the callback always writes to
// one.
bool confirm_no_composites(const char* consequence, ELEMENT_COUNTS* counts) {
    ELEMENT_COUNTS local;
    ELEMENT_COUNTS& by_kind = counts ? *counts : local;
    by_kind.clear();
    const uint32_t flags = walk_selected_layers(count_selected_kind, &by_kind);
    if (!(flags & 6))
        return true;
    const char* what = (flags & 6) == 6 ? "Step-and-Repeat blocks, text blocks"
                       : (flags & 2)    ? "Step-and-Repeat blocks"
                                        : "text blocks";
    return ask_yes_no("Selection contains composites ( %s ).\n%s", what,
                      consequence ? consequence : "They will be ignored");
}

namespace {

// Enters each block once whatever its nx and ny, leaving offset, stack and flags alone, so an item
// is met once as stored and not once per placed copy. The cursor steers the walk as in
// walk_leaf_items, and the callback must leave the group linked.
bool walk_block_elements(LIST_HOLDER* holder, WALK_ITEM_FN fn, void* context) {
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->is_block()) {
            if (!walk_block_elements(r->block_holder(), fn, context))
                return false;
            continue;
        }
        g_walk_cursor.region = r;
        g_walk_cursor.item = r->first_item();
        while (g_walk_cursor.item) {
            if (!fn(context))
                return false;
            g_walk_cursor.item = g_walk_cursor.item->next;
        }
    }
    return true;
}

} // namespace

bool container_walk_items(LIST_HOLDER* holder, WALK_ITEM_FN fn, void* context) {
    return walk_block_elements(holder, fn, context);
}

bool layer_walk_items(LAYER_DATA& layer, WALK_ITEM_FN item_cb, void* context) {
    for (SUBLAYER* s = layer.head; s;) {
        SUBLAYER* next = s->next;
        if (!walk_block_elements(s, item_cb, context))
            return false;
        s = next;
    }
    return true;
}

bool walk_layer_set_elements(const LAYER_CHOOSER_BASE& set, WALK_ITEM_FN fn, void* context) {
    for (int t = 0; t < 2; ++t) {
        // Restarted at 0 for each table so that the set is run through from its first layer again.
        int l = 0;
        while (set.next(l))
            if (!layer_walk_items(ELEMENT_TABLES[t].layers[l], fn, context))
                return false;
    }
    return true;
}

bool walk_elements_with_data(WALK_ITEM_FN fn, void* context) {
    LAYER_CHOOSER_BASE set;
    set.init_from_predicate(layer_has_data, 0);
    return walk_layer_set_elements(set, fn, context);
}

namespace {

// Copy order: column by column, j rising on even columns and falling on odd ones.
template <class F> void for_each_copy_index(const SR_BLOCK& b, F&& f) {
    for (int i = 0; i < b.nx; ++i)
        for (int k = 0; k < b.ny; ++k)
            f(i, (i & 1) ? b.ny - 1 - k : k);
}

// Recursion with one level per block, the first block in the list varying slowest. With an outer
// dx of 100 at i = 1 and an inner dx of 10 at i = 2, the innermost call sees x = 120; the sum is
// the same in either nesting order. The offset is left changed, so callers hold an OFFSET_GUARD.
void placed_copies(const std::vector<const SR_BLOCK*>& blocks, size_t level, SR_OFFSET base,
                   void (*fn)(void*), void* context) {
    // With no blocks this holds at once, and fn is called a single time at the base offset.
    if (level == blocks.size()) {
        CURRENT_SR_OFFSET = base;
        fn(context);
        return;
    }
    for_each_copy_index(*blocks[level], [&](int i, int j) {
        SR_OFFSET o;
        o.set_copy(base.x, base.y, i, j, *blocks[level]);
        placed_copies(blocks, level + 1, o, fn, context);
    });
}

} // namespace

// Copies are placed relative to the offset in force at the call, so it can be nested inside
// another expansion; sr_stack_for_each_copy and for_each_placed_copy start from (0, 0) instead.
void for_each_sr_copy(const SR_BLOCK& block, void (*fn)(void* context), void* context) {
    OFFSET_GUARD guard;
    for_each_copy_index(block, [&](int i, int j) {
        CURRENT_SR_OFFSET.set_copy(guard.saved.x, guard.saved.y, i, j, block);
        fn(context);
    });
}

// Lists the offsets in the same order as for_each_sr_copy and on the same base, but only reads
// CURRENT_SR_OFFSET.
std::vector<lPOINT> copy_offsets(const SR_BLOCK& block) {
    std::vector<lPOINT> out;
    // Negative counts are raised to 0 first; converted to size_t they would ask for an enormous
    // reservation.
    out.reserve(static_cast<size_t>(std::max(0, block.nx)) * std::max(0, block.ny));
    for_each_copy_index(block, [&](int i, int j) {
        SR_OFFSET o;
        o.set_copy(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y, i, j, block);
        out.emplace_back(o.x, o.y);
    });
    return out;
}

void sr_stack_for_each_copy(const SR_STACK& stack, void (*fn)(void* context), void* context) {
    OFFSET_GUARD guard;
    // Sized in full before any address is taken, because order keeps pointers into it that a later
    // growth would invalidate.
    std::vector<SR_BLOCK> blocks(static_cast<size_t>(stack.size()));
    std::vector<const SR_BLOCK*> order;
    for (int k = 0; k < stack.size(); ++k) {
        SR_BLOCK& b = blocks[static_cast<size_t>(k)];
        b.nx = stack[k].nx;
        b.ny = stack[k].ny;
        b.dx = stack[k].dx;
        b.dy = stack[k].dy;
        order.push_back(&b);
    }
    placed_copies(order, 0, SR_OFFSET(), fn, context);
}

void for_each_placed_copy(const REGION* region, void (*fn)(void* context), void* context) {
    std::vector<const SR_BLOCK*> blocks; // innermost first
    // Climbs from the group's holder to the block's owning group and on to that group's holder.
    // The climb ends at the first holder that is not a step-and-repeat block or at a block without
    // an owner; the holder_kind test is what permits the cast.
    for (const LIST_HOLDER* h = region->holder; h && h->holder_kind == HOLDER_SR;) {
        blocks.push_back(static_cast<const SR_BLOCK*>(h));
        const REGION* owner = static_cast<const REGION*>(h->owner);
        h = owner ? owner->holder : nullptr;
    }
    OFFSET_GUARD guard;
    placed_copies(blocks, 0, SR_OFFSET(), fn, context);
}

namespace {

bool valid_point(lPOINT p) {
    return p.x >= -MAX_VALID_COORD && p.x <= MAX_VALID_COORD && p.y >= -MAX_VALID_COORD &&
           p.y <= MAX_VALID_COORD;
}

// The range test is made on the placed point, after the offset is added. Points outside it are
// dropped, so the result may be shorter than the item list and its indexes need not match the
// items.
void add_region_points(const REGION* r, std::vector<lPOINT>& out) {
    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
        lPOINT p = item_reference_point(r->kind, i);
        p.x += CURRENT_SR_OFFSET.x;
        p.y += CURRENT_SR_OFFSET.y;
        if (valid_point(p))
            out.push_back(p);
    }
}

bool collect_points(REGION* r, void* context) {
    add_region_points(r, *static_cast<std::vector<lPOINT>*>(context));
    return true;
}

} // namespace

// Uses whatever copy offset is in force at the call, so outside a walk the caller must make sure
// that it is the intended one.
std::vector<lPOINT> point_list_of_region(const REGION* region) {
    std::vector<lPOINT> out;
    add_region_points(region, out);
    return out;
}

// Copies are expanded, so an item in a 3 by 4 block gives up to twelve points. Hidden layers are
// included and scratch sublayers left out. As collect_points never stops a walk, false here means
// a handled exception; table 1 is then skipped and the points gathered so far are returned.
std::vector<lPOINT> layer_point_list(int layer) {
    std::vector<lPOINT> out;
    if (walk_layer_data_safe(ELEMENT_TABLES[0].layers[layer], false, false, collect_points, &out))
        walk_layer_data_safe(ELEMENT_TABLES[1].layers[layer], false, false, collect_points, &out);
    return out;
}

// Adds up the straight distances between successive points: (0,0), (3,4), (3,10) gives 5 + 6 = 11.
// Fewer than two points give 0, and a dropped invalid point is bridged by a straight line between
// its neighbours.
double region_point_path_length(const REGION* region) {
    std::vector<lPOINT> pts = point_list_of_region(region);
    double length = 0;
    for (size_t k = 1; k < pts.size(); ++k)
        length += vector_length_f(pts[k] - pts[k - 1]);
    return length;
}

bool ELEMENT_TABLE::walk(WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb, void* context,
                         bool into_blocks) {
    return walk_table_items(*this, region_cb, item_cb, context, into_blocks);
}

// Covers the layers of this table and of the one next_table returns, not of this table alone.
bool ELEMENT_TABLE::walk_layer_set(const LAYER_CHOOSER_BASE& set, WALK_REGION_FN region_cb,
                                   WALK_ITEM_FN item_cb, void* context, bool into_blocks) {
    return walk_layer_set_items(*this, set, region_cb, item_cb, context, into_blocks);
}

bool SUBLAYER::walk_items(WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb, void* context,
                          bool into_blocks) {
    return walk_region_list(this, region_cb, item_cb, context, into_blocks);
}

// Always enters blocks, once each and without offsets, whereas SUBLAYER::walk_items expands every
// copy when into_blocks is set. The same item can therefore be reported a different number of
// times by the two.
bool LAYER_DATA::walk_items(WALK_ITEM_FN item_cb, void* context) {
    return layer_walk_items(*this, item_cb, context);
}
