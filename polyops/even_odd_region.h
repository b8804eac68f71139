#pragma once
// The area that rings enclose by the even-odd rule (a point is inside when a ray from it crosses
// the rings an odd number of times), for rings that cross or touch themselves or each other, lie
// inside one another or run over each other: a self-crossing star keeps its points and loses its
// middle, two overlapping rings lose what they share, a ring drawn twice encloses nothing, rings
// meeting at a point stay apart. It is the Boolean engine's own reading of an operand
// (polyops/SET_OPERATION.h, the union of the rings with nothing): the one region resolver for
// rings from outside (plotter fills, say) and for the engine's operands alike.
// User-interface thread only (the engine keeps process-wide state).

#include "foundation/geometry_types.h"

#include <vector>

class lPOLYGROUP;

// A closed ring of points (the last runs back to the first; repeated points are allowed).
using EVEN_ODD_RING = std::vector<lPOINT>;

// The groups covering that area, outlines counter-clockwise with their holes clockwise behind
// them, as a new chain owned by the caller (free_poly_group_chain); null when the rings enclose
// nothing. Rings of fewer than three distinct points enclose nothing. Failures as the engine's
// (std::runtime_error for its internal error, std::bad_alloc); the rings are only read.
lPOLYGROUP* even_odd_region(const std::vector<EVEN_ODD_RING>& rings);
// The same for the non-zero winding rule (inside where the rings wind round a point, either way,
// as HP-GL's FP1 fills): the engine's self clean by outline count. A ring run twice the same way
// encloses its area; run once each way, nothing.
lPOLYGROUP* nonzero_region(const std::vector<EVEN_ODD_RING>& rings);
