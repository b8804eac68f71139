#pragma once
// The undo record of a D-code slot change: a pad, trace or arc group that a command moves from
// one D code to another, either whole (the group keeps its place and takes the new slot) or
// joined to the first group of the new D code in its sublayer (its items go in front of that
// group's items and the group goes). A command that moves thousands of groups would otherwise
// save every group twice, as a before and an after image; this record keeps per group its place
// (table, layer, sublayer, index in the sublayer's list), both D-code numbers and a 64-bit
// fingerprint of each moved item.
//
// Taking the step back runs the moves back, newest first, after the D-code table is restored
// and before the step's element images: the joined group gives back its first items, the whole
// group its old slot, and each group given back takes its old place in its sublayer. When the
// items are not found where the step left them (the selection moved some to the other table or
// reordered a group since), they are found by their fingerprints in both tables instead. The
// records live beside the undo node, as the element order does, and go with it.
//
// A step that also saves element images must not save a moved group after its move.
// User-interface thread only.

#include <cstdint>

struct ITEM_LINK;
struct REGION;
struct UNDO_NODE;

// A walk over the sublayers begins: the indexes of the moves recorded next count in the lists as
// this walk finds them.
void undo_begin_slot_move_walk();

// Records, in the open step, that `r` (kinds 0 to 2, top level, in table `table`, at `index` in
// its sublayer's list) moves from D code `from_number` to `to_number`; `joins` when its items will
// go in front of the first group of that kind and the new slot, false when the group itself takes
// the new slot. Call it before the move. Nothing is recorded when the step does not record.
void undo_record_slot_move(const REGION* r, int table, int index, int from_number, int to_number,
                           bool joins);

// Takes a step's moves back (after the step's D codes are restored); answers the number of
// elements given back to their D codes.
int undo_slot_moves_back(const UNDO_NODE* node);
// Drops the records of a step (its node goes) or of every step.
void forget_undo_slot_moves(const UNDO_NODE* node);
void forget_all_undo_slot_moves();

// A fingerprint of an item of kinds 0 to 2: its geometry, net word and properties.
uint64_t undo_item_fingerprint(int kind, const ITEM_LINK* item);
