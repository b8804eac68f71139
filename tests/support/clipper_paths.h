#pragma once
// Our polygons as Clipper paths (libpolyclipping-dev, tests and benchmarks only): coordinates
// scaled by 16, arcs densified to a sagitta of 0.05 unit (a millionth of the radius for arcs of
// more than 50,000 units, which keeps a circle below 2,300 points; the area then differs from
// the arcs' by less than 2e-6 of it).

#include "geometry/lPOLYGROUP.h"
#include "densified_ring.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

inline constexpr double k_densify_sagitta = 0.05;

// The points of a ring with its arcs densified (closing point not repeated).
inline std::vector<dPOINT> densified_ring(const lPOLY& p) {
    return densified_ring(p, k_densify_sagitta, 1e-6);
}

inline ClipperLib::Paths clipper_paths(const lPOLYGROUP* chain) {
    ClipperLib::Paths out;
    for (const lPOLYGROUP* g = chain; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            ClipperLib::Path path;
            for (const dPOINT& q : densified_ring(*p))
                path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(q.x * 16)),
                                                    ClipperLib::cInt(std::llround(q.y * 16))));
            out.push_back(path);
        }
    return out;
}

// A closed path cut to an axis-parallel box (Sutherland-Hodgman, one side of the box at a
// time). Inside the box every point keeps its winding number, so a fill rule gives the same area
// there; the cut path may run along the box's sides in both directions, which adds no area.
inline ClipperLib::Path cut_to_box(const ClipperLib::Path& path, ClipperLib::cInt x0,
                                   ClipperLib::cInt y0, ClipperLib::cInt x1, ClipperLib::cInt y1) {
    using ClipperLib::IntPoint;
    ClipperLib::Path in = path, out;
    // side: 0 x >= x0, 1 x <= x1, 2 y >= y0, 3 y <= y1
    for (int side = 0; side < 4 && !in.empty(); ++side) {
        const bool on_x = side < 2;
        const ClipperLib::cInt limit = side == 0 ? x0 : side == 1 ? x1 : side == 2 ? y0 : y1;
        const auto inside = [&](const IntPoint& q) {
            const ClipperLib::cInt v = on_x ? q.X : q.Y;
            return side % 2 == 0 ? v >= limit : v <= limit;
        };
        const auto crossing = [&](const IntPoint& a, const IntPoint& b) {
            const double t = on_x ? double(limit - a.X) / double(b.X - a.X)
                                  : double(limit - a.Y) / double(b.Y - a.Y);
            return on_x ? IntPoint(limit,
                                   a.Y + ClipperLib::cInt(std::llround(t * double(b.Y - a.Y))))
                        : IntPoint(a.X + ClipperLib::cInt(std::llround(t * double(b.X - a.X))),
                                   limit);
        };
        out.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            const IntPoint& a = in[i];
            const IntPoint& b = in[(i + 1) % in.size()];
            const bool a_in = inside(a), b_in = inside(b);
            if (a_in)
                out.push_back(a);
            if (a_in != b_in)
                out.push_back(crossing(a, b));
        }
        in.swap(out);
    }
    return in.size() >= 3 ? in : ClipperLib::Path{};
}

// The area of what `evaluate` makes of the path sets `inputs` (Clipper operations on them),
// computed tile by tile over a grid of the inputs' box: every set is cut to a tile
// (cut_to_box) and `evaluate` runs on the cut sets; the tiles share only their edges, so their
// areas add up to the whole result's, for any fill rule. Clipper's sweep pays for every edge
// its scan line crosses at each stop: on a whole copper layer (half a million points) one sweep
// takes a minute, the tiles seconds, and a plane crossing every tile brings only its own part to
// each. `tiles_across` 0 picks the grid from the point count (about 8,000 points a tile).
using ClipperEvaluation = std::function<ClipperLib::Paths(const std::vector<ClipperLib::Paths>&)>;

// `fill` is the fill rule that `evaluate`'s result is read with; an empty `evaluate` leaves the
// one set of paths as it is, to be read with `fill` (one sweep a tile instead of two).
inline double clipper_area_in_tiles(const std::vector<ClipperLib::Paths>& inputs,
                                    const ClipperEvaluation& evaluate, int tiles_across = 0,
                                    int tiles_down = 0,
                                    ClipperLib::PolyFillType fill = ClipperLib::pftNonZero) {
    using ClipperLib::cInt;
    struct Box {
        cInt x0, y0, x1, y1;
    };
    const cInt far = std::numeric_limits<cInt>::max() / 4;
    Box all{far, far, -far, -far};
    std::vector<std::vector<Box>> boxes(inputs.size());
    size_t points = 0;
    for (size_t l = 0; l < inputs.size(); ++l)
        for (const ClipperLib::Path& p : inputs[l]) {
            Box b{far, far, -far, -far};
            for (const ClipperLib::IntPoint& q : p) {
                b.x0 = std::min(b.x0, q.X), b.x1 = std::max(b.x1, q.X);
                b.y0 = std::min(b.y0, q.Y), b.y1 = std::max(b.y1, q.Y);
            }
            points += p.size();
            boxes[l].push_back(b);
            all.x0 = std::min(all.x0, b.x0), all.x1 = std::max(all.x1, b.x1);
            all.y0 = std::min(all.y0, b.y0), all.y1 = std::max(all.y1, b.y1);
        }
    if (points == 0)
        return 0;
    if (tiles_across <= 0) {
        tiles_across = std::clamp(int(std::ceil(std::sqrt(double(points) / 8000.0))), 1, 32);
        tiles_down = tiles_across;
    }
    tiles_down = std::max(tiles_down, 1);
    // One unit beyond the box on every side, so that no outline runs along the grid's border.
    all.x0 -= 1, all.y0 -= 1, all.x1 += 1, all.y1 += 1;
    const cInt step_x = (all.x1 - all.x0) / tiles_across + 1;
    const cInt step_y = (all.y1 - all.y0) / tiles_down + 1;
    double area = 0;
    std::vector<ClipperLib::Paths> cut(inputs.size());
    for (int i = 0; i < tiles_across; ++i)
        for (int j = 0; j < tiles_down; ++j) {
            const Box t{all.x0 + i * step_x, all.y0 + j * step_y, all.x0 + (i + 1) * step_x,
                        all.y0 + (j + 1) * step_y};
            // The paths are cut to the tile grown by a margin, and what `evaluate` makes of them
            // is cut to the tile itself by Clipper: the cut paths run to and fro along the sides
            // they were cut at, and Clipper's sweep can go wrong along such doubled edges (seen
            // on horizontal ones); beyond the tile, that is cut away.
            const cInt mx = step_x / 16 + 16, my = step_y / 16 + 16;
            bool any = false;
            for (size_t l = 0; l < inputs.size(); ++l) {
                cut[l].clear();
                for (size_t k = 0; k < boxes[l].size(); ++k) {
                    const Box& b = boxes[l][k];
                    if (b.x0 >= t.x1 + mx || b.x1 <= t.x0 - mx || b.y0 >= t.y1 + my ||
                        b.y1 <= t.y0 - my)
                        continue;
                    ClipperLib::Path piece =
                        cut_to_box(inputs[l][k], t.x0 - mx, t.y0 - my, t.x1 + mx, t.y1 + my);
                    if (!piece.empty())
                        cut[l].push_back(std::move(piece));
                }
                any = any || !cut[l].empty();
            }
            if (!any)
                continue;
            ClipperLib::Clipper c;
            c.AddPaths(evaluate ? evaluate(cut) : cut.front(), ClipperLib::ptSubject, true);
            c.AddPath({{t.x0, t.y0}, {t.x1, t.y0}, {t.x1, t.y1}, {t.x0, t.y1}}, ClipperLib::ptClip,
                      true);
            ClipperLib::Paths in_tile;
            c.Execute(ClipperLib::ctIntersection, in_tile, fill, ClipperLib::pftNonZero);
            for (const ClipperLib::Path& p : in_tile)
                area += ClipperLib::Area(p);
        }
    return area / 256.0;
}

// Clipper's evaluation of a polarity stack: layer by layer, dark layers united with what lies
// below, clear ones taken away (positive fill each).
struct ClipperStackLayer {
    bool dark = true;
    ClipperLib::Paths paths;
};

inline ClipperLib::Paths clipper_stack(const std::vector<ClipperStackLayer>& layers,
                                       const std::vector<ClipperLib::Paths>& paths) {
    ClipperLib::Paths result;
    for (size_t l = 0; l < layers.size(); ++l) {
        if (paths[l].empty() || (!layers[l].dark && result.empty()))
            continue;
        ClipperLib::Clipper c;
        c.AddPaths(result, ClipperLib::ptSubject, true);
        c.AddPaths(paths[l], ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        c.Execute(layers[l].dark ? ClipperLib::ctUnion : ClipperLib::ctDifference, out,
                  ClipperLib::pftPositive, ClipperLib::pftPositive);
        result.swap(out);
    }
    return result;
}

// The area of the stack, tile by tile.
inline double clipper_stack_area_in_tiles(const std::vector<ClipperStackLayer>& layers) {
    std::vector<ClipperLib::Paths> inputs;
    for (const ClipperStackLayer& l : layers)
        inputs.push_back(l.paths);
    // One dark layer: its union (positive fill) is read in each tile by the tile's own cut.
    if (layers.size() == 1 && layers.front().dark)
        return clipper_area_in_tiles(inputs, nullptr, 0, 0, ClipperLib::pftPositive);
    return clipper_area_in_tiles(inputs, [&](const std::vector<ClipperLib::Paths>& cut) {
        return clipper_stack(layers, cut);
    });
}

// The area of Clipper's union of the chain (positive fill), tile by tile.
inline double clipper_union_area_in_tiles(const lPOLYGROUP* chain) {
    return clipper_stack_area_in_tiles({ClipperStackLayer{true, clipper_paths(chain)}});
}
