#pragma once
// Crossing records of the set operations: where an edge of one side meets an edge of the other
// (or of the same set), with the two edge references and the walk's flags. A side keeps its
// records in two sorted arrays: `crossings` (proper crossings, each with this side's edge
// first) and `events` (the crossings plus the coincident records, where two boundaries run
// along each other from the point on). `prepare_crossings` turns the raw records of side 0 into
// both sides' consistent views; the look-ups below are binary searches over them.
//
// Sorted order: the serial number of the edge's polygon, its index, the position of the rounded
// point along that edge (earlier first), the other edge's polygon serial, its index. Records
// refer to polygons they do not own; the polygons must outlive the arrays and keep their
// vertex arrays. Plain values, no shared state; a missing twin throws the internal error
// (std::runtime_error); allocation failure throws std::bad_alloc.

#include "geometry/lpEDGE_PTR.h"

#include <cstdint>
#include <vector>

enum : uint32_t {
    CROSSING_SIDE_A = 0x1,        // side A has left the record (the walk's classification)
    CROSSING_SIDE_B = 0x2,        // side B has left the record
    CROSSING_PENDING = 0x4,       // a pending branch of the walk
    CROSSING_VISITED = 0x8,       // visited by the walk
    CROSSING_CLOSE_NEXT = 0x10,   // the next record of this side lies within 40 units
    CROSSING_RING_START = 0x20,   // start of the current ring
    CROSSING_BOTH_SIDES = 0x40,   // passed with both sides qualifying (or: skip)
    CROSSING_PASSED_AGAIN = 0x80, // passed again after that
    CROSSING_PREFERRED = 0x100,   // kept when duplicates are merged
    CROSSING_COINCIDENT = 0x200,  // the piece starting here runs along the other side
    CROSSING_FROM_END = 0x400,    // the point was taken from an end-point candidate
    CROSSING_RADII_DIFFER = 0x800 // an arc whose end radii differ took part
};

struct EDGE_CROSSING {
    double x = 0.0;
    double y = 0.0;
    lpEDGE_PTR edge;  // the edge of the side that owns the view
    lpEDGE_PTR other; // the edge of the other side
    uint32_t flags = 0;
    uint32_t reserved = 0;

    // The meeting point rounded half away from zero.
    lPOINT point() const;
};

using CROSSING_ARRAY = std::vector<EDGE_CROSSING>;

// The two arrays of one side.
struct CROSSING_VIEW {
    CROSSING_ARRAY crossings;
    CROSSING_ARRAY events;
};

int compare_edge_refs(const lpEDGE_PTR& a, const lpEDGE_PTR& b);
int compare_crossings(const EDGE_CROSSING& a, const EDGE_CROSSING& b);
void sort_crossings(CROSSING_ARRAY& array);

// The same meeting seen from the other side (same rounded point, edge and other exchanged) in
// that side's sorted array; throws the internal error when it is missing.
const EDGE_CROSSING* find_twin_crossing(const CROSSING_ARRAY& array, const EDGE_CROSSING& record);
EDGE_CROSSING* find_twin_crossing(CROSSING_ARRAY& array, const EDGE_CROSSING& record);
// The first record of that edge, or null.
const EDGE_CROSSING* first_crossing_of_edge(const CROSSING_ARRAY& array, const lpEDGE_PTR& edge);
// The next record on the record's edge at a different rounded point, or null.
const EDGE_CROSSING* next_crossing_on_edge(const CROSSING_ARRAY& array,
                                           const EDGE_CROSSING* record);
// At the edge's end (within 0.3): the first record of the following edge; else the next one on
// the edge.
const EDGE_CROSSING* crossing_after(const CROSSING_ARRAY& array, const EDGE_CROSSING* record);
void swap_crossing_sides(CROSSING_ARRAY& array);
// Merges duplicates of a sorted array in place: records of one edge pair within 1 unit (2 when
// both came from arcs with unequal end radii), records of neighbouring edges at one point, and
// runs of three or more records of one pair (the first and the last stay). A preferred record
// (0x100) wins every merge.
void remove_duplicate_crossings(CROSSING_ARRAY& array);
// From the raw records of side 0 (its crossings; its coincident records in its events): both
// sides' sorted, duplicate-free crossings with twins that match, the close-successor marks and
// the events arrays. `same_set`: both sides are one polygon set (the swapped view then holds
// both directions). False when no crossing remains.
bool prepare_crossings(CROSSING_VIEW& side0, CROSSING_VIEW& side1, bool same_set);

// Two edges along each other in the same direction: straight edges overlapping (fine test)
// with a non-negative dot product, or arcs of one direction, centre and radii.
bool edges_run_together(const lpEDGE_PTR& a, const lpEDGE_PTR& b);
// Two edges along each other in opposite directions: straight edges overlapping (0.3 when fine,
// else 0.6), a segment lying along an arc against its direction, or two arcs of opposite
// directions on one circle.
bool edges_run_against(const lpEDGE_PTR& a, const lpEDGE_PTR& b, bool fine);
// The segment overlap test behind both (exposed for its tests).
bool segments_overlap(const END_PTS& s, const END_PTS& t, bool fine);
