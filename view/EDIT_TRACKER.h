#pragma once
// The edit tracker: the one state machine of the view's interactive editing. It holds the
// frame (or line) dragged by the selection and zoom tools, the state of the edit and insertion
// tools (mode, start and current point, the element being built, the picked element, the
// polygon being entered, the carried insertion outline) and the overlay flags. Nothing is drawn
// by exclusive-or: `overlays()` hands the view a list of shapes in database units that the view
// paints over its cached picture at every paint, and `draw`, `redraw` and `stop` change the
// state and ask the view for a repaint. What each tool does on its clicks, and the rubber band
// of each mode, belong to the element-editing subsystem (editing/edit_tracker_tools.h), which
// registers the tools' starts and clicks (view/tool_state.h, view/tool_clicks.h).
// One global object; user-interface thread only.

#include "database/ELEMENT_VALUE.h"
#include "foundation/geometry_types.h"
#include "geometry/LINE_ABC.h"
#include "geometry/lARC.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class lPOLYGROUP_CHAIN;

// One piece of the tracker's overlay, in database units.
struct TRACKER_SHAPE {
    enum Kind : uint8_t { Line, Box, Arc, Outline, Marker };
    Kind kind = Line;
    END_PTS ends;  // Line, Box (two opposite corners), Marker (p1)
    lARC arc;      // Arc (clockwise, centre absolute)
    lPOINT offset; // Outline: drawn moved by this
    std::shared_ptr<const lPOLYGROUP_CHAIN> outline;

    static TRACKER_SHAPE line(lPOINT a, lPOINT b) {
        TRACKER_SHAPE s;
        s.ends = END_PTS(a, b);
        return s;
    }
};
// One line per shape ("line x1,y1 x2,y2", "box ...", "arc cx,cy r sx,sy ex,ey", "outline dx,dy
// <groups> <box>", "marker x,y"), for tests and logs.
std::string overlay_text(const std::vector<TRACKER_SHAPE>& shapes);

// The chamfer and trace-drag record of a trace edit in progress: rail 0, rail 1 and the chamfer
// (the picked trace for the drag tools); KIND_NONE marks an empty slot; `end` of each value is
// the end that touches the corner.
struct CHAMFER_EDIT {
    bool is_arc = false;
    ELEMENT_VALUE element[3];
    lPOINT corner{0x7FFFFFFF, 0x7FFFFFFF};
    lPOINT far_end[2];
    lPOINT grab;
    lPOINT last_valid{0x7FFFFFFF, 0x7FFFFFFF};
    bool has_valid = false;
    // The previewed chamfer (a trace from start to end, or an arc).
    END_PTS preview;
    lARC preview_arc;
};

// Overlay flag bits.
namespace tracker_flag {
constexpr uint8_t dragged_outline = 1, distance_line = 2, closest_distance = 4, frame = 8,
                  other = 16, frame_is_line = 32;
}

struct EDIT_TRACKER {
    // The frame as the view's tools know it (kept in step with the frame flags).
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
    // > 1 while a construction is in progress (the mode).
    int state = 0;

    // The perpendicular bisector of an arc's chord.
    LINE_ABC constraint;
    lPOINT last_point;
    // The carried insertion outline about the origin (null: not made yet); made once per D-code
    // or layer change and only moved with the cursor.
    std::shared_ptr<const lPOLYGROUP_CHAIN> insert_outline;
    std::optional<CHAMFER_EDIT> chamfer;
    // The polygon being entered: {previous point, new point} pairs.
    std::vector<std::pair<lPOINT, lPOINT>> polygon;
    bool preview_valid = false;
    int mode = 0;
    bool drawn = false;
    uint8_t flags = 0;
    bool clockwise_arc = false;
    bool pair_order = false;
    lPOINT cycle_start; // the first click of the cycle
    lPOINT current;     // the latest (snapped) cursor point
    END_PTS distance_line;
    END_PTS closest;
    std::shared_ptr<const lPOLYGROUP_CHAIN> dragged_outline;
    // The element outline the closest-element distance measures from; null: it measures from
    // the fixed anchor closest.p1.
    std::shared_ptr<const lPOLYGROUP_CHAIN> measured_outline;
    lPOINT drag_reference;
    std::optional<END_PTS> rect_base;
    // Clicks of one rectangle cycle: 2, or 3 when Shift was held at the first click.
    int rect_clicks = 2;
    ELEMENT_VALUE edited;
    ELEMENT_VALUE stored;
    bool swapped_ends = false;

    // The tracker shows something or a cycle runs.
    bool active() const { return mode != 0 || (flags & 0x1F) != 0; }

    // The frame: op -1 starts it (or, with as_line, a line) at (x, y), 0 moves its second corner
    // there (only while a frame is shown), 1 removes it, any other op shows the view's other
    // overlay instead. The last frame removed stays in start/end_point.
    void track_frame(int op, int32_t x, int32_t y, bool as_line);
    // The frame under the view's older codes: 1 start, 0 move, -1 stop (kept as the last frame),
    // 2 erase. Goes through track_frame.
    void rubber_frame(int op, bool line, lPOINT p);
    // The frame as a normalised rectangle.
    lRECT rubber_rect() const;

    // Overlay on (at the current cursor) or off; nothing when inactive or already so.
    void draw(bool on);
    void redraw();
    // Ends the cycle (see end) with the overlay taken away first and put back when still active.
    void stop(bool reset);
    // Ends the cycle: back to carrying the insertion shape (mode 1) when one is carried and not
    // reset, else idle; the chamfer record and the dragged outlines are dropped; with reset the
    // polygon vertex list and a leftover frame too. The distance overlays stay.
    void end(bool reset);
    // The insertion outline is built again from the current D code at the next drawing.
    void refresh_cursor_overlay();
    // Mode 6: the corner of the trace pair goes to the other side. False in other modes.
    bool toggle_pair_order();
    // Mode 13: the view's cursor goes to the nearest vertex of the polygon being entered that is
    // visible; a warning beep otherwise.
    void snap_to_polygon_vertex();
    // The distance line overlay on or off.
    void show_distance_line(bool on);
    // The closest-element distance on (from `outline`, or from the fixed point `anchor` when
    // the outline is null) or off.
    void show_closest_distance(bool on, lPOINT anchor,
                               std::shared_ptr<const lPOLYGROUP_CHAIN> outline);
    // The closest-element distance for the cursor: from the measured outline's point nearest to
    // the cursor (the cursor itself when inside the outline), or from the fixed anchor, to the
    // cursor.
    END_PTS closest_distance_line(lPOINT cursor) const;

    // What the view paints over its picture now, for the cursor at `cursor`, but for the rubber
    // band of the current mode, which the edit tools add (tracker_overlays,
    // editing/edit_tracker_tools.h).
    std::vector<TRACKER_SHAPE> overlays(lPOINT cursor) const;
};

extern EDIT_TRACKER g_edit_tracker;
