#pragma once
// The Boolean operations of polygon groups: union, intersection and difference of two groups
// and the self-clean of a group whose rings cross, all on the one engine of
// polyops/SET_OPERATION.h (arcs kept as arcs; results with outlines counter-clockwise and holes
// clockwise behind them).
//
// `combine_groups` is the engine's plain form: the operands are only read. The indexed entries
// take `pkPOLY` operands, which they index first (pkPOLY::ensure_index, which orients a group
// that is not indexed yet); they change or free an operand only after the result is complete,
// so a failure leaves both as they were. Failures: std::runtime_error (the internal error of a
// walk that cannot continue, or of a hole no outline holds), KRV_EXCEPTION from the test hook,
// std::bad_alloc. User-interface thread only (the edge intersection keeps process-wide state).

#include "polyops/SET_OPERATION.h"

#include <cstddef>
#include <cstdint>
#include <list>

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;
class pkPOLY;

// The result of the mode as a new chain, null when empty. Each operand is a chain of groups
// (null: empty; b null for the self modes).
lPOLYGROUP* combine_groups(const lPOLYGROUP* a, const lPOLYGROUP* b, SET_MODE mode);

// The union: a itself when the two coincide within 3 units (b's group is then freed); null,
// both untouched, when the union is not one group (apart, or touching at a point only);
// otherwise a holding the union (its tag's polygon id kept, POLY_MARK on the outline when either
// operand's outline had it) and b's group freed.
pkPOLY* union_groups(pkPOLY* a, pkPOLY* b);
// a := a united with b when that is one group other than a; false, a unchanged, when the two
// are apart, touch at a point only, or a already holds b.
bool union_into(lPOLYGROUP& a, const lPOLYGROUP& b);
// The intersection of a and b linked in front of out (a copy of a when the two coincide within
// 5 units); the outlines get POLY_MARK when either operand's outline had it.
void intersect_groups(pkPOLY& a, lPOLYGROUP_CHAIN& out, pkPOLY& b);
// a minus b: 0 a is unchanged (no overlap), 1 nothing of a remains (a's group is freed), 3 the
// pieces are appended to out (owned by the list; each takes a's polygon id) and a is emptied.
int subtract_group(std::list<lPOLYGROUP*>& out, pkPOLY& a, pkPOLY& b);
// a minus the union of the cutters, which share no area (they may touch), in one run of the
// engine: results as subtract_group. The cutters are only read (their groups are linked to one
// another for the run and unlinked again).
int subtract_groups(std::list<lPOLYGROUP*>& out, pkPOLY& a, pkPOLY* const* cutters, size_t count);
// The simple groups that make up a self-crossing group, by the winding rule of
// clean_winding_inside, and by the outline count (inside where the winding count is not 0),
// linked in front of out.
void clean_group_winding(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out);
void clean_group_outline(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out);
// The regions the group's rings wind round counter-clockwise (winding count above 0): what
// offset rings keep (polyops/VORONOI_KIT.h).
void clean_group_positive(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out);

// Fills the polygon sets' hook table (polysets/boolean_engine.h) with the entries above: the
// union, the difference and the intersection of indexed groups, and with the strip partition,
// the slicing and the self-clean of polyops/slab_slicing.h. Called once at start-up, before
// any polygon-set operation; calling it again does no harm.
void install_boolean_engine();

// Names other modules use for the same operations.
inline int subtract_indexed(std::list<lPOLYGROUP*>& out, pkPOLY& a, pkPOLY& b) {
    return subtract_group(out, a, b);
}
inline bool unite_into_group(lPOLYGROUP& a, const lPOLYGROUP& b) {
    return union_into(a, b);
}
inline void intersect_group_with_region(pkPOLY& a, lPOLYGROUP_CHAIN& out, pkPOLY& b) {
    intersect_groups(a, out, b);
}
inline void intersect_group_pair(pkPOLY& a, lPOLYGROUP_CHAIN& out, pkPOLY& b) {
    intersect_groups(a, out, b);
}
