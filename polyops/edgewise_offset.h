#pragma once
// Edge-wise offset (lPOLY::offset_edgewise, lPOLYGROUP_CHAIN::offset_edgewise, defined in
// polyops/edgewise_offset.cpp): every edge of a polygon or open polyline moved sideways by a
// signed distance (positive: to the right of the direction of travel) and the moved edges
// joined again, so that the shape stays edge for edge what it was. Where moved edges separate
// they are extended to their meeting point, or joined by an arc of radius |d| about the old
// corner (always for a spike turning by more than 177 degrees; with round corners when the gap
// exceeds the corner limit); where they cross they are trimmed to the crossing. Arcs whose
// radius would become negative disappear. No Voronoi kit, no Boolean engine (except the group
// repair of the chain form). An arc's radius is taken from its centre and ends where the stored
// one is more than a unit off. User-interface thread only; failures: std::bad_alloc, the
// group repair's std::runtime_error for the chain form, and std::runtime_error ("The edge-wise
// offset by d moves the arc from (x, y) to (x, y) beyond the coordinate range") when a moved
// edge, or a moved arc's circle, would leave +/-1e9; the polygon is then left as it was.

#include "geometry/lPOLY_EDGE.h"

#include <cstdint>

// Joint arcs inserted by the offset carry this mark in their edge flags while it runs.
constexpr uint32_t EDGE_JOINT_ARC = 0x10000;

// The kind of the joint where A ends and B starts, for a move to the right (side true, a
// distance of at least 0) or to the left: 0 when A's end is not B's start or the tangents there
// are parallel or within 1 degree; 2 when the moved edges cross (an inner corner); 1 when they
// separate. `angle` receives the angle between the tangents in degrees.
int joint_kind(const lPOLY_EDGE& a, const lPOLY_EDGE& b, bool side, double& angle);
