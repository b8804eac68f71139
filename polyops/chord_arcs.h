#pragma once
// Chords to arcs: runs of short chords that approximate an arc replaced by the arc, within a
// tolerance t (database units), nearly collinear straight edges merged and short edges removed.
// Each operation returns the number of changes (0 for none) and rewrites the ring only when
// something changed. Nothing here throws but std::bad_alloc (and, for the group forms, the
// untangling's and the offset's std::runtime_error). User-interface thread only.

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

class lPOLYGROUP_CHAIN;

#include <cstdint>

// Two consecutive straight edges, not both at most 3t long, meeting at less than 2 degrees
// with their common vertex within t of the segment joining their outer ends, become one.
int merge_collinear_straights(lPOLY& poly, int t);
// The chord-to-arc fitter: the ring split at its extreme vertices on the split axis (y when
// split_on_y, else x; the vertex nearest the box's extreme when an arc bulges beyond every
// vertex), each run fitted by one arc when every edge's start and middle lie within t (and
// within a share of the radius) of it, no sampled centre lies beyond a chord from the run's
// middle, and an arc that passes an axis direction stays within t of the run's vertices' box;
// else the run is split at its middle vertex and fitted again. A fitted arc spanning an arc
// edge of nearly its radius takes that edge's circle when it fits as well. Then neighbouring
// arcs that one arc holds are joined, two arcs making up the ring become a circle, and each
// arc is extended over the vertices beside it that it can take (stepping over edges of at most
// t). Arc edges of the ring not fitted stay. The result is the number of vertices saved (0 when
// the arcs only found the ring's own arcs again, or the ring would not get shorter).
int fit_arcs(lPOLY& poly, int t, bool split_on_y);
// Short edges (rounded length at most t) go: two short straights become one; a short straight
// before a long one is cut out by meeting its neighbours' lines (unless no_mitre, and never at
// the head of a closed ring); a short straight next to an arc is absorbed into the arc when its
// far end lies on the arc's circle and its middle within t2 of it, or the arc is moved onto the
// edge's end where that lies over the arc within t2. Rings of at most 3 edges are left alone.
int remove_short_edges(lPOLY& poly, int t, bool no_mitre, int t2);
// Short straights combined: one of at most 5 units is dropped when the limit is at least 6;
// two no longer than the limit become one; a short one before a long one is cut out by meeting
// its neighbours' lines; a long one folding back onto its start (the next edge ending within
// limit / 2 of it) becomes one edge.
int combine_short_straights(lPOLY& poly, int limit);
// The whole clean-up of one ring: collinear straights merged, short edges removed, chords
// fitted with arcs, arc radii repaired and short edges removed again (with mitres). Nothing for
// fewer than 3 vertices or a box whose smaller side is at most 2t. The sum of the counts.
int simplify_polygon(lPOLY& poly, int t);
// simplify_polygon on the outline and every hole; a changed group is untangled and only the
// largest group of the outcome kept (when untangling leaves nothing the group stays as
// simplified and the count is 0).
int simplify_group(lPOLYGROUP& group, int t);
int simplify_group_chain(lPOLYGROUP_CHAIN& chain, int t);
// Grown by w with sharp corners, shrunk back by w, simplified within w: gaps and notches
// narrower than w close.
void close_group_chain(lPOLYGROUP_CHAIN& chain, int w);
