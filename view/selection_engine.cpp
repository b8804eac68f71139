/*
 * Selecting moves elements from table 0 (unselected) to table 1 (selected), and deselecting moves
 * them back. Both go in two steps: the matches are first moved into a pending table, 2 for
 * selecting or 3 for removing, and commit_selection_change then passes them on to their
 * destination. A mode below 0 removes, 0 replaces the selection and a higher one adds to it.
 * Frame, global, net and predicate selections walk a whole table, while a pick moves one element
 * or the block around it. The filters, the picked element and the walk cursor are global state, so
 * some functions put them back afterwards.
 */
#include "view/selection_engine.h"

#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PLACE.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_values.h"
#include "database/kind_actions.h"
#include "database/layer_operations.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/transform.h"
#include "polysets/boolean_engine.h"
#include "view/closest_search.h"
#include "view/element_descriptions.h"
#include "view/selection_state.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <vector>

LAYER_CHOOSER_BASE operation_layer_set() {
    LAYER_CHOOSER_BASE set;
    // A single chosen layer is taken as it is; visibility and data are asked only when all layers
    // are meant.
    if (!g_selection_state.all_layers()) {
        set.set(g_selection_state.layer, true);
        return set;
    }
    for (int l = 1; l <= 255; ++l)
        if (layer_is_visible(l) && layer_has_data(l))
            set.set(l, true);
    return set;
}

// Takes the pending elements to their final table and returns how many there were. With nothing
// pending it asks for no redraw, so a caller that has changed the view in another way must redraw
// by itself.
int commit_selection_change(bool select) {
    int n = 0;
    if (select) {
        // The new elements are drawn while they are still apart in table 2; after the move they
        // are mixed with the earlier selection.
        g_db_services.draw_pending_elements(true);
        n = move_table(1, 2, false, false);
    } else {
        n = move_table(0, 3, false, false);
        if (n > 0)
            g_view_dirty = 1;
    }
    if (n > 0)
        g_db_services.redraw_view();
    return n;
}

namespace {

// The walk of a frame or global selection: mode 0 deselects everything first; the elements that
// pass move into pending table 2 (selecting) or 3 (removing). The number moved.
int frame_selection_walk(int mode, const LAYER_CHOOSER_BASE& layers, const END_PTS* frame,
                         int frame_mode) {
    BUSY_GUARD busy(1);
    // Deselecting first brings the old selection back into table 0, the table walked below, so its
    // elements can be chosen again.
    if (mode == 0)
        select_all(false);
    g_element_value.reset();
    FRAME_SCOPE scope(frame, frame_mode);
    // Shared by the two visitors: the region visitor sets the test for a group, and the item
    // visitor applies it to that group's items.
    ITEM_TEST item_test = always_true;
    const ELEMENT_VISITOR region_visitor = [&]() -> ACT_V {
        const REGION* r = g_current_block;
        // Text blocks are selected whole by picking; a frame or global selection leaves them.
        if (!r->is_leaf() || !region_passes_dcode_filter(g_selection_state, r->kind, r->slot))
            return ACT_SKIP;
        if (frame) {
            // A group can drop out as a whole here, either by this test or because no item
            // selector exists for it.
            if (region_frame_test(r))
                return ACT_SKIP;
            item_test = item_selector(true, r);
            if (!item_test)
                return ACT_SKIP;
        } else {
            item_test = always_true;
        }
        return ACT_KEEP;
    };
    const ELEMENT_VISITOR item_visitor = [&]() -> ACT_V {
        if (!item_test())
            return ACT_KEEP;
        // The select filter judges the loaded value and not the item, so the load has to come
        // first.
        g_element_value.load_item(g_current_block->kind, g_walk_cursor.item);
        return element_passes_select_filter(g_element_value) ? ACT_MOVE : ACT_KEEP;
    };
    int moved = 0;
    {
        OPERATION_SCOPE operation;
        // Removing looks through the selected elements, selecting through the unselected ones.
        process_table(ELEMENT_TABLES[mode < 0 ? 1 : 0], layers, region_visitor, item_visitor);
        moved = g_op_count;
    }
    // Moving items out can leave sublayers empty. They are removed only now, when the walk no
    // longer runs through the lists, and the highest layers are worked out afterwards.
    remove_empty_sublayers_all();
    refresh_highest_layers(15);
    g_element_value.reset();
    return moved;
}

bool refused_without_validity_check() {
    // Criterion code 24 depends on the first_self_crossing hook of the boolean engine; other
    // criteria pass without it.
    if (g_selection_state.type_filter_code() != 24 || g_boolean_engine.first_self_crossing)
        return false;
    // Refused before the walk, so that nothing is half selected.
    show_error("Selecting by \"%s\" needs the validity check of the polygon operations, "
               "which is not in this run. Nothing was selected.",
               SELECTION_CRITERIA[g_selection_state.type_filter].name);
    return true;
}

} // namespace

int select_by_frame(int mode, const LAYER_CHOOSER_BASE& layers, const END_PTS* frame,
                    int frame_mode, bool quiet) {
    if (refused_without_validity_check())
        return 0;
    if (!quiet)
        show_status_text("Searching");
    // The filter may leave a point of interest of what it passed (the Invalid Polygons
    // criterion: where a polygon crosses itself); it is brought into view after selecting.
    g_match_points = END_PTS::invalid();
    // The walk's own count is not used here, since the commit below returns the number that is
    // reported.
    frame_selection_walk(mode, layers, frame, frame_mode);
    const int moved = commit_selection_change(mode >= 0);
    if (mode >= 0 && !g_match_points.p1.is_invalid())
        center_on(g_match_points.p1.x, g_match_points.p1.y, true);
    // Set Precedence works on the selected paths: with none left it has nothing to do.
    if (mode < 0 && (ELEMENT_TABLES[1].highest_layer == 0 || !ELEMENT_TABLES[1].is_shown()) &&
        g_active_tool.command == tool_id::set_precedence)
        cancel_current_tool(g_active_tool, false, 0);
    if (!quiet)
        show_status_text(selection_change_text(mode, moved, true, true).GetString());
    return moved;
}

// Stops before the commit: the matches stay in table 2 or 3 until the caller runs
// commit_selection_change with the matching direction.
int select_by_frame_pending(int mode, const LAYER_CHOOSER_BASE& layers, const END_PTS* frame,
                            int frame_mode) {
    if (refused_without_validity_check())
        return 0;
    return frame_selection_walk(mode, layers, frame, frame_mode);
}

int select_global(int mode) {
    // Without a frame there is no geometric test, so the layer set and the filters alone decide.
    return select_by_frame(mode, operation_layer_set(), nullptr, 0, false);
}

bool pick_ends_only() {
    return (g_app_settings.get(settings_field::pick_flags) & 2) != 0;
}

const CLOSEST_CANDIDATE* pick_for_selection(int mode, int32_t x, int32_t y, int walk_mode,
                                            bool ends_only) {
    // Copied before the search because g_picked_element receives the new choice, while
    // choose_closest_candidate also needs the earlier one.
    const ELEMENT_VALUE previous = g_picked_element;
    if (mode == 0)
        select_all(false);
    // As in the walks, mode 0 has emptied the selection by now, so table 0 offers the formerly
    // selected elements as well.
    find_closest_element(lPOINT(x, y), NO_DISTANCE, mode < 0 ? 1 : 0, ends_only, walk_mode);
    const CLOSEST_CANDIDATE* found =
        choose_closest_candidate(g_picked_element, &previous, ends_only);
    if (found) {
        const lPOINT p = closest_point_of_value(g_picked_element, ends_only);
        center_on(p.x, p.y, true);
    } else {
        sound_warning_beep();
        show_status_text(
            format_string("Could not %s anything", mode < 0 ? "deselect" : "select").GetString());
    }
    return found;
}

// Moves a whole group, with everything in it, to the same layer and sublayer of another table. The
// place is read first, because the group loses its holder when it is unlinked. The use counts are
// updated once before and once after the move, each time for the table the group is then in. The
// group goes to the head of its new list.
void move_region_to_table(REGION* region, int table) {
    const EL_PLACE place = EL_PLACE::of_region(region);
    update_region_use_counts(region, true);
    unlink_region(region);
    LIST_HOLDER* holder = ELEMENT_TABLES[table].layers[place.layer].get_sublayer(place.sublayer);
    region->next = holder->first;
    holder->first = region;
    region->holder = holder;
    ELEMENT_TABLES[table].raise_highest(place.layer);
    update_region_use_counts(region, false);
    remove_empty_sublayers_all();
    refresh_highest_layers(15);
}

// The groups are collected first: moving one may free the sublayer that held it.
int move_sr_block_to_table(int from, int block_id, int to) {
    ELEMENT_TABLE& table = ELEMENT_TABLES[from];
    std::vector<REGION*> blocks;
    for (int l = table.highest_layer; l >= 1; --l)
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_sr_block(block_id))
                    blocks.push_back(r);
    // Moving a group rewrites its next pointer. A walk that moved groups as it found them would
    // continue in the target table's list.
    for (REGION* r : blocks)
        move_region_to_table(r, to);
    return int(blocks.size());
}

namespace {

// One item out of its group into the group of the same kind and slot at the same place of the
// target table.
void move_item_to_table(REGION* region, ITEM_LINK* item, int to) {
    // Place, kind and slot are copied now because the group is not to be used after delete_region.
    const EL_PLACE place = EL_PLACE::of_region(region);
    const int kind = region->kind, slot = region->slot;
    // The link in front of the item, whose next is then led past it. The item itself is not freed;
    // it goes into the target group.
    ITEM_LINK* link = region->item_link(item);
    link->next = item->next;
    item->next = nullptr;
    delete_region(region, 1);
    // This has to come right before the insertion, which is told only the item and not the group
    // it should join.
    EL_PLACE{to, place.layer, place.sublayer}.add_region(kind, slot);
    cursor_insert_item(item);
    remove_empty_sublayers_all();
    refresh_highest_layers(15);
}

} // namespace

void select_picked_element(const CLOSEST_CANDIDATE& candidate, bool select) {
    describe_and_take_over(g_selection_state, g_picked_element);
    const int target = select ? 2 : 3;
    REGION* region = candidate.element.region;
    // The outermost block decides: a text nested in a step and repeat block moves with that block,
    // not by itself.
    const LIST_HOLDER* outermost = region->outermost_block();
    {
        const CURRENT_ELEMENT_SAVER saver;
        if (outermost && outermost->holder_kind == HOLDER_TEXT) {
            move_region_to_table(static_cast<REGION*>(outermost->owner), target);
        } else if (outermost && outermost->holder_kind == HOLDER_SR) {
            const auto* owner = static_cast<const REGION*>(outermost->owner);
            // A block consists of several groups with the same block id, and they have to change
            // tables together.
            move_sr_block_to_table(owner->table_id(), owner->sr_block()->block_id, target);
        } else {
            move_item_to_table(region, candidate.element.item, target);
        }
    }
    commit_selection_change(select);
}

// The result is 1 for a successful pick and 0 otherwise. It does not count elements: a pick that
// moves a whole text or step and repeat block also gives 1.
int select_element_at_point(int mode, lPOINT point, bool ends_only) {
    const TRANSFORM_STATE saved;
    const CLOSEST_CANDIDATE* found = pick_for_selection(mode, point.x, point.y, 7, ends_only);
    if (found) {
        select_picked_element(*found, mode >= 0);
        show_status_text(selection_change_text(mode, 1, false, false).GetString());
    }
    g_closest_candidates.clear();
    return found ? 1 : 0;
}

int pick_select_at_cursor(int mode) {
    return select_element_at_point(mode, view_cursor(), pick_ends_only());
}

namespace {

// Visits one list for for_each_filtered_element; false when the callback stopped the walk.
bool visit_filtered_list(LIST_HOLDER* holder, const std::function<bool()>& callback,
                         bool into_blocks, int& count) {
    // The loops read the next pointers after the callback returns, so the callback must not unlink
    // or free the group or item it is called for.
    for (REGION* r = holder->first; r; r = r->next) {
        if (r->is_leaf()) {
            if (!r->is_visible() ||
                !region_passes_dcode_filter(g_selection_state, r->kind, r->slot))
                continue;
            const EL_PLACE place = EL_PLACE::of_region(r);
            for (ITEM_LINK* item = r->items.next; item; item = item->next) {
                g_element_value.load(DBP{r, item});
                // The callback finds the element in g_element_value and g_walk_cursor, both set
                // before the filter is asked.
                g_element_value.table = place.table;
                g_walk_cursor = DBP{r, item};
                if (!element_passes_select_filter(g_element_value))
                    continue;
                // Counted before the call, so the element at which the callback stops the walk is
                // included.
                ++count;
                if (!callback())
                    return false;
            }
        } else if (into_blocks && r->block_holder()) {
            // The current text block is set for the nested walk and put back after it, so that
            // elements following a nested text see the outer block again.
            TEXT_BLOCK* const saved = g_current_text_block;
            if (r->kind == KIND_TEXT)
                g_current_text_block = r->text_block();
            const bool go_on = visit_filtered_list(r->block_holder(), callback, true, count);
            g_current_text_block = saved;
            if (!go_on)
                return false;
        }
    }
    return true;
}

} // namespace

// Calls back for the elements that pass the filters, without moving any, and returns the number of
// calls. Bit 0 of the mask stands for the unselected table and bit 1 for the selected one, so 3
// visits both; a table that is not shown is left out.
int for_each_filtered_element(const std::function<bool()>& callback, unsigned table_mask,
                              bool into_blocks) {
    g_element_value.reset();
    int count = 0;
    const LAYER_CHOOSER_BASE layers = operation_layer_set();
    for (int t : {0, 1}) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        if (!(table_mask & (1u << t)) || !table.is_shown())
            continue;
        // next advances l to the following layer of the set, starting from 0. The layers come in
        // ascending order, so the first one above the table's highest ends the loop.
        for (int l = 0; layers.next(l) && l <= table.highest_layer;)
            for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                if (!visit_filtered_list(s, callback, into_blocks, count))
                    return count;
    }
    return count;
}

// Here the two predicates alone decide. Unlike the frame selection, it applies neither the
// selection filters nor the chosen layer, and it looks at layers 1 to 255 whether visible or not.
// Groups that are blocks are skipped, so their contents are not reached.
int select_by_predicates(int mode, const std::function<bool(const REGION*)>& region_test,
                         const std::function<bool(const DBP&)>& item_test) {
    {
        // The inner block ends the guard, the saver and the operation scope before the commit
        // redraws the view.
        BUSY_GUARD busy(1);
        if (mode == 0)
            select_all(false);
        const CURRENT_ELEMENT_SAVER saver;
        const ELEMENT_VISITOR region_visitor = [&]() -> ACT_V {
            const REGION* r = g_current_block;
            return r->is_leaf() && region_test(r) ? ACT_KEEP : ACT_SKIP;
        };
        const ELEMENT_VISITOR item_visitor = [&]() -> ACT_V {
            return item_test(g_walk_cursor) ? ACT_MOVE : ACT_KEEP;
        };
        OPERATION_SCOPE operation;
        process_table(ELEMENT_TABLES[mode < 0 ? 1 : 0], LAYER_CHOOSER_BASE::range_of(1, 255),
                      region_visitor, item_visitor);
        remove_empty_sublayers_all();
        refresh_highest_layers(15);
    }
    const int moved = commit_selection_change(mode >= 0);
    show_status_text(selection_change_text(mode, moved, true, false).GetString());
    return moved;
}

// Works in two stages: a pick that finds an element with a net, then a global selection with the
// filter narrowed to that net. The picked element is not moved by the pick; it is selected by the
// second stage like the rest of its net.
int select_net_at_point(int mode, lPOINT point) {
    const CLOSEST_CANDIDATE* found = nullptr;
    {
        // The pick considers only elements that carry a net.
        struct FILTER_SCOPE {
            FILTER_SCOPE() { g_candidate_filter = candidate_has_net; }
            // The destructor puts the usual filter back on an exception too; otherwise later picks
            // would see only elements with a net.
            ~FILTER_SCOPE() { g_candidate_filter = candidate_passes_filter; }
        } scope;
        const TRANSFORM_STATE saved;
        found = pick_for_selection(mode, point.x, point.y, 1, pick_ends_only());
    }
    g_closest_candidates.clear();
    if (!found) {
        // In mode 0 the old selection is already gone although nothing was found, and the view has
        // to show that.
        g_db_services.redraw_view();
        return 0;
    }
    if (const LIST_HOLDER* block = found->element.region->outermost_block()) {
        show_error(block->holder_kind == HOLDER_TEXT
                       ? "Text has no net information"
                       : "Cannot select inside a step and repeat block");
        return 0;
    }
    if (g_picked_element.has_no_net()) {
        show_status_text("This element has no net information");
        return 0;
    }
    describe_and_take_over(g_selection_state, g_picked_element);
    // Saved after the take-over above, so what is restored later is the filter as the picked
    // element left it.
    const int32_t saved_net = g_selection_state.net;
    const uint8_t saved_all = g_selection_state.all_nets;
    g_selection_state.set_attribute_filter(g_picked_element.attribute);
    // With all_nets set the net filter would not narrow anything.
    g_selection_state.all_nets = 0;
    int moved = 0;
    try {
        // The layer choice and the other filters still apply, so parts of the net that they
        // exclude are not selected.
        moved = select_global(mode);
    } catch (...) {
        // The narrowed filter must not outlive this call, so the failing path restores it just as
        // the normal one does.
        g_selection_state.all_nets = saved_all;
        g_selection_state.set_attribute_filter(saved_net);
        throw;
    }
    g_selection_state.all_nets = saved_all;
    g_selection_state.set_attribute_filter(saved_net);
    return moved;
}

int replace_selection_by_value(const ELEMENT_VALUE& value) {
    // Clearing first returns the wanted element to table 0 if it was selected; the search below
    // looks only there.
    select_all(false);
    g_picked_element = value;
    g_selection_state.take_over(value);
    int moved = 0;
    // A value with a layer outside 1 to 255 or of a later kind is not searched for: the selection
    // stays empty and the result is 0.
    if (value.layer >= 1 && value.layer <= 255 && value.kind <= KIND_COMPONENT) {
        const CURRENT_ELEMENT_SAVER saver;
        // The search leaves its hit in g_walk_cursor, from which the move takes group and item.
        // The saver above keeps the caller's current element from being lost to this.
        if (find_value_element(value, 0)) {
            move_item_to_table(g_walk_cursor.region, g_walk_cursor.item, 2);
            moved = 1;
        }
    }
    commit_selection_change(true);
    // The commit redraws only when something moved, but the view must also lose the old selection
    // when no element was found.
    g_db_services.redraw_view();
    return moved;
}
