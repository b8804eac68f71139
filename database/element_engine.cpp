/*
 * Walks the groups of an element table layer by layer, lets visitors answer for groups and items,
 * and carries out the answers at once on the linked lists. The group visitor is asked first, and
 * items are visited only if it keeps the group. Moved items wait in a pending table for a commit
 * or a return to their own table. Position, cursor and counts are globals shared with the
 * visitors, so a second walk started inside a visitor would overwrite them; the text explosion
 * saves and restores what it needs. A nonzero g_last_error_code stops a walk.
 */
#include "database/element_engine.h"

#include "database/ELEMENT_VALUE.h"
#include "database/EL_COUNTER.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/text_geometry.h"
#include "database/undo_recording.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "platform/CException.h"

REGION* g_current_block = nullptr;
// Removals from the group in hand; finish_region adds them to g_op_count and zeroes this before
// the next group.
int32_t g_region_removed_count = 0;
int32_t g_op_count = 0;

namespace {
// A counter, not a flag, so that pauses can nest: polling resumes when the outermost one ends.
int g_walk_poll_pauses = 0;
} // namespace

void poll_walk_abort() {
    if (g_walk_poll_pauses == 0)
        throw_if_user_abort();
}
WalkAbortPollPause::WalkAbortPollPause() {
    ++g_walk_poll_pauses;
}
WalkAbortPollPause::~WalkAbortPollPause() {
    --g_walk_poll_pauses;
}

void reset_engine_cursors() {
    g_current_text_block = nullptr;
    g_current_block = nullptr;
    g_element_value.reset();
}

void clear_pending_tables() {
    ELEMENT_TABLES[2].clear(false);
    ELEMENT_TABLES[3].clear(false);
}

void text_block_teardown(REGION* r) {
    if (r->kind != KIND_TEXT)
        return;
    TEXT_BLOCK* t = r->text_block();
    if (!t)
        return;
    // The use counts and the font test both need the block, so they come before it is destroyed.
    update_list_use_counts(t, true);
    if (is_font_name(t->font_name.GetString()))
        g_region_removed_count = 1; // the removed block counts as one element
    destroy_text_block(t);
    // finish_region then finds a text group without a block and deletes the group as a whole.
    r->items.next = nullptr;
    g_view_dirty = 1;
}

REGION* finish_region(REGION* r) {
    if (!r)
        return nullptr;
    g_op_count += g_region_removed_count;
    int removed = g_region_removed_count;
    g_region_removed_count = 0;
    if (r->kind == KIND_TEXT && !r->block_holder())
        return delete_region_whole(r);
    // A group of 5 items that lost all 5 is deleted here, and the value returned becomes the
    // walk's next group. One that lost 2 stays in the list, and the walk goes on from its next
    // pointer.
    if (removed && r->is_leaf() && !r->items.next)
        return delete_region(r, removed);
    if (removed && r->is_leaf())
        delete_region(r, removed);
    // r stays: it stands before the next group that a walk may unlink.
    g_unlink_hint = r;
    return r->next;
}

REGION* finish_current_region() {
    g_current_block = finish_region(g_current_block);
    return g_current_block;
}

void set_engine_cursor(const EL_PLACE& place, REGION* r, ITEM_LINK* item) {
    g_element_value.table = place.table;
    g_element_value.layer = place.layer;
    g_element_value.sublayer = place.sublayer;
    g_element_value.slot = r->slot;
    g_element_value.kind = r->kind;
    g_walk_cursor = DBP{r, item};
}

// Carries out a visitor's answer on one item. link is the node before item: in a list A, B, C it
// stays at A when B is removed, and A then points to C; when B is kept it moves on to B. False
// means an answer not handled here, and the caller then ends the item walk.
bool apply_item_answer(ACT_V answer, REGION* r, ITEM_LINK*& link, ITEM_LINK* item, ITEM_LINK* next,
                       bool mark_dirty) {
    auto unlink = [&] {
        // A visitor may have changed the list; then the link is found again.
        if (link->next != item)
            link = r->item_link(item);
        link->next = item->next;
        item->next = nullptr;
    };
    switch (answer) {
    case ACT_KEEP:
        link = item;
        return true;
    case ACT_MOVE: {
        ++g_region_removed_count;
        unlink();
        // The place is read from g_element_value after the visitor ran, so a visitor that changes
        // the layer, kind or slot there sends the item to another group.
        REGION* dest =
            EL_PLACE{g_target_table, g_element_value.layer, g_element_value.sublayer}.add_region(
                g_element_value.kind, g_element_value.slot);
        cursor_insert_item(item);
        if (dest == r && item->next == next)
            link = item; // put back where it was
        return true;
    }
    case ACT_DELETE:
        // The item is recorded while it is still linked and allocated; ACT_DISCARD is the same
        // removal without the undo record.
        undo_record_current_item(1);
        [[fallthrough]];
    case ACT_DISCARD:
        ++g_region_removed_count;
        if (mark_dirty)
            g_view_dirty = 1;
        unlink();
        free_item(r->kind, item);
        return true;
    default:
        return false;
    }
}

namespace {

void process_items(REGION* r, const ELEMENT_VISITOR& item_visitor) {
    const EL_PLACE place = EL_PLACE::of_region(r);
    // The list head serves as the node before the first item, so unlinking that item needs no
    // special case.
    ITEM_LINK* link = &r->items;
    for (ITEM_LINK* item = r->items.next; item;) {
        // Saved before the visitor runs, because applying the answer may free the item or link it
        // into another list.
        ITEM_LINK* next = item->next;
        set_engine_cursor(place, r, item);
        ACT_V answer = item_visitor();
        if (answer == ACT_ABORT)
            throw USER_CANCEL_EXCEPTION();
        if (!apply_item_answer(answer, r, link, item, next, true))
            return;
        item = next;
    }
}

// Steps 1 to 6 for the group in g_current_block; leaves the next group there.
void process_group(const ELEMENT_VISITOR& region_visitor, const ELEMENT_VISITOR& item_visitor) {
    REGION* r = g_current_block;
    poll_walk_abort();
    // Step-and-repeat blocks and invisible groups are not offered to the visitors, yet they still
    // reach finish_current_region, which is what moves the walk on.
    bool skip = r->kind == KIND_SR || !r->is_visible();
    if (!skip && region_visitor) {
        ACT_V answer = region_visitor();
        if (answer != ACT_KEEP)
            skip = true;
        switch (answer) {
        case ACT_MOVE:
            if (r->kind == KIND_TEXT) {
                // One record of the whole text stands for the explosion; recording is then paused
                // so that its strokes are not recorded one by one.
                undo_record_region(r, 1);
                {
                    // Restores the recording after the explosion, also when an exception passes.
                    const UndoRecordingPause pause;
                    g_current_text_block = r->text_block();
                    // The nested walk sets the hint to null and then to groups of the text's own
                    // list, so the outer list's hint is kept aside.
                    REGION* hint = g_unlink_hint;
                    process_region_list(r->text_block(), region_visitor, item_visitor);
                    g_unlink_hint = hint;
                    g_current_text_block = nullptr;
                    // The nested walk runs g_current_block to the end of the text's list; without
                    // this line finish_current_region would have no group to finish and the outer
                    // walk would stop.
                    g_current_block = r;
                    text_block_teardown(r);
                }
            }
            break;
        case ACT_DELETE:
            undo_record_region(r, 1);
            text_block_teardown(r);
            break;
        case ACT_DISCARD:
            text_block_teardown(r);
            break;
        case ACT_ABORT:
            throw USER_CANCEL_EXCEPTION();
        default:
            break;
        }
    }
    if (!skip && item_visitor && r->is_leaf()) {
        try {
            process_items(r, item_visitor);
        } catch (...) {
            // The items already moved or deleted leave the group's counts and box behind.
            finish_current_region();
            throw;
        }
    }
    finish_current_region();
}

} // namespace

// Walks one list without setting the source and target tables, so a text explosion keeps those of
// the walk around it. The holder must not be null.
void process_region_list(LIST_HOLDER* holder, const ELEMENT_VISITOR& region_visitor,
                         const ELEMENT_VISITOR& item_visitor) {
    g_region_removed_count = 0;
    g_current_block = holder->first;
    g_unlink_hint = nullptr;
    while (g_current_block && g_last_error_code == 0)
        process_group(region_visitor, item_visitor);
}

void process_table(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                   const ELEMENT_VISITOR& region_visitor, const ELEMENT_VISITOR& item_visitor) {
    if (!table.is_shown())
        return;
    g_source_table = static_cast<uint8_t>(table.id);
    // Table 0 moves into table 2 and table 1 into table 3.
    g_target_table = static_cast<uint8_t>(table.id + 2);
    if (g_last_error_code != 0)
        return;
    for (int l = 0; set.next(l) && l <= table.highest_layer;) {
        LAYER_DATA& layer = table.layers[l];
        if (!layer.is_shown())
            continue;
        for (SUBLAYER* s = layer.head; s;) {
            SUBLAYER* next = s->next; // s goes when its last group does
            g_region_removed_count = 0;
            g_current_block = s->first;
            g_unlink_hint = nullptr;
            while (g_current_block && g_last_error_code == 0)
                process_group(region_visitor, item_visitor);
            s = next;
        }
        if (g_last_error_code != 0)
            return;
    }
}

void process_selected_table(const ELEMENT_VISITOR& region_visitor,
                            const ELEMENT_VISITOR& item_visitor) {
    struct RESET {
        RESET() { reset_engine_cursors(); }
        ~RESET() { reset_engine_cursors(); }
    } reset;
    process_table(ELEMENT_TABLES[1],
                  LAYER_CHOOSER_BASE::range_of(1, ELEMENT_TABLES[1].highest_layer), region_visitor,
                  item_visitor);
}

bool run_element_operation(const ELEMENT_VISITOR& region_visitor,
                           const ELEMENT_VISITOR& item_visitor) {
    MESSAGE_SCOPE scope;
    g_op_count = 0;
    // A leftover error code would make process_table return before visiting anything.
    g_last_error_code = 0;
    // An exception leaves the moved elements in table 3 and the deleted ones deleted: the
    // command's guard commits what the operation had produced (a user abort commits).
    ELEMENT_VISITOR rv = region_visitor, iv = item_visitor;
    process_selected_table(rv, iv);
    return g_last_error_code == 0;
}

namespace {

bool walk_tables(int table, int last_table, const LAYER_CHOOSER_BASE& set,
                 const ELEMENT_VISITOR& region_visitor, const ELEMENT_VISITOR& item_visitor,
                 bool record_returned) {
    MESSAGE_SCOPE scope;
    g_element_value.reset();
    g_op_count = 0;
    g_last_error_code = 0;
    bool caught = false;
    try {
        for (int t = table; t <= last_table; ++t)
            process_table(ELEMENT_TABLES[t], set, region_visitor, item_visitor);
    } catch (const KRV_EXC_BASE& e) {
        caught = true;
        report_caught_exception(e);
    } catch (CException* e) {
        caught = true;
        report_mfc_exception(e);
    } catch (const std::exception& e) {
        caught = true;
        report_std_exception(e);
    }
    reset_engine_cursors();
    // With record_returned the moved elements go back through move_pending_tables, and
    // return_pending_elements is the fallback when that answers with a negative number.
    if (caught || g_last_error_code != 0) {
        // Elements moved so far go back to the tables they came from instead of being dropped
        // with the pending tables: nothing the user had is lost.
        if (!record_returned || move_pending_tables(0, 1, true, false) < 0)
            return_pending_elements();
        return false;
    }
    return true;
}

} // namespace

// From table 0 this walks tables 0 and 1, whose moved elements go to 2 and 3.
bool process_two_tables_guarded(int table, const LAYER_CHOOSER_BASE& set,
                                const ELEMENT_VISITOR& region_visitor,
                                const ELEMENT_VISITOR& item_visitor) {
    return walk_tables(table, table + 1, set, region_visitor, item_visitor, false);
}

bool process_two_tables_for_rollback(int table, const LAYER_CHOOSER_BASE& set,
                                     const ELEMENT_VISITOR& region_visitor,
                                     const ELEMENT_VISITOR& item_visitor) {
    return walk_tables(table, table + 1, set, region_visitor, item_visitor, true);
}

bool process_selected_for_rollback(const LAYER_CHOOSER_BASE& set,
                                   const ELEMENT_VISITOR& region_visitor,
                                   const ELEMENT_VISITOR& item_visitor) {
    return walk_tables(1, 1, set, region_visitor, item_visitor, true);
}

// Returns the commit's count, or -1 on failure, while the message shows g_op_count, the removals
// counted by the walk. On failure the moved elements go back and no count is reported; the view is
// redrawn either way.
int finish_operation(bool success, const char* noun, const char* verb, bool renumber) {
    int n = -1;
    if (success) {
        n = commit_pending(true, renumber);
        report_operation_count(g_op_count, noun, verb);
    } else {
        return_pending_elements();
    }
    g_db_services.redraw_view();
    return n;
}

int commit_and_report(int change_kind, bool swap, bool show) {
    int n = commit_pending_swapped(swap, true, false);
    // After an error the caller gets -1 and no status text is shown.
    if (g_last_error_code != 0)
        return -1;
    if (show)
        show_status_text(g_db_services.selection_change_text(change_kind, n));
    return n;
}

OPERATION_SCOPE::OPERATION_SCOPE() {
    g_op_count = 0;
    g_last_error_code = 0;
    g_element_value.reset();
}

// The visitor and filter of one command must not reach the next. g_op_count is left standing, so
// it can still be read after the scope ends.
OPERATION_SCOPE::~OPERATION_SCOPE() {
    g_element_filter = accept_all_layers;
    g_op_visitor = nullptr;
    g_element_value.reset();
    g_current_block = nullptr;
}

void ELEMENT_TABLE::process(const LAYER_CHOOSER_BASE& set, const ELEMENT_VISITOR& region_visitor,
                            const ELEMENT_VISITOR& item_visitor) {
    process_table(*this, set, region_visitor, item_visitor);
}
