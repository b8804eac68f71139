#pragma once
// Connects the element store to the D-code and tool tables: installs into g_db_services the
// blanked-slot test, the half extent of a slot's rotated aperture, half a tool's diameter and
// the use counters (flashes, traces and arcs of a D code; routing paths of a tool) and the test
// whether a segment (relative to a pad) meets the dark primitives of a slot's aperture; a
// segment that crosses only clear parts still meets the dark ones around them. Called once at
// start-up, after the element store's defaults are in place.

void install_aperture_db_services();

// The D-code and tool part of clearing the job: the table holds only an undefined D10, every
// tool is unmapped at the default diameter with no uses, and the chains are empty.
void clear_aperture_tables();
