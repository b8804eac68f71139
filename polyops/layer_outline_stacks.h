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

#include "polysets/POLARITY_STACK.h"

struct LAYER_DATA;
struct SUBLAYER;

// Continues or ends the current polarity run with this sublayer (see above): false for a scratch
// sublayer before any run (nothing below to cut); otherwise the set is (again) current, a change
// of polarity having first appended the finished set to the stack.
bool polarity_switch(POLARITY_STACK& stack, GRP_QT& set, const SUBLAYER& sublayer);
// Fills the stack from a layer record: every element outline of its sublayers in order (visible
// groups only when asked; text blocks entered when into_text). The stack is large when the layer
// has more than 3 sublayers. True unless the walk was stopped.
bool build_layer_polarity_stack(POLARITY_STACK& stack, LAYER_DATA& layer, bool visible_only,
                                bool into_text);
// The stack of a layer's unselected elements (table 0), without a visibility test, text blocks
// entered; a fresh operation state before and after.
bool layer_polarity_stack(POLARITY_STACK& stack, int layer);
// The stack merged (paint added, scratch cut, bottom to top) into one chain of groups.
lPOLYGROUP_CHAIN merge_polarity_stack(POLARITY_STACK& stack);
