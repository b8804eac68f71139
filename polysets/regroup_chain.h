#pragma once
// The union of a chain of polygon groups: regroup_chain replaces groups whose areas overlap by
// one group (outline and holes) covering their union, so that no two groups of the chain share
// area. The groups are indexed copies (pkPOLY) swept along the axis on which their boxes overlap
// less; a group is compared only with those whose box starts before its own box ends. Pairs
// that are apart, or of which one lies inside the other's hole-free outline, are settled here;
// every other overlapping pair goes to the Boolean engine (merge_indexed_groups,
// polysets/boolean_engine.h), which throws while the engine is not built.
//
// Results: outlines counter-clockwise, holes clockwise. The order of the result comes from the
// sort (ties keep the chain's order), so it is the same from run to run. User-interface thread
// only; the chain keeps its groups when an error is thrown before the result is written back.

#include "polysets/pkPOLY_QT.h"

#include <cstdint>

class lPOLYGROUP_CHAIN;

// Empty groups removed, the chain oriented (holes clockwise), overlapping groups united. The
// strip partition of large inputs gives the same groups as the sweep, which serves every call.
void regroup_chain(lPOLYGROUP_CHAIN& chain, bool allow_strips);
// regroup_chain(chain, true) inside a POLY_OP_SCOPE.
void regroup_chain_scoped(lPOLYGROUP_CHAIN& chain);
// Sweeps the list: every entry is merged with all entries it shares area with.
void merge_sorted_groups(PKPOLY_LIST& list);
// Merges e with every entry of the (sorted) list that starts before `end` on the axis (0 x,
// 1 y) and shares area with it, repeating until nothing merges; the merged entry, or null when
// nothing of it is left.
std::unique_ptr<pkPOLY> merge_into(PKPOLY_LIST& list, std::unique_ptr<pkPOLY> e, int32_t end,
                                   int axis);
// The sweep orders: by the outline box's x1, y1 ascending, then x2, y2 descending (and the same
// with the axes exchanged). Negative, 0 or positive.
int compare_boxes_x(const pkPOLY& a, const pkPOLY& b);
int compare_boxes_y(const pkPOLY& a, const pkPOLY& b);
// Stable sort of the list by the comparator (equal entries keep their order).
void sort_group_list(PKPOLY_LIST& list, int (*compare)(const pkPOLY&, const pkPOLY&));
// Every entry's group, in list order, pushed at the chain's head; the list ends empty.
void move_groups_to_chain(PKPOLY_LIST& list, lPOLYGROUP_CHAIN& chain);
// The union of two indexed groups: 0 when they share no area, 1 when `a` holds the union (b is
// left empty), 2 when `b` does (a is left empty). Apart and hole-free covering pairs are
// answered here; other pairs go to the Boolean engine.
int merge_pair(pkPOLY& a, pkPOLY& b);
