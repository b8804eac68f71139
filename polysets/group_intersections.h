#pragma once
// Pairwise intersection of polygon groups and the layering of nested groups, both driven by a
// polygon set (GRP_QT) whose tree finds each group's candidate partners.
//
// The intersection of one pair settles apart pairs and a group inside the other's hole-free
// outline here and hands real overlaps to the Boolean engine (intersect_indexed_groups), which
// throws while the engine is not installed. Every driver works on copies and replaces the caller's chain
// only when it has finished, so an error leaves the caller's groups as they were. The drivers
// make their set current and restore the previous set and probe afterwards (also on errors).
// User-interface thread only.

#include <cstdint>
#include <list>

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;
class pkPOLY;

// The area x and y share, as groups pushed at the head of `out` (both indexed on demand).
void intersect_pair(pkPOLY& x, pkPOLY& y, lPOLYGROUP_CHAIN& out);
// The chain becomes the intersections of every unordered pair of its groups whose boxes meet
// (each pair once; a group that overlaps nothing contributes nothing).
void intersect_overlapping_pairs(lPOLYGROUP_CHAIN& chain);
// a becomes the intersections of every group of b with every group of a it overlaps.
void intersect_chain_with_chain(lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b);
// As intersect_overlapping_pairs, over an indexed list and a box tree (fewer than two
// non-empty groups: the chain is only cleared of empty groups).
void intersect_groups_of_chain(lPOLYGROUP_CHAIN& chain);

// Peels copies of the groups into layers from the outside in: first the groups no other group
// covers, then those they covered, and so on; the callback receives each layer (the pass owns
// the groups; they are freed after the callback). A layer in which nothing is left uncovered
// (coincident groups cover each other) takes the first pending group, so the pass always ends.
using NESTED_LAYER_CALLBACK = void (*)(std::list<lPOLYGROUP*>& layer, void* context);
void layer_nested_groups(const std::list<lPOLYGROUP*>& groups, NESTED_LAYER_CALLBACK callback,
                         void* context);
