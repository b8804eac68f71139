#pragma once
// The view's edit and insertion tools on the edit tracker (view/EDIT_TRACKER.h): which tracker
// mode each tool command runs, the begin and click of every mode (pads, traces, trace pairs,
// rectangles, circles, polygons, arcs, stretching, elbows, chamfers of a radius and the other
// chamfer tools), the rubber band each mode shows, and the small geometry they rest on. Every
// cycle that stores something is one undo step; a cycle that stores nothing leaves the undo
// stack as it was. User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "foundation/geometry_types.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/shape_outlines.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class lPOLY;
struct EDIT_TRACKER;
struct TOOL_STATE;
struct TRACKER_SHAPE;

namespace settings_field {
// Insert > Chamfer of Radius: the radius (database units; 0 means the default 100000).
inline constexpr Setting<int32_t> chamfer_radius{4112};
} // namespace settings_field

// Bit 1 of the zoom and insert options (g_zoom_insert_options, Insert > Arc Chamfer Mode): Insert
// Chamfer makes an arc tangent to both rails instead of a straight chamfer.
inline constexpr uint8_t k_arc_chamfer_mode = 2;

// The tool commands of Insert > Chamfer of Radius and of the check point tool.
inline constexpr uint32_t k_chamfer_of_radius_tool = 33735;
inline constexpr uint32_t k_check_point_tool = 34109;

// The start every tracker tool runs: the tracker stopped and reset, and the shape the tool
// carries at the cursor shown. Registered for every tracker tool by install_edit_tracker_tools
// except Chamfer of Radius and the check point tool: the window program
// registers their starts, which ask their radius or open the checkplot before they run this.
void edit_tracker_tool_start(TOOL_STATE& active);
// The radius of Chamfer of Radius (database units): the setting, 100000 while it holds none.
int32_t stored_chamfer_radius();
// The click of the check point tool (tracker mode 40), which the window program registers
// with its start: the rectangle tracker's click; the box when this click completed one (two
// clicks, or three with Shift for a turned one), else none. Stores nothing itself.
std::optional<ROTATED_RECT> check_point_tool_click(TOOL_STATE& active);

// Insert > Component (33937) carries the outline of the chosen package at the cursor: the handler
// gives it about the package origin in database units (null: nothing to carry). Filled by the
// components' commands when the tool starts.
extern std::function<std::shared_ptr<const lPOLYGROUP_CHAIN>()> g_component_insert_outline;

// Registers the tool starts and clicks of every tracker tool (but the two above) and fills the
// tracker's hooks.
void install_edit_tracker_tools();

// The tracker mode of a tool command (0 for a command that is no tracker tool); Stretch Traces
// and Drag Endpoint take 21 when the orthogonal drag option is on, Chamfer 26 with Shift and 27
// with Ctrl.
int tracker_mode_of_command(uint32_t command, int modifiers);
// The element kind a tool carries at the cursor while it waits for its first click (0 pad, 2
// arc, 255 none).
int carried_kind_of_command(uint32_t command);

// What the view paints over its picture now, for the cursor at `cursor`: the edit tracker's
// shapes and the rubber band of its current mode.
std::vector<TRACKER_SHAPE> tracker_overlays(lPOINT cursor);
// The tracker's protocol: a click of the tool running `mode` at the view's cursor, and the start
// of a cycle.
void tracker_click(int mode);
bool tracker_begin(int mode);
// Carries the insertion shape of `kind` at the cursor (mode 1): 0 a pad, 1 a trace and 2 an arc
// (the current D code's aperture), 5 a component (g_component_insert_outline).
void show_insert_shape(uint8_t kind);

// The 45-degree stretch: p moved onto the horizontal, vertical or diagonal through `from`.
lPOINT snap_to_45(lPOINT from, lPOINT p);
// The path of the 90-degree elbow of the trace a-b (ends ordered so that a.y <= b.y) through c.
std::vector<lPOINT> ninety_degree_elbow_path(lPOINT a, lPOINT b, lPOINT c);
// A shaving line's direction rounded to a multiple of 7.5 degrees (radians in, radians out).
double shave_line_angle(double radians);
// The path cut at a travel length: both null unless 0 < length < the path's travel length.
std::pair<std::unique_ptr<lPOLY>, std::unique_ptr<lPOLY>> split_path_at_length(const lPOLY& path,
                                                                               double length);
// The closed polygons of a chain of points (first point first); self-crossings are split.
lPOLYGROUP_CHAIN polygon_from_segment_chain(const std::vector<lPOINT>& points);
// Edit > Edit Traces > Delete Vertex at the cursor: the picked straight trace and the one other
// trace meeting it at its nearer end become one trace between their far ends. "More than two
// traces meet at this point" when more meet there; nothing without a second trace.
bool delete_trace_vertex();
// The Select By DCode tool's click: every element of the D code of the pad, trace or arc under
// the cursor is selected (Shift adds, Ctrl removes, none or both replace); the current D code
// and the D-code option of the selection state are kept.
void select_by_dcode_tool_click();
// The arc chamfer of Insert Chamfer in arc chamfer mode for a cursor point: the arc tangent to
// the rails corner-far0 and corner-far1 whose middle lies nearest the cursor on the bisector
// side (centre on the corner's bisector; the cursor on the arc), with its tangent points on the
// rails (tangent[0] on the rail to far0). None when the cursor is not on the inner side of the
// corner, the rails are in line, or a tangent point leaves its rail. The arc runs clockwise.
struct ARC_CHAMFER {
    lARC arc;
    lPOINT tangent[2];
};
std::optional<ARC_CHAMFER> arc_chamfer_through(lPOINT corner, lPOINT far0, lPOINT far1,
                                               lPOINT cursor);
// Insert > Chamfer of Radius at a point: an arc of `radius` tangent to the two straight traces
// meeting at the picked corner replaces the corner. True when an arc was stored.
bool insert_chamfer_of_radius(lPOINT at, int32_t radius);

// The rubber band of tracker modes run by tools outside this file (the move layer line, the
// shave readout): called for every mode this file does not draw. Null: nothing drawn.
extern void (*g_tool_mode_overlay)(const EDIT_TRACKER& tracker, lPOINT cursor,
                                   std::vector<TRACKER_SHAPE>& out);
// The click of Break Traces And Clip Polygons (Ctrl+B): the straight trace nearest the
// crosshair is broken at its point nearest to it into two traces, one undo step; its layer
// becomes current and everything else is deselected first when asked. "Could not pick a
// straight trace. Drag a frame for other kinds of elements" when there is none; a click at an
// end of the trace changes nothing. True when the trace was broken.
bool split_trace_at_cursor(bool deselect_first);
