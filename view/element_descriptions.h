#pragma once
// The texts that tell the user what an element is: the status-line description after a pick,
// the arc and polygon parts it is built from, and describe_and_take_over, which makes a picked
// element current and describes it. Coordinates and lengths are in the display unit with its
// decimals, trailing zeros removed. Reads the D-code table, the net names and the selection
// state; user-interface thread only; nothing throws.

#include "platform/CString.h"

struct ELEMENT_VALUE;
struct SELECTION_STATE;
class lPOLY;
class lPOLYGROUP;
struct lARC;
struct lPOLY_EDGE;
class ROUTING_PATH;

// "Circle:" for a full circle, else "Arc: (start) (end) len=<length>"; then " C=(<x> <y>) R=<r>".
// The arc's points are absolute.
CString describe_arc(const lARC& arc);
// ": <n> vertices.", " Holes=<h>" when a group of more than one polygon is given, then a blank
// and the polygon's box as two parenthesised points.
CString describe_polygon(const lPOLY& polygon, const lPOLYGROUP* group);
// "Open", "CW" or "CCW", then "None", "Left" or "Right", then "T<tool>: <tool description>",
// joined by ", ".
CString path_summary(ROUTING_PATH& path);
// "Routing Path: <n> edges <summary>, Prec <precedence>. Length=<tool travel>"; the edges are
// those of the tool-compensated path.
CString describe_path(ROUTING_PATH& path);
// The status-line description: "Pad: x y", "Trace: (x1, y1) (x2, y2) len=l", the arc text,
// "Polygon[ hole]: ...", the path text, "Component: <designator>, <package> <angle>...",
// "Text: x y"; then " (scratch)", the aperture, " Net <net>", the current
// property and, for text, its font in parentheses.
CString status_description(const ELEMENT_VALUE& value, const SELECTION_STATE& state);
// The state takes the value over, then the status line shows status_description.
void describe_and_take_over(SELECTION_STATE& state, const ELEMENT_VALUE& value);

// The kind names: "Pad", "Trace", "Arc", "Polygon", "Path", "Component", "S&R", "Text", "?".
const char* element_kind_name(int kind);
// The information text of an element: brief, one line "Layer <l>: <kind>..." with the D code
// and net; long, "**<kind>**\n" and several lines. "Undefined" for an empty value.
CString describe_element(const ELEMENT_VALUE& value, bool brief);
// The one-line form of reports: "Layer <l>: <kind>: ..." with lengths, D code, net and
// " (scratch)" for an even sublayer; "Undefined" for blocks and empty values.
CString describe_element_line(const ELEMENT_VALUE& value);
// "Straight=<len>; (x1, y1) (x2, y2) (dx dy)" or "Arc=<len> R=<r> Angle=<a> degr <end>, C=<c>,
// q=<quadrants>".
CString describe_edge(const lPOLY_EDGE& edge);
// Picks the element closest to the crosshair into g_picked_element (ties stepped by repeated
// calls) and describes it in the status line; with align the crosshair moves onto it. Nothing
// found: a warning beep and "Nothing found", with the active limits in parentheses.
bool describe_closest(bool align);
