/*
 * Turns layers of the element database into DPF text. write_dpf_file opens the output, writes the
 * header and then walks the groups of each layer; write_dpf_regions chooses per group between an
 * aperture with element statements, a contour, a text statement or a step block, and is entered
 * again for nested lists. Statements gather in the shared buffer g_line, so the order of the
 * append and flush calls is the order in the file. The header has to come first, because it works
 * out the net offset that the element statements use.
 */
#include "export/dpf_writer.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/THERMAL_PARAMS.h"
#include "database/layer_operations.h"
#include "database/net_names.h"
#include "database/text_geometry.h"
#include "export/cut_polygons.h"
#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "export/gerber_header.h"
#include "export/output_files.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "layers_dcodes/polarity_layers.h"
#include "polysets/aperture_outlines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// The unit index the number format and the header use: inch, mil, else millimetre.
int effective_unit(int unit) {
    return unit == k_unit_inch || unit == k_unit_mil ? unit : k_unit_mm;
}

// The statements of the line being built; flushed into the open output file.
struct DPF_LINE {
    std::string text;
    // Kept equal to the size of the text; flush and soft_flush test this count, so the text must
    // change only through append and clear.
    int length = 0;
    int unit = k_unit_inch;
    std::string* capture = nullptr; // lines go here instead of the output file when set

    void clear() {
        text.clear();
        length = 0;
    }
    void append(const std::string& s) {
        text += s;
        length += int(s.size());
    }
    void number(double db) { append(dpf_number(db, unit)); }
    void pair(lPOINT p) {
        number(p.x);
        append(",");
        number(p.y);
    }
    // " <letter>x,y": one statement.
    void statement(char letter, lPOINT p) {
        append(std::string(" ") + letter);
        pair(p);
    }
    void aperture(int number) { append("A" + std::to_string(number) + "="); }
    // A whole line of its own (comments, net names), after the line being built.
    void put_line(const std::string& line) {
        // Pending statements go out first, so that a comment or name line cannot overtake the
        // elements written before it.
        flush();
        if (capture)
            *capture += line + "\r\n";
        else
            text_stream_put_line(line.c_str());
    }
    void flush() {
        if (length == 0)
            return;
        // The text is moved out and the buffer cleared before put_line runs, because put_line
        // calls flush again. With the length already 0 that inner call returns at once; in the
        // other order the two would call each other without end.
        const std::string line = std::move(text);
        clear();
        put_line(line);
    }
    // Called after a complete statement, so a line is not broken inside one. The limit is soft: 95
    // characters stay in the buffer, a further statement of 20 makes 115, and all 115 go out as
    // one line.
    void soft_flush() {
        if (length > 100)
            flush();
    }
};

// One buffer serves the file and dpf_aperture_text alike, which is why the latter saves it and
// puts it back.
DPF_LINE g_line;
DPF_OPTIONS g_options;
// Named nets are written as this offset minus their (negative) number.
int32_t g_net_offset = 0;
// The layer being written, and whether its routing paths were already reported.
int g_layer = 0;
// Reset by write_dpf_layer, so the warning comes once per layer however many path groups the layer
// holds.
bool g_paths_reported = false;

// Drops the low six bits and keeps the sign: 320 gives net 5, -128 gives -2. A result of -1 stands
// for no net, and numbers below that are named nets.
int32_t net_number_of(int32_t word) {
    return word >> 6;
}

// The net statement of an item's net word (nothing for no net or without net information).
void write_dpf_net(int32_t word) {
    if (!g_options.nets)
        return;
    const int32_t n = net_number_of(word);
    if (n == -1)
        return;
    // Named nets are moved above the plain numbers: with an offset of 300, net -2 becomes N302
    // while net 17 stays N17. write_dpf_header must have set the offset and written the matching
    // name lines before.
    g_line.append(" N" + std::to_string(n >= 0 ? n : g_net_offset - n));
}

// Null for a slot outside the table and also for an entry whose number is 0, so callers need only
// one test before they use the D code.
const DIX_DESC* region_dcode(const REGION* r) {
    if (r->slot < 0 || r->slot >= k_dcode_slots)
        return nullptr;
    const DIX_DESC* d = &g_dcode_table.entries[r->slot];
    return d->number != 0 ? d : nullptr;
}

// One closed contour: M at its first vertex, then D for straight edges and C for arcs, the arc
// pieces of one circle (centres within 2 units, same radius and direction) joined into one C.
void write_dpf_contour(const lPOLY& poly, lPOINT origin) {
    if (!poly.coords || poly.count < 2)
        return;
    std::vector<lPOLY_EDGE> edges;
    poly.for_each_edge([&](const lPOLY_EDGE& e, int32_t) { edges.push_back(e); });
    if (edges.empty())
        return;
    g_line.statement('M', edges.front().start_point() - origin);
    for (size_t k = 0; k < edges.size(); ++k) {
        const lPOLY_EDGE& e = edges[k];
        if (!e.is_arc()) {
            g_line.statement('D', e.end_point() - origin);
            g_line.soft_flush();
            continue;
        }
        lPOINT end = e.end_point();
        // Each further piece is compared with the first piece e, not with the one before it, so
        // small differences cannot add up along a long run. With a centre of (1000,1000) a piece
        // about (1002,999) still joins, one about (1003,1000) starts a new C.
        while (k + 1 < edges.size()) {
            const lPOLY_EDGE& n = edges[k + 1];
            if (!n.is_arc() || n.is_ccw() != e.is_ccw() || std::abs(n.radius - e.radius) > 2 ||
                std::abs(n.centre.x - e.centre.x) > 2 || std::abs(n.centre.y - e.centre.y) > 2)
                break;
            end = n.end_point();
            ++k;
        }
        // The joined arc takes the end of its last piece but the centre of its first one. The
        // order is end point, centre, direction.
        g_line.statement('C', end - origin);
        g_line.append(",");
        g_line.pair(e.centre - origin);
        g_line.append(e.is_ccw() ? ",CCW" : ",CW");
        g_line.soft_flush();
    }
    // A contour ends its line, so the next contour or a closing parenthesis starts on a fresh one.
    g_line.flush();
}

// The contours of a COMPLEX aperture: every group with its holes cut into its outline.
bool append_complex(const APERTURE& a) {
    if (!build_aperture_outline(a))
        return false;
    // The outline arrives in the shared aperture_groups. It is moved into a local chain and the
    // shared one emptied, so that no groups are left there for the next user.
    lPOLYGROUP_CHAIN chain(std::move(aperture_groups));
    aperture_groups.clear();
    if (chain.is_empty())
        return false;
    g_line.append("COMPLEX,(");
    // Ends the line after the opening parenthesis; the contours then stand on lines of their own
    // between it and the closing one.
    g_line.flush();
    // A hundredth of a mil in database units, but at least 1, so that a coarse database unit
    // cannot round the tolerance down to 0.
    const int32_t tolerance =
        std::max<int32_t>(1, int32_t(std::lround(db_units_per(k_unit_mil) / 100)));
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for_each_cut_polygon(
            *g,
            [](const lPOLY& piece) {
                write_dpf_contour(piece, {0, 0});
            },
            tolerance);
    g_line.append(")");
    return true;
}

// The definition text of a shape (the copy is already cleared of zero sizes and rotation).
void append_definition(const APERTURE& a) {
    const lPOINT size = a.get_size(false);
    const auto n = [&](double v) { return "," + dpf_number(v, g_line.unit); };
    // Turning a round shape changes nothing, so circles and drills keep their short form. Other
    // shapes with a rotation are written as their outline, since the short forms below carry no
    // angle.
    const bool turned = a.rotation != 0.0 && a.shape != k_shape_circle && a.shape != k_shape_drill;
    if (turned) {
        // An aperture without an outline still needs a definition, or the "A<n>=" line would be
        // left open; a circle of size 0 takes its place.
        if (!append_complex(a))
            g_line.append("C,0");
        return;
    }
    switch (a.shape) {
    // A second size of 0 means a plain disc, "C" with one number. Otherwise both sizes follow "D",
    // and the square adds ",SR" to the same form.
    case k_shape_circle:
        if (a.y == 0)
            g_line.append("C" + n(a.x));
        else
            g_line.append("D" + n(a.x) + n(a.y));
        return;
    case k_shape_square:
        if (a.y == 0)
            g_line.append("S" + n(a.x));
        else
            g_line.append("D" + n(a.x) + n(a.y) + ",SR");
        return;
    case k_shape_rectangle:
        g_line.append("R" + n(size.x) + n(size.y));
        return;
    case k_shape_obround:
    case k_shape_obround_x:
        // The corner radius is half the shorter side, which makes the short ends full half
        // circles: a box of 60 by 20 units gets a radius of 10. The division is on whole database
        // units, so a side of 21 also gives 10.
        g_line.append("BOX" + n(size.x) + n(size.y) +
                      ",R=" + dpf_number(std::min(size.x, size.y) / 2, g_line.unit));
        return;
    case k_shape_rounded_rect:
        g_line.append("BOX" + n(size.x) + n(size.y) +
                      ",R=" + dpf_number(double(int32_t(a.data)), g_line.unit));
        return;
    case k_shape_thermal:
        // The cuts, the angle and the inner size live in the aperture's own block. Without one
        // there is nothing to read them from, and the shape leaves the switch to be written as an
        // outline.
        if (a.owns_block()) {
            uint8_t* b = a.block();
            char text[48];
            std::snprintf(text, sizeof text, ",%d,%g,RS", thermal_cuts(b), thermal_angle(b));
            g_line.append("THERMAL" + n(a.x) + n(thermal_inner(b)) + n(a.y) + text);
            return;
        }
        break;
    case k_shape_fill:
        g_line.append("C,0");
        return;
    case k_shape_drill:
        g_line.append("C" + n(a.x));
        return;
    case k_shape_octagon:
        // Only an octagon with no second size has a short form; one with a second size goes to the
        // outline below.
        if (a.y == 0) {
            g_line.append("O" + n(a.x));
            return;
        }
        break;
    default:
        break;
    }
    // Reached by shapes the switch does not know and by those that left it with break: a thermal
    // without its block, an octagon with a second size.
    if (!append_complex(a))
        g_line.append("C,0");
}

// A zero-size shape that has an outline is a point: a circle.
void ensure_zero_aperture_shape(APERTURE& a) {
    if (a.x == 0 && a.shape != k_shape_blanked && a.shape != k_shape_fill &&
        a.shape != k_shape_undefined) {
        a.reset(k_shape_circle);
        a.y = 0;
    }
}

// The definition line of the group's aperture; false when the group is skipped.
bool write_dpf_aperture(const REGION* r) {
    const DIX_DESC* d = region_dcode(r);
    if (!d)
        return false;
    // The blanked and undefined shapes are dealt with before the first append, so neither a
    // skipped group nor an exception leaves half a definition in the buffer.
    if (d->aperture.shape == k_shape_blanked) {
        // Yes discards the blanked elements; No ends the export.
        if (!ask_warning(24, 1, d->number))
            throw_user_cancel();
        return false;
    }
    if (d->aperture.shape == k_shape_undefined)
        throw KRV_EXCEPTION(50, d->number);
    g_line.aperture(d->number);
    // A copy, because the zero-size rule below rewrites the shape and the D code table must stay
    // as it is.
    APERTURE copy = d->aperture;
    ensure_zero_aperture_shape(copy);
    append_definition(copy);
    // The mark of a scratch group follows the whole definition, also after the closing parenthesis
    // of a COMPLEX one.
    if (r->is_scratch())
        g_line.append(",REVERSE");
    g_line.flush();
    return true;
}

// Items whose chain continues from `last`: the next item's ends decide the direction of an item
// that starts a new chain, so that it ends where the next one begins.
void write_trace_items(const REGION* r, lPOINT origin, bool with_nets) {
    // A point that stands for no previous end; it makes the first item start a chain.
    const lPOINT invalid(0x7FFFFFFF, 0x7FFFFFFF);
    lPOINT last = invalid;
    int32_t last_net = NET_NONE;
    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
        const auto* t = static_cast<const TRACE_ITEM*>(i);
        lPOINT p1 = t->seg.p1, p2 = t->seg.p2;
        // A chain carries one net: another net starts a chain of its own, so it is not lost.
        const bool same_net = !with_nets || !g_options.nets || t->net == last_net;
        if (same_net && last != invalid && p2 == last) {
            std::swap(p1, p2);
        } else if (same_net && last != invalid && p1 == last) {
        } else {
            // Looks one item ahead. If (10,0)-(0,0) is followed by (10,0)-(10,5), the first is
            // turned round to end at (10,0), and the second can go on from there without an M.
            if (const auto* n = static_cast<const TRACE_ITEM*>(i->next))
                if (n->seg.p1 == p1 || n->seg.p2 == p1)
                    std::swap(p1, p2);
            // The net statement stands before the M of its chain and holds for the D statements
            // after it, which is why a change of net may not continue a chain.
            if (with_nets)
                write_dpf_net(t->net);
            g_line.statement('M', p1 - origin);
            last_net = t->net;
        }
        g_line.statement('D', p2 - origin);
        g_line.soft_flush();
        last = p2;
    }
}

// Chains arcs by the same rules as traces. The records run clockwise from start to end, so an arc
// that is turned round to fit the chain must also change its direction to CCW, or it would bulge
// to the other side.
void write_arc_items(const REGION* r, lPOINT origin, bool with_nets) {
    const lPOINT invalid(0x7FFFFFFF, 0x7FFFFFFF);
    lPOINT last = invalid;
    int32_t last_net = NET_NONE;
    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
        const auto* a = static_cast<const ARC_ITEM*>(i);
        lPOINT first = a->arc.start_abs(), second = a->arc.end_abs();
        bool clockwise = true;
        const bool same_net = !with_nets || !g_options.nets || a->net == last_net;
        if (same_net && last != invalid && second == last) {
            std::swap(first, second);
            clockwise = false;
        } else if (same_net && last != invalid && first == last) {
        } else {
            if (const auto* n = static_cast<const ARC_ITEM*>(i->next))
                if (n->arc.start_abs() == first || n->arc.end_abs() == first) {
                    std::swap(first, second);
                    clockwise = false;
                }
            if (with_nets)
                write_dpf_net(a->net);
            g_line.statement('M', first - origin);
            last_net = a->net;
        }
        g_line.statement('C', second - origin);
        g_line.append(",");
        g_line.pair(a->arc.centre - origin);
        g_line.append(clockwise ? ",CW" : ",CCW");
        g_line.soft_flush();
        last = second;
    }
}

// The element statements of one group; with an origin (text strokes) coordinates are relative
// to it and no nets are written.
void write_dpf_elements(const REGION* r, const lPOINT* origin) {
    // A null origin means elements of the layer itself: job coordinates and net statements. A text
    // passes its position instead, and its strokes carry no nets.
    const lPOINT o = origin ? *origin : lPOINT(0, 0);
    const bool with_nets = origin == nullptr;
    switch (r->kind) {
    case KIND_PAD:
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
            const auto* p = static_cast<const PAD_ITEM*>(i);
            if (with_nets)
                write_dpf_net(p->net);
            g_line.statement('F', p->pos - o);
            g_line.soft_flush();
        }
        break;
    case KIND_TRACE:
        write_trace_items(r, o, with_nets);
        break;
    case KIND_ARC:
        write_arc_items(r, o, with_nets);
        break;
    case KIND_POLYGON: {
        const bool scratch = r->is_scratch();
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
            const lPOLYGROUP& g = static_cast<const POLY_ITEM*>(i)->group;
            // A group without an outline is passed over before its CONTOUR line is written, so no
            // empty contour gets into the file.
            if (!g.outline())
                continue;
            // Each polygon gets its own CONTOUR line and needs no D code. Whatever is still in the
            // buffer belongs to the aperture before and must be out first.
            g_line.flush();
            g_line.aperture(100000);
            g_line.append(scratch ? "CONTOUR,REVERSE" : "CONTOUR");
            g_line.flush();
            if (with_nets)
                write_dpf_net(g.tag);
            // The outline and the contours linked after it all go under the one CONTOUR
            // definition, each with an M of its own.
            for (const lPOLY* p = g.outline(); p; p = p->next)
                write_dpf_contour(*p, o);
        }
        break;
    }
    default:
        break;
    }
}

// Whether the strokes of a text can go into a V statement: pads, traces and arcs only.
bool strokes_only(const TEXT_BLOCK& b) {
    for (const REGION* r = b.first; r; r = r->next)
        if (r->kind != KIND_PAD && r->kind != KIND_TRACE && r->kind != KIND_ARC)
            return false;
    return true;
}

// A stroke of a turned or mirrored text brought back to angle 0 and no mirror about the text's
// position (the inverse of the layout's mirror-then-turn), relative to that position.
lPOINT unturn(lPOINT p, const TEXT_BLOCK& b) {
    const double a = -b.style.angle * M_PI / 180.0;
    const double x = double(p.x) - b.origin.x, y = double(p.y) - b.origin.y;
    double rx = x * std::cos(a) - y * std::sin(a);
    const double ry = x * std::sin(a) + y * std::cos(a);
    if (b.style.flags & 1)
        rx = -rx;
    return lPOINT(int32_t(std::lround(rx)), int32_t(std::lround(ry)));
}

void write_dpf_text(const TEXT_BLOCK& b) {
    if (!b.first || !b.first->is_visible())
        return;
    g_line.statement('V', b.origin);
    g_line.append(",(\"" + std::string(b.text.GetString()) + "\")," + b.font_name.GetString() +
                  "," + dpf_number(b.style.height * 0.8421, g_line.unit) + ",(");
    // A negative index means the font is not known. Such a text, like one in a barcode font, keeps
    // its strokes as they stand and gets no angle or mirror suffix.
    const int font = find_font_index(b.font_name.GetString());
    const bool mirrored = (b.style.flags & 1) != 0;
    const bool upright =
        (font >= 0 && !is_barcode_font(font)) && (b.style.angle != 0.0 || mirrored);
    if (upright) {
        // The strokes as the text stands at angle 0 and unmirrored; the suffixes turn them.
        for (const REGION* r = b.first; r; r = r->next) {
            if (r->kind == KIND_PAD) {
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    g_line.statement('F', unturn(static_cast<const PAD_ITEM*>(i)->pos, b));
                    g_line.soft_flush();
                }
            } else if (r->kind == KIND_TRACE) {
                lPOINT last(0x7FFFFFFF, 0x7FFFFFFF);
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const END_PTS& s = static_cast<const TRACE_ITEM*>(i)->seg;
                    const lPOINT p1 = unturn(s.p1, b), p2 = unturn(s.p2, b);
                    // Strokes are not turned round here; a stroke continues the line only if it
                    // starts exactly where the last one ended.
                    if (p1 != last)
                        g_line.statement('M', p1);
                    g_line.statement('D', p2);
                    g_line.soft_flush();
                    last = p2;
                }
            } else {
                const lPOINT origin = b.origin;
                write_dpf_elements(r, &origin);
            }
        }
    } else {
        const lPOINT origin = b.origin;
        for (const REGION* r = b.first; r; r = r->next)
            write_dpf_elements(r, &origin);
    }
    g_line.append(")");
    // The suffixes come after the parenthesis that closes the strokes. They give back the angle
    // and the mirror that unturn took out, so both must hang on the same condition.
    if (upright) {
        char suffix[48];
        if (b.style.angle != 0.0) {
            std::snprintf(suffix, sizeof suffix, ",R=%g", b.style.angle);
            g_line.append(suffix);
        }
        if (mirrored)
            g_line.append(",M=X");
    }
}

// Declared ahead because blocks and region lists call each other.
void write_dpf_regions(const LIST_HOLDER* list, int depth);

void write_dpf_block(const REGION* r, int depth) {
    const SR_BLOCK* b = r->sr_block();
    if (!b)
        return;
    // The number depends on the nesting only: a block on the layer is A100001, one inside it
    // A100002. Blocks of equal depth share a number, so the steps of each are written right after
    // its definition, before the next one takes the number over.
    const int n = 100001 + depth;
    g_line.flush();
    g_line.aperture(n);
    g_line.append("BLOCK,(");
    g_line.flush();
    write_dpf_regions(b, depth + 1);
    g_line.flush();
    g_line.append(")");
    g_line.flush();
    g_line.put_line(format_cstring(";***Steps for A%d", n).GetString());
    // Serpentine: up the even columns, down the odd ones.
    for (int i = 0; i < b->nx; ++i)
        for (int k = 0; k < b->ny; ++k) {
            const int j = (i % 2 == 0) ? k : b->ny - 1 - k;
            // The products are formed in 64 bits and only then narrowed to the 32 bits of a point.
            g_line.statement('F', lPOINT(int32_t(int64_t(i) * b->dx), int32_t(int64_t(j) * b->dy)));
            g_line.soft_flush();
        }
    g_line.flush();
    g_line.put_line(format_cstring(";***End of steps for A%d", n).GetString());
}

// Also accepts a null list, which writes nothing. The depth grows only through step blocks; the
// elements of a text are written at the depth of the text.
void write_dpf_regions(const LIST_HOLDER* list, int depth) {
    for (const REGION* r = list ? list->first : nullptr; r; r = r->next) {
        switch (r->kind) {
        case KIND_SR:
            write_dpf_block(r, depth);
            break;
        case KIND_TEXT: {
            const TEXT_BLOCK* b = r->text_block();
            if (!b)
                break;
            const std::string text = b->text.GetString();
            if (text.find('\n') != std::string::npos || text.find('"') != std::string::npos ||
                !strokes_only(*b)) {
                // Several lines, a quote the V statement cannot hold, or a barcode's areas: the
                // text's elements as they stand.
                write_dpf_regions(b, depth);
            } else if (write_dpf_aperture(r)) {
                write_dpf_text(*b);
            }
            g_line.flush();
            break;
        }
        case KIND_PATH:
            // A routing path's group carries a tool number, not a D code: no statement of the
            // format describes it.
            if (r->is_visible() && !g_paths_reported) {
                g_paths_reported = true;
                show_warning_text(0, true, "Layer %d: routing paths are not written to DPF files",
                                  g_layer);
            }
            break;
        case KIND_COMPONENT:
            break;
        default:
            if (!r->is_visible())
                break;
            // Polygons bring their own CONTOUR aperture, so they alone are written without a D
            // code. Other kinds are dropped if their definition is skipped.
            if (r->kind != KIND_POLYGON && !write_dpf_aperture(r))
                break;
            write_dpf_elements(r, nullptr);
            g_line.flush();
            break;
        }
    }
}

// Gathers what the numbering needs in one pass: the highest plain net number and the set of named
// nets, each once. Step blocks are searched too, since their elements carry nets as well.
void collect_dpf_nets(const LIST_HOLDER* list, int32_t& highest, std::set<int32_t>& named) {
    for (const REGION* r = list ? list->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_SR) {
            collect_dpf_nets(r->sr_block(), highest, named);
            continue;
        }
        if (r->kind > KIND_POLYGON || !kind_is_displayed(r->kind))
            continue;
        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
            const int32_t* word = item_net_word(r->kind, i);
            if (!word)
                continue;
            const int32_t n = net_number_of(*word);
            if (n == -1)
                continue;
            if (n < 0)
                named.insert(n);
            else
                highest = std::max(highest, n);
        }
    }
}

void write_dpf_header(const std::vector<int>& layers) {
    LAYER_CHOOSER_BASE set;
    for (int l : layers)
        set.set(l, true);
    // The elements' own box (not grown by the apertures), scratch parts included.
    lRECT box = extent_unselected_selected(false, false, true, &set);
    // An inverted box means that no element was found; zeros are written instead of its
    // meaningless limits.
    if (box.is_inverted())
        box = lRECT{0, 0, 0, 0};
    const int unit = g_line.unit;
    // Gives a line such as "U=INCH X0,4Y0,2.5": first the lowest and highest x, then the same for
    // y.
    g_line.append(std::string("U=") +
                  (unit == k_unit_inch  ? "INCH"
                   : unit == k_unit_mil ? "MIL"
                                        : "MM") +
                  " X");
    g_line.number(box.xmin);
    g_line.append(",");
    g_line.number(box.xmax);
    g_line.append("Y");
    g_line.number(box.ymin);
    g_line.append(",");
    g_line.number(box.ymax);
    g_line.flush();
    write_output_comment_header(";%s");
    if (!g_options.nets)
        return;
    int32_t highest = 0;
    std::set<int32_t> named;
    for (int l : layers)
        for (int t = 0; t < 2; ++t) {
            if (!is_table_shown(t))
                continue;
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                collect_dpf_nets(s, highest, named);
        }
    // Rounds up to a full hundred: 250 gives 300, 300 stays 300, 0 stays 0. A named net adds at
    // least 2 to that, so it always lies above the highest plain number.
    g_net_offset = (highest + 99) / 100 * 100;
    // Runs from the set's largest number down, so the names come out in rising order: -2 as N302,
    // then -3 as N303.
    for (auto it = named.rbegin(); it != named.rend(); ++it) {
        const int32_t n = *it;
        g_line.put_line(format_cstring("N%d,name=\"%s\"", g_net_offset - n, net_name(n).GetString())
                            .GetString());
    }
}

void write_dpf_layer(const EXPORT_LAYER& l) {
    const int layer = l.layer;
    throw_if_user_abort();
    LAYER_CHOOSER_BASE one;
    one.set(layer, true);
    const SUBL_ARRAY parts(one, true);
    // A layer without parts is left out before the polarity is looked at, so an empty negative
    // layer does not stop the export.
    if (parts.size() == 0)
        return;
    show_progress("Writing to '%s' (DPF) layer #%d", output_file_path().GetString(), layer);
    if (l.negative)
        throw KRV_EXCEPTION(127, layer);
    g_layer = layer;
    g_paths_reported = false;
    for (int i = 0; i < parts.size(); ++i)
        write_dpf_regions(parts[i], 0);
    // Keeps statements of two layers from sharing a line.
    g_line.flush();
}

} // namespace

DPF_OPTIONS dpf_options_from_settings() {
    DPF_OPTIONS o;
    o.unit = effective_unit(g_app_settings.get(settings_field::dpf_units));
    const uint8_t flags = g_app_settings.get(settings_field::dpf_flags);
    o.nets = (flags & DPF_NET_INFO) != 0;
    o.force_extension = (flags & DPF_FORCE_EXTENSION) != 0;
    return o;
}

bool dpf_names_collide(const char* a, const char* b) {
    // The name is lowered as a whole before it is split at its last dot. A name without a dot has
    // an empty extension, so "top" and "top.gbr" collide, and a null path counts as an empty name.
    const auto split = [](const char* path, std::string& base, std::string& ext) {
        std::string name = file_name_of(path ? path : "").GetString();
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const size_t dot = name.rfind('.');
        base = dot == std::string::npos ? name : name.substr(0, dot);
        ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    };
    std::string base_a, ext_a, base_b, ext_b;
    split(a, base_a, ext_a);
    split(b, base_b, ext_b);
    return base_a == base_b && ext_a != ext_b;
}

std::vector<CString> dpf_output_names(const std::vector<CString>& names, bool force_extension) {
    if (!force_extension)
        return names;
    // Every pair, not only neighbours after sorting: "a.gbr" and "a.sol" must never both become
    // "a.dpf", whatever lies between them.
    bool append = false;
    // The loops end at the first collision, because a single one is enough to change how all the
    // names are formed.
    for (size_t i = 0; i < names.size() && !append; ++i)
        for (size_t k = i + 1; k < names.size() && !append; ++k)
            append = dpf_names_collide(names[i], names[k]);
    std::vector<CString> out;
    for (CString name : names) {
        if (append)
            name += ".dpf";
        else
            change_extension(name, "dpf");
        out.push_back(name);
    }
    return out;
}

std::string dpf_number(double db, int unit) {
    // Repeated here so that callers may pass a stored unit value unchecked; unknown values count
    // as millimetres.
    unit = effective_unit(unit);
    return format_real_trimmed(db / db_units_per(unit), display_decimals(unit)).GetString();
}

std::string dpf_aperture_text(const APERTURE& aperture, int unit) {
    // The definition goes through the line buffer as in a file, its lines collected.
    const DPF_LINE saved = g_line;
    std::string out;
    g_line.clear();
    g_line.unit = effective_unit(unit);
    g_line.capture = &out;
    APERTURE copy = aperture;
    ensure_zero_aperture_shape(copy);
    try {
        append_definition(copy);
    } catch (...) {
        g_line = saved;
        throw;
    }
    // Only flushed lines have reached the string so far. A plain shape such as "C,0.05" is still
    // entirely in the buffer, as is the last part of a COMPLEX one, and it is added without a line
    // end.
    out += g_line.text;
    g_line = saved;
    return out;
}

bool write_dpf_file(const CString& path, const std::vector<EXPORT_LAYER>& layers,
                    const DPF_OPTIONS& options) {
    // The options and the buffer are set up before the file is opened, since everything below
    // reads them from the shared state. The unit of the buffer must be the same as the one the
    // header names.
    g_options = options;
    g_options.unit = effective_unit(options.unit);
    g_line.clear();
    g_line.unit = g_options.unit;
    g_line.capture = nullptr;
    if (!open_output_file(path, 0))
        return false;
    try {
        write_dpf_header(layer_numbers(layers));
        for (const EXPORT_LAYER& l : layers)
            write_dpf_layer(l);
        g_line.flush();
    } catch (...) {
        // The half-built line is dropped, not written, and the stream is discarded before the file
        // is closed, so that closing does not put an incomplete file in place of the target.
        g_line.clear();
        discard_text_stream();
        close_output_file(path);
        throw;
    }
    g_line.clear();
    // Closing can still fail, so its result is the result of the export.
    return close_output_file(path);
}
