#pragma once
// The automation members of trace repair, arc conversion and snapping: ConvertArcsToChords
// (mode name and values; false for an unknown mode or a value out of range, nothing changed),
// SelectedArcsToQuadrants (the number of arcs converted, -1 when refused), SnapToGridSelected
// (error 136 for a tolerance outside 0 to 1,000,000,000 units, then nothing runs),
// BreakIntersectingTraces, SelectIntersectingTraces (the number selected) and SnapToPadmaster
// (every argument checked before anything changes: error 136 for the tolerance or a layer
// outside 1 to 255). Joined by install_core_automation_members; user-interface thread only.

void install_trace_repair_automation_members();
