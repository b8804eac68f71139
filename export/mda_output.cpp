/*
 * Writes the header as comment blocks in one pass, first the parameters, then the aperture list.
 * write_mda_header takes the number format from g_coord_writer, gathers the D codes the layers
 * use, settles the polygon codes and asks mda_aperture_entry for the text of each aperture. That
 * function fills a ListWriter, which turns shapes or their primitives into statements scaled by
 * its own factor. The coordinate format must therefore be set before the header is written, and
 * g_mda_polygon_codes holds valid numbers only after the header has succeeded.
 */
#include "export/mda_output.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_primitives.h"
#include "database/db_services.h"
#include "database/job_file.h"
#include "database/plotter_resolution.h"
#include "database/primitive_arc.h"
#include "export/COORD_WRITER.h"
#include "export/aperture_section.h"
#include "export/cut_polygons.h"
#include "export/export_settings.h"
#include "export/gerber_blocks.h"
#include "export/gerber_export.h"
#include "export/gerber_header.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

// Reset and filled again by each write_mda_header call that gets as far as the polygon codes, so
// the values belong to the latest header.
MDA_POLYGON_CODES g_mda_polygon_codes;

namespace {

// Thousandths of an arc second per radian, negative: primitive arcs run clockwise.
constexpr double k_arc_units_per_radian = -206264806.24709636;

// Collects the text of one aperture entry in out. The factor and the terminator must be set before
// anything is added, as sizes and block breaks use them at once.
struct ListWriter {
    double factor = 1.0; // output integers per database unit
    std::string terminator;
    int dcode = 0;
    std::string out;

    int32_t n(double db) const { return int32_t(std::lround(db * factor)); }
    // Sizes are at least 1, so a small feature does not round away: 0.3 mil is written as 1.
    void size(const char* name, double db) {
        out += name;
        out += "," + std::to_string(std::max(1, n(db)));
    }
    void point(lPOINT p) { out += ",X" + std::to_string(n(p.x)) + ",Y" + std::to_string(n(p.y)); }
    // A figure centred on the aperture's origin is written without a position.
    void offset(lPOINT p) {
        if (p.x != 0 || p.y != 0)
            point(p);
    }
    void rect(double w, double h) {
        out += "REC," + std::to_string(n(w)) + "," + std::to_string(n(h));
    }
    // The minus sign subtracts the figure from what the entry has drawn so far, and a zero size
    // means no hole.
    void hole(int32_t y) {
        if (y != 0)
            out += ";-CIR," + std::to_string(std::max(1, n(y)));
    }
    // Closes the current comment block and opens the next, so one entry can run over several
    // blocks.
    void new_block() { out += terminator + "G04%"; }

    // A polygon as "POL" and its first vertex, then each edge, a new block every `block` edges:
    // "STR" and the edge's end, or "CUR" with the sweep in thousandths of an arc second
    // (counter-clockwise positive) and the arc's centre, about which the plotter turns the
    // outline's last point; a whole circle, whose end is its start, is only known that way.
    void write_mda_polygon(const lPOLY& poly, int block) {
        if (poly.count < 1)
            return;
        out += "POL";
        point(poly.vertex_point(0));
        int edge = 0;
        for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i), ++edge) {
            const int32_t next = poly.next_vertex_index(i);
            const lPOINT from = poly.vertex_point(i), to = poly.vertex_point(next);
            // Also true for edge 0, so the first vertex stays in the block before it. With a block
            // of 6, new blocks begin at edges 0, 6 and 12.
            if (edge % block == 0)
                new_block();
            out += ", ";
            if (poly.is_arc_vertex(i)) {
                // An arc vertex keeps its centre in the two numbers after its first and its
                // direction flag in the fifth.
                const lPOINT c(poly.coords[i + 1], poly.coords[i + 2]);
                const bool ccw = (poly.coords[i + 4] & ARC_VERTEX_CCW) != 0;
                double sweep = 360.0;
                if (from != to) {
                    const double a0 = std::atan2(double(from.y) - c.y, double(from.x) - c.x);
                    const double a1 = std::atan2(double(to.y) - c.y, double(to.x) - c.x);
                    // The difference is taken along the arc's direction and then brought above
                    // zero. Counter-clockwise from 170 to -170 degrees gives -340, and one full
                    // turn more makes it 20.
                    double d = (ccw ? a1 - a0 : a0 - a1) * 180.0 / M_PI;
                    while (d <= 0)
                        d += 360.0;
                    sweep = d;
                }
                // The exact sweep, not whole degrees: the end is where the sweep carries the
                // last point, so a rounded angle would move every later vertex.
                const long long units = std::llround(sweep * 3600000.0) * (ccw ? 1 : -1);
                out += "CUR," + std::to_string(units);
                point(c);
            } else {
                out += "STR";
                point(to);
            }
        }
    }

    // A semicolon separates the figure from the one before, and polarity 0 makes it a subtraction.
    // The sign must directly precede the shape word, so it comes after the block break.
    void primitive(const PRIM_TYPE* p, bool first) {
        if (!first)
            out += ";";
        new_block();
        if (p->polarity == 0)
            out += "-";
        const int32_t* b = p->body();
        switch (p->type) {
        case k_prim_circle:
            size("CIR", b[0]);
            offset(lPOINT(b[1], b[2]));
            break;
        case k_prim_rect:
            rect(b[0], b[1]);
            offset(lPOINT(b[2], b[3]));
            break;
        // The two kinds differ only in the word, LNE for square ends and REL for round ones.
        case k_prim_line_square:
        case k_prim_line_round:
            out += p->type == k_prim_line_square ? "LNE" : "REL";
            out += "," + std::to_string(std::max(1, n(b[0])));
            point(lPOINT(b[1], b[2]));
            point(lPOINT(b[3], b[4]));
            break;
        // A ring is a full arc stroked along its middle. Diameters 100 and 60 give a stroke width
        // of 20 and a start point 40 to the right of the centre.
        case k_prim_ring:
            size("ARC", (double(b[0]) - b[1]) / 2);
            point(lPOINT(b[2], b[3]));
            point(lPOINT(b[2] + int32_t(std::lround((double(b[0]) + b[1]) / 4)), b[3]));
            break;
        case k_prim_outline:
        case k_prim_outline2:
        case k_prim_polyset: {
            // A primitive that yields no outline adds nothing after its block start and sign.
            std::unique_ptr<lPOLYGROUP> group = p->to_poly_group();
            if (!group || !group->outline())
                break;
            // Polysets put up to six edges in a block, the other outlines one.
            const int block = p->type == k_prim_polyset ? 6 : 1;
            if (!group->holes()) {
                write_mda_polygon(*group->outline(), block);
                break;
            }
            // The plotter's polygons have no holes: the outline is cut open at its holes into
            // hole-free pieces, each a polygon subfigure of the primitive's polarity.
            bool first_piece = true;
            // The first piece uses the separator and sign already written above; each later piece
            // has to repeat them.
            for_each_cut_polygon(*group, [&](const lPOLY& piece) {
                if (!first_piece) {
                    out += ";";
                    new_block();
                    if (p->polarity == 0)
                        out += "-";
                }
                first_piece = false;
                write_mda_polygon(piece, block);
            });
            break;
        }
        case k_prim_arc:
        case k_prim_arc2: {
            size(p->type == k_prim_arc ? "ARC" : "REA", b[0]);
            const lARC arc = primitive_arc(*p);
            // A full circle has no sweep value. For a partial arc, a sweep of a quarter turn in
            // radians becomes -324000000.
            if (!arc.is_full_circle())
                out +=
                    "," + std::to_string(std::lround(arc.sweep_angle() * k_arc_units_per_radian));
            point(arc.centre);
            point(arc.start_abs());
            break;
        }
        default:
            break;
        }
    }

    // The callback has no captures, so the writer and the first flag reach it through the context
    // pointer. Both live on this stack frame and are used only during the walk.
    void subfigure(const APERTURE& a) {
        bool first = true;
        struct Context {
            ListWriter* self;
            bool* first;
        } context{this, &first};
        a.for_each_primitive(
            [](const PRIM_TYPE* p, const PRIM_LIST_HEADER*, void* arg) {
                auto* c = static_cast<Context*>(arg);
                c->self->primitive(p, *c->first);
                *c->first = false;
                return true;
            },
            &context);
    }
};

// A parameter ends with a semicolon, while a section mark ends with a full stop.
std::string parameter_block(const std::string& text) {
    return "G04%" + text + ";" + mda_terminator();
}

std::string section_mark(const char* word) {
    return std::string("G04%") + word + "." + mda_terminator();
}

} // namespace

// Reads the option at each call, so the setting must not change while a header is being written.
std::string mda_terminator() {
    const uint8_t options = g_app_settings.get(settings_field::mda_options);
    return (options & MDA_LINE_ENDS) ? "%*\r\n" : "%*";
}

// Works in stages whose order matters: shapes without an entry leave first, a cross is replaced by
// its pen, and only then is the shape written, as primitives if it is turned. The options come in
// as parameters, so the result does not depend on the MDA settings.
std::string mda_aperture_entry(int dcode, const APERTURE& aperture, bool mils, bool line_ends) {
    ListWriter w;
    w.factor = set_mda_unit_factor(mils);
    w.terminator = line_ends ? "%*\r\n" : "%*";
    w.dcode = dcode;
    // A copy, because the steps below may reset the shape or replace it with the pen's.
    APERTURE a = aperture;
    // A zero-size shape that has an outline is a point: a circle.
    if (a.x == 0 && a.shape != k_shape_blanked && a.shape != k_shape_fill &&
        a.shape != k_shape_undefined) {
        a.reset(k_shape_circle);
    }
    if (a.shape == k_shape_blanked || a.shape == k_shape_fill)
        return std::string();
    // A subfigure kept in a sub-file is named by the header's "SUBF" instead.
    if (const S_HEADER* h = a.shape == k_shape_custom ? a.macro_header() : nullptr;
        h && h->mode == 3)
        return std::string();
    // For a cross, y is the number of the D code that strokes it, not a size.
    if (a.shape == k_shape_cross) {
        // Strokes of another D code: that D code's entry, when it is a smaller circle.
        const DIX_DESC* pen = find_dcode(a.y);
        // The pen must exist, be a circle and be smaller than the cross; an equal size is refused
        // too.
        if (!pen || pen->aperture.shape != k_shape_circle || pen->aperture.x >= a.x)
            throw KRV_EXCEPTION(116);
        // From here on the entry, and any error text, carries the pen's number instead of the
        // cross's.
        dcode = pen->number;
        a = pen->aperture;
    }
    char head[32];
    // The number is padded to at least three digits, so D code 10 starts the entry with
    // "G04%A010:".
    std::snprintf(head, sizeof head, "G04%%A%03d:", dcode);
    w.out = head;
    // The shape statements below have no field for a rotation, so a turned shape is broken into
    // primitives first. Circles and drills look the same at any angle and keep their short form.
    if (a.rotation != 0.0 && a.shape != k_shape_circle && a.shape != k_shape_drill) {
        APERTURE turned = a;
        if (!turned.convert_to_custom())
            throw KRV_EXCEPTION(50, dcode);
        w.subfigure(turned);
    } else {
        switch (a.shape) {
        case k_shape_circle:
            w.size("CIR", a.x);
            w.hole(a.y);
            break;
        case k_shape_rectangle:
            w.rect(a.x, a.y);
            break;
        case k_shape_obround: {
            // An obround is a round-ended line as wide as its smaller side. For 100 by 40 the
            // width is 40 and the line runs from -30 to 30 along x; the caps add the remaining 20
            // at each end.
            const double wide = std::min(a.x, a.y), half = (std::max(a.x, a.y) - wide) / 2.0;
            const lPOINT d = a.x >= a.y ? lPOINT(int32_t(std::lround(half)), 0)
                                        : lPOINT(0, int32_t(std::lround(half)));
            w.out += "REL," + std::to_string(std::max(1, w.n(wide)));
            w.point(lPOINT(-d.x, -d.y));
            w.point(d);
            break;
        }
        case k_shape_obround_x:
            // The layer writer strokes these with a round aperture of the smaller size.
            w.size("CIR", a.y > 0 ? std::min(a.x, a.y) : a.x);
            break;
        case k_shape_diamond:
            if (a.y == 0) {
                w.size("DIA", a.x);
                break;
            }
            w.size("SQR", a.x);
            w.hole(a.y);
            break;
        case k_shape_drill:
            w.size("CIR", a.x);
            break;
        // These shapes have no single statement here and are written figure by figure from their
        // primitives.
        case k_shape_thermal:
        case k_shape_target:
        case k_shape_thermal_short:
        case k_shape_custom:
        case k_shape_octagon:
        case k_shape_rounded_rect:
        case k_shape_bullet:
            w.subfigure(a);
            break;
        // Any shape without a case above is written as a square, with y as the diameter of its
        // hole, so a new shape needs its own case.
        default:
            w.size("SQR", a.x);
            w.hole(a.y);
            break;
        }
    }
    // The full stop ends the entry, as distinct from the semicolon that continues it with another
    // figure.
    w.out += "." + w.terminator;
    return w.out;
}

// Text is handed to write_text as the header is built, so after a false return the parts before
// the error have already been written. A failed shape conversion arrives as an exception from
// mda_aperture_entry instead.
bool write_mda_header(const std::vector<EXPORT_LAYER>& layers, lPOINT cursor) {
    const uint8_t options = g_app_settings.get(settings_field::mda_options);
    const COORD_FORMAT_BYTES& f = g_coord_writer.format;
    const std::string end = mda_terminator();
    // A block end, then the comment blocks.
    write_text((options & MDA_LINE_ENDS) ? "*\r\n" : "*");
    write_text(section_mark("PAR"));
    // The mode, zero, unit and digit parameters come from the writer's own format, which keeps
    // them in step with the coordinates it produces.
    write_text(
        parameter_block(std::string("MODE=") + ((f.flags & COORD_ABSOLUTE) ? "ABS" : "INC")));
    write_text(parameter_block(std::string("ZERO=") +
                               ((f.flags & COORD_LEADING_OMITTED) ? "LEADING" : "TRAILING")));
    write_text(parameter_block(std::string("UNIT=") +
                               ((f.flags & COORD_METRIC) ? "MILLIMETERS" : "INCHES")));
    write_text(parameter_block("FORM=" + std::to_string(f.integer_digits) + "." +
                               std::to_string(f.decimal_digits)));
    char buf[96];
    if (options & MDA_CURSOR_OFFSET) {
        // The offsets are given in inches even when the unit parameter says millimetres.
        const double per_inch = db_units_per(k_unit_inch);
        std::snprintf(buf, sizeof buf, "XOFS=%.5f", cursor.x / per_inch);
        write_text(parameter_block(buf));
        std::snprintf(buf, sizeof buf, "YOFS=%.5f", cursor.y / per_inch);
        write_text(parameter_block(buf));
    }
    // The first layer alone decides the polarity for the whole file, and the Gerber writer is told
    // the same value.
    const bool negative = !layers.empty() && layers.front().negative;
    g_gerber_writer.file_negative = negative;
    write_text(parameter_block(std::string("IMTP=") + (negative ? "NEG" : "POS")));
    if (options & MDA_FRAME_AS_FILM_SIZE) {
        const lRECT frame = job_frame();
        const double per_inch = db_units_per(k_unit_inch);
        // The film size is in whole inches, so 10.4 becomes 10. Widening to double before the
        // subtraction keeps a very large frame from overflowing.
        std::snprintf(buf, sizeof buf, "FSZE=%ld,%ld",
                      std::lround((double(frame.xmax) - frame.xmin) / per_inch),
                      std::lround((double(frame.ymax) - frame.ymin) / per_inch));
        write_text(parameter_block(buf));
    }
    // A null word means the resolution has no addressing name, and the parameter is left out.
    if (const char* word = mda_addressing_word(g_job_setup.plotter_resolution))
        write_text(parameter_block(std::string("ADRS=") + word));
    if ((options & MDA_MERGE_PAINT_SCRATCH) && !layers.empty()) {
        const bool scratch = (layer_desc(layers.front().layer).state & LAYER_SCRATCH) != 0;
        write_text(parameter_block(std::string("MRGE=") + (scratch ? "SCRATCH" : "PAINT")));
        // The partner is named only when there are exactly two layers; with one, just the paint or
        // scratch mark is written.
        if (layers.size() == 2) {
            const CString first = output_file_name(layers[0].name);
            const CString second = output_file_name(layers[1].name);
            // The partner is found by its file name, so two layers that lead to the same name
            // cannot be merged.
            if (same_file_name(first, second)) {
                report_error(129, layers[0].layer, layers[1].layer);
                return false;
            }
            // The name is a file name in the chosen folder: always relative.
            write_text(parameter_block("NEXT==\"" + std::string(second.GetString()) + "\""));
            write_text(parameter_block("NFLG=MERGE"));
        }
    }
    const std::vector<int> numbers = layer_numbers(layers);
    // The set holds each D code once in ascending order, which becomes the order of the sub-file
    // parameters and of the aperture list.
    const std::set<int> used = used_dcode_numbers(numbers);
    // Subfigures the plotter draws from sub-files of their own: the D code, the sub-file's number
    // and its name ('=' in front of a name relative to the file's folder).
    for (int d : used) {
        const APERTURE* a = find_dcode_aperture(d);
        const S_HEADER* h = a && a->shape == k_shape_custom ? a->macro_header() : nullptr;
        if (!h || h->mode != 3)
            continue;
        // The length is capped at 30, so a name that fills its field without a terminating zero is
        // not read past its end.
        const std::string name(h->name, strnlen(h->name, 30));
        // Only a slash at the very start makes the name absolute and drops the extra equals sign.
        write_text(parameter_block("SUBF=" + std::string(name.rfind('/', 0) == 0 ? "" : "=") +
                                   std::to_string(d) + "," + std::to_string(int(h->zero2)) + ",\"" +
                                   name + "\""));
    }
    // Polygon codes: the lowest unused fill aperture of second size 1 (outline) or 2 (hole).
    g_mda_polygon_codes = MDA_POLYGON_CODES{};
    // Counting down lets a lower number overwrite a higher one: with matching apertures at 500 and
    // 20, 20 remains.
    for (int d = 9999; d >= 1; --d) {
        // A D code the layers already use is passed over, because its data would be taken for
        // polygon edges.
        if (used.count(d))
            continue;
        const APERTURE* a = find_dcode_aperture(d);
        if (!a || a->shape != k_shape_fill)
            continue;
        if (a->y == 1)
            g_mda_polygon_codes.outline = d;
        else if (a->y == 2)
            g_mda_polygon_codes.hole = d;
    }
    // Only a file with polygons must have both codes. Without polygons either may stay 0, and its
    // parameter is then not written.
    if (layers_hold_polygons(numbers)) {
        if (g_mda_polygon_codes.outline == 0) {
            g_mda_polygon_codes.outline = next_free_dcode_number(10);
            // A number that is free in the D-code table can still be used by an element on a
            // layer, so the search goes on until it is in neither. Zero means that no number is
            // left.
            while (g_mda_polygon_codes.outline != 0 && used.count(g_mda_polygon_codes.outline))
                g_mda_polygon_codes.outline =
                    next_free_dcode_number(g_mda_polygon_codes.outline + 1);
        }
        if (g_mda_polygon_codes.outline == 0) {
            report_error(7);
            return false;
        }
        if (g_mda_polygon_codes.hole == 0) {
            // Starting above the outline's number keeps the two codes different.
            g_mda_polygon_codes.hole = next_free_dcode_number(g_mda_polygon_codes.outline + 1);
            while (g_mda_polygon_codes.hole != 0 && used.count(g_mda_polygon_codes.hole))
                g_mda_polygon_codes.hole = next_free_dcode_number(g_mda_polygon_codes.hole + 1);
        }
        if (g_mda_polygon_codes.hole == 0) {
            report_error(7);
            return false;
        }
    }
    if (g_mda_polygon_codes.outline)
        write_text(parameter_block("POEX=" + std::to_string(g_mda_polygon_codes.outline)));
    if (g_mda_polygon_codes.hole)
        write_text(parameter_block("POIN=" + std::to_string(g_mda_polygon_codes.hole)));
    copy_user_header_file("MDA_HDR.ADD");
    write_text(section_mark("EOP"));
    const bool mils = (options & MDA_APERTURES_IN_MILS) != 0;
    // States how many list units make an inch, and must agree with the factor that
    // mda_aperture_entry takes from set_mda_unit_factor: 1000 for mils, otherwise the database's
    // own resolution.
    const int per_inch = mils ? 1000 : int(std::lround(db_units_per(k_unit_inch)));
    write_text("G04%APR," + std::to_string(per_inch) + "." + end);
    // Blanked, fill and sub-file apertures return an empty text and so leave no trace in the list.
    // Line ends are recognised by the terminator's length, 2 characters without them and 4 with
    // them.
    for (int d : used) {
        const DIX_DESC* e = find_dcode(d);
        // A used D code without a defined shape stops the export, since the plotter could not draw
        // its elements.
        if (!e || e->aperture.shape == k_shape_undefined) {
            report_error(50, d);
            return false;
        }
        // A cross is stroked with its pen, which is among the used D codes.
        if (e->aperture.shape != k_shape_cross)
            write_text(mda_aperture_entry(d, e->aperture, mils, end.size() > 2));
    }
    write_text(section_mark("EOA"));
    return true;
}

// A database with 10 units per mil gives 0.1, so a size of 250 units is listed as 25.
double set_mda_unit_factor(bool mils) {
    // Mils per database unit in the database's own system (a metric database converts through
    // the inch), or the database units themselves.
    return mils ? 1.0 / db_units_per(k_unit_mil) : 1.0;
}
