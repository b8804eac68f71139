#pragma once
// A layer as area: the sublayers of one layer turned into a POLARITY_STACK (consecutive sublayers
// of one polarity gathered into one polygon set, each change of polarity a new layer of the
// stack), and the stack merged into one chain of groups: paint layers added and scratch layers
// cut out from the bottom up. Step-and-repeat copies are expanded; text blocks are entered.
//
// The polygon set being filled is the current polygon set; its layer word holds the number of
// the sublayer that started the current run (0 while none has started). A sublayer's polarity is
// its number's parity, inverted when the layer's Scratch bit is set (as drawn). Progress texts:
// the detail "1" at the start of a build; "Merging" as the prefix of a merge. User-interface
// thread only; a user abort throws USER_CANCEL_EXCEPTION out of the merge (the stack then still
// owns its groups), a stopped build clears the stack's ok flag.

#include "database/region_visitors.h"
#include "polysets/POLARITY_STACK.h"

struct LAYER_DATA;
struct SUBLAYER;

// Continues or ends the current polarity run with this sublayer (see above): false for a scratch
// sublayer before any run (nothing below to cut); otherwise the set is (again) current, a change
// of polarity having first appended the finished set to the stack.
bool polarity_switch(POLARITY_STACK& stack, GRP_QT& set, const SUBLAYER& sublayer);
// Fills the stack from a layer record: every element outline of its sublayers in order (visible
// groups only when asked; text blocks entered when into_text). The stack is large when the layer
// has more than 3 sublayers; a large stack's box is the layer's extent and its total the layer's
// element count. With clip, only the groups and elements whose box touches the job frame add
// their outlines, and a large stack's box is cut to the frame. True unless the walk was stopped.
bool build_layer_polarity_stack(POLARITY_STACK& stack, LAYER_DATA& layer, bool visible_only,
                                bool clip, bool into_text);
// The same polarity runs with the guarded per-kind operations: each sublayer is processed with
// outline actions for the kinds whose bit is set in kind_mask (1 pads, 2 traces, 4 arcs,
// 8 polygons, 16 routing paths), inside the selection frame when `frame` is set, groups without
// area left out. A scratch sublayer before any paint is skipped, or, with bit 1 (value 2) of
// poly_op_mode, its elements are deleted with undo records (kinds 0 to 4; the caller commits).
// Progress prefix "Generating element outlines in layer %s: ". A layer that is not shown gives
// the empty stack. False (ok cleared) when a processing stopped.
bool outline_layer_with_actions(POLARITY_STACK& stack, LAYER_DATA& layer, uint32_t kind_mask,
                                bool frame);
// The same polarity runs, each sublayer walked with inspect_regions: the inspector answers for
// every group (blocks entered as it says); every element of a leaf group it does not skip that
// covers area adds its outline, moved by the copy offset of the walk. The stack is never large.
bool build_layer_polarity_stack_inspected(POLARITY_STACK& stack, LAYER_DATA& layer,
                                          const REGION_INSPECTOR& inspector);
// The stack of a layer's unselected elements (table 0), without a visibility test, text blocks
// entered; a fresh operation state before and after.
bool layer_polarity_stack(POLARITY_STACK& stack, int layer);
// The stack of all of a layer's elements: the unselected ones (as layer_polarity_stack), then
// the selected ones (table 1) as runs above them. The checks use it, so that selecting the
// elements of a layer does not hide them from a check.
bool layer_polarity_stack_all(POLARITY_STACK& stack, int layer);
// The stack merged (paint added, scratch cut, bottom to top) into one chain of groups.
lPOLYGROUP_CHAIN merge_polarity_stack(POLARITY_STACK& stack);
