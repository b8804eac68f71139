/*
 * Turns a layer into a stack of outline sets that alternate between paint and scratch, and merges
 * such a stack into one chain of groups. Each builder goes through the layer's sublayers in list
 * order and asks polarity_switch whether the current run goes on, ends or is to be skipped, then
 * adds the element outlines to the run's set. The last run has no switch after it, so the builder
 * appends it itself. The copy offset and the current set are globals, which the builders set up
 * before they walk.
 */
#include "polyops/layer_outline_stacks.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/element_engine.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/layer_names.h"
#include "database/region_visitors.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "polyops/element_outlines.h"

namespace {

// The sublayer's number as the stack counts it: odd for paint as drawn, even for scratch.
uint32_t run_number(const SUBLAYER& s) {
    // Only the parity carries the polarity, so a number that disagrees with the sublayer's flag
    // moves up by one: paint numbered 4 counts as 5, scratch numbered 3 as 4, and paint numbered 3
    // stays 3.
    const uint32_t n = uint32_t(s.number);
    const bool paint_by_number = (n & 1u) != 0;
    const bool paint = !s.is_scratch();
    return paint == paint_by_number ? n : n + 1;
}

struct OUTLINE_WALK {
    ELEMENT_OUTLINER outliner;
    GRP_QT* set = nullptr;
    // With a frame, groups and elements whose box (moved by the copy offset) misses it are left
    // out.
    const lRECT* frame = nullptr;
};

lRECT job_frame() {
    const StoredRect f = g_app_settings.get(settings_field::job_frame);
    return lRECT(f.x1, f.y1, f.x2, f.y2);
}

void add_item_outline(ELEMENT_OUTLINER& outliner, GRP_QT& set, const REGION& region,
                      ITEM_LINK* item) {
    const lPOINT offset{CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y};
    lPOLYGROUP_CHAIN chain;
    outliner.add_item(region, item, offset, chain);
    while (lPOLYGROUP* g = chain.pop_front())
        set.push_group(g);
}

// Returns true for skipped groups too, since a false result makes the builder give up the whole
// stack.
bool add_group_outlines(REGION* region, void* context) {
    auto& walk = *static_cast<OUTLINE_WALK*>(context);
    if (!region->is_leaf())
        return true;
    const lPOINT offset{CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y};
    if (walk.frame) {
        // The group's box is tested first to spare the test of each element. Boxes are moved by
        // the copy offset: one from 0 to 10 in a copy offset by 100 is compared as 100 to 110.
        if (!element_has_extent(*region) || region->box.offset_by(offset).is_disjoint(*walk.frame))
            return true;
    }
    for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
        if (walk.frame && DBP{region, item}.extent(true).offset_by(offset).is_disjoint(*walk.frame))
            continue;
        add_item_outline(walk.outliner, *walk.set, *region, item);
    }
    return true;
}

// The elements of the kinds in the mask in a list, blocks entered once.
int count_kind_elements(const LIST_HOLDER* holder, uint32_t kind_mask) {
    int n = 0;
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        // A block is entered whatever the mask says; the mask applies to the elements inside it.
        // The test against KIND_PATH comes before the shift, so higher kinds are never counted.
        if (r->is_block())
            n += count_kind_elements(r->block_holder(), kind_mask);
        else if (r->kind <= KIND_PATH && (kind_mask & (1u << r->kind)))
            n += r->item_count();
    }
    return n;
}

// The outliner of the running outline_layer_with_actions (its actions take no context).
ELEMENT_OUTLINER* g_action_outliner = nullptr;

// Takes no arguments, so g_action_outliner, g_current_grp_qt and g_walk_cursor must be set before
// it runs; polarity_switch sets the current set just before the sublayer is processed.
ACT_V action_add_outline() {
    add_item_outline(*g_action_outliner, *g_current_grp_qt, *g_walk_cursor.region,
                     g_walk_cursor.item);
    return ACT_KEEP;
}

ACT_V action_delete_recorded() {
    return ACT_DELETE;
}

void start_stack(POLARITY_STACK& stack, bool large) {
    stack.layers.clear();
    stack.box = lRECT::empty();
    stack.total = 0;
    stack.large = large;
    stack.ok = true;
}

} // namespace

// A set.layer of 0 means that no run has begun. Sublayers of paint 1, paint 3 and scratch 4 give
// two runs: 1 starts the first, 3 has the same parity and joins it, and 4 differs, so the first is
// appended and a scratch run starts as 4.
bool polarity_switch(POLARITY_STACK& stack, GRP_QT& set, const SUBLAYER& sublayer) {
    const uint32_t number = run_number(sublayer);
    if (set.layer != 0) {
        if (((set.layer ^ number) & 1u) != 0) {
            stack.append_layer(set);
            set.release(true);
            set.layer = number;
        }
    } else {
        // Scratch below the first paint has nothing to erase, so false tells the caller to leave
        // this sublayer out.
        if ((number & 1u) == 0)
            return false;
        set.layer = number;
    }
    g_current_grp_qt = &set;
    return true;
}

bool build_layer_polarity_stack(POLARITY_STACK& stack, LAYER_DATA& layer, bool visible_only,
                                bool clip, bool into_text) {
    start_stack(stack, layer.count > 3);
    progress_detail("1");
    const lRECT frame = job_frame();
    if (stack.large) {
        stack.box = layer.extent(true, false, true);
        if (clip)
            stack.box = stack.box.intersection(frame);
        stack.total = layer.count_elements();
    }
    // Clears what an earlier walk may have left, so that elements outside any copy are not
    // shifted.
    CURRENT_SR_OFFSET = SR_OFFSET{};
    GRP_QT_SCOPE keep(g_current_grp_qt);
    GRP_QT set(0, 1);
    OUTLINE_WALK walk;
    walk.set = &set;
    walk.frame = clip ? &frame : nullptr;
    for (SUBLAYER* s = layer.head; s; s = s->next) {
        if (!polarity_switch(stack, set, *s))
            continue;
        if (!walk_regions(s, visible_only, into_text, SR_EXPAND, add_group_outlines, &walk)) {
            // Runs already appended stay in the stack, but the unfinished one is not added.
            stack.ok = false;
            return false;
        }
    }
    stack.append_layer(set);
    stack.drop_layer_trees();
    return true;
}

bool outline_layer_with_actions(POLARITY_STACK& stack, LAYER_DATA& layer, uint32_t kind_mask,
                                bool frame) {
    start_stack(stack, layer.count > 3);
    if (!layer.is_shown())
        return true;
    const CString prefix =
        format_string("Generating element outlines in layer %s: ",
                      static_cast<const char*>(layer_name_or_number(layer.layer)));
    const CString saved = progress_swap_prefix(prefix);
    progress_detail("1");
    if (stack.large) {
        stack.box = layer.extent(true, false, true);
        if (frame)
            stack.box = stack.box.intersection(job_frame());
        for (const SUBLAYER* s = layer.head; s; s = s->next)
            stack.total += count_kind_elements(s, kind_mask);
    }
    KIND_ACTIONS outline;
    for (int k = 0; k <= KIND_PATH; ++k)
        if (kind_mask & (1u << k))
            outline.action[k] = action_add_outline;
    // Covers every kind up to KIND_PATH, not just those in kind_mask.
    KIND_ACTIONS remove;
    for (int k = 0; k <= KIND_PATH; ++k)
        remove.action[k] = action_delete_recorded;

    ELEMENT_OUTLINER outliner;
    // The member initialisers save the globals as they are now, so this object must be made before
    // the assignments below. Its destructor puts them back on each return and on an exception.
    struct RESTORE {
        const CString& prefix;
        ELEMENT_OUTLINER* outliner = g_action_outliner;
        std::function<bool(REGION*)> filter = g_op_visitor;
        uint8_t source = g_source_table;
        ~RESTORE() {
            g_action_outliner = outliner;
            g_op_visitor = filter;
            g_source_table = source;
            progress_restore_prefix(prefix);
        }
    } restore{saved};
    g_action_outliner = &outliner;
    g_op_visitor = [](REGION* r) { return element_has_extent(*r); };
    g_source_table = uint8_t(layer.table_id());
    CURRENT_SR_OFFSET = SR_OFFSET{};
    GRP_QT_SCOPE keep(g_current_grp_qt);
    GRP_QT set(0, 1);
    for (SUBLAYER* s = layer.head; s;) {
        // Read before processing, because the sublayer may be freed by it.
        SUBLAYER* next = s->next;
        bool ok = true;
        if (polarity_switch(stack, set, *s))
            ok = process_sublayer(frame, outline, s, false);
        else if (poly_op_mode & 2u)
            ok = process_sublayer(frame, remove, s, false); // an emptied sublayer is freed
        if (!ok) {
            stack.ok = false;
            return false;
        }
        s = next;
    }
    stack.append_layer(set);
    stack.drop_layer_trees();
    return true;
}

bool build_layer_polarity_stack_inspected(POLARITY_STACK& stack, LAYER_DATA& layer,
                                          const REGION_INSPECTOR& inspector) {
    start_stack(stack, false);
    CURRENT_SR_OFFSET = SR_OFFSET{};
    GRP_QT_SCOPE keep(g_current_grp_qt);
    GRP_QT set(0, 1);
    ELEMENT_OUTLINER outliner;
    const REGION_INSPECTOR walk = [&](const REGION* r) {
        const REGION_CHAIN::InspectResp answer = inspector(r);
        // The inspector sees each region the walk offers, and its answer is passed on to steer the
        // walk; SKIP also keeps the region's own elements out.
        if (answer != REGION_CHAIN::SKIP && r->is_leaf() && element_has_extent(*r))
            for (ITEM_LINK* item = r->first_item(); item; item = item->next)
                add_item_outline(outliner, set, *r, item);
        return answer;
    };
    for (SUBLAYER* s = layer.head; s; s = s->next) {
        if (polarity_switch(stack, set, *s))
            inspect_regions(s, walk);
    }
    stack.append_layer(set);
    return true;
}

bool layer_polarity_stack(POLARITY_STACK& stack, int layer) {
    if (layer < 0 || layer > 255)
        throw KRV_EXCEPTION("No such layer");
    g_op_count = 0;
    g_last_error_code = 0;
    const bool ok =
        build_layer_polarity_stack(stack, ELEMENT_TABLES[0].layers[layer], false, false, true);
    return ok;
}

bool layer_polarity_stack_all(POLARITY_STACK& stack, int layer) {
    if (!layer_polarity_stack(stack, layer))
        return false;
    LAYER_DATA& selected = ELEMENT_TABLES[1].layers[layer];
    // With nothing in the second table, the stack of the first is already complete.
    if (!selected.count)
        return true;
    POLARITY_STACK above;
    g_op_count = 0;
    if (!build_layer_polarity_stack(above, selected, false, false, true))
        return false;
    // The selection's runs go on top of the rest, in their own order: what the view shows.
    for (std::unique_ptr<GRP_QT>& set : above.layers) {
        // The parity of the set's number tells add_groups the polarity: a run numbered 4 goes on
        // as scratch, one numbered 5 as paint.
        lPOLYGROUP_CHAIN chain = set->take_chain();
        stack.add_groups(chain, (set->layer & 1u) != 0);
    }
    if (stack.large || above.large) {
        stack.large = stack.large || above.large;
        // An inverted box holds nothing yet, so it is replaced instead of united. A stack that is
        // not large has a total of 0, so the sum below needs no such case.
        stack.box = stack.box.is_inverted() ? above.box : stack.box.union_with(above.box);
        stack.total += above.total;
    }
    return true;
}

lPOLYGROUP_CHAIN merge_polarity_stack(POLARITY_STACK& stack) {
    const CString saved = progress_swap_prefix("Merging");
    struct RESTORE {
        const CString& prefix;
        ~RESTORE() { progress_restore_prefix(prefix); }
    } restore{saved};
    POLY_OP_SCOPE scope;
    stack.prepare();
    GRP_QT_SCOPE keep(g_current_grp_qt);
    GRP_QT result(0, 1);
    stack.merge_into(result);
    result.drop_tree();
    // The groups leave the local set here and pass to the caller.
    return result.take_chain();
}
