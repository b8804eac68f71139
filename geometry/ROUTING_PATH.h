#pragma once
// A routing path: the path a routing tool follows, the tool that cuts it, the side of the drawn
// path the tool runs on (cutter compensation) and how the tool enters and leaves the cut (the
// lead). Coordinates are database units.
//
// Stored truth: the path, net, spare word, compensation flags, lead record and tool. Derived and
// rebuilt on demand: the compensated path (cached, owned, dropped by every change of the path,
// the side or the offset mode), the lead edges and the entry direction (rebuilt at the end of
// every edit). The element's custom properties live beside the record in the element store.

#include "geometry/lPOLY.h"
#include "geometry/lPOLY_EDGE.h"

#include <cstdint>
#include <functional>
#include <memory>

struct CHORD_PARAMS;

// How the tool enters and leaves the cut.
struct ROUTING_LEAD {
    int32_t mode = 0;      // 0 none, 1 straight lead lines, 2 tangent lead arcs
    double position = 0.0; // attach point: perimeter parameter on the compensated path (0..1)
    double overlap = 0.0;  // run past the attach point before leaving, in tool diameters
    double along = 0.0;    // lead-in start relative to the attach point, along the path direction
    double left = 0.0;     // the same, to the left of the path direction

    // Derives the lead from a line whose p1 is the lead's far end and p2 the attach point on
    // `path` (snapped to a vertex within the snap tolerance). An open path or an attach point on
    // no edge sets mode 0 and nothing else; a zero-length line sets mode 0 and the position;
    // otherwise position, along and left are set and the mode is left as the caller set it.
    void from_line(const END_PTS& line, lPOLY& path);
    // Restores the lead from stored lead edges on `path`: the lead-in's end and the lead-out's
    // start are moved onto the path; mode 1, or 2 when the lead-in is an arc; with a diameter
    // above 0 the overlap is the path length from the lead-in's end to the lead-out's start in
    // diameters.
    void from_lead_edges(const lPOLY_EDGE& lead_in, const lPOLY_EDGE& lead_out, lPOLY& path,
                         int32_t diameter);
};

// The lead-in and lead-out edges a lead gives on a path.
struct LEAD_EDGES {
    lPOLY_EDGE lead_in;
    lPOLY_EDGE lead_out;

    // Computes both edges for the lead on `path` with the tool diameter; returns the word index
    // of the path edge the lead attaches to (0 for an open path, whose lead edges are the
    // zero-length edges at its two ends).
    int32_t compute(const ROUTING_LEAD& lead, lPOLY& path, int32_t diameter);
};

// The vector (along, left) in the frame of the edge's direction at p, rounded.
lPOINT lead_vector_at(const lPOLY_EDGE& edge, lPOINT p, double along, double left);
// The arc from `from` to `to` that touches the edge's direction at p (a point of the edge), the
// short way round, in traversal form. When no such arc exists (the chord runs along the edge's
// direction) the straight edge from `from` to `to`.
lPOLY_EDGE tangent_arc_to(const lPOLY_EDGE& edge, lPOINT p, lPOINT from, lPOINT to);

// Tolerances in database units: the snap of lead attach points (1.5 mil), the clean-up before
// polyline offsets (0.1 mil) and the offset tolerance (1 mil).
int32_t rout_snap_tolerance();
int32_t rout_cleanup_tolerance();
int32_t rout_offset_tolerance();

// The zero-length straight edge at p.
lPOLY_EDGE zero_length_edge(lPOINT p);

enum : uint8_t {
    k_rout_compensated = 0x2,   // the tool runs beside the path, not on it
    k_rout_positive_side = 0x4, // with compensation: the positive offset side ("Right")
    k_rout_open_offsets = 0x8,  // closed paths offset as polylines
};

class ROUTING_PATH;

// What a routing path needs from the layers above it: the offset that gives its compensated
// path (the polygon operations), whether a ring crosses itself (the edge trees) and its tool's
// diameter (the job's tool table in the element database). The compensated path is part of the
// path wherever it is stored, read, drawn and measured, the element database and the polygon
// sets included, so the path reaches them through this seam, checked at start-up. The offset
// and the crossing test are filled before main by polyops/routing_path_offset.cpp (the polygon
// operations library's link options keep that object in every program); a path that needs one
// of them empty throws std::logic_error naming the seam and the entry.
struct ROUTING_PATH_SERVICES {
    // offset_routing_path (polyops/routing_path_offset.h).
    std::unique_ptr<lPOLY> (*offset)(const ROUTING_PATH& path, int32_t d,
                                     bool polyline_mode) = nullptr;
    // lPOLY::has_crossings(false) (polysets/edge_contacts.cpp).
    bool (*ring_crosses_itself)(const lPOLY& ring) = nullptr;
    // The diameter (database units) of a tool number in the job's tool table, filled with the
    // element database at start-up (install_tool_diameters, database/aperture_services.h).
    // Empty in a plain test of the layers below the database: every tool has diameter 0.
    int32_t (*tool_diameter)(int32_t tool) = nullptr;
};
extern ROUTING_PATH_SERVICES g_routing_path_services;

class ROUTING_PATH {
public:
    lPOLY path;                     // closed ring or open polyline (POLY_OPEN)
    int32_t net = -64;              // -64: no net
    uint32_t spare = 0;             // copied with the element, not interpreted here
    uint8_t compensation_flags = 0; // k_rout_* bits
    ROUTING_LEAD lead;
    int32_t tool = 0;        // 1..255
    lPOLY_EDGE lead_in;      // from the lead start to the attach point
    lPOLY_EDGE lead_out;     // from the overlap end to the lead end
    lPOINT entry_direction;  // direction the tool enters in, for the entry mark
    int32_t path_number = 0; // serial number the NC reader gives its paths

    // Empty path, no net, no lead.
    ROUTING_PATH() = default;
    // A copy of `path` cut by `tool`; computes the compensated path and puts a lead of mode 0 at
    // its first vertex.
    ROUTING_PATH(const lPOLY& path, int32_t tool, uint32_t spare, uint8_t flags);
    // Copies every field, the net included (saving and undo copy elements and must not lose
    // their nets), and deep-copies the cache. A copy meant as a new, unconnected element sets
    // its net to -64 itself.
    ROUTING_PATH(const ROUTING_PATH& other);
    // Copies every field including the net; the cache is copied or null like the source's.
    ROUTING_PATH& operator=(const ROUTING_PATH& other);
    // Moves transfer everything including the net; the source is left empty without a cache.
    ROUTING_PATH(ROUTING_PATH&& other) noexcept;
    ROUTING_PATH& operator=(ROUTING_PATH&& other) noexcept;
    ~ROUTING_PATH();

    // A copy without the cached compensated path.
    ROUTING_PATH copy_without_cache() const;

    // Same tool, flags and lead mode, positions within 0.001, for a lead the overlap, along and
    // left exactly equal, and the same path words. Net, spare word and caches do not count.
    bool operator==(const ROUTING_PATH& other) const;
    bool operator!=(const ROUTING_PATH& other) const { return !(*this == other); }

    // Bytes the element occupies, as the element store counts them.
    int32_t memory_size() const;

    // The cached compensated path (null when not computed); compensated_path() computes it.
    const lPOLY* cached_path() const { return cache_.get(); }
    // Drops the cache (after the tool table changed, say); update_entry_direction then rebuilds
    // the lead edges on the new compensated path.
    void drop_cache() { cache_.reset(); }
    // The path the tool centre follows: the offset of the path by half the tool diameter on
    // the compensation side, cached; the path itself when not compensated or the offset is 0.
    // An offset that leaves no usable polygon clears the compensation flags.
    const lPOLY& compensated_path() { return comp(); }
    // The lead edges this record's lead gives on another polygon (the uncompensated path, say).
    LEAD_EDGES lead_edges_for(lPOLY& poly, int32_t diameter) const;

    // The tool table's diameter of the tool (0 without a tool table).
    int32_t tool_diameter() const;
    // 0 none, 1 left, 2 right.
    int compensation() const;
    // "None", "Left", "Right".
    const char* compensation_name() const;
    // "Open", "CW", "CCW".
    const char* orientation_name();
    bool is_closed() const { return !path.is_open(); }
    int32_t vertex_count() const { return path.count; }

    // First vertex of the compensated path.
    lPOINT start_point();
    // Box of the compensated path, united with the lead edges' boxes when a lead is set; grown
    // by (diameter + 1) / 2 when grow_by_tool.
    lRECT bounding_box(bool grow_by_tool);
    // Tool travel: the compensated perimeter; with a lead also the overlap run (modulo the
    // perimeter) and the lengths of both lead edges.
    double length();
    // The smallest rounded edge length of the compensated path (an open path's closing edge not
    // counted); 0 without edges.
    int32_t shortest_edge();
    // The area a closed cut cuts free: inside the compensated path less the tool's half width;
    // 0 for open paths and for cuts the tool fills (polyops/routing_path_offset.cpp).
    double enclosed_area();
    // mode 0 or 1: the rounded distance from p to the nearest point of the compensated path on
    // the vertical (0) or horizontal (1) line through p, -1 when the line misses the path.
    // mode 2: the distance to the compensated path, with_leads: also to the lead edges.
    int64_t distance_to_point(lPOINT p, int mode, bool with_leads);
    // With a lead: fn(lead_in), then fn(lead_out).
    void for_each_lead_edge(const std::function<void(const lPOLY_EDGE&)>& fn) const;

    // Rebuilds the lead edges from the lead record on the compensated path and the entry
    // direction from them.
    void update_entry_direction();

    // Edits. Each drops the cache when it changes the path, the side or the offset mode and
    // ends by rebuilding the lead edges and the entry direction.
    //
    // Compensation side: false when unchanged; 0 clears all compensation flags, 1 sets 0x2,
    // 2 sets 0x2 and 0x4.
    bool set_compensation(int side);
    // Sets or clears k_rout_open_offsets; returns false.
    bool set_polyline_offset(bool on);
    // Moves the start (the attach point of a lead of mode 0) to p; an open path is reversed.
    // False when p already is the lead-in's start.
    bool set_start_point(lPOINT p);
    // Open path: the start goes to the nearer end; closed: to the compensated path's nearest
    // point to p, or the middle of the edge that holds it.
    bool set_start_near(lPOINT p, bool middle);
    // A lead from a line (p1 the attach point, p2 the lead start) with a mode and an overlap
    // in diameters. A lead starting ahead along a closed path reverses the path (the tool stays
    // on its side). False, with the start put back, when no lead results or the lead's ends lie
    // on the wrong side of a compensated path.
    bool set_lead(const END_PTS& line, int32_t mode, double overlap);
    // Lead mode 0 at the first vertex of the compensated path.
    void reset_lead();
    // Reverses a closed path that does not run that way; false when nothing changed.
    bool set_clockwise(bool clockwise);
    // A copy of p becomes the path (normalised); lead mode 0.
    void set_path(const lPOLY& p);
    // p becomes the path; the lead is derived again from the current lead-in on it.
    void replace_path_keep_lead(const lPOLY& p);
    // Arcs become chords; true when any did.
    bool arcs_to_chords(const CHORD_PARAMS& params);
    // Straight runs simplified within the tolerance; true when anything changed.
    bool simplify(int32_t tolerance);
    // Arcs no higher than h over their chords become the chords (lead mode 0); true when any
    // did.
    bool flatten_shallow_arcs(double h);
    // Moves the path, the cache and both lead edges by v.
    void translate(lPOINT v);
    // Through the current coordinate transform; keep_orientation false for a mirror (the side
    // flag toggles). False, with the path unchanged, when the result leaves the coordinate
    // range or collapses.
    bool transform(bool keep_orientation);
    // The same without the checks.
    void transform_simple(bool keep_orientation);
    // The current transform, a mirror, applied to the path and the cache; the side flag
    // toggles.
    void mirror();

private:
    // A copy with or without the cache.
    ROUTING_PATH(const ROUTING_PATH& other, bool with_cache);
    // The entries of g_routing_path_services (throwing when empty).
    std::unique_ptr<lPOLY> offset_through_seam(int32_t d, bool polyline_mode) const;
    static bool ring_crosses_itself(const lPOLY& ring);
    lPOLY& comp();
    bool transform_path(bool keep_orientation, bool checked);

    std::unique_ptr<lPOLY> cache_;
};

class lPOLY_COLLECTOR;

// A path from the collected outline with the tool and compensation side (0 none, 1 left, 2
// right). closed: the outline is a ring that starts at its first collected point; else a
// polyline. Edges of 50 units or less are merged away. The default record (no vertices) when
// fewer than 2 vertices remain.
ROUTING_PATH make_routing_path(lPOLY_COLLECTOR& collector, int32_t tool, int side, bool closed);
// A path from a polyline; a polyline that is degenerate as a ring becomes an open path back to
// its first vertex. Null under 2 vertices.
std::unique_ptr<ROUTING_PATH> make_routing_path_from_polyline(const lPOLY& polyline, int32_t tool,
                                                              int side);
