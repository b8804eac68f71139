#pragma once
// The order of the element tables around an undo step: the first record of a sublayer in an open
// step takes a picture of that sublayer in tables 0 and 1 (its groups in list order, each with
// its table, kind, slot and items in list order, blocks as themselves); each before image links
// the live element to its saved copy. Taking the step back puts the picture's order back: every
// group in its place, every item in its place in its group, so that a job saved after the undo is
// the job saved before the step, byte for byte, when the step changed selected elements only
// (the elements Undo restores come back selected, so restored elements that were not selected
// stay in the selected table, in the picture's order). Elements the picture does not know
// (and elements an equal twin took the place of) keep the order the undo gave them, after the
// others. The picture holds pointers only as keys; it never reads an element it did not find
// live. Putting the order back relinks the live groups: a group that outlives the step stays the
// same object (a pointer to it held across the undo and a deselection stays good); groups are
// made only where the picture splits what one live group holds, and freed only when left empty.
// User-interface thread only.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

struct ITEM_LINK;
struct REGION;
struct UNDO_NODE;

struct UNDO_ORDER_GROUP {
    int8_t table = 0;
    uint8_t kind = 0;
    int32_t slot = 0;
    const REGION* block = nullptr;       // a step-and-repeat or text block: the block itself
    const REGION* group = nullptr;       // a plain group: itself (a key only, never read)
    std::vector<const ITEM_LINK*> items; // a plain group: its items in list order
};

struct UNDO_ORDER {
    // {layer, sublayer number} -> its groups, table 0's first.
    std::map<std::pair<int, int>, std::vector<UNDO_ORDER_GROUP>> sublayers;
    // A live element (item or block) -> the copy a before image saved of it.
    std::unordered_map<const void*, const void*> saved;
};

// The order kept for an undo step (made on first use), the one of a step if any, and forgetting
// it when the step goes (undo_remove_node, clear_undo).
UNDO_ORDER& undo_order_of(const UNDO_NODE* node);
const UNDO_ORDER* find_undo_order(const UNDO_NODE* node);
void forget_undo_order(const UNDO_NODE* node);
void forget_all_undo_orders();

// Takes the picture of {layer, number} unless the order already has it. Where the layer has
// nothing unselected, its selected groups are pictured a second time as its unselected order:
// what a deselection at that moment would have made of them.
void undo_order_take(UNDO_ORDER& order, int layer, int number);
// The element `live` was saved as `copy` (the first saving wins).
void undo_order_saved(UNDO_ORDER& order, const void* live, const void* copy);
// After the undo committed its elements: every pictured sublayer gets its order back.
void undo_order_restore(const UNDO_ORDER& order);

// The places of the step just taken back are kept (its order moves out of the step's keeping):
// the elements the undo gave back wait selected, and when they are deselected
// (undo_order_settle) each goes back to its place among the unselected elements of its group, so
// that the job saved after Undo and a deselection is the job saved before the step. The kept
// places hold until the next step records, the next undo or clear_undo; each sublayer is settled
// once.
void undo_order_keep_homes(const UNDO_NODE* node);
// After elements of `layer` (0: of every layer) moved from the selected table to the unselected
// one: its kept sublayers are put in the order of the picture (unselected groups only).
void undo_order_settle(int layer);
