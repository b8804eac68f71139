/*
 * Turns polygons with straight and arc edges into sorted crossings per row and hands the spans
 * between them to fill_span or a callback. A scan sorts each polygon's vertices by y and, as the
 * rows rise, uses them up to add and remove active edges; each active edge then yields one x for
 * the row. Used vertices are not visited again, so rows must be asked in increasing order. Arc
 * edges take g_scan_scale when they become active, so it must hold still during a scan. The thick
 * segment outline and the notch cleaner work apart from the scan.
 */
#include "view/ScanConversion.h"

#include "foundation/number_text.h"
#include "geometry/EDGE_CHAIN.h"
#include "view/RasterPrimitives.h"
#include "view/RenderState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void SegmentOutline::build(const END_PTS& segment, uint32_t width) {
    box = lRECT();
    const int64_t adx = std::llabs(int64_t(segment.p2.x) - segment.p1.x);
    const int64_t ady = std::llabs(int64_t(segment.p2.y) - segment.p1.y);
    uint32_t a;
    uint32_t b;
    // At 45 degrees both components are width / sqrt(2): width 100 gives 71 and 71. A segment of
    // zero length also comes this way, so set_vector_length is not given a zero vector.
    if (adx == ady) {
        const uint32_t o = static_cast<uint32_t>(std::llround(double(width) / 1.4142135623730951));
        a = b = o;
    } else {
        // The differences are 64-bit and can exceed what a point's coordinates hold, hence the
        // limit.
        lPOINT v(int32_t(std::min<int64_t>(adx, INT32_MAX)),
                 int32_t(std::min<int64_t>(ady, INT32_MAX)));
        set_vector_length(v, width, true);
        // The perpendicular of (u, v).
        a = uint32_t(std::abs(v.y));
        b = uint32_t(std::abs(v.x));
    }
    lPOINT h = half_extent(a, b);
    // a and b are magnitudes only. The two sign changes give h the direction (-dy, dx), the same
    // side of the segment whichever way it runs.
    if (segment.p2.x < segment.p1.x)
        h.y = -h.y;
    if (segment.p1.y < segment.p2.y)
        h.x = -h.x;
    corner[0] = segment.p1 + h;
    corner[1] = segment.p2 + h;
    corner[2] = segment.p2 - h;
    corner[3] = segment.p1 - h;
}

void SegmentOutline::map_corners(const std::function<void(lPOINT&)>& fn) {
    box = lRECT();
    for (int i = 3; i >= 0; --i) {
        fn(corner[i]);
        box.include_point(corner[i]);
    }
}

lPOLY SegmentOutline::to_polygon() const {
    return lPOLY(corner, 4);
}

void ScanPolyBegin(SCAN_POLY& scan, const lPOLY& polygon) {
    scan.polygon = &polygon;
    scan.vertex_count = polygon.count;
    scan.next_position = 0;
    scan.vertex_table.clear();
    scan.edges.clear();
    scan.edges.reserve(size_t(std::max(polygon.count, 0)));
    if (polygon.count > 0 && polygon.coords) {
        scan.vertex_table.reserve(size_t(polygon.count));
        // The vertices in order, each the word after the one before.
        for (int32_t n = 0, i = 0; n < polygon.count && i < polygon.used;
             ++n, i += polygon.vertex_size(i))
            scan.vertex_table.emplace_back(polygon.vertex_point(i).y, i);
    }
    // The walk also stops at the end of the words in use, so the count is set to the vertices
    // really found; the row loop indexes the table by it.
    scan.vertex_count = int32_t(scan.vertex_table.size());
    scan.order.resize(scan.vertex_table.size());
    for (size_t k = 0; k < scan.order.size(); ++k)
        scan.order[k] = int32_t(k);
    std::sort(scan.order.begin(), scan.order.end(), [&](int32_t l, int32_t r) {
        return scan.vertex_table[l].first < scan.vertex_table[r].first;
    });
}

void ScanPolyEnd(SCAN_POLY& scan) {
    scan.order.clear();
    scan.vertex_table.clear();
    scan.edges.clear();
    scan.vertex_count = 0;
    scan.next_position = 0;
}

void ScanEdgeAdd(SCAN_POLY& scan, int32_t vertex) {
    const lPOLY_EDGE e = scan.polygon->get_edge(vertex);
    ACTIVE_EDGE a;
    a.identity = vertex;
    if (e.is_arc()) {
        a.x0 = e.centre.x;
        a.y0 = e.centre.y;
        // An arc is kept as a radius in y units and an x-to-y ratio: radius 100 with sx = 0.5 and
        // sy = 0.25 gives dy = 25 and slope = 2. A zero radius gets slope 0 rather than a division
        // by zero.
        a.dy = double(e.radius) * g_scan_scale.sy;
        a.slope = a.dy != 0 ? double(e.radius) * g_scan_scale.sx / a.dy : 0.0;
        // The ends of an arc are offsets from its centre, while those of a straight edge are
        // absolute points.
        const int32_t xs = e.centre.x + e.start.x;
        const int32_t xe = e.centre.x + e.end.x;
        a.x_low = std::min(xs, xe);
        a.x_high = std::max(xs, xe);
        // An edge yields one crossing a row, so an arc has to lie on one side of its centre. One
        // end may sit exactly above or below the centre; the other end's sign then decides.
        a.side = (e.start.x < 0 || e.end.x < 0) ? -1 : 1;
    } else {
        a.x0 = e.start.x;
        a.y0 = e.start.y;
        a.dy = double(e.end.y) - e.start.y;
        a.slope = a.dy != 0 ? (double(e.end.x) - e.start.x) / a.dy : 0.0;
        a.x_low = std::min(e.start.x, e.end.x);
        a.x_high = std::max(e.start.x, e.end.x);
        a.side = 0;
    }
    scan.edges.push_back(a);
}

// An edge that is not active is passed over. advance_to_row relies on this when a scan starts
// above edges that have already ended.
void ScanEdgeRemove(SCAN_POLY& scan, int32_t vertex) {
    const auto it = std::find_if(scan.edges.begin(), scan.edges.end(),
                                 [vertex](const ACTIVE_EDGE& e) { return e.identity == vertex; });
    if (it != scan.edges.end())
        scan.edges.erase(it);
}

namespace {
// The crossing of an active edge with the centre of row y (inlined into the row loop).
inline int32_t edge_x_at(const ACTIVE_EDGE& edge, int32_t y) {
    // An upright edge crosses every row at its x (most edges of a pour's rows).
    if (edge.side == 0 && edge.slope == 0)
        return edge.x0;
    // Measured to the row's centre. A straight edge from (0, 0) to (10, 4) has slope 2.5, so row 1
    // gives t = 1.5, dx = 3.75 and x = 4.
    double t = (double(y) + 0.5) - edge.y0;
    if (edge.side != 0) {
        // Here t turns from the height above the centre into the half chord sqrt(r * r - t * t): r
        // = 5 and t = 2.5 give about 4.33. Rows at or beyond the radius use 0, which keeps the
        // root's argument positive.
        const double r = edge.dy;
        if (r - t <= 0 || r + t <= 0)
            t = 0;
        else
            t = std::sqrt((r + t) * (r - t));
        if (edge.side == -1)
            t = -t;
    }
    // Inside the 32-bit range the inline rounding gives what the saturating one would.
    const double dx = edge.slope * t;
    const int32_t r = std::fabs(dx) < 2.0e9 ? round_to_int(dx) : round_to_int_saturating(dx);
    const int64_t x = int64_t(r) + edge.x0;
    // Rounding or a radius that does not quite fit the end points cannot push the crossing past
    // the edge's own ends.
    return int32_t(std::clamp<int64_t>(x, edge.x_low, edge.x_high));
}

} // namespace

namespace {
// Brings the active edges up to row y: the edges of every vertex at or below the row, added
// where they reach above it, removed where they end below it.
inline void advance_to_row(SCAN_POLY& scan, int32_t y) {
    const lPOLY& poly = *scan.polygon;
    while (scan.next_position < scan.vertex_count) {
        const auto& entry = scan.vertex_table[scan.order[scan.next_position]];
        if (entry.first > y)
            break;
        ++scan.next_position;
        const int32_t v = entry.second;
        const int32_t p = poly.prev_vertex_index(v);
        const int32_t q = poly.next_vertex_index(v);
        // The neighbours are compared with the row, not with this vertex, so a scan may start in
        // the middle of a polygon. An edge from y = 0 to y = 4 crosses rows 0 to 3 and is gone at
        // row 4; a horizontal edge is never added. Only the lower end can add an edge, so none is
        // entered twice, whatever the order of vertices with equal y.
        const int32_t yp = poly.vertex_point(p).y;
        const int32_t yq = poly.vertex_point(q).y;
        if (yp < y)
            ScanEdgeRemove(scan, p);
        else if (yp > y)
            ScanEdgeAdd(scan, p);
        if (yq < y)
            ScanEdgeRemove(scan, v);
        else if (yq > y)
            ScanEdgeAdd(scan, v);
    }
}
} // namespace

void ScanRowCrossings(SCAN_POLY& scan, int32_t y, std::vector<int32_t>& crossings) {
    advance_to_row(scan, y);
    for (const ACTIVE_EDGE& e : scan.edges)
        crossings.push_back(edge_x_at(e, y));
}

int32_t ScanEdgeXAt(const ACTIVE_EDGE& edge, int32_t y) {
    return edge_x_at(edge, y);
}

CHAIN_SCANNER::CHAIN_SCANNER(const std::vector<const lPOLY*>& polygons, bool unit_scale)
    : unit_scale_(unit_scale) {
    if (unit_scale_) {
        // The scale is global, so other scans see 1.0 as well while this scanner lives.
        // Overlapping scanners of this kind must end in reverse order for the caller's scale to
        // come back.
        saved_scale_x_ = g_scan_scale.sx;
        saved_scale_y_ = g_scan_scale.sy;
        g_scan_scale.sx = 1.0;
        g_scan_scale.sy = 1.0;
    }
    size_t total = 0;
    states_.reserve(polygons.size());
    for (const lPOLY* p : polygons) {
        states_.emplace_back();
        ScanPolyBegin(states_.back(), *p);
        total += size_t(std::max(p->count, 0));
    }
    crossings_.resize(total + 1);
}

CHAIN_SCANNER::~CHAIN_SCANNER() {
    for (SCAN_POLY& s : states_)
        ScanPolyEnd(s);
    if (unit_scale_) {
        g_scan_scale.sx = saved_scale_x_;
        g_scan_scale.sy = saved_scale_y_;
    }
}

std::span<const int32_t> CHAIN_SCANNER::row(int32_t y) {
    int32_t* const first = crossings_.data();
    // No vertex reached since the row made last, whose edges were all upright: the same
    // crossings (most rows of a pour with straight upright sides).
    if (steady_ && y >= steady_from_ && y < steady_until_)
        return {first, count_};
    // A polygon has at most one active edge a vertex, so the crossings fit the room taken.
    int32_t* at = first;
    bool upright = true;
    int64_t next_vertex = INT64_MAX;
    for (SCAN_POLY& s : states_) {
        advance_to_row(s, y);
        if (s.next_position < s.vertex_count)
            next_vertex =
                std::min<int64_t>(next_vertex, s.vertex_table[s.order[s.next_position]].first);
        for (const ACTIVE_EDGE& e : s.edges) {
            upright = upright && e.side == 0 && e.slope == 0;
            *at++ = edge_x_at(e, y);
        }
    }
    const size_t n = size_t(at - first);
    // Sorting the crossings of all polygons together makes the pairs even-odd: an outline at 0 and
    // 100 with a hole at 40 and 60 gives the spans 0 to 40 and 60 to 100.
    sort_row_crossings(first, n);
    *at = INT32_MAX;
    count_ = n + 1;
    steady_ = upright;
    steady_from_ = y;
    // For a rectangle with vertices at y = 0 and y = 100, the result of row 0 serves rows 1 to 99.
    // With no vertex left the limit is INT64_MAX and every later row reuses the result.
    steady_until_ = next_vertex;
    return {first, count_};
}

namespace {

std::vector<const lPOLY*> chain_polygons(const lPOLY* chain) {
    std::vector<const lPOLY*> out;
    for (const lPOLY* p = chain; p; p = p->next)
        out.push_back(p);
    return out;
}

// All groups end up in one list and so in one even-odd count: an area covered by two groups is
// left out.
std::vector<const lPOLY*> group_polygons(const lPOLYGROUP* groups) {
    std::vector<const lPOLY*> out;
    for (const lPOLYGROUP* g = groups; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            out.push_back(p);
    return out;
}

using SpanCallback = std::function<bool(int32_t y, int32_t x1, int32_t x2)>;

bool scan_fill_spans(const std::vector<const lPOLY*>& polygons, int32_t row_step,
                     const SpanCallback& callback) {
    return scan_fill_spans_with(polygons, row_step, callback);
}

SpanCallback
skip_empty_spans(const std::function<void(int32_t y, int32_t x1, int32_t x2)>& callback) {
    // The callback is held by reference, so the returned function must not outlive it; the callers
    // use it up within one expression.
    return [&callback](int32_t y, int32_t x1, int32_t x2) {
        if (x1 != x2)
            callback(y, x1, x2);
        return false;
    };
}

void fill_polygons(const std::vector<const lPOLY*>& polygons) {
    int32_t ymin = INT32_MAX;
    int32_t ymax = INT32_MIN;
    for (const lPOLY* p : polygons) {
        if (p->count <= 0)
            continue;
        ymin = std::min(ymin, p->box.ymin);
        ymax = std::max(ymax, p->box.ymax);
    }
    if (ymin > ymax)
        return;
    CHAIN_SCANNER scanner(polygons, false);
    // The row at ymax is left out, as no edge reaches above it, while row H is included: a box
    // from -20 to 50 with H = 40 fills rows 0 to 40.
    const int64_t last = std::min<int64_t>(int64_t(ymax) - 1, g_clip_size.h);
    for (int64_t y = std::max(ymin, 0); y <= last; ++y) {
        const std::span<const int32_t> c = scanner.row(int32_t(y));
        for (size_t i = 0; i + 1 < c.size() && c[i] <= g_clip_size.w; i += 2)
            fill_span(int32_t(y), c[i], c[i + 1]);
    }
}

} // namespace

bool ScanFillSpans(const lPOLY* chain, int32_t row_step, const SpanCallback& callback) {
    return scan_fill_spans(chain_polygons(chain), row_step, callback);
}

bool ScanFillSpans(const lPOLYGROUP* groups, int32_t row_step, const SpanCallback& callback) {
    return scan_fill_spans(group_polygons(groups), row_step, callback);
}

void for_each_span(const lPOLY* chain, int32_t row_step,
                   const std::function<void(int32_t y, int32_t x1, int32_t x2)>& callback) {
    scan_fill_spans(chain_polygons(chain), row_step, skip_empty_spans(callback));
}

void for_each_span(const lPOLYGROUP* groups, int32_t row_step,
                   const std::function<void(int32_t y, int32_t x1, int32_t x2)>& callback) {
    scan_fill_spans(group_polygons(groups), row_step, skip_empty_spans(callback));
}

void fill_polygon(const lPOLY& polygon) {
    fill_polygons({&polygon});
}

void fill_polygon_set(const lPOLY* chain) {
    fill_polygons(chain_polygons(chain));
}

void fill_polygon_set(const lPOLYGROUP& group) {
    fill_polygons(group_polygons(&group));
}

namespace {

// The sign of the cross product of the two tangents decides: (1, 0) followed by (0, 1) gives 1, a
// left turn. Going straight on gives 0 and does not count as left.
bool turns_left(const lPOLY_EDGE& e, const lPOLY_EDGE& b) {
    const lPOINT t1 = e.tangent_at(e.end_point());
    const lPOINT t2 = b.tangent_at(b.start_point());
    return int64_t(t1.x) * t2.y - int64_t(t1.y) * t2.x > 0;
}

bool short_edge(const lPOLY_EDGE& e, uint32_t limit) {
    // The length is rounded before the comparison, so 10.4 still passes a limit of 10.
    return static_cast<uint32_t>(round_to_int_saturating(e.length())) <= limit;
}

} // namespace

int32_t RemoveShortEdges(lPOLY& polygon, uint32_t limit) {
    EDGE_CHAIN chain(polygon, false);
    auto& edges = chain.edges;
    int32_t removed = 0;
    if (edges.size() < 4)
        return 0;
    // Wraps from the last edge to the first, so a notch across the polygon's starting point is
    // found too.
    auto next = [&](std::list<lPOLY_EDGE>::iterator it) {
        ++it;
        return it == edges.end() ? edges.begin() : it;
    };
    auto e = edges.begin();
    // Fixed before any removal, so the walk ends even though the chain is circular and shrinks.
    // Erasing from a list leaves the iterators to the other edges valid, so e can go on.
    size_t visits = edges.size();
    while (visits-- > 0 && edges.size() >= 4) {
        auto b = next(e);
        auto c = next(b);
        auto d = next(c);
        if (turns_left(*e, *b) && short_edge(*b, limit) && !turns_left(*b, *c) &&
            short_edge(*c, limit) && turns_left(*c, *d)) {
            // The notch b-c goes; e now runs on to d (the polygon is rebuilt from the edges'
            // start points).
            edges.erase(b);
            edges.erase(c);
            ++removed;
        }
        e = next(e);
    }
    if (removed)
        polygon.assign_edge_chain(chain);
    return removed;
}
