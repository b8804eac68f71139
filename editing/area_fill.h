#pragma once
// The scan-line area fill: closed polygons (the F-aperture outlines of a layer, traced by
// polyops/POLYGON_TRACER.h) are covered with rows of parallel traces of one round D code, solid
// (pitch = width - overlap), hatched (width + spacing) or crosshatched (a second pass at the
// crosshatch angle). The fill keeps the polygon clearance plus the trace radius from the outline
// and, unless it fills over them, the element clearance plus the trace radius from the pads,
// traces and arcs of the layer (their shapes grown: round pads as circles, rectangles as boxes,
// obrounds and traces as capsules). Every span is found exactly on its scan line; span ends are
// rounded inwards, so no stored trace comes nearer than the clearance. With variable overlap the
// solid rows hug the elements (extra rows along their lowest and highest points, half pitches
// through round ones); the rows lie on the round-to-decimal grid. The outline runs along the
// polygon shrunk by its offset and round the elements at their clearance; with two D codes
// (the fill D code's number + 1, round and smaller) rings of the second D code draw it from the
// polygon clearance inwards. Polygon fill and copper venting share this engine; its run state
// is FILL_STATE. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"
#include "polyops/POLYGON_TRACER.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

struct APERTURE;

// Fill option bits.
constexpr uint16_t k_fill_clear_first = 0x0001;
constexpr uint16_t k_fill_crosshatch = 0x0002;
constexpr uint16_t k_fill_variable_overlap = 0x0004;
constexpr uint16_t k_fill_inside_elements = 0x0008;
constexpr uint16_t k_fill_over_elements = 0x0010;
constexpr uint16_t k_fill_ignore_duplicates = 0x0020;
constexpr uint16_t k_fill_select_polygons = 0x0040;
constexpr uint16_t k_fill_two_dcodes = 0x0080;
constexpr uint16_t k_fill_use_frame = 0x0100;
constexpr uint16_t k_fill_milestone = 0x1000;

// The fill setup of the Fill F-Polygonal Outlines commands (kept for the run of the program).
struct FILL_SETTINGS {
    int32_t dcode = 300;
    int32_t polygon_clearance = 0;
    int32_t element_clearance = 0;
    int32_t overlap = 0;
    int32_t shortest = 1000;
    double angle = 0.0;
    double crosshatch_angle = 90.0;
    uint16_t flags = 0x0011;
    int8_t gap_mode = 1;
    int8_t outline_mode = 2; // 0 none, 1 outlines only, 2 outline and fill
    int32_t gap_tolerance = 0;
    int32_t hatch_spacing = 0;
    int8_t nesting = 1; // 0 do not nest, 1 quick, 2 exact
    // Rows land on a grid of 10^(database decimals - 2 - index) database units: 0 to 4, the
    // General page's "Round to decimal" entries (2 to 6 decimals in inches, 1 to 5 in mm).
    int8_t round_index = 2;
};
extern FILL_SETTINGS g_fill_setup;

// The grid of the rows for a round-to-decimal index (1: no rounding).
int32_t fill_rounding_step(int round_index);

// The Polygon Selection values (the sheet's page and FillSetupPolygon): the reference frame as
// an additional polygon, selected outlines only, the gap choice (0 do not close gaps, 1 to the
// nearest point, 2 to the first point, 3 up to the tolerance; other values as 0), the
// tolerance, the nesting mode (0 to 2) and ignoring duplicate edges.
struct POLYGON_SELECTION {
    bool frame = false, selected = false, ignore_duplicates = false;
    int gap_choice = 0;
    int32_t tolerance = 0;
    int nesting = 1;
};
POLYGON_SELECTION polygon_selection_values();
void fill_setup_polygon(const POLYGON_SELECTION& v);

// The fill angle or crosshatch angle kept in [-90, 90]: reduced modulo 180, then values above
// 90 lose 180 and values below -90 gain 180.
double normalised_fill_angle(double degrees);

// An obstacle of the fill in the job's frame: 0 a circle (a, r), 1 an axis-parallel box (centre
// a, half sizes hx, hy), 2 a capsule (the segment a-b grown by r), 3 the inside of a polygon
// (points; its edges come as capsules of their own).
struct FILL_OBSTACLE {
    uint8_t shape = 0;
    dPOINT a{0, 0}, b{0, 0};
    double r = 0, hx = 0, hy = 0;
    std::vector<dPOINT> points;
    // Filling inside elements: a cut takes its area away from the elements' inside (the edge
    // bands of an outline-shaped element shrunk by the element offset).
    bool cut = false;
};

// The engine's run state (one run at a time; reset by the drivers).
struct FILL_STATE {
    int8_t pattern = 16;
    uint16_t flags = 0;
    int32_t primary_slot = 0;
    int32_t trace_width = 0;
    int32_t polygon_offset = 0; // polygon clearance + radius
    int32_t element_offset = 0; // element clearance + radius
    int32_t pitch = 0;
    int32_t rounding_step = 1;
    int32_t second_slot = -1; // the second, smaller round D code of outline rings; -1 none
    int32_t second_radius = 0;
    int32_t rings = 0; // outline rings of the second D code stored in the run
    double angle = 0;
    double second_angle = 0;
    int32_t shortest = 0;
    int32_t destination_layer = 0; // 0: the source layer
    int32_t polygons = 0;          // polygons filled in the run
    int32_t traces = 0;            // traces stored in the run
};
extern FILL_STATE g_fill_state;

// The spans of one polygon (its rings: outlines and holes alike, inside by even-odd) on scan
// lines `pitch` apart at `angle` degrees, `polygon_offset` away from the rings and outside the
// obstacles, as segments in the job's frame (rounded inwards); spans shorter than `shortest`
// are left out. With a finite `grid_y` the lines lie on that grid (grid_y plus whole pitches).
// With `inside` the spans lie inside the obstacles instead (filling inside elements), less
// their cuts.
std::vector<END_PTS> scan_fill_polygon(const std::vector<std::vector<lPOINT>>& rings,
                                       const std::vector<FILL_OBSTACLE>& obstacles, double angle,
                                       int32_t pitch, int32_t polygon_offset, int32_t shortest,
                                       double grid_y = NAN, bool inside = false);

// The further choices of a scan fill.
struct SCAN_FILL_OPTIONS {
    double grid_y = NAN; // lines on grid_y plus whole pitches
    bool inside = false; // spans inside the obstacles (filling inside elements)
    // Lines hug the obstacles (variable overlap of solid fills): besides the lines a pitch
    // apart, a line runs along the lowest point of every obstacle the polygon meets (the next
    // one half a pitch on for a round obstacle), half a pitch below the top of a round one and
    // along every top; after a short step the next grows at most to twice it; the last line
    // lies on the top of the scan range. Without obstacles the pitch is fixed.
    bool variable_step = false;
    // Lines, pitch and span ends on this grid (database units; 1 no rounding), span ends
    // rounded inwards; at angles off the axes the stored ends are snapped to the job's grid and
    // the obstacles and rings are kept the further 0.71 step that snapping may move a point.
    int32_t rounding_step = 1;
};
std::vector<END_PTS> scan_fill_polygon(const std::vector<std::vector<lPOINT>>& rings,
                                       const std::vector<FILL_OBSTACLE>& obstacles, double angle,
                                       int32_t pitch, int32_t polygon_offset, int32_t shortest,
                                       const SCAN_FILL_OPTIONS& options);

// The pads, traces and arcs of a layer (tables 0 and 1, fill apertures left out) as obstacles
// grown by `grow`; a negative `grow` shrinks them (an element that vanishes is left out).
std::vector<FILL_OBSTACLE> layer_fill_obstacles(int layer, int32_t grow);

// The rings of a traced polygon and its islands, each polygon shrunk by `shrink` (grown when
// negative; its holes the other way), arcs as chords a unit inside; `hole` marks the rings
// that bound the area from inside.
struct FILL_OUTLINE_RING {
    std::vector<lPOINT> points;
    bool hole = false;
};
std::vector<FILL_OUTLINE_RING> fill_outline_rings(const TRACED_POLYGON& polygon, int32_t shrink);
// The outline of a fill as traces, one per edge: the boundary of the polygon shrunk by
// `polygon_offset` less the obstacles, so that it runs along the polygon and round the
// elements at their clearance (round parts by polygons drawn round their circles, at most
// 0.1 mil outside them). `outer` draws the outer boundary: the polygon's outer rings and the
// way round every element that cuts them (or overlaps one that does); `holes` the inner
// boundaries: the holes and the elements standing free inside (with the elements that join
// them). With a `rounding_step` above 1 every end lies on that grid: an outline with an end off
// it is drawn 0.71 step further from the polygon and the elements and its ends go to the
// nearest grid points, so that it keeps the clearances.
std::vector<END_PTS> fill_outline_traces(const TRACED_POLYGON& polygon,
                                         const std::vector<FILL_OBSTACLE>& obstacles,
                                         int32_t polygon_offset, bool outer, bool holes,
                                         int32_t rounding_step = 1);

// The polygon tracing of one fill or vent run with the polygon selection values of the flags
// and g_fill_setup (gap closing, nesting, duplicate edges, selected outlines only, the reference
// frame as the polygon when nothing else is traced); the tracer's options are put back when it
// ends.
class FILL_TRACING {
public:
    explicit FILL_TRACING(uint16_t flags);
    ~FILL_TRACING();
    FILL_TRACING(const FILL_TRACING&) = delete;
    FILL_TRACING& operator=(const FILL_TRACING&) = delete;
    // Traces the layer's polygons, running `per_id` for each polygon id that gave polygons.
    bool trace(int layer, const std::function<void()>& per_id);
    bool framed() const { return framed_; }

private:
    TRACE_OPTIONS kept_;
    lRECT frame_{};
    bool framed_ = false;
};

// The rings of one traced polygon: its outline, its holes and their islands, in order.
std::vector<std::vector<lPOINT>> rings_of(const TRACED_POLYGON& polygon);
// The rings (outlines and holes) of traced polygons, in order.
void collect_rings(const std::list<TRACED_POLYGON>& list, std::vector<std::vector<lPOINT>>& rings);

// Stores the segments as traces of g_fill_state's primary D code on `layer` (pending elements),
// counting them in g_fill_state.traces.
void store_traces(const std::vector<END_PTS>& traces, int layer);

// Makes D code `number` round of diameter `size`, asking before a used one changes; false when
// refused.
bool define_round_dcode(int number, int32_t size);
// Makes D code `number` the aperture (nothing changes when it already is), asking before a used
// one changes; false when refused.
bool define_fill_dcode(int number, const APERTURE& aperture);

// Ends a fill or vent run: commits the pending elements (recorded for undo) and reports
// "Done", or error 49 when no polygon was found (" inside frame" when the run used the
// reference frame); true when something was filled.
bool finish_fill_run(bool framed = false);

// The polygon fill of the Special Modules menu: method 0 Solid, 1 Outlines Only, 2 Hatched, 3
// Crosshatched, 4 Inside Elements, over the source layers into g_destination_layer (0: each
// source layer), with D code `dcode` made round of diameter `size`. Outline mode 2 adds each
// polygon's outline to the fill; Outlines Only draws the outlines alone (around the elements
// unless it fills over them); Inside Elements fills the inside of the pads, traces and arcs
// within the polygons, the element clearance kept inside their edges. The polygon selection
// values pick the outlines: the reference frame when nothing else is traced, the selected
// outlines only, the gap closing, the nesting and duplicate edges. One undo step; false when
// the run did not start or was refused (the reason reported).
bool fill_polygons(int method, const LAYER_CHOOSER_BASE& sources, bool clear_first, int dcode,
                   int32_t size);
// The name other subsystems call the fill by.
inline bool run_polygon_fill_engine(int method, const LAYER_CHOOSER_BASE& sources, bool clear_first,
                                    int dcode, int32_t size) {
    return fill_polygons(method, sources, clear_first, dcode, size);
}
