/*
 * Runs two interactive tools, one that shaves a picked pad along a line and one that moves a whole
 * layer so that two picked elements meet. Both go through tool_click and keep their progress in
 * the caller's step: 0 waits for the first pick, 1 for the second point. Between clicks the picked
 * pad or element stays in file-level variables, which the tracker overlay and the width readout
 * also use. end_pad_layer_tools clears that state, and it runs when a tool starts, ends or
 * completes its work. install_pad_layer_tools must have run before clicks can arrive here.
 */
#include "editing/pad_layer_tools.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/edit_scaffolding.h"
#include "editing/edit_tracker_tools.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "layers_dcodes/layer_moves.h"
#include "polyops/DBP_outlines.h"
#include "polyops/polygon_offset.h"
#include "view/EDIT_TRACKER.h"
#include "view/closest_search.h"
#include "view/element_clipping.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t k_shave_pad_tool = 33765;
constexpr uint32_t k_move_layer_tool = 33636;
// The tracker modes of the two tools: the move layer line and the shave readout.
constexpr int k_move_layer_mode = 37;
constexpr int k_shave_mode = 41;

// The pad picked by the Shave Pad Tool: its outline and layer.
std::shared_ptr<const lPOLYGROUP_CHAIN> g_shaved_outline;
// Meaningful only while g_shaved_outline is set; the two are set together on the first click and
// reset together.
int g_shaved_layer = 0;

// The element picked first by the Move Layer Tool.
ELEMENT_VALUE g_layer_element;

bool pad_candidate(REGION* region, ITEM_LINK* item) {
    return region->kind == KIND_PAD && candidate_passes_filter(region, item);
}

bool layer_element_candidate(REGION* region, ITEM_LINK* item) {
    // Relies on the order of the kind constants: every kind up to and including KIND_COMPONENT can
    // be picked, later ones cannot.
    return region->kind <= KIND_COMPONENT && candidate_passes_filter(region, item);
}

// The closest element at p that the filter lets through: its value and place. False when
// nothing was found or only a step-and-repeat copy (not the element itself).
bool pick_at(lPOINT p, bool (*filter)(REGION*, ITEM_LINK*), ELEMENT_VALUE& out, DBP& element) {
    // The candidate filter is global, so the one in force is put aside for the search and restored
    // once the choice is made.
    auto* const saved = g_candidate_filter;
    g_candidate_filter = filter;
    find_closest_element(p, 0xFFFFFFFFu, 4, false, 2);
    out.reset();
    const CLOSEST_CANDIDATE* c = choose_closest_candidate(out, nullptr);
    g_candidate_filter = saved;
    const bool found = c != nullptr && out.offset == lPOINT(0, 0);
    if (found)
        element = c->element;
    // The element has been copied out by now, so clearing the candidate list does not affect the
    // caller.
    g_closest_candidates.clear();
    return found;
}

// The point of the outline nearest to p (p itself for an empty outline).
lPOINT nearest_outline_point(const lPOLYGROUP_CHAIN& outline, lPOINT p) {
    lPOINT best = p;
    // A negative distance marks that nothing has been measured yet. Later points must be strictly
    // nearer, so the first of two equally near points wins.
    double best_d = -1;
    for (const lPOLYGROUP* g = outline.head; g; g = g->next)
        for (const lPOLY* poly = g->outline(); poly; poly = poly->next) {
            const EDGE_CHAIN chain(*poly, false);
            for (const lPOLY_EDGE& e : chain.edges) {
                const lPOINT q = edge_closest_point(e, p.x, p.y);
                const double d = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
                if (best_d < 0 || d < best_d) {
                    best_d = d;
                    best = q;
                }
            }
        }
    return best;
}

// The end of a picked element nearest to p: a pad's position, a trace's or arc's nearer end,
// a polygon's nearest outline vertex, else the value's own point.
lPOINT nearest_end(const ELEMENT_VALUE& v, lPOINT p) {
    // Polygons are measured here vertex by vertex, so a click near the middle of a long edge still
    // snaps to one of its corners.
    if (v.kind == KIND_POLYGON && v.polygon) {
        lPOINT best = p;
        double best_d = -1;
        for (const lPOLY* poly = v.polygon->outline(); poly; poly = poly->next)
            for (int i = 0; i < poly->count; ++i) {
                const lPOINT q = poly->vertex_point(i);
                const double d = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
                if (best_d < 0 || d < best_d) {
                    best_d = d;
                    best = q;
                }
            }
        return best;
    }
    return v.nearest_end_point(p.x, p.y);
}

void tools_overlay(const EDIT_TRACKER& t, lPOINT cursor, std::vector<TRACKER_SHAPE>& out) {
    if (t.mode == k_move_layer_mode) {
        out.push_back(TRACKER_SHAPE::line(t.cycle_start, cursor));
        return;
    }
    if (t.mode == k_shave_mode && g_shaved_outline) {
        TRACKER_SHAPE s;
        s.kind = TRACKER_SHAPE::Outline;
        // The shape shares ownership of the outline, so it stays valid even if the tool lets go of
        // its own pointer.
        s.outline = g_shaved_outline;
        out.push_back(s);
        out.push_back(
            TRACKER_SHAPE::line(nearest_outline_point(*g_shaved_outline, cursor), cursor));
    }
}

void start_tracker_mode(int mode, lPOINT at) {
    EDIT_TRACKER& t = g_edit_tracker;
    // The tracker is hidden with its old mode and points before they change, then shown with the
    // new ones.
    t.draw(false);
    t.cycle_start = t.current = at;
    t.mode = t.state = mode;
    t.draw(true);
}

void end_tracker_mode() {
    EDIT_TRACKER& t = g_edit_tracker;
    // Stops the tracker only in one of the two modes set here, so a tracker run by another tool is
    // left alone.
    if (t.mode == k_move_layer_mode || t.mode == k_shave_mode)
        t.stop(true);
}

// Cuts the picked pad along the line (from its outline to the line's end) in one undo step and
// waits for the next pad; a beep and "Point must be inside pad" when the end is outside it.
void shave_along(uint32_t& step, const END_PTS& line);

void tool_click(TOOL_STATE& active) {
    // The step is passed by reference, so the handler itself advances it or sets it back to 0.
    if (active.command == k_shave_pad_tool)
        shave_pad_tool_click(active.step);
    else
        move_layer_tool_click(active.step);
}

void tool_start(TOOL_STATE&) {
    end_pad_layer_tools();
}

void tool_end(uint32_t) {
    end_pad_layer_tools();
}

} // namespace

bool shave_pad_along_line(const lPOLYGROUP_CHAIN& pad_outline, int layer, const END_PTS& line) {
    const lPOLYGROUP* pad = nullptr;
    // The line's end decides which group is cut: the first one containing it. An end outside every
    // group returns false, which the user sees as the point not being inside the pad.
    for (const lPOLYGROUP* g = pad_outline.head; g && !pad; g = g->next)
        if (g->contains_point(line.p2.x, line.p2.y))
            pad = g;
    if (!pad || !pad->outline())
        return false;
    const lRECT box = ring_extent_with_arcs(*pad->outline());
    const double w = double(box.xmax) - box.xmin, h = double(box.ymax) - box.ymin;
    const double big = std::max(w, h), small = std::min(w, h);
    // The margin is a fifth of the smaller side but no more than one mil, and at least 1 unit. At
    // 100 units per mil, a 300 by 200 pad gives min(40, 100) = 40, while a 2000 by 1000 pad gives
    // 100.
    const int32_t margin =
        std::max<int32_t>(1, int32_t(std::min(small / 5, double(round_to_int(g_db_units_per_mil)))));
    const double dx = double(line.p2.x) - line.p1.x, dy = double(line.p2.y) - line.p1.y;
    const double length = double(round_to_int(std::hypot(dx, dy)));
    // Start and end coincide, so the line has no direction to cut along.
    if (length <= 0)
        return false;
    // The cutting rectangle in a frame along the line, origin at its middle: from beyond the
    // outline (the margin and the line's length behind its start) to the line's end.
    const double angle = shave_line_angle(std::atan2(dy, dx));
    const double c = std::cos(angle), s = std::sin(angle);
    const double mx = (double(line.p1.x) + line.p2.x) / 2, my = (double(line.p1.y) + line.p2.y) / 2;
    // With length 40 and margin 10, x runs from -50 to 20. The line itself spans -20 to 20, so the
    // rectangle ends exactly at its end and begins 30 units behind its start. Across the line it
    // reaches twice the larger side of the pad each way, which is wider than the pad at any angle.
    const double x0 = -(margin + length), x1 = length / 2, y0 = -2 * big, y1 = 2 * big;
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    lPOINT points[4];
    // Rotates each corner by the line's angle and then shifts it to the line's middle, rounding
    // only the final coordinates.
    for (int i = 0; i < 4; ++i)
        points[i] = lPOINT(round_to_int(mx + corners[i][0] * c - corners[i][1] * s),
                           round_to_int(my + corners[i][0] * s + corners[i][1] * c));
    const lPOLYGROUP cutter{lPOLY(points, 4)};
    // The pad grown by the margin on every side (the offset takes a width), its largest piece.
    lPOLYGROUP_CHAIN grown;
    grown.assign_group(*pad);
    offset_group_chain(grown, 2 * margin, false);
    // Later steps work on a single piece, even if growing the pad left several.
    grown.keep_largest();
    if (grown.is_empty())
        return false;
    grown.combine_each_with(cutter);
    grown.remove_empty();
    if (grown.is_empty())
        return false;
    const int stored = store_polygons_pending(grown.head, layer, -2);
    // Storing took over the groups; without this the chain would free them as well when it goes
    // out of scope.
    grown.head = nullptr;
    return stored > 0;
}

void shave_pad_tool_click(uint32_t& step) {
    const lPOINT at = view_cursor();
    if (step == 0) {
        ELEMENT_VALUE pad;
        DBP element;
        if (!pick_at(at, pad_candidate, pad, element)) {
            sound_warning_beep();
            show_status_text("Could not pick a pad");
            return;
        }
        // The slot is checked against the valid range before it indexes the D code table, as a pad
        // may have no slot in it.
        if (pad.slot >= 0 && pad.slot < k_no_dcode_slot &&
            g_dcode_table.entries[pad.slot].aperture.shape == k_shape_drill) {
            sound_warning_beep();
            show_status_text("Cannot shave NC drill holes");
            return;
        }
        std::unique_ptr<lPOLYGROUP_CHAIN> outline_chain = outline(element);
        if (!outline_chain || outline_chain->is_empty()) {
            sound_warning_beep();
            show_status_text("Could not pick a pad");
            return;
        }
        // Everything that can refuse the pad comes before this point, so a failed pick leaves the
        // tool at step 0 with no outline held.
        g_shaved_outline = std::move(outline_chain);
        g_shaved_layer = pad.layer;
        start_tracker_mode(k_shave_mode, at);
        step = 1;
        return;
    }
    // Step 1 without an outline cannot be continued, so the tool returns to picking a pad and this
    // click does nothing else.
    if (!g_shaved_outline) {
        step = 0;
        return;
    }
    shave_along(step, END_PTS(nearest_outline_point(*g_shaved_outline, at), at));
}

int32_t shave_pad_tool_width() {
    if (!g_shaved_outline)
        return 0;
    const lPOINT at = view_cursor();
    // Measures the same line that a click would cut along, so the readout matches the depth the
    // next click gives.
    const lPOINT from = nearest_outline_point(*g_shaved_outline, at);
    return round_to_int(std::hypot(double(at.x) - from.x, double(at.y) - from.y));
}

void shave_pad_tool_typed_width(uint32_t& step, int32_t width) {
    if (step == 0 || !g_shaved_outline) {
        sound_warning_beep();
        show_status_text("Pick the pad to shave first");
        return;
    }
    if (width <= 0) {
        sound_warning_beep();
        show_status_text("The shave width must be greater than 0");
        return;
    }
    // The cursor gives only the direction; the typed width gives the depth. From an outline point
    // (100, 0) with the cursor at (100, 30), a width of 12 puts the end at (100, 12).
    const lPOINT at = view_cursor();
    const lPOINT from = nearest_outline_point(*g_shaved_outline, at);
    double dx = double(at.x) - from.x, dy = double(at.y) - from.y;
    if (dx == 0 && dy == 0) {
        // On the outline: into the pad, toward the middle of its box.
        const lRECT box = g_shaved_outline->head && g_shaved_outline->head->outline()
                              ? ring_extent_with_arcs(*g_shaved_outline->head->outline())
                              : lRECT();
        dx = (double(box.xmin) + box.xmax) / 2 - from.x;
        dy = (double(box.ymin) + box.ymax) / 2 - from.y;
    }
    const double length = std::hypot(dx, dy);
    // Still zero when the outline point is also the middle of the box, so there is no direction to
    // go in.
    if (!(length > 0)) {
        sound_warning_beep();
        show_status_text("Point must be inside pad");
        return;
    }
    const lPOINT to(round_to_int(from.x + dx / length * width),
                    round_to_int(from.y + dy / length * width));
    shave_along(step, END_PTS(from, to));
}

namespace {

void shave_along(uint32_t& step, const END_PTS& line) {
    bool shaved = false;
    {
        BUSY_GUARD busy(1);
        UndoStepScope undo;
        try {
            // The shape is only pending until the commit, which is why a result of false needs no
            // commit and an exception clears the pending tables before it travels on.
            shaved = shave_pad_along_line(*g_shaved_outline, g_shaved_layer, line);
            if (shaved)
                commit_and_refresh_layers(true);
        } catch (...) {
            // Nothing half made stays behind.
            clear_pending_tables();
            throw;
        }
    }
    // The step and the outline are left as they are, so the user can click or type again for the
    // same pad.
    if (!shaved) {
        sound_warning_beep();
        show_status_text("Point must be inside pad");
        return;
    }
    end_pad_layer_tools();
    step = 0;
    request_view_redraw();
    show_status_text("Done");
}

} // namespace

void move_layer_tool_click(uint32_t& step) {
    const lPOINT at = view_cursor();
    ELEMENT_VALUE picked;
    DBP element;
    // A miss on the second click leaves step 1 and the first element in place, so only the second
    // pick has to be repeated.
    if (!pick_at(at, layer_element_candidate, picked, element)) {
        sound_warning_beep();
        return;
    }
    if (step == 0) {
        pick_select_at_cursor(0);
        g_layer_element = picked;
        // The second pick may lie on any active layer.
        g_selection_state.set_layer_scope(true);
        start_tracker_mode(k_move_layer_mode, nearest_end(picked, at));
        show_progress("Preparing to move layer %d", picked.layer);
        step = 1;
        request_view_redraw();
        return;
    }
    const EDIT_TRACKER& t = g_edit_tracker;
    // The start point and the layer are copied before end_pad_layer_tools, which stops the tracker
    // and resets g_layer_element.
    const lPOINT from = t.mode == k_move_layer_mode ? t.cycle_start : nearest_end(g_layer_element, at);
    const lPOINT to = nearest_end(picked, at);
    const int layer = g_layer_element.layer;
    end_pad_layer_tools();
    step = 0;
    select_all(false);
    clear_progress_text();
    // The offset carries the first element's end onto the second's: from (10, 10) to (25, 5) moves
    // the layer by (15, -5).
    const lPOINT offset(to.x - from.x, to.y - from.y);
    // Both picks gave the same point, so nothing would move. The step is already 0, and the next
    // click starts a new first pick.
    if (offset == lPOINT(0, 0)) {
        report_error(86);
        request_view_redraw();
        return;
    }
    {
        BUSY_GUARD busy(1);
        move_layers_by_offsets({{layer, offset}});
    }
    request_view_redraw();
}

// Can be called repeatedly and with no pick active. It does not touch the step, so the click
// handlers set that to 0 themselves.
void end_pad_layer_tools() {
    end_tracker_mode();
    g_shaved_outline.reset();
    g_shaved_layer = 0;
    g_layer_element.reset();
}

void install_pad_layer_tools() {
    g_tool_mode_overlay = tools_overlay;
    // Both tools share the same three handlers; tool_click tells them apart by the active command.
    for (uint32_t c : {k_shave_pad_tool, k_move_layer_tool}) {
        register_tool_start(c, tool_start);
        register_tool_click(c, tool_click);
        register_tool_end(c, tool_end);
    }
}
