/*
 * Walks the groups of lists, layers and whole element tables, calling back for each or stopping at
 * the first match. The families differ in how they treat blocks: some enter step-and-repeat blocks
 * and keep SR_STACK_ARRAY in step, some hand a block over as one group, and the inspectors let the
 * callback decide. They also differ in whether the callback may free the group it is given, so a
 * caller has to pick by both.
 */
#include "database/region_visitors.h"

#include "database/TEXT_BLOCK.h"

namespace {

// Ties the push to a scope, so the stack is popped even when a callback throws. The destructor is
// marked noexcept(false) because an exception from pop would otherwise end the program.
struct SR_PUSH {
    explicit SR_PUSH(const SR_BLOCK& block) { SR_STACK_ARRAY.push_block(block); }
    ~SR_PUSH() noexcept(false) { SR_STACK_ARRAY.pop(); }
};

// Calls fn for groups other than step-and-repeat blocks, whose contents it visits once with the
// block on the stack; a text block is passed as one group and not entered. The next link is read
// after fn returns, so fn must not free or unlink its group.
template <class H, class F> void for_each_region_impl(H* holder, const F& fn) {
    for (auto* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_SR) {
            SR_PUSH push(*r->sr_block());
            for_each_region_impl(static_cast<H*>(r->sr_block()), fn);
        } else {
            fn(r);
        }
    }
}

// The next sublayer is read before the call, so fn may remove the one it is given.
void for_each_sublayer(LAYER_DATA& layer, const std::function<void(SUBLAYER*)>& fn) {
    for (SUBLAYER* s = layer.head; s;) {
        SUBLAYER* next = s->next;
        fn(s);
        s = next;
    }
}

} // namespace

void list_for_each_region(LIST_HOLDER* holder, const REGION_FN& fn) {
    for_each_region_impl(holder, fn);
}

void list_for_each_region_const(const LIST_HOLDER* holder, const REGION_CONST_FN& fn) {
    for_each_region_impl(holder, fn);
}

void layer_for_each_region(LAYER_DATA& layer, const REGION_FN& fn) {
    // Clears the stack first, so the walk starts outside any block.
    SR_STACK_ARRAY.release();
    for_each_sublayer(layer, [&](SUBLAYER* s) { list_for_each_region(s, fn); });
}

void table_for_each_region_const_one_table(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                                           const REGION_CONST_FN& fn) {
    for (int l = 0; set.next(l);) {
        SR_STACK_ARRAY.release();
        for_each_sublayer(table.layers[l], [&](SUBLAYER* s) { list_for_each_region_const(s, fn); });
    }
}

// Finishes all chosen layers of the first table before starting the other one, whereas
// table_for_each_region takes both tables together layer by layer.
void table_for_each_region_const(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                                 const REGION_CONST_FN& fn) {
    table_for_each_region_const_one_table(table, set, fn);
    table_for_each_region_const_one_table(table.next_table(), set, fn);
}

void table_for_each_region(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                           const REGION_FN& fn) {
    for (int l = 0; set.next(l);) {
        layer_for_each_region(table.layers[l], fn);
        layer_for_each_region(table.next_table().layers[l], fn);
    }
}

// The predicate sees a block before its contents, and the search then goes into the block without
// touching the offset stack.
bool list_any_region(LIST_HOLDER* holder, const REGION_PREDICATE& predicate) {
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (predicate(r))
            return true;
        if (r->is_block() && list_any_region(r->block_holder(), predicate))
            return true;
    }
    return false;
}

bool table_any_region_one_table(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                                const REGION_PREDICATE& predicate) {
    for (int l = 0; set.next(l);)
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            if (list_any_region(s, predicate))
                return true;
    return false;
}

// Looks at the top-level groups only: a match inside a block is not found here, nor by
// table_any_region, while table_any_region_one_table does search blocks.
bool layer_any_region(LAYER_DATA& layer, const REGION_PREDICATE& predicate) {
    for (SUBLAYER* s = layer.head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (predicate(r))
                return true;
    return false;
}

bool table_any_region(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                      const REGION_PREDICATE& predicate) {
    for (int l = 0; set.next(l);)
        if (layer_any_region(table.layers[l], predicate) ||
            layer_any_region(table.next_table().layers[l], predicate))
            return true;
    return false;
}

// A false from fn ends the whole walk, through all levels of nesting, and comes back as false;
// true means that the walk reached the end. A block is passed to fn before its contents.
bool list_walk_regions_with_blocks(LIST_HOLDER* holder, WALK_LEAF_FN fn, void* context) {
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (!fn(r, context))
            return false;
        if (r->kind >= KIND_SR && r->is_block() &&
            !list_walk_regions_with_blocks(r->block_holder(), fn, context))
            return false;
    }
    return true;
}

bool table_walk_regions_with_blocks(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                                    WALK_LEAF_FN fn, void* context) {
    for (int l = 0; set.next(l);)
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            if (!list_walk_regions_with_blocks(s, fn, context))
                return false;
    return true;
}

void list_for_each_region_routine(LIST_HOLDER* holder, CALLBACK_ROUTINE<REGION>& routine) {
    for (REGION* r = holder ? holder->first : nullptr; r;) {
        REGION* next = r->next; // the routine may unlink or free r
        routine(r);
        r = next;
    }
}

// Blocks reach the routine as single groups; going inside them is left to the routine.
void layer_for_each_region_routine(LAYER_DATA& layer, CALLBACK_ROUTINE<REGION>& routine) {
    for_each_sublayer(layer, [&](SUBLAYER* s) { list_for_each_region_routine(s, routine); });
}

void table_for_each_region_routine_in_set(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                                          CALLBACK_ROUTINE<REGION>& routine) {
    for (int l = 0; set.next(l);) {
        layer_for_each_region_routine(table.layers[l], routine);
        layer_for_each_region_routine(table.next_table().layers[l], routine);
    }
}

void table_for_each_region_routine(ELEMENT_TABLE& table, CALLBACK_ROUTINE<REGION>& routine) {
    // The higher of the two tops is used, so layers that hold elements in just one of the tables
    // are still reached.
    int top = std::max(table.highest_layer, table.next_table().highest_layer);
    for (int l = 1; l <= top; ++l) {
        layer_for_each_region_routine(table.layers[l], routine);
        layer_for_each_region_routine(table.next_table().layers[l], routine);
    }
}

// Goes through all layers from 1 to 255 without consulting highest_layer, so it does not depend on
// that value being up to date.
void walk_all_table_regions(CALLBACK_ROUTINE<REGION>& routine) {
    for (ELEMENT_TABLE& t : ELEMENT_TABLES)
        for (int l = 1; l <= 255; ++l)
            layer_for_each_region_routine(t.layers[l], routine);
}

// The inspector's answer steers the walk: SKIP passes over a group's contents, STOP_LIST leaves
// the current list, EXPAND visits a step-and-repeat block once per copy, and other answers visit
// its contents once. A text block's contents are visited unless skipped or stopped.
void inspect_regions(const LIST_HOLDER* holder, const REGION_INSPECTOR& inspector) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        REGION_CHAIN::InspectResp answer = inspector(r);
        // Read after the inspector has run, so an offset it has just set counts as the base for
        // the copies below.
        const SR_OFFSET base = CURRENT_SR_OFFSET;
        if (answer == REGION_CHAIN::SKIP)
            continue;
        // Ends this list only; the loop over the enclosing list carries on with its next group.
        if (answer == REGION_CHAIN::STOP_LIST)
            return;
        if (r->kind == KIND_SR) {
            const SR_BLOCK* sr = r->sr_block();
            if (answer == REGION_CHAIN::EXPAND) {
                // Puts the offset back when the copies are done, and also when an inspector throws
                // partway.
                struct RESTORE {
                    SR_OFFSET base;
                    ~RESTORE() { CURRENT_SR_OFFSET = base; }
                } restore{base};
                // Copies run from last to first, the y index fastest: 2 by 3 gives (1,2), (1,1),
                // (1,0), (0,2), (0,1), (0,0). Each offset is built from base, not from the copy
                // before it. A count of zero visits nothing.
                for (int i = sr->nx - 1; i >= 0; --i)
                    for (int j = sr->ny - 1; j >= 0; --j) {
                        CURRENT_SR_OFFSET.set_copy(base.x, base.y, i, j, *sr);
                        // Each nested walk gets its own copy, so state held by value in the
                        // inspector starts from what it was at the block, and changes made inside
                        // do not leak to the next copy or back out.
                        REGION_INSPECTOR copy = inspector;
                        inspect_regions(sr, copy);
                    }
            } else {
                SR_PUSH push(*sr);
                REGION_INSPECTOR copy = inspector;
                inspect_regions(sr, copy);
            }
        } else if (r->kind == KIND_TEXT) {
            REGION_INSPECTOR copy = inspector;
            inspect_regions(r->text_block(), copy);
        }
    }
}

// A STOP_LIST answer ends one sublayer; the following sublayers and layers are still inspected.
void inspect_table_regions(ELEMENT_TABLE& table, const REGION_INSPECTOR& inspector) {
    for (int l = 1; l <= table.highest_layer; ++l)
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            inspect_regions(s, inspector);
}

bool list_has_component(const LIST_HOLDER* holder) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_COMPONENT)
            return true;
        if (r->kind == KIND_SR && list_has_component(r->sr_block()))
            return true;
    }
    return false;
}

bool layer_has_component(const LAYER_DATA& layer) {
    for (const SUBLAYER* s = layer.head; s; s = s->next)
        if (list_has_component(s))
            return true;
    return false;
}

// With any false, only a block directly holding another block counts. One level is enough, since
// deeper nesting also has a block directly inside the outermost one.
bool list_has_sr_block(const LIST_HOLDER* holder, bool any) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind != KIND_SR)
            continue;
        if (any)
            return true;
        for (const REGION* n = r->block_first(); n; n = n->next)
            if (n->kind == KIND_SR)
                return true;
    }
    return false;
}

namespace {
// Returns false on a text block, which stops the walk there; the caller therefore negates the
// walk's result to learn that one was found.
bool is_text_block(REGION* r, void*) {
    return r->kind != KIND_TEXT;
}
} // namespace

bool selection_has_text_block() {
    LAYER_CHOOSER_BASE set;
    set.init_from_predicate(is_layer_active_with_data, 0);
    return !table_walk_regions_with_blocks(ELEMENT_TABLES[1], set, is_text_block, nullptr);
}

// Runs from the highest layer down and reads highest_layer once at the start, while
// shown_selected_layers lists the same layers upwards.
void for_each_shown_selected_layer(const std::function<void(LAYER_DATA&)>& fn) {
    ELEMENT_TABLE& t = ELEMENT_TABLES[1];
    for (int l = t.highest_layer; l >= 1; --l)
        if (t.layers[l].is_shown())
            fn(t.layers[l]);
}

std::vector<int> shown_selected_layers() {
    std::vector<int> out;
    ELEMENT_TABLE& t = ELEMENT_TABLES[1];
    for (int l = 1; l <= t.highest_layer; ++l)
        if (t.layers[l].is_shown())
            out.push_back(l);
    return out;
}
