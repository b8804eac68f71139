#pragma once
// Edit > Edit Selection > Special > Convert Routing Paths To Traces (33375) and the document's
// `routing_paths_to_traces`, also run by the automation members RoutingUngroupToTraces (270)
// and RoutingUngroupToTracesEx (350). The conversion of the paths into traces and arcs is the
// routing-path subsystem's convert_selected_routing_paths (fabrication/group_to_paths.h).
// User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

inline constexpr unsigned k_cmd_routing_paths_to_traces = 33375;
// Tools > Rout > Set Lead-In: a first click picks the closed routing path nearest the crosshair
// and marks where its lead-in reaches it (the nearest point of the tool's path); a second click
// is where the lead-in starts. The lead is straight or an arc as the automatic leads are; Esc
// between the clicks drops the pick.
inline constexpr unsigned k_cmd_set_lead_in = 33385;
// Tools > Rout > Set Precedence: with routing paths selected, each click on a selected path (the
// nearest within the view's pick distance) gives it the next cutting precedence, 1 for the first
// click after the tool started, each click one undo step; the precedence numbers show on the
// view while it runs. A click on no path or on an unselected one changes nothing and says so in
// the status line. Clearing the selection ends the tool.
inline constexpr unsigned k_cmd_set_precedence = 33485;

// Whether any selected routing path runs compensated (beside its path).
bool selected_routing_paths_compensated();

// The conversion with the status line "%s converted to %s" ("Two paths converted to 15
// traces"); answers the number of traces made, or the negative error unchanged.
long routing_paths_to_traces(bool keep_displaced);

// The menu command: asks "In displaced (compensated) position?" when a selected path is
// compensated (Cancel stops), ends the active tool and converts (one undo step; the job marked
// changed once).
void routing_paths_to_traces_command();

void register_routing_path_commands(CommandRouter& router);
