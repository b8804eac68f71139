#pragma once
// The narrowest place inside a polygon group: the least distance between its outline and its
// holes, between two holes, across the outside of a hole (a notch of the hole's ring) and the
// outline's own width (polyops/polygon_width.h). Distances are unsigned database units,
// NO_DISTANCE (0xFFFFFFFF) when nothing was found; the pair of points that realises the answer is
// left in g_closest_pair (geometry/distance.h).
//
// Also known as narrowest_place and minimum_width (group_narrowest) where neighbouring code
// calls it by those names. Process-wide state as polyops/polygon_width.h; the coordinate
// transform is saved and restored. User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <functional>

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;
struct GRP_QT_NODE;
struct pkPOLY_PG;

// The group's narrowest place. With use_set_search the outline-to-hole and hole-to-hole gaps
// come from one polygon set's smallest_gap; without it each hole is measured against the
// outline alone.
uint32_t group_narrowest(const lPOLYGROUP& group, bool use_set_search);
// The same for a caller that only wants an answer below `limit`: where the group's narrowest
// place is not below it, the answer is some value not below it either (the pair then belongs to
// that value), found sooner: the outline's width is sought below the limit only.
uint32_t group_narrowest(const lPOLYGROUP& group, bool use_set_search, uint32_t limit);

// The pair of the smallest group_narrowest over the chain's groups (the first group wins a tie);
// an all-zero segment when the chain is empty or nothing was found.
END_PTS chain_narrowest(const lPOLYGROUP_CHAIN& chain, bool use_set_search);

// Calls f on the outline index of each entry listed in the node, in list order, then on the
// node's children from the fourth to the first, each with its own copy of f; true as soon as f
// answers true. False for a null node. An empty f throws std::bad_function_call.
bool any_polygon_in_tree(const GRP_QT_NODE* node, std::function<bool(const pkPOLY_PG&)> f);
