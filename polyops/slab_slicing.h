#pragma once
// Slicing polygon groups into horizontal slabs for the union of large polygon sets: a group
// that reaches over more than one slab of a SLAB_PLAN is cut along the slab lines into pieces
// that each lie within one slab widened by 5 units on either side, so that neighbouring pieces
// overlap by 10 units and their union is the group again. The pieces are the group's
// intersections with the bands (the Boolean engine of polyops/set_operations.h), so arcs stay
// arcs, holes inside a band stay holes of its pieces and holes crossed by a band line become
// part of the pieces' boundaries. Thin pieces are real area of the group and are kept.
//
// No process-wide state of its own; the engine's edge intersection keeps some, so user-interface
// thread only. Failures: as the engine's (std::runtime_error, std::bad_alloc); the group passed
// in is only read.

#include "polyops/SLAB_PLAN.h"

#include <cstdint>

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

// The band of the slab starting at line L: [L - 5, L + slab height + 5].
struct SLAB_BAND {
    int32_t lo = 0;
    int32_t hi = 0;
};

SLAB_BAND slab_band(const SLAB_PLAN& plan, int64_t line);

// The pieces of the group, each a group with its holes (tag -64), pushed at the head of out.
// True with out empty: the group fits one band (also when it starts within 5 units below a
// slab line and fits the band above it) and stays as it is; true with pieces: they replace it;
// false: cutting left nothing (a group without area).
bool slice_group_into_slabs(const SLAB_PLAN& plan, const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out);
// The pieces of the group that lie in the band, pushed at the head of out.
void cut_band(const lPOLYGROUP& group, SLAB_BAND band, lPOLYGROUP_CHAIN& out);

// Fills the polygon sets' hooks for the strip union of large chains (the slab plan of the
// chain's outlines without the flag, and the slicing above) and for the self-clean of a group
// by its outline count. Called by install_boolean_engine.
void install_slab_slicing();
