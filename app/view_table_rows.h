#pragma once
// The view's command rows that wait no longer for their owners:
// - View > Coordinates Display > X,Y (32911) and Dist., Angle (Polar) (32912): how the cursor's
//   position and the edit tools' labels show coordinates; radio marks; focus back to the view.
// - Insert > Arc Chamfer Mode (33441): bit 1 of the zoom and insert options; checked while set.
// - Go > Other Endpoint (E, 32998) and Arc Center (Shift+E, 32999): the inspected element's
//   other end, next or previous vertex, or arc centre (view/element_endpoint_steps.h); "N&ext
//   Vertex" and "B&ack Vertex" on polygons and routing paths; disabled with nothing inspected.
// - Esc (33011, also the context menu's Cancel): gives the view the keyboard focus, or when it
//   has it ends the active tool.
// - View > Turn Off Overlays (34127): closes the marker and violation navigators and ends their
//   display; enabled while markers exist or something is shown.
// - View > Navigate Markers (33928): the marker navigator of the last check results again;
//   enabled while its markers exist.
// - View > Navigate Selection (33678): the "Navigate" window over the positions of the selected
//   elements; enabled while something is selected.
// - Toggle Current (33009, Ctrl+Shift+0): the layer chosen in the Layers bar becomes visible.
// - View > Distance > From Edge (33032): the Distance Measurement Tool (33030) measures from the
//   edges of the element picked (editing/distance_tool.h); checked while on.
// User-interface thread only.

#include "app/CommandRouter.h"
#include "editing/edit_tracker_tools.h"

#include <cstdint>
#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_coordinates_xy = 32911;
inline constexpr unsigned k_cmd_coordinates_polar = 32912;
inline constexpr unsigned k_cmd_arc_chamfer_mode = 33441;
inline constexpr unsigned k_cmd_other_endpoint = 32998;
inline constexpr unsigned k_cmd_arc_center = 32999;
inline constexpr unsigned k_cmd_escape = 33011;
inline constexpr unsigned k_cmd_turn_off_overlays = 34127;
inline constexpr unsigned k_cmd_navigate_markers = 33928;
inline constexpr unsigned k_cmd_navigate_selection = 33678;
inline constexpr unsigned k_cmd_toggle_current_layer = 33009;
inline constexpr unsigned k_cmd_distance_from_edge = 33032;

void register_view_table_rows(CommandRouter& router, std::function<QWidget*()> parent);
