#pragma once
// The Voronoi kit: offsets, medial axis and largest inscribed circle of closed rings of straight
// and circular-arc sites, given in database units as doubles.
//
// One kit object serves the process (`g_voronoi_kit`); a run is always reset, add sites,
// compute, derive (an offset, the medial axis or the inscribed circle), read back, release.
//
// - The diagram is Boost.Polygon's segment Voronoi diagram over integer sites: the sites are
//   moved to the centre of their box and scaled by a power of two (at most 16) that keeps them
//   within 2^29, and arc sites are cut into chords of sagitta at most 0.25 unit for the diagram
//   only. Boost.Polygon needs segments that meet only at their ends; sites that cross or touch
//   elsewhere are refused with a std::runtime_error.
// - Offsets are not read from the diagram: the raw offset ring of every input ring is built
//   from the true sites (straight sites moved sideways, arc radii changed and an arc dropped at
//   radius 0 or less, convex joints closed by an arc of the offset distance about the vertex,
//   the others cut where their moved sites cross, or through the vertex where those do not
//   cross within both or a site would be left shorter than half a unit; a site whose two cuts
//   cross over is left out where its neighbours cross), and the regions that ring winds round
//   in the input ring's own sense are kept by the Boolean engine's positive-winding clean
//   (polyops/set_operations.h), so arcs stay arcs. A raw ring whose only tangles are the loops
//   through the vertices where moved sites overlap skips the clean
//   (polyops/offset_ring_untangling.h).
//   The curves are handed to an iOFFSETS_TO_POLYGONS receiver.
// - The medial axis is made of the diagram's primary edges inside the region (rings: outline
//   counter-clockwise, holes clockwise, so the region lies left of every site); curved edges are
//   sampled within 0.25 unit. Points are database units.
// - The inscribed circle is the interior Voronoi vertex of largest clearance, the clearance
//   measured to the true sites; a lone full circle is answered directly.
//
// Failures: every error is a std::runtime_error whose text begins "Voronoi kit: "; the kit's
// data are released before it is thrown. std::bad_alloc passes through the same way.
// Process-wide state: the kit object. User-interface thread only; one computation at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The receiver of offset curves: per closed curve begin_curve, its pieces in order, end_curve.
// Coordinates are database units; `ccw` says the arc turns counter-clockwise about its centre.
class iOFFSETS_TO_POLYGONS {
public:
    virtual void begin_curve() = 0;
    virtual void end_curve() = 0;
    virtual void add_line(double x1, double y1, double x2, double y2) = 0;
    virtual void add_arc(double x1, double y1, double x2, double y2, double cx, double cy,
                         bool ccw) = 0;

protected:
    ~iOFFSETS_TO_POLYGONS() = default;
};

// A medial-axis edge: its two ends in database units.
using MEDIAL_AXIS_CALLBACK = std::function<void(double x1, double y1, double x2, double y2)>;

class VORONOI_KIT {
public:
    VORONOI_KIT();
    ~VORONOI_KIT();
    VORONOI_KIT(const VORONOI_KIT&) = delete;
    VORONOI_KIT& operator=(const VORONOI_KIT&) = delete;

    // Discards all input and results.
    void reset();
    // A straight site from (x1, y1) to (x2, y2).
    void AddVoronoiSegment(double x1, double y1, double x2, double y2);
    // An arc site from (sx, sy) to (ex, ey) about (cx, cy); orientation +1 counter-clockwise,
    // -1 clockwise. Equal ends make a full circle.
    void AddVoronoiArc(double sx, double sy, double ex, double ey, double cx, double cy,
                       int orientation);
    // Takes the sites as new input: they must close into rings (each site starting where the
    // one before it ended, the last of a ring ending where its first began). `bound` is the
    // region bound of the caller's kit interface; every result here is exact over the whole
    // plane, so it only has to be at least 1.
    void compute_diagram(int bound);
    // The sagitta (database units, above 0) within which arc sites become chords for the
    // diagram of this run, and curved diagram edges are sampled; 0.25 unless set after the
    // reset. A coarser one makes a smaller diagram whose results move by up to about that much.
    void set_chord_sagitta(double sagitta);
    // One offset at distance t > 0 on the left or right side of the sites.
    void compute_offset(double t, bool left_side);
    // The curves of the last offset, each a closed cycle of lines and arcs.
    void EmitOffsetsToSink(iOFFSETS_TO_POLYGONS& sink) const;
    // The medial-axis edges whose spokes to their two sites open by at least `angle` radians
    // and whose largest clearance is at least `distance`.
    void medial_axis(double angle, double distance, const MEDIAL_AXIS_CALLBACK& callback);
    // The centre and radius of the largest circle inside the rings; radius 0 (centre 0, 0)
    // when the region has no interior.
    void inscribed_circle(double& cx, double& cy, double& radius);
    // Frees input, diagram and offsets.
    void release();

    // The number of sites added since the last reset.
    size_t site_count() const;

private:
    struct STATE;
    [[noreturn]] void fail(const char* text);
    void require_computed(const char* what);
    void build_diagram();
    std::unique_ptr<STATE> state_;
};

extern VORONOI_KIT g_voronoi_kit;
