#pragma once
// The automation members of the polygon commands: ConvertSelectionToPolygons (Edit Selection >
// Convert To Polygons), ReplaceSelectionWithOutlines (the merge, per board layer when its
// argument is non-zero), the polygon edits PolygonsToF, MakeSelectedPolygonsWellFormed,
// ChordsToArcs, PolygonsToStrips, PolygonHoles, PolygonsToSkeleton, CombineShortStraights and
// OffsetSelectedPolygons, and OptimizePaintScratch. Every argument is checked before anything
// runs (error 136 or the D-code check, then -1 and no change). User-interface thread only.

void install_polygon_command_members();
