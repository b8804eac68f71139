#pragma once
// Most raw offset rings need no Boolean clean-up: their only tangles are the small loops
// through the vertices where two moved sites overlap, which are cut off where the ring crosses
// (polyops/VORONOI_KIT.cpp). A ring that comes close to itself anywhere else still goes through
// the Boolean engine. Setting this switch sends every ring there, which tests and benchmarks
// use to compare the two roads. Process-wide; user-interface thread only.

#include <cstddef>

extern bool g_offset_rings_always_cleaned;
// Whether the loop through the vertex of a joint whose straight moved sites cross is left out
// (the sites cut at their crossing); on unless a test or benchmark turns it off to compare.
extern bool g_offset_concave_corners_cut;
// Whether a joint arc that the frame's rounding leaves shorter than a few steps is left out and
// its two sites meet at the middle of its chord; on unless a test or benchmark turns it off.
extern bool g_offset_short_joints_joined;
// Whether a pocket of a ring on the offset side (a slot or notch the offset fills, a run of
// sites whose joints all turn away from that side) is cut off before the raw ring is built,
// where that leaves the offset as it is (polyops/VORONOI_KIT.cpp, pocket_closes); on unless a
// test or benchmark turns it off to compare. The pockets so cut since the count was last set
// to 0.
extern bool g_offset_pockets_closed;
extern size_t g_offset_pockets_closed_count;
// The number of rings that skipped the clean-up since it was last set to 0.
extern size_t g_offset_rings_untangled;
// The number of rings shrunk directly (shrink_straight_outline_directly, polyops/
// polygon_offset.h) since it was last set to 0. The switch above turns that road off too.
extern size_t g_offset_rings_shrunk_directly;
// Whether grown holes that overlap only one another, in clusters apart from everything else,
// are united cluster by cluster and linked in (polyops/polygon_offset.cpp) instead of going
// with every other hole through one engine run over the whole group; on unless a test or
// benchmark turns it off to compare. The clusters so cut since the count was last set to 0.
extern bool g_offset_hole_clusters_apart;
extern size_t g_offset_hole_clusters_cut;
// Whether such a cluster whose rings cross only at a few clean places is united by walking its
// rings (polyops/crossing_rings_union.h) instead of by a run of the engine; on unless a test or
// benchmark turns it off to compare. The cluster shapes so united since the count was last set
// to 0.
extern bool g_offset_hole_clusters_walked;
extern size_t g_offset_hole_clusters_walked_count;
// Whether offset_group_chain's grown areas whose outlines cross one another only at a few clean
// places are united by walking their outlines (polyops/crossing_rings_union.h), the rest left
// overlapping for the caller's regrouping to unite; on unless a test or benchmark turns it off
// to compare. The groups of areas so united since the count was last set to 0.
extern bool g_offset_grown_areas_walked;
extern size_t g_offset_grown_areas_walked_count;
// The grown holes that crossed nothing and were linked into the groups holding them without
// the Boolean engine (polyops/polygon_offset.cpp) since the count was last set to 0.
extern size_t g_offset_lone_holes_linked;
