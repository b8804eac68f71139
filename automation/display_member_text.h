#pragma once
// The text arguments of the display members of the automation interface (Frame, Workspace,
// ViewCenter, Marker, GoToActive): parsed here without the window so that the request
// parser's fuzz target reaches them. Numbers are read locale-free.

#include "foundation/geometry_types.h"

#include <string>
#include <vector>

// numbers joined by ","; an empty list when any item is not a number.
std::vector<double> parse_number_list(const std::string& text);
// Two coordinates in the display unit as a database point; false when not exactly two or out
// of range.
bool parse_user_point(const std::string& text, lPOINT& point);
// A Frame text "x1, y1, x2, y2" against the old frame: equal x (or y) keeps the old width (or
// height); false when it does not give four coordinates.
bool frame_from_text(const std::string& text, const lRECT& old, lRECT& frame);
// A point as two lengths in the display unit joined by ", ".
std::string point_text(const lPOINT& p);
// Whether a Marker text removes the marker: a case-insensitive prefix of "Off" (also empty).
bool is_marker_off_text(const std::string& text);
// The Go > Active Element command of GoToActive: 0 first, 1 next, anything else previous.
int go_to_active_command(long which);
