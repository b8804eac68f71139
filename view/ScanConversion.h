#pragma once
// Exact integer scan conversion shared by the rasteriser and the fabrication tools: the outline of
// a thick straight segment, the scan-line crossings of polygons with arc edges, a span iterator
// over polygons (even-odd), and a cleaner of tiny zig-zag notches.
//
// Crossings are sampled at the vertical centre of each row (y + 0.5) and rounded half away from
// zero. Arc radii are multiplied by g_scan_scale, so that arcs whose radii stayed in database
// units while their points were mapped to pixels become ellipses; a polygon mapped with
// lPOLY::transform has its radii refitted in pixels and is scanned with g_scan_scale at 1.0.
// The span iterator always scans with the scale 1.0.

#include "foundation/geometry_types.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The four corners of the rectangle a straight segment of a given width covers, in the order
// p1 + h, p2 + h, p2 - h, p1 - h (h the half-width offset).
struct SegmentOutline {
    lPOINT corner[4];
    lRECT box; // empty until a builder fills it

    void build(const END_PTS& segment, uint32_t width);
    // Applies fn to the corners (last to first) and sets the box to their bounding box.
    void map_corners(const std::function<void(lPOINT&)>& fn);
    lPOLY to_polygon() const;
};

struct ACTIVE_EDGE {
    int32_t x_low = 0;
    int32_t x_high = 0;
    int32_t identity = 0; // word index of the edge's first vertex
    int32_t x0 = 0;       // start point, or the arc's centre
    int32_t y0 = 0;
    double slope = 0; // dx / dy of a straight edge; for an arc the x-to-y radius ratio
    double dy = 0;    // end y - start y, or the arc's radius in y units
    int32_t side = 0; // 0 straight; 1 arc right of its centre; -1 arc reaching left
};

// Scan state of one polygon; the polygon must outlive it.
struct SCAN_POLY {
    const lPOLY* polygon = nullptr;
    std::vector<int32_t> order; // positions in the vertex table, sorted by vertex y
    int32_t vertex_count = 0;
    int32_t next_position = 0;
    std::vector<std::pair<int32_t, int32_t>> vertex_table; // (y, word index)
    std::vector<ACTIVE_EDGE> edges;                        // the active edges
};

void ScanPolyBegin(SCAN_POLY& scan, const lPOLY& polygon);
void ScanPolyEnd(SCAN_POLY& scan);
void ScanEdgeAdd(SCAN_POLY& scan, int32_t vertex);
void ScanEdgeRemove(SCAN_POLY& scan, int32_t vertex);
// Brings the active edges up to row y and appends one crossing per active edge.
void ScanRowCrossings(SCAN_POLY& scan, int32_t y, std::vector<int32_t>& crossings);
int32_t ScanEdgeXAt(const ACTIVE_EDGE& edge, int32_t y);

// Sorts a row's crossings: in place for the handful most rows have, where that beats the
// general sort, and by std::sort beyond (the order is the same).
template <class T>
void sort_row_crossings(T* xs, size_t n) {
    if (n == 2) { // the most common row
        if (xs[0] > xs[1])
            std::swap(xs[0], xs[1]);
        return;
    }
    if (n > 16) {
        std::sort(xs, xs + n);
        return;
    }
    for (size_t i = 1; i < n; ++i) {
        const T x = xs[i];
        size_t j = i;
        for (; j > 0 && xs[j - 1] > x; --j)
            xs[j] = xs[j - 1];
        xs[j] = x;
    }
}
template <class T>
void sort_row_crossings(std::vector<T>& xs) {
    sort_row_crossings(xs.data(), xs.size());
}

// The crossings of a chain of polygons row by row (even-odd: every polygon's active edges
// together), rows asked in increasing order. With `unit_scale` the polygons are scanned with
// g_scan_scale at 1.0 (restored when the scanner ends), otherwise with the scale in force.
class CHAIN_SCANNER {
public:
    CHAIN_SCANNER(const std::vector<const lPOLY*>& polygons, bool unit_scale);
    ~CHAIN_SCANNER();
    CHAIN_SCANNER(const CHAIN_SCANNER&) = delete;
    CHAIN_SCANNER& operator=(const CHAIN_SCANNER&) = delete;
    // The sorted crossings of row y with the sentinel INT32_MAX appended (valid until the
    // next row).
    std::span<const int32_t> row(int32_t y);

private:
    std::vector<SCAN_POLY> states_;
    // Room for one crossing of every edge and the sentinel, taken once: a row writes its
    // crossings in place.
    std::vector<int32_t> crossings_;
    size_t count_ = 0; // the crossings of the row made last, with the sentinel
    // Rows from steady_from_ below steady_until_ (the next vertex's y) cross where the row made
    // last does when its active edges were all upright.
    bool steady_ = false;
    int64_t steady_from_ = 0, steady_until_ = 0;
    bool unit_scale_ = false;
    double saved_scale_x_ = 1.0, saved_scale_y_ = 1.0;
};

// ScanFillSpans with the callback `span(y, x1, x2)` (true stops) called directly: for the
// writers that take every span of a polygon, where a call through std::function a span counts.
template <class SPAN>
bool scan_fill_spans_with(const std::vector<const lPOLY*>& polygons, int32_t row_step,
                          SPAN&& span) {
    if (polygons.empty())
        return false;
    row_step = std::max(row_step, 1);
    // The rows and columns of every polygon: a chain of several groups reaches beyond the
    // first outline's box (for one group with its holes the two are the same).
    lRECT box;
    for (const lPOLY* p : polygons)
        if (p->count > 0)
            box.include(p->box);
    if (box.is_inverted())
        return false;
    CHAIN_SCANNER scanner(polygons, true);
    for (int64_t y = box.ymin; y < box.ymax; y += row_step) {
        const std::span<const int32_t> c = scanner.row(int32_t(y));
        for (size_t i = 0; i + 1 < c.size() && c[i] <= box.xmax; i += 2)
            if (c[i + 1] >= box.xmin && span(int32_t(y), c[i], c[i + 1]))
                return true;
    }
    return false;
}

// Filled spans of a chain of polygons (linked through `next`; holes and outline together,
// even-odd), or of every polygon of a chain of groups, rows from the polygons' box y1 to y2 - 1
// in steps of row_step (at least 1). Spans are not clamped. True when the callback
// stopped the scan by answering true.
bool ScanFillSpans(const lPOLY* chain, int32_t row_step,
                   const std::function<bool(int32_t y, int32_t x1, int32_t x2)>& callback);
bool ScanFillSpans(const lPOLYGROUP* groups, int32_t row_step,
                   const std::function<bool(int32_t y, int32_t x1, int32_t x2)>& callback);
// The same, skipping spans whose ends are equal, never stopping.
void for_each_span(const lPOLY* chain, int32_t row_step,
                   const std::function<void(int32_t y, int32_t x1, int32_t x2)>& callback);
void for_each_span(const lPOLYGROUP* groups, int32_t row_step,
                   const std::function<void(int32_t y, int32_t x1, int32_t x2)>& callback);

// Removes notches of two short edges (each at most limit long) between left turns; returns
// the number removed.
int32_t RemoveShortEdges(lPOLY& polygon, uint32_t limit);

// The scan fill in pixels over one polygon (alone, whatever it is chained to), a chain, or the
// polygons of one group, through fill_span: rows max(y min, 0) to min(y max - 1, H), pairs
// taken while their left end is inside the window.
void fill_polygon(const lPOLY& polygon);
void fill_polygon_set(const lPOLY* chain);
void fill_polygon_set(const lPOLYGROUP& group);
