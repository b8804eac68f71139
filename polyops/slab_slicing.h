#pragma once
// Slicing polygon groups into horizontal slabs for the union of large polygon sets: a group
// that reaches over more than one slab of a SLAB_PLAN is cut along the slab lines into pieces
// that each lie within one slab widened by 5 units on either side, so that neighbouring pieces
// overlap by 10 units and their union is the group again. A band's pieces are traced: the
// stretches of material on its two lines are paired from the boundary's crossings, and each
// piece walks from a stretch into the band along the group's boundary to the next stretch, until
// it closes. So arcs stay arcs, the boundary between the lines is the group's own, holes inside
// a band stay holes of its pieces and holes crossed by a band line become part of the pieces'
// boundaries. Thin pieces are real area of the group and are kept, and nothing is cleaned away:
// the union must not depend on where the lines fall. A group whose rings cross or overlap one
// another at a band line (the crossings do not pair into stretches) is cut there by the Boolean
// engine's intersection with the band instead.
//
// No process-wide state of its own; the engine's edge intersection keeps some, so user-interface
// thread only. Failures: as the engine's (std::runtime_error, std::bad_alloc), and the internal
// error (KRV_EXCEPTION) for a line crossed an odd number of times; the group passed in is only
// read.

#include "polyops/SLAB_PLAN.h"

#include <cstdint>

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;
class pkPOLY;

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
// The pieces of the indexed group (indexed with holes clockwise first when it is not) that lie
// in the band, each a group (tag -64) with its holes, pushed at the head of out.
void cut_band(pkPOLY& group, SLAB_BAND band, lPOLYGROUP_CHAIN& out);
// The traced walk of cut_band alone: false, out untouched, for a group whose crossings with the
// band lines do not pair into stretches of material or whose hole lies in no traced piece.
bool trace_band_pieces(pkPOLY& group, SLAB_BAND band, lPOLYGROUP_CHAIN& out);

// Fills the polygon sets' hooks for the strip union of large chains (the slab plan of the
// chain's outlines without the flag, and the slicing above) and for the self-clean of a group
// by its outline count. Called by install_boolean_engine.
void install_slab_slicing();
