/*
 * Builds aperture macro text from the bottom up: the number texts feed the primitive builders,
 * primitive_texts collects their statements in a vector, and macro_body_text joins them with block
 * ends. Lengths are converted through g_coord_writer, so its unit and factor must be set first;
 * custom_aperture_macro_body_text does this itself, the other functions rely on their caller. A
 * macro draws its statements in order, exposure 1 adding and 0 erasing, so the order of the vector
 * is part of the shape.
 */
#include "export/macro_primitives.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/THERMAL_PARAMS.h"
#include "database/aperture_primitives.h"
#include "export/COORD_WRITER.h"
#include "export/cut_polygons.h"
#include "export/gerber_blocks.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLYGROUP.h"

#include <cmath>
#include <cstring>

// Expects a value already in output units. Five decimals resolve 0.00001 mm and six 0.000001 inch,
// so both systems keep a similar precision.
std::string real_value_text(double value) {
    return format_real_with(value, g_coord_writer.metric ? "%.5f" : "%.6f");
}

std::string macro_value_text(double db_length) {
    return real_value_text(g_coord_writer.length_in_units(db_length));
}

// A vector line ends flush at its end points, so callers that want round ends or filled joints add
// circles. The closing 0.0 is the rotation about the macro origin.
std::string vector_line_primitive(int exposure, int32_t width, lPOINT a, lPOINT b) {
    return "20," + std::to_string(exposure) + "," + macro_value_text(width) + "," +
           macro_value_text(a.x) + "," + macro_value_text(a.y) + "," + macro_value_text(b.x) + "," +
           macro_value_text(b.y) + ",0.0";
}

std::string circle_primitive(int exposure, int32_t diameter, lPOINT centre) {
    return "1," + std::to_string(exposure) + "," + macro_value_text(diameter) + "," +
           macro_value_text(centre.x) + "," + macro_value_text(centre.y);
}

void write_gerber_parameter(const std::string& code, const std::string& value) {
    write_text("%" + code + value + "*%\r\n");
}

// Positive degrees turn counter-clockwise: (100, 0) by 90 gives (0, 100), the rounding removing
// the tiny residue of the cosine.
lPOINT rotate_degrees(lPOINT p, double degrees) {
    if (degrees == 0.0)
        return p;
    double a = degrees * 0.017453292519943295;
    double c = std::cos(a), s = std::sin(a);
    return lPOINT(int32_t(std::round(p.x * c - p.y * s)), int32_t(std::round(p.x * s + p.y * c)));
}

namespace {
std::string v(double db) {
    return "," + macro_value_text(db);
}

// Outline primitive 4 of one polygon (arcs already chords), one vertex per line.
std::string outvector_line_primitive(const lPOLY& poly, int e) {
    // Vertices take varying room in the polygon's flat array, so the index moves by vertex_size,
    // not by one.
    std::vector<lPOINT> pts;
    for (int32_t i = 0; i < poly.used; i = i + poly.vertex_size(i))
        pts.push_back(poly.vertex_point(i));
    // Fewer than three points enclose no area; the empty text tells the caller to skip the
    // polygon.
    if (pts.size() < 3)
        return {};
    // The count is taken before the first point is repeated to close the outline, because
    // primitive 4 does not count that repeat: a triangle gives 3 and then four points.
    std::string s = "4," + std::to_string(e) + "," + std::to_string(pts.size());
    pts.push_back(pts.front());
    for (lPOINT p : pts)
        s += ",\r\n" + macro_value_text(p.x) + "," + macro_value_text(p.y);
    return s + ",0.0";
}

// Changes the group in place. Arcs must become chords before cutting, since the outline text holds
// vertex points only and an arc left over would turn into one straight edge.
void add_group_outlines(std::vector<std::string>& out, lPOLYGROUP& group, int e) {
    CHORD_PARAMS chords;
    chords.mode = 1;
    chords.angle = 1.0;
    group.arcs_to_chords(chords);
    // Holes are cut into the outline: a clear primitive in the hole would also erase whatever
    // earlier primitives put there.
    const int32_t tolerance =
        std::max<int32_t>(1, int32_t(std::lround(0.01 * db_units_per(k_unit_mil))));
    // Each hole-free piece becomes an outline of its own with the same exposure. The tolerance is
    // a hundredth of a mil but at least one database unit, so a coarse database cannot round it to
    // zero.
    for_each_cut_polygon(
        group,
        [&](const lPOLY& piece) {
            std::string s = outvector_line_primitive(piece, e);
            if (!s.empty())
                out.push_back(s);
        },
        tolerance);
}

// The body holds width, start, end, centre, radius and quadrants, in that order.
void arc_chords(std::vector<std::string>& out, const int32_t* b, int e, bool first, bool round) {
    int32_t w = b[0];
    lARC arc;
    arc.start = lPOINT(b[1], b[2]);
    arc.end = lPOINT(b[3], b[4]);
    arc.centre = lPOINT(b[5], b[6]);
    arc.radius = b[7];
    arc.quadrants = uint8_t(b[8]);
    // A whole circle is a disc with a smaller one erased: radius 50 and width 10 give diameters
    // 110 and 90. This is done only for the first primitive, because the erasing disc would also
    // remove anything drawn before it.
    if (arc.is_full_circle() && first) {
        out.push_back(circle_primitive(e, 2 * arc.radius + w, arc.centre));
        out.push_back(circle_primitive(1 - e, std::max(0, 2 * arc.radius - w), arc.centre));
        return;
    }
    // Chords stray from the arc by at most half a mil, or one database unit if that is larger.
    CHORD_PARAMS chords;
    chords.mode = 3;
    chords.sagitta = std::max<int32_t>(1, int32_t(std::lround(0.5 * db_units_per(k_unit_mil))));
    std::vector<END_PTS> list = chords.chords_of_arc(arc, true);
    for (size_t i = 0; i < list.size(); ++i) {
        out.push_back(vector_line_primitive(e, w, list[i].p1, list[i].p2));
        // A disc at each joint fills the wedge left open between the flush ends of two
        // neighbouring chords.
        if (i + 1 < list.size())
            out.push_back(circle_primitive(e, w, list[i].p2));
    }
    // Only the round-ended kind gets discs on its two outer ends.
    if (round && !arc.is_full_circle()) {
        out.push_back(circle_primitive(e, w, arc.start_abs()));
        out.push_back(circle_primitive(e, w, arc.end_abs()));
    }
}

// The meaning of the body's numbers depends on the type, so each case reads its own layout. Types
// without a case add nothing.
void primitive_texts(std::vector<std::string>& out, const PRIM_TYPE* p, bool first) {
    int e = p->polarity ? 1 : 0;
    const int32_t* b = p->body();
    switch (p->type) {
    case k_prim_circle:
        out.push_back(circle_primitive(e, b[0], lPOINT(b[1], b[2])));
        break;
    case k_prim_rect:
        out.push_back("21," + std::to_string(e) + v(b[0]) + v(b[1]) + v(b[2]) + v(b[3]) + ",0.0");
        break;
    case k_prim_line_square:
        out.push_back(vector_line_primitive(e, b[0], lPOINT(b[1], b[2]), lPOINT(b[3], b[4])));
        break;
    case k_prim_line_round:
        out.push_back(circle_primitive(e, b[0], lPOINT(b[1], b[2])));
        out.push_back(circle_primitive(e, b[0], lPOINT(b[3], b[4])));
        out.push_back(vector_line_primitive(e, b[0], lPOINT(b[1], b[2]), lPOINT(b[3], b[4])));
        break;
    case k_prim_ring:
        out.push_back(circle_primitive(e, b[0], lPOINT(b[2], b[3])));
        out.push_back(circle_primitive(1 - e, b[1], lPOINT(b[2], b[3])));
        break;
    case k_prim_outline:
    case k_prim_outline2:
    case k_prim_polyset: {
        std::unique_ptr<lPOLYGROUP> group = p->to_poly_group();
        if (group)
            add_group_outlines(out, *group, e);
        break;
    }
    case k_prim_arc:
    case k_prim_arc2:
        arc_chords(out, b, e, first, p->type == k_prim_arc2);
        break;
    default:
        break;
    }
}

} // namespace

std::string macro_body_text(const APERTURE& a, const PRIM_LIST_HEADER* list,
                            bool thermal_primitive) {
    if (thermal_primitive && a.shape == k_shape_thermal && a.owns_block()) {
        THERMAL_PARAMS t = THERMAL_PARAMS::from_aperture(a);
        // Primitive 7 is defined only for an outer diameter above the inner one and a gap
        // narrower than the outer diameter / sqrt(2); any other thermal is written by its
        // primitives.
        if (t.cuts == 4 && t.outer > t.inner && t.inner >= 0 && t.cut >= 0 &&
            double(t.cut) < double(t.outer) / std::sqrt(2.0)) {
            // The thermal is centred on the origin. With an outer diameter of 100 the limit for
            // the gap is 70.7, so 70 is written here and 71 falls through to the primitives.
            return "*\r\n7,0,0" + v(t.outer) + v(t.inner) + v(t.cut) + "," +
                   format_real_with(t.angle, "%.3f") + "*%\r\n";
        }
    }
    std::vector<std::string> texts;
    if (list) {
        bool first = true;
        for_each_primitive_fn(list, [&](const PRIM_TYPE* p) {
            primitive_texts(texts, p, first);
            first = false;
            return true;
        });
    }
    // A null list ends here too; the zero-diameter circle keeps the macro from having an empty
    // body.
    if (texts.empty())
        texts.push_back("1,1,0.0,0.0,0.0"); // a shape with nothing to draw
    std::string out;
    for (const std::string& t : texts)
        out += "*\r\n" + t;
    return out + "*%\r\n";
}

// The macro comes before the aperture definition that refers to it by the name D and the number.
void write_macro_with_definition(int dcode, const std::vector<std::string>& lines) {
    std::string out = "%AMD" + std::to_string(dcode) + "*\r\n";
    for (size_t i = 0; i < lines.size(); ++i)
        out += lines[i] + (i + 1 == lines.size() ? "*%\r\n" : "*\r\n");
    out += "%ADD" + std::to_string(dcode) + "D" + std::to_string(dcode) + "*%\r\n";
    write_text(out);
}

void write_custom_aperture_macro_body(const DIX_DESC& entry) {
    write_text(custom_aperture_macro_body_text(entry));
}

std::string custom_aperture_macro_body_text(const DIX_DESC& entry) {
    GERBER_OUTPUT_FORMAT format = gerber_output_format(EXPORT_X2, GERBER_EXPORT_SETTINGS());
    // Declared after the local format, so it is destroyed first and the global pointer never
    // outlives what it points to.
    struct RestoreFormat {
        GERBER_OUTPUT_FORMAT* saved = g_gerber_format;
        ~RestoreFormat() { g_gerber_format = saved; }
    } restore;
    g_gerber_format = &format;
    g_coord_writer.metric = METRIC_UNITS != 0;
    // Must follow the change of the metric flag, as the lengths below are converted with the
    // refreshed factor.
    g_coord_writer.refresh_unit_factor();
    const APERTURE& a = entry.aperture;
    // Macro coordinates carry no rotation of the aperture, so a turned shape needs the list with
    // its points already turned.
    const PRIM_LIST_HEADER* list =
        a.rotation != 0.0 ? a.rotated_primitive_list() : a.primitive_list();
    return macro_body_text(a, list, format.thermal_primitive);
}
