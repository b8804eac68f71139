#include "export/gerber_layer_writer.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PROP.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/region_visitors.h"
#include "export/COMPONENT_LAYER_WRITER.h"
#include "export/COORD_WRITER.h"
#include "export/cut_polygons.h"
#include "export/gerber_blocks.h"
#include "export/mda_output.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_EDGE.h"
#include "geometry/orientation.h"
#include "geometry/ring_vertices.h"
#include "polyops/polygon_offset.h"
#include "view/ScanConversion.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {
struct DCODE_ITEM {
    int dcode;
    const REGION* region;
};

bool x2() {
    return g_gerber_format->kind == EXPORT_X2;
}

lPOINT out_point(lPOINT db) {
    const lPOINT& o = g_gerber_writer.sr_offset;
    return g_coord_writer.to_output_checked(lPOINT(db.x + o.x, db.y + o.y));
}

// The size warnings of RS-274X and X2: an aperture whose smaller extent is 0 or below the
// lower threshold, or whose larger extent is above the upper one, is asked about (refusal
// aborts the export); each D code is asked once a run by the run's message scope.
void check_aperture_size(const DIX_DESC& e) {
    const GERBER_OUTPUT_FORMAT& f = *g_gerber_format;
    if (f.kind != EXPORT_RS274X && !x2())
        return;
    const lPOINT size = e.aperture.get_size(false);
    const int32_t smaller = std::min(size.x, size.y), larger = std::max(size.x, size.y);
    if (f.warn_small && (smaller <= 0 || smaller < f.lower_threshold))
        ask_warning_or_abort(57, 1, e.number);
    if (f.warn_large && larger > f.upper_threshold) {
        const CString limit = format_real_trimmed(double(f.upper_threshold) / g_user_unit_factor,
                                                  g_user_unit_decimals);
        ask_warning_or_abort(48, 1, e.number, limit.GetString(), current_unit_name());
    }
}

// The D-code number of a group's slot; 0 for none; asks about blanked apertures and, where
// the options say so, about apertures too small or too large.
int group_dcode(const REGION* r) {
    if (r->slot < 0 || r->slot >= k_dcode_slots)
        return 0;
    const DIX_DESC& e = g_dcode_table.entries[r->slot];
    if (e.number == 0)
        return 0;
    if (e.aperture.shape == k_shape_blanked) {
        ask_warning_or_abort(24, 1, e.number);
        return 0;
    }
    check_aperture_size(e);
    return e.number;
}

void collect_items(const LIST_HOLDER* h, int kind, std::vector<DCODE_ITEM>& out) {
    for (const REGION* r = h ? h->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_TEXT) {
            collect_items(r->block_holder(), kind, out);
        } else if (r->kind == kind && r->first_item()) {
            int d = group_dcode(r);
            if (d)
                out.push_back({d, r});
        } else if (r->kind == KIND_PATH && kind == KIND_TRACE && r->first_item()) {
            // Where the path is, so that the user can find it.
            const lPOLY& path = static_cast<const PATH_ITEM*>(r->first_item())->path.path;
            const lPOINT at = path.count > 0 ? path.vertex_point(0) : lPOINT(0, 0);
            ask_warning_or_abort(44, 1, r->layer(), point_to_xy_text(at.x, at.y).GetString());
        }
    }
}

std::vector<DCODE_ITEM> collect_dcode_items(const std::vector<const LIST_HOLDER*>& lists,
                                            int kind) {
    std::vector<DCODE_ITEM> items;
    for (const LIST_HOLDER* h : lists)
        collect_items(h, kind, items);
    std::stable_sort(items.begin(), items.end(),
                     [](const DCODE_ITEM& a, const DCODE_ITEM& b) { return a.dcode < b.dcode; });
    return items;
}

void ensure_aperture(int dcode) {
    if (g_gerber_writer.current_dcode != dcode)
        select_aperture(dcode);
}

void write_traces(const REGION* r) {
    std::vector<END_PTS> segs;
    std::vector<int32_t> nets;
    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
        const auto* t = static_cast<const TRACE_ITEM*>(i);
        segs.push_back(END_PTS(out_point(t->seg.p1), out_point(t->seg.p2)));
        nets.push_back(t->net);
    }
    auto is_end = [](lPOINT p, const END_PTS& s) { return p == s.p1 || p == s.p2; };
    bool have_last = false;
    lPOINT last_end;
    for (size_t k = 0; k < segs.size(); ++k) {
        END_PTS s = segs[k];
        bool has_next = k + 1 < segs.size(), has_prev = k > 0;
        if (s.p1 == s.p2) {
            if ((has_next && is_end(s.p1, segs[k + 1])) || (has_prev && is_end(s.p1, segs[k - 1])))
                continue;
            write_net_attribute(nets[k]);
            write_flash(s.p1);
            have_last = false;
            continue;
        }
        if ((have_last && s.p2 == last_end) || (has_next && is_end(s.p1, segs[k + 1])))
            std::swap(s.p1, s.p2);
        write_net_attribute(nets[k]);
        write_move(s.p1);
        write_draw(s.p2);
        have_last = true;
        last_end = s.p2;
    }
}

// Under a conversion other than the identity the ends and the centre of an arc are rounded
// apart, and a long arc can come out with its centre on the wrong side of its chord. A major arc
// over 125 degrees is then written as its two halves (each again when still that long), in
// clockwise order.
void arc_pieces(const lARC& a, bool split_long, std::vector<lARC>& out) {
    if (split_long && !a.is_full_circle() && a.is_major() && a.sweep_angle() > 2.181661564992912) {
        const lPOINT mid = a.mid_point() - a.centre;
        lARC first = a, second = a;
        first.end = mid;
        second.start = mid;
        first.update_quadrants();
        second.update_quadrants();
        arc_pieces(first, split_long, out);
        arc_pieces(second, split_long, out);
        return;
    }
    out.push_back(a);
}

// Database points are written as they are: no scale (the factor is computed, so within
// rounding of 1) and no origin.
bool output_is_identity() {
    return std::fabs(g_coord_writer.scale - 1.0) < 1e-9 && g_coord_writer.origin_x == 0 &&
           g_coord_writer.origin_y == 0;
}

void write_arcs(const REGION* r) {
    write_arc_mode();
    std::vector<const ARC_ITEM*> items;
    std::vector<const lARC*> arcs;
    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
        items.push_back(static_cast<const ARC_ITEM*>(i));
        arcs.push_back(&items.back()->arc);
    }
    const bool split_long = !output_is_identity();
    std::vector<lARC> pieces;
    for (size_t k = 0; k < arcs.size(); ++k) {
        const lARC& a = *arcs[k];
        bool full = a.is_full_circle();
        bool cw = true;
        if (!full && k + 1 < arcs.size()) {
            lPOINT ns = arcs[k + 1]->start_abs(), ne = arcs[k + 1]->end_abs();
            if (a.start_abs() == ns || a.start_abs() == ne)
                cw = false;
        }
        write_net_attribute(items[k]->net);
        pieces.clear();
        arc_pieces(a, split_long, pieces);
        if (!cw)
            std::reverse(pieces.begin(), pieces.end());
        for (const lARC& p : pieces) {
            lPOINT s = out_point(p.start_abs()), e = out_point(p.end_abs()),
                   c = out_point(p.centre);
            if (cw)
                write_arc_out(s, e, c, true, full, false);
            else
                write_arc_out(e, s, c, false, full, false);
        }
    }
}

// X2: "TO.P" with the pin, else "TO.C"; returns the deletion to write after the object.
std::string write_component_attribute(const std::string& designator, const std::string& pin) {
    if (!pin.empty()) {
        write_x2_attribute("TO.P," + escape_attribute_value(designator) + "," +
                           escape_attribute_value(pin));
        return "TD.P";
    }
    write_x2_attribute("TO.C," + escape_attribute_value(designator));
    return "TD.C";
}

// X2: the component and pin an element was read with (a Gerber file's TO.P and TO.C, an
// IPC-2581 pin reference), as object attributes before it. Returns the deletion to write after
// it, empty when the element names no component.
std::string write_own_component_attributes(const PROP_LIST& props) {
    if (!x2())
        return std::string();
    CString designator, pin;
    prop_list_component_name_and_pin(props, designator, pin);
    if (designator.IsEmpty())
        return std::string();
    return write_component_attribute(designator.GetString(), pin.GetString());
}

// X2: the component pin (or component) a pad belongs to, as object attributes before its flash:
// the pad's own component properties, else the pin of a placed component that lies at the same
// point. Returns the deletion to write after the flash ("TD.P" or "TD.C"), empty when nothing
// was written.
std::string write_pad_attributes(const PAD_ITEM& pad, lPOINT db_pos) {
    if (!x2() || !g_export_run)
        return std::string();
    const std::string own = write_own_component_attributes(pad.props);
    if (!own.empty())
        return own;
    if (!g_export_run->pad_pins_built) {
        g_export_run->pad_pins = component_pins_by_position();
        g_export_run->pad_pins_built = true;
    }
    const auto found = g_export_run->pad_pins.find({db_pos.x, db_pos.y});
    if (found == g_export_run->pad_pins.end())
        return std::string();
    return write_component_attribute(found->second.first, found->second.second);
}

void write_pads(const REGION* r, int dcode) {
    const APERTURE* a = find_dcode_aperture(dcode);
    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
        lPOINT pos = static_cast<const PAD_ITEM*>(i)->pos;
        const bool flashed = !a || (a->shape != k_shape_cross &&
                                    !(a->shape == k_shape_obround_x && a->x != a->y && a->y > 0));
        if (!flashed)
            write_net_attribute(static_cast<const PAD_ITEM*>(i)->net);
        if (a && a->shape == k_shape_obround_x && a->x != a->y && a->y > 0) {
            // Stroked with a round aperture of the smaller size along the longer axis.
            int32_t half = (std::max(a->x, a->y) - std::min(a->x, a->y)) / 2;
            lPOINT d = a->x > a->y ? lPOINT(half, 0) : lPOINT(0, half);
            write_move(out_point(lPOINT(pos.x - d.x, pos.y - d.y)));
            write_draw(out_point(lPOINT(pos.x + d.x, pos.y + d.y)));
        } else if (a && a->shape == k_shape_cross) {
            const APERTURE* pen = find_dcode_aperture(a->y);
            int32_t span = pen && pen->shape == k_shape_circle ? a->x - pen->x : 0;
            if (span < 1) {
                report_error(116);
                throw_error_plain();
            }
            ensure_aperture(a->y);
            int32_t lo = span / 2, hi = span - span / 2;
            write_move(out_point(lPOINT(pos.x - lo, pos.y)));
            write_draw(out_point(lPOINT(pos.x + hi, pos.y)));
            write_move(out_point(lPOINT(pos.x, pos.y - lo)));
            write_draw(out_point(lPOINT(pos.x, pos.y + hi)));
        } else {
            const lPOINT at = out_point(pos);
            const lPOINT& o = g_gerber_writer.sr_offset;
            const std::string deletion = write_pad_attributes(*static_cast<const PAD_ITEM*>(i),
                                                              lPOINT(pos.x + o.x, pos.y + o.y));
            write_net_attribute(static_cast<const PAD_ITEM*>(i)->net);
            write_flash(at);
            if (!deletion.empty())
                write_x2_attribute(deletion);
        }
    }
}

void write_group(const REGION* r, int dcode) {
    ensure_aperture(dcode);
    if (r->kind == KIND_PAD)
        write_pads(r, dcode);
    else if (r->kind == KIND_TRACE)
        write_traces(r);
    else if (r->kind == KIND_ARC)
        write_arcs(r);
}

void write_kind(const std::vector<const LIST_HOLDER*>& lists, int kind) {
    for (const DCODE_ITEM& item : collect_dcode_items(lists, kind))
        write_group(item.region, item.dcode);
}

void write_block_contents(const LIST_HOLDER* holder, const SUBLAYER* sublayer);

// Every copy of a block, column by column, with the copy's offset added.
void write_expanded(const SR_BLOCK& block, const SUBLAYER* sublayer) {
    lPOINT saved = g_gerber_writer.sr_offset;
    for (lPOINT off : copy_offsets(block)) {
        g_gerber_writer.sr_offset = lPOINT(saved.x + off.x, saved.y + off.y);
        write_block_contents(&block, sublayer);
    }
    g_gerber_writer.sr_offset = saved;
}

void write_step_repeat(const REGION* r, const SUBLAYER* sublayer) {
    const SR_BLOCK* block = r->sr_block();
    if (!block)
        return;
    GERBER_WRITER_STATE& w = g_gerber_writer;
    // The format has no nested step and repeat: a block inside a block is written expanded.
    bool as_block = g_gerber_format->step_repeat_codes && !w.in_sr_block &&
                    (g_gerber_format->kind == EXPORT_RS274X || x2());
    if (!as_block) {
        write_expanded(*block, sublayer);
        return;
    }
    char buf[160];
    std::snprintf(buf, sizeof buf, "\r\n%%SRX%dY%dI%.10gJ%.10g*%%\r\n", block->nx, block->ny,
                  g_coord_writer.length_in_units(block->dx),
                  g_coord_writer.length_in_units(block->dy));
    write_text(buf);
    w.arc_mode_written = false;
    g_coord_writer.reset_modal();
    w.full_next = true;
    if (!x2()) {
        w.polarity = -1;
        write_polarity(sublayer, false);
    }
    w.in_sr_block = true;
    write_block_contents(block, sublayer);
    w.in_sr_block = false;
    write_text("%SR*%\r\n");
    g_coord_writer.reset_modal();
    w.full_next = true;
    w.d_state = 0;
    w.arc_mode_written = false;
    if (!x2()) {
        w.polarity = -1;
        write_polarity(sublayer, false);
    }
}

void write_block_contents(const LIST_HOLDER* holder, const SUBLAYER* sublayer) {
    write_polygons({holder}, sublayer);
    for (const REGION* r = holder->first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            write_step_repeat(r, sublayer);
        } else if (r->kind == KIND_TEXT) {
            write_block_contents(r->block_holder(), sublayer);
        } else if (r->kind <= KIND_ARC && r->first_item()) {
            if (r->kind == KIND_PAD ? !kind_is_displayed(KIND_PAD) : !kind_is_displayed(KIND_TRACE))
                continue;
            int d = group_dcode(r);
            if (d)
                write_group(r, d);
        }
    }
}

// An arc's centre in output integers, rounded on its own, may leave the arc's two ends (rounded
// on their own) at radii a unit apart. A reader draws the arc about the centre from its start's
// radius and then joins the end: where the next edge leaves that end back alongside the arc (a
// sharp turn), the join crosses it and the contour crosses itself. The centre moves, within two
// units, to the integer point that leaves the ends' radii closest (the nearest to where it was
// among equals), when that brings them within half a unit where they were not.
void centre_arc_between_ends(lPOINT start, lPOINT end, int32_t* centre, int32_t* radius) {
    if (start == end)
        return;
    auto spread = [&](double cx, double cy) {
        return std::fabs(std::hypot(start.x - cx, start.y - cy) - std::hypot(end.x - cx, end.y - cy));
    };
    const lPOINT c{centre[0], centre[1]};
    if (spread(c.x, c.y) <= 0.5)
        return;
    lPOINT best = c;
    double best_spread = spread(c.x, c.y), best_move = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const double x = double(c.x) + dx, y = double(c.y) + dy;
            const double sp = spread(x, y), move = double(dx * dx + dy * dy);
            if (sp < best_spread - 1e-9 || (sp <= best_spread + 1e-9 && move < best_move)) {
                best = lPOINT(int32_t(x), int32_t(y));
                best_spread = sp;
                best_move = move;
            }
        }
    if (best_spread > 0.5)
        return;
    centre[0] = best.x;
    centre[1] = best.y;
    *radius = int32_t(std::lround(
        (std::hypot(double(start.x) - best.x, double(start.y) - best.y) +
         std::hypot(double(end.x) - best.x, double(end.y) - best.y)) /
        2));
}

// A copy of a database polygon in output integers (step-and-repeat offset added): vertices and
// arc centres converted, radii scaled, each arc's centre set between its ends.
lPOLY polygon_in_output_units(const lPOLY& poly) {
    lPOLY out(poly);
    for (int32_t i = 0; i < out.used; i += out.vertex_size(i)) {
        int32_t* v = out.vertex_ptr(i);
        const lPOINT p = out_point(lPOINT(v[0], v[1]));
        v[0] = p.x;
        v[1] = p.y;
        if (out.is_arc_vertex(i)) {
            const lPOINT c = out_point(lPOINT(out.coords[i + 1], out.coords[i + 2]));
            out.coords[i + 1] = c.x;
            out.coords[i + 2] = c.y;
            out.coords[i + 3] = g_coord_writer.length_to_output(double(out.coords[i + 3]));
        }
    }
    for (int32_t i = 0; i < out.used; i += out.vertex_size(i))
        if (out.is_arc_vertex(i))
            centre_arc_between_ends(out.vertex_point(i),
                                    out.vertex_point(out.next_vertex_index(i)), out.coords + i + 1,
                                    out.coords + i + 3);
    out.recount();
    return out;
}

// A fill's stroked contour (database units) in output integers, fit to stroke and to scan
// without a normalising pass: every vertex converted once; a vertex that rounds onto the next
// one dropped (its edge is gone); an arc that strays less than half an output unit from its
// chord kept as the chord, which is drawn within that half unit (a shrink's rounded corners
// are mostly such arcs, a few units long); a straight vertex on the line between its
// neighbours dropped. Rings of fewer than three vertices (a whole circle among them) are
// converted and normalised as other contours are.
lPOLY fill_contour_in_output_units(const lPOLY& poly) {
    if (poly.count < 3) {
        lPOLY out = polygon_in_output_units(poly);
        out.normalize(6, 3);
        return out;
    }
    const std::vector<RING_VERTEX> source = read_ring_vertices(poly);
    std::vector<RING_VERTEX> v;
    v.reserve(source.size());
    for (RING_VERTEX x : source) {
        x.p = out_point(x.p);
        if (x.arc) {
            const lPOINT c = out_point(x.centre());
            x.cx = c.x;
            x.cy = c.y;
        }
        if (!v.empty() && v.back().p == x.p)
            v.back() = x; // the edge between the two rounds to nothing
        else
            v.push_back(x);
    }
    while (v.size() > 1 && v.back().p == v.front().p)
        v.pop_back();
    const size_t n = v.size();
    for (size_t k = 0; k < n; ++k) {
        RING_VERTEX& x = v[k];
        if (!x.arc)
            continue;
        const lPOINT b = v[(k + 1) % n].p;
        const double r = g_coord_writer.scale * double(x.r);
        const double dx = double(b.x) - x.p.x, dy = double(b.y) - x.p.y;
        const double cross = dx * (double(x.cy) - x.p.y) - dy * (double(x.cx) - x.p.x);
        // Less than a half turn when the centre lies to the right of the chord for a clockwise
        // arc, to its left for a counter-clockwise one.
        const bool minor = (x.f & ARC_VERTEX_CCW) ? cross > 0 : cross < 0;
        const double half2 = (dx * dx + dy * dy) / 4;
        if (minor && r - std::sqrt(std::max(0.0, r * r - half2)) < 0.5) {
            x.arc = false;
            continue;
        }
        x.r = g_coord_writer.length_to_output(double(x.r));
        int32_t centre[2] = {x.cx, x.cy};
        centre_arc_between_ends(x.p, b, centre, &x.r);
        x.cx = centre[0];
        x.cy = centre[1];
    }
    // A straight vertex on the straight line through its neighbours, between them, says
    // nothing (the chords of a corner often run on along an edge).
    size_t kept = 0;
    for (size_t k = 0; k < n; ++k) {
        if (kept > 0 && k + 1 < n && !v[k].arc && !v[kept - 1].arc) {
            const lPOINT a = v[kept - 1].p, q = v[k].p, b = v[k + 1].p;
            const int64_t ux = int64_t(q.x) - a.x, uy = int64_t(q.y) - a.y;
            const int64_t wx = int64_t(b.x) - q.x, wy = int64_t(b.y) - q.y;
            if (ux * wy == uy * wx && ux * wx + uy * wy > 0)
                continue;
        }
        v[kept++] = v[k];
    }
    v.resize(kept);
    lPOLY out(poly);
    out.used = write_ring_vertices_in_place(out, v);
    out.recount();
    return out;
}

// A closed contour as moves, draws and arcs; `poly` already in output integers.
void write_output_contour(const lPOLY& poly) {
    write_move_forced(poly.vertex_point(0));
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        int32_t n = poly.next_vertex_index(i);
        const lPOINT from = poly.vertex_point(i), to = poly.vertex_point(n);
        if (poly.is_arc_vertex(i)) {
            const lPOINT c(poly.coords[i + 1], poly.coords[i + 2]);
            bool ccw = (poly.coords[i + 4] & ARC_VERTEX_CCW) != 0;
            write_arc_out(from, to, c, !ccw, from == to, true);
        } else if (to != from) {
            write_draw(to);
        }
    }
}

// One polygon contour in database units.
void write_contour(const lPOLY& poly) {
    write_output_contour(polygon_in_output_units(poly));
}

// A polygon contour of an MDA file: a closed stroke with the current (EX or IN) D code.
void write_mda_contour(const lPOLY& poly) {
    if (poly.count < 2 || poly.is_degenerate())
        return;
    if (g_mda_polygon_codes.outline == 0 || g_mda_polygon_codes.hole == 0)
        throw_error("The MDA polygon D codes are not set");
    if (poly.has_arcs())
        write_arc_mode();
    write_contour(poly);
}

// A region whose contour is already in output integers.
void write_output_region(const lPOLY& poly) {
    if (poly.has_arcs())
        write_arc_mode();
    write_code_block(36, false);
    write_output_contour(poly);
    write_code_block(37, false);
}

void write_region(const lPOLY& poly) {
    if (poly.count < 2 || poly.is_degenerate())
        return;
    write_output_region(polygon_in_output_units(poly));
}

// Drops the straight vertices where a contour in output integers turns straight back along
// its own line, and straight edges rounded to nothing. A vertex of a hole's side lying within
// half a unit of a cut line rounds onto the line, and may land past the cut's end: the strip
// then runs out along the line and back, a needle of no area where its contour touches itself.
// Arcs whose chord rounds below two units count as the straight draws they are written as.
void drop_needles(lPOLY& poly) {
    std::vector<RING_VERTEX> v = read_ring_vertices(poly);
    const size_t before = v.size();
    bool changed = false;
    for (size_t k = 0; k < v.size(); ++k) {
        const lPOINT b = v[(k + 1) % v.size()].p;
        if (v[k].arc && b != v[k].p &&
            std::lround(std::hypot(double(b.x) - v[k].p.x, double(b.y) - v[k].p.y)) < 2) {
            v[k].arc = false;
            changed = true;
        }
    }
    for (bool again = true; again;) {
        again = false;
        for (size_t k = 0; k < v.size() && v.size() > 3; ++k) {
            const size_t n = v.size();
            const RING_VERTEX &a = v[(k + n - 1) % n], &b = v[k], &c = v[(k + 1) % n];
            if (b.arc)
                continue;
            const bool empty = b.p == c.p;
            // Exact predicates: sides near the output range are some 4e9 units long, and the
            // products of two need more than 64 bits.
            if (!empty && (a.arc || !points_collinear(a.p, b.p, c.p) ||
                           dot_sign_of_segments(END_PTS(a.p, b.p), END_PTS(b.p, c.p)) >= 0))
                continue;
            v.erase(v.begin() + std::ptrdiff_t(k));
            again = true;
        }
    }
    if (!changed && v.size() == before)
        return;
    poly.used = write_ring_vertices_in_place(poly, v);
    poly.recount();
}

// One hole-free piece of a cut polygon as a region of its own.
void write_strip(const lPOLY& piece) {
    if (piece.count < 2 || piece.is_degenerate())
        return;
    lPOLY out = polygon_in_output_units(piece);
    drop_needles(out);
    write_output_region(out);
}

double box_area(const lRECT& b) {
    return (double(b.xmax) - b.xmin) * (double(b.ymax) - b.ymin);
}

// Polygons cut into hole-free pieces (strips along horizontal cut lines through the holes),
// each written as a region of its own: no polarity change, so it suits scratch sub-layers,
// step-and-repeat blocks and formats without polarity.
void write_polygons_as_strips(const std::vector<const POLY_ITEM*>& polys) {
    // Cut lines keep at least one output grid step from the holes' tips where they can: closer,
    // the two crossings of a line with a tip's sides may round to one point, where the strips
    // would touch.
    const double step = g_coord_writer.scale > 0 ? std::ceil(1.0 / g_coord_writer.scale) : 1.0;
    const int32_t tolerance = int32_t(std::clamp(step, 1.0, double(INT32_MAX / 4)));
    for (const POLY_ITEM* p : polys) {
        const std::string deletion = write_own_component_attributes(p->props);
        write_net_attribute(p->group.tag);
        for_each_cut_polygon(
            p->group, [](const lPOLY& piece) { write_strip(piece); }, tolerance);
        if (!deletion.empty())
            write_x2_attribute(deletion);
    }
}
} // namespace

int32_t fill_row_step(int32_t aperture_size) {
    const double out = double(aperture_size) * g_coord_writer.scale * 0.9;
    const int32_t step = int32_t(out < 0 ? -std::floor(-out + 0.5) : std::floor(out + 0.5));
    return step == 0 ? 1 : step;
}

void fill_polygons_with_traces(const std::vector<const lPOLYGROUP*>& groups, int32_t row_step,
                               int32_t shrink) {
    // Thousands of short blocks a pour: written to the stream in large pieces.
    BLOCK_BATCH batch;
    select_aperture(int(g_gerber_format->fill_dcode));
    for (const lPOLYGROUP* source : groups) {
        // The stroke's centre line runs half the aperture inside the outline (and outside the
        // holes), so the stroke's edge lies on the boundary. Most pours are rings of straight
        // edges, shrunk directly; the rest (and any the direct shrink cannot show right) take
        // the general offset.
        lPOLYGROUP_CHAIN shrunk;
        if (!shrink_straight_outline_directly(*source, -shrink, shrunk)) {
            shrunk.assign_group(*source);
            offset_group_chain(shrunk, -shrink, false);
        }
        for (const lPOLYGROUP* g = shrunk.head; g; g = g->next) {
            if (!g->outline())
                continue;
            // The group in output integers, cleaned, outline and holes chained.
            std::vector<lPOLY> contours;
            for (const lPOLY* c = g->outline(); c; c = c->next) {
                lPOLY o = fill_contour_in_output_units(*c);
                if (o.count >= 2 && !o.is_degenerate())
                    contours.push_back(std::move(o));
            }
            if (contours.empty())
                continue;
            for (lPOLY& c : contours) {
                if (c.has_arcs())
                    write_arc_mode();
                write_output_contour(c);
            }
            write_code_block(1, false);
            std::vector<const lPOLY*> rings;
            for (const lPOLY& c : contours)
                rings.push_back(&c);
            scan_fill_spans_with(rings, row_step, [](int32_t y, int32_t x1, int32_t x2) {
                write_fill_span(y, x1, x2);
                return false;
            });
        }
    }
}

void write_polygons(const std::vector<const LIST_HOLDER*>& lists, const SUBLAYER* sublayer) {
    if (!kind_is_displayed(KIND_POLYGON))
        return;
    std::vector<const POLY_ITEM*> polys;
    bool any_holes = false;
    for (const LIST_HOLDER* h : lists) {
        for (const REGION* r = h ? h->first : nullptr; r; r = r->next) {
            if (r->kind != KIND_POLYGON)
                continue;
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const auto* p = static_cast<const POLY_ITEM*>(i);
                if (!p->group.outline())
                    continue;
                polys.push_back(p);
                any_holes = any_holes || p->group.holes();
            }
        }
    }
    if (polys.empty())
        return;
    if (g_gerber_format->fill_dcode && g_gerber_format->kind != EXPORT_MDA) {
        // write_layer_body has checked that the fill D code is defined and round.
        const APERTURE* a = find_dcode_aperture(int(g_gerber_format->fill_dcode));
        const int32_t size = a ? a->get_size(false).x : 0;
        std::vector<const lPOLYGROUP*> groups;
        for (const POLY_ITEM* p : polys)
            groups.push_back(&p->group);
        fill_polygons_with_traces(groups, fill_row_step(size), size);
        return;
    }
    if (g_gerber_format->kind == EXPORT_MDA) {
        // MDA plotters fill what the outline code strokes and clear what the hole code strokes.
        for (const POLY_ITEM* p : polys) {
            ensure_aperture(g_mda_polygon_codes.outline);
            write_mda_contour(*p->group.outline());
            for (const lPOLY* hole = p->group.holes(); hole; hole = hole->next) {
                ensure_aperture(g_mda_polygon_codes.hole);
                write_mda_contour(*hole);
            }
        }
        return;
    }
    // Holes go to the opposite polarity only where that can show them: a paint sub-layer of a
    // format with polarity and without strips. A scratch sub-layer's hole written dark would
    // add copper that was never there, so such holes are cut open as strips.
    const bool strips = (g_gerber_format->field_flags & FIELD_STRIPS) ||
                        (g_gerber_format->kind != EXPORT_RS274X && !x2()) ||
                        (sublayer && sublayer->is_scratch());
    if (any_holes && strips) {
        write_polygons_as_strips(polys);
        return;
    }
    // Regions are drawn in order, so a hole written clear would erase whatever lies below it.
    // Each hole follows its own outline at once, and outlines that hold holes go first (the
    // larger first), so an island drawn inside another polygon's hole comes after that hole.
    std::stable_sort(polys.begin(), polys.end(), [](const POLY_ITEM* a, const POLY_ITEM* b) {
        bool ha = a->group.holes() != nullptr, hb = b->group.holes() != nullptr;
        if (ha != hb)
            return ha;
        return ha && box_area(a->group.outline()->box) > box_area(b->group.outline()->box);
    });
    for (const POLY_ITEM* p : polys) {
        const std::string deletion = write_own_component_attributes(p->props);
        write_net_attribute(p->group.tag);
        write_region(*p->group.outline());
        if (p->group.holes()) {
            write_polarity(sublayer, true);
            for (const lPOLY* hole = p->group.holes(); hole; hole = hole->next)
                write_region(*hole);
            write_polarity(sublayer, false);
        }
        if (!deletion.empty())
            write_x2_attribute(deletion);
    }
}

void write_layer_body(const std::vector<int>& layers) {
    if (g_gerber_format->fill_dcode) {
        const APERTURE* a = find_dcode_aperture(int(g_gerber_format->fill_dcode));
        if (!a)
            throw_error("Cannot fill polygons with D%d. %s", g_gerber_format->fill_dcode,
                        "It is undefined");
        if (a->shape != k_shape_circle)
            throw_error("Cannot fill polygons with D%d. %s", g_gerber_format->fill_dcode,
                        "It is not round (C)");
    }
    for (int layer : layers)
        write_gerber_layer(layer);
}

void write_gerber_layer(int layer) {
    if (layer < 1 || layer > 255)
        return;
    check_user_abort(); // Esc or Ctrl+C leaves here; the driver drops the partial file
    // Sub-layers of the unselected and the selected table with the same number share a
    // polarity and are written together.
    std::map<int, std::vector<const SUBLAYER*>> by_number;
    for (int t = 0; t < 2; ++t) {
        if (!is_table_shown(t))
            continue;
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            by_number[s->number].push_back(s);
    }
    // Components have an X2 form only: a component layer in an X2 file of its own.
    if (is_component_layer_type(layer_desc(layer).type) && x2() && g_gerber_format->single_layer) {
        COMPONENT_LAYER_WRITER(layer, (g_coord_writer.format.flags & COORD_METRIC) != 0)
            .write_component_layer();
        return;
    }
    if (g_export_run && !g_export_run->component_layers_told &&
        (layer_has_component(ELEMENT_TABLES[0].layers[layer]) ||
         layer_has_component(ELEMENT_TABLES[1].layers[layer]))) {
        g_export_run->component_layers_told = true;
        show_info("Layer %d holds components: they are written only as a component layer "
                  "(layer type CMU or CML) in an X2 file of its own (Layer by layer).\n"
                  "They are left out of this file.",
                  layer);
    }
    if (by_number.empty())
        return;
    if (g_export_run && !g_gerber_format->quiet)
        show_progress("Writing to \"%s\" (%s) layer #%d",
                      g_export_run->current_file_path.GetString(),
                      g_export_run->format_name.GetString(), layer);
    GERBER_WRITER_STATE& w = g_gerber_writer;
    w.reset_for_layer();
    w.sr_offset = lPOINT(0, 0);
    for (auto& [number, subs] : by_number) {
        (void)number;
        std::vector<const LIST_HOLDER*> lists(subs.begin(), subs.end());
        const SUBLAYER* sub = subs.front();
        write_polarity(sub, false);
        write_polygons(lists, sub);
        if (kind_is_displayed(KIND_TRACE)) {
            write_kind(lists, KIND_TRACE);
            write_kind(lists, KIND_ARC);
        }
        if (kind_is_displayed(KIND_PAD))
            write_kind(lists, KIND_PAD);
        for (const LIST_HOLDER* h : lists)
            for (const REGION* r = h->first; r; r = r->next)
                if (r->kind == KIND_SR)
                    write_step_repeat(r, sub);
    }
}

void write_end_of_file() {
    GERBER_WRITER_STATE& w = g_gerber_writer;
    if (!(g_gerber_format->field_flags & FIELD_NO_FINAL_MOVE) &&
        (w.pen != lPOINT(0, 0) || w.d_state == 3 || w.d_state == 1))
        write_move_forced(lPOINT(0, 0));
    write_text(std::string("M02") + block_end());
}
