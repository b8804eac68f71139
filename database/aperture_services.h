#pragma once
// Connects the element store to the D-code and tool tables: installs into g_db_services the
// blanked-slot test, the half extent of a slot's rotated aperture, half a tool's diameter and
// the use counters (flashes, traces and arcs of a D code; routing paths of a tool). Called once
// at start-up, after the element store's defaults are in place.

void install_aperture_db_services();
