#pragma once
// The commands over closed contours of traces: Edit > Edit Selection > Polygons > F To
// Polygons... (33224: the "F To Polygons" dialog, then the F-trace contours of the selection
// replaced by polygons; "No closed loops found", or "%d traces converted into %s" with the
// open-loop note), Edit > Edit Selection > Special > Merge Collinear Traces (33473) and Special
// Modules > Convert Drawn Pads > Flash Contours in Selection (33824: zero-width circles and
// rectangles replaced by pads, "%s converted to %s" with the traces, then the pads). Each runs in
// one undo step and is enabled while the selection is in use and shown. User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_f_to_polygons = 33224;
inline constexpr unsigned k_cmd_merge_collinear_traces = 33473;
inline constexpr unsigned k_cmd_flash_contours = 33824;

// The bodies after their dialogs: the number of traces replaced. F To Polygons bridges every
// gap when autoset is on and the "Autoset Tolerance" setting is set; without autoset (the
// automation member) the kept tolerance holds and a selection without F traces says so.
// polygons_made receives the number of polygons made.
int f_to_polygons_command(bool autoset = true, int* polygons_made = nullptr);
int flash_contours_command();

void register_contour_commands(CommandRouter& router, std::function<QWidget*()> parent);
