/*
 * Writes the elements of one or more layers as a compact Gerber stream in which coordinates and
 * operation codes that repeat the previous ones are left out. write_gerber_file sets up the global
 * output format and coordinate writer, picks the layers, optionally writes the header and
 * apertures, then passes each sublayer to write_list. That function descends into text blocks and
 * hands elements to one QUICK_WRITER, whose remembered point and D state decide what can be
 * omitted. The text is therefore only meaningful in the order written.
 */
#include "export/gerber_file_writer.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/database_units.h"
#include "database/db_services.h"
#include "database/kind_actions.h"
#include "database/layer_sets.h"
#include "export/COORD_WRITER.h"
#include "export/GERBER_OUTPUT_FORMAT.h"
#include "export/aperture_section.h"
#include "export/gerber_blocks.h"
#include "export/gerber_header.h"
#include "export/output_files.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "view/view_window_ops.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The compact writer's state: D code in force, D state (0 none, 1 drew, 2 moved, 3 flashed),
// last point, and whether "G75*" was written.
struct QUICK_WRITER {
    int dcode = 0;
    int d_state = 0;
    lPOINT last{0, 0};
    bool g75_written = false;
    // Must be set before the first element, since the pad, trace, arc and region methods add to it
    // without a null check.
    ELEMENT_COUNTS* counts = nullptr;

    // Points are converted before they are compared, so two database points that give the same
    // output coordinates count as one position.
    lPOINT out(lPOINT db) const { return g_coord_writer.to_output_checked(db); }
    // The longest text made here is a "J%dD1*" with an 11-character number, 15 characters in all,
    // so the buffer holds every int.
    void put(const char* format, int value) {
        char buf[32];
        std::snprintf(buf, sizeof buf, format, value);
        write_text(buf);
    }
    // A move (2) or draw (1) to p.
    void go(lPOINT p, int operation) {
        // State 0 means nothing can be taken over from earlier output: the aperture is selected
        // and both coordinates are written, whatever last holds.
        if (d_state == 0) {
            put("D%d*", dcode);
            put("X%d", p.x);
            put("Y%d", p.y);
        } else {
            // Already there, so neither a move nor a draw is needed; the D state stays as it was,
            // matching what the file last said.
            if (p == last)
                return;
            if (p.x != last.x)
                put("X%d", p.x);
            if (p.y != last.y)
                put("Y%d", p.y);
        }
        // The operation is left out when it repeats. With last at (100,200) after a draw, drawing
        // to (150,200) gives just "X150*", while moving there gives "X150D2*".
        write_text(d_state == operation ? "*" : operation == 1 ? "D1*" : "D2*");
        d_state = operation;
        last = p;
    }
    // Unlike go, this has no early return: a second flash at the same point still writes "D3*".
    // State 3 then makes the next move or draw name its operation.
    void pad(lPOINT db) {
        const lPOINT p = out(db);
        if (d_state == 0) {
            put("D%d*", dcode);
            put("X%d", p.x);
            put("Y%d", p.y);
        } else {
            if (p.x != last.x)
                put("X%d", p.x);
            if (p.y != last.y)
                put("Y%d", p.y);
        }
        write_text("D3*");
        d_state = 3;
        last = p;
        ++counts->n[0];
    }
    void trace(const END_PTS& seg) {
        const lPOINT a = out(seg.p1), b = out(seg.p2);
        if (a == b)
            return;
        write_text("G1");
        // A trace that touches the current point is drawn from there, backwards if need be, which
        // saves the move. With last at (0,0) after a draw, the segment (10,0)-(0,0) becomes
        // "G1X10*".
        if (d_state != 0 && b == last) {
            go(a, 1);
        } else if (d_state != 0 && a == last) {
            go(b, 1);
        } else {
            go(a, 2);
            go(b, 1);
        }
        ++counts->n[1];
    }
    void arc_to(lPOINT from, lPOINT to, lPOINT centre, bool clockwise) {
        // G75 stays in force in the file, so one writer serving all layers needs to write it only
        // once.
        if (!g75_written) {
            write_text("G75*");
            g75_written = true;
        }
        // Comes before G2 or G3 and leaves last equal to from, which the omission tests below rely
        // on. Inside a region the pen is already there and nothing is written.
        go(from, 2);
        write_text(clockwise ? "G2" : "G3");
        if (to.x != last.x)
            put("X%d", to.x);
        if (to.y != last.y)
            put("Y%d", to.y);
        put("I%d", centre.x - from.x);
        put("J%dD1*", centre.y - from.y);
        d_state = 1;
        last = to;
    }
    // The arc's start and end are offsets from its centre, so they are added to it before
    // conversion. Lone arcs are written clockwise.
    void arc(const lARC& a) {
        const lPOINT c = out(a.centre);
        arc_to(out(a.centre + a.start), out(a.centre + a.end), c, true);
        ++counts->n[2];
    }
    // One ring as a region of its own.
    void region(const lPOLY& poly) {
        if (poly.count < 2 || poly.is_degenerate())
            return;
        write_text("G36*");
        // A region needs no aperture: its first move is written in full, without a D code.
        const lPOINT first = out(poly.vertex_point(0));
        put("X%d", first.x);
        put("Y%dD2*", first.y);
        d_state = 2;
        last = first;
        // Vertices take a varying number of entries in coords, hence the step by vertex_size. Each
        // one describes the edge to its successor; an arc vertex also holds the centre at i + 1
        // and i + 2 and its direction flag at i + 4.
        for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
            const int32_t n = poly.next_vertex_index(i);
            const lPOINT from = out(poly.vertex_point(i)), to = out(poly.vertex_point(n));
            if (poly.is_arc_vertex(i)) {
                const lPOINT c = out(lPOINT(poly.coords[i + 1], poly.coords[i + 2]));
                arc_to(from, to, c, (poly.coords[i + 4] & ARC_VERTEX_CCW) == 0);
            } else if (to != from) {
                write_text("G1");
                go(to, 1);
            }
        }
        write_text("G37*");
        ++counts->n[3];
    }
    void polygon(const lPOLYGROUP& group) {
        if (!group.outline())
            return;
        region(*group.outline());
        if (!group.holes())
            return;
        // The holes clear, at once after their outline, then dark again for what follows.
        write_text("%LPC*%");
        for (const lPOLY* hole = group.holes(); hole; hole = hole->next)
            region(*hole);
        write_text("%LPD*%");
    }
};

// Whether an element lies inside the frame (pads by position, traces by both ends, arcs and
// polygons by their boxes); every element without a frame.
bool inside_frame(const lRECT* frame, int kind, const ITEM_LINK* i) {
    // With a frame, an element must lie inside as a whole, judged without its aperture's width; a
    // polygon without an outline and any kind not listed are left out.
    if (!frame)
        return true;
    switch (kind) {
    case KIND_PAD:
        return frame->contains(static_cast<const PAD_ITEM*>(i)->pos);
    case KIND_TRACE:
        return frame->contains_segment(static_cast<const TRACE_ITEM*>(i)->seg);
    case KIND_ARC: {
        lARC arc = static_cast<const ARC_ITEM*>(i)->arc;
        lRECT box = arc.bounding_box();
        return frame->contains_rect(box);
    }
    case KIND_POLYGON: {
        const lPOLY* outline = static_cast<const POLY_ITEM*>(i)->group.outline();
        return outline && frame->contains_rect(outline->box);
    }
    default:
        return false;
    }
}

// A null holder writes nothing. Text is followed recursively into its block, so its strokes go
// through the same frame test and writer as other elements.
void write_list(QUICK_WRITER& w, const LIST_HOLDER* holder, const lRECT* frame) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_TEXT) {
            write_list(w, r->block_holder(), frame);
            continue;
        }
        if (!r->is_leaf() || !r->first_item())
            continue;
        // A slot outside the table gives D code 0. Polygons never write this number, because
        // region leaves state 0 by itself.
        w.dcode =
            r->slot >= 0 && r->slot < k_dcode_slots ? g_dcode_table.entries[r->slot].number : 0;
        // Each list may use another aperture, so its first pad, trace or arc has to select the D
        // code and write full coordinates again.
        w.d_state = 0;
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
            if (!inside_frame(frame, r->kind, i))
                continue;
            switch (r->kind) {
            case KIND_PAD:
                w.pad(static_cast<const PAD_ITEM*>(i)->pos);
                break;
            case KIND_TRACE:
                w.trace(static_cast<const TRACE_ITEM*>(i)->seg);
                break;
            case KIND_ARC:
                w.arc(static_cast<const ARC_ITEM*>(i)->arc);
                break;
            case KIND_POLYGON:
                w.polygon(static_cast<const POLY_ITEM*>(i)->group);
                break;
            default:
                break;
            }
        }
    }
}

} // namespace

// Straight traces and arcs are counted apart but shown together: 10 straight traces and 3 arcs
// read "13 traces (3 arcs)". Paths appear only when there are some.
CString element_counts_summary(const ELEMENT_COUNTS& c) {
    CString text;
    text.Format("%u traces (%u arcs), %u polygons, %u pads", unsigned(c.n[1] + c.n[2]),
                unsigned(c.n[2]), unsigned(c.n[3]), unsigned(c.n[0]));
    if (c.n[4] > 0)
        text += format_cstring(", %u paths", unsigned(c.n[4]));
    return text;
}

// With a null or empty path no file is opened or closed here, and the text goes wherever
// write_text currently sends it. Returns false when opening or closing fails; exceptions from
// writing are passed on after cleanup.
bool write_gerber_file(const char* path, bool quiet, bool with_header, bool paint_only,
                       ELEMENT_COUNTS& counts, const lRECT* frame) {
    counts = ELEMENT_COUNTS();
    GERBER_OUTPUT_FORMAT format = gerber_output_format(EXPORT_X2, GERBER_EXPORT_SETTINGS());
    format.quiet = quiet;
    format.single_layer = true;
    GERBER_OUTPUT_FORMAT* saved_format = g_gerber_format;
    g_gerber_format = &format;
    // The global points at a local variable, so it has to be put back on every way out, including
    // the early return and a rethrow.
    struct Restore {
        GERBER_OUTPUT_FORMAT* saved;
        ~Restore() { g_gerber_format = saved; }
    } restore{saved_format};

    // The database's own resolution: 5 integer digits in millimetres, 4 in inches.
    const uint8_t decimals = uint8_t(db_unit_decimals());
    g_coord_writer.setup_gerber(METRIC_UNITS ? COORD_FORMAT_BYTES{0x07, 5, decimals}
                                             : COORD_FORMAT_BYTES{0x03, 4, decimals});
    const lPOINT cursor = view_cursor();
    g_coord_writer.origin_x = cursor.x;
    g_coord_writer.origin_y = cursor.y;
    set_overwrite_approved(quiet);

    // A quiet run writes only the current layer; otherwise every operation layer from 1 to 255
    // within the range is taken, ascending.
    std::vector<int> layers;
    if (quiet) {
        layers.push_back(g_db_services.current_layer());
    } else {
        init_operation_layer_range();
        for (int l = g_op_layer_range.first; l <= g_op_layer_range.last; ++l)
            if (l >= 1 && l <= 255 && is_operation_layer(l))
                layers.push_back(l);
    }
    const bool named = path && *path;
    if (named && !open_output_file(path, 0))
        return false;
    if (named && !quiet)
        show_progress("Writing to '%s'", path);
    QUICK_WRITER w;
    w.counts = &counts;
    bool ok = true;
    // Clears the error code, so that a nonzero value in the handler below belongs to this write.
    report_error(0);
    try {
        if (with_header) {
            write_format_parameters();
            // The aperture section is reset and written for exactly the layers that follow, ahead
            // of the elements that select its D codes.
            reset_aperture_section();
            write_aperture_section(layers);
        }
        // Both element tables are written for one layer before the next layer starts; paint_only
        // leaves out scratch sublayers.
        for (int layer : layers)
            for (int t = 0; t < 2; ++t)
                for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                    if (!(paint_only && s->is_scratch()))
                        write_list(w, s, frame);
        write_text("M02*\r\n");
    } catch (...) {
        // The reason is reported by whoever catches; the partial file must not replace the old.
        if (named) {
            // An exception may arrive without an error code. One is set before closing, so that
            // the close does not take the partial file for a complete one.
            if (g_last_error_code == 0)
                g_last_error_code = 5;
            close_output_file(path);
        }
        throw;
    }
    // The close comes first in the expression so that it runs whatever ok holds, and its result
    // decides whether success is reported.
    if (named)
        ok = close_output_file(path) && ok;
    if (ok && named && !quiet)
        show_info("%s written to '%s'", element_counts_summary(counts).GetString(), path);
    return ok;
}
