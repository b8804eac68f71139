#pragma once
// The construction tracker of the view as far as the frame, line and zoom tools need it: the
// rubber frame (or rubber line) dragged with the mouse or made with Tab, in database units,
// drawn by the view over its picture in XOR, and the construction state word (greater than 1
// while a construction runs). The constructions of the editing tools (traces, arcs, polygons,
// readouts) belong to the element-editing subsystem; until it is built, start_mode reports that
// and changes nothing. One global object; user-interface thread only.

#include "geometry/geometry_types.h"

#include <cstdint>

struct EDIT_TRACKER {
    struct RUBBER {
        bool shown = false;
        bool line = false; // a line from anchor to current instead of a rectangle
        lPOINT anchor;
        lPOINT current;
    };
    RUBBER rubber;
    // The frame last finished (start and end of the last construction).
    lPOINT start;
    lPOINT end_point;
    // > 1 while a construction is in progress.
    int state = 0;

    // op 1 starts the rubber frame at p, 0 moves its current corner to p, -1 stops it (kept as
    // the last frame, no longer drawn), 2 erases it. `line` makes it a line (start only).
    void rubber_frame(int op, bool line, lPOINT p);
    // The rubber frame as a normalised rectangle.
    lRECT rubber_rect() const;
    // Ends a construction (and the rubber frame); erase removes its feedback.
    void end(bool erase);
    // A construction mode of the editing tools; reports that they are not built and returns
    // false.
    bool start_mode(int mode);
};

extern EDIT_TRACKER g_edit_tracker;
