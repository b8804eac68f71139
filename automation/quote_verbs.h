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
