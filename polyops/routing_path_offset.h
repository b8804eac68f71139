#pragma once
// The offsets of routing paths: what gives a path its compensated path (the path reaches it
// through ROUTING_PATH_SERVICES, filled from here before main), and the offset a caller above
// the polygon operations takes directly (the board outline check's far side of the tool).

#include "geometry/ROUTING_PATH.h"

#include <cstdint>
#include <memory>

// The path offset sideways by d (positive: right of the direction of travel); a closed path that
// does not cross itself is offset as a ring unless polyline_mode (offset_group_chain), anything
// else as a polyline (lPOLY::offset_edgewise). Null when d is 0 or nothing usable results.
std::unique_ptr<lPOLY> offset_routing_path(const ROUTING_PATH& path, int32_t d, bool polyline_mode);
