// The DXF entities of the element kinds: pads as INSERTs of their D code's block, traces and arcs
// as light-weight polylines of the aperture's width (with round pads at their ends, so that
// round ends show), polygons as solid hatches or closed outlines, components as their footprint,
// text blocks as TEXT or MTEXT, step-and-repeat blocks as INSERTs with rows and columns (nested
// ones expanded). Pad blocks draw the aperture about the origin.

#include "components/COMP_ITEM.h"
#include "database/DCODE_TABLE.h"
#include "database/TEXT_BLOCK.h"
#include "export/dxf_writer.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_EDGE.h"
#include "polysets/aperture_outlines.h"
#include "polysets/boolean_engine.h"

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Null if the slot lies outside the table or its entry has number 0. Callers then write no pads,
// or traces and arcs of width 0.
const APERTURE* region_aperture(const REGION* r) {
    if (r->slot < 0 || r->slot >= k_dcode_slots || g_dcode_table.entries[r->slot].number == 0)
        return nullptr;
    return &g_dcode_table.entries[r->slot].aperture;
}

// The bulge of a clockwise arc record run from its start to its end (negative), or back (+).
double arc_bulge(const lARC& a) {
    const double c = vector_length_xy(double(a.end.x) - a.start.x, double(a.end.y) - a.start.y);
    return c > 0 ? a.height() / (c / 2) : 0.0;
}

// Rotation by a whole number of quarter turns.
bool quarter_turns_only(double degrees) {
    const double q = degrees / 90.0;
    return std::fabs(q - std::round(q)) < 1e-9;
}

// One piece of a chain: from a to b with the bulge of that direction.
struct CHAIN_PIECE {
    lPOINT a, b;
    double bulge = 0;
    bool used = false;
};

} // namespace

double dxf_edge_bulge(const lPOLY_EDGE& e) {
    if (!e.is_arc())
        return 0.0;
    // tan of a quarter of the sweep: the arc's height over half its chord.
    const double b = std::tan(e.sweep_angle() / 4);
    // In DXF a positive bulge runs counter-clockwise from its vertex to the next. A quarter circle
    // gives about 0.414, or -0.414 when it runs clockwise.
    return e.is_ccw() ? b : -b;
}

// The count goes into the file ahead of the vertices, so exactly that many must follow before
// writePolylineEnd.
void DXF_WRITE_CONTEXT::write_dxf_polyline_header(int count, bool closed) {
    dxf.writePolyline(writer, DL_PolylineData(count, 0, 0, closed ? 1 : 0, 0.0), dxf_attributes());
}

void DXF_WRITE_CONTEXT::write_group_width(double width) {
    // Group 43 is the constant width of a light-weight polyline. It belongs to the header data and
    // has to stand before the first vertex.
    writer.dxfReal(43, width);
}

// Adds the offset itself, unlike the trace, arc and round pad writers, whose callers pass points
// that are already moved.
void DXF_WRITE_CONTEXT::write_dxf_edge_vertex(const lPOLY_EDGE& e) {
    const lPOINT p = e.start_point();
    dxf.writeVertex(writer,
                    DL_VertexData(u(p.x + offset.x), u(p.y + offset.y), 0.0, dxf_edge_bulge(e)));
}

void DXF_WRITE_CONTEXT::write_dxf_trace(const END_PTS& s, double width) {
    write_dxf_polyline_header(2, false);
    write_group_width(width);
    dxf.writeVertex(writer, DL_VertexData(u(s.p1.x), u(s.p1.y), 0.0, 0.0));
    dxf.writeVertex(writer, DL_VertexData(u(s.p2.x), u(s.p2.y), 0.0, 0.0));
    dxf.writePolylineEnd(writer);
}

void DXF_WRITE_CONTEXT::write_dxf_bulge_segment(const END_PTS& s, bool closed, double bulge,
                                                double width) {
    write_dxf_polyline_header(2, closed);
    write_group_width(width);
    dxf.writeVertex(writer, DL_VertexData(u(s.p1.x), u(s.p1.y), 0.0, bulge));
    // The bulge of a vertex shapes the segment that leaves it. The second vertex has such a
    // segment only when the polyline is closed.
    dxf.writeVertex(writer, DL_VertexData(u(s.p2.x), u(s.p2.y), 0.0, closed ? bulge : 0.0));
    dxf.writePolylineEnd(writer);
}

void DXF_WRITE_CONTEXT::write_dxf_round_pad(int32_t x, int32_t y, int32_t diameter, int32_t hole) {
    const int32_t w = hole > 0 ? (diameter - hole) / 2 : diameter / 2;
    const int32_t r = diameter / 2 - w / 2;
    write_dxf_bulge_segment(END_PTS(lPOINT(x + r, y), lPOINT(x - r, y)), true, 1.0, u(w));
}

void DXF_WRITE_CONTEXT::write_dxf_arc(const lARC& a, double width) {
    const int32_t cx = a.centre.x, cy = a.centre.y, r = a.radius;
    // One bulge segment cannot describe a full circle, since its ends would coincide, so two half
    // circles are written: from the right end to the left, then back.
    if (a.is_full_circle()) {
        write_dxf_bulge_segment(END_PTS(lPOINT(cx + r, cy), lPOINT(cx - r, cy)), false, 1.0, width);
        write_dxf_bulge_segment(END_PTS(lPOINT(cx - r, cy), lPOINT(cx + r, cy)), false, 1.0, width);
        return;
    }
    // The record runs clockwise, so it is written from its end to its start; seen that way the arc
    // is counter-clockwise and its bulge positive.
    write_dxf_bulge_segment(END_PTS(a.end_abs(), a.start_abs()), false, arc_bulge(a), width);
}

void DXF_WRITE_CONTEXT::write_dxf_text(const TEXT_BLOCK& t) {
    const double x = u(double(t.origin.x) + offset.x), y = u(double(t.origin.y) + offset.y);
    const double h = u(t.style.height);
    const double angle = t.style.angle * M_PI / 180.0;
    std::string text = t.text.GetString();
    // One line fits a TEXT entity. A break of either sort needs MTEXT, which can hold several
    // lines.
    if (text.find('\r') == std::string::npos && text.find('\n') == std::string::npos) {
        // The stored scale is turned into its reciprocal for the width factor: 2 gives 0.5. A
        // scale of 0 or less counts as 1, which also avoids dividing by zero.
        const double x_scale = t.style.font_scale > 0 ? 1.0 / t.style.font_scale : 1.0;
        dxf.writeText(writer,
                      DL_TextData(x, y, 0.0, 0.0, 0.0, 0.0, h, x_scale, 0, 0, 0, text, "", angle),
                      dxf_attributes());
        return;
    }
    // Lines end in "\r\n" or "\n" alike: each break becomes MTEXT's "\P".
    std::string joined;
    for (size_t i = 0; i < text.size(); ++i) {
        // The first half of a "\r\n" pair is passed over so that the pair makes one break:
        // "A\r\nB" becomes "A\PB". A "\r" standing alone still counts as a break.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\r' || text[i] == '\n')
            joined += "\\P";
        else
            joined += text[i];
    }
    dxf.writeMText(
        writer, DL_MTextData(x, y + h, 0.0, 1.0, 0.0, 0.0, h, 0.0, 1, 1, 1, 0.9, joined, "", angle),
        dxf_attributes());
}

// Writes one contour in either of two forms. The closed polyline is an entity of its own; the
// hatch loop is only part of one and is valid only between the writeHatch1 and writeHatch2 calls
// of write_dxf_hatch.
void DXF_WRITE_CONTEXT::write_dxf_polygon(const lPOLY& poly, bool as_polyline) {
    std::vector<lPOLY_EDGE> edges;
    poly.for_each_edge([&](const lPOLY_EDGE& e, int32_t) { edges.push_back(e); });
    if (as_polyline) {
        write_dxf_polyline_header(int(edges.size()), true);
        write_group_width(0.0);
        // Each edge gives its start point and its own bulge. The end of the last edge is not
        // written, as the closed flag leads back to the first vertex.
        for (const lPOLY_EDGE& e : edges)
            write_dxf_edge_vertex(e);
        dxf.writePolylineEnd(writer);
        return;
    }
    dxf.writeHatchLoop1(writer, DL_HatchLoopData(int(edges.size())));
    for (const lPOLY_EDGE& e : edges)
        write_dxf_hatch_edge(e);
    dxf.writeHatchLoop2(writer, DL_HatchLoopData(int(edges.size())));
}

void DXF_WRITE_CONTEXT::write_dxf_hatch_edge(const lPOLY_EDGE& e) {
    if (!e.is_arc()) {
        const lPOINT a = e.start_point(), b = e.end_point();
        dxf.writeHatchEdge(writer, DL_HatchEdgeData(u(a.x + offset.x), u(a.y + offset.y),
                                                    u(b.x + offset.x), u(b.y + offset.y)));
        return;
    }
    // The traversal's ends about the centre; a clockwise edge gives its angles negated.
    const lPOINT s = e.start_point() - e.centre, t = e.end_point() - e.centre;
    double a1 = std::atan2(double(s.y), double(s.x)), a2 = std::atan2(double(t.y), double(t.x));
    // A clockwise quarter from straight up to the right has angles of pi/2 and 0 and is stored as
    // -pi/2 and 0, so the second angle still lies above the first. The direction flag passed below
    // tells the reader to mirror them.
    if (!e.is_ccw()) {
        a1 = -a1;
        a2 = -a2;
    }
    dxf.writeHatchEdge(writer, DL_HatchEdgeData(u(e.centre.x + offset.x), u(e.centre.y + offset.y),
                                                u(e.radius), a1, a2, e.is_ccw()));
}

namespace {
// Database units within which the repair of a self-crossing hatch boundary may join points.
constexpr uint32_t k_hatch_repair_tolerance = 3;
} // namespace

// With outlines each contour, holes included, becomes a separate closed polyline. Otherwise the
// group becomes one hatch, or several if its boundary crosses itself.
void DXF_WRITE_CONTEXT::write_dxf_group(const lPOLYGROUP& g, bool outlines) {
    int loops = 0;
    for (const lPOLY* p = g.outline(); p; p = p->next)
        ++loops;
    if (loops == 0)
        return;
    if (outlines) {
        for (const lPOLY* p = g.outline(); p; p = p->next)
            write_dxf_polygon(*p, true);
        return;
    }
    // A hatch boundary must be simple: readers fill a loop that crosses or touches itself by
    // its own rules (wedges at the crossings). Such a group goes as the simple groups that cover
    // its area, each a hatch of its own. Without the polygon operations (a writer built alone)
    // the group goes as it is.
    if (g_boolean_engine.first_self_crossing && g_boolean_engine.repair) {
        lPOINT where;
        if (find_self_crossing(g, where)) {
            lPOLYGROUP_CHAIN simple;
            // The repair changes the groups it is given, while g belongs to the caller, so it
            // works on a copy that is handed to the local chain.
            auto* copy = new lPOLYGROUP;
            copy->assign_copy(g);
            simple.push_back(copy);
            // If the repair fails, control falls through and the group is written with its
            // boundary unchanged, so its area is not lost.
            if (repair_crossing_groups(simple, k_hatch_repair_tolerance, 0)) {
                for (const lPOLYGROUP* s = simple.head; s; s = s->next)
                    write_dxf_hatch(*s);
                return;
            }
        }
    }
    write_dxf_hatch(g);
}

void DXF_WRITE_CONTEXT::write_dxf_hatch(const lPOLYGROUP& g) {
    // The number of loops is part of the hatch header and must be known before the first loop is
    // written.
    int loops = 0;
    for (const lPOLY* p = g.outline(); p; p = p->next)
        ++loops;
    if (loops == 0)
        return;
    const DL_HatchData hatch(loops, true, 1.0, 0.0, "", 0.0, 0.0);
    // The order is fixed: the header, then each contour as a loop, then the closing data, the last
    // taking the same hatch description as the first.
    dxf.writeHatch1(writer, hatch, dxf_attributes());
    for (const lPOLY* p = g.outline(); p; p = p->next)
        write_dxf_polygon(*p, false);
    dxf.writeHatch2(writer, hatch, dxf_attributes());
}

void DXF_WRITE_CONTEXT::write_dxf_group_chain(const lPOLYGROUP_CHAIN& chain, bool outlines) {
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        write_dxf_group(*g, outlines);
}

// Defines the block that the pad INSERTs of export_dxf_region refer to; both take its name from
// dxf_pad_block_name. The shape is drawn about (0,0), so the offset must be zero when this runs.
void DXF_WRITE_CONTEXT::write_dxf_pad_block(int dcode) {
    const std::string name = dxf_pad_block_name(dcode);
    dxf.writeBlock(writer, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
    const int slot = dcode_slot_of(dcode);
    const APERTURE* a =
        slot >= 0 && slot < k_dcode_slots ? &g_dcode_table.entries[slot].aperture : nullptr;
    const lPOINT size = a ? a->get_size(true) : lPOINT(0, 0);
    const bool has_hole = a && a->y != 0;
    // An unknown D code or a shape without size still gets a block with a point in it, so that
    // inserts of that name find a definition.
    if (!a || (size.x == 0 && size.y == 0)) {
        dxf.writePoint(writer, DL_PointData(0.0, 0.0, 0.0), dxf_attributes());
    } else if (a->shape == k_shape_circle) {
        // A CIRCLE entity shows only the outline of the pad and cannot hold a hole, so it is used
        // on request and only for plain discs. Otherwise the pad is drawn as a filled disc or
        // ring.
        if (options.round_pads_as_circles && !has_hole)
            dxf.writeCircle(writer, DL_CircleData(0.0, 0.0, 0.0, u(a->x * 0.5)), dxf_attributes());
        else
            write_dxf_round_pad(0, 0, a->x, a->y);
    } else if ((a->shape == k_shape_rectangle || (a->shape == k_shape_square && !has_hole)) &&
               quarter_turns_only(a->rotation)) {
        // An axis-parallel rectangle: one SOLID. A turned one or a square with a hole is not a
        // rectangle of its extent; it goes as the hatch of its outline below.
        const int32_t w = size.x, h = size.y;
        // Splitting the size this way keeps odd values whole: a width of 5 runs from -2 to 3,
        // where halving both sides would give only 4.
        const double x1 = u(-(w / 2)), x2 = u(w - w / 2), y1 = u(-(h / 2)), y2 = u(h - h / 2);
        dxf.writeSolid(writer,
                       DL_SolidData(x1, y1, 0.0, x2, y1, 0.0, x1, y2, 0.0, x2, y2, 0.0, 0.0),
                       dxf_attributes());
    } else {
        lPOLYGROUP_CHAIN chain;
        group_chain_from_aperture(chain, *a, true);
        write_dxf_group_chain(chain, false);
    }
    dxf.writeEndBlock(writer, name);
}

// The caller must have made sure that the group has an aperture, because it is used here without a
// test.
void DXF_WRITE_CONTEXT::write_swept_region(REGION* r) {
    // A trace of a square or rectangular aperture sweeps its box: the hatch (or outline) of
    // the area it covers.
    const APERTURE* a = region_aperture(r);
    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
        END_PTS s = static_cast<const TRACE_ITEM*>(i)->seg;
        s.p1 += offset;
        s.p2 += offset;
        std::unique_ptr<lPOLYGROUP> g = make_draw_group(s, *a);
        if (g) {
            // The ends were moved already, and the polygon writers add the offset once more. It is
            // set to zero for the call and put back afterwards, otherwise traces inside step
            // blocks would be shifted twice.
            const lPOINT keep = offset;
            offset = lPOINT(0, 0);
            write_dxf_group(*g, options.polygons_as_outlines);
            offset = keep;
        }
    }
}

// Relies on the width and aperture size that export_dxf_region sets just before. Square and
// rectangular apertures are written as swept areas, because a polyline of constant width cannot
// show their corners.
void DXF_WRITE_CONTEXT::write_trace_region(REGION* r) {
    const APERTURE* a = region_aperture(r);
    if (a && (a->shape == k_shape_square || a->shape == k_shape_rectangle) && aperture_size_ > 0) {
        write_swept_region(r);
        return;
    }
    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
        END_PTS s = static_cast<const TRACE_ITEM*>(i)->seg;
        s.p1 += offset;
        s.p2 += offset;
        write_dxf_trace(s, width_);
        // Polylines end flat, so round pads of the same diameter are laid over both ends. Without
        // a size there would be nothing to draw.
        if (aperture_size_ != 0 && options.pads_at_trace_ends) {
            write_dxf_round_pad(s.p1.x, s.p1.y, aperture_size_, 0);
            write_dxf_round_pad(s.p2.x, s.p2.y, aperture_size_, 0);
        }
    }
}

void DXF_WRITE_CONTEXT::write_arc_region(REGION* r) {
    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
        lARC a = static_cast<const ARC_ITEM*>(i)->arc;
        // Moving the centre is enough, as the ends of an arc are stored relative to it.
        a.centre += offset;
        write_dxf_arc(a, width_);
        if (!a.is_full_circle() && aperture_size_ != 0 && options.pads_at_trace_ends) {
            const lPOINT s = a.start_abs(), e = a.end_abs();
            write_dxf_round_pad(s.x, s.y, aperture_size_, 0);
            write_dxf_round_pad(e.x, e.y, aperture_size_, 0);
        }
    }
}

// Joins traces and arcs that share end points into long polylines. The points are taken as stored,
// without the offset, so it may run only while the offset is zero.
void DXF_WRITE_CONTEXT::write_dxf_chained_traces() {
    while (!collected_.empty()) {
        REGION* first = collected_.front();
        const APERTURE* a = region_aperture(first);
        // A polyline has a single width, so each round takes the regions as wide as the first one
        // and leaves the rest for the next round. The first region always matches itself, so the
        // list shrinks every time and the loop ends.
        const int32_t key = a ? a->get_size(false).x : 0;
        std::vector<REGION*> regions, rest;
        for (REGION* r : collected_) {
            const APERTURE* b = region_aperture(r);
            ((b ? b->get_size(false).x : 0) == key ? regions : rest).push_back(r);
        }
        collected_ = rest;
        aperture_size_ = key;
        width_ = u(key);
        // Pieces of both kinds; full circles stand alone.
        std::vector<CHAIN_PIECE> pieces;
        for (REGION* r : regions) {
            if (r->kind == KIND_TRACE && a &&
                (a->shape == k_shape_square || a->shape == k_shape_rectangle) && key > 0) {
                write_swept_region(r);
                continue;
            }
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                if (r->kind == KIND_TRACE) {
                    const END_PTS& s = static_cast<const TRACE_ITEM*>(i)->seg;
                    pieces.push_back({s.p1, s.p2, 0.0});
                } else {
                    const lARC& arc = static_cast<const ARC_ITEM*>(i)->arc;
                    if (arc.is_full_circle())
                        write_dxf_arc(arc, width_);
                    else
                        pieces.push_back({arc.start_abs(), arc.end_abs(), -arc_bulge(arc)});
                }
            }
        }
        // Chains through ends that are equal point for point.
        std::multimap<std::pair<int32_t, int32_t>, size_t> at;
        for (size_t k = 0; k < pieces.size(); ++k) {
            at.emplace(std::make_pair(pieces[k].a.x, pieces[k].a.y), k);
            at.emplace(std::make_pair(pieces[k].b.x, pieces[k].b.y), k);
        }
        auto next_at = [&](lPOINT p) -> long {
            auto [lo, hi] = at.equal_range({p.x, p.y});
            for (auto it = lo; it != hi; ++it)
                if (!pieces[it->second].used)
                    return long(it->second);
            return -1;
        };
        // Gives a copy of the piece that starts at the given point; if it has to be turned, its
        // bulge changes sign with it.
        auto oriented = [&](size_t k, lPOINT from) {
            CHAIN_PIECE p = pieces[k];
            if (p.a != from) {
                std::swap(p.a, p.b);
                p.bulge = -p.bulge;
            }
            return p;
        };
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].used)
                continue;
            pieces[k].used = true;
            std::vector<CHAIN_PIECE> chain{pieces[k]};
            // Grows the chain at its far end until no unused piece touches it. Where three pieces
            // meet, one is taken and the others are left for the front of this chain or for a
            // chain of their own.
            for (long n; (n = next_at(chain.back().b)) >= 0;) {
                pieces[size_t(n)].used = true;
                chain.push_back(oriented(size_t(n), chain.back().b));
            }
            for (long n; (n = next_at(chain.front().a)) >= 0;) {
                pieces[size_t(n)].used = true;
                // The piece found starts at the front point and leads away from it, so it is
                // turned once more to end there. If the chain starts at (0,0) and the piece joins
                // (0,0) and (0,5), it is put in front as (0,5)-(0,0).
                CHAIN_PIECE p = oriented(size_t(n), chain.front().a);
                std::swap(p.a, p.b);
                p.bulge = -p.bulge;
                chain.insert(chain.begin(), p);
            }
            // A single piece has two different ends and so cannot be closed.
            const bool closed = chain.size() > 1 && chain.front().a == chain.back().b;
            // Three pieces in a row need four vertices, three that form a triangle only three,
            // since the closed flag supplies the way back. The writing below must match this
            // count.
            write_dxf_polyline_header(int(chain.size()) + (closed ? 0 : 1), closed);
            write_group_width(width_);
            for (const CHAIN_PIECE& p : chain)
                dxf.writeVertex(writer, DL_VertexData(u(p.a.x), u(p.a.y), 0.0, p.bulge));
            if (!closed)
                dxf.writeVertex(writer,
                                DL_VertexData(u(chain.back().b.x), u(chain.back().b.y), 0.0, 0.0));
            dxf.writePolylineEnd(writer);
            // A closed chain has no free ends to cover. In an open one only the two outer ends get
            // pads, not the joints.
            if (!closed && key != 0 && options.pads_at_trace_ends) {
                write_dxf_round_pad(chain.front().a.x, chain.front().a.y, key, 0);
                write_dxf_round_pad(chain.back().b.x, chain.back().b.y, key, 0);
            }
        }
    }
}

// Writes one group at the current offset, which is zero on the layer and the place of the copy
// inside an expanded step block. For traces and arcs it first sets the width that their writers
// read.
void DXF_WRITE_CONTEXT::export_dxf_region(REGION* r) {
    if (r->kind == KIND_TRACE || r->kind == KIND_ARC) {
        // Copies with an offset take the plain path below, because chained points would be written
        // without being moved.
        if (options.chained_traces && offset == lPOINT(0, 0)) {
            // The list holds just this group during the call, so chains do not run across groups,
            // and it is empty again afterwards.
            collected_.push_back(r);
            write_dxf_chained_traces();
            collected_.clear();
            return;
        }
        const APERTURE* a = region_aperture(r);
        aperture_size_ = a ? a->get_size(false).x : 0;
        width_ = u(aperture_size_);
    }
    switch (r->kind) {
    case KIND_PAD: {
        const APERTURE* a = region_aperture(r);
        // Without a D code there is no block to insert, so the pads are left out.
        if (!a)
            break;
        const std::string name = dxf_pad_block_name(g_dcode_table.entries[r->slot].number);
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
            const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos + offset;
            dxf.writeInsert(
                writer,
                DL_InsertData(name, u(p.x), u(p.y), 0.0, 1.0, 1.0, 1.0, 0.0, 1, 1, 0.0, 0.0),
                dxf_attributes());
        }
        break;
    }
    case KIND_TRACE:
        write_trace_region(r);
        break;
    case KIND_ARC:
        write_arc_region(r);
        break;
    case KIND_POLYGON:
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
            // A copy is moved, so the polygon in the database keeps its place. The offset is then
            // zeroed while the copy is written, for the same reason as with swept traces.
            lPOLYGROUP g(static_cast<const POLY_ITEM*>(i)->group);
            g.translate(offset);
            const lPOINT keep = offset;
            offset = lPOINT(0, 0);
            write_dxf_group(g, options.polygons_as_outlines);
            offset = keep;
        }
        break;
    case KIND_COMPONENT:
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
            const auto* c = static_cast<const COMP_ITEM*>(i);
            // A component may have a package shape, outline segments, both or neither. The
            // segments are drawn as lines of width 0.
            if (const auto package = c->package()) {
                lPOLYGROUP_CHAIN chain(*package);
                chain.translate(offset);
                const lPOINT keep = offset;
                offset = lPOINT(0, 0);
                write_dxf_group_chain(chain, options.polygons_as_outlines);
                offset = keep;
            }
            if (const auto segments = c->outline_segments())
                for (END_PTS s : *segments) {
                    s.p1 += offset;
                    s.p2 += offset;
                    write_dxf_trace(s, 0.0);
                }
        }
        break;
    case KIND_SR: {
        SR_BLOCK* b = r->sr_block();
        if (!b)
            break;
        // A block directly on the layer becomes a single INSERT, with nx columns and ny rows at
        // the spacing dx and dy.
        if (r->is_top_level()) {
            dxf.writeInsert(writer,
                            DL_InsertData(dxf_step_block_name(b), 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0,
                                          b->nx, b->ny, u(b->dx), u(b->dy)),
                            dxf_attributes());
            break;
        }
        const lPOINT base = offset;
        // A nested block is written out copy by copy. With the base at x 500, two columns and a dx
        // of 100, its contents are written at 600 and then at 500. Deeper blocks take the offset
        // set here as their own base, so the steps of all levels add up.
        for (int i = b->nx - 1; i >= 0; --i)
            for (int j = b->ny - 1; j >= 0; --j) {
                offset = lPOINT(base.x + i * b->dx, base.y + j * b->dy);
                for (REGION* inner = b->first; inner; inner = inner->next)
                    export_dxf_region(inner);
            }
        // Put back so that the groups after this one are not written at the place of its last
        // copy.
        offset = base;
        break;
    }
    case KIND_TEXT:
        if (const TEXT_BLOCK* t = r->text_block())
            write_dxf_text(*t);
        break;
    default:
        break;
    }
}
