// The limit frames' polygons (database/LIMITS_ARRAY.h): the frame list belongs to the database,
// the union of overlapping frames to the polygon sets.

#include "database/LIMITS_ARRAY.h"
#include "polysets/regroup_chain.h"

const lPOLYGROUP_CHAIN& LIMITS_ARRAY::build_polygons() {
    if (!polygons_.is_empty())
        return polygons_;
    polygons_.clear();
    for (const LIMITS& f : frames_)
        polygons_.push_front(new lPOLYGROUP(lPOLY(f.box())));
    regroup_chain_scoped(polygons_);
    return polygons_;
}
