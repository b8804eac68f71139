#pragma once
// Polygon tracing from edges: the draw elements of one polygon id (traces and arcs drawn with an
// F aperture whose X size is the id) in the current layer are followed from end point to end
// point into closed loops; small gaps are closed and missing corners filled, the loops are
// nested into outlines and holes, self-touching loops are split and the results normalised, and
// each id's polygons are handed to a caller's pass (normally the fill pass, polyops/
// fill_passes.h). The DXF and HPGL importers feed the same loop store point by point.
//
// Process-wide state, as the importers and fills expect: the edge array `g_poly_edges`, the
// vertex list `g_vertex_list`, the traced polygons `trace_poly_list` (newest first, each with
// its tree of holes and islands), the options `g_trace_options`, the found flags and the
// progress counter. A run starts from an empty list; every way out of trace_polygons_by_id and
// trace_dcode_polygons, an exception included, leaves the edge array and the vertex list empty;
// the polygon list is freed after each callback and when an exception leaves (TRACER_RUN). Progress
// texts ("Searching for polygons", "Sorting", "Grouping polygons", "Tracing polygons",
// "Normalizing", each "%s (%d)") poll for a user abort, which throws USER_CANCEL_EXCEPTION.
// User-interface thread only; not reentrant.

#include "database/DBP.h"
#include "foundation/geometry_types.h"
#include "polyops/POINT_RING.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <vector>

// One direction of one draw element.
struct POLY_EDGE {
    int32_t twin = -1; // index of the same edge the other way round
    END_PTS ends;      // start p1, end p2
    DBP item;          // the element (for an arc edge its geometry is the element's arc)
    uint8_t flags = 0;
};

enum : uint8_t {
    POLY_EDGE_USED = 0x1,
    POLY_EDGE_REVERSED = 0x2,
    POLY_EDGE_IN_LOOP = 0x4,
    POLY_EDGE_IN_POLYGON = 0x8,
    POLY_EDGE_ARC = 0x10,
};

// A traced polygon: its ring, the D code it was drawn with, whether it is an outline (at an
// even depth) and the polygons directly inside it.
struct TRACED_POLYGON {
    POINT_RING ring;
    int32_t dcode = 0;
    std::list<TRACED_POLYGON> holes;
};

struct TRACE_OPTIONS {
    uint8_t gap_mode = 0;                // 0 bridge gaps, 1 exact closure, 2 close each chain
    uint32_t gap_tolerance = UINT32_MAX; // database units; UINT32_MAX: no limit
    bool cancel_doubles = false;         // an edge drawn twice annuls itself
    bool remove_sources = false;         // the elements of created polygons are deleted
    int32_t id = -1;                     // the polygon id being traced
    int32_t dcode = 0;                   // the current D code (number)
    int32_t layer = 0;                   // the layer whose elements are traced (table 0 and 1)
    bool selected_only = false;          // only the layer's selected elements are traced
    uint8_t nesting = 1;                 // organise_polygons mode of trace_polygons_by_id
};

extern std::vector<POLY_EDGE> g_poly_edges;
extern std::vector<lPOINT> g_vertex_list;
extern std::list<TRACED_POLYGON> trace_poly_list;
extern TRACE_OPTIONS g_trace_options;
extern bool g_polygon_found;
extern bool g_circle_found;
extern int g_trace_progress;

// The options from the fill command's gap setting (0 unlimited bridging; 1 the tolerance, exact
// closure when it is 0; 2 each chain closed on itself); clears the found flags.
void init_trace_options(int gap_setting, uint32_t tolerance);

// Traces every polygon id of the layer (smallest first), running the callback after each id
// that gave polygons (then the polygons are freed); without a callback the polygons of all ids
// stay in trace_poly_list. With a box and nothing traced at all, the box's outline is the one
// polygon. True when anything was traced.
bool trace_polygons_by_id(const lRECT* box, const std::function<void()>& callback);
// Traces the edges of the elements of the current id and D code; true when a polygon was made.
bool trace_dcode_polygons();
// Follows edges from g_poly_edges[start] into one loop and creates its polygon.
void trace_loop(int32_t start);
// The unused edge at the arriving edge's end closest to straight ahead (longer on a tie),
// preferring edges whose far end goes on; -1 when none.
int32_t choose_by_direction(int32_t arriving_reversed);
// The nearest lone unused edge start within the gap tolerance of `end`, not at `arrival_start`.
int32_t nearest_dangling_start(lPOINT end, lPOINT arrival_start);
// True with the corner when the lines of the two straight edges meet within either's span.
bool corner_of_edges(lPOINT& corner, const END_PTS& a, const END_PTS& b);
// The number of other unused edges that start where edge i starts.
int unused_edges_at(int32_t i);

// The vertex list: reset (empty), append, close into a polygon (3 points or more) at the head
// of trace_poly_list; flush = close with D code 0 and reset. The importers' form.
void reset_vertex_list();
void append_vertex(lPOINT p);
bool close_vertex_list(int32_t dcode);
void flush_vertex_list();

// Mode 0 normalises only; 1 groups the polygons into outlines, holes and islands; 2 groups
// with the containment test's quick flag set. Then splits self-touching loops and normalises.
void organise_polygons(int mode);
int count_polygons();
void free_polygon_list();

// Empties the edge array and the vertex list on every way out of a run; frees the traced
// polygons too when an exception leaves, or always unless they are kept for the caller.
class TRACER_RUN {
public:
    explicit TRACER_RUN(bool keep_polygons = false)
        : keep_(keep_polygons), exceptions_(std::uncaught_exceptions()) {}
    ~TRACER_RUN();
    TRACER_RUN(const TRACER_RUN&) = delete;
    TRACER_RUN& operator=(const TRACER_RUN&) = delete;

private:
    bool keep_;
    int exceptions_;
};
