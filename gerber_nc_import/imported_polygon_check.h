#pragma once
// The check of imported region polygons: with the Gerber option "correct self-intersecting
// polygons" on, a chain one of whose groups crosses or touches itself gets a point marker (kind 1)
// at the first crossing, on the import's layer, holding a copy of the chain as it was read; the
// chain is then rebuilt into valid groups by the well-forming method the options name (the
// even-odd rule, or the non-zero rule: make_chain_well_formed). With the option off the chain is
// left as read. Fills the job's marker list; user-interface thread only.

#include "geometry/lPOLYGROUP_CHAIN.h"

// Returns whether the chain was rebuilt.
bool CheckImportedPolygons(lPOLYGROUP_CHAIN& chain, int layer);

// The rebuild above: every group that crosses or touches itself is replaced by the valid groups
// covering it by the non-zero or the even-odd rule; the other groups stay as they are.
void make_chain_well_formed(lPOLYGROUP_CHAIN& chain, bool non_zero);
