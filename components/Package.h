#pragma once
// A package (footprint) as the job keeps it: outline drawing, pins with their pad shapes and
// stencil openings, every length a real in the package's own unit (`units`: 0 inch, 1 mil, 2 cm,
// 3 mm, 4 micron, -1 none) and relative to the package origin, the point that a placed
// component's centre puts on the board. Converted from and to the KRVProto::Package message of
// the job file and the package file; placed in database units by `PackagePolygon::to_lpoly`.

#include "geometry/SIN_COS.h"
#include "geometry/geometry_types.h"
#include "platform/CString.h"

#include <cfloat>
#include <cstdint>
#include <vector>

namespace KRVProto {
class Package;
class Package_Polygon;
} // namespace KRVProto

class lPOLY;

namespace KRV {

// Kinds of a polygon record: a corner, or the centre of an arc from the vertex before it to the
// vertex after it, turning counter-clockwise or clockwise.
enum : int32_t {
    k_point_vertex = 0,
    k_point_centre_ccw = 1,
    k_point_centre_cw = 2,
};

struct PackagePoint {
    int32_t kind = k_point_vertex;
    double x = 0.0;
    double y = 0.0;
};

// Where package coordinates land in database units: scaled, turned counter-clockwise about the
// origin, then (when mirror is set) x negated, then moved by the offset.
struct PACKAGE_PLACEMENT {
    PACKAGE_PLACEMENT(double scale, double degrees, bool mirror, lPOINT offset);

    double scale = 1.0; // database units per package unit
    bool mirror = false;
    lPOINT offset{0, 0};
    SIN_COS turn; // the turn, its sine and cosine taken once for every point placed
    dPOINT apply(double x, double y) const;
};

// A closed outline: records as read; a well-formed one starts with a vertex and every centre is
// followed by a vertex.
struct PackagePolygon {
    std::vector<PackagePoint> points;

    // A new closed counter-clockwise polygon (caller owns) in database units, or null when the
    // records are malformed, the result collapses or leaves the valid coordinate range.
    lPOLY* to_lpoly(const PACKAGE_PLACEMENT& placement) const;
    void from_proto(const KRVProto::Package_Polygon& message);
    void to_proto(KRVProto::Package_Polygon& message) const;
};

struct PackagePin {
    CString name;
    PackagePolygon outline;
};

class Package {
public:
    CString name;
    CString manufacturerPartNumber = "Unknown";
    int32_t units = -1;
    double pitch = 0.0;
    // The box; inverted (unset) until a builder sets it.
    double xmin = DBL_MAX;
    double xmax = -DBL_MAX;
    double ymin = DBL_MAX;
    double ymax = -DBL_MAX;
    double padWidthLowFactor = 0.3;
    double padWidthHighFactor = 1.4;
    std::vector<PackagePolygon> outlines;
    std::vector<PackagePin> pins;
    std::vector<PackagePolygon> stencilOutlines;

    // Database units per package unit; 0 for a unit code outside 0..4.
    double units_scale() const;
    // "Package Name: <name>", then ". Pitch: <pitch> <unit>" when the pitch is not 0 (the
    // package's own unit, singular).
    CString description() const;
    // Pins named by positive decimal numbers are put in numeric order (equal numbers collapse,
    // the later polygon kept); any other name keeps the order as it is.
    void sort_pins();
    // Fills the package from a message (defaults where the message has zero values).
    void from_proto(const KRVProto::Package& message);
    void to_proto(KRVProto::Package& message) const;
};

} // namespace KRV
