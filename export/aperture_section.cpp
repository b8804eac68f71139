/*
 * Turns the D codes used by a set of layers into the aperture part of a Gerber file. The layers
 * are first walked, nested blocks included, to collect the D-code numbers; a shared macro is then
 * written if some new aperture refers to it, and after it the definitions, in ascending order.
 * Each definition becomes a standard aperture where one fits and otherwise a macro named after its
 * D code. Two file-wide sets remember what the open file already holds, so they must be cleared
 * before a new file is begun and kept while layers are appended.
 */
#include "export/aperture_section.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_primitives.h"
#include "export/COORD_WRITER.h"
#include "export/gerber_blocks.h"
#include "export/macro_primitives.h"
#include "geometry/lPOLYGROUP.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
// Filled by write_aperture_section alone; calling write_aperture_definition directly neither
// consults nor updates it.
std::set<int> g_defined_dcodes;
std::set<std::string> g_written_macros;

// Primitive 21 is a rectangle given by its centre: $1 is the width, $2 the height and $3 the
// rotation in degrees about the origin. Definitions that use REC must pass the three values in
// this order.
const char* const k_macro_rec = "%AMREC*\r\n21,1,$1,$2,0,0,$3*%\r\n";
// With no format set this is false, so the output falls back to the plain form without X2
// shortcuts.
bool is_x2() {
    return g_gerber_format && g_gerber_format->kind == EXPORT_X2;
}

bool shapes_as_outline() {
    return g_gerber_format && g_gerber_format->shapes_as_outline;
}

// Depth first: a block is passed to fn itself before its contents are. A null holder is an empty
// list, so callers need no check.
void walk_list(const LIST_HOLDER* holder, const std::function<void(const REGION*)>& fn) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        fn(r);
        if (r->is_block())
            walk_list(r->block_holder(), fn);
    }
}

std::string val(double db) {
    return macro_value_text(db);
}

std::string rot_text(double degrees) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", degrees);
    return buf;
}

// insert().second is true only for the first insertion of a name, so a repeated request writes
// nothing.
void write_macro_once(const char* name, const char* text) {
    if (g_written_macros.insert(name).second)
        write_text(text);
}

// The macros a definition refers to by name.
void note_macros(const APERTURE& a, std::set<std::string>& needed) {
    bool rotated = a.rotation != 0.0;
    // This test stands before the X2 and outline exits because an unrotated diamond with y of 0 is
    // written through REC in every format. The conditions here must stay in step with the branches
    // of write_aperture_definition that emit REC, or a definition would name a macro that the file
    // lacks.
    if (a.shape == k_shape_diamond && a.y == 0 && a.rotation == 0.0)
        needed.insert("REC");
    if (!is_x2())
        return;
    // In outline mode turned rectangles get a macro of their own, so REC is not needed for them.
    if (shapes_as_outline() && rotated)
        return;
    if ((a.shape == k_shape_square || a.shape == k_shape_rectangle) && rotated)
        needed.insert("REC");
}

// A custom shape that is one dark regular polygon of at most 12 corners, centred on the origin,
// is the standard polygon aperture "P" (diameter, corners, angle of the first corner).
bool write_regular_polygon_definition(int dcode, const PRIM_LIST_HEADER* list) {
    // A false return has written nothing, so the caller can still fall back to a macro.
    if (!list || list->count != 1 || list->summary != 1)
        return false;
    const PRIM_TYPE* p = first_primitive(list);
    if (p->type != k_prim_outline && p->type != k_prim_outline2)
        return false;
    std::unique_ptr<lPOLYGROUP> group = p->to_poly_group();
    if (!group || !group->outline() || group->holes() || group->outline()->has_arcs())
        return false;
    lPOLY& poly = *group->outline();
    std::vector<lPOINT> pts;
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i))
        pts.push_back(poly.vertex_point(i));
    int n = int(pts.size());
    if (n < 3 || n > 12)
        return false;
    // The first corner fixes the radius and start angle, and the other corners are predicted from
    // it. With four corners starting at (100, 0), r is 100, a0 is 0 and the step 90 degrees, so
    // the second must lie at (0, 100), or at (0, -100) when the outline runs clockwise.
    double r = std::hypot(double(pts[0].x), double(pts[0].y));
    double a0 = std::atan2(double(pts[0].y), double(pts[0].x)) * 180.0 / M_PI;
    double step = 360.0 / n;
    if (poly.is_clockwise())
        step = -step;
    for (int i = 1; i < n; ++i) {
        double a = (a0 + i * step) * M_PI / 180.0;
        // Corners are stored as whole units, so a true regular polygon is off by rounding; one
        // unit of slack per axis accepts that. A polygon not centred on the origin fails here, as
        // its corners are not at equal distance from it.
        if (std::fabs(std::round(r * std::cos(a)) - pts[i].x) > 1.0 ||
            std::fabs(std::round(r * std::sin(a)) - pts[i].y) > 1.0)
            return false;
    }
    write_text("%ADD" + std::to_string(dcode) + "P," + val(2 * r) + "X" + std::to_string(n) + "X" +
               format_real_with(a0, "%.3f") + "*%\r\n");
    return true;
}

void write_custom_macro(int dcode, const APERTURE& a) {
    // The rotation is already in the coordinates of the rotated list, which is why the definition
    // below passes no angle.
    const PRIM_LIST_HEADER* list =
        a.rotation != 0.0 ? a.rotated_primitive_list() : a.primitive_list();
    if (a.shape == k_shape_custom && write_regular_polygon_definition(dcode, list))
        return;
    bool thermal = g_gerber_format && g_gerber_format->thermal_primitive;
    std::string n = std::to_string(dcode);
    // The macro has to come before the definition that names it. For D code 12 the macro is D12
    // and the definition reads "%ADD12D12*%"; the number keeps macro names distinct between
    // apertures.
    write_text("%AMD" + n + macro_body_text(a, list, thermal));
    write_text("%ADD" + n + "D" + n + "*%\r\n");
}

// Rotated rectangle or obround as a macro of vector lines and circles.
void write_rotated_line_macro(int dcode, const APERTURE& a, int32_t w, int32_t h, double rot) {
    // Expects w >= h, which the caller ensures by swapping. For an obround of 100 by 40 the line
    // runs from -30 to 30 and circles of diameter 40 at both ends bring the length back to 100.
    std::vector<std::string> lines;
    if (a.shape == k_shape_obround) {
        lPOINT p1 = rotate_degrees(lPOINT(-(w - h) / 2, 0), rot);
        lPOINT p2 = rotate_degrees(lPOINT((w - h) / 2, 0), rot);
        lines.push_back(vector_line_primitive(1, h, p1, p2));
        lines.push_back(circle_primitive(1, h, p1));
        lines.push_back(circle_primitive(1, h, p2));
    } else {
        lines.push_back(vector_line_primitive(1, h, rotate_degrees(lPOINT(-w / 2, 0), rot),
                                              rotate_degrees(lPOINT(w / 2, 0), rot)));
    }
    write_macro_with_definition(dcode, lines);
}

void write_rounded_rect_macro(int dcode, const APERTURE& a) {
    int32_t w = a.x, h = a.y, r = int32_t(a.data);
    double rot = a.rotation;
    std::vector<std::string> lines;
    // Two crossing bars and four corner circles make up the shape. For 100 by 60 with radius 10
    // the bars are 100 by 40 and 80 by 60, and circles of diameter 20 sit at (±40, ±20).
    lines.push_back(vector_line_primitive(1, h - 2 * r, rotate_degrees(lPOINT(-w / 2, 0), rot),
                                          rotate_degrees(lPOINT(w / 2, 0), rot)));
    lines.push_back(vector_line_primitive(1, w - 2 * r, rotate_degrees(lPOINT(0, -h / 2), rot),
                                          rotate_degrees(lPOINT(0, h / 2), rot)));
    const lPOINT corners[4] = {lPOINT(-w / 2 + r, -h / 2 + r), lPOINT(w / 2 - r, -h / 2 + r),
                               lPOINT(w / 2 - r, h / 2 - r), lPOINT(-w / 2 + r, h / 2 - r)};
    for (lPOINT c : corners)
        lines.push_back(circle_primitive(1, 2 * r, rotate_degrees(c, rot)));
    write_macro_with_definition(dcode, lines);
}

// Flat at the left end and round at the right. With a length of 100 and a width of 40 the line
// runs from -50 to 30, and the circle of diameter 40 at 30 reaches 50.
void write_bullet_macro(int dcode, const APERTURE& a) {
    int32_t l = a.x, w = a.y;
    lPOINT p1 = rotate_degrees(lPOINT(-l / 2, 0), a.rotation);
    lPOINT p2 = rotate_degrees(lPOINT((l - w) / 2, 0), a.rotation);
    write_macro_with_definition(dcode,
                                {vector_line_primitive(1, w, p1, p2), circle_primitive(1, w, p2)});
}
} // namespace

void reset_aperture_section() {
    // Without this, D codes of the previous file would count as defined and be left out of the new
    // one.
    g_defined_dcodes.clear();
    g_written_macros.clear();
}

std::set<int> used_dcode_numbers(const std::vector<int>& layers) {
    std::set<int> out;
    for (int t = 0; t < 2; ++t) {
        for (int layer : layers) {
            if (layer < 1 || layer > 255)
                continue;
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next) {
                walk_list(s, [&](const REGION* r) {
                    // Kinds up to KIND_ARC, and texts, are the ones whose slot is read as a D
                    // code; the slot is then range-checked before it indexes the table.
                    if (r->kind > KIND_ARC && r->kind != KIND_TEXT)
                        return;
                    if (r->slot < 0 || r->slot >= k_dcode_slots)
                        return;
                    const DIX_DESC& e = g_dcode_table.entries[r->slot];
                    if (e.number == 0 || e.aperture.shape == k_shape_blanked)
                        return;
                    out.insert(e.number);
                    // A Y shape is drawn with its pen, which then needs a definition.
                    if (e.aperture.shape == k_shape_cross && e.aperture.y > 0)
                        out.insert(e.aperture.y);
                });
            }
        }
    }
    return out;
}

bool layers_hold_polygons(const std::vector<int>& layers) {
    bool found = false;
    for (int t = 0; t < 2 && !found; ++t)
        for (int layer : layers) {
            if (layer < 1 || layer > 255)
                continue;
            // An empty polygon, one without a first item, does not count. Once a polygon is found
            // the current table is still walked to its end; only the second table is skipped.
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                walk_list(s, [&](const REGION* r) {
                    if (r->kind == KIND_POLYGON && r->first_item())
                        found = true;
                });
        }
    return found;
}

void write_aperture_section(const std::vector<int>& layers) {
    std::set<int> numbers = used_dcode_numbers(layers);
    // The fill D code is added even when no element uses it; 0 means the format has none.
    if (g_gerber_format && g_gerber_format->fill_dcode)
        numbers.insert(int(g_gerber_format->fill_dcode));
    std::set<std::string> needed;
    for (int n : numbers) {
        const APERTURE* a = find_dcode_aperture(n);
        // Only apertures still to be defined are asked, so appending layers does not bring in a
        // macro for definitions already written.
        if (a && !g_defined_dcodes.count(n))
            note_macros(*a, needed);
    }
    if (needed.count("REC"))
        write_macro_once("REC", k_macro_rec);
    for (int n : numbers) {
        if (g_defined_dcodes.count(n))
            continue;
        const APERTURE* a = find_dcode_aperture(n);
        // Skipped numbers are not marked as defined. A cross has no definition of its own; its pen
        // is already among the numbers.
        if (!a || a->shape == k_shape_blanked || a->shape == k_shape_cross)
            continue;
        write_aperture_definition(n, *a);
        g_defined_dcodes.insert(n);
    }
}

void write_aperture_definition(int dcode, const APERTURE& a) {
    std::string prefix = "%ADD" + std::to_string(dcode);
    const std::string end = "*%\r\n";
    int shape = a.shape;
    bool outline = shapes_as_outline();
    // Repeated here because the function can also be called directly, not only through
    // write_aperture_section.
    if (shape == k_shape_blanked || shape == k_shape_cross)
        return;
    // The shapes listed do not need x to be positive. Any other shape without a size becomes a
    // circle of zero diameter, so that its D code still exists in the file.
    bool sized = a.x > 0 || shape == k_shape_custom || shape == k_shape_thermal ||
                 shape == k_shape_thermal_short || shape == k_shape_named_custom ||
                 shape == k_shape_target;
    if (!sized || shape == k_shape_undefined || shape == k_shape_fill) {
        write_text(prefix + "C,0.0" + end);
        return;
    }
    // Rounded rectangles, bullets and turned obrounds get a macro of their own with the
    // rotation applied to the coordinates: readers differ on turned circles and on macro
    // variables, and explicit coordinates read the same everywhere.
    if (shape == k_shape_rounded_rect && !outline) {
        write_rounded_rect_macro(dcode, a);
        return;
    }
    if (shape == k_shape_bullet && !outline) {
        write_bullet_macro(dcode, a);
        return;
    }
    // The round hole of a square or octagon: the standard apertures carry it as their last
    // parameter; a turned one is drawn from its outline, hole included.
    const bool holed = shape != k_shape_circle && shape != k_shape_drill &&
                       (shape_flags(shape) & k_sf_y_is_hole) && a.y > 0;
    const std::string hole = holed ? "X" + val(a.y) : std::string();
    if (a.rotation != 0.0 && holed) {
        write_custom_macro(dcode, a);
        return;
    }
    // Circles look the same at any angle. Custom shapes and diamonds go on to the switch, where
    // write_custom_macro takes the rotation into account.
    if (a.rotation != 0.0 && shape != k_shape_circle && shape != k_shape_custom &&
        shape != k_shape_diamond) {
        // A square has its side in x alone; its y is the hole diameter and must not be taken as a
        // height.
        int32_t w = a.x, h = shape == k_shape_square ? a.x : a.y;
        double rot = a.rotation;
        // Makes w the longer side, as the line macro draws along w. A 20 by 50 rectangle at 10
        // degrees becomes 50 by 20 at 100 degrees, which is the same figure.
        if (h > w) {
            std::swap(w, h);
            rot += 90.0;
        }
        bool rect = shape == k_shape_square || shape == k_shape_rectangle;
        if (is_x2() && !outline && rect) {
            write_text(prefix + "REC," + val(w) + "X" + val(h) + "X" + rot_text(rot) + end);
        } else if (!outline && (rect || shape == k_shape_obround)) {
            write_rotated_line_macro(dcode, a, w, h, rot);
        } else {
            write_custom_macro(dcode, a);
        }
        return;
    }
    switch (shape) {
    case k_shape_circle:
    case k_shape_drill: {
        std::string text = prefix + "C," + val(a.x);
        if ((shape_flags(shape) & k_sf_y_is_hole) && a.y > 0)
            text += "X" + val(a.y);
        write_text(text + end);
        return;
    }
    case k_shape_square:
        write_text(prefix + "R," + val(a.x) + "X" + val(a.x) + hole + end);
        return;
    case k_shape_rectangle:
        write_text(prefix + "R," + val(a.x) + "X" + val(a.y) + end);
        return;
    case k_shape_obround:
        write_text(prefix + "O," + val(a.x) + "X" + val(a.y) + end);
        return;
    case k_shape_obround_x:
        write_text(prefix + "C," + val(std::min(a.x, a.y > 0 ? a.y : a.x)) + end);
        return;
    case k_shape_octagon:
        // x is the distance between opposite flats, while the P aperture wants the diameter
        // through the corners, so x is divided by the cosine of 22.5 degrees: 100 becomes about
        // 108.24. Starting the first corner at 22.5 degrees leaves flats on all four axis
        // directions.
        write_text(prefix + "P," + val(a.x / 0.9238795325) + "X8X22.5" + hole + end);
        return;
    case k_shape_diamond:
        if (a.y == 0 && a.rotation == 0.0) {
            // A diamond is a square turned by 45 degrees, whose diagonal is x: for 100 the side is
            // about 70.71.
            double s = a.x / std::sqrt(2.0);
            write_text(prefix + "REC," + val(s) + "X" + val(s) + "X45.0" + end);
            return;
        }
        write_custom_macro(dcode, a);
        return;
    default:
        write_custom_macro(dcode, a);
        return;
    }
}
