#pragma once
// lPOLY: the integer polygon (or, with POLY_OPEN, polyline) in database units.
//
// The coordinate array is a vertex array of 32-bit words: a plain vertex is 2 words (x, y); an
// arc vertex is 7 words: ARC_MARKER, centre x, centre y, radius, arc flags (1, or 3 when
// counter-clockwise), x, y. (x, y) is the vertex itself; the arc is the edge that leaves it and
// ends at the next vertex's point. Every stored arc lies within one quadrant of its centre. The
// vertex after the last is vertex 0. Vertices are addressed by the word index of their first
// word.
//
// Ownership: a record owns its array unless POLY_NOT_OWNED is set (a view over someone else's
// buffer, which is only read and destroyed). Records made with new are chained through `next`
// and freed by free_poly_chain. Copies and moves leave both records valid; a moved-from record
// is empty. Allocation failures throw std::bad_alloc.

#include "foundation/geometry_types.h"
#include "geometry/lPOLY_EDGE.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

struct ROTATED_RECT;
class EDGE_CHAIN;
struct CHORD_PARAMS;
struct lpEDGE_PTR;
class lPOLY_COLLECTOR;
struct VERTEX_INDEX;

enum : uint32_t {
    POLY_HAS_ARCS = 0x01,
    POLY_CLOCKWISE = 0x02, // meaningful only with POLY_ORIENT_KNOWN
    POLY_ORIENT_KNOWN = 0x04,
    POLY_NOT_OWNED = 0x08,
    POLY_OPEN = 0x10,
    POLY_NORMALIZED = 0x20,
    POLY_MARK = 0x40,
};
// The flags a copied or moved record takes over: the low 16 but the array's ownership, which is
// each record's own.
inline constexpr uint32_t k_poly_copied_flags = 0xFFFFu & ~uint32_t(POLY_NOT_OWNED);

// A pad shape for lPOLY(const SIMPLE_PAD&): kind 2 or less is a circle of diameter w.
struct SIMPLE_PAD {
    int32_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

// The global polygon serial counter: every construction but the move constructor takes its
// value and increments it. Clearing the element database resets it.
extern uint32_t g_poly_serial;
inline void reset_poly_serial() {
    g_poly_serial = 0;
}

// The smallest and largest pseudo-angle of the edges meeting at an extreme vertex, with the
// vertex (word index) and kind (0 arriving, 1 leaving) of each.
struct EXTREME_DIRECTIONS {
    uint32_t min_angle = 0;
    int32_t min_vertex = 0;
    int min_kind = 0;
    uint32_t max_angle = 0;
    int32_t max_vertex = 0;
    int max_kind = 0;
};

// Receives every edge of a polygon (lPOLY::for_each_edge_visitor).
class lPOLY_EDGE_VISITOR {
public:
    virtual void visit(const lPOLY_EDGE& edge) = 0;

protected:
    ~lPOLY_EDGE_VISITOR() = default;
};

class lPOLY {
public:
    lPOLY* next = nullptr;
    int32_t used = 0;     // words in use
    int32_t capacity = 0; // words allocated
    int32_t count = 0;    // vertices
    int32_t* coords = nullptr;
    uint32_t flags = 0;
    lRECT box{0, 0, 0, 0}; // inclusive box of the vertex points (arc bulges not included)
    uint32_t serial = 0;

    lPOLY();
    lPOLY(const lPOLY& other);
    lPOLY(lPOLY&& other) noexcept;
    // Room for n plain vertices, left unfilled for the caller (count n, used 2n).
    explicit lPOLY(int n);
    // The box outline (four vertices; two for a box of zero width or height, one for a point).
    explicit lPOLY(const lRECT& r);
    // n points through the collector (repeated points and the closing duplicate dropped).
    lPOLY(const lPOINT* points, int n);
    // A full circle around (x, y) of diameter d (radius (d + 1) / 2).
    lPOLY(int x, int y, int d);
    explicit lPOLY(const SIMPLE_PAD& pad);
    // The corners of a rotated rectangle (one, two or four points).
    explicit lPOLY(const ROTATED_RECT& r);
    // A two-vertex open polyline holding one edge.
    explicit lPOLY(const lPOLY_EDGE& edge);
    // The outline of a segment drawn `width` wide (geometry/segment_outline.cpp): end style 0
    // flat ends, 1 round ends (a clockwise band of half circles), 2 square ends (reaching
    // width / 2 beyond each end). Empty for a width of at most 1 or an unknown style.
    lPOLY(const END_PTS& segment, int width, int end_style);
    ~lPOLY();

    lPOLY& operator=(const lPOLY& other);
    lPOLY& operator=(lPOLY&& other) noexcept;
    void take_contents(lPOLY& other);

    bool has_arcs() const { return (flags & POLY_HAS_ARCS) != 0; }
    bool is_open() const { return (flags & POLY_OPEN) != 0; }
    bool owns_coords() const { return (flags & POLY_NOT_OWNED) == 0; }
    bool is_arc_vertex(int32_t i) const { return coords[i] == ARC_MARKER; }
    int32_t vertex_size(int32_t i) const { return coords[i] == ARC_MARKER ? 7 : 2; }

    // Vertex-array stepping (word indices).
    int32_t next_vertex_index(int32_t i) const;
    int32_t prev_vertex_index(int32_t i) const;
    int32_t prev_vertex_size(int32_t i) const;
    int32_t last_vertex_index() const;
    int32_t* vertex_ptr(int32_t i) { return coords + (coords[i] == ARC_MARKER ? i + 5 : i); }
    const int32_t* vertex_ptr(int32_t i) const {
        return coords + (coords[i] == ARC_MARKER ? i + 5 : i);
    }
    lPOINT vertex_point(int32_t i) const {
        const int32_t* p = vertex_ptr(i);
        return lPOINT{p[0], p[1]};
    }
    END_PTS edge_end_points(int32_t i) const;
    lPOLY_EDGE get_edge(int32_t i) const;
    lPOINT edge_tangent_at(int32_t i, lPOINT p) const;

    // Checks that `used` words form a well-made vertex array: every arc marker is followed by a
    // whole arc vertex with arc flags 1 or 3 and a radius from 0 to 1,000,000,000, every
    // coordinate lies within plus or minus 1,000,000,000, and the vertex sizes add up to `used`. Returns the number of
    // vertices, or -1 when the array is malformed. Use it on arrays that come from files.
    static int32_t count_vertices_checked(const int32_t* words, int32_t used);
    // count_vertices_checked, and in the same pass the extreme vertex orientation_of_points
    // finds (the greatest x, the least y among those) and whether its point comes again later in
    // the array; extreme and again are set only where the array is well made.
    static int32_t count_vertices_checked_with_extreme(const int32_t* words, int32_t used,
                                                       int32_t& extreme, bool& again);
    // set_coords for arrays from outside: validates first and throws KRV_EXCEPTION naming
    // `what` when malformed; then recounts (box, count, arc flag).
    void set_coords_checked(const int32_t* words, int32_t used, const char* what);

    // Coordinate array management (owning records only).
    void set_coords(const int32_t* words, int32_t used_words, int32_t vertex_count);
    // Makes the record a view over a lent buffer (validated as count_vertices_checked does;
    // throws KRV_EXCEPTION when malformed, leaving the record unchanged).
    void attach_coords(int32_t* buffer, int32_t used_words);
    void release_coords();
    void resize_coords(int32_t n);
    void reserve(int32_t n);
    void shrink_to_fit();
    void insert_point(int32_t at, int32_t x, int32_t y);

    bool is_degenerate() const;
    bool operator==(const lPOLY& other) const;
    bool has_straight_vertex() const;
    int32_t* next_vertex_ptr(int32_t& i);
    int32_t* next_vertex(lPOINT& out, int32_t& i);
    int32_t find_vertex(int32_t x, int32_t y) const;
    void recount();
    void recount_vertices();
    void recompute_arc_flag();
    void set_orientation_flag(bool clockwise);
    void translate(lPOINT offset);
    void rotate_start(int32_t k);
    bool start_at_vertex(int32_t x, int32_t y);
    void remove_vertex_at(int32_t i);
    lPOLY* insert_after(lPOLY* other);

    // Rebuilds the array from the chain's edges in order (zero-length edges dropped, arcs cut
    // at axis crossings); takes the chain's open flag, clears the normalised flag, recounts.
    // The one-line text form: point tokens "(x y)" in database units, the first vertex, then the
    // end point of every edge (the closing edge included, also for open polylines), each arc's
    // end preceded by "M" and the arc's midpoint. Empty for a polygon without vertices.
    CString to_text() const;
    // The polygon rebuilt from that text (zero-length edges dropped). Throws KRV_EXCEPTION
    // "Incorrect polygon format" for an unclosed "(", a text ending after its first point or
    // after a midpoint.
    static lPOLY from_text(const char* text);
    void assign_edge_chain(const EDGE_CHAIN& chain);
    // Writes the chain into the polygon (degenerate edges skipped, arcs cut into one-quadrant
    // pieces, gaps closed by straight edges), then normalises (4, 2) when asked. The chain is
    // not changed.
    void load_edge_chain(const EDGE_CHAIN& chain, bool normalize_after);
    // A full circle of the rounded radius around (x, y), stored as four quarter arcs.
    static lPOLY from_circle(int32_t x, int32_t y, double radius);
    // A polygon of the collector's vertices, made as lPOLY_COLLECTOR::make_polygon makes it; a
    // degenerate result is returned as it is (the caller tests it).
    static lPOLY from_collector(const lPOLY_COLLECTOR& collector);
    // The words of the runs of a run-form vertex index, in pair order (polysets/VERTEX_INDEX).
    explicit lPOLY(const VERTEX_INDEX& runs);
    // The edge at *index (which advances), consecutive arc pieces of one circle (same
    // direction, centres within 2 units) merged into one arc around their mean centre; never
    // runs past the end of the ring. The _cw form leaves the result in clockwise form.
    void next_merged_edge(lPOLY_EDGE& out, int32_t* index) const;
    void next_merged_edge_cw(lPOLY_EDGE& out, int32_t* index) const;
    // Rebuilds the polygon edge by edge through the current coordinate transform (polyops/
    // poly_transforms.cpp): edges that collapse and small arcs that turn inside out are dropped.
    // False, with the polygon unchanged, for a degenerate polygon or an empty result.
    bool apply_transform(bool keep_orientation);
    // A new polygon (caller owns) from an edge chain.
    static lPOLY* from_edge_chain(const EDGE_CHAIN& chain);

    // Normalisation. mode bits: 2 protect touch points (rebuild the table from this polygon),
    // 4 repeat the collapse pass until nothing changes, 8 leave the protected point table as
    // the caller built it. level bits: 1 remove spikes within 0.7 of the longer leg, 2 remove
    // near-collinear vertices within 0.4 (otherwise only within 0.001). True when anything
    // changed; a polygon already marked normalised is not looked at.
    bool normalize(int mode, int level);
    bool renormalize(int level);
    // One pass over the ring; the new used length, or -1 when nothing changed.
    int32_t collapse_pass(int level);
    void protect_touch_points();
    bool fix_arc_directions();
    bool straighten_axis_arcs();
    bool repair_arc_radii();
    // Clean-up on the edge chain (polysets/lPOLY_clean.cpp): repeated clean passes (at most
    // 15) remove zero-length and short edges (chord extent up to `size`, callers pass 10 or
    // 3), flat arcs, nearly collinear vertices, needle spikes, cusps and small notches. Mode 0
    // ignores self-touching vertices; mode 1 leaves the edges at them alone; mode 2 blunts an
    // acute straight corner there. A degenerate polygon is left alone. The polygon is rewritten
    // (keeping its `next` link) only when something changed; it may end with no vertices.
    bool clean(uint32_t mode, uint32_t size);
    // The same clean-up under the name the set operations use (protect is the mode).
    bool remove_short_edges(uint32_t protect, uint32_t size) { return clean(protect, size); }
    // Repair (geometry/lPOLY_repair.cpp): normalised (touch points protected when `protect`),
    // emptied when its box is at most 12 units or it is two plain vertices, then up to four
    // rounds of `repair_round`. True when the polygon changed; it may end empty.
    bool repair(bool protect);
    // One pass over the corners: backtracks and collinear vertices removed, flat obtuse corners
    // removed, corners sharper than 19 degrees chamfered 7 units wide (or removed when their
    // legs are too short), arcs' direction bits mended and corners a little off an arc's
    // circle moved onto it. Protected touch points stay. True when it changed the polygon.
    bool repair_round();
    // Every plain vertex in the sorted table whose previous vertex is plain and whose corner
    // is convex for the ring's orientation gets a 5-unit chamfer (the angle limit never applies).
    // True when any corner was relieved (the polygon is then renormalised).
    bool relieve_corners(const std::vector<lPOINT>& table);
    // The simple loops of a polygon whose ring passes a vertex more than once (polyops/
    // junction_loops.cpp): at each repeated vertex the walk leaves by the sharpest turn (to the
    // right for a known clockwise ring, else to the left); thin and degenerate loops are
    // dropped; loops of a clockwise ring are opened at their junction points. Empty when there
    // is nothing to split. The polygon is not changed.
    std::list<lPOLY> split_at_touching_vertices() const;
    bool remove_redundant_vertices(int32_t tolerance);
    void fix_arc_records();
    // Arc pieces whose two ends share an x or a y coordinate (no room for a bulge in one
    // quadrant) become straight edges; true when any changed.
    bool straighten_flat_arcs();
    // Scales coordinates by a factor; the result of the closing normalisation.
    bool scale(double factor);
    // Through the current coordinate transform, edge by edge; keep_orientation false for a
    // mirror (arc senses flip, the orientation cache is cleared).
    void transform(bool keep_orientation);
    void apply_mirror_transform();
    // Rotates about the origin by an angle in degrees through the current coordinate
    // transform (saved and restored), then cleans; nothing for 0.
    void rotate(double degrees);
    // Quarter turns about the origin, n from -3 to 3 (anything else does nothing).
    void rotate_quarter_turns(int n);
    int32_t arc_height(int32_t i) const;
    // Replaces every arc edge of radius at most max_radius (0xFFFFFFFF: all) by its chords;
    // false, with the polygon untouched, when no arc qualified.
    bool arcs_to_chords(const CHORD_PARAMS& params, uint32_t max_radius);
    // Every edge moved sideways by `distance` (positive: right of the direction of travel) and
    // the moved edges joined again (polyops/edgewise_offset.h); round_corners closes a convex
    // gap wider than corner_limit (per axis) with an arc about the old corner. The polygon may
    // end empty.
    void offset_edgewise(int32_t distance, bool round_corners, uint32_t corner_limit);
    // Corners (polyops/corner_fillets.cpp). round_corners: every corner between two straight
    // edges that can take it gets a tangent fillet arc, by radius (the arc's radius is `value`)
    // or by depth (`value` from the corner to the arc's middle); a chamfer shorter than 10
    // units between two long edges becomes one fillet. sharpen_small_arcs: tangent arcs of
    // radius at most max_radius and at most 91 degrees between two straight edges become the
    // corner where the edges' lines meet. Both: true when the polygon changed.
    bool round_corners(bool by_radius, int32_t value);
    bool sharpen_small_arcs(int32_t max_radius);

    // Thin tests (polysets/lPOLY_thin.cpp). Thin: the box's smaller side is at most the
    // tolerance, or a two-vertex sliver, or (tolerance above 0, at most vertex_limit vertices)
    // every vertex and arc midpoint lies within the tolerance of the longest edge's line.
    bool is_thin(uint32_t tolerance, int32_t vertex_limit) const;
    bool is_two_vertex_sliver() const;
    // A repaired copy in `out` (repair without protection, arc radii mended) and its
    // orientation: false when the copy is degenerate or a two-vertex sliver. clockwise is the
    // copy's point orientation, or this polygon's cached one when the points leave it undecided.
    bool repaired_orientation(lPOLY& out, bool& clockwise) const;
    // Not more than vertex_limit vertices, and thin.
    bool is_small_and_thin(int32_t vertex_limit, uint32_t tolerance) const;

    // Splicing at a shared vertex (polyops/DUPLICATE_VERTICES.cpp): when a vertex of `a` lies
    // within 3.0 (per axis) of a vertex of `b`, both rings are rotated to start there and b's
    // words are appended to a's (box and arc flag united); b keeps its words. True then, and
    // also, with nothing changed, when the two boxes agree within 1.0; false when the boxes are
    // disjoint or no vertex is shared.
    static bool join_at_common_vertex(lPOLY& a, lPOLY& b);
    static bool join_at_shared_vertex(lPOLY& a, lPOLY& b) { return join_at_common_vertex(a, b); }

    // Pair predicates on temporary edge trees (polysets/edge_contacts.cpp). contains_polygon: b
    // lies inside this one (not the same polygon). overlaps: the areas overlap (boundaries that
    // touch or cross, or one inside the other). has_crossings: the ring meets itself other than
    // where consecutive edges join; with vertex_contact set, passes through a shared vertex do
    // not count. All false for a degenerate polygon.
    bool contains_polygon(const lPOLY& b) const;
    bool overlaps(const lPOLY& b) const;
    bool has_crossings(bool vertex_contact) const;

    // Orientation. Turn results: 1 clockwise (a right turn), 0 counter-clockwise, -1 undecided.
    // The edge at vertex i with EDGE_CW_FORM set (arcs in clockwise form).
    lPOLY_EDGE get_edge_cw(int32_t i) const;
    // Cached; open polylines are never clockwise; an undecided answer counts as clockwise.
    bool is_clockwise();
    int orientation_of_points() const;
    // orientation_of_points from its extreme vertex e and whether e's point comes again later
    // (count_vertices_checked_with_extreme); count >= 1.
    int orientation_at_extreme(int32_t e, bool again) const;
    int32_t extreme_vertex() const;
    void extreme_point_directions(int32_t vertex, EXTREME_DIRECTIONS& out) const;
    // edge_turn of the edge arriving at vertex i and the edge leaving it.
    int turn_at(int32_t i) const;
    bool turns_clockwise_at(int32_t i) const;
    // Reverses the vertex order in place; every arc keeps its centre and runs the other way.
    void reverse();
    // Reverses a closed polygon whose orientation differs; false (untouched) for open and
    // degenerate polygons.
    bool orient(bool clockwise);
    bool is_convex();
    // A copy with its features up to d removed (lPOLY::clean with size d) is convex within d:
    // every corner turning against the ring's orientation (a straight continuation counts as a
    // clockwise turn) lies within d of the line through its neighbours, and every arc turning
    // against it is at most d high. A degenerate copy counts as convex.
    bool is_nearly_convex(int32_t d) const;
    bool concave_turns_below(double degrees);
    const char* orientation_name() const;
    // Four arc vertices around one centre; copies the first arc header (5 words) out.
    bool is_circle(int32_t* arc_record = nullptr) const;
    bool is_axis_rectangle() const;
    // Four plain vertices, every corner within 1 degree of a right angle; the side lengths
    // longer first, the long side's direction in radians folded into [-pi/2, pi/2].
    bool is_rectangle(int32_t sides[2], double* angle = nullptr) const;
    bool is_diamond() const;
    double longest_edge_angle() const;
    double top_right_angle() const;
    uint32_t start_direction(int32_t i) const;
    uint32_t end_direction(int32_t i) const;
    uint32_t turn_angle_at(int32_t i) const;

    // Edge iteration: the edge at i (clockwise form, or get_edge form), then i advances.
    void next_edge_cw(lPOLY_EDGE& e, int32_t& i) const;
    void next_edge(lPOLY_EDGE& e, int32_t& i) const;
    int32_t edge_length_rounded(int32_t i) const;

    // Measures in database units (areas in square units). Signed area, counter-clockwise
    // positive, arcs included (the circular segments between chords and arcs).
    double area() const;
    // The area centroid, arcs included exactly; rounded.
    lPOINT centroid() const;
    // Sum of the edge lengths (arcs by radius times sweep); an open polyline has no closing edge.
    double perimeter() const;
    // 4 pi area / perimeter^2 (|area()| when `area` is 0); 0 for a zero perimeter.
    double roundness(double area) const;
    // Length along the boundary from a (on edge ia) forward to b (on edge ib); stops early once
    // the limit is reached.
    double boundary_path_length(lPOINT a, int32_t ia, lPOINT b, int32_t ib, double limit) const;
    bool boundary_points_close(lPOINT a, int32_t ia, lPOINT b, int32_t ib, double limit) const;
    // 1 inside or on the boundary, 0 outside.
    int contains_point(int32_t x, int32_t y) const;
    bool strictly_contains_point(int32_t x, int32_t y) const;
    bool strictly_contains_point_nobox(int32_t x, int32_t y) const;
    // The edge from vertex i against the ray from (x, y) towards +x: 1 where it crosses (an
    // edge's upper end not counted), 2 where the point lies on it, 0 otherwise.
    int ray_crossing(int32_t i, int32_t x, int32_t y) const;
    // +1 or -1: the vertical sense of the first non-horizontal edge from i on; +1 for a ring
    // whose edges are all horizontal (the walk stops after one lap).
    int vertical_sense_from(int32_t i) const;
    // Unindexed proximity (geometry/lPOLY_proximity.cpp); an open polyline's closing edge is
    // skipped. The boundary point nearest to (x, y) and its edge's word index (the first edge
    // on a tie); (0, 0) and index -1 for a polygon without edges.
    lPOINT closest_boundary_point(int32_t x, int32_t y, int32_t* index = nullptr) const;
    // The rounded distance from the boundary (NO_DISTANCE without edges).
    uint32_t distance_to_point(int32_t x, int32_t y) const;
    // Of the points where the edges meet the line x = const (axis 0) or y = const (axis 1)
    // through (x, y), the nearest (the first on a tie); invalid, index -1, when none.
    lPOINT nearest_axis_crossing(int axis, int32_t x, int32_t y, int32_t* index = nullptr) const;
    // The first edge that covers the point (between the perpendiculars through a straight
    // edge's ends, within an arc's sweep), walking forward from edge `index` to the last edge,
    // or backward from it to edge 0; -1 when none.
    int32_t covering_edge_forward(int32_t x, int32_t y, int32_t index) const;
    int32_t covering_edge_backward(int32_t x, int32_t y, int32_t index) const;
    // 0 on the boundary; else +1 when the point lies right of the nearest edge's direction at
    // its closest point, -1 when left.
    int side_of_boundary(int32_t x, int32_t y) const;
    // The distance between the ring and the outline of its box through edge trees
    // (polysets/proximity.cpp); the nearest-query record holds the pair.
    uint32_t box_clearance() const;
    // A point strictly inside the ring: the first vertex corner 50, 10 or 2 units inside that an
    // indexed point test finds strictly inside; vertex 0 when none (polyops/inner_points.cpp).
    lPOINT interior_point() const;

    // Walking the ring. The visitors skip an open polyline's closing edge.
    void for_each_vertex(const std::function<void(lPOINT)>& fn) const;
    void for_each_edge(const std::function<void(const lPOLY_EDGE&, int32_t)>& fn) const;
    void for_each_edge_visitor(lPOLY_EDGE_VISITOR& visitor) const;
    // Stops when fn returns false.
    void for_each_edge_ptr(const std::function<bool(const lpEDGE_PTR&)>& fn) const;
    lPOLY_EDGE first_edge() const { return get_edge(0); }
    lPOLY_EDGE last_edge() const;
    // A point that certainly lies on the boundary: halfway along the first edge.
    lPOINT first_edge_midpoint() const;
    // Word index of the first edge passing within 1.0 of the point; -1 when none (or when that
    // edge is an open polyline's closing edge).
    int32_t find_edge_at_point(int32_t x, int32_t y) const;

    // Perimeter positions. The parameter t in [0, 1] starts at perimeter_start (the highest
    // vertex on the right side of the box) and grows counter-clockwise whatever the ring's
    // orientation.
    int32_t perimeter_start() const;
    lPOINT point_at_fraction(double t, int32_t& index, int32_t snap_tolerance);
    double fraction_of_point(int32_t x, int32_t y);
    // The point `distance` further along the ring from the start of `edge` (at `index`); edge
    // and index move on to the edge that holds it.
    lPOINT advance_along(double distance, lPOLY_EDGE& edge, int32_t& index,
                         int32_t snap_tolerance) const;
    // Walks `distance` from p (on edge i) forward or backward; the invalid point when the walk
    // would run off an open polyline or the distance is not less than the perimeter (0: compute
    // it). Returns the point and sets `index` to its edge.
    lPOINT point_at_distance(double distance, lPOINT p, int32_t i, bool forward,
                             double perimeter_length, int32_t& index) const;

private:
    // 0 outside, 1 inside, 2 on the boundary (no box test).
    int parity_test(int32_t x, int32_t y) const;
    void init_serial() { serial = g_poly_serial++; }
    void free_coords();
};

// true when both coordinates lie within plus or minus 1,000,000,000.
inline bool poly_coord_valid(int64_t v) {
    return v >= -1000000000 && v <= 1000000000;
}

// The turn from an arriving edge to a leaving edge (both as get_edge_cw gives them).
int edge_turn(const lPOLY_EDGE& arriving, const lPOLY_EDGE& leaving, const lPOLY* poly);
// 0 when the angle between u and v lies within the tolerance (radians) of 0 or pi, else the
// sign of u x v.
int turn_sign_with_tolerance(lPOINT u, lPOINT v, double tolerance);
int vector_cross_sign(lPOINT u, lPOINT v);
bool arc_side_vector(const lPOLY_EDGE& arc, lPOINT j, lPOINT q, lPOINT r, lPOINT& out);

// A new polygon (caller owns) of a w x h box about the origin turned by `degrees`.
lPOLY* make_rotated_rectangle(int32_t w, int32_t h, double degrees);

// Rewrites the whole vertex array with arc centres and radii recomputed from the ends; an arc
// whose ends are no longer within one quadrant is cut at every axis crossing.
bool RebuildPolyArcs(lPOLY& poly);
// Empties the protected point table of the normalisation.
void clear_protected_points();
// Whether the point is in the protected point table (geometry/lPOLY_normalize.cpp).
bool is_protected_point(lPOINT p);
// Corners sharper than this cosine (19 degrees) are chamfered by the repair round.
extern double g_repair_min_cos;
// Chamfers the corner at `corner` whose vectors to its neighbours are u (next) and w
// (previous): 0 the corner is wider than min_cos allows (left); 1 the legs are too short; 3 the
// corner moved (new point in `corner`); 4 the corner is replaced by corner + w and corner + u
// (u and w hold the new vectors). The cut is `width` wide.
int chamfer_corner(lPOINT& corner, lPOINT& u, lPOINT& w, double min_cos, double width);
// The point of the circle (centre, radius) in the direction of p.
lPOINT project_onto_circle(lPOINT p, lPOINT centre, int32_t radius);

// Destroys and deletes every lPOLY of a chain; null is allowed.
void free_poly_chain(lPOLY* head);
// Allocates a copy of `poly` and links it at the head of the chain; returns the old head.
lPOLY* push_poly_copy(lPOLY*& head, const lPOLY& poly);
// Puts a whole chain in front of the list.
void prepend_poly_chain(lPOLY*& head, lPOLY* chain);

// Reads the next point token "(x y)" of a polygon text from pos into point and returns the
// position after its ")". Characters before the "(" are skipped; when the text ends first, the
// end is returned and point is left alone. Throws KRV_EXCEPTION "Incorrect polygon format" when
// the ")" is missing, or when end_allowed is false and the text ends right after the token.
const char* ParsePolygonText(const char* pos, lPOINT& point, bool end_allowed);
