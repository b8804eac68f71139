#pragma once
// The menu rows of trace repair, arc conversion and snapping (editing/trace_repair.h,
// editing/arc_conversion.h, editing/snapping.h):
// - Edit > Trim Selected Traces... (33625, `CTrimTracesDlg`), the Trim Traces tool (33655: two
//   picked traces clipped at their crossing or connected), Edit > Edit Selection > Special >
//   Break Intersecting Traces (33798), Select > Special > Intersecting Traces (33677) and
//   Dangling Traces (33803), which open the marker navigator on what they found;
// - Tools > Convert Arcs > Break Into Quadrants (115) and Approximate By Chords... (116), Edit >
//   Edit Selection > Special > Replace Arcs With Chords... (33370, `CToChordsDlg`) and Break Arcs
//   Into Quadrants (33410);
// - Edit > Edit Selection > Snap To Grid... (32866, Ctrl+M; the tolerance in `CDialogDim`) and
//   Special Modules > Snap To Padmaster... (32855, the "Snap To Padmaster" sheet);
// - Special Modules > Delete Pads > Select Unused Pads (33438) and Vector... (32854, the "Delete
//   Pads" sheet).
// User-interface thread only.

#include "app/CommandRouter.h"

inline constexpr unsigned k_cmd_trim_selected_traces = 33625;
inline constexpr unsigned k_cmd_trim_traces_tool = 33655;
inline constexpr unsigned k_cmd_break_intersecting_traces = 33798;
inline constexpr unsigned k_cmd_select_intersecting_traces = 33677;
inline constexpr unsigned k_cmd_select_dangling_traces = 33803;
inline constexpr unsigned k_cmd_arcs_to_quadrants_active = 115;
inline constexpr unsigned k_cmd_arcs_to_chords_active = 116;
inline constexpr unsigned k_cmd_selected_arcs_to_chords = 33370;
inline constexpr unsigned k_cmd_selected_arcs_to_quadrants = 33410;
inline constexpr unsigned k_cmd_snap_to_grid = 32866;
inline constexpr unsigned k_cmd_snap_to_padmaster = 32855;
inline constexpr unsigned k_cmd_select_unused_pads = 33438;
inline constexpr unsigned k_cmd_delete_pads_vector = 32854;

void register_trace_repair_commands(CommandRouter& router);
