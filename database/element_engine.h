#pragma once
// The element operation engine: the one place where elements are changed while the tables are
// walked. An operation hands over a region visitor (asked once per group) and an item visitor
// (asked once per element); each answers with an ACT_V code, and the engine keeps, moves into
// the pending table, deletes (with or without undo record), skips, explodes text blocks or
// aborts. Moved elements collect in the pending tables (2, 3) until the caller commits or
// discards them. Step-and-repeat blocks are never touched by the engine.

#include "database/EL_PLACE.h"
#include "database/element_walks.h"

#include <functional>

enum ACT_V : int {
    ACT_KEEP = 0,
    ACT_SKIP = 1,    // rest of the group (per-kind actions: the whole operation)
    ACT_MOVE = 2,    // into the target table; group level: explode a text block
    ACT_DELETE = 3,  // record for undo, then delete
    ACT_DISCARD = 4, // delete without undo record
    ACT_SKIP2 = 5,   // as ACT_SKIP
    ACT_ABORT = 6,
};

using ELEMENT_VISITOR = std::function<ACT_V()>;

extern REGION* g_current_block;
extern int32_t g_region_removed_count;
extern int32_t g_op_count;

// The user-abort poll of the walks, once per group: throws USER_CANCEL_EXCEPTION when the user
// asked to stop, unless a WalkAbortPollPause lives.
void poll_walk_abort();
// While one lives the walks do not poll: work that must be done whole or not at all (a later
// poll outside it still sees the abort).
class WalkAbortPollPause {
public:
    WalkAbortPollPause();
    ~WalkAbortPollPause();
    WalkAbortPollPause(const WalkAbortPollPause&) = delete;
    WalkAbortPollPause& operator=(const WalkAbortPollPause&) = delete;
};

// Runs the visitors over the selected table (layers 1 to its highest); moved elements go to
// table 3. Exceptions pass after the cursors are reset; see the .cpp for what stays pending.
bool run_element_operation(const ELEMENT_VISITOR& region_visitor,
                           const ELEMENT_VISITOR& item_visitor);
void process_selected_table(const ELEMENT_VISITOR& region_visitor,
                            const ELEMENT_VISITOR& item_visitor);
// Runs on the table and the next one; catches and reports failures, and then clears the
// pending partners; false on failure.
bool process_two_tables_guarded(int table, const LAYER_CHOOSER_BASE& set,
                                const ELEMENT_VISITOR& region_visitor,
                                const ELEMENT_VISITOR& item_visitor);
// The same for a walk inside a step that is taken back on failure (ROLLBACK_STEP): the elements
// moved so far go back with undo records, so that taking the step back leaves each element once,
// as it was.
bool process_two_tables_for_rollback(int table, const LAYER_CHOOSER_BASE& set,
                                     const ELEMENT_VISITOR& region_visitor,
                                     const ELEMENT_VISITOR& item_visitor);
// The same over the selected table alone (moved elements go to pending table 3).
bool process_selected_for_rollback(const LAYER_CHOOSER_BASE& set,
                                   const ELEMENT_VISITOR& region_visitor,
                                   const ELEMENT_VISITOR& item_visitor);
void process_table(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                   const ELEMENT_VISITOR& region_visitor, const ELEMENT_VISITOR& item_visitor);
void process_region_list(LIST_HOLDER* holder, const ELEMENT_VISITOR& region_visitor,
                         const ELEMENT_VISITOR& item_visitor);
// The end-of-group step for walks that remove items themselves: adds the removed count to
// g_op_count, deletes an emptied group or torn-down text block, and returns the next group.
REGION* finish_region(REGION* region);
REGION* finish_current_region();
void reset_engine_cursors();
// Subtracts a text block's nested elements from the use counts and frees its payload.
void text_block_teardown(REGION* region);
// On success commits the pending tables and shows the count text; on failure clears them.
int finish_operation(bool success, const char* noun, const char* verb, bool renumber);
int commit_and_report(int change_kind, bool swap, bool show);
// Fills g_element_value's place, slot and kind for an item of a group and points the cursor at it.
void set_engine_cursor(const EL_PLACE& place, REGION* region, ITEM_LINK* item);
// Carries out an item-level answer: keep (the link moves on), move into g_target_table at the
// place in g_element_value, delete with or without undo record. `link` is the word before the
// item (found again when a visitor changed the list), `next` the item read before the visitor
// ran. False for any other answer (the caller stops).
bool apply_item_answer(ACT_V answer, REGION* region, ITEM_LINK*& link, ITEM_LINK* item,
                       ITEM_LINK* next, bool mark_dirty);
// Clears pending tables 2 and 3 without undo.
void clear_pending_tables();

// Sets the counters on entry; on exit resets the hooks, the region filter and the cursors.
class OPERATION_SCOPE {
public:
    OPERATION_SCOPE();
    ~OPERATION_SCOPE();
    OPERATION_SCOPE(const OPERATION_SCOPE&) = delete;
    OPERATION_SCOPE& operator=(const OPERATION_SCOPE&) = delete;
};
