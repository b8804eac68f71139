#pragma once
// Selection is membership of table 1: selecting moves elements between tables 0 and 1, and
// finishing an operation commits the pending tables 2 and 3 into them. All moves relink groups
// and items; nothing is copied. Counts returned are element counts (step-and-repeat copies
// included). Memory exhaustion during a move of several layers is reported and gives -1.

#include "database/LAYER_CHOOSER_BASE.h"

#include <cstdint>

// When set, operation results are committed unselected; else as the new selection.
extern int32_t g_results_unselected;

int select_all(bool select);
int deselect_all();
int select_layers(const LAYER_CHOOSER_BASE& set, bool report);
int deselect_layer(int layer);
int delete_selected_on_visible_layers();
// Swaps the selection of the displayed groups of every active layer: displayed unselected
// groups become selected and displayed selected ones unselected; groups not displayed keep their
// state. Returns the number of elements that changed hands.
int invert_displayed_selection();

int move_layers(const LAYER_CHOOSER_BASE& set, int destination, int source, bool record_undo,
                bool by_polarity);
int move_table(int destination, int source, bool record_undo, bool by_polarity);

// Moves table 2 into `to2` and table 3 into `to3`; with renumber the pending sublayers continue
// the numbering of the layer's existing sublayers so that paint and scratch keep alternating.
int move_pending_tables(int to2, int to3, bool record_undo, bool renumber);
int commit_pending_plain();
int commit_pending_to(bool select, bool record_undo, bool renumber);
int commit_pending(bool mark_changed, bool renumber);
int commit_results(bool renumber);
int commit_pending_swapped(bool select, bool record_undo, bool renumber);
int commit_pending_redraw(bool select, bool record_undo, bool renumber);
int commit_pending_selected(bool select);
// After a failure: pending unselected back into table 0, pending selected into table 1,
// without undo and without renumbering, so that no moved element is lost.
int return_pending_elements();

// Empties the job; the registered clear hooks run afterwards in registration order.
void clear_database(bool quiet, bool keep_layer_settings);
void register_clear_hook(void (*hook)());

// Fills the foundation's hooks into the element database (commit and clearing of the pending
// tables, memory failures, the polygon dump); done at start-up, and again by tests that reset
// the hooks.
void install_database_hooks();
