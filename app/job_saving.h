#pragma once
// Writing all or part of the job to job files: the whole job, the layers of one board layer, or
// one file per board layer. The writer itself is the job file's (database/job_file.h);
// these functions choose the layers, the version and the options and report the result.

#include "platform/CString.h"

#include <vector>

// The base path (without extension) of the per-board-layer files.
extern CString g_base_name;

// Writes the layers to path in the save version (options 3 when blocks are kept, else 1);
// "<description> saved to <path>" on success. False when the writer failed (it has reported).
bool save_layers_to_file(const char* path, const std::vector<int>& layers, const char* description);
// Layers 1..255 as "Job"; refused (false) when can_output_data refuses. Leaves the document's
// path and modified flag alone.
bool save_job_to_file(const char* path);
// The layers whose board layer number is board_layer, described "Board layer #%d".
bool save_board_layer(const char* path, int board_layer);
// One file per board layer of the active layers with data, named by board_layer_file_name from
// g_base_name; stops at the first failed file (false). Ends with "%s: %s..." (the count of files
// saved and the base name) in an information box; true also when there was no board layer.
bool save_by_board_layer();
// "%s(L%d).%s": base, board layer, extension.
CString board_layer_file_name(const char* base, int board_layer, const char* extension);
