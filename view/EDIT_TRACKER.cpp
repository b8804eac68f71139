/*
 * Keeps the state of interactive editing in the view and turns it into shapes to paint. Tools
 * change the mode, the flag bits and the points held in one global tracker; the methods then ask
 * the window for a repaint through an optional hook, and overlays() builds the shape list from
 * that state for a given cursor. Several methods bracket their change with draw(false) and
 * draw(true), which do nothing while the tracker is inactive. track_frame() keeps the frame bits
 * and the rubber record in step, and end() decides which mode follows a finished cycle.
 */
#include "view/EDIT_TRACKER.h"

#include "foundation/messages.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "view/RenderState.h"
#include "view/distance_mode.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

#include <cmath>
#include <cstdio>
#include <sstream>

EDIT_TRACKER g_edit_tracker;
bool g_distance_from_edge = false;

namespace {

void repaint_overlays() {
    if (g_view_window_seam.repaint_overlays)
        g_view_window_seam.repaint_overlays();
}

std::string point_text(lPOINT p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

} // namespace

std::string overlay_text(const std::vector<TRACKER_SHAPE>& shapes) {
    std::ostringstream out;
    for (const TRACKER_SHAPE& s : shapes) {
        switch (s.kind) {
        case TRACKER_SHAPE::Line:
            out << "line " << point_text(s.ends.p1) << " " << point_text(s.ends.p2);
            break;
        case TRACKER_SHAPE::Box:
            out << "box " << point_text(s.ends.p1) << " " << point_text(s.ends.p2);
            break;
        case TRACKER_SHAPE::Arc:
            out << "arc " << point_text(s.arc.centre) << " r" << s.arc.radius << " "
                << point_text(s.arc.start_abs()) << " " << point_text(s.arc.end_abs());
            break;
        case TRACKER_SHAPE::Outline: {
            // A null outline prints a group count of 0. Otherwise each group of the chain counts,
            // but only one with an outline polygon widens the box.
            int groups = 0;
            lRECT box;
            if (s.outline)
                for (const lPOLYGROUP* g = s.outline->head; g; g = g->next) {
                    ++groups;
                    if (const lPOLY* p = g->outline())
                        box.include(p->box);
                }
            out << "outline " << point_text(s.offset) << " " << groups << " "
                << box.xmin + s.offset.x << "," << box.ymin + s.offset.y << ","
                << box.xmax + s.offset.x << "," << box.ymax + s.offset.y;
            break;
        }
        case TRACKER_SHAPE::Marker:
            out << "marker " << point_text(s.ends.p1);
            break;
        }
        out << "\n";
    }
    return out.str();
}

void EDIT_TRACKER::track_frame(int op, int32_t x, int32_t y, bool as_line) {
    const lPOINT p(x, y);
    switch (op) {
    case -1:
        // A new frame replaces the other overlay and clears a line bit left by an earlier frame,
        // so as_line alone decides the shape. Both corners start at p, and the frame has no size
        // until the first move.
        flags = uint8_t((flags & ~(tracker_flag::other | tracker_flag::frame_is_line)) |
                        tracker_flag::frame | (as_line ? tracker_flag::frame_is_line : 0));
        rubber.anchor = rubber.current = p;
        break;
    case 0:
        if (flags & tracker_flag::frame)
            rubber.current = p;
        break;
    case 1:
        // Only a frame in progress is kept: removing one when none is shown leaves start and
        // end_point alone. The corners come from rubber; x and y play no part here.
        if (flags & tracker_flag::frame) {
            start = rubber.anchor;
            end_point = rubber.current;
        }
        flags &=
            uint8_t(~(tracker_flag::frame | tracker_flag::other | tracker_flag::frame_is_line));
        break;
    default:
        // start and end_point are not updated, so a frame displaced by the other overlay does not
        // become the last frame.
        flags = uint8_t((flags & ~(tracker_flag::frame | tracker_flag::frame_is_line)) |
                        tracker_flag::other);
        break;
    }
    rubber.shown = (flags & tracker_flag::frame) != 0;
    rubber.line = (flags & tracker_flag::frame_is_line) != 0;
    repaint_overlays();
}

void EDIT_TRACKER::rubber_frame(int op, bool line, lPOINT p) {
    switch (op) {
    case 1:
        track_frame(-1, p.x, p.y, line);
        break;
    case 0:
        track_frame(0, p.x, p.y, line);
        break;
    default:
        // -1 (stop) and 2 (erase) both take the frame away; the last one stays in start and
        // end_point.
        track_frame(1, p.x, p.y, false);
        break;
    }
}

lRECT EDIT_TRACKER::rubber_rect() const {
    // The drag may go in any direction, so the corners are sorted: anchor (10,20) and current
    // (4,30) give x from 4 to 10 and y from 20 to 30.
    lRECT r(rubber.anchor.x, rubber.anchor.y, rubber.current.x, rubber.current.y);
    r.normalize();
    return r;
}

void EDIT_TRACKER::draw(bool on) {
    // drawn only suppresses repeated requests. overlays() does not look at it, so the shapes
    // returned depend on the flags and not on this switch.
    if (!active() || drawn == on)
        return;
    if (on)
        last_point = view_cursor();
    drawn = on;
    repaint_overlays();
}

void EDIT_TRACKER::redraw() {
    if (!active())
        return;
    draw(false);
    draw(true);
}

void EDIT_TRACKER::stop(bool reset) {
    // The overlay goes first because draw() ignores calls once end() has made the tracker
    // inactive. For the same reason the last call does something only if mode 1 or a flag bit
    // remains.
    draw(false);
    end(reset);
    draw(true);
}

void EDIT_TRACKER::end(bool reset) {
    // Modes 20 to 27 and 29 to 35 go idle even while an insertion outline is carried. Without
    // reset and with an outline, mode 28 returns to 1, but mode 27 goes to 0 and drops the
    // outline.
    const bool trace_edit = (mode >= 20 && mode <= 27) || (mode >= 29 && mode <= 35);
    if (!reset && insert_outline && !trace_edit) {
        mode = 1;
    } else {
        mode = 0;
        insert_outline.reset();
    }
    chamfer.reset();
    dragged_outline.reset();
    flags &= uint8_t(~tracker_flag::dragged_outline);
    rect_base.reset();
    preview_valid = false;
    if (reset) {
        polygon.clear();
        // The frame tools that share the tracker expect a reset to take a leftover frame away.
        if (rubber.shown)
            track_frame(1, rubber.current.x, rubber.current.y, false);
    }
    state = mode;
    // An inactive tracker must not stay marked as drawn: draw(false) would return early, and the
    // next draw(true) would take the overlay as already shown.
    if (!active())
        drawn = false;
    repaint_overlays();
}

void EDIT_TRACKER::refresh_cursor_overlay() {
    if (!active())
        return;
    draw(false);
    insert_outline.reset();
    draw(true);
}

bool EDIT_TRACKER::toggle_pair_order() {
    if (mode != 6)
        return false;
    draw(false);
    pair_order = !pair_order;
    draw(true);
    return true;
}

void EDIT_TRACKER::snap_to_polygon_vertex() {
    if (mode != 13 || polygon.empty()) {
        sound_warning_beep();
        return;
    }
    const lPOINT c = view_cursor();
    const lRECT visible = g_view_box;
    bool found = false;
    double best = 0;
    lPOINT at;
    // An inverted view box filters nothing. Distances are rounded to whole units before they are
    // compared, so 5.2 and 5.4 both count as 5 and the vertex considered first is kept.
    auto consider = [&](lPOINT p) {
        if (!visible.is_inverted() && !visible.contains(p))
            return;
        const double d = std::llround(std::hypot(double(p.x) - c.x, double(p.y) - c.y));
        if (!found || d < best) {
            found = true;
            best = d;
            at = p;
        }
    };
    // The pairs overlap, so the first pair's start and then each pair's end cover the vertices:
    // (A,B), (B,C) gives A, B, C.
    consider(polygon.front().first);
    for (const auto& pair : polygon)
        consider(pair.second);
    if (!found) {
        sound_warning_beep();
        return;
    }
    draw(false);
    set_cursor(at.x, at.y);
    draw(true);
}

void EDIT_TRACKER::show_distance_line(bool on) {
    const bool shown = (flags & tracker_flag::distance_line) != 0;
    if (shown == on)
        return;
    draw(false);
    if (on) {
        flags |= tracker_flag::distance_line;
        distance_line = END_PTS(view_cursor(), view_cursor());
    } else {
        flags &= uint8_t(~tracker_flag::distance_line);
    }
    draw(true);
    // Clearing the bit may leave the tracker inactive, and draw(true) then returns without a
    // repaint; this call still asks for one.
    repaint_overlays();
}

void EDIT_TRACKER::show_closest_distance(bool on, lPOINT anchor,
                                         std::shared_ptr<const lPOLYGROUP_CHAIN> outline) {
    draw(false);
    // The old measurement is dropped first, so a call with on set while one is showing simply
    // switches to the new outline or anchor.
    measured_outline.reset();
    flags &= uint8_t(~tracker_flag::closest_distance);
    if (on) {
        measured_outline = std::move(outline);
        closest = END_PTS(anchor, anchor);
        flags |= tracker_flag::closest_distance;
    }
    draw(true);
    repaint_overlays();
}

END_PTS EDIT_TRACKER::closest_distance_line(lPOINT cursor) const {
    if (!measured_outline)
        return END_PTS(closest.p1, cursor);
    if (measured_outline->contains_point(cursor))
        return END_PTS(cursor, cursor);
    lPOINT best = cursor;
    double best_d = -1;
    for (const lPOLYGROUP* g = measured_outline->head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            if (!p->coords || p->count < 1)
                continue;
            // next_edge() advances i, and i back at 0 means the ring is closed. The test has to
            // stand at the end, since i is also 0 before the first edge.
            for (int32_t i = 0;;) {
                lPOLY_EDGE e;
                p->next_edge(e, i);
                const lPOINT q = edge_closest_point(e, e.flags, cursor.x, cursor.y);
                const double d = std::hypot(double(q.x) - cursor.x, double(q.y) - cursor.y);
                // A negative best_d means no point has been found yet. If no edge gives a valid
                // point, best remains the cursor and the line has zero length.
                if (!q.is_invalid() && (best_d < 0 || d < best_d)) {
                    best_d = d;
                    best = q;
                }
                if (i == 0)
                    break;
            }
        }
    return END_PTS(best, cursor);
}

std::vector<TRACKER_SHAPE> EDIT_TRACKER::overlays(lPOINT cursor) const {
    std::vector<TRACKER_SHAPE> out;
    if (flags & tracker_flag::closest_distance) {
        const END_PTS d = closest_distance_line(cursor);
        out.push_back(TRACKER_SHAPE::line(d.p1, d.p2));
        TRACKER_SHAPE m;
        m.kind = TRACKER_SHAPE::Marker;
        m.ends = END_PTS(d.p1, d.p1);
        out.push_back(m);
    }
    // The far end follows the cursor passed in; the second point stored in distance_line is not
    // used.
    if (flags & tracker_flag::distance_line)
        out.push_back(TRACKER_SHAPE::line(distance_line.p1, cursor));
    if (flags & tracker_flag::frame) {
        TRACKER_SHAPE s = TRACKER_SHAPE::line(rubber.anchor, rubber.current);
        if (!(flags & tracker_flag::frame_is_line))
            s.kind = TRACKER_SHAPE::Box;
        out.push_back(s);
    }
    if ((flags & tracker_flag::dragged_outline) && dragged_outline) {
        TRACKER_SHAPE s;
        s.kind = TRACKER_SHAPE::Outline;
        s.outline = dragged_outline;
        // The outline moves by the cursor's distance from the grab point: reference (100,50) and
        // cursor (130,40) give offset (30,-10).
        s.offset = cursor - drag_reference;
        out.push_back(s);
    }
    return out;
}
