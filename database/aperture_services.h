#pragma once
// What the element store asks of the D-code and tool tables, as plain calls: half the extent of
// a slot's rotated aperture, half a tool's diameter, the use counters (flashes, traces and arcs
// of a D code; routing paths of a tool), the shape and the test whether a segment (relative to a
// pad) meets the dark primitives of a slot's aperture; a segment that crosses only clear parts
// still meets the dark ones around them. Blanked slots: dcode_slot_is_blanked (DCODE_TABLE.h).

#include <cstdint>

struct END_PTS;

// Half the rotated aperture size {(w+1)/2,(h+1)/2} of a slot; 0 for no D code.
void aperture_half_size(int slot, int32_t* hx, int32_t* hy);
// Half a tool's diameter (rounded up); 0 for a tool out of 1..255.
int32_t tool_half_diameter(int tool);
// The counter that elements of a kind (0 pad, 1 trace, 2 arc) count in for a slot, or for a tool
// (kind 4); null (counts nowhere) for no D code, a tool out of 1..255 or another kind.
int32_t* use_counter(int kind, int slot);
// With a null segment, whether the slot's aperture has an outline; else whether the segment
// (relative to the pad position) meets that outline.
bool aperture_meets_segment(int slot, const END_PTS* segment);
// The shape code of a slot's aperture (12 undefined when there is none).
uint8_t aperture_shape(int slot);

// Gives the routing paths (geometry/ROUTING_PATH.h, a layer below) their tool diameters from
// the tool table: the seam entry ROUTING_PATH_SERVICES::tool_diameter. Called at start-up with
// the element database; a plain test that measures or draws paths by their tools calls it too.
void install_tool_diameters();

// The D-code and tool part of clearing the job: the table holds only an undefined D10, every
// tool is unmapped at the default diameter with no uses, and the chains are empty.
void clear_aperture_tables();
