#pragma once
// Polygon groups from a real Gerber file, for the geometry cross-checks: the region contours
// (arcs kept) and the stroke outlines of the draws of round apertures.

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "support/foundation_units_scope.h"
#include "support/gerber_collecting_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Reads the file into the sink (1000 database units per resolution unit).
inline void read_gerber_objects(const std::string& path, CollectingSink& sink) {
    UnitsScope units(1000, 0);
    IMPORT_OPTIONS options;
    init_gerber_options(options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    READER_FILE file;
    file.path = path.c_str();
    GerberReader reader(sink, options, file);
    EXPECT_TRUE(reader.ReadGerber()) << path;
}

// The region contours of a Gerber file, each as a polygon group (arcs kept).
inline std::vector<std::unique_ptr<lPOLYGROUP>> read_regions(const std::string& path) {
    CollectingSink sink;
    read_gerber_objects(path, sink);
    std::vector<std::unique_ptr<lPOLYGROUP>> out;
    for (const CollectedObject& o : sink.objects) {
        if (o.kind != 3 || o.edges.empty())
            continue;
        lPOLY p;
        if (region_polygon(o, p))
            out.push_back(std::make_unique<lPOLYGROUP>(p));
    }
    return out;
}

// The outline of a draw from p1 to p2 with a round aperture of radius r, counter-clockwise:
// true half-circle arcs for an axis-parallel draw (its side points are exact), caps of eight
// chords otherwise; a circle for a draw of zero length.
inline lPOLY stroke_outline(lPOINT p1, lPOINT p2, int32_t r) {
    if (p1 == p2)
        return lPOLY(p1.x, p1.y, 2 * r);
    const double len = std::hypot(double(p2.x) - p1.x, double(p2.y) - p1.y);
    const double ux = (double(p2.x) - p1.x) / len, uy = (double(p2.y) - p1.y) / len;
    const bool axis = p1.x == p2.x || p1.y == p2.y;
    const lPOINT n{int32_t(std::lround(-uy * r)), int32_t(std::lround(ux * r))};
    lPOLY_COLLECTOR c;
    c.start();
    // One cap about `at`, counter-clockwise from `from` (on the circle) half a turn on.
    auto cap = [&](lPOINT at, lPOINT from) {
        const lPOINT to = at + (at - from);
        c.add_point(from);
        if (axis) {
            lARC a; // clockwise from the cap's end back to its start: traversed counter-clockwise
            a.centre = at;
            a.start = to - at;
            a.end = from - at;
            a.radius = r;
            a.update_quadrants();
            c.add_arc(a, 1);
            return;
        }
        const double a0 = std::atan2(double(from.y) - at.y, double(from.x) - at.x);
        for (int k = 1; k < 8; ++k) {
            const double t = a0 + M_PI * k / 8;
            c.add_point({int32_t(std::lround(at.x + r * std::cos(t))),
                         int32_t(std::lround(at.y + r * std::sin(t)))});
        }
        c.add_point(to);
    };
    cap(p2, p2 - n);
    cap(p1, p1 + n);
    lPOLY p;
    c.make_polygon(p);
    return p;
}

// A draw of a round aperture: its ends and the aperture's width.
struct ROUND_DRAW {
    lPOINT p1, p2;
    int32_t width;
};

// Every draw of a round aperture (wider than 1) in the file, in file order.
inline std::vector<ROUND_DRAW> read_round_draws(const std::string& path) {
    CollectingSink sink;
    read_gerber_objects(path, sink);
    std::vector<ROUND_DRAW> out;
    for (const CollectedObject& o : sink.objects) {
        if (o.kind != 1)
            continue;
        const auto ap = sink.apertures.find(o.dcode);
        if (ap != sink.apertures.end() && ap->second.shape == k_shape_circle && ap->second.x > 1)
            out.push_back({o.p1, o.p2, ap->second.x});
    }
    return out;
}

// The stroke outlines of every draw of a round aperture in the file.
inline std::vector<std::unique_ptr<lPOLYGROUP>> read_stroke_outlines(const std::string& path) {
    std::vector<std::unique_ptr<lPOLYGROUP>> out;
    for (const ROUND_DRAW& d : read_round_draws(path)) {
        lPOLY p = stroke_outline(d.p1, d.p2, d.width / 2);
        if (!p.is_degenerate())
            out.push_back(std::make_unique<lPOLYGROUP>(p));
    }
    return out;
}
