#pragma once
// Group to routing paths: the selected traces, arcs and polygons of the shown layers become rout
// paths in the same layer. Traces and arcs are first broken where they cross, then chained
// (fabrication/rout_edge_chain.h); each chain becomes one path whose tool is the rout tool of its
// trace width (each distinct width gets a free tool, narrowest first); every polygon outline and
// hole becomes one path (outline counter-clockwise, holes clockwise). The consumed elements are
// deleted, all in one undo step. Also: writing a path back as traces and arcs. User-interface
// thread only.

#include <cstdint>
#include <map>
#include <set>

class ROUTING_PATH;
struct EL_PLACE;

// The width of a trace or arc group for rout tools: the aperture's X size with its rotation, or
// 40 mils for the shapes whose X is no length (B, F, ?).
int32_t rout_width_of_aperture_slot(int32_t slot);

// The free tools (unused, of type unmapped or rout) from 1 to 255 given to the widths in
// ascending order. Widths beyond the free tools get no tool (they are not converted).
std::map<int32_t, int32_t> assign_rout_tools_by_width(const std::set<int32_t>& widths);

// The whole conversion over the selection; limit: the largest number of paths (UINT32_MAX: no
// limit). The number of paths made (0 when nothing was converted); -1 when the step-and-repeat
// question was declined. With select_result the new paths are committed as operation results
// (the new selection unless results are to stay unselected), else unselected.
int group_to_paths(uint32_t limit, bool select_result = false);

// Stores the path (the compensated path when asked) edge by edge as traces and arcs of the
// D-code slot at the place (a new group at each change between traces and arcs); an open path's
// closing edge is not written. The number of elements stored.
int path_to_elements(ROUTING_PATH& path, int32_t slot, bool compensated, const EL_PLACE& place);

// Converts every selected rout path of the shown layers into traces and arcs of a round D code
// of the path's tool diameter (found or made), at the path's layer and sublayer (the compensated
// path when asked); the new elements go to the pending selected table and each path is deleted
// with an undo record. The caller opens the undo step and commits the pending tables. The number
// of traces and arcs made, with `paths` the number of paths converted; 0 when nothing is
// selected; -1 (nothing changed) when the step-and-repeat question was declined or no D code
// could be made.
int convert_selected_routing_paths(bool compensated, int& paths);
