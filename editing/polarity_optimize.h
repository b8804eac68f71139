#pragma once
// Fewer polarity switches in the selection (Edit > Edit Selection > Paint And Scratch > Optimize)
// and the selection raised above the rest of its layers (Raise To Top).
//
// Optimize renumbers the selected elements of each shown layer into as few polarity parts as
// the picture allows: walking the parts upward, an element sinks below the parts of the other
// polarity that its outline does not touch (POLARITY_LEVELS). Then scratch elements that clear
// no paint are deleted, and a scratch polygon without holes that lies inside a single paint
// polygon element, and touches no other paint below it, becomes a hole of that polygon. Each
// hole cut is tried before anything is deleted: a cut that would split the paint polygon
// leaves both elements as they were. The paint polygon keeps its custom properties.
//
// A layer whose unselected table holds elements as well is left alone (the unselected parts
// would otherwise change places with selected ones of the other polarity and change the
// picture); the status line names it. Step-and-repeat blocks and text blocks keep their parts.
//
// The caller brackets the run with the edit (one undo step): moved and deleted elements are
// recorded for undo, so Undo brings back exactly the elements and parts there were.
// User-interface thread only.

// Switches between neighbouring selected parts, added up over the shown layers of the selected
// table from the highest down; each layer counts up to `limit` (negative: no limit) and the walk
// stops when one layer alone reaches it.
int count_selected_switches(int limit = -1);

struct POLARITY_OPTIMIZE_RESULT {
    int switches_before = 0;
    int switches_after = 0;
    int changed = 0;         // elements renumbered, deleted or merged into holes
    int skipped_layers = 0;  // layers left alone because they hold unselected elements
    int first_skipped = 0;   // the first of them
};

// Optimize over the selection: the number of switches eliminated; when none, the number of
// elements changed; 0 when already at the optimum; -1 when the user stopped at the warning
// about step-and-repeat blocks in the selection (the blocks keep their parts). Reports its
// result in the status line ("%d polarity switches eliminated", "%d elements deleted/merged"
// or "Already at optimum").
int optimize_polarity(POLARITY_OPTIMIZE_RESULT* result = nullptr);

// Some shown layer's top selected part lies below its top unselected part.
bool can_raise_selection();
// Raise To Top: in every layer with unselected parts, the selected parts are renumbered upward
// from the top unselected part number, keeping their polarity order. Returns the number of
// layers changed; shows "Done".
int raise_selection_to_top();

// The layer bar's Optimize: every element of the layer selected, Optimize, the selection given
// back to the unselected table, then neighbouring parts of equal polarity merged into one.
// Opens no undo step of its own (the caller's edit bracket holds the step).
int optimize_layer_polarity(int layer);
// Neighbouring parts of the layer's unselected table with equal polarity become one part
// (recorded for undo); the number of parts renumbered.
int merge_equal_neighbour_parts(int layer);
