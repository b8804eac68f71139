#pragma once
// Cutting holes open: every group of a chain that has holes is replaced by hole-free polygons,
// for the writers and editing commands that cannot carry holes. Horizontal cut lines are drawn
// through the holes (a line through as many holes of overlapping height as possible, kept at least
// the tolerance off the heights of the holes' box edges where it can be); every stretch of material
// on a cut line between two different polygons of the group becomes a cut, and the boundary is
// traced along outline, holes and cuts into closed rings, each a one-polygon group (tag -64). Arcs
// stay arcs from the landing point of a cut on.
//
// Rings that touch at a point: a vertex lying inside another straight edge of the group gives
// that edge a vertex there; a loop joined to a ring at a point becomes a hole of its own (a hole
// joined to the outline, or a second hole touching a hole), and a traced ring that passes a
// point twice is taken apart there into rings of its own sense, so no ring touches itself
// (touching at an arc's inside is not looked for).
//
// The chain is first made valid (no crossing outlines or holes). Groups come back at the head of
// the chain in reverse order of processing; the rings of one group in reverse order of tracing.
// An error or a user abort while a group is cut puts that group and the groups not yet processed
// back into the chain uncut before it passes on; groups already processed stay cut. User-interface
// thread only; allocation failure throws std::bad_alloc.

#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>

// `tolerance` (database units, at least 1 taken) is how far cut lines keep from the holes' box
// edges: a writer passes its output grid step, so that the two crossings of a line with the sides
// of a hole's tip do not round to one point. The validity repair uses its own.
void cut_holes(lPOLYGROUP_CHAIN& chain, int32_t tolerance);
