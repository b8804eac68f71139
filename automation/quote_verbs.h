#pragma once
// The handlers of the quote form's verbs (the verb table is automation/quote_verb_table.cpp).
// Each takes its arguments from the quote data's argument list, writes its answer lines with
// the answer writers and fails by throwing (automation/quote_data.h).

// Job and file verbs.
void verb_LoadBinFile();
void verb_SaveBinFile();
void verb_ExportGeometryFile();
void verb_CreateBitmapFile();
void verb_DeleteData();
void verb_DeleteSelected();
void verb_NewQuote();
void verb_SetUnits();
void verb_GetUnits();
void verb_SetFrame();
void verb_SetFrameFromData();

// View, cursor, marker and message verbs.
void verb_ZoomIn();
void verb_MoveCursor();
void verb_GetCursorPosition();
void verb_GetScreen();
void verb_ReportCursorPositionOnClick();
void verb_ShowErrors();
void verb_ShowNextError();
void verb_DisplayStatusMessage();

// Window verbs, the trace window's Debug and the interpreter's StopAfterXErrors.
void verb_MaximizeTolvane();
void verb_MinimizeTolvane();
void verb_RestoreTolvane();
void verb_TileTolvane();
void verb_MinimizeVresk();
void verb_ShowQlrnScreen();
void verb_SetWindowTitle();
void verb_DFMCancel();
void verb_Debug();
void verb_StopAfterXErrors();

// The cursor report: snaps the cursor to the nearest element of the quote data's layer and
// criterion (when a layer is set) and stores the cursor answer.
void update_cursor_answer();
// Debug's work: the flags, and the trace window made or deleted by the bit of value 8.
void set_debug_flags(uint32_t flags, const char* file_name);
// SaveBinFile's save with the caller's arguments: which 0 "All", 1 "Visible", 2 "Selected".
// Throws QUOTE_EXCEPTION code 1 when the file is not written.
void save_job_for_quote(const CString& path, int which, bool one_layer,
                        const LAYER_CHOOSER_BASE& layers);

// Measurements of spacing, width, selection and clipping.
void verb_SelectElementsDelimitedBy();
void verb_ClipToPoly();
void verb_MinimumSpacing();
void verb_GetMinimumSpacing();
void verb_MinimumTraceWidth();
void verb_GetMinimumTraceWidth();

// Drill, hole, board-edge and swollen-pad measurements.
void verb_MinimumDrillRegions();
void verb_GetMinimumDrillRegions();
void verb_HoleSpacing();
void verb_GetHoleSpacing();
void verb_IntersectingHoles();
void verb_MinimumEdgeClearance();
void verb_GetMinimumEdgeClearance();
void verb_ValidateSwollenPads();

// Query verbs.
void verb_GetDimensions();
void verb_GetDrillInfo();
void verb_GetRoutInfo();
void verb_GetTextInfo();
void verb_GetElementCounts();
void verb_GetRoutPathStats();
void verb_OnlyNCTools();
void verb_DrawingWithUnsuportedAperture();
void verb_GetExeVersion();

// Layer and colour verbs.
void verb_GetF10LayerNames();
void verb_GetLayerColors();
void verb_GetLayerVisibility();
void verb_GetRGBColorPalette();
void verb_MapColorIndexToRGB();
void verb_MapLayerToColorIndex();
void verb_MapLayerColorIndeces();
void verb_SetLayerVisibility();
void verb_SetLayerScratch();
void verb_SetLayerNegative();
void verb_SetLayerType();
void verb_SetLayer();
void verb_SetActiveLayer();
void verb_CopyLayer();
void verb_MoveLayers();

// Element editing verbs.
void verb_InsertElements();
void verb_InsertFrameSizedContour();
void verb_DeleteHoles();
void verb_TransferHoles();
void verb_RemoveRedundantElements();
void verb_UniqueShapes();
void verb_AlignDrillLayer();
void verb_SetToolDiameter();

// Net and rout verbs.
void verb_ExtractNetlist();
void verb_NetCompare();
void verb_RemoveNetInformation();
void verb_OutlineIsUnbrokenPath();
void verb_TracesToPolygon();
void verb_PathsToTraces();
void verb_ConvertDataToRoutPaths();
void verb_SetRoutCompensation();
void verb_MakeRoutPCBView();
void verb_PathsToHoles();
