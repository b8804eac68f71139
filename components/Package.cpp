#include "components/Package.h"

#include "camcommon/package.pb.h"
#include "camcommon/proto_io.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLY_COLLECTOR.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>

namespace KRV {

namespace {

bool to_db_point(const PACKAGE_PLACEMENT& placement, const PackagePoint& p, lPOINT& out) {
    const dPOINT d = placement.apply(p.x, p.y);
    if (!(std::fabs(d.x) <= MAX_VALID_COORD) || !(std::fabs(d.y) <= MAX_VALID_COORD))
        return false;
    out = lPOINT{round_to_int(d.x), round_to_int(d.y)};
    return true;
}

// Positive decimal pin number, or 0 when the name is anything else.
long pin_number(const CString& name) {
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
    dPOINT p{x * scale, y * scale};
    if (turn.degrees != 0.0)
        p = turn.rotate(p);
    if (mirror)
        p.x = -p.x;
    return dPOINT{p.x + offset.x, p.y + offset.y};
}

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
        arc.start = previous - centre;
        arc.end = q - centre;
        try {
            arc.complete(ccw);
        } catch (const std::exception&) {
            return nullptr; // no centre fits both ends
        }
        if (arc.radius > 0)
            collector.add_arc(arc, -1);
        else
            collector.add_point(q);
        previous = q;
        ++i;
    }
    auto poly = std::make_unique<lPOLY>();
    if (!collector.make_polygon(*poly) || poly->is_degenerate())
        return nullptr;
    poly->orient(false);
    return poly.release();
}

void PackagePolygon::from_proto(const KRVProto::Package_Polygon& message) {
    points.clear();
    points.reserve(static_cast<size_t>(message.point_size()));
    for (const auto& p : message.point())
        points.push_back(PackagePoint{static_cast<int32_t>(p.kind()), p.x(), p.y()});
}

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

CString Package::description() const {
    CString text = format_string("Package Name: %s", name.GetString());
    if (pitch != 0.0)
        text += format_string(". Pitch: %g %s", pitch, unit_name(units));
    return text;
}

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
        pin.outline = std::move(pins[index].outline);
        sorted.push_back(std::move(pin));
    }
    pins = std::move(sorted);
}

void Package::from_proto(const KRVProto::Package& message) {
    name = CString(message.name());
    units = find_unit_keyword(message.units().c_str());
    pitch = message.pitch();
    outlines.resize(static_cast<size_t>(message.outlines_size()));
    for (int i = 0; i < message.outlines_size(); ++i)
        outlines[static_cast<size_t>(i)].from_proto(message.outlines(i));
    pins.resize(static_cast<size_t>(message.pins_size()));
    for (int i = 0; i < message.pins_size(); ++i) {
        pins[static_cast<size_t>(i)].name = CString(message.pins(i).name());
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
        const size_t end = std::min(corners.find(' ', at), corners.size());
        v = parse_real(CString(corners.substr(at, end - at)));
        at = end;
    }
    xmin = box[0];
    ymin = box[1];
    xmax = box[2];
    ymax = box[3];
    if (message.padwidthlowfactor() != 0)
        padWidthLowFactor = message.padwidthlowfactor();
    if (message.padwidthhighfactor() != 0)
        padWidthHighFactor = message.padwidthhighfactor();
    if (!message.manufacturerpartnumber().empty())
        manufacturerPartNumber = CString(message.manufacturerpartnumber());
    stencilOutlines.resize(static_cast<size_t>(message.stenciloutlines_size()));
    for (int i = 0; i < message.stenciloutlines_size(); ++i)
        stencilOutlines[static_cast<size_t>(i)].from_proto(message.stenciloutlines(i));
    sort_pins();
}

void Package::to_proto(KRVProto::Package& message) const {
    message.set_name(proto_text(name.GetString()));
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
    message.set_corners(format_cstring("%.10g %.10g %.10g %.10g", unset ? 0.0 : xmin,
                                       unset ? 0.0 : ymin, unset ? 0.0 : xmax, unset ? 0.0 : ymax)
                            .GetString());
    message.set_padwidthlowfactor(padWidthLowFactor);
    message.set_padwidthhighfactor(padWidthHighFactor);
    message.set_manufacturerpartnumber(proto_text(manufacturerPartNumber.GetString()));
}

} // namespace KRV
