/*
 * Writes one custom aperture to a file named after its macro, in one of two text forms picked by
 * the definition's mode. The name is checked before a path is made from it, and the text is
 * complete before the output file is opened. The GerberX form puts a header before the shared
 * macro body. The MDA form turns the primitives into records one by one, cutting polygon sets with
 * holes into plain outlines first.
 */
#include "export/custom_shape_file.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/primitive_arc.h"
#include "export/cut_polygons.h"
#include "export/gerber_blocks.h"
#include "export/macro_primitives.h"
#include "export/output_files.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The length is bounded by the size of the field, so a name that fills it without a terminating
// zero is still read correctly. An aperture that is not custom, or has no header, gives an empty
// name, which custom_shape_file_name_ok refuses.
CString macro_name(const APERTURE& a) {
    const S_HEADER* h = a.shape == k_shape_custom ? a.macro_header() : nullptr;
    if (!h)
        return CString();
    return CString(h->name, static_cast<int>(strnlen(h->name, sizeof h->name)));
}

} // namespace

bool custom_shape_file_name_ok(const char* name, CString* why) {
    auto refuse = [&](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    if (!name || !*name)
        return refuse("the name is empty");
    if (*name == '<')
        return refuse("the name stands for no file");
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return refuse("the name is a folder");
    for (const char* p = name; *p; ++p) {
        // The unsigned type matters: with a signed char, bytes from 128 up would be negative and
        // fall under the control character test, refusing names with accented letters.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c == '\\')
            return refuse("the name holds a path separator");
        if (c == '*' || c == '?')
            return refuse("the name holds a wildcard");
        if (c < 32 || c == 127)
            return refuse("the name holds a control character");
    }
    // Catches drive forms such as "C:part", which hold no separator and so pass the loop above. A
    // colon further along the name is accepted.
    if (std::strlen(name) >= 2 && name[1] == ':')
        return refuse("the name is an absolute path");
    return true;
}

CString custom_shape_file_path(const CString& name, const char* folder) {
    if (!folder || !*folder)
        return name;
    // Folders "out" and "out/" both give "out/part" for the name "part". The name is joined
    // unchecked, so callers test it with custom_shape_file_name_ok beforehand.
    CString path = folder;
    if (path.Right(1) != "/")
        path += "/";
    return path + name;
}

CString custom_aperture_macro_text(const DIX_DESC& entry, CString* name) {
    // The name is filled in before the shape test, so the caller's string is overwritten, with an
    // empty one, even for an aperture that is not custom.
    if (name)
        *name = macro_name(entry.aperture);
    if (entry.aperture.shape != k_shape_custom)
        return CString();
    const std::string body = custom_aperture_macro_body_text(entry);
    return format_cstring("%%AM%cD%03d", METRIC_UNITS ? 'M' : 'I', entry.number) +
           CString(body.c_str());
}

namespace {

// A diameter or width: at least 1.
int32_t mda_size(int32_t v) {
    return v == 0 ? 1 : v;
}

// A sweep in thousandths of an arc second, counter-clockwise positive.
long long mda_sweep(double radians) {
    // A quarter turn gives 90 * 3600 * 1000 = 324000000, and a full circle 1296000000.
    return std::llround(radians * 180.0 / M_PI * 3600.0 * 1000.0);
}

// The angle from a to b around c, counter-clockwise positive, in (-pi, pi].
double turn(const lPOINT& c, const lPOINT& a, const lPOINT& b) {
    const double a1 = std::atan2(double(a.y) - c.y, double(a.x) - c.x);
    const double a2 = std::atan2(double(b.y) - c.y, double(b.x) - c.x);
    // The raw difference can lie almost a full turn off: from 170 to -170 degrees it is -340,
    // which the first adjustment below leaves alone and the second turns into 20.
    double d = a2 - a1;
    while (d > M_PI)
        d -= 2 * M_PI;
    while (d <= -M_PI)
        d += 2 * M_PI;
    return d;
}

CString xy(const lPOINT& p) {
    return format_cstring(",X%d,Y%d", p.x, p.y);
}

CString centre_item(int32_t x, int32_t y) {
    // A centre at the origin is left out of the record, so a circle of size 50 there is written as
    // just "CIR,50".
    return x == 0 && y == 0 ? CString() : xy(lPOINT(x, y));
}

// One ring of a polygon-set primitive as an outline record: the first vertex, then straight
// and arc items, a new record after every six items. An arc item is its sweep and its centre;
// the edge back to the first vertex is written when it is an arc (a straight one closes by
// itself).
CString mda_ring(const int32_t* w, int32_t words) {
    struct Vertex {
        lPOINT p;
        const int32_t* arc; // the arc that leaves the vertex, or null
    };
    std::vector<Vertex> vertices;
    for (int32_t i = 0; i + 1 < words;) {
        // An arc vertex takes seven words: the marker, the centre at 1 and 2, the flags at 4 and
        // the vertex's own point at 5 and 6. A straight vertex is just its x and y. The stored arc
        // pointer refers into the caller's array, which must stay alive until the text is built.
        const bool is_arc = w[i] == 0x7FFFFFFF && i + 7 <= words;
        vertices.push_back({is_arc ? lPOINT(w[i + 5], w[i + 6]) : lPOINT(w[i], w[i + 1]),
                            is_arc ? w + i : nullptr});
        i += is_arc ? 7 : 2;
    }
    if (vertices.empty())
        return CString();
    CString out = "POL" + xy(vertices.front().p);
    int items = 0;
    for (size_t k = 0; k < vertices.size(); ++k) {
        const Vertex& from = vertices[k];
        const bool closing = k + 1 == vertices.size();
        if (closing && !from.arc)
            break;
        const lPOINT to = vertices[closing ? 0 : k + 1].p;
        // The break goes in front of items 7, 13 and so on, not behind item 6, so a ring of
        // exactly six items does not end in an empty record.
        out += items > 0 && items % 6 == 0 ? ",%*G04%" : ",";
        ++items;
        if (!from.arc) {
            out += "STR" + xy(to);
            continue;
        }
        const lPOINT centre(from.arc[1], from.arc[2]);
        const bool ccw = (from.arc[4] & ARC_VERTEX_CCW) != 0;
        // An arc whose end equals its start is a full circle; turn would give 0 for it.
        double sweep = 2 * M_PI;
        if (to != from.p) {
            // The sweep is measured in the arc's own direction and made positive. A clockwise arc
            // from 0 to 90 degrees has a turn of 90, becomes -90, then 270, and is written as
            // -972000000.
            sweep = turn(centre, from.p, to) * (ccw ? 1 : -1);
            if (sweep <= 0)
                sweep += 2 * M_PI;
        }
        // The plotter turns the outline's last point about the centre through the sweep.
        out += format_cstring("CUR,%lld", ccw ? mda_sweep(sweep) : -mda_sweep(sweep));
        out += xy(centre);
    }
    return out;
}

CString mda_primitive(const PRIM_TYPE* rec) {
    const int32_t* b = rec->body();
    CString out = rec->polarity ? "" : "-";
    switch (rec->type) {
    case k_prim_circle:
        out += format_cstring("CIR,%d", mda_size(b[0])) + centre_item(b[1], b[2]);
        break;
    case k_prim_rect:
        out += format_cstring("REC,%d,%d", b[0], b[1]) + centre_item(b[2], b[3]);
        break;
    case k_prim_line_square:
    case k_prim_line_round:
        out += format_cstring("%s,%d", rec->type == k_prim_line_square ? "LNE" : "REL",
                              mda_size(b[0])) +
               xy(lPOINT(b[1], b[2])) + xy(lPOINT(b[3], b[4]));
        break;
    case k_prim_ring:
        // Diameters 100 and 60 give a stroke of width 20 whose start point lies 40 from the
        // centre, on the middle of the ring; the stroke then covers radii 30 to 50. No sweep is
        // written, as for the full circles below.
        out += format_cstring("ARC,%d", mda_size((b[0] - b[1]) / 2)) + xy(lPOINT(b[2], b[3])) +
               xy(lPOINT(b[2] + (b[0] + b[1]) / 4, b[3]));
        break;
    case k_prim_outline:
    case k_prim_outline2:
        out += "POL";
        for (int i = 0; i < rec->vertices; ++i) {
            if (i)
                out += ",%*G04%STR";
            out += xy(lPOINT(b[2 * i], b[2 * i + 1]));
        }
        break;
    case k_prim_arc:
    case k_prim_arc2: {
        const lARC arc = primitive_arc(*rec);
        out += format_cstring("%s,%d", rec->type == k_prim_arc ? "ARC" : "REA", mda_size(b[0]));
        if (!arc.is_full_circle())
            out += format_cstring(",%lld", -mda_sweep(arc.sweep_angle()));
        out += xy(arc.centre) + xy(arc.start_abs());
        break;
    }
    case k_prim_polyset: {
        // The plotter's outlines have no holes: a ring inside the outline would be drawn in the
        // primitive's own polarity, so the outline is cut open at its holes into pieces.
        const std::unique_ptr<lPOLYGROUP> group = rec->to_poly_group();
        bool first = true;
        if (group && group->outline())
            for_each_cut_polygon(*group, [&](const lPOLY& piece) {
                // The sign put into out at the top covers the first piece only, so each further
                // piece repeats it; otherwise the later pieces of a clear primitive would be drawn
                // dark.
                if (!first)
                    out += ";%*G04%" + CString(rec->polarity ? "" : "-");
                first = false;
                out += mda_ring(piece.coords, piece.used);
            });
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace

CString custom_aperture_mda_text(const DIX_DESC& entry) {
    const S_HEADER* h =
        entry.aperture.shape == k_shape_custom ? entry.aperture.macro_header() : nullptr;
    if (!h)
        return CString();
    CString out = format_cstring("G04%%APR,%lld.%%*", std::llround(g_db_units_per_mil * 1000.0));
    out += format_cstring("G04%%A%03d:", entry.number);
    // The records are collected first so that the loop below knows which one is last: the others
    // end in ";", while the last is followed by the closing ".".
    std::vector<CString> records;
    for_each_primitive_fn(&h->list, [&](const PRIM_TYPE* rec) {
        records.push_back(mda_primitive(rec));
        return true;
    });
    for (size_t i = 0; i < records.size(); ++i) {
        out += "%*G04%" + records[i];
        if (i + 1 < records.size())
            out += ";";
    }
    out += ".%*G04%EOP.%*";
    return out;
}

bool write_custom_shape_file(const DIX_DESC& entry, bool as_box, const char* folder) {
    const S_HEADER* h =
        entry.aperture.shape == k_shape_custom ? entry.aperture.macro_header() : nullptr;
    if (!h)
        return false;
    const CString name = macro_name(entry.aperture);
    CString why;
    if (!custom_shape_file_name_ok(name, &why)) {
        report_error(58, name.GetString());
        show_status("D%d: %s", entry.number, why.GetString());
        return false;
    }
    const CString path = custom_shape_file_path(name, folder);
    // Building the text before the file is opened keeps the time with an open output file down to
    // one write. Only mode 1 selects the MDA form.
    const CString text =
        h->mode == 1 ? custom_aperture_mda_text(entry) : custom_aperture_macro_text(entry, nullptr);
    if (!open_output_file(path, 0))
        return false;
    write_text(text.GetString());
    if (!close_output_file(path))
        return false;
    show_info_or_status(as_box, "D%d shape written to file '%s'", entry.number, path.GetString());
    return true;
}
