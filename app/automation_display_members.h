#pragma once
// The automation members that show and interact through the window: the view toggles
// (PadsVisible, TracesVisible, PolygonsVisible, SelectedVisible, UnselectedVisible,
// CrosshairDragged: a write that differs runs the menu command), SelectionDisplayMode, Frame,
// ViewCenter, Marker, Color, the menu-command members (ZoomOnFrame, ViewSelectionProperties,
// Milestone, ShowBoardLayer, GoToActive, SetupDCodesDialog, SetupLayerColorDialog, About), the
// window members (Minimize, SetFocus, GetWindowHandle), WaitForClick (a nested event loop over
// the view's Wait For Click tool: the picked point, or an empty text after Esc), the component
// file members (ImportComponents, ExportComponents) and the routing-path ungroup members.
// Joined by install_shell_automation_members; user-interface thread only.

class CTarnApp;

void install_display_automation_members(CTarnApp& app);
// Joins a Boolean member over a checked menu command: it reads the check mark, and a write that
// differs runs the command.
void add_command_toggle_member(CTarnApp& app, const char* name, unsigned id);
