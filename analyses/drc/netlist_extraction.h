#pragma once
// The netlist extractions of the board: the contour extraction (board-layer areas joined through
// the holes by the contour netlist engine, analyses/drc/board_layer_netlist.h), the raster
// extraction (the areas from rendered pixels) and export (through the same engine), the vector extraction (its job files in a
// private working folder, the result read back from its parameter file and the net file
// imported as net information), the preparation of the Select Electrically Connected Elements
// tool, and the automation entries ExtractNetlist and LloydDoyle. Every extraction leaves the
// board's net numbers in the net words of the copper elements and holes, where net compare
// reads them. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

// The contour extraction; a file name (not a parameter text) gets the net file, as a silent
// run or the options' export bit exports it.
bool extract_contour_netlist(bool silent, const char* file);
// At resolution 1000: error 198. Otherwise the stack-up checked and each board layer's copper
// rendered at the raster resolution and traced back into areas, which the engine joins as in the
// contour extraction; with export (or the options' export bit) and no file the net file is
// exported beside the job, and with a file name the net file is written to that file (the
// short-circuit points beside it, extension "sct").
bool extract_raster_netlist(bool silent, const char* file, bool do_export);
// The net file of the last extraction; message receives "Done" (silent) or
// "Netlist exported (<job>.f0?)".
bool export_raster_netlist(bool silent, const char* file, CString& message);
bool extract_vector_netlist(bool silent, const char* file);
// The vector run's job files at the base path (no extension): the environment file
// ("<base>.env", version 4) and the data file ("<base>.bn", job-file version 1 in the DRC
// module's form) of the layers, and the parameter file ("<base>.ini": "[section]", Units,
// Directory, NumPads, NumTraces, NumArcs). The base is kept in g_vector_job_base while a run
// lasts. False after a reported failure.
bool write_vector_job(const CString& base, const char* section, const LAYER_CHOOSER_BASE& layers);
extern CString g_vector_job_base;
// The message of the last extraction (tests and the status line).
extern CString g_netlist_last_message;

// The nets of the active layers (the quote form's extraction): combine joins the board layers
// as the connectivity tool does with two or more layers; identify_midpoints marks the outer
// copper pads that the soldermask leaves open as their nets' end points (net word bit 1).
// Progress "Extracting netlist"; false after a failure. May throw.
bool run_netlist_extraction(bool combine, bool identify_midpoints);

// The connectivity tool: copper turned into net-numbered areas while the tool is active; the
// replaced layers' own elements are kept in memory and put back when it ends (or fails), so the
// job is exactly as it was, also in the order of its groups.
bool prepare_connectivity_tool();
void end_connectivity_tool();
// The document's call when layers or D codes change: restores first when the tool is active,
// then forgets the saved state.
void drop_connectivity_state();
bool connectivity_tool_holds_result();

// Automation: the method matched as DRC matches it ("Raster", "Vector", "HistogramVector",
// "ClearErrors", "Contour"); error 136 and false for an unknown one.
bool ExtractNetlist(const char* method, const char* file);
bool LloydDoyle(const char* action, const char* method, const char* file);
