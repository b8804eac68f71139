/*
 * Converts component footprints between three forms: polygons in the package's own unit, integer
 * database polygons, and protobuf messages. A polygon is a list of vertices in which an arc is
 * marked by a centre point between its two end vertices, and the geometric queries go through one
 * conversion that yields null when the list is malformed or out of range. Pin lists built from
 * board data or a message are finally sorted by number, and comparisons use either the serialised
 * bytes or the converted outlines. The box is stored beside the outlines and is not refreshed when
 * they change, so code that edits them has to recompute it.
 */
#include "components/Package.h"

#include "camcommon/package.pb.h"
#include "camcommon/proto_io.h"
#include "components/landing.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lPOLY_EDGE.h"
#include "polysets/GRP_QT.h"
#include "polysets/edge_contacts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>

namespace KRV {

namespace {

bool to_db_point(const PACKAGE_PLACEMENT& placement, const PackagePoint& p, lPOINT& out) {
    const dPOINT d = placement.apply(p.x, p.y);
    // Written as negated comparisons so that NaN is refused as well; the rounding to integers is
    // reached only by values in range.
    if (!(std::fabs(d.x) <= MAX_VALID_COORD) || !(std::fabs(d.y) <= MAX_VALID_COORD))
        return false;
    out = lPOINT{round_to_int(d.x), round_to_int(d.y)};
    return true;
}

// Positive decimal pin number, or 0 when the name is anything else.
long pin_number(const CString& name) {
    // Nine digits at most keep the value within a 32-bit long. Leading zeros are accepted, so
    // "007" is 7, while "0" gives the same 0 as a name that is no number.
    if (!is_all_digits(name.GetString()) || name.GetLength() > 9)
        return 0;
    return std::strtol(name.GetString(), nullptr, 10);
}

} // namespace

PACKAGE_PLACEMENT::PACKAGE_PLACEMENT(double scale_, double degrees, bool mirror_, lPOINT offset_)
    : scale(scale_), mirror(mirror_), offset(offset_) {
    turn.set_degrees(degrees);
}

dPOINT PACKAGE_PLACEMENT::apply(double x, double y) const {
    // Mirror and scale come before the turn, and the offset last, so the offset is in database
    // units and is neither scaled nor turned. Without a turn, (2, 1) mirrored at scale 10 with
    // offset (100, 50) becomes (80, 60).
    dPOINT p{(mirror ? -x : x) * scale, y * scale};
    if (turn.degrees != 0.0)
        p = turn.rotate(p);
    return dPOINT{p.x + offset.x, p.y + offset.y};
}

lPOLY* PackagePolygon::to_lpoly(double scale) const {
    return to_lpoly(PACKAGE_PLACEMENT(scale, 0.0, false, lPOINT{0, 0}));
}

// The scale here goes from database units to package units, the inverse of the one to_lpoly takes.
// The start of the first edge is written once; then a straight edge adds its end vertex and an arc
// adds its centre and its end.
PackagePolygon PackagePolygon::from_lpoly(const lPOLY& poly, double scale) {
    PackagePolygon out;
    bool first = true;
    poly.for_each_edge([&](const lPOLY_EDGE& edge, int32_t) {
        const lPOINT a = edge.start_point(), b = edge.end_point();
        if (first) {
            out.points.push_back(PackagePoint{k_point_vertex, a.x * scale, a.y * scale});
            first = false;
        }
        if (edge.is_arc())
            out.points.push_back(PackagePoint{edge.is_ccw() ? k_point_centre_ccw : k_point_centre_cw,
                                              edge.centre.x * scale, edge.centre.y * scale});
        out.points.push_back(PackagePoint{k_point_vertex, b.x * scale, b.y * scale});
    });
    return out;
}

PackagePolygon PackagePolygon::circle_polygon(double diameter) {
    const double r = diameter / 2;
    PackagePolygon out;
    // Four counter-clockwise quarter arcs about the origin, with the first vertex repeated to
    // close the ring: five vertices and four centres, nine points in all.
    const double corners[5][2] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}, {r, 0}};
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            out.points.push_back(PackagePoint{k_point_centre_ccw, 0.0, 0.0});
        out.points.push_back(PackagePoint{k_point_vertex, corners[i][0], corners[i][1]});
    }
    return out;
}

// Works on the converted polygon, so arcs count as the database shape has them. On failure the
// output is left alone, which pin_points relies on.
bool PackagePolygon::box_centre(double scale, lPOINT& out) const {
    std::unique_ptr<lPOLY> poly(to_lpoly(scale));
    if (!poly)
        return false;
    const lRECT& b = poly->box;
    // The sum is taken in 64 bits because two int32 corners can overflow together; the division
    // truncates towards zero, so -3 and 0 give -1.
    out = lPOINT{static_cast<int32_t>((int64_t(b.xmin) + b.xmax) / 2),
                 static_cast<int32_t>((int64_t(b.ymin) + b.ymax) / 2)};
    return true;
}

void PackagePolygon::rotate(double degrees) {
    if (degrees == 0.0)
        return;
    // Degrees to radians. Arc centres turn along with the vertices, and their kinds stay, since a
    // rotation keeps the direction of travel.
    const double a = degrees * 0.017453292519943295;
    const double c = std::cos(a), s = std::sin(a);
    for (PackagePoint& p : points) {
        const double x = p.x * c - p.y * s, y = p.x * s + p.y * c;
        p.x = x;
        p.y = y;
    }
}

void PackagePolygon::mirror_x() {
    // Reflecting x reverses the direction of travel, so each arc centre swaps its kind; otherwise
    // the arcs would bulge to the wrong side.
    for (PackagePoint& p : points) {
        p.x = -p.x;
        if (p.kind == k_point_centre_ccw)
            p.kind = k_point_centre_cw;
        else if (p.kind == k_point_centre_cw)
            p.kind = k_point_centre_ccw;
    }
}

// Walks the points while holding the last vertex, because an arc needs its start, its centre and
// the vertex after it. Any point that cannot be used gives null for the whole polygon, never a
// partial shape. The caller owns the result.
lPOLY* PackagePolygon::to_lpoly(const PACKAGE_PLACEMENT& placement) const {
    if (points.empty() || points[0].kind != k_point_vertex)
        return nullptr;
    lPOINT previous;
    if (!to_db_point(placement, points[0], previous))
        return nullptr;
    lPOLY_COLLECTOR collector;
    collector.start(&previous);
    for (size_t i = 1; i < points.size(); ++i) {
        const PackagePoint& p = points[i];
        lPOINT q;
        if (p.kind == k_point_vertex) {
            if (!to_db_point(placement, p, q))
                return nullptr;
            collector.add_point(q);
            previous = q;
            continue;
        }
        // A centre must be followed by a vertex to end the arc; this also turns away unknown kinds
        // and a centre at the end of the list.
        if ((p.kind != k_point_centre_ccw && p.kind != k_point_centre_cw) ||
            i + 1 >= points.size() || points[i + 1].kind != k_point_vertex)
            return nullptr;
        lPOINT centre;
        if (!to_db_point(placement, p, centre) || !to_db_point(placement, points[i + 1], q))
            return nullptr;
        // A mirror turns every arc the other way round.
        const bool ccw = (p.kind == k_point_centre_ccw) != placement.mirror;
        lARC arc;
        arc.centre = centre;
        // The arc's ends are held relative to its centre, after all three points have been rounded
        // to database units.
        arc.start = previous - centre;
        arc.end = q - centre;
        try {
            arc.complete(ccw);
        } catch (const std::exception&) {
            return nullptr; // no centre fits both ends
        }
        // A tiny arc can round to radius 0; it then becomes a plain step to its end point.
        if (arc.radius > 0)
            collector.add_arc(arc, -1);
        else
            collector.add_point(q);
        previous = q;
        // The end vertex has been used by the arc, so the loop must not add it again.
        ++i;
    }
    auto poly = std::make_unique<lPOLY>();
    if (!collector.make_polygon(*poly) || poly->is_degenerate())
        return nullptr;
    // Gives the outlines one direction whatever order their points were listed in.
    poly->orient(false);
    return poly.release();
}

// Kinds are copied unchecked; an unusable one only shows when to_lpoly returns null.
void PackagePolygon::from_proto(const KRVProto::Package_Polygon& message) {
    points.clear();
    points.reserve(static_cast<size_t>(message.point_size()));
    for (const auto& p : message.point())
        points.push_back(PackagePoint{static_cast<int32_t>(p.kind()), p.x(), p.y()});
}

// Points are appended, so the message should arrive empty.
void PackagePolygon::to_proto(KRVProto::Package_Polygon& message) const {
    for (const PackagePoint& p : points) {
        KRVProto::Package_Point* out = message.add_point();
        out->set_kind(static_cast<KRVProto::Package_PointKind>(p.kind));
        out->set_x(p.x);
        out->set_y(p.y);
    }
}

double Package::units_scale() const {
    return db_units_per(units);
}

std::pair<int32_t, int32_t> Package::size() const {
    // An inverted box, as compute_box leaves when there are no vertices, and a box holding NaN
    // both count as size zero.
    if (!(xmin <= xmax && ymin <= ymax))
        return {0, 0};
    const double s = units_scale();
    const double w = (xmax - xmin) * s, h = (ymax - ymin) * s;
    // A box may reach from -MAX_VALID_COORD to +MAX_VALID_COORD, so its side may be twice the
    // coordinate limit.
    if (!(w <= MAX_VALID_COORD * 2.0 && h <= MAX_VALID_COORD * 2.0))
        return {0, 0};
    return {round_to_int(w), round_to_int(h)};
}

double Package::mils_to_units(double v) const {
    // 100 mils give 0.1 for unit 0, 100 for unit 1, 0.254 for unit 2 and 2.54 for unit 3. Any
    // other unit gives 0.
    switch (units) {
    case 0:
        return v / 1000;
    case 1:
        return v;
    case 2:
        return v * 2.54 / 1000;
    case 3:
        return v * 2.54 / 100;
    default:
        return 0.0;
    }
}

std::vector<CString> Package::pin_names() const {
    std::vector<CString> out;
    out.reserve(pins.size());
    for (const PackagePin& p : pins)
        out.push_back(p.name);
    return out;
}

// The position counts from 1, so 0 is refused and k = 1 names pins[0]. The pins are not sorted
// again after a rename.
bool Package::set_pin_name(size_t k, const CString& text) {
    if (k < 1 || k > pins.size())
        return false;
    pins[k - 1].name = text;
    return true;
}

void Package::compute_box() {
    // Starting inverted lets the first vertex set all four sides. Stencil outlines take no part.
    xmin = ymin = DBL_MAX;
    xmax = ymax = -DBL_MAX;
    auto take = [&](const PackagePolygon& polygon) {
        for (const PackagePoint& p : polygon.points) {
            // An arc's centre need not lie on the outline, so it must not widen the box.
            if (p.kind != k_point_vertex)
                continue;
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
    };
    for (const PackagePolygon& p : outlines)
        take(p);
    for (const PackagePin& p : pins)
        take(p.outline);
}

std::string Package::serialized() const {
    KRVProto::Package message;
    to_proto(message);
    std::string out;
    message.SerializeToString(&out);
    return out;
}

bool Package::same_image(const Package& other) const {
    // Everything to_proto writes takes part, including names, the order of outlines and the stored
    // box. The box is written with ten significant digits, so smaller differences in it do not
    // count.
    return serialized() == other.serialized();
}

// Outlines come first, then pins, and polygons that do not convert are left out, so positions in
// this chain do not map back to pins.
std::unique_ptr<lPOLYGROUP_CHAIN> Package::footprint_chain() const {
    auto chain = std::make_unique<lPOLYGROUP_CHAIN>();
    const double s = units_scale();
    for (const PackagePolygon& p : outlines)
        if (lPOLY* poly = p.to_lpoly(s))
            chain->push_back(new_poly_group(poly));
    for (const PackagePin& p : pins)
        if (lPOLY* poly = p.outline.to_lpoly(s))
            chain->push_back(new_poly_group(poly));
    return chain;
}

std::unique_ptr<lPOLYGROUP_CHAIN> Package::pin_chain() const {
    auto chain = std::make_unique<lPOLYGROUP_CHAIN>();
    const double s = units_scale();
    // One group is kept for each pin even when its outline does not convert. Adding at the front
    // reverses the order: pins 1, 2, 3 stand as 3, 2, 1.
    for (const PackagePin& p : pins)
        chain->push_front(new_poly_group(p.outline.to_lpoly(s)));
    return chain;
}

std::unique_ptr<lPOLYGROUP_CHAIN> Package::stencil_chain() const {
    auto chain = std::make_unique<lPOLYGROUP_CHAIN>();
    const double s = units_scale();
    // Built like the pin chain: reversed, with a group for every stencil outline.
    for (const PackagePolygon& p : stencilOutlines)
        chain->push_front(new_poly_group(p.to_lpoly(s)));
    return chain;
}

std::vector<PIN_POINT> Package::pin_points() const {
    std::vector<PIN_POINT> out;
    out.reserve(pins.size());
    for (const PackagePin& p : pins) {
        // The entries match the pins one for one and in order; a pin that does not convert keeps
        // the point (0, 0).
        PIN_POINT point{p.name, lPOINT{0, 0}};
        p.outline.box_centre(units_scale(), point.point);
        out.push_back(point);
    }
    return out;
}

bool Package::has_overlapping_pins() const {
    // Two pins interact when their boxes meet and their edges meet or one holds a point of the
    // other; a pin that does not convert is an empty group and meets nothing.
    const std::unique_ptr<lPOLYGROUP_CHAIN> chain = pin_chain();
    for (const lPOLYGROUP* g = chain->head; g; g = g->next) {
        if (!g->outline())
            continue;
        // Starting behind the outer group tests each pair once and never a pin against itself.
        for (const lPOLYGROUP* h = g->next; h; h = h->next)
            if (h->outline() && groups_overlap(*g, *h))
                return true;
    }
    return false;
}

int Package::pin_layout_class() const {
    // The rows value of the pin centres, with the landing tolerance of the stencil rows.
    std::vector<lPOINT> centres;
    for (const PIN_POINT& p : pin_points())
        centres.push_back(p.point);
    return positions_rows(centres);
}

bool Package::same_pin_area(const Package& other) const {
    // The chains carry outlines without names, so renaming pins does not affect the result. Both
    // chains live until the comparison ends.
    return group_chains_same_area(*pin_chain(), *other.pin_chain());
}

std::unique_ptr<Package> Package::from_cam(const CString& name, const char* part_number,
                                           const lPOLYGROUP* outline,
                                           const lPOLYGROUP_CHAIN& pin_groups,
                                           const lPOLYGROUP_CHAIN* stencil, int32_t unit) {
    auto p = std::make_unique<Package>();
    p->name = name;
    if (part_number && *part_number)
        p->manufacturerPartNumber = part_number;
    p->units = unit;
    const double per = db_units_per(unit);
    // Database units are divided by their number per package unit. A unit without a positive
    // factor gives 0, which puts all points at the origin.
    const double s = per > 0 ? 1.0 / per : 0.0;
    lRECT box;
    if (outline && outline->outline()) {
        p->outlines.push_back(PackagePolygon::from_lpoly(*outline->outline(), s));
        box.include(outline->outline()->box);
    }
    int n = 0;
    for (const lPOLYGROUP* g = pin_groups.head; g; g = g->next) {
        if (!g->outline())
            continue;
        PackagePin pin;
        // The counter moves only for groups that have an outline, so the names run without gaps: a
        // group, an empty one and another group give pins "1" and "2".
        pin.name.Format("%d", ++n);
        pin.outline = PackagePolygon::from_lpoly(*g->outline(), s);
        p->pins.push_back(std::move(pin));
    }
    box.include(pin_groups.get_bbox());
    for (const lPOLYGROUP* g = stencil ? stencil->head : nullptr; g; g = g->next)
        if (g->outline())
            p->stencilOutlines.push_back(PackagePolygon::from_lpoly(*g->outline(), s));
    // The box covers the body outline and the pins but not the stencil. With neither present, the
    // package keeps its initial box values.
    if (!box.is_inverted()) {
        p->xmin = box.xmin * s;
        p->ymin = box.ymin * s;
        p->xmax = box.xmax * s;
        p->ymax = box.ymax * s;
    }
    p->sort_pins();
    return p;
}

CString Package::description() const {
    CString text = format_string("Package Name: %s", name.GetString());
    if (pitch != 0.0)
        text += format_string(". Pitch: %g %s", pitch, unit_name(units));
    return text;
}

// Works all or nothing: one name that is not a positive number leaves the list as it was.
// Otherwise the pins are ordered by value and renamed in plain decimal, and of several pins with
// one number the last wins. So "10", "2", "02" become "2", with the third pin's outline, and "10".
void Package::sort_pins() {
    std::map<long, size_t> order; // number -> index of the last pin of that number
    for (size_t i = 0; i < pins.size(); ++i) {
        const long n = pin_number(pins[i].name);
        if (n <= 0)
            return;
        order[n] = i;
    }
    std::vector<PackagePin> sorted;
    sorted.reserve(order.size());
    for (const auto& [number, index] : order) {
        PackagePin pin;
        pin.name.Format("%ld", number);
        // Each index appears once in the map, so no outline is moved from twice.
        pin.outline = std::move(pins[index].outline);
        sorted.push_back(std::move(pin));
    }
    pins = std::move(sorted);
}

void Package::from_proto(const KRVProto::Package& message) {
    name = CString(proto_text(message.name().c_str()).c_str());
    units = find_unit_keyword(proto_text(message.units().c_str()).c_str());
    pitch = message.pitch();
    // Resizing may keep old polygons, which is harmless because each one clears its points before
    // it is filled.
    outlines.resize(static_cast<size_t>(message.outlines_size()));
    for (int i = 0; i < message.outlines_size(); ++i)
        outlines[static_cast<size_t>(i)].from_proto(message.outlines(i));
    pins.resize(static_cast<size_t>(message.pins_size()));
    for (int i = 0; i < message.pins_size(); ++i) {
        pins[static_cast<size_t>(i)].name =
            CString(proto_text(message.pins(i).name().c_str()).c_str());
        pins[static_cast<size_t>(i)].outline.from_proto(message.pins(i).outline());
    }
    // The box: four reals separated by runs of spaces; missing ones read as 0.
    double box[4] = {0, 0, 0, 0};
    const std::string& corners = message.corners();
    size_t at = 0;
    for (double& v : box) {
        at = corners.find_first_not_of(' ', at);
        if (at == std::string::npos)
            break;
        // A last number without a trailing space ends at the string's end. The next search then
        // finds nothing and the loop stops, so "0 0  5" leaves the fourth value at 0.
        const size_t end = std::min(corners.find(' ', at), corners.size());
        v = parse_real(CString(corners.substr(at, end - at)));
        at = end;
    }
    xmin = box[0];
    ymin = box[1];
    xmax = box[2];
    ymax = box[3];
    // Zero stands for a factor that was not given, so the present value stays. The part number is
    // treated alike when empty.
    if (message.padwidthlowfactor() != 0)
        padWidthLowFactor = message.padwidthlowfactor();
    if (message.padwidthhighfactor() != 0)
        padWidthHighFactor = message.padwidthhighfactor();
    if (!message.manufacturerpartnumber().empty())
        manufacturerPartNumber =
            CString(proto_text(message.manufacturerpartnumber().c_str()).c_str());
    stencilOutlines.resize(static_cast<size_t>(message.stenciloutlines_size()));
    for (int i = 0; i < message.stenciloutlines_size(); ++i)
        stencilOutlines[static_cast<size_t>(i)].from_proto(message.stenciloutlines(i));
    // Has to come after names and outlines are loaded, since it reorders both together and may
    // drop pins with repeated numbers.
    sort_pins();
}

void Package::to_proto(KRVProto::Package& message) const {
    message.set_name(proto_text(name.GetString()));
    // The range check protects the table index; with any other unit the field is not set.
    if (units >= 0 && units <= 4)
        message.set_units(g_unit_names[units]);
    message.set_pitch(pitch);
    for (const PackagePolygon& p : outlines)
        p.to_proto(*message.add_outlines());
    for (const PackagePin& pin : pins) {
        KRVProto::Package_Pin* out = message.add_pins();
        out->set_name(proto_text(pin.name.GetString()));
        pin.outline.to_proto(*out->mutable_outline());
    }
    for (const PackagePolygon& p : stencilOutlines)
        p.to_proto(*message.add_stenciloutlines());
    // A box never set would not read back as written: it is stored as the zero box.
    const bool unset = !(xmin <= xmax && ymin <= ymax) || !std::isfinite(xmin) ||
                       !std::isfinite(xmax) || !std::isfinite(ymin) || !std::isfinite(ymax);
    // The order xmin, ymin, xmax, ymax and the single spaces are what from_proto splits on, so
    // both must change together.
    message.set_corners(format_cstring("%.10g %.10g %.10g %.10g", unset ? 0.0 : xmin,
                                       unset ? 0.0 : ymin, unset ? 0.0 : xmax, unset ? 0.0 : ymax)
                            .GetString());
    message.set_padwidthlowfactor(padWidthLowFactor);
    message.set_padwidthhighfactor(padWidthHighFactor);
    message.set_manufacturerpartnumber(proto_text(manufacturerPartNumber.GetString()));
}

} // namespace KRV
