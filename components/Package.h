#pragma once
// A package (footprint) as the job keeps it: outline drawing, pins with their pad shapes and
// stencil openings, every length a real in the package's own unit (`units`: 0 inch, 1 mil, 2 cm,
// 3 mm, 4 micron, -1 none) and relative to the package origin, the point that a placed
// component's centre puts on the board. Converted from and to the KRVProto::Package message of
// the job file and the package file; placed in database units by `PackagePolygon::to_lpoly`.

#include "foundation/geometry_types.h"
#include "geometry/SIN_COS.h"
#include "platform/CString.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KRVProto {
class Package;
class Package_Polygon;
} // namespace KRVProto

class lPOLY;
class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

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

// Where package coordinates land in database units: scaled, x negated when mirror is set, then
// turned counter-clockwise about the origin, then moved by the offset. Every placed result of a
// component (drawn footprint, outline, pins, stencil, pin points) goes through this one order.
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
    // The same at a scale, unplaced.
    lPOLY* to_lpoly(double scale) const;
    // The records of a database polygon times scale: its first vertex, then per edge an arc's
    // centre (CENTERCCW or CENTERCW by its turning sense) and the edge's end vertex, so a
    // closed polygon ends on its first vertex again.
    static PackagePolygon from_lpoly(const lPOLY& poly, double scale);
    // The circle of the diameter about the origin: four quarter arcs, nine records.
    static PackagePolygon circle_polygon(double diameter);
    // Centre of the box of the converted polygon; false when it does not convert.
    bool box_centre(double scale, lPOINT& out) const;
    // Every record turned about the origin (nothing for 0).
    void rotate(double degrees);
    // Every record's x negated; arcs change their turning sense (CENTERCCW <-> CENTERCW), so
    // the polygon stays the mirror image of what it was.
    void mirror_x();
    void from_proto(const KRVProto::Package_Polygon& message);
    void to_proto(KRVProto::Package_Polygon& message) const;
};

struct PackagePin {
    CString name;
    PackagePolygon outline;
};

// A pin's name and the centre of its pad's box (database units).
struct PIN_POINT {
    CString name;
    lPOINT point{0, 0};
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
    // Width and height of the box in database units (0 for an unset box).
    std::pair<int32_t, int32_t> size() const;
    // A length in mils in the package's unit; 0 for micron and unknown codes.
    double mils_to_units(double mils) const;
    std::vector<CString> pin_names() const;
    // Renames the k-th pin, counting from 1; false when there is no such pin.
    bool set_pin_name(size_t k, const CString& text);
    // The box of every vertex of the outlines and pins (centres ignored); inverted when none.
    void compute_box();
    // This package alone as one serialised KRVProto::Package.
    std::string serialized() const;
    bool same_image(const Package& other) const;
    // Database geometry at units_scale, relative to the origin (caller owns):
    // the outlines then the pins, polygons that do not convert left out;
    std::unique_ptr<lPOLYGROUP_CHAIN> footprint_chain() const;
    // one group per pin, the last pin first, an empty group for a pin that does not convert;
    std::unique_ptr<lPOLYGROUP_CHAIN> pin_chain() const;
    // one group per stencil opening, the last first, empty groups kept.
    std::unique_ptr<lPOLYGROUP_CHAIN> stencil_chain() const;
    // Pins in pin order with the centre of their pad; a pin that does not convert sits at the
    // origin.
    std::vector<PIN_POINT> pin_points() const;
    // Two pins whose pads touch, cross or lie one inside the other (pins that do not convert
    // take no part).
    bool has_overlapping_pins() const;
    // How the pin centres are arranged in their box: 1 no pins or all on one line, 2 along two
    // opposite sides, 4 along both pairs of sides, 5 some pin inside the box.
    int pin_layout_class() const;
    // Both packages' pins cover the same area (needs the Boolean engine of the polygon sets).
    bool same_pin_area(const Package& other) const;
    // A package from polygons drawn as CAM data (database units): the outline group's polygon,
    // one pin per group of the pin chain named "1", "2", ... in chain order, one stencil opening
    // per group of the stencil chain, all in the unit given; the box of the outline and the pins.
    static std::unique_ptr<Package> from_cam(const CString& name, const char* part_number,
                                             const lPOLYGROUP* outline,
                                             const lPOLYGROUP_CHAIN& pins,
                                             const lPOLYGROUP_CHAIN* stencil, int32_t unit);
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

// Package::from_cam without a part number or stencil openings: the pins are the groups of the
// chain, named "1", "2", ... in chain order.
inline std::unique_ptr<Package> make_package(const CString& name, const lPOLYGROUP* outline,
                                             const lPOLYGROUP_CHAIN& pins, int32_t unit) {
    return Package::from_cam(name, nullptr, outline, pins, nullptr, unit);
}

} // namespace KRV
