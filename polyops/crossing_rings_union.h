#pragma once
// The union of a few rings that cross one another at a few clean places, walked along the
// rings themselves without a run of the Boolean engine: each ring is cut where another crosses
// it, the pieces outside every other ring are kept, and at each crossing the kept piece
// arriving on one ring goes on along the kept piece leaving on the other. Every vertex of the
// rings stays where it was; a crossing becomes the whole-unit point nearest its exact place.
//
// It answers only where that is plainly the union: every crossing of two rings' edges a single
// point at least CROSSING_RINGS_END_GAP units from both edges' ends and from every other
// crossing, the edges crossing at more than about six degrees, and any two edges of
// different rings that do not cross at least two units apart. Otherwise (touching or
// overlapping edges, a crossing at a vertex, a third ring's edge near a crossing, a union of
// several outlines with holes) it declines and leaves `out` as it was: the caller then runs the
// engine. Each ring must be simple (not checked: the offsets' grown holes are, but for a loop of
// a fraction of a square unit where rounding crossed a thin tip's sides; the rings' senses come
// from their signed areas) and marked counter-clockwise (one that is not is declined). Pure
// function of its arguments; any thread; std::bad_alloc reaches the caller.

#include "foundation/geometry_types.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <utility>
#include <vector>

constexpr double CROSSING_RINGS_END_GAP = 32;

// The union as groups (outline counter-clockwise, holes clockwise) appended to `out`, each
// crossing's whole-unit point with its exact place appended to `places`, and the ends of every
// edge cut at a crossing appended to `cut_ends` (the union's only vertices next to an edge that
// is not one of the rings' own); false when declined, with nothing appended.
bool union_of_crossing_rings(const std::vector<const lPOLY*>& rings, lPOLYGROUP_CHAIN& out,
                             std::vector<std::pair<lPOINT, dPOINT>>& places,
                             std::vector<lPOINT>& cut_ends);

// The same for areas with holes (each outline counter-clockwise and its holes clockwise, all
// marked so): a piece of any ring is kept where it lies in no other area, and each ring's
// crossings with the other areas' rings must be clean as above; an area's own rings are not
// met with one another (they must not cross).
bool union_of_crossing_areas(const std::vector<const lPOLYGROUP*>& areas, lPOLYGROUP_CHAIN& out,
                             std::vector<std::pair<lPOINT, dPOINT>>& places,
                             std::vector<lPOINT>& cut_ends);
