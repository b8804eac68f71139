#pragma once
// The keys that walk over the inspected element (the one the last pick found, g_picked_element):
// Go > Other Endpoint (E, 32998) steps to the other end of a trace or arc, or to the next vertex
// of a polygon; Go > Arc Center (Shift+E, 32999) goes to an arc's centre, or back one vertex of a
// polygon. The crosshair goes to the point reached. User-interface thread only.

struct ELEMENT_VALUE;

// Steps the value's selected point. With centre_or_back: an arc selects its centre, a polygon
// steps back one edge; pads, traces and the other kinds change nothing. Without it: a polygon
// steps on to its next edge (wrapping after the last); traces and arcs switch between their two
// ends (a selected centre becomes the first end). Routing paths step through their vertices in
// go_to_inspected_point (database/nearest_search.h) and change nothing here. True when the
// selected point changed its meaning.
bool toggle_end(ELEMENT_VALUE& value, bool centre_or_back);

// Whether the inspected element can be walked: none picked is error 83; one on a hidden layer,
// of a kind not displayed or drawn with a blanked D code is error 38.
bool inspected_element_usable();

// Commands 32998 (arc_centre false) and 32999: when usable, the inspected element steps and the
// crosshair goes to its selected point (recentring when it is not visible); a step that is not
// possible is error 51. A routing path steps to its next vertex (back one with arc_centre),
// starting from the vertex nearest the crosshair when the crosshair is not on the current one;
// the status line shows the vertex, and the end of an open path beeps with "End of path".
// False when nothing moved.
bool go_to_inspected_point(bool arc_centre);
