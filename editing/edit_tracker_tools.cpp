#include "editing/edit_tracker_tools.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/selection_stretch.h"
#include "database/undo_recording.h"
#include "editing/distance_tool.h"
#include "editing/edit_scaffolding.h"
#include "editing/selection_edits.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/distance.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/shape_outlines.h"
#include "geometry/transform.h"
#include "polyops/corner_fillets.h"
#include "polyops/self_crossing_split.h"
#include "polysets/aperture_outlines.h"
#include "view/EDIT_TRACKER.h"
#include "view/RenderState.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/closest_search.h"
#include "view/element_clipping.h"
#include "view/element_insertion.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

int32_t stored_chamfer_radius() {
    const int32_t r = g_app_settings.get(settings_field::chamfer_radius);
    return r > 0 ? r : 100000;
}

namespace {

// The box the check point tool's last click completed (check_point_tool_click takes it).
std::optional<ROTATED_RECT> g_completed_check_box;

constexpr double k_pi = 3.14159265358979323846;

EDIT_TRACKER& tracker() {
    return g_edit_tracker;
}

lPOINT snapped_cursor() {
    return g_screen_grid.snap_cursor();
}

double distance(lPOINT a, lPOINT b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// The orthogonal trace: the cursor moved onto the horizontal or vertical through `from`.
lPOINT orthogonal_point(lPOINT from, lPOINT p) {
    return std::llabs(int64_t(p.x) - from.x) >= std::llabs(int64_t(p.y) - from.y)
               ? lPOINT(p.x, from.y)
               : lPOINT(from.x, p.y);
}

// ---- picking ---------------------------------------------------------------------------------

bool g_pick_straight_only = false;

bool trace_candidate(REGION* region, ITEM_LINK* item) {
    if (region->kind != KIND_TRACE && (g_pick_straight_only || region->kind != KIND_ARC))
        return false;
    return candidate_passes_filter(region, item);
}

// The straight trace (or, unless straight_only, arc) nearest to p in the operation layers.
bool pick_trace_at(lPOINT p, bool straight_only, ELEMENT_VALUE& out) {
    auto* const saved = g_candidate_filter;
    g_pick_straight_only = straight_only;
    g_candidate_filter = trace_candidate;
    find_closest_element(p, 0xFFFFFFFFu, 4, false, 2);
    out.reset();
    const CLOSEST_CANDIDATE* c = choose_closest_candidate(out, nullptr);
    g_candidate_filter = saved;
    g_closest_candidates.clear();
    if (!c || (out.kind != KIND_TRACE && out.kind != KIND_ARC))
        return false;
    // A copy's geometry with an offset is not the stored element: only the element itself.
    return out.offset == lPOINT(0, 0);
}

// Every straight trace of the layer (both tables) with an end at p, other than `not_this`.
std::vector<ELEMENT_VALUE> traces_touching(int layer, lPOINT p, const ELEMENT_VALUE* not_this) {
    std::vector<ELEMENT_VALUE> out;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_TRACE || !r->is_leaf())
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const END_PTS& seg = static_cast<TRACE_ITEM*>(i)->seg;
                    if (seg.p1 != p && seg.p2 != p)
                        continue;
                    if (not_this && not_this->kind == KIND_TRACE &&
                        ((seg.p1 == not_this->seg.p1 && seg.p2 == not_this->seg.p2) ||
                         (seg.p1 == not_this->seg.p2 && seg.p2 == not_this->seg.p1)))
                        continue;
                    ELEMENT_VALUE v;
                    v.load(DBP{r, i});
                    out.push_back(v);
                }
            }
    return out;
}

// ---- storing ---------------------------------------------------------------------------------

// Finds the value in tables 0 and 1, records it for undo and deletes it. False when it is gone.
bool record_and_delete(const ELEMENT_VALUE& value) {
    if (!find_value_in_tables(value, 3))
        return false;
    undo_record_current_item(1); // its before image
    if (!remove_value_element(value, 1u << g_source_table, false))
        return false;
    if (g_walk_cursor.item)
        free_item(value.kind, g_walk_cursor.item);
    g_walk_cursor.item = nullptr;
    return true;
}

// Stores a value at its own layer and sublayer into pending table 2.
bool store_pending(ELEMENT_VALUE value) {
    g_target_table = 2;
    return store_value(value, true);
}

// A new element of a kind with the D code, place and net of another.
ELEMENT_VALUE value_like(const ELEMENT_VALUE& like, uint8_t kind) {
    ELEMENT_VALUE v;
    v.kind = kind;
    v.slot = like.slot;
    v.layer = like.layer;
    v.sublayer = like.sublayer;
    v.attribute = like.attribute;
    return v;
}

ELEMENT_VALUE trace_value(const ELEMENT_VALUE& like, lPOINT a, lPOINT b) {
    ELEMENT_VALUE v = value_like(like, KIND_TRACE);
    v.seg = END_PTS(a, b);
    return v;
}

// Replaces `removed` elements by `added` ones in one undo step. When one of the removed
// elements has vanished, nothing changes and a warning beep says so.
bool replace_elements(const std::vector<ELEMENT_VALUE>& removed,
                      const std::vector<ELEMENT_VALUE>& added) {
    for (const ELEMENT_VALUE& v : removed)
        if (!find_value_in_tables(v, 3)) {
            sound_warning_beep();
            return false;
        }
    BUSY_GUARD busy(1);
    UndoStepScope step;
    for (const ELEMENT_VALUE& v : removed)
        record_and_delete(v);
    for (const ELEMENT_VALUE& v : added)
        if (v.kind != KIND_TRACE || v.seg.p1 != v.seg.p2)
            store_pending(v);
    commit_and_refresh_layers(true);
    request_view_redraw();
    return true;
}

// Stores a point list as traces of the current D code on the insert layers, one undo step.
int store_traces(const std::vector<lPOINT>& points) {
    if (points.size() < 2)
        return 0;
    BUSY_GUARD busy(1);
    UndoStepScope step;
    const int n = store_polyline_traces(current_dcode_index_or_override(), true, &points.back(),
                                        &points.front(), false, false);
    if (n > 0)
        commit_and_refresh_layers(true);
    request_view_redraw();
    return n;
}

// Stores polygon groups on the insert layers (or the operation range), one undo step.
int store_polygons(const lPOLYGROUP_CHAIN& groups) {
    int added = 0;
    BUSY_GUARD busy(1);
    UndoStepScope step;
    for (const lPOLYGROUP* g = groups.head; g; g = g->next) {
        ELEMENT_VALUE v;
        v.kind = KIND_POLYGON;
        v.slot = current_dcode_index_or_override();
        v.polygon = new lPOLYGROUP(*g);
        v.sublayer = -1;
        if (add_to_layers(v, insertion_layer_set(), true) > 0)
            ++added;
    }
    if (added > 0)
        commit_and_refresh_layers(true);
    request_view_redraw();
    return added;
}

// ---- arcs ------------------------------------------------------------------------------------

// The clockwise arc about `centre` from a to b (clockwise) or from b to a; none when the centre
// or the radius is no valid length.
std::optional<lARC> make_arc(lPOINT centre, lPOINT a, lPOINT b, bool clockwise_from_a) {
    if (centre.is_invalid() || a == b)
        return std::nullopt;
    const double r = distance(centre, a);
    if (!(r >= 1.0) || r > 1e9)
        return std::nullopt;
    lARC arc;
    arc.centre = centre;
    arc.radius = round_to_int(r);
    arc.start = (clockwise_from_a ? a : b) - centre;
    arc.end = (clockwise_from_a ? b : a) - centre;
    try {
        arc.complete(false);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    arc.update_quadrants();
    return arc;
}

double cross(lPOINT o, lPOINT a, lPOINT b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// The previewed arc of modes 15 to 18 with the chord a-b and the cursor c.
std::optional<lARC> arc_preview(int mode, const LINE_ABC& constraint, lPOINT a, lPOINT b,
                                lPOINT c) {
    switch (mode) {
    case 15:
    case 17: {
        if (c == a || c == b || cross(a, b, c) == 0)
            return std::nullopt;
        const lPOINT centre =
            constraint.intersect(LINE_ABC::perpendicular_bisector(a.x, a.y, c.x, c.y));
        // a, c, b in clockwise order: the arc from a through c to b runs clockwise.
        return make_arc(centre, a, b, cross(a, c, b) < 0);
    }
    case 16: {
        if (c == a)
            return std::nullopt;
        const lPOINT centre = constraint.intersect(LINE_ABC::perpendicular_through(a, c, a));
        if (centre.is_invalid())
            return std::nullopt;
        // Leaving a towards c: clockwise when c - a points along (r.y, -r.x), r = a - centre.
        const lPOINT r = a - centre, t = c - a;
        const double along = double(t.x) * r.y - double(t.y) * r.x;
        return make_arc(centre, a, b, along > 0);
    }
    case 18: {
        if (c == a || b == a)
            return std::nullopt;
        const double r = distance(a, b);
        const double k = r / distance(a, c);
        const lPOINT end(round_to_int(a.x + (c.x - a.x) * k), round_to_int(a.y + (c.y - a.y) * k));
        if (end == b)
            return std::nullopt;
        return make_arc(a, b, end, tracker().clockwise_arc);
    }
    default:
        return std::nullopt;
    }
}

std::optional<lARC> circle_preview(lPOINT centre, lPOINT p) {
    const double r = distance(centre, p);
    if (!(r >= 1.0) || r > 1e9)
        return std::nullopt;
    lARC a = lARC::make_circle(centre, round_to_int(r));
    return a;
}

// ---- rectangles ------------------------------------------------------------------------------

// The rectangle's corners (closed by the first repeated), or empty when it is degenerate.
std::vector<lPOINT> rectangle_corners(const EDIT_TRACKER& t, lPOINT p) {
    std::vector<lPOINT> c;
    if (t.rect_base) {
        const lPOINT a = t.rect_base->p1, b = t.rect_base->p2;
        const double len = distance(a, b);
        if (len < 1)
            return c;
        // The opposite side passes through the projection of p onto the base's normal.
        const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
        const double h = (double(p.x) - a.x) * -uy + (double(p.y) - a.y) * ux;
        const lPOINT off(round_to_int(-uy * h), round_to_int(ux * h));
        if (off == lPOINT(0, 0))
            return c;
        c = {a, b, b + off, a + off, a};
        return c;
    }
    const lPOINT a = t.cycle_start;
    if (a.x == p.x || a.y == p.y)
        return c;
    c = {a, lPOINT(p.x, a.y), p, lPOINT(a.x, p.y), a};
    return c;
}

lPOINT pair_corner(const EDIT_TRACKER& t, lPOINT p) {
    return t.pair_order ? lPOINT(t.cycle_start.x, p.y) : lPOINT(p.x, t.cycle_start.y);
}

// ---- the carried outline ---------------------------------------------------------------------

std::shared_ptr<const lPOLYGROUP_CHAIN> make_insert_outline(uint8_t kind) {
    if (kind == KIND_COMPONENT)
        return g_component_insert_outline ? g_component_insert_outline() : nullptr;
    const int slot = current_dcode_index_or_override();
    const APERTURE* ap = aperture_of_slot(slot);
    if (!ap || ap->shape == 11)
        return nullptr;
    if (kind == KIND_PAD) {
        // The aperture's own outline about the origin; the renderer's outline caches are left
        // alone (a repaint may be using them).
        if (!build_aperture_outline(*ap))
            return nullptr;
        auto chain = std::make_shared<lPOLYGROUP_CHAIN>();
        chain->head = aperture_groups.head;
        aperture_groups.head = nullptr;
        return chain;
    }
    // Traces and arcs are previewed with a round aperture of the same size.
    const int32_t d = std::max(ap->x, int32_t(1));
    auto chain = std::make_shared<lPOLYGROUP_CHAIN>();
    chain->assign_polygon(lPOLY::from_circle(0, 0, d / 2.0));
    return chain;
}

// The carried outline; an aperture whose outline cannot be made here is carried without one.
std::shared_ptr<const lPOLYGROUP_CHAIN> build_insert_outline(uint8_t kind) {
    try {
        return make_insert_outline(kind);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void push_arc(std::vector<TRACKER_SHAPE>& out, const lARC& arc) {
    TRACKER_SHAPE s;
    s.kind = TRACKER_SHAPE::Arc;
    s.arc = arc;
    out.push_back(s);
}

void push_polyline(std::vector<TRACKER_SHAPE>& out, const std::vector<lPOINT>& points) {
    for (size_t i = 1; i < points.size(); ++i)
        out.push_back(TRACKER_SHAPE::line(points[i - 1], points[i]));
}

std::optional<END_PTS> chamfer_preview(const CHAMFER_EDIT& ch, lPOINT p);
std::optional<ARC_CHAMFER> arc_chamfer_preview(const CHAMFER_EDIT& ch, lPOINT p);
bool chamfer_through(const CHAMFER_EDIT& ch, lPOINT p, END_PTS& out);
ELEMENT_VALUE translated(const ELEMENT_VALUE& v, lPOINT d);
ELEMENT_VALUE rail_value(const ELEMENT_VALUE& rail, lPOINT far, lPOINT moved);
std::optional<lPOINT> one_rail_shift(const CHAMFER_EDIT& ch, lPOINT p);
std::optional<lPOINT> one_rail_slide_preview(const CHAMFER_EDIT& ch, lPOINT p);
std::vector<ELEMENT_VALUE> one_rail_slide_result(const CHAMFER_EDIT& ch, lPOINT d);
std::vector<ELEMENT_VALUE> trace_edit_result(const EDIT_TRACKER& t, lPOINT d);

// The rubber band of the mode for the cursor.
std::optional<lARC> stretched_arc(const EDIT_TRACKER& t, lPOINT p);

void mode_overlay(const EDIT_TRACKER& t, lPOINT cursor, std::vector<TRACKER_SHAPE>& out) {
    const lPOINT p = g_screen_grid.snapping ? g_screen_grid.snap(cursor) : cursor;
    const bool carrying = t.mode == 1 || (t.mode >= 2 && t.mode <= 19);
    if (carrying) {
        auto& cache = const_cast<EDIT_TRACKER&>(t).insert_outline;
        if (!cache)
            cache = build_insert_outline(t.edited.kind == KIND_NONE ? 0 : t.edited.kind);
        if (cache) {
            TRACKER_SHAPE s;
            s.kind = TRACKER_SHAPE::Outline;
            s.outline = cache;
            s.offset = p;
            out.push_back(s);
        }
    }
    switch (t.mode) {
    case 4:
        out.push_back(TRACKER_SHAPE::line(t.cycle_start, p));
        break;
    case 5:
        out.push_back(TRACKER_SHAPE::line(t.cycle_start, orthogonal_point(t.cycle_start, p)));
        break;
    case 6:
        push_polyline(out, {t.cycle_start, pair_corner(t, p), p});
        break;
    case 9:
    case 39:
        out.push_back(TRACKER_SHAPE::line(t.cycle_start, p));
        break;
    case 36: {
        out.push_back(TRACKER_SHAPE::line(t.cycle_start, cursor));
        TRACKER_SHAPE m;
        m.kind = TRACKER_SHAPE::Marker;
        const lPOINT mid = mid_point(t.cycle_start, cursor);
        m.ends = END_PTS(mid, mid);
        out.push_back(m);
        break;
    }
    case 10:
    case 11:
    case 40: {
        const std::vector<lPOINT> c = rectangle_corners(t, p);
        if (!c.empty())
            push_polyline(out, c);
        else if (t.rect_base)
            out.push_back(TRACKER_SHAPE::line(t.rect_base->p1, t.rect_base->p2));
        else
            out.push_back(TRACKER_SHAPE::line(t.cycle_start, p));
        break;
    }
    case 12:
    case 14:
        if (const auto c = circle_preview(t.cycle_start, p))
            push_arc(out, *c);
        break;
    case 13: {
        for (const auto& pair : t.polygon)
            out.push_back(TRACKER_SHAPE::line(pair.first, pair.second));
        out.push_back(TRACKER_SHAPE::line(t.cycle_start, p));
        break;
    }
    case 19:
        out.push_back(TRACKER_SHAPE::line(t.cycle_start, p));
        break;
    case 15:
    case 16:
    case 17:
    case 18:
        if (const auto a = arc_preview(t.mode, t.constraint, t.cycle_start, t.edited.seg.p2, p))
            push_arc(out, *a);
        else
            out.push_back(TRACKER_SHAPE::line(t.cycle_start, t.edited.seg.p2));
        break;
    case 20:
    case 21: {
        const lPOINT q = t.mode == 21 ? snap_to_45(t.cycle_start, p) : p;
        out.push_back(TRACKER_SHAPE::line(t.cycle_start, q));
        break;
    }
    case 22:
        if (const auto a = stretched_arc(t, cursor))
            push_arc(out, *a);
        break;
    case 29:
    case 31:
    case 32:
    case 33:
    case 34:
        if (t.chamfer)
            for (const ELEMENT_VALUE& v : trace_edit_result(t, cursor - t.chamfer->grab)) {
                if (v.kind == KIND_TRACE)
                    out.push_back(TRACKER_SHAPE::line(v.seg.p1, v.seg.p2));
                else if (v.kind == KIND_ARC)
                    push_arc(out, v.arc);
            }
        break;
    case 25:
        if (t.chamfer && t.chamfer->is_arc) {
            CHAMFER_EDIT& ch = const_cast<CHAMFER_EDIT&>(*t.chamfer);
            if (arc_chamfer_through(ch.corner, ch.far_end[0], ch.far_end[1], cursor)) {
                ch.last_valid = cursor;
                ch.has_valid = true;
            }
            if (const auto a = arc_chamfer_preview(ch, cursor)) {
                out.push_back(TRACKER_SHAPE::line(ch.far_end[0], a->tangent[0]));
                push_arc(out, a->arc);
                out.push_back(TRACKER_SHAPE::line(a->tangent[1], ch.far_end[1]));
                show_status("Radius=%s, Length=%s", format_user_length(a->arc.radius).GetString(),
                            format_user_length(round_to_int(a->arc.radius * a->arc.sweep_angle()))
                                .GetString());
            }
            break;
        }
        if (t.chamfer) {
            // The preview keeps the last cursor position that gave a valid chamfer.
            CHAMFER_EDIT& ch = const_cast<CHAMFER_EDIT&>(*t.chamfer);
            END_PTS valid;
            if (chamfer_through(ch, cursor, valid)) {
                ch.last_valid = cursor;
                ch.has_valid = true;
            }
        }
        if (t.chamfer)
            if (const auto c = chamfer_preview(*t.chamfer, cursor)) {
                out.push_back(TRACKER_SHAPE::line(t.chamfer->far_end[0], c->p1));
                out.push_back(TRACKER_SHAPE::line(c->p1, c->p2));
                out.push_back(TRACKER_SHAPE::line(c->p2, t.chamfer->far_end[1]));
            }
        break;
    case 35:
        // The chamfer slides along its one rail; the preview keeps the last valid position.
        if (t.chamfer && one_rail_shift(*t.chamfer, cursor)) {
            CHAMFER_EDIT& ch = const_cast<CHAMFER_EDIT&>(*t.chamfer);
            ch.last_valid = cursor;
            ch.has_valid = true;
        }
        if (t.chamfer)
            if (const auto d = one_rail_slide_preview(*t.chamfer, cursor))
                for (const ELEMENT_VALUE& v : one_rail_slide_result(*t.chamfer, *d)) {
                    if (v.kind == KIND_TRACE)
                        out.push_back(TRACKER_SHAPE::line(v.seg.p1, v.seg.p2));
                    else if (v.kind == KIND_ARC)
                        push_arc(out, v.arc);
                }
        break;
    case 7:
        push_polyline(out, {t.stored.seg.p1, p, t.stored.seg.p2});
        break;
    case 8:
        push_polyline(out, ninety_degree_elbow_path(t.stored.seg.p1, t.stored.seg.p2, p));
        break;
    default:
        if (g_tool_mode_overlay)
            g_tool_mode_overlay(t, cursor, out);
        break;
    }
}

// ---- chamfers -------------------------------------------------------------------------------

// A rail stored again with one end moved: the far end stays, the trace keeps its direction.
ELEMENT_VALUE rail_value(const ELEMENT_VALUE& rail, lPOINT far, lPOINT moved) {
    return rail.seg.p1 == far ? trace_value(rail, far, moved) : trace_value(rail, moved, far);
}

lPOINT other_end(const END_PTS& seg, lPOINT p) {
    return seg.p1 == p ? seg.p2 : seg.p1;
}

double direction_of(const END_PTS& s) {
    return std::atan2(double(s.p2.y) - s.p1.y, double(s.p2.x) - s.p1.x);
}

// The angle between the lines of two segments, 0 to pi / 2.
double line_angle(const END_PTS& a, const END_PTS& b) {
    double d = std::fabs(direction_of(a) - direction_of(b));
    while (d > k_pi)
        d -= k_pi;
    return std::min(d, k_pi - d);
}

// Picks the rails of a chamfer (modes 25, 27, 31) or of an inserted one (26). False, with its
// message, when they are not there.
bool pick_chamfer(EDIT_TRACKER& t, int mode, bool* one_rail = nullptr) {
    const lPOINT c = view_cursor();
    ELEMENT_VALUE picked;
    // Dragging, moving and removing take an arc chamfer too; inserting starts from a trace.
    if (!pick_trace_at(c, mode == 26, picked) ||
        (picked.kind != KIND_TRACE && (mode == 26 || picked.kind != KIND_ARC))) {
        report_error(76, mode == 26 ? "linear " : "");
        return false;
    }
    CHAMFER_EDIT ch;
    ch.grab = c;
    if (mode == 26) {
        const bool first_nearer = distance(c, picked.seg.p1) <= distance(c, picked.seg.p2);
        const lPOINT v = first_nearer ? picked.seg.p1 : picked.seg.p2;
        const std::vector<ELEMENT_VALUE> others = traces_touching(picked.layer, v, &picked);
        const ELEMENT_VALUE* rail = nullptr;
        for (const ELEMENT_VALUE& o : others)
            if (line_angle(o.seg, picked.seg) > 0.017453292519943295) {
                rail = &o;
                break;
            }
        if (!rail) {
            show_error("This point does not connect two straight traces");
            return false;
        }
        ch.element[0] = *rail;
        ch.element[1] = picked;
        ch.far_end[0] = other_end(rail->seg, v);
        ch.far_end[1] = other_end(picked.seg, v);
        ch.corner = v;
        // The new chamfer runs across the corner, square to its bisector.
        const double u0x = ch.far_end[0].x - v.x, u0y = ch.far_end[0].y - v.y;
        const double u1x = ch.far_end[1].x - v.x, u1y = ch.far_end[1].y - v.y;
        const double l0 = std::hypot(u0x, u0y), l1 = std::hypot(u1x, u1y);
        const lPOINT dir(round_to_int((u1x / l1 - u0x / l0) * 1e6),
                         round_to_int((u1y / l1 - u0y / l0) * 1e6));
        ch.preview = END_PTS(v, v + dir);
        ch.is_arc = (g_zoom_insert_options & k_arc_chamfer_mode) != 0;
        t.chamfer = ch;
        return true;
    }
    ch.element[2] = picked;
    ch.is_arc = picked.kind == KIND_ARC;
    // An arc chamfer's direction is its chord's.
    const END_PTS chamfer =
        ch.is_arc ? END_PTS(picked.arc.start_abs(), picked.arc.end_abs()) : picked.seg;
    for (int end = 0; end < 2; ++end) {
        const lPOINT e = end == 0 ? chamfer.p1 : chamfer.p2;
        for (const ELEMENT_VALUE& o : traces_touching(picked.layer, e, &picked))
            if (line_angle(o.seg, chamfer) > 0.017453292519943295) {
                ch.element[end] = o;
                ch.far_end[end] = other_end(o.seg, e);
                break;
            }
    }
    const int rails = (ch.element[0].kind != KIND_NONE) + (ch.element[1].kind != KIND_NONE);
    if (rails == 0) {
        show_error("This point does not connect two straight traces");
        return false;
    }
    if (rails == 1) {
        // A chamfer on one rail: there is no corner to remove it into; dragging slides it along
        // its rail, moving takes it with its rail.
        if (mode == 27) {
            sound_warning_beep();
            return false;
        }
        ch.preview = chamfer;
        t.chamfer = ch;
        if (one_rail)
            *one_rail = true;
        return true;
    }
    ch.corner = LINE_ABC(ch.element[0].seg).intersect(LINE_ABC(ch.element[1].seg));
    // An arc chamfer bulges towards the corner: the corner and the arc's centre lie on either
    // side of its chord.
    if (ch.is_arc && !ch.corner.is_invalid() &&
        cross(chamfer.p1, chamfer.p2, ch.corner) *
                cross(chamfer.p1, chamfer.p2, picked.arc.centre) >=
            0) {
        show_error("This arc is not a chamfer");
        return false;
    }
    ch.preview = chamfer;
    t.chamfer = ch;
    return true;
}

// The chamfer moved parallel to itself through p, its ends on the rail lines; false when an
// end leaves its rail (between the far end and the corner).
bool chamfer_through(const CHAMFER_EDIT& ch, lPOINT p, END_PTS& out) {
    const lPOINT d = ch.preview.p2 - ch.preview.p1;
    if (d == lPOINT(0, 0) || ch.corner.is_invalid())
        return false;
    const LINE_ABC moved(p, p + d);
    const lPOINT e0 = moved.intersect(LINE_ABC(ch.far_end[0], ch.corner));
    const lPOINT e1 = moved.intersect(LINE_ABC(ch.far_end[1], ch.corner));
    if (e0.is_invalid() || e1.is_invalid())
        return false;
    const lRECT r0(END_PTS(ch.far_end[0], ch.corner)), r1(END_PTS(ch.far_end[1], ch.corner));
    if (!r0.contains(e0) || !r1.contains(e1) || e0 == ch.far_end[0] || e1 == ch.far_end[1])
        return false;
    out = END_PTS(e0, e1);
    return true;
}

// The previewed chamfer for the cursor: its position, or the last valid one.
std::optional<END_PTS> chamfer_preview(const CHAMFER_EDIT& ch, lPOINT p) {
    END_PTS s;
    if (chamfer_through(ch, p, s))
        return s;
    if (ch.has_valid && chamfer_through(ch, ch.last_valid, s))
        return s;
    return std::nullopt;
}

// The one-rail slide (35): the chamfer moved parallel to itself through p meets the rail's line
// at the rail's new end; the whole chamfer moves by that end's shift, so that its free end keeps
// its place relative to it. The shift, or null when the rail would vanish or turn over.
std::optional<lPOINT> one_rail_shift(const CHAMFER_EDIT& ch, lPOINT p) {
    const int r = ch.element[0].kind != KIND_NONE ? 0 : 1;
    const lPOINT at_rail = r == 0 ? ch.preview.p1 : ch.preview.p2;
    const lPOINT far = ch.far_end[r];
    const lPOINT d = ch.preview.p2 - ch.preview.p1;
    if (d == lPOINT(0, 0) || far == at_rail)
        return std::nullopt;
    const lPOINT moved = LINE_ABC(p, p + d).intersect(LINE_ABC(far, at_rail));
    if (moved.is_invalid() || moved == far)
        return std::nullopt;
    // The rail's new end stays on the chamfer's side of its far end.
    const double along = (double(moved.x) - far.x) * (double(at_rail.x) - far.x) +
                         (double(moved.y) - far.y) * (double(at_rail.y) - far.y);
    if (!(along > 0))
        return std::nullopt;
    return moved - at_rail;
}

std::optional<lPOINT> one_rail_slide_preview(const CHAMFER_EDIT& ch, lPOINT p) {
    if (const auto d = one_rail_shift(ch, p))
        return d;
    if (ch.has_valid)
        return one_rail_shift(ch, ch.last_valid);
    return std::nullopt;
}

// The rail from its far end to the chamfer's shifted end, then the shifted chamfer.
std::vector<ELEMENT_VALUE> one_rail_slide_result(const CHAMFER_EDIT& ch, lPOINT d) {
    const int r = ch.element[0].kind != KIND_NONE ? 0 : 1;
    const lPOINT at_rail = r == 0 ? ch.preview.p1 : ch.preview.p2;
    return {rail_value(ch.element[r], ch.far_end[r], at_rail + d), translated(ch.element[2], d)};
}

// The previewed arc chamfer for the cursor: its position, or the last valid one.
std::optional<ARC_CHAMFER> arc_chamfer_preview(const CHAMFER_EDIT& ch, lPOINT p) {
    if (ch.corner.is_invalid())
        return std::nullopt;
    if (auto a = arc_chamfer_through(ch.corner, ch.far_end[0], ch.far_end[1], p))
        return a;
    if (ch.has_valid)
        return arc_chamfer_through(ch.corner, ch.far_end[0], ch.far_end[1], ch.last_valid);
    return std::nullopt;
}

// The completing click of a chamfer drag, or the removal (27): one undo step.
void apply_chamfer(EDIT_TRACKER& t, bool remove, lPOINT p) {
    CHAMFER_EDIT& ch = *t.chamfer;
    std::vector<ELEMENT_VALUE> removed, added;
    for (const ELEMENT_VALUE& v : ch.element)
        if (v.kind != KIND_NONE)
            removed.push_back(v);
    if (remove) {
        added.push_back(rail_value(ch.element[0], ch.far_end[0], ch.corner));
        added.push_back(rail_value(ch.element[1], ch.far_end[1], ch.corner));
    } else if (ch.is_arc) {
        const auto a = arc_chamfer_preview(ch, p);
        if (!a) {
            sound_warning_beep();
            t.end(true);
            return;
        }
        added.push_back(rail_value(ch.element[0], ch.far_end[0], a->tangent[0]));
        added.push_back(rail_value(ch.element[1], ch.far_end[1], a->tangent[1]));
        ELEMENT_VALUE arc = value_like(ch.element[0], KIND_ARC);
        arc.arc = a->arc;
        added.push_back(arc);
    } else {
        const auto s = chamfer_preview(ch, p);
        if (!s) {
            sound_warning_beep();
            t.end(true);
            return;
        }
        added.push_back(rail_value(ch.element[0], ch.far_end[0], s->p1));
        added.push_back(rail_value(ch.element[1], ch.far_end[1], s->p2));
        const ELEMENT_VALUE& like = ch.element[2].kind != KIND_NONE ? ch.element[2] : ch.element[0];
        added.push_back(trace_value(like, s->p1, s->p2));
    }
    t.end(true);
    replace_elements(removed, added);
}

// ---- moving and dragging traces ---------------------------------------------------------------

ELEMENT_VALUE translated(const ELEMENT_VALUE& v, lPOINT d) {
    ELEMENT_VALUE out = v;
    if (v.kind == KIND_TRACE)
        out.seg = END_PTS(v.seg.p1 + d, v.seg.p2 + d);
    else if (v.kind == KIND_ARC)
        out.arc.centre = v.arc.centre + d;
    return out;
}

// A trace with its end `end` (0 first, 1 second) moved by d; other kinds unchanged.
ELEMENT_VALUE end_moved(const ELEMENT_VALUE& v, int end, lPOINT d) {
    ELEMENT_VALUE out = v;
    if (v.kind == KIND_TRACE) {
        if (end == 0)
            out.seg.p1 = v.seg.p1 + d;
        else
            out.seg.p2 = v.seg.p2 + d;
    }
    return out;
}

lPOINT end_point_of(const ELEMENT_VALUE& v, int end) {
    if (v.kind == KIND_ARC)
        return end == 0 ? v.arc.start_abs() : v.arc.end_abs();
    return end == 0 ? v.seg.p1 : v.seg.p2;
}

// The first trace of the layer, other than the picked one and not touching `not_at`, with an
// end at p; its touching end in `end`.
bool neighbour_at(const ELEMENT_VALUE& picked, lPOINT p, const lPOINT* not_at, ELEMENT_VALUE& out) {
    for (ELEMENT_VALUE& o : traces_touching(picked.layer, p, &picked)) {
        if (not_at && (o.seg.p1 == *not_at || o.seg.p2 == *not_at))
            continue;
        out = o;
        out.end = o.seg.p1 == p ? 0 : 1;
        return true;
    }
    return false;
}

// Picks the trace (or arc) of the move and drag tools with its neighbours.
bool pick_trace_edit(EDIT_TRACKER& t, int mode) {
    const lPOINT c = view_cursor();
    ELEMENT_VALUE picked;
    if (!pick_trace_at(c, false, picked)) {
        report_error(76, "");
        return false;
    }
    CHAMFER_EDIT ch;
    ch.grab = c;
    ch.is_arc = picked.kind == KIND_ARC;
    picked.end =
        distance(c, end_point_of(picked, 0)) <= distance(c, end_point_of(picked, 1)) ? 0 : 1;
    ch.element[2] = picked;
    if ((mode == 32 || mode == 33) && picked.kind == KIND_TRACE)
        neighbour_at(picked, end_point_of(picked, picked.end), nullptr, ch.element[0]);
    if (mode == 34 && picked.kind == KIND_TRACE) {
        const lPOINT a = picked.seg.p1, b = picked.seg.p2;
        neighbour_at(picked, a, &b, ch.element[0]);
        neighbour_at(picked, b, &a, ch.element[1]);
    }
    t.chamfer = ch;
    return true;
}

// The elements of a move or drag as they would be stored for the offset d.
std::vector<ELEMENT_VALUE> trace_edit_result(const EDIT_TRACKER& t, lPOINT d) {
    std::vector<ELEMENT_VALUE> out;
    if (!t.chamfer)
        return out;
    const CHAMFER_EDIT& ch = *t.chamfer;
    for (int k = 0; k < 3; ++k) {
        const ELEMENT_VALUE& v = ch.element[k];
        if (v.kind == KIND_NONE)
            continue;
        if (t.mode == 33 || (t.mode == 34 && k < 2))
            out.push_back(end_moved(v, v.end, d));
        else
            out.push_back(translated(v, d));
    }
    return out;
}

// ---- cycles ----------------------------------------------------------------------------------

void begin_edit(int mode) {
    EDIT_TRACKER& t = tracker();
    const bool snapped =
        (mode >= 4 && mode <= 6) || (mode >= 9 && mode <= 18) || mode == 39 || mode == 40;
    t.cycle_start = t.current = snapped ? snapped_cursor() : view_cursor();
    t.rect_base.reset();
    t.preview_valid = false;
    if (mode == 12 || mode == 14) {
        t.edited.arc = lARC::make_circle(t.cycle_start, 0);
        t.preview_valid = true;
    }
    if (mode >= 15 && mode <= 18)
        mode = 19;
    if (mode == 7 || mode == 8 || mode == 20 || mode == 21) {
        ELEMENT_VALUE picked;
        if (!pick_trace_at(view_cursor(), mode != 20 && mode != 21, picked) ||
            (picked.kind != KIND_TRACE &&
             (picked.kind != KIND_ARC || (mode != 20 && mode != 21)))) {
            report_error(76, "");
            return;
        }
        if (picked.kind == KIND_ARC) {
            // An arc is stretched by the end nearer to the cursor; the other end stays and the
            // arc keeps its shape.
            if (picked.arc.is_full_circle()) {
                report_error(76, "");
                return;
            }
            const lPOINT c = view_cursor();
            const lPOINT s = picked.arc.start_abs(), e = picked.arc.end_abs();
            t.stored = picked;
            t.edited = picked;
            t.swapped_ends = distance(c, e) < distance(c, s); // the end moves
            t.cycle_start = t.swapped_ends ? s : e;
            t.current = t.swapped_ends ? e : s;
            mode = 22;
            t.draw(false);
            t.mode = t.state = mode;
            t.draw(true);
            return;
        }
        t.stored = picked;
        t.edited = picked;
        if (mode == 8 && picked.seg.p2.y < picked.seg.p1.y) {
            std::swap(t.edited.seg.p1, t.edited.seg.p2);
            t.swapped_ends = true;
        } else {
            t.swapped_ends = false;
        }
        if (mode == 20 || mode == 21) {
            // The moving end is the end nearer to the cursor.
            const lPOINT c = view_cursor();
            const bool first_nearer = distance(c, picked.seg.p1) < distance(c, picked.seg.p2);
            t.cycle_start = first_nearer ? picked.seg.p2 : picked.seg.p1;
            t.current = first_nearer ? picked.seg.p1 : picked.seg.p2;
        }
    }
    if (mode == 29 || mode == 30 || mode == 32 || mode == 33 || mode == 34) {
        if (!pick_trace_edit(t, mode))
            return;
        if (mode == 30)
            mode = 29;
    }
    if (mode == 31 && !pick_chamfer(t, 31))
        return;
    if (mode == 25 || mode == 26 || mode == 27) {
        bool one_rail = false;
        if (!pick_chamfer(t, mode, &one_rail))
            return;
        if (mode == 27) {
            if (t.chamfer->corner.is_invalid()) {
                t.chamfer.reset();
                show_error("Cannot remove - rails are parallel");
                return;
            }
            apply_chamfer(t, true, view_cursor());
            return;
        }
        mode = one_rail ? 35 : 25;
    }
    t.draw(false);
    t.mode = mode;
    t.state = mode;
    t.draw(true);
}

// The picked arc with its moving end at p (null when it cannot keep its shape there).
std::optional<lARC> stretched_arc(const EDIT_TRACKER& t, lPOINT p) {
    lARC arc = t.stored.arc;
    const lPOINT moving = t.swapped_ends ? arc.end_abs() : arc.start_abs();
    const lPOINT saved = transform_offset;
    transform_offset = lPOINT(p.x - moving.x, p.y - moving.y);
    const bool ok = arc.stretch_end(t.swapped_ends);
    transform_offset = saved;
    if (!ok || arc.radius <= 0)
        return std::nullopt;
    return arc;
}

// The click that completes the stretch of an arc end (22).
void finish_arc_stretch(EDIT_TRACKER& t) {
    const std::optional<lARC> arc = stretched_arc(t, t.current);
    if (!arc || arc->same_as(t.stored.arc)) {
        sound_warning_beep();
        show_status_text("Trace was not modified");
        t.end(true);
        return;
    }
    ELEMENT_VALUE edited = value_like(t.stored, KIND_ARC);
    edited.arc = *arc;
    replace_elements({t.stored}, {edited});
    t.end(true);
}

// The click that completes a stretch (20, 21).
void finish_stretch(EDIT_TRACKER& t) {
    const lPOINT p = t.mode == 21 ? snap_to_45(t.cycle_start, t.current) : t.current;
    ELEMENT_VALUE edited = trace_value(t.stored, t.cycle_start, p);
    const bool same = (edited.seg.p1 == t.stored.seg.p1 && edited.seg.p2 == t.stored.seg.p2) ||
                      (edited.seg.p1 == t.stored.seg.p2 && edited.seg.p2 == t.stored.seg.p1);
    if (same || edited.seg.p1 == edited.seg.p2) {
        sound_warning_beep();
        show_status_text("Trace was not modified");
        t.end(true);
        return;
    }
    // Keep the stored element's end order: the fixed end stays where it was.
    if (t.stored.seg.p2 == t.cycle_start)
        edited.seg = END_PTS(p, t.cycle_start);
    replace_elements({t.stored}, {edited});
    t.end(true);
}

void finish_elbow(EDIT_TRACKER& t) {
    const lPOINT c = t.current;
    std::vector<lPOINT> path = t.mode == 7
                                   ? std::vector<lPOINT>{t.stored.seg.p1, c, t.stored.seg.p2}
                                   : ninety_degree_elbow_path(t.edited.seg.p1, t.edited.seg.p2, c);
    std::vector<ELEMENT_VALUE> added;
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i - 1] != path[i])
            added.push_back(trace_value(t.stored, path[i - 1], path[i]));
    t.end(true);
    if (added.size() < 2)
        return;
    if (replace_elements({t.stored}, added))
        show_status_text("One trace replaced with two");
}

// Inserts a previewed arc (nothing when there is none), one undo step.
void insert_arc(const std::optional<lARC>& arc) {
    if (!arc)
        return;
    ELEMENT_VALUE v;
    v.kind = KIND_ARC;
    v.arc = *arc;
    BUSY_GUARD busy(1);
    insert_value(v, true);
}

void close_polygon(EDIT_TRACKER& t) {
    if (t.polygon.size() >= 2) {
        std::vector<lPOINT> points{t.polygon.front().first};
        for (const auto& pair : t.polygon)
            points.push_back(pair.second);
        t.polygon.clear();
        const lPOLYGROUP_CHAIN groups = polygon_from_segment_chain(points);
        store_polygons(groups);
        t.mode = 0;
        t.state = 0;
        t.end(false);
        return;
    }
    t.polygon.clear();
    t.end(false);
}

void click_in_cycle(int tool_mode) {
    EDIT_TRACKER& t = tracker();
    const int mode = t.mode;
    t.current = mode == 5 ? orthogonal_point(t.cycle_start, snapped_cursor()) : snapped_cursor();
    t.draw(false);
    if (mode == 20 || mode == 21) {
        t.current = view_cursor();
        finish_stretch(t);
        return;
    }
    if (mode == 22) {
        t.current = view_cursor();
        finish_arc_stretch(t);
        return;
    }
    if (mode == 36) {
        // Mark Midpoint: the view's mark goes to the middle of the two clicks.
        const lPOINT m = mid_point(t.cycle_start, view_cursor());
        t.end(true);
        g_view_overlays.set_mark(m.x, m.y, false);
        request_view_redraw();
        return;
    }
    if (mode >= 29 && mode <= 34 && t.chamfer) {
        const lPOINT d = view_cursor() - t.chamfer->grab;
        std::vector<ELEMENT_VALUE> removed;
        for (const ELEMENT_VALUE& v : t.chamfer->element)
            if (v.kind != KIND_NONE)
                removed.push_back(v);
        const std::vector<ELEMENT_VALUE> added = trace_edit_result(t, d);
        t.end(true);
        if (d != lPOINT(0, 0))
            replace_elements(removed, added);
        t.draw(true);
        return;
    }
    if (mode == 25 && t.chamfer) {
        apply_chamfer(t, false, view_cursor());
        t.draw(true);
        return;
    }
    if (mode == 35 && t.chamfer) {
        const auto d = one_rail_slide_preview(*t.chamfer, view_cursor());
        std::vector<ELEMENT_VALUE> removed;
        for (const ELEMENT_VALUE& v : t.chamfer->element)
            if (v.kind != KIND_NONE)
                removed.push_back(v);
        const std::vector<ELEMENT_VALUE> added =
            d ? one_rail_slide_result(*t.chamfer, *d) : std::vector<ELEMENT_VALUE>();
        t.end(true);
        if (!d)
            sound_warning_beep();
        else if (*d != lPOINT(0, 0))
            replace_elements(removed, added);
        t.draw(true);
        return;
    }
    static constexpr int k_same_point_ends[] = {4, 5, 6, 9, 10, 11, 12, 19, 20, 21, 39, 40};
    if (t.current == t.cycle_start &&
        std::find(std::begin(k_same_point_ends), std::end(k_same_point_ends), mode) !=
            std::end(k_same_point_ends)) {
        t.end(false);
        t.draw(true);
        return;
    }
    switch (mode) {
    case 13:
        if (t.current != t.cycle_start) {
            t.polygon.emplace_back(t.cycle_start, t.current);
            t.cycle_start = t.current;
        } else {
            close_polygon(t);
        }
        break;
    case 4:
    case 5: {
        ELEMENT_VALUE v;
        v.kind = KIND_TRACE;
        v.seg = END_PTS(t.cycle_start, t.current);
        {
            BUSY_GUARD busy(1);
            insert_value(v, true);
        }
        t.cycle_start = t.current;
        break;
    }
    case 6: {
        const lPOINT corner = pair_corner(t, t.current);
        store_traces({t.cycle_start, corner, t.current});
        t.cycle_start = t.current;
        break;
    }
    case 10:
    case 11:
    case 40: {
        if (t.rect_clicks == 3 && !t.rect_base) {
            t.rect_base = END_PTS(t.cycle_start, t.current);
            t.cycle_start = t.current;
            break;
        }
        const std::vector<lPOINT> corners = rectangle_corners(t, t.current);
        if (corners.empty()) {
            sound_warning_beep();
            t.end(false);
            break;
        }
        if (mode == 40) {
            t.end(false);
            t.draw(true);
            g_completed_check_box =
                ROTATED_RECT::from_three_points(corners[0], corners[1], corners[2]);
            return;
        }
        if (mode == 10) {
            store_traces(corners);
            t.end(false);
        } else {
            lPOLYGROUP_CHAIN chain;
            chain.assign_polygon(lPOLY(corners.data(), int(corners.size())));
            store_polygons(chain);
            t.end(false);
        }
        break;
    }
    case 12: {
        lPOLYGROUP_CHAIN chain;
        chain.assign_polygon(lPOLY::from_circle(t.cycle_start.x, t.cycle_start.y,
                                                distance(t.cycle_start, t.current)));
        store_polygons(chain);
        t.end(false);
        break;
    }
    case 14: {
        const auto c = circle_preview(t.cycle_start, t.current);
        t.end(false);
        insert_arc(c);
        break;
    }
    case 19:
        t.edited.seg = END_PTS(t.cycle_start, t.current);
        t.mode = t.state = tool_mode;
        if (tool_mode != 18)
            t.constraint = LINE_ABC::perpendicular_bisector(t.cycle_start.x, t.cycle_start.y,
                                                            t.current.x, t.current.y);
        break;
    case 15:
    case 16:
    case 17:
    case 18: {
        const auto a = arc_preview(mode, t.constraint, t.cycle_start, t.edited.seg.p2, t.current);
        t.end(false);
        insert_arc(a);
        break;
    }
    case 7:
    case 8:
        t.current = view_cursor();
        finish_elbow(t);
        break;
    case 39: {
        // Break Using Line: everything the line crosses in the active layers is cut there.
        const END_PTS line(t.cycle_start, t.current);
        t.end(true);
        split_elements_by_line(line);
        request_view_redraw();
        break;
    }
    default:
        t.end(true);
        break;
    }
    t.draw(true);
}

// ---- tool commands ---------------------------------------------------------------------------

struct TOOL_MODE {
    uint32_t command;
    int mode;
    int carried; // 0 pad, 2 arc, 255 none
};

constexpr TOOL_MODE k_tool_modes[] = {
    {32818, 2, 0},    {32819, 4, 0},    {32820, 5, 0},    {32821, 6, 0},    {32823, 14, 2},
    {32824, 15, 2},   {32825, 16, 2},   {32826, 17, 2},   {32827, 18, 2},   {32845, 7, 255},
    {32846, 8, 255},  {32877, 10, 2},   {33031, 20, 255}, {33455, 20, 255}, {33735, 28, 255},
    {33738, 11, 2},   {33755, 12, 2},   {33996, 13, 255}, {33457, 25, 255}, {33458, 26, 255},
    {33459, 25, 255}, {33450, 29, 255}, {33451, 30, 255}, {33452, 32, 255}, {33453, 31, 255},
    {33454, 34, 255}, {33456, 33, 255}, {33732, 36, 255}, {34109, 40, 255}, {34094, 39, 255},
};

const TOOL_MODE* tool_mode_row(uint32_t command) {
    for (const TOOL_MODE& r : k_tool_modes)
        if (r.command == command)
            return &r;
    return nullptr;
}

void tool_start(TOOL_STATE& active) {
    EDIT_TRACKER& t = tracker();
    t.stop(true);
    t.mode = 0;
    t.insert_outline.reset();
    t.edited.reset();
    const int kind = carried_kind_of_command(active.command);
    if (kind != 255)
        show_insert_shape(uint8_t(kind));
}

// The press-drag tools after a frame made their selection: the next click marks where the move
// starts, the one after moves (Move Trace, Move Endpoint) or stretches (Stretch Traces, Drag
// Endpoint) what the frame holds by the offset from the mark to the snapped crosshair.
bool g_press_drag_mark = false;

void press_drag_frame_step(TOOL_STATE& active) {
    EDIT_TRACKER& t = tracker();
    if (active.step == 2) {
        const lPOINT c = view_cursor();
        g_view_overlays.set_mark(c.x, c.y, false);
        g_press_drag_mark = true;
        active.step = 3;
        request_view_redraw();
        return;
    }
    const lRECT r = t.rubber_rect();
    t.rubber_frame(2, false, t.rubber.current);
    compute_move_offset();
    g_view_overlays.hide_mark();
    g_press_drag_mark = false;
    active.step = 0;
    if (transform_offset == lPOINT(0, 0)) {
        request_view_redraw();
        return;
    }
    if (active.command == 33450 || active.command == 33451) {
        move_or_copy_selection(k_move_by_offset, 0);
    } else {
        const END_PTS frame(r.xmin, r.ymin, r.xmax, r.ymax);
        stretch_selection_in_frame(&frame);
    }
    request_view_redraw();
}

void press_drag_tool_end(uint32_t) {
    if (g_press_drag_mark) {
        g_view_overlays.hide_mark();
        g_press_drag_mark = false;
        request_view_redraw();
    }
}

void tool_click(TOOL_STATE& active) {
    EDIT_TRACKER& t = tracker();
    if (is_press_drag_tool(active.command) && active.step >= 2) {
        press_drag_frame_step(active);
        return;
    }
    const int mode = tracker_mode_of_command(active.command, modifier_keys());
    if (mode == 0)
        return;
    if ((mode == 10 || mode == 11 || mode == 40) && t.mode <= 1)
        t.rect_clicks = (modifier_keys() & 1) ? 3 : 2;
    tracker_click(mode);
    // The step names the next click's prompt: 0 a first click, 1 the second, 2 the third.
    active.step = t.mode < 2 ? 0 : (t.rect_base || (t.mode >= 15 && t.mode <= 18)) ? 2 : 1;
}

} // namespace

lPOINT snap_to_45(lPOINT from, lPOINT p) {
    const int64_t dx = int64_t(p.x) - from.x, dy = int64_t(p.y) - from.y;
    if (dx == 0)
        return lPOINT(from.x, p.y);
    const double r = double(std::llabs(dy)) / double(std::llabs(dx));
    const auto sign = [](int64_t v) { return v < 0 ? -1 : 1; };
    if (r >= 2.414213562373095)
        return lPOINT(from.x, p.y);
    if (r <= 0.41421356237309515)
        return lPOINT(p.x, from.y);
    if (r <= 1)
        return lPOINT(int32_t(from.x + sign(dx) * std::llabs(dy)), p.y);
    return lPOINT(p.x, int32_t(from.y + sign(dy) * std::llabs(dx)));
}

std::vector<lPOINT> ninety_degree_elbow_path(lPOINT a, lPOINT b, lPOINT c) {
    if (b.y < a.y)
        std::swap(a, b);
    if (c.y < a.y)
        return {a, lPOINT(a.x, c.y), c, lPOINT(c.x, b.y), b};
    if (c.y > b.y)
        return {a, lPOINT(c.x, a.y), c, lPOINT(b.x, c.y), b};
    return {a, lPOINT(c.x, a.y), lPOINT(c.x, b.y), b};
}

double shave_line_angle(double radians) {
    const double step = 7.5;
    const double deg = radians * 180.0 / k_pi;
    const double snapped = std::floor((std::fabs(deg) + 3.75) / step) * step;
    return (deg < 0 ? -snapped : snapped) * k_pi / 180.0;
}

std::pair<std::unique_ptr<lPOLY>, std::unique_ptr<lPOLY>> split_path_at_length(const lPOLY& path,
                                                                               double length) {
    std::pair<std::unique_ptr<lPOLY>, std::unique_ptr<lPOLY>> parts;
    EDGE_CHAIN chain(path, false);
    double total = 0;
    for (const lPOLY_EDGE& e : chain.edges)
        total += e.length();
    if (!(length > 0) || !(length < total))
        return parts;
    EDGE_CHAIN first, second;
    first.open = second.open = true;
    double run = 0;
    auto it = chain.edges.begin();
    for (; it != chain.edges.end(); ++it) {
        const double len = it->length();
        if (run + len >= length) {
            const lPOINT cut = it->point_at_length(length - run);
            lPOLY_EDGE head = *it, tail = *it;
            head.move_end(1, cut);
            tail.move_end(0, cut);
            if (head.start_point() != cut)
                first.edges.push_back(head);
            if (tail.end_point() != cut)
                second.edges.push_back(tail);
            ++it;
            break;
        }
        run += len;
        first.edges.push_back(*it);
    }
    // A closed path's second part ends where the path closes: its closing edge is left out.
    auto last = chain.edges.end();
    if (!path.is_open() && last != it)
        --last;
    for (; it != last; ++it)
        second.edges.push_back(*it);
    if (first.edges.empty() || second.edges.empty())
        return parts;
    parts.first.reset(lPOLY::from_edge_chain(first));
    parts.second.reset(lPOLY::from_edge_chain(second));
    return parts;
}

lPOLYGROUP_CHAIN polygon_from_segment_chain(const std::vector<lPOINT>& points) {
    lPOLYGROUP_CHAIN out;
    if (points.size() < 3)
        return out;
    const lPOLY ring(points.data(), int(points.size()));
    if (ring.count < 3)
        return out;
    std::list<lPOLY> pieces = split_self_intersections(ring, 0);
    if (pieces.empty()) {
        out.assign_polygon(ring);
        return out;
    }
    for (const lPOLY& p : pieces)
        if (p.count >= 3)
            out.push_front(new lPOLYGROUP(p));
    return out;
}

std::optional<ARC_CHAMFER> arc_chamfer_through(lPOINT corner, lPOINT far0, lPOINT far1,
                                               lPOINT cursor) {
    if (corner.is_invalid())
        return std::nullopt;
    double u[2][2] = {{double(far0.x) - corner.x, double(far0.y) - corner.y},
                      {double(far1.x) - corner.x, double(far1.y) - corner.y}};
    for (auto& v : u) {
        const double l = std::hypot(v[0], v[1]);
        if (l == 0)
            return std::nullopt;
        v[0] /= l;
        v[1] /= l;
    }
    // The corner frame: the bisector is +y.
    double bx = u[0][0] + u[1][0], by = u[0][1] + u[1][1];
    const double lb = std::hypot(bx, by);
    if (lb < 1e-9)
        return std::nullopt; // the rails are in line
    bx /= lb;
    by /= lb;
    const double half = std::acos(std::clamp(u[0][0] * u[1][0] + u[0][1] * u[1][1], -1.0, 1.0)) / 2;
    const double cos_half = std::cos(half);
    const double k = cos_half * cos_half;
    if (k < 1e-12 || std::sin(half) < 1e-9)
        return std::nullopt;
    const double px = double(cursor.x) - corner.x, py = double(cursor.y) - corner.y;
    const double y = px * bx + py * by;
    const double x = -px * by + py * bx;
    if (y <= 0)
        return std::nullopt; // on the corner or on its outer side
    // The circle centred on the bisector at c from the corner, tangent to both rails (radius
    // c sin(half)), passes through the cursor when k c^2 - 2 y c + x^2 + y^2 = 0; the larger root
    // puts the cursor on the arc between the tangent points.
    double c = 0;
    const double d = y * y - k * (x * x + y * y);
    if (d >= 0) {
        c = (y + std::sqrt(d)) / k;
    } else {
        // Beyond a tangent point: on a rail's line the arc touches that rail at the cursor.
        bool on_rail = false;
        for (const auto& v : u)
            if (std::fabs(px * v[1] - py * v[0]) <= 0.5) {
                c = (px * v[0] + py * v[1]) / cos_half;
                on_rail = true;
                break;
            }
        if (!on_rail || c <= 0)
            return std::nullopt;
    }
    c = std::round(c);
    const lPOINT centre(round_to_int(corner.x + bx * c), round_to_int(corner.y + by * c));
    const double along = c * cos_half; // corner to each tangent point
    ARC_CHAMFER out;
    const lPOINT far[2] = {far0, far1};
    for (int i = 0; i < 2; ++i) {
        out.tangent[i] = lPOINT(round_to_int(corner.x + u[i][0] * along),
                                round_to_int(corner.y + u[i][1] * along));
        const lRECT rail(END_PTS(far[i], corner));
        if (!rail.contains(out.tangent[i]) || out.tangent[i] == far[i])
            return std::nullopt;
    }
    if (out.tangent[0] == out.tangent[1])
        return std::nullopt;
    // The short way round: clockwise from tangent 0 when the centre lies right of the chord.
    const auto arc = make_arc(centre, out.tangent[0], out.tangent[1],
                              cross(out.tangent[0], out.tangent[1], centre) < 0);
    if (!arc)
        return std::nullopt;
    out.arc = *arc;
    return out;
}

bool insert_chamfer_of_radius(lPOINT at, int32_t radius) {
    ELEMENT_VALUE picked;
    if (!pick_trace_at(at, true, picked)) {
        report_error(76, "linear ");
        return false;
    }
    const bool first_nearer = distance(at, picked.seg.p1) <= distance(at, picked.seg.p2);
    const lPOINT corner = first_nearer ? picked.seg.p1 : picked.seg.p2;
    const lPOINT far1 = first_nearer ? picked.seg.p2 : picked.seg.p1;
    const std::vector<ELEMENT_VALUE> others = traces_touching(picked.layer, corner, &picked);
    if (others.empty()) {
        show_error("This point does not connect two straight traces");
        return false;
    }
    const ELEMENT_VALUE& rail = others.front();
    const lPOINT far0 = rail.seg.p1 == corner ? rail.seg.p2 : rail.seg.p1;
    lPOLY_EDGE arc;
    if (!fillet_corner(true, radius, far0, corner, far1, arc)) {
        sound_warning_beep();
        show_status_text("Cannot insert arc here!");
        return false;
    }
    lPOINT t0 = arc.start_point(), t1 = arc.end_point();
    if (distance(t0, far0) + distance(t1, far1) > distance(t1, far0) + distance(t0, far1))
        std::swap(t0, t1);
    ELEMENT_VALUE arc_value = value_like(rail, KIND_ARC);
    // The short way round: clockwise from t0 to t1 when the centre lies right of the chord.
    const auto made = make_arc(arc.centre, t0, t1, cross(t0, t1, arc.centre) < 0);
    if (!made) {
        sound_warning_beep();
        show_status_text("Cannot insert arc here!");
        return false;
    }
    arc_value.arc = *made;
    std::vector<ELEMENT_VALUE> added{trace_value(rail, far0, t0), trace_value(picked, t1, far1),
                                     arc_value};
    if (!replace_elements({rail, picked}, added))
        return false;
    show_status_text("Arc inserted");
    return true;
}

int tracker_mode_of_command(uint32_t command, int modifiers) {
    if ((command == 33031 || command == 33455) &&
        g_app_settings.get(settings_field::orthogonal_stretch_only) != 0)
        return 21;
    if ((command == 33457 || command == 33459) && (modifiers & 2))
        return 27;
    if ((command == 33457 || command == 33459) && (modifiers & 1))
        return 26;
    if (const TOOL_MODE* r = tool_mode_row(command))
        return r->mode;
    return 0;
}

int carried_kind_of_command(uint32_t command) {
    const TOOL_MODE* r = tool_mode_row(command);
    return r ? r->carried : 255;
}

void show_insert_shape(uint8_t kind) {
    EDIT_TRACKER& t = tracker();
    t.draw(false);
    t.mode = t.state = 1;
    t.edited.reset();
    t.edited.kind = kind;
    t.insert_outline = build_insert_outline(kind);
    t.draw(true);
}

bool tracker_begin(int mode) {
    EDIT_TRACKER& t = tracker();
    if (mode == 2) {
        ELEMENT_VALUE v;
        v.kind = KIND_PAD;
        v.point = snapped_cursor();
        t.draw(false);
        {
            BUSY_GUARD busy(1);
            insert_value(v, true);
        }
        t.mode = t.state = 1;
        t.draw(true);
        return true;
    }
    if (mode == 28) {
        insert_chamfer_of_radius(view_cursor(), stored_chamfer_radius());
        return true;
    }
    begin_edit(mode);
    return t.mode >= 2;
}

void tracker_click(int mode) {
    EDIT_TRACKER& t = tracker();
    if (t.mode == 0 || t.mode == 1)
        tracker_begin(mode);
    else
        click_in_cycle(mode);
}

bool delete_trace_vertex() {
    const lPOINT c = view_cursor();
    ELEMENT_VALUE picked;
    if (!pick_trace_at(c, true, picked) || picked.kind != KIND_TRACE)
        return false;
    const bool first_nearer = distance(c, picked.seg.p1) <= distance(c, picked.seg.p2);
    const lPOINT v = first_nearer ? picked.seg.p1 : picked.seg.p2;
    const std::vector<ELEMENT_VALUE> others = traces_touching(picked.layer, v, &picked);
    if (others.size() > 1) {
        show_error("More than two traces meet at this point");
        return false;
    }
    if (others.empty())
        return false;
    const ELEMENT_VALUE& t2 = others.front();
    const lPOINT far1 = other_end(picked.seg, v), far2 = other_end(t2.seg, v);
    if (far1 == far2)
        return false;
    return replace_elements({picked, t2}, {trace_value(picked, far1, far2)});
}

void select_by_dcode_tool_click() {
    const lPOINT c = view_cursor();
    ELEMENT_VALUE picked;
    find_closest_element(c, 0xFFFFFFFFu, 4, pick_ends_only(), 2);
    choose_closest_candidate(picked, nullptr);
    g_closest_candidates.clear();
    if (picked.kind != KIND_PAD && picked.kind != KIND_TRACE && picked.kind != KIND_ARC) {
        sound_warning_beep();
        show_status_text("Could not select anything");
        return;
    }
    const int number = picked.slot >= 0 && picked.slot < k_no_dcode_slot
                           ? g_dcode_table.entries[picked.slot].number
                           : 0;
    // Shift alone adds, Ctrl alone removes, none or both replace.
    const int m = modifier_keys() & 3;
    const int mode = m == 1 ? 1 : m == 2 ? -1 : 0;
    // The current D code comes back as it was, also when it named no D code of the table.
    const DcodePair saved_dcode = g_active_dcode;
    const bool saved_all = g_selection_state.all_dcodes();
    g_selection_state.set_current_dcode(number);
    g_selection_state.set_all_dcodes(false);
    const int n = select_by_frame(mode, operation_layer_set(), nullptr, 0, true);
    g_selection_state.set_all_dcodes(saved_all);
    g_active_dcode = saved_dcode;
    show_status_text(selection_change_text(mode, n, false, false).GetString());
    request_view_redraw();
}

std::function<std::shared_ptr<const lPOLYGROUP_CHAIN>()> g_component_insert_outline;

void edit_tracker_tool_start(TOOL_STATE& active) {
    tool_start(active);
}

std::optional<ROTATED_RECT> check_point_tool_click(TOOL_STATE& active) {
    g_completed_check_box.reset();
    tool_click(active);
    return std::exchange(g_completed_check_box, std::nullopt);
}

std::vector<TRACKER_SHAPE> tracker_overlays(lPOINT cursor) {
    std::vector<TRACKER_SHAPE> out = g_edit_tracker.overlays(cursor);
    if (g_edit_tracker.mode != 0)
        mode_overlay(g_edit_tracker, cursor, out);
    return out;
}

void install_edit_tracker_tools() {
    register_tool_click(34066, [](TOOL_STATE&) { delete_trace_vertex(); });
    register_tool_click(tool_id::select_by_dcode,
                        [](TOOL_STATE&) { select_by_dcode_tool_click(); });
    // The click of Break Traces And Clip Polygons breaks the straight trace at the crosshair.
    register_tool_click(tool_id::break_traces, [](TOOL_STATE&) {
        run_guarded([] { split_trace_at_cursor((modifier_keys() & 7) == 0); });
    });
    for (const TOOL_MODE& r : k_tool_modes) {
        // The window program registers what these two ask when they start (and the check
        // point tool's click, which hands each box to the checkplot).
        if (r.command == k_chamfer_of_radius_tool || r.command == k_check_point_tool)
            continue;
        register_tool_start(r.command, tool_start);
        register_tool_click(r.command, tool_click);
    }
    register_tool_click(k_chamfer_of_radius_tool, tool_click);
    for (uint32_t c : {33031u, 33450u, 33451u, 33455u})
        register_tool_end(c, press_drag_tool_end);
    install_distance_tool();
}

void (*g_tool_mode_overlay)(const EDIT_TRACKER&, lPOINT, std::vector<TRACKER_SHAPE>&) = nullptr;

bool split_trace_at_cursor(bool deselect_first) {
    const lPOINT c = view_cursor();
    ELEMENT_VALUE picked;
    if (!pick_trace_at(c, true, picked) || picked.kind != KIND_TRACE) {
        sound_warning_beep();
        show_status_text(
            "Could not pick a straight trace. Drag a frame for other kinds of elements");
        return false;
    }
    const lPOINT at = closest_point_on_segment(picked.seg, c.x, c.y);
    if (at == picked.seg.p1 || at == picked.seg.p2) {
        // A break at an end would leave the trace as it is.
        sound_warning_beep();
        show_status_text("The trace ends there: nothing to break");
        return false;
    }
    if (deselect_first)
        select_all(false);
    g_selection_state.set_current_layer(picked.layer, false);
    if (!replace_elements({picked}, {trace_value(picked, picked.seg.p1, at),
                                     trace_value(picked, at, picked.seg.p2)}))
        return false;
    show_status_text("One trace replaced with two");
    center_on(at.x, at.y, true);
    return true;
}
