#pragma once
// The medial axis and the largest inscribed circle of polygon groups, through the Voronoi kit
// (polyops/VORONOI_KIT.h). A source hands the kit its edges (outline first, then each hole;
// arcs with their centres); every edge is handed over as it is, nothing merged or flattened.
// Points come back in database units (the kit needs no normalisation, so wmat_to_db is the
// identity).
//
// Failures: the kit's std::runtime_error ("Voronoi kit: ...") after its data are released;
// std::bad_alloc. Process-wide state: the kit. User-interface thread only.

#include "geometry/lPOLYGROUP.h"
#include "polyops/VORONOI_KIT.h"

#include <cstdint>
#include <memory>

namespace WMAT {

// One edge of a source: ends and, for an arc, the centre (database units); orientation 0
// straight, +1 counter-clockwise arc, -1 clockwise arc.
struct EDGE_RECORD {
    double sx = 0, sy = 0, ex = 0, ey = 0;
    double cx = 0, cy = 0;
    int32_t orientation = 0;
};

class IInput {
public:
    virtual ~IInput() = default;
    // The next edge; false when the source is exhausted.
    virtual bool next_edge(EDGE_RECORD& out) = 0;
};

// The edges of its own copy of a group: the outline, then each hole, each polygon from its
// first vertex round to its last edge.
class PolygonToWMAT : public IInput {
public:
    explicit PolygonToWMAT(const lPOLYGROUP& group);
    bool next_edge(EDGE_RECORD& out) override;

private:
    lPOLYGROUP group_;
    const lPOLY* poly_ = nullptr;
    int32_t index_ = 0;
};

} // namespace WMAT

// The centre (rounded half away from zero) and radius of a largest inscribed circle.
struct INSCRIBED_CIRCLE {
    lPOINT centre;
    double radius = 0;
};

// Resets the kit, feeds the source, passes every medial-axis edge (spokes opening by at least
// `angle` radians, clearance reaching `distance`) to the callback, releases the kit.
void compute_medial_axis(WMAT::IInput& source, double angle, double distance,
                         const MEDIAL_AXIS_CALLBACK& callback);
// Resets the kit, feeds the source, stores the largest inscribed circle, releases the kit.
// `sagitta` is the kit's chord sagitta for the run (0: its own).
void largest_inscribed_circle_raw(WMAT::IInput& source, double& cx, double& cy, double& radius,
                                  double sagitta = 0);
// The kit's points are database units already.
inline void wmat_to_db(double&, double&) {}

// The circle of a group (a copy oriented outline counter-clockwise, holes clockwise).
INSCRIBED_CIRCLE largest_inscribed_circle(const lPOLYGROUP& group);
// The kit's own chord sagitta (database units).
inline constexpr double k_inscribed_sagitta = 0.25;
// The radius of a largest inscribed circle from a diagram whose arcs are chords within
// `sagitta` (at least the kit's own): a quick estimate for a caller that only compares the
// radius with a limit. Each result lies within 2 (sagitta + 0.1) of the true largest radius, so
// largest_inscribed_circle's radius lies within inscribed_radius_margin(sagitta) of this one;
// where the limit lies farther from it than that, the comparison comes out as it would with
// the full computation (whose diagram has hundreds of chords for every round end).
double coarse_inscribed_radius(const lPOLYGROUP& group, double sagitta);
inline double inscribed_radius_margin(double sagitta) {
    return 2 * (sagitta + 0.1) + 2 * (k_inscribed_sagitta + 0.1) + 0.5;
}
// Bounds of the radius that largest_inscribed_circle finds for the group, narrowed until they
// lie wholly below `radius` or wholly at or above it (low >= radius), or until the full
// diagram was needed (then low == high, its radius). Coarser diagrams and the clearance of
// arc centres (round pads and ends) settle most groups; the full diagram, whose arcs are
// chorded into hundreds of sites for every round end, runs only for a circle near `radius`
// (and for groups without arcs, where the two are the same). high may be infinite.
struct INSCRIBED_RADIUS_RANGE {
    double low = 0, high = 0;
};
INSCRIBED_RADIUS_RANGE inscribed_radius_range(const lPOLYGROUP& group, double radius);
// The circle of a group as the Boolean engine leaves its results (simple rings meeting only at
// their ends; turned outline counter-clockwise, holes clockwise here), taken as it is, with its
// arcs chorded within `sagitta` for the diagram: its radius lies within 2 (sagitta + 0.1) of the
// largest. Fails with the kit's std::runtime_error where the chords cross or touch.
INSCRIBED_CIRCLE inscribed_circle_of_simple_group(const lPOLYGROUP& group, double sagitta);
// The radius for one polygon (0 for a degenerate one).
double inscribed_radius(const lPOLY* poly);
// pi r^2 over the polygon's absolute area (0 for no area).
double inscribed_area_ratio(const lPOLY& poly);

// A segment across a polygon through its largest inscribed circle: its ends on the boundary,
// its length rounded half away from zero (NO_WIDTH while none is found) and the circle's
// diameter.
struct WIDTH_SEGMENT {
    static constexpr uint32_t NO_WIDTH = 0xFFFFFFFFu;
    END_PTS segment{0, 0, 0, 0x7FFFFFFF};
    uint32_t length = NO_WIDTH;
    double diameter = 0;
};
// The shortest segment found from an edge near the circle's centre (within 1.3 radii) along the
// line through the centre to a crossing on a non-adjacent edge, running inside the polygon and
// at least 4 units long; the search ends at one within 0.5 percent of the diameter. Where the
// line meets the edge itself or a neighbour, the closest points of the two edges are taken.
WIDTH_SEGMENT inscribed_width_segment(const lPOLY& poly);
