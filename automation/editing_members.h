#pragma once
// The automation members of the selection moves, the layer table and the layer moves, the
// paint and scratch parts of layers, the D-code clean-up, the NC data formats and the bitmap
// print:
// - MoveSelected, CopySelected (an offset in the display unit), ReplicateSelected (a first
//   target layer), CenterSelectedToFrame, MoveActiveLayers and StretchTraces (a rectangle and
//   an offset) move or copy through the selection mover, one undo step each;
// - CenterLayersToFrame (a range text "All", "a-b" or "n"), AutoAlignDrillLayer ("x,y" of the
//   last displacement in the display unit, "?" when none), LayerDelete, TransferLoadedLayersRange,
//   RenumberBoardLayers and LoadLayerTypeToColorMap run the layer operations of the layer bar;
// - PolaritySeparateAll, PolaritySeparateLayer, PolarityCombineAll and PolarityCombineAtLayer
//   the paint and scratch separation and combination;
// - DeleteUnusedDCodes, the properties DrillExportFormat and DrillDataFormat, InsertAsPaint,
//   InsertFrameSizedPolygon, InsertFrameSizedContour and PrintToBMPFile.
// Every argument is checked before anything changes (error 136, or 158 for a layer number);
// the member then answers its failure value. Joined by install_core_automation_members;
// user-interface thread only.

void install_editing_automation_members();

#include <string>

// A path a member writes: made absolute against CurrentDirectory; an empty text, a folder, a
// device or a pipe is refused with error 136 (false) before anything is written.
bool automation_output_path(const std::string& text, std::string& path);
