#pragma once
// Polygon offsetting: swell (positive width) or shrink (negative width) polygons and groups.
//
// Every entry takes a signed width w in database units; the boundary moves by h = w / 2
// (toward zero), so widths -1, 0 and 1 change nothing. A positive width moves an outline
// outward and its holes inward. `sharp_corners` replaces the round joint at a convex corner of
// a growing boundary by the mitre point where the corner rule allows it (a corner of at least
// 85 degrees whose mitre point lies within six offset distances of the input's vertex).
//
// Circles, concentric rings and axis-parallel rectangles are offset directly. Every other ring
// goes through the Voronoi kit (polyops/VORONOI_KIT.h), whose curves come back here through
// OFFSETS_TO_POLYGONS: arcs stay arcs, except that arcs at most 40 units high are flattened
// before the kit sees them and an offset arc whose ends lie within 10 units (per axis) becomes
// a straight edge.
//
// Results: new groups owned by the caller, outlines counter-clockwise and holes clockwise
// (OffsetPolygons: outlines in the ring's own sense). Empty outcomes are not errors. The kit's
// errors (std::runtime_error "Voronoi kit: ...") and std::bad_alloc reach the caller; the
// chain handed to offset_group_chain is then left as it was. Process-wide state:
// `g_offset_result` and `g_offset_magnitude`, so offsets are not re-entrant (the progress
// callback must not start one). User-interface thread only.

#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/VORONOI_KIT.h"

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

// The groups the receiver collects for the ring being offset, and |h| of that ring.
extern lPOLYGROUP_CHAIN g_offset_result;
extern uint32_t g_offset_magnitude;

// One collected piece of an offset curve.
struct OFFSET_EDGE {
    lPOINT start;
    lPOINT end;
    lPOINT centre;
    int32_t direction = 0; // 0 straight, +1 counter-clockwise arc, -1 clockwise arc
    int32_t radius = 0;    // an arc's radius, rounded from the kit's exact one
    dPOINT exact_start;    // the start as the kit gave it, before rounding
};

// The receiver of the kit's offset curves: each curve becomes one polygon (after the corner
// rule when sharp corners are asked for), pushed as a group of its own at the front of
// g_offset_result.
class OFFSETS_TO_POLYGONS : public iOFFSETS_TO_POLYGONS {
public:
    explicit OFFSETS_TO_POLYGONS(bool sharp_corners) : sharp_corners_(sharp_corners) {}
    void begin_curve() override;
    void end_curve() override;
    void add_line(double x1, double y1, double x2, double y2) override;
    void add_arc(double x1, double y1, double x2, double y2, double cx, double cy,
                 bool ccw) override;

    // The mitre rule over the collected curve; true when it changed a corner.
    bool apply_corner_rule();
    // Arc ends moved onto the arc's rounded radius (the neighbouring edges with them), so that
    // completing the arc keeps its centre; where two arcs meet, onto both circles where an
    // integer point near the kit's meeting point lies on both. A vertex where a straight edge
    // meets its neighbour at a tangent slides along it (up to three units) to the integer point
    // nearest the straight edge's exact line, so that rounding does not turn the edge.
    void snap_arc_ends();
    const std::list<OFFSET_EDGE>& edges() const { return edges_; }

private:
    std::list<OFFSET_EDGE> edges_;
    bool sharp_corners_;
};

// Replaces every group of the chain by its offset (later groups' results first); empty results
// are dropped. Nothing happens when w / 2 is 0.
void offset_group_chain(lPOLYGROUP_CHAIN& chain, int w, bool sharp_corners,
                        const std::function<void()>& progress = {});
// The offset of one group as a new chain of groups (null for an empty result; a copy when
// w / 2 is 0); the group is not changed. `progress` is called before the outline and before
// each hole.
lPOLYGROUP* offset_group(const lPOLYGROUP& group, int w, bool sharp_corners,
                         const std::function<void()>& progress = {});
// The offsets of one group by several widths, each as offset_group gives it (element k for
// widths[k]; empty where nothing remains), with each ring of the group handed to the Voronoi
// kit once for all of them. `progress` is called before the outline and before each hole.
std::vector<lPOLYGROUP_CHAIN> offset_group_widths(const lPOLYGROUP& group,
                                                  const std::vector<int>& widths,
                                                  bool sharp_corners,
                                                  const std::function<void()>& progress = {});
// The shrink (w < 0) of a group without holes whose outline has only straight edges, built
// directly: every edge moved inward, neighbours at a convex corner cut off at their meeting, an
// arc of the offset distance about every concave corner. True with the result in `out` (the
// groups offset_group would give, outline counter-clockwise) when that ring is shown to be the
// offset: every moved edge keeps a length after the cuts and no two pieces that do not follow
// each other come within two units (no part of the shape is narrower than the shrink). False
// (nothing changed) where it cannot show it, or for a ring the general offset answers directly
// (rectangles, rings that vanish): offset_group is then the way.
bool shrink_straight_outline_directly(const lPOLYGROUP& group, int w, lPOLYGROUP_CHAIN& out);
// The offset of one ring as a new chain of groups, null when nothing remains. Changes `poly`
// (shallow arcs become chords): hand it a copy.
lPOLYGROUP* OffsetPolygons(lPOLY& poly, int w, bool sharp_corners);
// A circle (its 5-word arc header: marker, centre x, centre y, radius, flags) moved by d:
// null below radius 1.
lPOLYGROUP* offset_circle(int d, const int32_t* circle);
// The box moved outward by d (inward for negative d): null when it empties; rounded corners of
// radius d when growing without sharp corners.
lPOLYGROUP* offset_rectangle(int d, const lRECT& box, bool sharp_corners);
