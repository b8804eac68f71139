#pragma once
// Whether two shapes are the same within a tolerance, judged by what is left between them: the
// difference of the two shapes (each way) must hold no circle wider than the tolerance. Layer
// compare and single-shape draw-to-flash use it; the inscribed centre of a difference piece is
// where layer compare puts its marker (inscribed_centre_if_fits, the group operation
// lPOLYGROUP::inscribed_centre_if_fits kept as a free function beside its users).
//
// Not the edge test of the same name in polysets/edge_contacts.h, which compares boundaries
// vertex by vertex (polygon grouping calls that one); callers of this one name its namespace.
// Process-wide state: the Voronoi kit. User-interface thread only. Failures: the kit's
// std::runtime_error, std::bad_alloc.

#include <cstdint>

#include "foundation/geometry_types.h"

class GRP_QT;
class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

// The centre of the group's largest inscribed circle when its diameter plus 3 exceeds d and the
// centre lies inside or on the outline; else lPOINT::invalid(). Whether it fits is always decided
// as the Voronoi kit's own chords measure it; the point given, for d above 64 units, may be the
// centre of a circle up to d / 32 + 0.2 units smaller than the largest (one found on coarser
// chords, many times cheaper on pieces with long arcs).
lPOINT inscribed_centre_if_fits(const lPOLYGROUP& group, int32_t d);

namespace shape_match {

// The boxes' sizes agree within d (Euclidean distance of the two (width, height) vectors) and
// neither shape minus the other holds a circle whose diameter plus 3 exceeds d.
bool groups_match_within(const lPOLYGROUP_CHAIN& a, int32_t d, const lPOLYGROUP_CHAIN& b);

// No piece of the set minus the chain holds such a circle with its centre in the piece's
// outline. The set is not changed.
bool groups_differ_within(const GRP_QT& set, const lPOLYGROUP_CHAIN& chain, int32_t d);

} // namespace shape_match
