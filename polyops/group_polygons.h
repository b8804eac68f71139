#pragma once
// Grouping polygons: a flat chain of closed polygons sorted into groups of one outline with its
// holes. A polygon that lies in no other is an outline, one that lies directly in an outline is
// one of its holes, and one inside a hole is an outline again, level after level. The mode
// chooses the containment test and what happens to holes that cross each other:
//
//   mode 0: by area (inside, or crossing and more than half inside a larger one); holes kept
//   modes 1, 2: touching allowed / strict; a hole crossing or touching another of the same
//           outline becomes an outline of its own
//   modes 3, 4: touching / strict; overlapping holes are merged (warning 70 unless quiet)
//   mode 5: as 3, and where merged holes overlapped the overlap is material again (even-odd)
//
// Islands inside merged holes stay groups of their own in every mode, and a hole that the
// mode's test places in no outline goes to the outline that contained it in the outline pass,
// so no area is lost. Another mode value keeps the previous call's test and merges nothing.
//
// Results: outlines counter-clockwise, holes clockwise; the deepest level comes first. The
// chain is rebuilt only when the grouping is complete: an exception (std::bad_alloc, or an
// error of the Boolean engine) leaves it as it was. The test of the last call and the
// remaining count are process-wide; user-interface thread only.

#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

// The remaining count of the running grouping (for the progress detail).
extern int32_t g_grouping_remaining;

// Regroups the chain. The group count when the chain holds fewer than 2 groups; otherwise 0.
// With quiet false the progress prefix is "Grouping polygons" and warning 70 may be shown; with
// quiet true progress reporting is suspended.
int group_polygons(lPOLYGROUP_CHAIN& chain, int mode, bool quiet);

// Duplicates (groups whose outlines meet and agree within 30 units) removed, then grouped with
// the touching test, holes merged as in mode 3, quietly.
void group_polygons_dedup(lPOLYGROUP_CHAIN& chain);

// The group's holes taken off it, each a one-polygon group of the chain (in reverse order).
lPOLYGROUP_CHAIN holes_as_groups(lPOLYGROUP& group);
