#pragma once
// Chords to arcs: runs of short chords that approximate an arc replaced by the arc, within a
// tolerance t (database units), and nearly collinear straight edges merged. Each operation
// returns the number of changes (0 for none) and rewrites the ring only when something
// changed. Nothing here throws but std::bad_alloc. User-interface thread only.

#include "geometry/lPOLY.h"

#include <cstdint>

// Two consecutive straight edges, not both at most 3t long, meeting at less than 2 degrees
// with their common vertex within t of the segment joining their outer ends, become one.
int merge_collinear_straights(lPOLY& poly, int t);
// The chord-to-arc fitter: the ring split at its extreme vertices on the split axis (y when
// split_on_y, else x; the vertex nearest the box's extreme when an arc bulges beyond every
// vertex), each run fitted by one arc when every chord's end and middle lie within t (and
// within a share of the radius) of it, else split at its middle vertex and fitted again. The
// result is the number of vertices saved.
int fit_arcs(lPOLY& poly, int t, bool split_on_y);
