#pragma once
// Group chain repair: chains of polygon groups whose outlines loop over themselves, whose
// holes poke out of their outlines or overlap each other, replaced by groups of simple polygons
// that cover the same area. A group that does not cross itself is kept (optionally cleaned);
// one that does is untangled: its outline is split at its crossings into simple loops (even-odd
// by containment), its holes likewise, and the holes' union is subtracted from the outline's.
// Results: outlines counter-clockwise, holes clockwise; the order of the groups is not kept.
//
// Every entry works on copies and writes the chain back only when the whole repair is done: an
// exception (KRV_EXCEPTION for a malformed vertex array, std::runtime_error from the Boolean
// engine, std::bad_alloc) leaves the caller's chain as it was. User-interface thread only (the
// polygon-operation state is process-wide).

#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <list>
#include <optional>

class lPOLY;

// False, the chain untouched, when no group crosses itself; otherwise the chain is repaired
// (each group first rebuilt by clean_up_group when split_first is 0) and true.
bool repair_group_chain(lPOLYGROUP_CHAIN& chain, uint32_t tolerance, uint8_t split_first);
// Every group passed through repair_group; replacements and kept groups end in the chain.
void repair_groups(lPOLYGROUP_CHAIN& chain, uint8_t clean, uint8_t crossing_flag,
                   uint8_t split_first, uint32_t tolerance);
// The replacement of one group, or nothing when the group stays (it may have been oriented and
// cleaned in place).
std::optional<lPOLYGROUP_CHAIN> repair_group(lPOLYGROUP& group, uint8_t clean,
                                             uint8_t crossing_flag, uint8_t split_first,
                                             uint32_t tolerance);
// The groups of simple polygons covering the group (outline loops minus hole loops).
lPOLYGROUP_CHAIN untangle_group(const lPOLYGROUP& group, uint8_t split_first, uint32_t tolerance);
// Replaces the content of a one-group chain (outline only) by the groups of simple polygons.
void untangle_outline(lPOLYGROUP_CHAIN& chain, uint8_t split_first, uint32_t tolerance);
// The outline's box is not a valid rectangle (coordinates beyond 1,000,000,000), or the
// outline is a two-vertex sliver.
bool is_invalid_group(const lPOLYGROUP& group);
// Every polygon of the list, first to last, the outline of a new group pushed at the front of
// the chain; the list is emptied.
void groups_from_poly_list(lPOLYGROUP_CHAIN& chain, std::list<lPOLY>& list);
// Every group whose polygons cross is replaced by untangle_group (split_first 0) when that
// gives groups; the others are kept.
void untangle_group_chain(lPOLYGROUP_CHAIN& chain, uint32_t tolerance);
// untangle_group with split_first 0.
lPOLYGROUP_CHAIN untangle(const lPOLYGROUP& group, uint32_t tolerance);
// When some group crosses itself, every group passed through repair_groups (cleaning on,
// tolerance 10) and true; else false, the chain untouched.
bool make_valid(lPOLYGROUP_CHAIN& chain);
