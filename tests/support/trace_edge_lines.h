#pragma once
// The trace edges of a layer and their centre lines as GEOS line strings, for the checks of the
// trace edits against GEOS (tests linking GEOS only). Arcs are densified so that no chord lies
// farther than a tenth of a unit from its arc.

#include "database/ELEMENT_TABLE.h"
#include "database/element_visits.h"
#include "polyops/EDGE.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The visible traces and arcs of the paint sublayers of a table's layer, as edges.
inline std::vector<EDGE> layer_edges(int table, int layer) {
    DBP_LIST list;
    collect_visible_paint_traces(ELEMENT_TABLES[table].layers[layer], list);
    std::vector<EDGE> out;
    for (const DBP& d : list.items)
        out.emplace_back(d);
    return out;
}

// The centre line of an edge from its start to its end (an arc clockwise).
inline std::vector<std::pair<double, double>> edge_polyline(const EDGE& e) {
    std::vector<std::pair<double, double>> pts;
    const lPOINT s = e.start_point(), t = e.end_point();
    pts.emplace_back(s.x, s.y);
    if (e.is_arc()) {
        const double r = e.edge.radius;
        const double sweep = e.as_arc().sweep_angle();
        const double step = r > 1 ? 2 * std::acos(std::max(-1.0, 1 - 0.1 / r)) : sweep;
        const int n = std::max(2, int(std::ceil(sweep / std::max(step, 1e-6))));
        const double a0 = std::atan2(double(s.y) - e.edge.centre.y, double(s.x) - e.edge.centre.x);
        for (int k = 1; k < n; ++k) {
            const double a = a0 - sweep * k / n;
            pts.emplace_back(e.edge.centre.x + r * std::cos(a), e.edge.centre.y + r * std::sin(a));
        }
    }
    pts.emplace_back(t.x, t.y);
    return pts;
}

// The centre line as a GEOS line string; the caller destroys it.
inline GEOSGeometry* geos_edge_line(GEOSContextHandle_t ctx, const EDGE& e) {
    const auto pts = edge_polyline(e);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size()), 2);
    for (size_t k = 0; k < pts.size(); ++k)
        GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), pts[k].first, pts[k].second);
    return GEOSGeom_createLineString_r(ctx, seq);
}
