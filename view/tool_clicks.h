#pragma once
// What a click (a button release, Enter, a double click, the second Tab) does in the active
// tool, and the frame, line and zoom tools: a rubber frame dragged with the mouse or made with
// Tab is a frame when both sides reach 1.5 mm on the calibrated screen, else a click at its
// lower-left corner. The crosshair (view_cursor) is the point every click works at. A tool id
// with no row or no registered click gives an error and changes nothing.
// User-interface thread only.

#include "foundation/geometry_types.h"
#include "view/tool_state.h"

// The frame kinds of the selection engine: inside the frame, inside or crossing it, crossed by
// a line.
constexpr int k_frame_inside = 0, k_frame_crossing = 1, k_frame_line = 2;
// "Frame", "FrameCrossing", "Line"; any other value "Frame".
const char* frame_kind_name(int kind);

// -1 with Ctrl (remove), 1 with Shift (add), else 0 (new selection).
int selection_key_mode();
// Whether the preference Crossing is set (Align To Endpoints Only is pick_ends_only of the
// selection engine).
bool select_crossing_on();
// The preference Drag Cursor With Mouse: the crosshair follows the mouse pointer.
extern bool g_crosshair_follows_mouse;

// The active tool drags a frame: a frame-drag tool, or a press-drag tool at its first step.
bool frame_drag_expected();
// Starts (start) or moves the rubber frame at a client pixel; a line for select by line and
// break using line. Nothing for a pixel outside the coordinate limits.
void rubber_frame_at_pixel(bool start, int32_t x, int32_t y);

// Selects over operation_layer_set in the rectangle (frame kinds 0, 1; corners in any order) or
// along the line from a to b (kind 2); mode 0 new, 1 add, -1 remove; with_message shows the
// change on the status line. Marks the view for redrawing; returns the number moved.
int select_in_frame(int mode, lPOINT a, lPOINT b, int frame_kind, bool with_message);
// The pick-select of the selection engine at a point with the mode, endpoint picking as Align
// To Endpoints Only says; marks the view for redrawing. (At the crosshair:
// pick_select_at_cursor of the selection engine.)
void pick_select_at_point(lPOINT p, int mode);

// Finishes the rubber frame of the active frame tool; true when it was a frame.
bool finish_frame_tool();
// One click of the active tool at the crosshair (nothing while the interface is locked).
void dispatch_tool_click(TOOL_STATE& active);

// The click of a tool whose owner sits above the view (the edit tools of the element editing
// subsystem): registered by the owner at start-up, called by dispatch_tool_click with the active
// tool record, which it may advance or end (select_tool(0)). Every tool row of the programs has
// its handler; a tool without one gives an error naming it. A null handler removes the
// registration.
using TOOL_CLICK_HANDLER = void (*)(TOOL_STATE& active);
void register_tool_click(uint32_t command, TOOL_CLICK_HANDLER handler);
TOOL_CLICK_HANDLER tool_click_handler(uint32_t command);

// The release of a press-drag in a tool that takes its click at the press (the distance tool):
// called by the view at the release when the pointer moved more than k_tool_drag_pixels since
// the press, with the crosshair at the release point. A null handler removes the registration.
void register_tool_drag_end(uint32_t command, TOOL_CLICK_HANDLER handler);
TOOL_CLICK_HANDLER tool_drag_end_handler(uint32_t command);
inline constexpr int k_tool_drag_pixels = 4;
// Marks the view dirty and asks for a redraw (nothing more without a view).
void request_view_redraw();

// The drag state of the view: bit 1 the left button went down for a frame or a pan, bit 2 a pan
// is in progress, bit 3 the pan follows the mouse live, bit 4 the left button went down in a tool
// with a drag end (g_drag_origin holds the pixel). Cleared on release.
extern uint8_t g_view_drag;
// The client pixel the pan started at (advanced by each live pan step).
extern lPOINT g_drag_origin;
// Pans the view by the pixel difference between g_drag_origin and (x, y), which becomes the new
// origin; marks the view for redrawing when it moved. The crosshair keeps its database point.
void pan_by_pixels(int32_t x, int32_t y);
