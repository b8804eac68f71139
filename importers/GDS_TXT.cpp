/*
 * Writes chosen layers as a text form of GDS, made of BOUNDARY records in database units, and
 * reads such text back into polygon regions. On export, each layer's outlines are joined, arcs are
 * cut into chords and the result goes to a file that takes effect on commit. On import, the whole
 * text is first parsed into polygon chains keyed by the file's layer number, and the database is
 * touched only after parsing has succeeded. From there an IMPORT_SCOPE guards the job until the
 * last layer is stored. Syntax errors travel as GDS_ERROR and end in a message, while a user's No
 * leaves as USER_CANCEL_EXCEPTION.
 */
#include "importers/GDS_TXT.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/import_take_back.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "export/export_settings.h"
#include "foundation/APP_SETTINGS.h"
#include "gerber_nc_import/import_settings.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "foundation/values_with_units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "platform/AtomicOutputFile.h"
#include "platform/input_files.h"
#include "polyops/DBP_outlines.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/regroup_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bounds both coordinates and half path widths, in database units. A point at the limit plus a
// half width at the limit gives 2,000,000,000, still below the int32_t maximum of 2,147,483,647,
// so path outlines can be cast without overflow. Raising it breaks that margin.
constexpr double k_limit = 1'000'000'000.0;

// Database units per metre in the job's unit system.
double db_units_per_metre() {
    return db_units_per(3) * 1000.0;
}

// One scratch sublayer in either table is enough to send the whole layer through the slower
// polarity merge; otherwise its paint outlines can be collected directly.
bool has_scratch(int layer) {
    for (int table = 0; table < 2; ++table)
        for (const SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            if (s->is_scratch())
                return true;
    return false;
}

// The outlines of the layers of the set with their holes, each layer on its own and joined in
// ascending order: the paint elements, and on a layer with scratch parts the area as drawn
// (paint added and scratch cut out from the bottom up; the layer's selected elements are
// deselected first, so that they take their place). With only_shown, inactive layers are left
// out.
lPOLYGROUP_CHAIN layer_set_outlines(const LAYER_CHOOSER_BASE& layers, bool only_shown) {
    lPOLYGROUP_CHAIN out;
    // Runs downward because each layer's groups are spliced in at the front: the last one added,
    // the lowest layer, ends up first.
    for (int layer = 255; layer >= 1; --layer) {
        if (!layers.contains(layer) ||
            (only_shown && !(LAYER_DESCRIPTORS[layer].state & LAYER_VISIBLE)))
            continue;
        lPOLYGROUP_CHAIN chain;
        if (has_scratch(layer)) {
            // This changes the user's selection, so exporting a layer that has scratch parts and
            // selected elements leaves those elements deselected.
            if (ELEMENT_TABLES[1].layers[layer].has_data())
                deselect_layer(layer);
            POLARITY_STACK stack;
            if (!layer_polarity_stack(stack, layer))
                throw_user_cancel();
            chain = merge_polarity_stack(stack);
        } else {
            // Without scratch parts nothing is cut out, so the order of painting does not matter
            // and both tables are gathered into one chain before regrouping.
            for (int table = 0; table < 2; ++table)
                if (SUBLAYER* first = ELEMENT_TABLES[table].layers[layer].head)
                    collect_paint_outlines(first, chain);
            if (chain.head)
                regroup_chain_scoped(chain);
        }
        if (chain.head) {
            out.splice_front(chain.head);
            // The groups now belong to the joined chain; clearing the head keeps this local chain
            // from holding them too when it goes out of scope.
            chain.head = nullptr;
        }
    }
    return out;
}

// The polygons of a layer with their holes (layer_set_outlines), arcs cut into chords.
lPOLYGROUP_CHAIN layer_polygons(int layer) {
    LAYER_CHOOSER_BASE one;
    one.set(layer, true);
    // Passing false keeps layers that are not visible: whoever chose the layer decides, not its
    // display state.
    lPOLYGROUP_CHAIN chain = layer_set_outlines(one, false);
    if (!chain.head)
        return chain;
    CHORD_PARAMS chords;
    chords.mode = 3;
    const VALUE_WITH_UNITS sagitta = g_app_settings.get(settings_field::gds_sagitta);
    // A negative unit in the setting counts as no value. That, or a size that is not positive,
    // leads to the fallback, a tenth of db_units_per(1) but at least 1: a tenth that comes to 0.4
    // would round to 0 and is raised to 1.
    const int s = sagitta.unit >= 0 ? sagitta.to_db_size() : -1;
    chords.sagitta = s > 0 ? s : std::max(1, int(std::round(db_units_per(1) * 0.1)));
    chain.arcs_to_chords(chords);
    // The text has no mark for a hole, so the winding set here has to carry it; the reader
    // likewise tells outlines from holes by the sign of their area.
    chain.orient(false);
    return chain;
}

// Outlines and holes are written as the same kind of record. The first point is repeated at the
// end to close the ring, so a triangle gives four coordinate lines, the last one ending in a
// semicolon.
void write_polygon(FILE* f, const lPOLY& poly, int layer) {
    if (poly.count < 3)
        return;
    std::fprintf(f, "\nBOUNDARY\nLAYER %d;\nDATATYPE 0;\n", layer);
    bool first = true;
    lPOINT start;
    // Steps by the size of each vertex because vertices may take more than one slot; used counts
    // slots, whereas count above is compared with the three vertices a polygon needs.
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        const lPOINT p = poly.vertex_point(i);
        if (first) {
            std::fprintf(f, "XY  %d: %d\n", p.x, p.y);
            start = p;
            first = false;
        } else {
            std::fprintf(f, "%d: %d\n", p.x, p.y);
        }
    }
    std::fprintf(f, "%d: %d;\nENDEL\n\n", start.x, start.y);
}

// ---- reading ----------------------------------------------------------------------------

struct GDS_ERROR {
    // Shown to the user as it stands, with the file's path added by the handler in import_file.
    CString text;
};

// Hands out the text line by line and remembers where it is for error messages. There is no way
// back: a line that one loop passes over is gone for the loops after it.
class LINE_READER {
public:
    explicit LINE_READER(std::istream& in) : in_(in) {}
    // The next non-empty line, trimmed; false at the end.
    bool next() {
        std::string raw;
        while (std::getline(in_, raw)) {
            // Blank lines are counted before being skipped, so the number in a message matches the
            // one an editor shows.
            ++number_;
            // The file is opened in binary mode, so the carriage return of a CR LF line end
            // arrives here and is trimmed with the blanks.
            const size_t a = raw.find_first_not_of(" \t\r\n");
            if (a == std::string::npos)
                continue;
            const size_t b = raw.find_last_not_of(" \t\r\n");
            line = raw.substr(a, b - a + 1);
            return true;
        }
        // At the end of the file the previous text stays in line, so position() can still name the
        // last non-empty line read.
        return false;
    }
    // A plain prefix test, so longer words that begin with the keyword match as well.
    bool starts(const char* keyword) const { return line.rfind(keyword, 0) == 0; }
    CString position() const { return format_cstring("line #%d: %s", number_, line.c_str()); }
    std::string line;

private:
    std::istream& in_;
    int number_ = 0;
};

} // namespace

bool GDS_TXT_WRITER::export_layers(const CString& path, const LAYER_CHOOSER_BASE& layers) {
    show_status("Writing file \"%s\"", path.GetString());
    AtomicOutputFile out;
    if (!out.open(path.GetString())) {
        report_file_write_error(path.GetString());
        return false;
    }
    FILE* f = out.file();
    const double d = db_units_per_metre();
    std::fprintf(f, "HEADER;\nBGNLIB\nLIBNAME lib;\n");
    // Coordinates are written as bare database integers, so the second number, the metres per
    // database unit, carries the scale. With 1,000,000 units per metre it is 1e-06, which the
    // reader turns back into a scale of 1. The reader does not use the first number.
    std::fprintf(f, "UNITS %s %s;\n", format_cstring("%g", g_user_unit_factor / d).GetString(),
                 format_cstring("%g", 1.0 / d).GetString());
    std::fprintf(f, "BGNSTR\nSTRNAME cell;\n\n");
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        // A cancel raised while the outlines are built leaves this function before commit() is
        // reached.
        lPOLYGROUP_CHAIN chain = layer_polygons(layer);
        for (lPOLYGROUP* g = chain.head; g; g = g->next)
            for (lPOLY* p = g->polygons; p; p = p->next)
                write_polygon(f, *p, layer);
    }
    std::fprintf(f, "ENDSTR\nENDLIB\n");
    // Write errors are collected by the stream and looked at once, before the commit, so that a
    // short write is reported as a failure and not as an exported file.
    if (std::ferror(f))
        out.set_failed();
    if (!out.commit()) {
        report_file_write_error(path.GetString());
        return false;
    }
    show_status("Exported %s", path.GetString());
    return true;
}

bool GDS_TXT_READER::import_file(const CString& path, int first_layer) {
    remember_input_file(path);
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in) {
        show_error("Error:\nCant read: %s", path.GetString());
        return false;
    }
    show_status("Reading file \"%s\"", path.GetString());
    LINE_READER r(in);
    // An ordered map, so that the file's layers are later handed out in ascending order. An entry
    // is made only when there is a polygon to store, so a layer with nothing usable takes up no
    // database layer.
    std::map<int, std::unique_ptr<lPOLYGROUP_CHAIN>> layers;
    auto chain_of = [&](int layer) -> lPOLYGROUP_CHAIN& {
        auto& c = layers[layer];
        if (!c)
            c = std::make_unique<lPOLYGROUP_CHAIN>();
        return *c;
    };
    try {
        // The unit.
        bool units_form = false;
        double unit = 0;
        bool found = false;
        while (r.next()) {
            if (r.starts("UNITS")) {
                double u1 = 0, u2 = 0;
                // Two numbers on the UNITS line select the form the writer produces. Otherwise the
                // size is looked for on a later PHYSUNITS line, and vertices are expected as "X:1;
                // Y:2;".
                if (std::sscanf(r.line.c_str(), "UNITS %lg %lg", &u1, &u2) == 2) {
                    unit = u2;
                    units_form = true;
                    found = true;
                    break;
                }
                while (r.next())
                    if (r.starts("PHYSUNITS")) {
                        if (std::sscanf(r.line.c_str(), "PHYSUNITS %lg", &unit) != 1)
                            throw GDS_ERROR{
                                format_cstring("Invalid line %s", r.position().GetString())};
                        found = true;
                        break;
                    }
                break;
            }
        }
        if (!found)
            throw GDS_ERROR{
                format_cstring("Could not find: %s\nAt %s", "UNITS", r.position().GetString())};
        // The unit is checked before any use: a size that is not a finite positive number, or
        // that makes one file unit more than the whole coordinate range or less than a
        // billionth of a database unit, is refused where it stands.
        const double scale = db_units_per_metre() * unit;
        if (!(unit > 0) || !std::isfinite(unit) || !std::isfinite(scale) || scale > k_limit ||
            scale < 1e-9)
            throw GDS_ERROR{format_cstring("Incorrect units: %g\nAt %s", unit,
                                           r.position().GetString())};

        // Collects points up to ENDEL. Lines that give no pair of numbers are passed over, which
        // is how DATATYPE between LAYER and the first point is ignored.
        auto read_vertices = [&](std::vector<lPOINT>& points) {
            for (;;) {
                if (!r.next())
                    throw GDS_ERROR{"Unexpected end of file"};
                if (r.starts("ENDEL"))
                    return;
                int x = 0, y = 0;
                int got = 0;
                if (units_form) {
                    // The first point shares its line with the XY keyword, so its two letters are
                    // skipped before scanning; a semicolon after the last point does not disturb
                    // the scan.
                    const char* text = r.line.c_str() + (r.starts("XY") ? 2 : 0);
                    got = std::sscanf(text, "%d: %d", &x, &y);
                } else if (!r.starts("XY")) {
                    got = std::sscanf(r.line.c_str(), "X:%d; Y:%d;", &x, &y);
                }
                if (got != 2)
                    continue;
                // The product is formed in double and checked before the cast, as it may exceed
                // int32_t: 2,000,000 at a scale of 1000 gives 2,000,000,000 and is refused.
                const double dx = std::round(x * scale);
                const double dy = std::round(y * scale);
                if (std::fabs(dx) > k_limit || std::fabs(dy) > k_limit)
                    throw GDS_ERROR{format_cstring(
                        "Coordinates %d %d are too large in units of %g meters", x, y, unit)};
                points.push_back(lPOINT(int32_t(dx), int32_t(dy)));
            }
        };
        // Skips forward to the keyword, so calls must follow the order of the records in the file:
        // LAYER, then PATHTYPE, then WIDTH for a path.
        auto keyword_int = [&](const char* keyword, int& value) {
            for (;;) {
                if (!r.next())
                    throw GDS_ERROR{"Unexpected end of file"};
                if (r.starts(keyword)) {
                    const std::string format = std::string(keyword) + " %d";
                    if (std::sscanf(r.line.c_str(), format.c_str(), &value) != 1)
                        throw GDS_ERROR{
                            format_cstring("Invalid line %s", r.position().GetString())};
                    return;
                }
            }
        };

        // Borrowed pointers to the latest clockwise outline and its group, which the chains in the
        // map own. They stay usable because paths are regrouped in a chain of their own and the
        // stored groups are only added to.
        lPOLY* last_outline = nullptr;
        lPOLYGROUP* last_group = nullptr;
        int last_layer = -1;
        while (r.next()) {
            if (r.starts("ENDLIB"))
                break;
            if (r.starts("BOUNDARY") || r.starts("BOX")) {
                int layer = 0;
                keyword_int("LAYER", layer);
                // Taken before the vertices are read, since the warning below should point to the
                // element's LAYER line and not to its end.
                const CString where = r.position();
                std::vector<lPOINT> points;
                read_vertices(points);
                lPOLY_COLLECTOR collector;
                collector.start();
                for (const lPOINT& p : points)
                    collector.add_point(p);
                auto poly = std::make_unique<lPOLY>();
                if (points.size() < 3 || !collector.make_polygon(*poly)) {
                    if (!show_warning_text(1, true, "Empty Polygon\n%s\nContinue?",
                                           where.GetString()))
                        throw USER_CANCEL_EXCEPTION();
                    continue;
                }
                const bool clockwise = poly->area() < 0;
                // A counter-clockwise polygon becomes a hole if its box lies within that of the
                // latest clockwise outline on the same layer. With an outline box from 0 to 100
                // both ways, one from 20 to 40 is a hole and one from 90 to 120 starts its own
                // group. Only the boxes are compared, not the shapes.
                if (!clockwise && group_polygons_ && last_outline && last_layer == layer &&
                    last_outline->box.xmin <= poly->box.xmin &&
                    last_outline->box.ymin <= poly->box.ymin &&
                    last_outline->box.xmax >= poly->box.xmax &&
                    last_outline->box.ymax >= poly->box.ymax) {
                    last_group->add_hole(poly.release());
                    continue;
                }
                lPOLY* raw = poly.release();
                lPOLYGROUP* group = new_poly_group(raw);
                chain_of(layer).push_front(group);
                // Only clockwise polygons can receive holes, so a counter-clockwise one stored on
                // its own leaves the remembered outline in place for the holes that follow.
                if (clockwise) {
                    last_outline = raw;
                    last_group = group;
                    last_layer = layer;
                }
            } else if (r.starts("PATH")) {
                int layer = 0, type = 0, width = 0;
                keyword_int("LAYER", layer);
                keyword_int("PATHTYPE", type);
                if (type < 0 || type > 2)
                    throw GDS_ERROR{
                        format_cstring("Invalid PATHTYPE %d\n%s", type, r.position().GetString())};
                keyword_int("WIDTH", width);
                // The sign of the width is dropped and the half may be fractional: a width of -7
                // at scale 1 gives 3.5. A width that rounds to 0 makes the path disappear without
                // a message.
                const double half = std::fabs(std::round(width * scale)) / 2;
                // The band's edges lie half a width beside its points, which are within the
                // coordinate range: a wider half would put them outside it.
                if (half > k_limit)
                    throw GDS_ERROR{format_cstring("Width %d is too large in units of %g meters\n"
                                                   "At %s",
                                                   width, unit, r.position().GetString())};
                std::vector<lPOINT> points;
                read_vertices(points);
                if (points.size() < 2 || half <= 0)
                    continue;
                lPOLYGROUP_CHAIN bands;
                for (size_t i = 0; i + 1 < points.size(); ++i) {
                    const lPOINT a = points[i], b = points[i + 1];
                    const double l = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
                    // Coinciding points give no direction for a band. A path made only of such
                    // points leaves no bands and is skipped below.
                    if (l == 0)
                        continue;
                    const double angle = std::atan2(double(b.y) - a.y, double(b.x) - a.x);
                    // A band with round ends, its half circles as 16 pieces each.
                    lPOLY_COLLECTOR c;
                    c.start();
                    for (int end = 0; end < 2; ++end) {
                        const lPOINT centre = end == 0 ? b : a;
                        for (int k = 0; k <= 16; ++k) {
                            // Sweeps half a turn around b, then the other half around a; the
                            // straight sides arise between the two arcs. For a = (0,0), b =
                            // (100,0) and half 10, the points run from (100,-10) over (110,0) to
                            // (100,10), then from (0,10) over (-10,0) to (0,-10).
                            const double t = angle - M_PI / 2 + end * M_PI + M_PI * k / 16;
                            c.add_point(int32_t(std::round(centre.x + half * std::cos(t))),
                                        int32_t(std::round(centre.y + half * std::sin(t))));
                        }
                    }
                    auto band = std::make_unique<lPOLY>();
                    if (c.make_polygon(*band))
                        bands.push_front(new_poly_group(band.release()));
                }
                if (!bands.head)
                    continue;
                // Neighbouring bands overlap around the point they share, so the bands of one path
                // are regrouped together before they join the layer's other polygons.
                regroup_chain(bands, true);
                lPOLYGROUP_CHAIN& target = chain_of(layer);
                while (lPOLYGROUP* g = bands.head) {
                    bands.head = g->next;
                    // Each group is unlinked before it is pushed, otherwise it would pull the rest
                    // of the bands along; at the end the local chain is empty and owns nothing.
                    g->next = nullptr;
                    target.push_front(g);
                }
            }
        }
    } catch (const GDS_ERROR& e) {
        show_error("Error:\n%s\nIn %s", e.text.GetString(), path.GetString());
        return false;
    }

    // The database changes from here on; a refusal (too many layers, a declined question)
    // leaves it as it was.
    IMPORT_SCOPE rollback;
    if (!rollback.saved())
        return false;
    int next = first_layer;
    std::vector<std::pair<int, int>> assigned;
    for (auto& [file_layer, chain] : layers) {
        // With file layers 4, 7 and 30 and a first layer of 10, the targets are 10, 11 and 12;
        // with preserved numbers they stay 4, 7 and 30.
        const int layer = preserve_layer_numbers_ ? file_layer : next++;
        // The whole assignment is checked before the first layer is changed; a preserved file
        // layer of 0 is turned down here as well.
        if (layer < 1 || layer > 255) {
            show_error("Error:\nThere are too many layers");
            return false;
        }
        assigned.push_back({file_layer, layer});
    }
    bool asked = false;
    for (const auto& [file_layer, layer] : assigned) {
        // Asked once per import, for the first target that holds data; a Yes covers the later ones
        // too.
        if (!asked && layer_has_data(layer)) {
            asked = true;
            if (!show_warning_text(1, true,
                                   "Layer %d already contains data.\nDo you want to add to this "
                                   "layer?",
                                   layer))
                throw USER_CANCEL_EXCEPTION();
        }
        LYDESC& d = LAYER_DESCRIPTORS[layer];
        d.set_name(path.GetString());
        set_layer_type(layer, k_lt_oth);
        d.state |= LAYER_VISIBLE;
        lPOLYGROUP_CHAIN& chain = *layers[file_layer];
        if (!chain.head)
            continue;
        // The region has to exist before the polygons are added, as they become its items.
        EL_PLACE{0, layer, -1}.add_region(KIND_POLYGON, k_no_dcode_slot);
        add_polygon_chain_items(chain.head);
        // The polygons have been passed on to the region's items, so the chain must not keep hold
        // of them.
        chain.head = nullptr;
        delete_current_region();
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    // Has to come after the last layer is stored: leaving earlier, by return or exception, means
    // the import is not kept.
    rollback.keep_if(true);
    show_status("Imported %s", path.GetString());
    return true;
}

bool import_gds_txt_file(const CString& file, int layer, bool group_polygons,
                         bool keep_layer_numbers) {
    // A first layer below 1 is raised to 1, the lowest layer an import accepts.
    return GDS_TXT_READER(group_polygons, keep_layer_numbers).import_file(file, std::max(1, layer));
}

bool import_gds_txt_file(const CString& file, int layer) {
    return import_gds_txt_file(file, layer, g_app_settings.get(settings_field::gds_group_polygons),
                               g_app_settings.get(settings_field::gds_preserve_layer_numbers));
}

bool export_gds_txt_layers(const char* layers, const char* file) {
    LAYER_CHOOSER_BASE set;
    init_from_text(set, layers);
    // A text that names no layer is refused before the output file is opened, so an existing file
    // is not replaced by an empty one.
    if (set.count() == 0) {
        show_error("ExportGDS_TXT: \"%s\" is no list of layers", layers);
        return false;
    }
    return GDS_TXT_WRITER().export_layers(file, set);
}
