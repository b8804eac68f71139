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

#include "geometry/geometry_types.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include <algorithm>
#include <cstdint>
#include <functional>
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
void sort_row_crossings(std::vector<T>& xs) {
    if (xs.size() > 16) {
        std::sort(xs.begin(), xs.end());
        return;
    }
    for (size_t i = 1; i < xs.size(); ++i) {
        const T x = xs[i];
        size_t j = i;
        for (; j > 0 && xs[j - 1] > x; --j)
            xs[j] = xs[j - 1];
        xs[j] = x;
    }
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
