/*
 * Reads a DXF drawing through dxflib's callbacks and commits it to the layer database. DXF_READER
 * sees each raw group first, for widths and hatch outlines, then the parsed entity, and turns it
 * into DXF_EL records of the current block. Named blocks are kept in a registry; the nameless
 * top-level block is emitted when another block starts or at finish(), expanding its INSERTs
 * through composed MATRIX maps. Errors and refused questions travel as exceptions, so
 * import_dxf_with wraps the read in an IMPORT_SCOPE and keeps the result only after finish() has
 * returned.
 */
#include "importers/DXF_IMPORT.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_text.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/import_take_back.h"
#include "database/sr_blocks.h"
#include "database/text_geometry.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/dxf_groups.h"
#include "importers/dxf_spline.h"
#include "platform/input_files.h"
#include "polyops/group_polygons.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <vector>

namespace {

// Radians in one degree: multiply to get radians, divide to get degrees.
constexpr double k_deg = 0.017453292519943295;
constexpr double k_coordinate_limit = 1'000'000'000.0;
// Lies just inside k_coordinate_limit, so a clamped coordinate still passes in_range when it is
// committed unmoved.
constexpr int32_t k_clamped = 999'999'990;
constexpr int k_spline_steps = 7;

// An empty box, its maximum below its minimum, counts as 0 wide. The subtraction is done in double
// because the span of two int32 values can exceed int32.
double box_width(const lRECT& box) {
    return box.xmax >= box.xmin ? double(box.xmax) - box.xmin : 0.0;
}
double box_height(const lRECT& box) {
    return box.ymax >= box.ymin ? double(box.ymax) - box.ymin : 0.0;
}

// A 2-D affine map in database units: (x, y) -> (a x + b y + tx, c x + d y + ty).
struct MATRIX {
    double a = 1, b = 0, tx = 0, c = 0, d = 1, ty = 0;
    dPOINT apply(const dPOINT& p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // This map applied after `first`.
    MATRIX after(const MATRIX& first) const {
        // Multiplies the two maps so that m.apply(p) equals apply(first.apply(p)). Order matters:
        // a shift by (10, 0) followed by a quarter turn sends the origin to (0, 10), while the
        // turn followed by the shift sends it to (10, 0).
        MATRIX m;
        m.a = a * first.a + b * first.c;
        m.b = a * first.b + b * first.d;
        m.c = c * first.a + d * first.c;
        m.d = c * first.b + d * first.d;
        m.tx = a * first.tx + b * first.ty + tx;
        m.ty = c * first.tx + d * first.ty + ty;
        return m;
    }
    // True when the determinant a * d - b * c is negative; a map that flattens everything to a
    // line, determinant 0, counts as not mirrored.
    bool mirrored() const { return b * c > a * d; }
    // The square root of the area factor: 2 for a map that doubles both axes, and 4 for one that
    // stretches them by 2 and 8. It scales trace widths and text heights.
    double scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
    double rotation_degrees() const {
        // The angle of the image of the x axis, seen without the mirror.
        return std::atan2(c, a) / k_deg;
    }
    static MATRIX translation(double x, double y) {
        MATRIX m;
        m.tx = x;
        m.ty = y;
        return m;
    }
};

// One element record of a block, in database units of the block's own coordinates.
struct DXF_EL {
    // Which of the fields below are used depends on kind; the points and sizes are already scaled
    // and rounded, while the layer may still be replaced when the block is placed.
    int kind = KIND_PAD;
    int layer = -1;                         // index in the DXF layer table
    int32_t size = 0;                       // aperture diameter; 0 the fill D code
    std::vector<dPOINT> points;             // pad 1, trace 2, arc: centre, start, end
    bool ccw = false;                       // arcs
    std::vector<std::vector<dPOINT>> rings; // polygons: outlines and holes, grouped on commit
    // Texts.
    std::string text;
    int32_t height = 0;
    // 0 leaves the font its own proportions; otherwise style_block turns width over height into
    // the font scale.
    int32_t width = 0;
    // In degrees, unlike the radians the parser gives for texts.
    double angle = 0;
    bool mirror = false;
};

// One placement of a named block, kept as the file gives it: points and spacings in drawing units,
// the angle in degrees. emit_block converts them, since the block may be unknown until the whole
// file has been read.
struct DXF_INSERT {
    std::string block;
    double ipx = 0, ipy = 0, sx = 1, sy = 1, angle = 0;
    int cols = 1, rows = 1;
    double col_spacing = 0, row_spacing = 0;
    int layer = -1;
    int line = 0; // the file line of the INSERT, for messages
};

// An empty name marks the top-level block, which is emitted directly; a named one only reaches the
// database through the INSERTs that refer to it. A layer of -1 means none was given.
struct DXF_BLOCK {
    std::string name;
    int layer = -1;
    std::vector<DXF_EL> elements;
    std::vector<DXF_INSERT> inserts;
    dPOINT base;
};

// Widths of one polyline taken from its raw groups. A width of -1 means no group 40 or 41 was
// seen, and then constant_width applies; an explicit 0 is a width in its own right.
struct POLY_PARAMS {
    int32_t width = -1;
    int32_t constant_width = 0;
};

// A polyline corner in drawing units. The bulge belongs to the segment that starts here. Equality
// is exact and includes the bulge; flush_polyline uses it to spot a repeated closing vertex.
struct VERTEX {
    double x, y, bulge;
    bool operator==(const VERTEX&) const = default;
};

// One DXF layer. A colour of -1 means the file gave none that can be used; named turns true once
// enter_layer has passed name and colour on to the database layer.
struct LAYER_ENTRY {
    std::string name;
    int colour = -1;
    bool named = false;
};

// The centre and radius of the arc from a to b with a bulge (the tangent of a quarter of its
// included angle; positive counter-clockwise). False for coincident ends.
bool bulge_centre(const dPOINT& a, const dPOINT& b, double bulge, dPOINT& centre, double& radius) {
    // With ends (0, 0) and (2, 0) and bulge 0.4142 the included angle is 90 degrees, the radius
    // 1.414 and h 1, so the centre is (1, 1). A bulge above 1 makes the cosine negative and moves
    // the centre across the chord. The bulge must not be 0, which would divide by zero; callers
    // test for more than 0.001 first.
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (chord == 0)
        return false;
    const double theta = 4 * std::atan(bulge);
    radius = chord / (2 * std::sin(std::fabs(theta) / 2));
    // The centre lies left of the chord for a positive bulge, at this signed distance from the
    // chord's middle.
    const double h = radius * std::cos(theta / 2) * (bulge > 0 ? 1 : -1);
    centre = {(a.x + b.x) / 2 - (b.y - a.y) / chord * h, (a.y + b.y) / 2 + (b.x - a.x) / chord * h};
    return true;
}

// Colours 0 to 10 go through the table, so 1 gives 12; 255 and above give 13. The rest, including
// the -1 of a layer without a colour, give 0, on which enter_layer leaves the colour alone.
int colour_index_of(int dxf_colour) {
    static const int k_map[] = {7, 12, 14, 10, 11, 9, 13, 14, 7, 8, 5};
    if (dxf_colour >= 0 && dxf_colour <= 10)
        return k_map[dxf_colour];
    if (dxf_colour >= 255)
        return 13;
    return 0; // unchanged
}

// Works as a state machine driven by the parser: raw groups set up what the next callbacks
// consume, and endEntity clears what belongs to one entity. current_ points to a block from
// construction until finish(), and the callbacks rely on that.
class DXF_READER : public DL_CreationAdapter {
public:
    // The occupied layers are noted before anything is written, so that data this import adds does
    // not itself raise the question about layers already in use.
    DXF_READER(const CString& path, int first_layer, const DXF_IMPORT_OPTIONS& options)
        : path_(path), base_layer_(first_layer), options_(options), scale_(options.scale),
          unit_name_(options.unit_name), sketch_(options.sketch_polylines) {
        for (int l = 1; l <= 255; ++l)
            if (layer_has_data(l))
                layers_with_data_.insert(l);
        current_ = std::make_unique<DXF_BLOCK>();
    }

    // Reports the line of the group value read last, for faults found while reading; fail_at takes
    // a line remembered earlier, such as that of an INSERT expanded later.
    [[noreturn]] void fail(const CString& message) const { fail_at(line_, message); }
    [[noreturn]] void fail_at(int line, const CString& message) const {
        throw KRV_EXCEPTION(format_cstring("Error in %s line #%d\n%s", path_.GetString(), line,
                                           message.GetString()));
    }

    // The end of the file: the top-level block is committed.
    void finish() {
        // A polyline may still be waiting for its end, so it is flushed into the block before the
        // block is emitted. A named block still open here is dropped, as no top-level content can
        // follow that would place it.
        flush_polyline();
        if (current_ && current_->name.empty())
            emit_top(*current_);
        current_.reset();
    }

    const std::string& warnings() const { return warnings_; }

    // Group codes before the parser acts on them.
    void processCodeValuePair(unsigned int code, const std::string& value) override {
        // Each group is two lines: the line of its value.
        line_ += 2;
        switch (code) {
        case 0:
            // Stops vertex gathering at the entity border, but hatch_paths_ stays: the addHatch of
            // the ending entity has yet to read it.
            hatch_path_ = false;
            hatch_expect_y_ = false;
            ending_type_ = entity_type_;
            entity_type_ = value;
            // Each entity that will call begin_polyline gets one width entry here. When a polyline
            // ends because another begins, the newer entry is already at the back while the older
            // entity takes its own from the front. The types listed must match those that lead to
            // begin_polyline, or the widths shift to the wrong polylines.
            if (in_sections_ && (value == "POLYLINE" || value == "LWPOLYLINE" || value == "LEADER"))
                queue_.push_back({});
            break;
        case 2:
            if (value == "BLOCKS" || value == "ENTITIES") {
                // The open polyline belongs to the block that is ending, so it is flushed before a
                // new nameless block is opened.
                flush_polyline();
                start_block(std::string(), dPOINT{});
                in_sections_ = true;
                entity_type_.clear();
            }
            break;
        case 39:
            // Held for the next entity to use as its trace width through take_thickness.
            thickness_ = to_db_length(parse(value));
            break;
        case 40:
        case 41:
            if (!in_sections_ || queue_.empty())
                break;
            if (entity_type_ == "POLYLINE" || entity_type_ == "VERTEX" ||
                entity_type_ == "LWPOLYLINE") {
                const int32_t w = to_db_length(parse(value));
                // The first value is taken even when it is 0, and later zeros do not erase a
                // width: the sequence 0, 100, 0 leaves 100.
                if (w != 0 || queue_.back().width < 0)
                    queue_.back().width = w;
            }
            break;
        case 43:
            // Kept apart from groups 40 and 41, because it counts only when neither of them
            // appeared.
            if (!queue_.empty() && (entity_type_ == "LWPOLYLINE" || entity_type_ == "POLYLINE"))
                queue_.back().constant_width = to_db_length(parse(value));
            break;
        case 92:
        case 93:
        case 10:
        case 20:
        case 42:
            if (entity_type_ == "HATCH")
                hatch_code(code, value);
            break;
        case 62:
            // The raw colour is held until addLayer is called for the same layer.
            if (entity_type_ == "LAYER")
                layer_colour_ = std::atoi(value.c_str());
            break;
        default:
            break;
        }
    }

    void addLayer(const DL_LayerData& data) override {
        // A negative colour, by which DXF marks a layer as switched off, is not taken. The held
        // value is cleared either way, so it cannot leak into the next layer.
        const int index = layer_index(data.name);
        if (layer_colour_ > 0)
            table_[index].colour = layer_colour_;
        layer_colour_ = 0;
    }

    void setVariableInt(const std::string& key, int value, int) override { set_int(key, value); }
    // Whole-number settings that arrive as reals take the same path as the integer ones; the text
    // size is the real value kept, in drawing units.
    void setVariableDouble(const std::string& key, double value, int) override {
        if (key == "$TEXTSIZE")
            text_size_ = value;
        else if (key == "$INSUNITS" || key == "$ENDCAPS" || key == "$SKPOLY")
            set_int(key, int(value));
    }

    void addBlock(const DL_BlockData& data) override {
        // The flush must come first, because start_block replaces current_ and the waiting
        // polyline would otherwise land in the new block.
        flush_polyline();
        start_block(data.name, to_db_point(data.bpx, data.bpy));
        const std::string layer = attributes.getLayer();
        current_->layer = layer.empty() ? -1 : layer_index(layer);
    }

    void addInsert(const DL_InsertData& data) override {
        DXF_INSERT insert;
        insert.block = data.name;
        insert.ipx = data.ipx;
        insert.ipy = data.ipy;
        insert.sx = data.sx;
        insert.sy = data.sy;
        insert.angle = data.angle;
        // A count of 0 or less becomes 1, so that each INSERT places the block at least once and
        // the products of the counts stay positive.
        insert.cols = std::max(1, data.cols);
        insert.rows = std::max(1, data.rows);
        insert.col_spacing = data.colSp;
        insert.row_spacing = data.rowSp;
        const std::string layer = attributes.getLayer();
        insert.layer = layer.empty() ? -1 : layer_index(layer);
        insert.line = line_;
        current_->inserts.push_back(std::move(insert));
    }

    void addPoint(const DL_PointData& data) override {
        add_pad(to_db_point(data.x, data.y), current_layer(), take_thickness());
    }

    void addLine(const DL_LineData& data) override {
        const dPOINT p2 = to_db_point(data.x2, data.y2);
        const dPOINT p1 = to_db_point(data.x1, data.y1);
        add_straight(p1, p2, current_layer(), take_thickness());
    }

    void addArc(const DL_ArcData& data) override {
        // Equal angles draw nothing here; a full circle arrives through addCircle.
        if (data.angle1 == data.angle2)
            return;
        add_arc(make_arc(data.cx, data.cy, data.radius, data.angle1 * k_deg, data.angle2 * k_deg),
                current_layer(), take_thickness());
    }

    void addCircle(const DL_CircleData& data) override {
        // Taken before the radius test, so that a skipped circle still uses up its thickness.
        const int32_t size = take_thickness();
        const double r = to_db_dimension(data.radius);
        if (r <= 0)
            return;
        const dPOINT c = to_db_point(data.cx, data.cy);
        DXF_EL el;
        el.kind = KIND_ARC;
        el.layer = current_layer();
        el.size = size;
        // Start and end on the same point stand for a full turn; the point lies one radius to the
        // right of the centre.
        el.points = {c, {c.x + r, c.y}, {c.x + r, c.y}};
        el.ccw = true;
        add(std::move(el));
    }

    // An ellipse of ratio 1 is a circular arc; any other is cut into short straight pieces
    // along its true outline (72 per turn).
    void addEllipse(const DL_EllipseData& data) override {
        const int32_t size = take_thickness();
        const int layer = current_layer();
        const double major = std::hypot(data.mx, data.my);
        if (major <= 0 || !(data.ratio > 0))
            return;
        double t1 = data.angle1;
        double t2 = data.angle2;
        // The end parameter is lifted past the start, so equal parameters give a full turn and a
        // range from 350 to 10 degrees becomes 350 to 370.
        while (t2 <= t1)
            t2 += 2 * M_PI;
        const double rotation = std::atan2(data.my, data.mx);
        if (std::fabs(data.ratio - 1.0) < 1e-9) {
            // At ratio 1 the parameter is the angle measured from the major axis, so adding the
            // axis's own direction gives ordinary arc angles.
            add_arc(make_arc(data.cx, data.cy, major, t1 + rotation, t2 + rotation), layer, size);
            return;
        }
        const double minor = major * data.ratio;
        // Half a turn is cut into about 36 pieces; a very short arc still gets 4.
        const int pieces = std::max(4, int(std::ceil((t2 - t1) / (2 * M_PI) * 72)));
        const double cr = std::cos(rotation);
        const double sr = std::sin(rotation);
        auto at = [&](double t) {
            const double u = major * std::cos(t);
            const double v = minor * std::sin(t);
            return to_db_point(data.cx + u * cr - v * sr, data.cy + u * sr + v * cr);
        };
        dPOINT previous = at(t1);
        for (int i = 1; i <= pieces; ++i) {
            const dPOINT p = at(t1 + (t2 - t1) * i / pieces);
            add_straight(previous, p, layer, size);
            previous = p;
        }
    }

    void addPolyline(const DL_PolylineData& data) override {
        // Bit 1 of the flags means closed. This only opens the polyline: the vertices follow
        // through addVertex, and flush_polyline makes the elements.
        begin_polyline((data.flags & 1) != 0);
    }

    void addVertex(const DL_VertexData& data) override {
        vertices_.push_back({data.x, data.y, data.bulge});
    }

    void endSequence() override { flush_polyline(); }

    // A leader is drawn as an open polyline without bulges; its width entry was queued at its
    // group 0 like that of any polyline.
    void addLeader(const DL_LeaderData&) override { begin_polyline(false); }
    void addLeaderVertex(const DL_LeaderVertexData& data) override {
        vertices_.push_back({data.x, data.y, 0});
    }

    void addTrace(const DL_TraceData& data) override {
        const int32_t t = int32_t(to_db_dimension(data.thickness));
        const int layer = current_layer();
        // Draws the four sides of the outline as separate traces, the last one back to corner 0,
        // rather than filling the shape.
        for (int k = 0; k < 4; ++k) {
            const int n = (k + 1) % 4;
            add_straight(to_db_point(data.x[k], data.y[k]), to_db_point(data.x[n], data.y[n]),
                         layer, t);
        }
    }

    void addSolid(const DL_SolidData& data) override {
        std::vector<dPOINT> points;
        // DXF lists the corners of a solid in zigzag order, which would give a bow tie if joined
        // as they come; the hull puts them in order around the shape. A triangle repeats its last
        // corner, and the hull drops that too. An extrusion pointing down (-1) mirrors x.
        for (int k = 0; k < 4; ++k)
            points.push_back(to_db_point(data.x[k] * extrusion_z(), data.y[k]));
        add_polygon({convex_hull(points)});
    }

    void add3dFace(const DL_3dFaceData& data) override {
        std::vector<dPOINT> ring;
        for (int k = 0; k < 4; ++k) {
            const dPOINT p = to_db_point(data.x[k], data.y[k]);
            // Corners equal to the one before are left out, so a triangular face, whose fourth
            // corner repeats the third, gives a ring of three points.
            if (ring.empty() || ring.back().x != p.x || ring.back().y != p.y)
                ring.push_back(p);
        }
        add_polygon({ring});
    }

    // The parser reports a hatch's edge paths; its polyline paths were gathered from the raw
    // groups before.
    void addHatch(const DL_HatchData&) override {
        // Starts the hatch afresh: rings from the gathered polyline paths are made at once, and
        // those from edge paths are added by the loop and edge callbacks that follow. endEntity
        // then turns all of them into one polygon, so outlines and holes stay together.
        hatch_rings_.clear();
        edge_points_.clear();
        for (const std::vector<VERTEX>& path : hatch_paths_) {
            for (size_t i = 0; i < path.size(); ++i) {
                const VERTEX& a = path[i];
                // The index wraps around, so the last vertex is joined to the first and its bulge
                // bends the closing edge.
                const VERTEX& b = path[(i + 1) % path.size()];
                if (std::fabs(a.bulge) > 0.001) {
                    dPOINT c;
                    double r = 0;
                    // The centre is found in drawing units, because arc_points does the scaling
                    // itself. An edge with coincident ends has no centre and is skipped.
                    if (!bulge_centre({a.x, a.y}, {b.x, b.y}, a.bulge, c, r))
                        continue;
                    arc_points(c.x, c.y, r, std::atan2(a.y - c.y, a.x - c.x),
                               std::atan2(b.y - c.y, b.x - c.x), a.bulge > 0);
                } else {
                    edge_line(to_db_point(a.x, a.y), to_db_point(b.x, b.y));
                }
            }
            flush_hatch_edges();
        }
        hatch_paths_.clear();
    }
    // Closes the ring of the loop before this one; at the first loop there is nothing to flush.
    void addHatchLoop(const DL_HatchLoopData&) override { flush_hatch_edges(); }

    void addHatchEdge(const DL_HatchEdgeData& e) override {
        if (!e.defined)
            return;
        switch (e.type) {
        case 1:
            edge_line(to_db_point(e.x1, e.y1), to_db_point(e.x2, e.y2));
            break;
        case 2: {
            // Angles in radians; a clockwise edge runs from -angle1 to -angle2.
            const double a1 = e.ccw ? e.angle1 : -e.angle1;
            const double a2 = e.ccw ? e.angle2 : -e.angle2;
            arc_points(e.cx, e.cy, e.radius, a1, a2, e.ccw);
            break;
        }
        case 4: {
            std::vector<SPLINE_POINT> control;
            // Control points with fewer than two coordinates are passed over.
            for (const std::vector<double>& p : e.controlPoints)
                if (p.size() >= 2)
                    control.push_back({p[0], p[1]});
            SplineTessellate(SplinePrepare(control), k_spline_steps,
                             [&](const SPLINE_POINT& a, const SPLINE_POINT& b) {
                                 edge_line(to_db_point(a.x, a.y), to_db_point(b.x, b.y));
                             });
            break;
        }
        case 3: {
            // An elliptic arc edge along its true outline (parameters in radians).
            const double major = std::hypot(e.mx, e.my);
            if (major <= 0 || !(e.ratio > 0))
                break;
            const double rotation = std::atan2(e.my, e.mx);
            double t1 = e.ccw ? e.angle1 : -e.angle1;
            double t2 = e.ccw ? e.angle2 : -e.angle2;
            // The sweep is measured in the direction of travel and made positive, so one loop
            // serves both directions. At 5 degrees a piece, 92 degrees give 19 pieces.
            double sweep = e.ccw ? t2 - t1 : t1 - t2;
            while (sweep <= 0)
                sweep += 2 * M_PI;
            const int n = std::max(4, int(std::ceil(sweep / (5 * k_deg))));
            auto at = [&](double t) {
                const double u = major * std::cos(t);
                const double v = major * e.ratio * std::sin(t);
                return to_db_point(e.cx + u * std::cos(rotation) - v * std::sin(rotation),
                                   e.cy + u * std::sin(rotation) + v * std::cos(rotation));
            };
            dPOINT previous = at(t1);
            for (int i = 1; i <= n; ++i) {
                const dPOINT p = at(t1 + (e.ccw ? 1 : -1) * sweep * i / n);
                edge_line(previous, p);
                previous = p;
            }
            break;
        }
        default:
            // The search in the collected text lets just the first unsupported edge type of the
            // import be reported; import_dxf_with shows the text at the end.
            if (warnings_.find("Hatch edge type") == std::string::npos)
                warnings_ += format_cstring("Hatch edge type %d is not supported\n", e.type).str();
            break;
        }
    }

    void addSpline(const DL_SplineData&) override {
        // A refusal cancels the whole import by exception instead of leaving out the one spline.
        // The degree and knots are not used: the curve is made from the control points that
        // follow, once endEntity sees them.
        if (!ask_warning(73, 1))
            throw USER_CANCEL_EXCEPTION();
        control_.clear();
    }
    void addControlPoint(const DL_ControlPointData& data) override {
        control_.push_back({data.x, data.y});
    }

    void addImage(const DL_ImageData&) override {
        if (!ask_warning(74, 1))
            throw USER_CANCEL_EXCEPTION();
    }

    void addText(const DL_TextData& data) override {
        if (data.text.empty())
            return;
        DXF_EL el;
        el.kind = KIND_TEXT;
        // A missing height is left at 0 here; add_text puts the drawing's text size in its place.
        el.height = data.height > 0 ? to_db_dimension(data.height) : 0;
        el.text = crlf(dxf_clean_text(data.text));
        // With height 100 and a factor of 0.8 the width is 80. A factor of 1 leaves it at 0, so
        // the font keeps its proportions.
        if (data.xScaleFactor != 1.0 && data.xScaleFactor > 0)
            el.width = int32_t(std::round(el.height * data.xScaleFactor));
        if (data.textGenerationFlags & 2)
            el.mirror = true;
        if (data.textGenerationFlags & 4) {
            el.angle = 180;
            el.mirror = true;
        }
        el.angle += data.angle / k_deg;
        el.points = {to_db_point(data.ipx, data.ipy)};
        // Justified text is placed by its alignment point instead of its insertion point, shifted
        // back by the measured size: text 300 wide moves by -150 when centred and by -300 when
        // right-justified.
        if (data.hJustification != 0 || data.vJustification != 0) {
            const lRECT box = text_extent(el);
            const double w = box_width(box);
            const double h = box_height(box);
            double dx = 0;
            if (data.hJustification == 1 || data.hJustification == 4)
                dx = -std::trunc(w / 2);
            else if (data.hJustification == 2)
                dx = -w;
            double dy = 0;
            if (data.vJustification == 2)
                dy = -std::trunc(h / 2);
            else if (data.vJustification == 3)
                dy = -h;
            // Mirrored text runs the other way from its origin, so the sideways shift changes
            // sign.
            if (el.mirror)
                dx = -dx;
            const dPOINT a = to_db_point(data.apx, data.apy);
            el.points = {{a.x + dx, a.y + dy}};
        }
        add_text(std::move(el));
    }

    // Long texts arrive in pieces that are joined here; addMText brings the last piece and uses
    // the whole.
    void addMTextChunk(const std::string& text) override { mtext_ += text; }

    void addMText(const DL_MTextData& data) override {
        if (!(data.height > 0))
            return;
        mtext_ += data.text;
        if (mtext_.empty())
            return;
        DXF_EL el;
        el.kind = KIND_TEXT;
        el.points = {to_db_point(data.ipx, data.ipy)};
        el.height = to_db_dimension(0.8 * data.height);
        el.angle = data.angle / k_deg;
        // Cleaning waits until the pieces are joined, since a formatting code may be split between
        // two of them. The buffer is emptied at once so that the next text starts clean.
        const std::string text = dxf_clean_text(mtext_);
        mtext_.clear();
        if (el.height <= 0 || text.empty())
            return;
        // wrap breaks lines with bare newlines and looks for them in its input, so the change to
        // carriage return and newline has to come after it.
        el.text = data.width > 0 ? wrap(text, to_db_dimension(data.width), el) : text;
        el.text = crlf(el.text);
        const lRECT box = text_extent(el);
        const double w = box_width(box);
        const double h = box_height(box);
        double dx = 0;
        // Attachment points count 1 to 9 in rows of three from the top left. The text origin is
        // one character height below the top, hence the start at -height. For point 5 with height
        // 80 and a box of 400 by 200, dx is -200 and dy is -80 + 100 = 20.
        double dy = -el.height;
        const int at = data.attachmentPoint;
        if (at == 2 || at == 5 || at == 8)
            dx = -std::trunc(w / 2);
        else if (at == 3 || at == 6 || at == 9)
            dx = -w;
        if (at >= 4 && at <= 6)
            dy += std::trunc(h / 2);
        else if (at >= 7 && at <= 9)
            dy += h;
        el.points[0].x += dx;
        el.points[0].y += dy;
        add_text(std::move(el));
    }

    // Builds what could not be made until the entity was complete: the spline from its control
    // points, the hatch from its rings, the polyline from its vertices. The attributes are still
    // those of the ending entity, so current_layer() gives the right layer.
    void endEntity() override {
        if (!control_.empty()) {
            const int layer = current_layer();
            int32_t size = take_thickness();
            std::vector<SPLINE_POINT> points = SplinePrepare(control_);
            SplineTessellate(
                points, k_spline_steps, [&](const SPLINE_POINT& a, const SPLINE_POINT& b) {
                    const dPOINT p = to_db_point(a.x, a.y);
                    const dPOINT q = to_db_point(b.x, b.y);
                    // Pieces whose ends fall on the same database point are skipped.
                    if (std::round(p.x) != std::round(q.x) || std::round(p.y) != std::round(q.y)) {
                        add_straight(p, q, layer, size);
                        size = 0;
                    }
                });
            control_.clear();
        }
        // Closes the last loop, which no later addHatchLoop would do.
        flush_hatch_edges();
        if (!hatch_rings_.empty()) {
            add_polygon(std::move(hatch_rings_));
            // A moved-from vector has no promised content, so it is cleared to keep these rings
            // out of the next entity.
            hatch_rings_.clear();
        }
        // Thickness that nothing took must not pass to the next entity.
        thickness_ = 0;
        // A POLYLINE collects its VERTEX entities until SEQEND.
        if (ending_type_ != "POLYLINE" && ending_type_ != "VERTEX")
            flush_polyline();
    }

    // Linear dimensions: the measurement text and its dimension and extension lines.
    void addDimLinear(const DL_DimensionData& data, const DL_DimLinearData& edata) override {
        DXF_EL el;
        el.kind = KIND_TEXT;
        el.height = text_size_ > 0 ? to_db_dimension(text_size_) : 0;
        el.text = dxf_clean_text(data.text);
        // Without a digit there is no written measurement, for instance when DXF leaves the text
        // to be filled in by the reading program; the dimension is then left out together with its
        // lines.
        if (el.text.empty() || el.text.find_first_of("0123456789") == std::string::npos ||
            el.height <= 0)
            return;
        const dPOINT m = to_db_point(data.mpx, data.mpy);
        el.angle = data.angle / k_deg;
        el.points = {m};
        const lRECT box = text_extent(el);
        const double w = box_width(box);
        const double h = box_height(box);
        // Centres the text on the given middle point. The origin is a baseline, so the height is
        // taken off after moving up by half the box.
        el.points = {{m.x - std::trunc(w / 2), m.y + std::trunc(h / 2) - el.height}};
        const int layer = current_layer();
        add_text(std::move(el));
        dPOINT p1 = to_db_point(edata.dpx1, edata.dpy1);
        dPOINT p2 = to_db_point(edata.dpx2, edata.dpy2);
        if (p1.x == p2.x && p1.y == p2.y)
            return;
        const double a = el.height; // the character size of the stroke font at this height
        const bool along_x = edata.angle == 0 || edata.angle == 180;
        // u runs along the dimension line and v across it; pt turns such a pair back into x and y,
        // so one piece of code draws both orientations.
        auto u = [&](const dPOINT& p) { return along_x ? p.x : p.y; };
        auto v = [&](const dPOINT& p) { return along_x ? p.y : p.x; };
        auto pt = [&](double uu, double vv) { return along_x ? dPOINT{uu, vv} : dPOINT{vv, uu}; };
        // Afterwards p1 is the end with the smaller u, which the three cases below count on.
        if (u(p2) < u(p1))
            std::swap(p1, p2);
        const double mv = v(m);
        const double mu = u(m);
        auto line = [&](double from, double to) {
            add_straight(pt(from, mv), pt(to, mv), layer, 0);
        };
        // Text between the ends leaves a gap of 2a on either side of its middle: with ends at 0
        // and 1000, the middle at 500 and a = 50, the lines run from 0 to 400 and from 1000 to
        // 600. With the text outside, one line runs from the nearer end towards it and a stub of
        // 2a points outwards at the other end.
        if (u(p1) < mu && mu < u(p2)) {
            line(u(p1), mu - 2 * a);
            line(u(p2), mu + 2 * a);
        } else if (mu >= u(p2)) {
            line(u(p2), mu - 2 * a);
            line(u(p1), u(p1) - 2 * a);
        } else {
            line(u(p1), mu + 2 * a);
            line(u(p2), u(p2) + 2 * a);
        }
        for (const dPOINT& p : {p2, p1}) {
            // The extension lines go from the measured point to one character size past the
            // dimension line: from 0 to 350 when the line is at 300 and a is 50.
            const double to = v(p) < mv ? mv + a : mv - a;
            add_straight(p, pt(u(p), to), layer, 0);
        }
    }

    // ---- conversions --------------------------------------------------------------------

    double to_db_value(double v) const {
        // The result is a whole number held in a double, so exact comparisons between converted
        // points work. A coordinate out of range is put to the user, and after a yes it is clamped
        // to the nearer end of the range instead of stopping the import.
        const double r = std::round(v * scale_);
        if (r < -k_coordinate_limit || r > k_coordinate_limit) {
            if (!ask_warning(79, 1, v, unit_name_.GetString()))
                throw USER_CANCEL_EXCEPTION();
            return v < 0 ? -k_clamped : k_clamped;
        }
        return r;
    }
    dPOINT to_db_point(double x, double y) const {
        const double dy = to_db_value(y);
        return {to_db_value(x), dy};
    }
    int32_t to_db_length(double v) const { return int32_t(to_db_value(v)); }
    int32_t to_db_dimension(double v) const {
        // Stricter than to_db_value, since a clamped size would make no sense: too large a value
        // fails the import. Zero, negative and NaN values give 0. The limit of one thousand
        // million lies below the int32 maximum, so the cast fits.
        if (!(v > 0))
            return 0;
        const double r = std::round(v * scale_);
        if (r > k_coordinate_limit)
            fail(format_cstring("Dimension %g is too large (in %s units)", v,
                                unit_name_.GetString()));
        return int32_t(r);
    }

private:
    // Locale-proof, as the parser reads its numbers.
    double parse(const std::string& text) const {
        const double v = dxf_real(text);
        // Infinite and NaN values become 0, because they could not be rounded to a coordinate.
        return std::isfinite(v) ? v : 0.0;
    }

    // Values outside the known range leave the setting as it was. $SKPOLY can switch sketching on
    // but not off, so an option already set holds.
    void set_int(const std::string& key, int value) {
        if (key == "$ENDCAPS") {
            if (value >= 0 && value <= 3)
                end_caps_ = value;
        } else if (key == "$SKPOLY") {
            if (value == 1)
                sketch_ = true;
        } else if (key == "$INSUNITS" && !options_.override_units) {
            // unit is an index for db_units_per and factor a multiple of it: feet are 12 of unit
            // 0, metres 100 of unit 2.
            struct UNIT {
                int code, unit;
                double factor;
                const char* name;
            };
            static const UNIT k_units[] = {
                {1, 0, 1, "inch"},
                {2, 0, 12, "feet"},
                {4, 3, 1, "mm"},
                {5, 2, 1, "cm"},
                {6, 2, 100, "m"},
                {7, 2, 100000, "km"},
                {8, 1, 0.001, "microinch"},
                {9, 1, 1, "mil"},
                {13, 3, 0.001, "microns"},
                {14, 2, 10, "dm"},
            };
            for (const UNIT& u : k_units)
                if (u.code == value) {
                    // Applies to values converted from here on; records made earlier keep the
                    // scale they were built with.
                    scale_ = db_units_per(u.unit) * u.factor;
                    unit_name_ = u.name;
                }
        }
    }

    double extrusion_z() const {
        // Without a usable extrusion the direction is taken as up, which leaves x unchanged.
        return extrusion && extrusion->getDirection() ? extrusion->getDirection()[2] : 1.0;
    }

    // Finds the layer or appends it. Entries are not removed or moved, so an index stays valid for
    // the records and maps that hold it.
    int layer_index(const std::string& name) {
        for (size_t i = 0; i < table_.size(); ++i)
            if (table_[i].name == name)
                return int(i);
        table_.push_back({name, -1, false});
        return int(table_.size() - 1);
    }
    int current_layer() {
        std::string name = attributes.getLayer();
        if (name.empty())
            name = "Unnamed";
        return layer_index(name);
    }

    // Hands the thickness out once and clears it, so that a second element of the same entity gets
    // 0. Negative values count as 0.
    int32_t take_thickness() {
        const int32_t t = std::max<int32_t>(0, thickness_);
        thickness_ = 0;
        return t;
    }

    static std::string crlf(const std::string& text) {
        std::string out;
        for (char ch : text) {
            if (ch == '\n')
                out += "\r\n";
            else
                out += ch;
        }
        return out;
    }

    // ---- records ------------------------------------------------------------------------

    void add(DXF_EL&& el) {
        // Counts the records stored from the file, not the copies made by INSERTs; expanded_count
        // guards those before any block is expanded.
        if (++made_ > options_.element_limit)
            fail(format_cstring("The drawing makes more than %lld elements",
                                options_.element_limit));
        current_->elements.push_back(std::move(el));
    }
    void add_pad(const dPOINT& p, int layer, int32_t size) {
        DXF_EL el;
        el.kind = KIND_PAD;
        el.layer = layer;
        el.size = size;
        el.points = {p};
        add(std::move(el));
    }
    void add_straight(const dPOINT& p1, const dPOINT& p2, int layer, int32_t size) {
        // A line without length is dropped here, so callers need not test for it. The coordinates
        // are whole numbers, which makes the exact comparison meaningful.
        if (p1.x == p2.x && p1.y == p2.y)
            return;
        DXF_EL el;
        el.kind = KIND_TRACE;
        el.layer = layer;
        el.size = size;
        el.points = {p1, p2};
        add(std::move(el));
    }
    // Centre, start and end (absolute) in database units, counter-clockwise.
    std::vector<dPOINT> make_arc(double cx, double cy, double r, double a1, double a2) const {
        const dPOINT c = to_db_point(cx, cy);
        // The offsets from the centre are rounded on their own and then added to the rounded
        // centre, so equal arcs keep the same shape wherever they stand.
        const dPOINT s = to_db_point(r * std::cos(a1), r * std::sin(a1));
        const dPOINT e = to_db_point(r * std::cos(a2), r * std::sin(a2));
        return {c, {c.x + s.x, c.y + s.y}, {c.x + e.x, c.y + e.y}};
    }
    void add_arc(std::vector<dPOINT> points, int layer, int32_t size) {
        DXF_EL el;
        el.kind = KIND_ARC;
        el.layer = layer;
        el.size = size;
        el.points = std::move(points);
        el.ccw = true;
        add(std::move(el));
    }
    void add_polygon(std::vector<std::vector<dPOINT>> rings) {
        // Rings of fewer than three points enclose nothing. This also removes the empty result of
        // convex_hull for a solid that is just a line or a point.
        rings.erase(std::remove_if(rings.begin(), rings.end(),
                                   [](const std::vector<dPOINT>& r) { return r.size() < 3; }),
                    rings.end());
        if (rings.empty())
            return;
        DXF_EL el;
        el.kind = KIND_POLYGON;
        el.layer = current_layer();
        el.rings = std::move(rings);
        add(std::move(el));
    }
    void add_text(DXF_EL&& el) {
        // The layer and thickness are taken now, while the entity's attributes are current. A
        // height of 0 falls back to the drawing's text size, and at least 1.
        if (el.layer < 0)
            el.layer = current_layer();
        el.size = take_thickness();
        if (el.height <= 0)
            el.height = std::max<int32_t>(1, to_db_dimension(text_size_));
        add(std::move(el));
    }

    // Sorts the points by x, then y, and builds the lower and then the upper chain, dropping
    // points that do not turn left. The corners (0,0), (1,0), (0,1), (1,1) come out as (0,0),
    // (1,0), (1,1), (0,1), counter-clockwise. Duplicates are removed first; fewer than three
    // distinct points, or points on one line, give an empty ring.
    static std::vector<dPOINT> convex_hull(std::vector<dPOINT> p) {
        std::sort(p.begin(), p.end(), [](const dPOINT& a, const dPOINT& b) {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        });
        p.erase(
            std::unique(p.begin(), p.end(),
                        [](const dPOINT& a, const dPOINT& b) { return a.x == b.x && a.y == b.y; }),
            p.end());
        if (p.size() < 3)
            return {};
        auto cross = [](const dPOINT& o, const dPOINT& a, const dPOINT& b) {
            return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
        };
        std::vector<dPOINT> h(2 * p.size());
        size_t k = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
                --k;
            h[k++] = p[i];
        }
        // t stops the second pass from taking points off the finished lower chain.
        for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
            while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
                --k;
            h[k++] = p[i - 1];
        }
        // The upper chain ends on the starting point again, so that last entry is cut off.
        h.resize(k - 1);
        return h.size() >= 3 ? h : std::vector<dPOINT>{};
    }

    // ---- polylines -----------------------------------------------------------------------

    void begin_polyline(bool closed) {
        // The earlier polyline must be drawn before its width, closed flag and layer are
        // overwritten below.
        flush_polyline();
        closed_ = closed;
        params_ = POLY_PARAMS{};
        if (!queue_.empty()) {
            // The front entry belongs to the entity now being reported; a newer one may already
            // wait behind it.
            params_ = queue_.front();
            queue_.pop_front();
        }
        // Fixed at the start, since the vertices and the end mark that follow are entities with
        // attributes of their own.
        poly_layer_ = current_layer();
    }

    // Draws the gathered vertices and empties the list. It is called from many places, often with
    // nothing waiting; taking the vertices by swap first makes a repeated call harmless. A single
    // vertex draws nothing.
    void flush_polyline() {
        std::vector<VERTEX> v;
        v.swap(vertices_);
        if (v.size() < 2)
            return;
        // With no group 40 or 41 the width is still -1, and the constant width is used instead.
        const int32_t w = params_.width >= 0 ? params_.width : params_.constant_width;
        const int layer = poly_layer_ >= 0 ? poly_layer_ : current_layer();
        // Some closed polylines repeat the first vertex at the end; it is taken off so that the
        // closing segment does not start and end on one point.
        if (closed_ && v.back() == v.front())
            v.pop_back();
        if (closed_ && v.size() == 2 && v[0].bulge == 1.0 && v[1].bulge == 1.0) {
            const int32_t d = to_db_dimension(std::hypot(v[1].x - v[0].x, v[1].y - v[0].y));
            if (w >= d) {
                const dPOINT a = to_db_point(v[0].x, v[0].y);
                const dPOINT b = to_db_point(v[1].x, v[1].y);
                add_pad({std::round((a.x + b.x) / 2), std::round((a.y + b.y) / 2)}, layer, d + w);
                return;
            }
        }
        for (size_t i = 0; i + 1 < v.size(); ++i)
            segment(v[i], v[i + 1], layer, w);
        if (closed_ && v.size() >= 2)
            segment(v.back(), v.front(), layer, w);
    }

    // Tries the forms in order: an arc for a bulge, an outline when sketching, a square-ended
    // polygon, and last a plain trace. The vertices are converted here, so what follows works in
    // database units.
    void segment(const VERTEX& a, const VERTEX& b, int layer, int32_t w) {
        const dPOINT pb = to_db_point(b.x, b.y);
        const dPOINT pa = to_db_point(a.x, a.y);
        if (std::fabs(a.bulge) > 0.001) {
            // The arc through pa and pb whose sagitta is bulge times half the chord.
            dPOINT c;
            double r = 0;
            if (!bulge_centre(pa, pb, a.bulge, c, r))
                return;
            DXF_EL el;
            el.kind = KIND_ARC;
            el.layer = layer;
            el.size = w;
            el.points = {c, pa, pb};
            el.ccw = a.bulge > 0;
            add(std::move(el));
            return;
        }
        // Draws just the outline of the wide segment, as four traces of size 0. Widths below 5
        // units go on to the forms further down.
        if (sketch_ && w >= 5) {
            const double l = std::round(std::hypot(pb.x - pa.x, pb.y - pa.y));
            if (l == 0)
                return;
            const double ux = (pb.x - pa.x) / l;
            const double uy = (pb.y - pa.y) / l;
            const double cx = (pa.x + pb.x) / 2;
            const double cy = (pa.y + pb.y) / 2;
            const double hl = std::trunc(l / 2);
            const double hw = std::trunc(w / 2.0);
            // The second side is the length less the truncated half, so odd sizes keep their full
            // extent: a length of 101 runs from -50 to 51.
            const double xs[4] = {-hl, l - hl, l - hl, -hl};
            const double ys[4] = {-hw, -hw, w - hw, w - hw};
            dPOINT corner[4];
            for (int k = 0; k < 4; ++k)
                corner[k] = {std::round(cx + xs[k] * ux - ys[k] * uy),
                             std::round(cy + xs[k] * uy + ys[k] * ux)};
            for (int k = 0; k < 4; ++k)
                add_straight(corner[k], corner[(k + 1) % 4], layer, 0);
            return;
        }
        if (w != 0 && end_caps_ == 3) {
            // Square ends: the segment widened to a rectangle reaching w/2 past each end.
            const double l = std::hypot(pb.x - pa.x, pb.y - pa.y);
            if (l == 0)
                return;
            // Half the width along the segment's direction. From (0, 0) to (100, 0) with width 20
            // this is (10, 0), and the corners are (-10, -10), (110, -10), (110, 10) and (-10,
            // 10).
            const double ux = (pb.x - pa.x) / l * w / 2;
            const double uy = (pb.y - pa.y) / l * w / 2;
            DXF_EL el;
            el.kind = KIND_POLYGON;
            el.layer = layer;
            el.rings = {{{pa.x - ux + uy, pa.y - uy - ux},
                         {pb.x + ux + uy, pb.y + uy - ux},
                         {pb.x + ux - uy, pb.y + uy + ux},
                         {pa.x - ux - uy, pa.y - uy + ux}}};
            add(std::move(el));
            return;
        }
        // For these two end styles the user is asked first; a yes goes on to the plain trace
        // below, a no cancels the import.
        if (w != 0 && (end_caps_ == 0 || end_caps_ == 2)) {
            if (!ask_warning(85, 1))
                throw USER_CANCEL_EXCEPTION();
        }
        add_straight(pa, pb, layer, w);
    }

    // ---- hatches -------------------------------------------------------------------------

    // The polyline boundary paths of a HATCH (path type flag bit 2): 93 vertex count, then
    // 10/20 pairs, each optionally followed by its 42 bulge.
    void hatch_code(unsigned code, const std::string& value) {
        switch (code) {
        case 92:
            hatch_path_ = (std::atoi(value.c_str()) & 2) != 0;
            // -1 says that the vertex count of this path has not been read yet, which lets group
            // 93 tell the first count from a later one.
            hatch_vertices_left_ = -1;
            hatch_expect_y_ = false;
            break;
        case 93:
            // In an edge path group 93 counts edges, so it is used only while a polyline path is
            // open.
            if (hatch_path_ && hatch_vertices_left_ < 0) {
                hatch_vertices_left_ = std::max(0, std::atoi(value.c_str()));
                hatch_paths_.emplace_back();
            }
            break;
        case 10:
            // Once the stated vertices are in, further 10 and 20 groups, such as the hatch's seed
            // points, are ignored. The y starts at 0 until its group 20 arrives.
            if (hatch_path_ && hatch_vertices_left_ > 0) {
                hatch_paths_.back().push_back({parse(value), 0, 0});
                --hatch_vertices_left_;
                hatch_expect_y_ = true;
            }
            break;
        case 20:
            // A y whose x began a path the hatch has finished since (its paths taken) has no
            // vertex left to go to.
            if (hatch_path_ && hatch_expect_y_ && !hatch_paths_.empty() &&
                !hatch_paths_.back().empty()) {
                hatch_paths_.back().back().y = parse(value);
                hatch_expect_y_ = false;
            }
            break;
        case 42:
            if (hatch_path_ && !hatch_paths_.empty() && !hatch_paths_.back().empty())
                hatch_paths_.back().back().bulge = parse(value);
            break;
        default:
            break;
        }
    }

    // Chains edges into one run of points: the start is added only when it differs from the last
    // point, so edges that meet do not store their shared corner twice.
    void edge_line(const dPOINT& a, const dPOINT& b) {
        if (edge_points_.empty() || edge_points_.back().x != a.x || edge_points_.back().y != a.y)
            edge_points_.push_back(a);
        edge_points_.push_back(b);
    }
    // An arc edge as straight pieces of at most 5 degrees.
    void arc_points(double cx, double cy, double r, double a1, double a2, bool ccw) {
        // The sweep is taken in the direction of travel and lifted above 0: counter-clockwise from
        // 170 to -170 degrees gives -340 and then 20. Equal angles give a full turn.
        double sweep = ccw ? a2 - a1 : a1 - a2;
        while (sweep <= 0)
            sweep += 2 * M_PI;
        const int n = std::max(2, int(std::ceil(sweep / (5 * k_deg))));
        dPOINT previous = to_db_point(cx + r * std::cos(a1), cy + r * std::sin(a1));
        for (int i = 1; i <= n; ++i) {
            const double t = a1 + (ccw ? 1 : -1) * sweep * i / n;
            const dPOINT p = to_db_point(cx + r * std::cos(t), cy + r * std::sin(t));
            edge_line(previous, p);
            previous = p;
        }
    }
    void flush_hatch_edges() {
        if (edge_points_.size() >= 3) {
            std::vector<dPOINT> ring = edge_points_;
            // The ring is closed implicitly, so a last point equal to the first is removed; the
            // count is then tested again, because three points may have become two.
            if (ring.back().x == ring.front().x && ring.back().y == ring.front().y)
                ring.pop_back();
            if (ring.size() >= 3)
                hatch_rings_.push_back(std::move(ring));
        }
        edge_points_.clear();
    }

    // ---- text ----------------------------------------------------------------------------

    static void style_block(TEXT_BLOCK& block, const DXF_EL& el) {
        block.text = el.text.c_str();
        set_text_font(block, 0);
        block.style.height = el.height;
        block.style.angle = el.angle;
        block.style.flags = el.mirror ? 1 : 0;
        // Height 100 with width 80 gives a font scale of 0.8; without a width the style keeps its
        // default.
        if (el.width > 0 && el.height > 0)
            block.style.font_scale = double(el.width) / el.height;
        block.origin =
            lPOINT(int32_t(std::round(el.points[0].x)), int32_t(std::round(el.points[0].y)));
    }
    static lRECT text_extent(const DXF_EL& el) {
        TEXT_BLOCK block;
        // Measured from a copy placed at the origin, so the result does not depend on where the
        // text will go. A text that cannot be measured gives an all-zero box, and thus no shift.
        DXF_EL at = el;
        at.points = {{0, 0}};
        style_block(block, at);
        lRECT box{};
        if (!text_block_extent(block, box))
            return lRECT{};
        return box;
    }
    // Splits the text into words and runs of one repeated blank, then adds words to a line until
    // the measured width is passed. "AB  CD" followed by a newline and "E" gives the pieces "AB",
    // two spaces, "CD", the newline and "E".
    std::string wrap(const std::string& text, int32_t width, const DXF_EL& el) {
        std::vector<std::string> tokens;
        for (size_t i = 0; i < text.size();) {
            size_t j = i + 1;
            const bool blank = std::isspace(static_cast<unsigned char>(text[i])) != 0;
            if (blank)
                while (j < text.size() && text[j] == text[i])
                    ++j;
            else
                while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])))
                    ++j;
            tokens.push_back(text.substr(i, j - i));
            i = j;
        }
        // Blanks at the very end are dropped, so they add no empty line.
        if (!tokens.empty() && tokens.back().find_first_not_of(" \t\r\n") == std::string::npos)
            tokens.pop_back();
        std::string line, result;
        for (const std::string& token : tokens) {
            // A newline already in the text ends the current line, and measuring starts again from
            // nothing.
            if (token[0] == '\n') {
                result += line + token;
                line.clear();
            } else if (token[0] == ' ') {
                line += token;
            } else {
                const std::string previous = line;
                line += token;
                DXF_EL probe = el;
                // The whole line is measured with each added word, not the word alone, so spacing
                // is counted as it will be drawn.
                probe.text = line;
                const lRECT box = text_extent(probe);
                if (box_width(box) > width) {
                    // A word too wide by itself is kept whole, since there is nowhere to break it.
                    if (previous.empty()) {
                        result += token;
                        line.clear();
                    } else {
                        result += previous + "\n";
                        line = token;
                    }
                }
            }
        }
        return result + line;
    }

    // ---- blocks --------------------------------------------------------------------------

    void start_block(const std::string& name, const dPOINT& base) {
        // Finishes the block being read: the top-level one is emitted now, with the blocks
        // registered so far, and a named one is stored for later INSERTs. A later block of the
        // same name replaces the earlier one. The name can still be read in the storing line,
        // because std::move alone moves nothing until the assignment runs.
        if (current_) {
            if (current_->name.empty())
                emit_top(*current_);
            else
                registry_[current_->name] = std::move(current_);
        }
        current_ = std::make_unique<DXF_BLOCK>();
        current_->name = name;
        current_->base = base;
    }

    void emit_top(DXF_BLOCK& block) {
        MESSAGE_SCOPE scope;
        // Must come before emit_block: it finds self-insertion and excess size while nothing of
        // this block has been written.
        check_expanded_count(block);
        std::vector<std::string> path;
        emit_block(block, -1, MATRIX{}, path);
    }

    // The elements a block makes with all its inserts expanded (copies of step-and-repeat
    // arrays counted too), in 64 bits and capped just above the limit, so that no nesting
    // can wrap the count. A block inserting itself is refused, naming the INSERT.
    long long expanded_count(const DXF_BLOCK& block, std::vector<const DXF_BLOCK*>& path) {
        if (!block.name.empty()) {
            // Finished counts are kept by name, so a block used in many places is walked once and
            // deep nesting stays quick to count.
            if (const auto it = expanded_.find(block.name); it != expanded_.end())
                return it->second;
        }
        const long long cap = std::min<long long>(options_.element_limit, 1LL << 31) + 1;
        // An empty named block becomes one pad where it is placed.
        long long count = !block.name.empty() && block.elements.empty() && block.inserts.empty()
                              ? 1
                              : (long long)block.elements.size();
        path.push_back(&block);
        for (const DXF_INSERT& insert : block.inserts) {
            const auto it = registry_.find(insert.block);
            if (it == registry_.end())
                continue;
            const DXF_BLOCK& target = *it->second;
            // The target is compared with the blocks being walked before going down into it, which
            // is what ends the recursion for a block that contains itself, directly or through
            // others.
            if (std::find(path.begin(), path.end(), &target) != path.end())
                fail_at(insert.line,
                        format_cstring("BLOCK \"%s\" inserts itself", insert.block.c_str()));
            // Widened before multiplying, as two int counts can overflow int. A block of 10
            // elements inserted with 3 columns and 2 rows adds 60.
            const long long copies = std::min<long long>((long long)insert.cols * insert.rows, cap);
            const long long each = expanded_count(target, path);
            // Both factors are at most cap (at most 2^31 + 1): the product stays far inside
            // 64 bits.
            count = std::min(cap, count + std::min(cap, copies * std::max<long long>(each, 1)));
            // Only the top-level block reports at once, because there the INSERT that passes the
            // limit can be named; inside named blocks the count merely stays at the cap.
            if (count >= cap && block.name.empty())
                fail_at(insert.line,
                        format_cstring("INSERT of BLOCK \"%s\" (%lld copies): the drawing makes "
                                       "more than this import's limit of %lld elements with its "
                                       "blocks expanded",
                                       insert.block.c_str(), copies, options_.element_limit));
        }
        path.pop_back();
        if (!block.name.empty())
            expanded_[block.name] = count;
        return count;
    }

    // Refuses a drawing whose expanded blocks would make more elements than the limit, before
    // anything of it is expanded.
    void check_expanded_count(const DXF_BLOCK& top) {
        std::vector<const DXF_BLOCK*> path;
        const long long count = expanded_count(top, path);
        // The total runs over every top-level block of the file, so several sections cannot each
        // use the full limit.
        expanded_total_ = std::min(options_.element_limit + 1, expanded_total_ + count);
        if (expanded_total_ > options_.element_limit)
            fail(format_cstring("The drawing makes more than this import's limit of %lld elements "
                                "with its blocks expanded",
                                options_.element_limit));
    }

    // Writes the block's own elements through the given map, then calls itself for each INSERT
    // with the maps combined. path holds the names of the open blocks, to refuse a loop; layer is
    // that of the INSERT, or -1.
    void emit_block(DXF_BLOCK& block, int layer, const MATRIX& transform,
                    std::vector<std::string>& path) {
        if (!block.name.empty()) {
            if (std::find(path.begin(), path.end(), block.name) != path.end())
                fail(format_cstring("BLOCK \"%s\" inserts itself", block.name.c_str()));
            // The INSERT's layer goes before the block's own. It is written into the stored
            // elements themselves and set again at each placement that has a layer.
            const int l = layer >= 0 ? layer : block.layer;
            if (l >= 0) {
                for (DXF_EL& el : block.elements)
                    el.layer = l;
                // An empty block is marked by one pad. The pad stays in the block, so the next
                // placement finds it not empty and adds no second one.
                if (block.elements.empty() && block.inserts.empty())
                    add_pad_to(block, l);
            }
        }
        // Moves the base point to the origin first: with base (100, 0) and insertion at (500, 0),
        // a point at (120, 0) lands at (520, 0).
        const MATRIX m = transform.after(MATRIX::translation(-block.base.x, -block.base.y));
        commit(block.elements, m);
        if (!block.name.empty())
            path.push_back(block.name);
        for (const DXF_INSERT& insert : block.inserts) {
            throw_if_user_abort();
            auto it = registry_.find(insert.block);
            if (it == registry_.end()) {
                // The user may go on without the unknown block; a no cancels the import.
                if (!ask_warning(72, 1, insert.block.c_str()))
                    throw USER_CANCEL_EXCEPTION();
                continue;
            }
            DXF_BLOCK& target = *it->second;
            // The outermost INSERT names the place of an error in what it expands.
            const DXF_INSERT* const outer = inserting_;
            if (!outer)
                inserting_ = &insert;
            // Puts the previous INSERT back on any way out of this pass, whether by continue,
            // exception or the normal end, so a later message does not name the wrong one.
            struct RESTORE {
                const DXF_INSERT*& at;
                const DXF_INSERT* was;
                ~RESTORE() { at = was; }
            } restore{inserting_, outer};
            const long long copies = (long long)insert.cols * insert.rows;
            // A running total over all INSERTs expanded so far, which also counts copies of blocks
            // that hold only further INSERTs.
            emitted_copies_ += copies;
            if (emitted_copies_ > options_.element_limit ||
                (long long)target.elements.size() * copies > options_.element_limit)
                fail(format_cstring("BLOCK \"%s\" is inserted %lld times: more than this "
                                    "import's limit of %lld elements",
                                    insert.block.c_str(), copies, options_.element_limit));
            const dPOINT spacing = to_db_point(insert.col_spacing, insert.row_spacing);
            MATRIX mi;
            double sx = insert.sx, sy = insert.sy;
            // The sign of a factor is split off as a mirror, applied before the turn; its size is
            // used further down.
            if (sx < 0) {
                mi.a = -1;
                sx = -sx;
            }
            if (sy < 0) {
                mi.d = -1;
                sy = -sy;
            }
            if (insert.angle != 0) {
                MATRIX r;
                const double a = insert.angle * k_deg;
                r.a = std::cos(a);
                r.b = -std::sin(a);
                r.c = std::sin(a);
                r.d = std::cos(a);
                mi = r.after(mi);
            }
            if (!((sx == 0 || sx == 1) && (sy == 0 || sy == 1))) {
                MATRIX s;
                s.a = sx;
                s.d = sy;
                mi = s.after(mi);
            }
            // A top-level array at the origin, neither scaled nor turned, becomes one
            // step-and-repeat block of the block's elements (a block of its own id, so that it
            // never joins another array's block on the same layer).
            if (block.name.empty() && (insert.cols >= 2 || insert.rows >= 2) && insert.sx == 1 &&
                insert.sy == 1 && insert.angle == 0 && insert.ipx == 0 && insert.ipy == 0) {
                SR_PTR entry;
                entry.nx = insert.cols;
                entry.ny = insert.rows;
                entry.dx = int32_t(std::lround(spacing.x));
                entry.dy = int32_t(std::lround(spacing.y));
                entry.block_id = next_block_id();
                // While this entry is on the stack, the elements of the block are written once and
                // the array stands for the copies. It must come off again by either way out, or
                // later elements would be repeated too.
                SR_STACK_ARRAY.push(entry);
                try {
                    emit_block(target, insert.layer, transform, path);
                } catch (...) {
                    SR_STACK_ARRAY.pop();
                    throw;
                }
                SR_STACK_ARRAY.pop();
                continue;
            }
            const dPOINT ip = to_db_point(insert.ipx, insert.ipy);
            mi = MATRIX::translation(ip.x, ip.y).after(mi);
            // The insertion point is in this block's coordinates: its base point is taken off
            // as for its own elements (m), so that nested blocks land where the block puts them.
            const MATRIX base = m.after(mi);
            for (int c = 0; c < insert.cols; ++c)
                for (int r = 0; r < insert.rows; ++r) {
                    if ((c | r) != 0)
                        throw_if_user_abort();
                    // The grid offset is applied before the INSERT's own turn, so rows and columns
                    // turn with the block. With a spacing of 200, column 2 starts at 400 along the
                    // turned x axis.
                    const MATRIX copy =
                        base.after(MATRIX::translation(c * spacing.x, r * spacing.y));
                    emit_block(target, insert.layer, copy, path);
                }
        }
        if (!block.name.empty())
            path.pop_back();
    }

    // The pad gets size 0, which slot_for answers with the fill D code, and sits at the block's
    // origin.
    void add_pad_to(DXF_BLOCK& block, int layer) {
        DXF_EL el;
        el.kind = KIND_PAD;
        el.layer = layer;
        el.points = {{0, 0}};
        block.elements.push_back(std::move(el));
    }

    // ---- commit --------------------------------------------------------------------------

    static lPOINT to_point(const dPOINT& p) {
        return lPOINT(int32_t(std::round(p.x)), int32_t(std::round(p.y)));
    }
    // Tested on the doubles before to_point, since a mapped coordinate may have left int32, where
    // the cast would be undefined.
    static bool in_range(const dPOINT& p) {
        return std::fabs(p.x) <= k_coordinate_limit && std::fabs(p.y) <= k_coordinate_limit;
    }

    // Hands out database layers in order of first use, starting at the given one: with first layer
    // 10, the third DXF layer met goes to 12. Layers without elements take no number; going past
    // 255 fails the import.
    int database_layer(int index) {
        auto it = layer_map_.find(index);
        if (it != layer_map_.end())
            return it->second;
        const int layer = base_layer_ + int(layer_map_.size());
        if (layer < 1 || layer > 255)
            fail("Too many layers needed for the DXF file");
        layer_map_[index] = layer;
        return layer;
    }

    // Does its work only when the layer changes, which the sorted order of commit keeps rare.
    // After one yes, the set is emptied and the question is not asked again in this import.
    void enter_layer(int index, int layer) {
        if (layer == last_layer_)
            return;
        last_layer_ = layer;
        if (!asked_ && layers_with_data_.count(layer)) {
            if (!show_warning_text(1, true,
                                   "Layer %d already contains data.\nDo you want to add to this "
                                   "layer?",
                                   layer))
                throw USER_CANCEL_EXCEPTION();
            asked_ = true;
            layers_with_data_.clear();
        }
        if (index >= 0 && index < int(table_.size()) && !table_[index].named) {
            LAYER_ENTRY& entry = table_[index];
            entry.named = true;
            LYDESC& d = LAYER_DESCRIPTORS[layer];
            d.set_name(entry.name.c_str());
            d.state |= LAYER_VISIBLE;
            const int colour = colour_index_of(entry.colour);
            if (colour > 0)
                d.set_color_index(colour);
        }
    }

    // Gives the aperture for a width. A scaled width is rounded to tens with a minimum of 10: 254
    // at scale 2 is 508 and becomes 510, and 3 becomes 10. Size 0 takes the fill D code, which is
    // made at first use and kept in fill_slot_. The table set through the pointer tells which of
    // the two it was and must go with the slot.
    int slot_for(int32_t size, double scale, int* table) {
        if (size > 0) {
            double s = std::round(size * scale);
            // A width the INSERTs scale beyond the coordinate range has no aperture.
            if (!(s <= k_coordinate_limit))
                fail_at(inserting_ ? inserting_->line : line_,
                        format_cstring("%s%s%sa width of %d database units scaled by %g is "
                                       "beyond the coordinate range",
                                       inserting_ ? "INSERT of BLOCK \"" : "",
                                       inserting_ ? inserting_->block.c_str() : "",
                                       inserting_ ? "\": " : "", int(size), scale));
            s = std::round(s / 10) * 10;
            const int number = get_round_dcode(int32_t(std::max(10.0, s)), 500);
            if (number == 0)
                throw USER_CANCEL_EXCEPTION();
            *table = 0;
            return dcode_slot_of(number);
        }
        if (fill_slot_ == k_no_dcode_slot) {
            if (!get_fill_dcode_slot(600, 0, 0))
                throw USER_CANCEL_EXCEPTION();
            fill_slot_ = g_new_element_dcode;
        }
        *table = 1;
        return fill_slot_;
    }

    void commit(std::vector<DXF_EL>& elements, const MATRIX& m) {
        // Sorted through pointers, so the records stay in place and in file order for the next
        // copy. Equal elements keep their order; grouping by layer, kind and size keeps changes of
        // layer and aperture few.
        std::vector<const DXF_EL*> order;
        order.reserve(elements.size());
        for (const DXF_EL& el : elements)
            order.push_back(&el);
        std::stable_sort(order.begin(), order.end(), [](const DXF_EL* a, const DXF_EL* b) {
            if (a->layer != b->layer)
                return a->layer < b->layer;
            if (a->kind != b->kind)
                return a->kind < b->kind;
            return a->size < b->size;
        });
        const bool mirrored = m.mirrored();
        const double scale = m.scale();
        for (const DXF_EL* el : order) {
            // Inside a step-and-repeat block the block is looked up again for each element: the
            // elements of one block may lie on several layers and in both tables.
            for (int i = 0; i < SR_STACK_ARRAY.size(); ++i)
                SR_STACK_ARRAY[i].cached = nullptr;
            // Done in this order because the layer number must exist before enter_layer can ask
            // about it, name it and colour it.
            const int layer = database_layer(el->layer < 0 ? current_layer() : el->layer);
            enter_layer(el->layer, layer);
            int table = 0;
            // Polygons have no aperture. Text is asked for with at least size 1, so it gets a
            // round aperture and not the fill D code.
            const int slot = el->kind == KIND_POLYGON ? k_no_dcode_slot
                             : el->kind == KIND_TEXT
                                 ? slot_for(std::max(el->size, 1), scale, &table)
                                 : slot_for(el->size, scale, &table);
            if (el->kind == KIND_TEXT && el->size == 0)
                table = 0;
            switch (el->kind) {
            case KIND_PAD: {
                const dPOINT p = m.apply(el->points[0]);
                if (!in_range(p))
                    break;
                EL_PLACE{table, layer, -1}.add_region(KIND_PAD, slot);
                add_pad_item(to_point(p));
                delete_current_region();
                break;
            }
            case KIND_TRACE: {
                const dPOINT p = m.apply(el->points[0]);
                const dPOINT q = m.apply(el->points[1]);
                if (!in_range(p) || !in_range(q))
                    break;
                const lPOINT a = to_point(p), b = to_point(q);
                // Two ends can differ before rounding and meet after it; such a trace is dropped.
                if (a == b)
                    break;
                EL_PLACE{table, layer, -1}.add_region(KIND_TRACE, slot);
                add_trace_item(END_PTS{a, b});
                delete_current_region();
                break;
            }
            case KIND_ARC: {
                const dPOINT c = m.apply(el->points[0]);
                const dPOINT s = m.apply(el->points[1]);
                const dPOINT e = m.apply(el->points[2]);
                if (!in_range(c) || !in_range(s) || !in_range(e))
                    break;
                lARC arc;
                // Start and end are stored relative to the centre, after all three points have
                // been rounded.
                arc.centre = to_point(c);
                arc.start = to_point(s) - arc.centre;
                arc.end = to_point(e) - arc.centre;
                // Taken from the unrounded points, so the rounding of centre and start does not
                // add up in the radius.
                arc.radius = int32_t(std::round(std::hypot(s.x - c.x, s.y - c.y)));
                if (arc.radius <= 0)
                    break;
                // A mirror reverses the direction of travel, so a counter-clockwise arc turns
                // clockwise under it.
                bool ccw = el->ccw != mirrored;
                // The database keeps arcs clockwise from start to end.
                if (ccw)
                    std::swap(arc.start, arc.end);
                try {
                    // An arc that cannot be completed is left out, and the rest of the drawing
                    // goes on.
                    arc.complete(false);
                } catch (const std::exception&) {
                    break;
                }
                EL_PLACE{table, layer, -1}.add_region(KIND_ARC, slot);
                add_arc_item(arc);
                delete_current_region();
                break;
            }
            case KIND_POLYGON:
                commit_polygon(*el, m, layer);
                break;
            case KIND_TEXT:
                commit_text(*el, m, table, layer, slot);
                break;
            default:
                break;
            }
        }
    }

    // Maps each ring, collects them in one chain and groups outlines with holes only when there is
    // more than one. A single point out of range drops the whole polygon, as a part of it would be
    // a different shape.
    void commit_polygon(const DXF_EL& el, const MATRIX& m, int layer) {
        lPOLYGROUP_CHAIN chain;
        for (const std::vector<dPOINT>& ring : el.rings) {
            lPOLY_COLLECTOR collector;
            collector.start();
            for (const dPOINT& p : ring) {
                const dPOINT q = m.apply(p);
                if (!in_range(q))
                    return;
                collector.add_point(to_point(q));
            }
            auto poly = std::make_unique<lPOLY>();
            // A ring that makes no polygon is passed over and freed by the unique_ptr; a good one
            // is released into its group.
            if (!collector.make_polygon(*poly))
                continue;
            chain.push_front(new_poly_group(poly.release()));
        }
        if (!chain.head)
            return;
        if (chain.head->next)
            group_polygons(chain, 5, true);
        EL_PLACE{0, layer, -1}.add_region(KIND_POLYGON, k_no_dcode_slot);
        add_polygon_chain_items(chain.head);
        chain.head = nullptr;
        delete_current_region();
    }

    void commit_text(const DXF_EL& el, const MATRIX& m, int table, int layer, int slot) {
        DXF_EL moved = el;
        moved.points = {m.apply(el.points[0])};
        if (!in_range(moved.points[0]))
            return;
        moved.angle += m.rotation_degrees();
        if (m.mirrored())
            moved.mirror = !moved.mirror;
        // Scaled and rounded before the text is created, so that text shrunk to nothing leaves no
        // empty record behind.
        moved.height = int32_t(std::round(el.height * m.scale()));
        if (moved.height <= 0)
            return;
        TEXT_BLOCK* block = create_text_block(get_insert_list(table, layer, -1), slot);
        // Noted before the geometry is made, so that a text that yields none can be taken out with
        // its region.
        auto* region = static_cast<REGION*>(block->owner);
        style_block(*block, moved);
        if (!text_element_make_geometry(*block))
            delete_region_whole(region);
    }

    CString path_;
    int base_layer_;
    DXF_IMPORT_OPTIONS options_;
    // Database units per drawing unit; a unit setting in the file may change it during the read.
    double scale_;
    CString unit_name_;
    bool sketch_;
    // Line of the last group value read, two per group.
    int line_ = 0;
    std::string warnings_;

    std::vector<LAYER_ENTRY> table_;
    // From DXF layer index to database layer; its size also gives the next free number.
    std::map<int, int> layer_map_;
    std::set<int> layers_with_data_;
    bool asked_ = false;
    // The layer enter_layer handled last, -1 before the first.
    int last_layer_ = -1;
    int layer_colour_ = 0;
    int fill_slot_ = k_no_dcode_slot;
    const DXF_INSERT* inserting_ = nullptr; // the top-level INSERT being expanded

    // The entity being read, and the one whose callbacks are running after the next group 0 has
    // been seen.
    std::string entity_type_, ending_type_;
    bool in_sections_ = false;
    int end_caps_ = 1;
    // Drawing units; used for texts without a height and for dimension texts until the file sets
    // its own.
    double text_size_ = 0.06;
    int32_t thickness_ = 0;

    // One entry per polyline or leader, in file order: raw groups fill the back, begin_polyline
    // empties the front.
    std::deque<POLY_PARAMS> queue_;
    POLY_PARAMS params_;
    std::vector<VERTEX> vertices_;
    bool closed_ = false;
    int poly_layer_ = -1;

    // The ring being chained from edges, in database units, while hatch_paths_ below holds
    // vertices still in drawing units.
    std::vector<dPOINT> edge_points_;
    std::vector<std::vector<VERTEX>> hatch_paths_;
    bool hatch_path_ = false;
    bool hatch_expect_y_ = false;
    int hatch_vertices_left_ = -1;
    std::vector<std::vector<dPOINT>> hatch_rings_;
    // Control points of the open spline; being non-empty is what tells endEntity to draw it.
    std::vector<SPLINE_POINT> control_;
    std::string mtext_;

    // Held by pointer, so a block keeps its address while it is being expanded.
    std::map<std::string, std::unique_ptr<DXF_BLOCK>> registry_;
    std::unique_ptr<DXF_BLOCK> current_;
    // Records stored, INSERT copies expanded and elements counted with blocks expanded are three
    // separate totals, each held against the same element limit.
    long long made_ = 0;
    long long emitted_copies_ = 0;
    long long expanded_total_ = 0;
    std::map<std::string, long long> expanded_;
};

bool dispatcher_read(const CString& path, int first_layer) {
    return import_dxf(path, first_layer);
}

} // namespace

std::string dxf_clean_text(const std::string& input) {
    using std::regex;
    // The order of the replacements counts: font groups need their braces, so the loose braces go
    // last. A group holding "\fArial;R10" comes out as "R10". Codes without a closing semicolon
    // are left to the later steps.
    std::string text = input;
    // Font groups {\f...;text} give their text.
    text = std::regex_replace(text, regex(R"(\{\\[fF][^;{}]*;([^{}]*)\})"), "$1");
    // Formatting codes end at their own ';' (and never run into another code).
    text = std::regex_replace(text, regex(R"(\\[aAfFp][^;\\]*;)"), "");
    text = std::regex_replace(text, regex(R"(\\[cC][^;\\]*;)"), "");
    text = std::regex_replace(text, regex("%%[uU]"), "");
    // The backspace and underscore overstrike the character before them: an underline here, and in
    // the steps below a plus over a line for the plus-minus sign, so "%%p0.1" starts with a plus,
    // a backspace and an underscore.
    text = std::regex_replace(text, regex(R"(\\[lL](.))"), "$1\b_");
    text = std::regex_replace(text, regex("\xB1"), "+\b_");
    text = std::regex_replace(text, regex("%%[pP]"), "+\b_");
    text = std::regex_replace(text, regex("%%[cC]"), "o");
    text = std::regex_replace(text, regex(R"(\\[hH][^;\\]*;)"), "");
    // Upper case matters: \P is a line break, while the lower-case form removed above is a
    // paragraph format ending in a semicolon.
    text = std::regex_replace(text, regex(R"(\\P)"), "\n");
    // Braces left around plain text.
    text = std::regex_replace(text, regex(R"([{}])"), "");
    return text;
}

// A scale of 0 or less in the given options means that units and polyline style come from the
// program's settings; a positive scale keeps the caller's choices. The file is loaded before the
// rollback scope opens, so an unreadable one is reported without touching the job.
bool import_dxf_with(const CString& path, int first_layer, const DXF_IMPORT_OPTIONS& given) {
    remember_input_file(path);
    DXF_IMPORT_OPTIONS options = given;
    if (options.scale <= 0) {
        const ScaleTextValue v = g_app_settings.parse_scale_text();
        options.scale = db_units_per(v.unit) * v.factor;
        options.unit_name = unit_name(v.unit);
        options.override_units = g_app_settings.get(settings_field::dxf_override_units) != 0;
        options.sketch_polylines = g_app_settings.get(settings_field::dxf_sketch_polylines) != 0;
    }
    // The settings may give no usable scale either; unit 0 with factor 1 is the last resort.
    if (options.scale <= 0)
        options.scale = db_units_per(0);
    DXF_GROUPS groups;
    if (!groups.load(path.GetString())) {
        report_file_read_error(path.GetString());
        return false;
    }
    // A refused, failed or cancelled read leaves the job as it was.
    IMPORT_SCOPE rollback;
    if (!rollback.saved())
        return false;
    DXF_READER reader(path, first_layer, options);
    try {
        read_dxf_groups(groups, reader);
        reader.finish();
        // Reached only when both reading and the final commit have passed without an exception.
        rollback.keep_if(true);
    } catch (const USER_CANCEL_EXCEPTION&) {
        // A cancel is passed on without a message, for the caller to end its own work; other
        // failures are reported here and return false.
        throw;
    } catch (const std::bad_alloc&) {
        show_error("Error in %s line #%d\nOut of memory", path.GetString(), 0);
        return false;
    } catch (...) {
        report_current_exception();
        return false;
    }
    // Shown after success, cut to 200 characters so that many warnings cannot overfill the
    // message.
    if (!reader.warnings().empty())
        show_warning_text(0, true, "%.200s", reader.warnings().c_str());
    show_status("Imported %s", path.GetString());
    return true;
}

// Default options carry no scale, so this form follows the program's settings.
bool import_dxf(const CString& path, int first_layer) {
    return import_dxf_with(path, first_layer, DXF_IMPORT_OPTIONS{});
}

// Has to run before a file recognised as DXF can reach this importer through the general import.
void install_dxf_import_hooks() {
    install_other_import_reader(k_guess_dxf, dispatcher_read);
}
