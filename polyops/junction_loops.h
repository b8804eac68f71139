#pragma once
// Junction loops: the walk of lPOLY::split_at_touching_vertices (defined in
// polyops/junction_loops.cpp) and the pieces the directed-edge walk shares with it. A walk
// follows a polygon's edge records, choosing at each repeated vertex the exit of the sharpest
// turn; `JUNCTIONS` remembers the junctions it passed and splits a loop off whenever it comes
// back to one. No shared state; allocation failure throws std::bad_alloc.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"
#include "polyops/DUPLICATE_VERTICES.h"

#include <list>
#include <vector>

// One junction passed by the walk, with the walk chain's tail record at that moment.
struct JUNCTION_PASS {
    lPOINT point;
    const lPOLY_EDGE* tail = nullptr;
};

class JUNCTIONS {
public:
    std::vector<JUNCTION_PASS> passed;
    std::list<lPOLY> loops; // loops split off this walk, in the order they closed
    EDGE_CHAIN* walk;       // the walk chain (the caller's)
    bool open_at_junction;  // loops split off are opened at their junction point

    JUNCTIONS(EDGE_CHAIN& walk_chain, bool open) : walk(&walk_chain), open_at_junction(open) {}
    // Records the junction e; when the walk passed e before, the edges since then become a
    // loop (kept unless thin or degenerate) and the junctions after that pass are forgotten.
    void visit(lPOINT e);
};

// The index of the table entry to leave by at the arriving edge's end point, or -1 when the
// table has none there: the exit reached first when turning from the direction back along the
// arriving edge, counter-clockwise when `counter_clockwise_sweep` (the sharpest turn to the
// right), else clockwise (the sharpest turn to the left); the earlier entry wins a tie, and an
// exit straight back is taken at once.
int choose_exit(const DUPLICATE_VERTICES<L_VERTEX>& table, const lPOLY_EDGE& arriving,
                bool counter_clockwise_sweep);

// The polygon of a closed loop of edges, normalised; empty (degenerate) when the loop is
// degenerate or thin (2 units, 3 vertices). With a junction point, its corners there are
// opened (lPOLY::relieve_corners) so that loops split at one junction no longer share it.
lPOLY polygon_from_loop(const EDGE_CHAIN& loop, const lPOINT* junction);
