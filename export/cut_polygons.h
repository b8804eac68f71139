#pragma once
// Polygons with holes for the writers whose polygons cannot carry holes (RS-274-D strips, regions
// in scratch sub-layers and step-and-repeat blocks, MDA polygon subfigures, macro outlines, DPF
// complex apertures): the group is cut open along horizontal lines through its holes into
// hole-free pieces (polyops/cut_holes.h) whose areas sum to the group's. User-interface thread.

#include <cstdint>
#include <functional>

class lPOLY;
class lPOLYGROUP;

// Calls `fn` for each hole-free piece of the group that is not empty, in the cutter's order; a
// group without holes is handed over as its outline alone. The group is only read. `tolerance`
// is the cut tolerance in database units; 0 takes 0.01 user units (at least 1 unit).
void for_each_cut_polygon(const lPOLYGROUP& group, const std::function<void(const lPOLY&)>& fn,
                          int32_t tolerance = 0);
