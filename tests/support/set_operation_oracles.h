#pragma once
// Cross-checks of the Boolean engine: the ring checks every result must pass, and the same
// operation through Clipper (libpolyclipping-dev, coordinates scaled by 16) and GEOS
// (libgeos-dev), arcs densified to a sagitta of 0.05 unit. The GEOS side also takes a finer
// sagitta (k_fine_sagitta) for distance checks: where a densified arc meets another edge at a
// shallow angle, the chords move the crossing along that edge by the sagitta over the slope, so
// a reference of 0.05 unit chords lies units away from the true boundary there. Tests only; a
// folder that includes this links both libraries in its deps.cmake.

#include "geometry/edge_intersection.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/SET_OPERATION.h"
#include "support/clipper_paths.h"
#include "support/geos_polygons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

// The area of the operation through Clipper, in square units. Self modes use the fill rule
// given; the operands of the others are even-odd. The perimeter of Clipper's result, in units,
// goes to `perimeter` when given.
inline double clipper_area(const lPOLYGROUP* a, const lPOLYGROUP* b, SET_MODE mode,
                           ClipperLib::PolyFillType self_fill = ClipperLib::pftNonZero,
                           double* perimeter = nullptr) {
    ClipperLib::Clipper c;
    c.AddPaths(clipper_paths(a), ClipperLib::ptSubject, true);
    if (b)
        c.AddPaths(clipper_paths(b), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    const ClipperLib::ClipType type = mode == SET_INTERSECTION ? ClipperLib::ctIntersection
                                      : mode == SET_DIFFERENCE ? ClipperLib::ctDifference
                                                               : ClipperLib::ctUnion;
    const ClipperLib::PolyFillType fill = b ? ClipperLib::pftEvenOdd : self_fill;
    c.Execute(type, solution, fill, fill);
    double area = 0;
    for (const ClipperLib::Path& p : solution)
        area += ClipperLib::Area(p);
    if (perimeter) {
        *perimeter = 0;
        for (const ClipperLib::Path& p : solution)
            for (size_t k = 0; k < p.size(); ++k) {
                const ClipperLib::IntPoint& u = p[k];
                const ClipperLib::IntPoint& v = p[(k + 1) % p.size()];
                *perimeter += std::hypot(double(v.X - u.X), double(v.Y - u.Y)) / 16.0;
            }
    }
    return area / 256.0;
}

// The sagitta of the fine reference: a crossing at a slope of 1 in 100 moves by 0.5 unit.
inline constexpr double k_fine_sagitta = 0.005;

// The ring's points with arcs densified to the sagitta given; past 50,000 units of radius the
// sagitta grows with the radius, as for the 0.05 unit default (densified_ring(p)).
inline std::vector<dPOINT> densified_ring_to(const lPOLY& p, double sagitta) {
    return densified_ring(p, sagitta, sagitta / 50000);
}

inline GEOSGeometry* geos_ring_of(GEOSContextHandle_t ctx, const lPOLY& p,
                                  double sagitta = k_densify_sagitta) {
    std::vector<dPOINT> pts = densified_ring_to(p, sagitta);
    pts.push_back(pts.front());
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size()), 2);
    for (size_t k = 0; k < pts.size(); ++k)
        GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), pts[k].x, pts[k].y);
    // Null when GEOS refuses the ring (fewer than four points with the closing one).
    return GEOSGeom_createLinearRing_r(ctx, seq);
}

// A chain of groups as one GEOS geometry (the union of its groups; empty for null), arcs
// densified to the sagitta. Null when GEOS refuses a ring (e.g. fewer than four points after
// densifying).
inline GEOSGeometry* geos_chain(GEOSContextHandle_t ctx, const lPOLYGROUP* chain,
                                double sagitta = k_densify_sagitta) {
    std::vector<GEOSGeometry*> polys;
    auto refuse = [&] {
        for (GEOSGeometry* g : polys)
            GEOSGeom_destroy_r(ctx, g);
        return nullptr;
    };
    for (const lPOLYGROUP* g = chain; g; g = g->next) {
        if (!g->polygons || g->polygons->count < 2)
            continue;
        std::vector<GEOSGeometry*> holes;
        for (const lPOLY* h = g->holes(); h; h = h->next)
            if (h->count >= 2)
                holes.push_back(geos_ring_of(ctx, *h, sagitta));
        GEOSGeometry* shell = geos_ring_of(ctx, *g->polygons, sagitta);
        if (!shell || std::find(holes.begin(), holes.end(), nullptr) != holes.end()) {
            for (GEOSGeometry* r : holes)
                if (r)
                    GEOSGeom_destroy_r(ctx, r);
            if (shell)
                GEOSGeom_destroy_r(ctx, shell);
            return refuse();
        }
        GEOSGeometry* poly =
            GEOSGeom_createPolygon_r(ctx, shell, holes.data(), unsigned(holes.size()));
        if (!poly)
            return refuse();
        polys.push_back(poly);
    }
    GEOSGeometry* coll =
        GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, polys.data(), unsigned(polys.size()));
    return coll ? coll : refuse();
}

// The rule for features narrower than a unit square's diagonal. Rounding every crossing to a
// whole unit cannot keep a spike or a sliver of material that narrow, nor a slit or a sliver hole:
// the two sides round to one point, or one side passes through the unit square about the other's
// rounded crossing and is bent onto it (each side moves by up to half the diagonal, 0.71 unit),
// and the feature is read as no area (its area lies within the rounding allowance, but its length
// can be thousands of units). The reference the result must come near is therefore the oracle's
// answer opened by half the diagonal (what that removes is narrower than the diagonal) and then
// closed by as much (slits and holes that narrow close). The other way round the same holds for
// the result: where two nearly parallel edges cross, an earlier run's rounding of one of them
// (a fraction of a unit across) moves their crossing hundreds of units along them, and the result
// then holds a sliver narrower than the diagonal beyond the exact crossing (or lacks one short of
// it). The result without its thin features must lie near the oracle's answer as it is, so a
// result that adds anything wider, or keeps a wrong part of a wide feature, is still caught.
// A thin spike beside a slit as thin (a spike running along another part's edge a fraction of a
// unit from it) is either: opened first, the spike goes and the slit stays open; closed first,
// the slit closes and the spike is part of the wider whole, as rounding makes it when it joins
// the two sides. The other order is taken with `closing_first`.
constexpr double k_thin_feature_half_width = 0.7072;

// GEOS's buffer of an area by d; null when GEOS gives no answer. Its buffer of a whole
// multipolygon can give up where each polygon alone is buffered well ("unable to assign hole to
// a shell" on a large circle less a ring of cutters beside a needle): then each polygon is
// buffered alone and the answers are united. The polygons of a valid area meet at points only,
// so that is the same area: growing distributes over a union, and a disc that fits the whole
// fits one polygon.
inline GEOSGeometry* geos_area_buffer(GEOSContextHandle_t ctx, const GEOSGeometry* g, double d) {
    if (GEOSGeometry* whole = GEOSBuffer_r(ctx, g, d, 8))
        return whole;
    const int count = GEOSGetNumGeometries_r(ctx, g);
    if (count < 2)
        return nullptr;
    std::vector<GEOSGeometry*> parts;
    for (int k = 0; k < count; ++k) {
        GEOSGeometry* part = GEOSBuffer_r(ctx, GEOSGetGeometryN_r(ctx, g, k), d, 8);
        if (!part) {
            for (GEOSGeometry* p : parts)
                GEOSGeom_destroy_r(ctx, p);
            return nullptr;
        }
        parts.push_back(part);
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                    unsigned(parts.size()));
    if (!all)
        return nullptr;
    GEOSGeometry* united = GEOSUnaryUnion_r(ctx, all);
    GEOSGeom_destroy_r(ctx, all);
    return united;
}

inline GEOSGeometry* geos_without_thin_features(GEOSContextHandle_t ctx, const GEOSGeometry* g,
                                                bool closing_first = false) {
    GEOSGeometry* step = GEOSGeom_clone_r(ctx, g);
    const double h = closing_first ? -k_thin_feature_half_width : k_thin_feature_half_width;
    for (const double d : {-h, h, h, -h}) {
        if (!step)
            return nullptr;
        GEOSGeometry* next = geos_area_buffer(ctx, step, d);
        GEOSGeom_destroy_r(ctx, step);
        step = next;
    }
    return step;
}

// Calls visit(px, py, x, y, has_previous) for each point (x, y) of each line of `lines` (a
// geometry's boundary), with the point before it on its line when there is one.
template <class VISIT>
void for_each_line_point(GEOSContextHandle_t ctx, const GEOSGeometry* lines, VISIT&& visit) {
    const int parts = lines ? GEOSGetNumGeometries_r(ctx, lines) : 0;
    for (int k = 0; k < parts; ++k) {
        const GEOSCoordSequence* seq =
            GEOSGeom_getCoordSeq_r(ctx, GEOSGetGeometryN_r(ctx, lines, k));
        unsigned n = 0;
        if (!seq || !GEOSCoordSeq_getSize_r(ctx, seq, &n))
            continue;
        double px = 0, py = 0;
        for (unsigned i = 0; i < n; ++i) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(ctx, seq, i, &x, &y);
            visit(px, py, x, y, i > 0);
            px = x;
            py = y;
        }
    }
}

// The segments of a geometry's boundary, indexed for the distance from a point to the nearest
// of them: a tree of boxes over runs of segments (split at the median of the longer side), searched
// nearest box first. The distance is GEOS's own point-to-segment distance (the same arithmetic),
// so the figure equals that of GEOS's prepared distance to the boundary, which made a point
// geometry and a search tree of its own for every point measured.
class BOUNDARY_SEGMENTS {
public:
    BOUNDARY_SEGMENTS(GEOSContextHandle_t ctx, const GEOSGeometry* boundary) {
        for_each_line_point(ctx, boundary,
                            [&](double px, double py, double x, double y, bool has_previous) {
                                if (has_previous)
                                    segments_.push_back({px, py, x, y});
                            });
        if (!segments_.empty())
            build(0, segments_.size());
    }

    bool empty() const { return segments_.empty(); }

    // The distance from (x, y) to the nearest segment (infinity when there is none). `within`,
    // when given, is a distance the nearest segment is known to lie within (that of a point
    // nearby plus the step to it): only boxes nearer than that are searched, and the whole tree
    // only when none holds a segment that near after all.
    double distance(double x, double y,
                    double within = std::numeric_limits<double>::infinity()) const {
        if (nodes_.empty())
            return std::numeric_limits<double>::infinity();
        // A margin far above the rounding of the distances.
        const double bound = within * (1 + 1e-9) + 1e-9;
        const double found = search(x, y, bound);
        return found < bound ? found : search(x, y, std::numeric_limits<double>::infinity());
    }

private:
    // The nearest segment's distance when below `best`, otherwise `best`.
    double search(double x, double y, double best) const {
        // Boxes nearer than the best so far, the nearer child first.
        size_t stack[128];
        size_t top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const NODE& node = nodes_[stack[--top]];
            // A box is passed over only when clearly farther: its distance and the segments'
            // are rounded apart.
            if (box_distance(node, x, y) > best * (1 + 1e-12))
                continue;
            if (node.leaf) {
                for (size_t i = node.first; i < node.last; ++i)
                    best = std::min(best, segment_distance(segments_[i], x, y));
                continue;
            }
            const double dl = box_distance(nodes_[node.first], x, y);
            const double dr = box_distance(nodes_[node.last], x, y);
            if (dl <= dr) {
                stack[top++] = node.last;
                stack[top++] = node.first;
            } else {
                stack[top++] = node.first;
                stack[top++] = node.last;
            }
        }
        return best;
    }

    struct SEGMENT {
        double ax, ay, bx, by;
    };
    // A leaf holds segments [first, last); an inner node its children's indices.
    struct NODE {
        double xmin, ymin, xmax, ymax;
        size_t first, last;
        bool leaf;
    };

    static double segment_distance(const SEGMENT& s, double x, double y) {
        if (s.ax == s.bx && s.ay == s.by)
            return std::sqrt((x - s.ax) * (x - s.ax) + (y - s.ay) * (y - s.ay));
        const double dx = s.bx - s.ax, dy = s.by - s.ay;
        const double len2 = dx * dx + dy * dy;
        const double r = ((x - s.ax) * dx + (y - s.ay) * dy) / len2;
        if (r <= 0.0)
            return std::sqrt((x - s.ax) * (x - s.ax) + (y - s.ay) * (y - s.ay));
        if (r >= 1.0)
            return std::sqrt((x - s.bx) * (x - s.bx) + (y - s.by) * (y - s.by));
        const double t = ((s.ay - y) * dx - (s.ax - x) * dy) / len2;
        return std::abs(t) * std::sqrt(len2);
    }

    static double box_distance(const NODE& n, double x, double y) {
        const double dx = std::max({n.xmin - x, 0.0, x - n.xmax});
        const double dy = std::max({n.ymin - y, 0.0, y - n.ymax});
        return std::sqrt(dx * dx + dy * dy);
    }

    // The node over segments [first, last), its index returned. Halving the runs keeps the
    // depth at the count's logarithm, well inside the search's stack.
    size_t build(size_t first, size_t last) {
        const size_t index = nodes_.size();
        nodes_.push_back({});
        NODE n{std::numeric_limits<double>::infinity(),
               std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity(),
               first,
               last,
               true};
        for (size_t i = first; i < last; ++i) {
            const SEGMENT& s = segments_[i];
            n.xmin = std::min({n.xmin, s.ax, s.bx});
            n.ymin = std::min({n.ymin, s.ay, s.by});
            n.xmax = std::max({n.xmax, s.ax, s.bx});
            n.ymax = std::max({n.ymax, s.ay, s.by});
        }
        if (last - first > 8) {
            const bool by_x = n.xmax - n.xmin >= n.ymax - n.ymin;
            const size_t middle = first + (last - first) / 2;
            std::nth_element(
                segments_.begin() + long(first), segments_.begin() + long(middle),
                segments_.begin() + long(last), [by_x](const SEGMENT& a, const SEGMENT& b) {
                    return by_x ? a.ax + a.bx < b.ax + b.bx : a.ay + a.by < b.ay + b.by;
                });
            n.leaf = false;
            n.first = build(first, middle);
            n.last = build(middle, last);
        }
        nodes_[index] = n;
        return index;
    }

    std::vector<SEGMENT> segments_;
    std::vector<NODE> nodes_;
};

// The largest distance from a point of `from`'s boundary (its vertices and the quarter points of
// its segments) to `to`'s boundary: 0 when `from` is empty, infinity when only `to` is. With
// `own` given (the geometry `from` was made of by leaving its thin features out), each point's
// distance from `own`'s boundary is taken off its figure: where a thin part was cut off, the
// cut's rounded cap lies up to half the diagonal inside or outside `own`, and measured as it is a
// result within one rounding of the reference everywhere would come up to two roundings off at
// every such cap. A point of `own`'s own boundary counts in full.
inline double directed_boundary_distance(GEOSContextHandle_t ctx, const GEOSGeometry* from,
                                         const GEOSGeometry* to,
                                         const GEOSGeometry* own = nullptr) {
    if (GEOSisEmpty_r(ctx, from) == 1)
        return 0;
    if (GEOSisEmpty_r(ctx, to) == 1)
        return std::numeric_limits<double>::infinity();
    GEOSGeometry* edges = GEOSBoundary_r(ctx, from);
    GEOSGeometry* target = GEOSBoundary_r(ctx, to);
    GEOSGeometry* own_edges = own ? GEOSBoundary_r(ctx, own) : nullptr;
    const BOUNDARY_SEGMENTS nearest(ctx, target);
    const BOUNDARY_SEGMENTS own_nearest(ctx, own_edges);
    double worst = 0;
    // Each point's nearest segment lies within the last point's distance plus the step to it.
    double last_x = 0, last_y = 0, last = std::numeric_limits<double>::infinity();
    double last_own = std::numeric_limits<double>::infinity();
    auto measure = [&](double x, double y) {
        const double step = std::hypot(x - last_x, y - last_y);
        last = nearest.distance(x, y, last + step);
        double d = last;
        if (!own_nearest.empty()) {
            last_own = own_nearest.distance(x, y, last_own + step);
            d -= last_own;
        }
        last_x = x;
        last_y = y;
        worst = std::max(worst, d);
    };
    if (!nearest.empty())
        for_each_line_point(ctx, edges,
                            [&](double px, double py, double x, double y, bool has_previous) {
                                if (has_previous)
                                    for (const double t : {0.25, 0.5, 0.75})
                                        measure(px + (x - px) * t, py + (y - py) * t);
                                measure(x, y);
                            });
    for (GEOSGeometry* g : {edges, target, own_edges})
        if (g)
            GEOSGeom_destroy_r(ctx, g);
    return worst;
}

// The distance of the result from the reference under the rule for thin features above: the
// larger of the distance of the result without its thin features from the reference and the
// distance of the reference without its thin features from the result, each point of a cut's cap
// measured less its own offset (directed_boundary_distance). The features are left out opened
// first and, when that gives more than `enough`, closed first; the smaller figure counts.
// Infinity when GEOS gives no answer.
inline double thin_feature_distance(GEOSContextHandle_t ctx, const GEOSGeometry* ours,
                                    const GEOSGeometry* reference, double enough = 0) {
    double best = std::numeric_limits<double>::infinity();
    for (const bool closing_first : {false, true}) {
        if (best <= enough)
            break;
        GEOSGeometry* wide = geos_without_thin_features(ctx, reference, closing_first);
        GEOSGeometry* our_wide = geos_without_thin_features(ctx, ours, closing_first);
        if (wide && our_wide)
            best =
                std::min(best, std::max(directed_boundary_distance(ctx, our_wide, reference, ours),
                                        directed_boundary_distance(ctx, wide, ours, reference)));
        for (GEOSGeometry* g : {wide, our_wide})
            if (g)
                GEOSGeom_destroy_r(ctx, g);
    }
    return best;
}

// GEOS geometries owned for one answer: every one made is destroyed with the holder, and a
// null (GEOS gave no answer, e.g. a topology exception) is noted with GEOS's own message.
class GEOS_HOLDER {
public:
    explicit GEOS_HOLDER(GEOSContextHandle_t ctx) : ctx_(ctx) {
        GEOSContext_setErrorMessageHandler_r(ctx_, &GEOS_HOLDER::on_error, this);
    }
    GEOS_HOLDER(const GEOS_HOLDER&) = delete;
    GEOS_HOLDER& operator=(const GEOS_HOLDER&) = delete;
    ~GEOS_HOLDER() {
        GEOSContext_setErrorMessageHandler_r(ctx_, nullptr, nullptr);
        for (GEOSGeometry* g : owned_)
            GEOSGeom_destroy_r(ctx_, g);
    }
    // Keeps g; false (with the step named in `failure`) when it is null.
    bool keep(GEOSGeometry* g, const char* step) {
        if (!g) {
            if (failure.empty())
                failure = std::string(step) + " gave no answer" +
                          (message_.empty() ? std::string() : ": " + message_);
            return false;
        }
        owned_.push_back(g);
        return true;
    }
    // Hands a kept geometry (or null) to the caller.
    GEOSGeometry* take(GEOSGeometry* g) {
        owned_.erase(std::remove(owned_.begin(), owned_.end(), g), owned_.end());
        return g;
    }
    // Destroys a kept geometry early (before the next step replaces it).
    void release(GEOSGeometry* g) {
        for (GEOSGeometry*& o : owned_)
            if (o == g) {
                GEOSGeom_destroy_r(ctx_, o);
                o = owned_.back();
                owned_.pop_back();
                return;
            }
    }
    std::string failure;

private:
    static void on_error(const char* message, void* self) {
        static_cast<GEOS_HOLDER*>(self)->message_ = message ? message : "";
    }
    GEOSContextHandle_t ctx_;
    std::vector<GEOSGeometry*> owned_;
    std::string message_;
};

// The operands as valid GEOS areas: every ring of the chain taken even-odd (symmetric
// differences), which is how the engine reads its operands also where a hole touches its
// outline along an edge; arcs densified to the sagitta. Null (the step in the holder's failure)
// when GEOS gives no answer.
inline GEOSGeometry* geos_operand(GEOSContextHandle_t ctx, GEOS_HOLDER& held,
                                  const lPOLYGROUP* chain, double sagitta = k_densify_sagitta) {
    GEOSGeometry* region = GEOSGeom_createEmptyPolygon_r(ctx);
    if (!held.keep(region, "empty operand"))
        return nullptr;
    for (const lPOLYGROUP* g = chain; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            if (p->count < 2)
                continue;
            GEOSGeometry* shell = geos_ring_of(ctx, *p, sagitta);
            GEOSGeometry* ring = shell ? GEOSGeom_createPolygon_r(ctx, shell, nullptr, 0) : nullptr;
            if (!held.keep(ring, "operand ring"))
                return nullptr;
            if (GEOSisValid_r(ctx, ring) != 1) {
                GEOSGeometry* v = GEOSMakeValid_r(ctx, ring);
                if (!held.keep(v, "operand ring made valid"))
                    return nullptr;
                held.release(ring);
                ring = v;
            }
            GEOSGeometry* next = GEOSSymDifference_r(ctx, region, ring);
            if (!held.keep(next, "operand symmetric difference"))
                return nullptr;
            held.release(ring);
            held.release(region);
            region = next;
        }
    return region;
}

// The same, owned by the caller (null when GEOS gives no answer).
inline GEOSGeometry* geos_operand(GEOSContextHandle_t ctx, const lPOLYGROUP* chain,
                                  double sagitta = k_densify_sagitta) {
    GEOS_HOLDER held(ctx);
    return held.take(geos_operand(ctx, held, chain, sagitta));
}

struct GEOS_ANSWER {
    // Empty when GEOS answered; otherwise the step that gave no answer with GEOS's message
    // (the other fields are then 0 and the answer must not be used).
    std::string failure;
    double area = 0;
    // The area of the engine's result farther than the distance from GEOS's, and of GEOS's
    // result farther than the distance inside its own boundary that the engine's lacks: both
    // near zero when the two lie within the distance of each other (features thinner than
    // twice the distance may differ).
    double outside = 0;
    double missing = 0;
};

inline GEOS_ANSWER geos_answer(GEOSContextHandle_t ctx, const lPOLYGROUP* a, const lPOLYGROUP* b,
                               SET_MODE mode, const lPOLYGROUP* ours, double distance) {
    GEOS_HOLDER held(ctx);
    GEOS_ANSWER out;
    auto failed = [&] {
        GEOS_ANSWER f;
        f.failure = held.failure;
        return f;
    };
    GEOSGeometry* ga = geos_operand(ctx, held, a);
    if (!ga)
        return failed();
    GEOSGeometry* gb = geos_operand(ctx, held, b);
    if (!gb)
        return failed();
    GEOSGeometry* r = mode == SET_INTERSECTION ? GEOSIntersection_r(ctx, ga, gb)
                      : mode == SET_DIFFERENCE ? GEOSDifference_r(ctx, ga, gb)
                                               : GEOSUnion_r(ctx, ga, gb);
    if (!held.keep(r, "the operation") || !GEOSArea_r(ctx, r, &out.area))
        return failed();
    // Where the operands only touch, the answer holds lines and points beside its areas.
    std::vector<GEOSGeometry*> parts;
    for (int k = 0; k < GEOSGetNumGeometries_r(ctx, r); ++k) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(ctx, r, k);
        const int type = GEOSGeomTypeId_r(ctx, part);
        if (type == GEOS_POLYGON)
            parts.push_back(GEOSGeom_clone_r(ctx, part));
        else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION)
            for (int j = 0; j < GEOSGetNumGeometries_r(ctx, part); ++j) {
                const GEOSGeometry* q = GEOSGetGeometryN_r(ctx, part, j);
                if (GEOSGeomTypeId_r(ctx, q) == GEOS_POLYGON)
                    parts.push_back(GEOSGeom_clone_r(ctx, q));
            }
    }
    GEOSGeometry* areas =
        GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, parts.data(), unsigned(parts.size()));
    if (!held.keep(areas, "the answer's areas"))
        return failed();
    GEOSGeometry* o = geos_chain(ctx, ours);
    if (!held.keep(o, "our result"))
        return failed();
    GEOSGeometry* grown = GEOSBuffer_r(ctx, areas, distance, 8);
    if (!held.keep(grown, "the grown answer"))
        return failed();
    GEOSGeometry* shrunk = GEOSBuffer_r(ctx, areas, -distance, 8);
    if (!held.keep(shrunk, "the shrunk answer"))
        return failed();
    GEOSGeometry* extra = GEOSDifference_r(ctx, o, grown);
    if (!held.keep(extra, "our result outside the grown answer"))
        return failed();
    GEOSGeometry* lack = GEOSDifference_r(ctx, shrunk, o);
    if (!held.keep(lack, "the shrunk answer outside our result"))
        return failed();
    if (!GEOSArea_r(ctx, extra, &out.outside) || !GEOSArea_r(ctx, lack, &out.missing)) {
        held.failure = "the area of the differences gave no answer";
        return failed();
    }
    if (std::getenv("QUILLON_SET_OPERATION_TRACE"))
        for (GEOSGeometry* g : {extra, lack}) {
            char* wkt = GEOSGeomToWKT_r(ctx, g);
            std::fprintf(stderr, "  %s %s\n", g == extra ? "outside" : "missing", wkt);
            GEOSFree_r(ctx, wkt);
        }
    return out;
}

inline double chain_area(const lPOLYGROUP* chain) {
    double a = 0;
    for (const lPOLYGROUP* g = chain; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            a += p->area();
    return a;
}

inline double chain_perimeter(const lPOLYGROUP* chain) {
    double a = 0;
    for (const lPOLYGROUP* g = chain; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            a += p->perimeter();
    return a;
}

// How far the Boolean engine's snapping reaches: a piece that comes within half a unit square's
// diagonal of a hot point is bent onto it and split there (an arc is read as below), with a
// margin for the arithmetic. A vertex of a result that close to an edge is on that edge.
inline constexpr double k_snap_reach = 0.7072;

// The arc of an edge as the Boolean engine reads it: about its centre, clockwise from `s` to
// `e`, its radius going from the distance of its start from the centre to that of its end
// along its sweep (an arc whose ends were rounded off its circle does not keep its radius).
struct ARC_AS_READ {
    dPOINT c, s, e;
    double a0 = 0, total = 0, rs = 0, re = 0;

    explicit ARC_AS_READ(const lPOLY_EDGE& edge) {
        const lARC cw = edge_clockwise_arc(edge, edge.flags);
        c = dPOINT(cw.centre.x, cw.centre.y);
        s = dPOINT(cw.start_abs().x, cw.start_abs().y);
        e = dPOINT(cw.end_abs().x, cw.end_abs().y);
        a0 = std::atan2(s.y - c.y, s.x - c.x);
        total = clockwise_from_start(std::atan2(e.y - c.y, e.x - c.x));
        if (total == 0)
            total = 2 * M_PI; // a full circle
        rs = std::hypot(s.x - c.x, s.y - c.y);
        re = std::hypot(e.x - c.x, e.y - c.y);
    }
    // The clockwise turn from the start's direction to the angle, in [0, 2 pi).
    double clockwise_from_start(double angle) const {
        const double t = std::fmod(a0 - angle + 4 * M_PI, 2 * M_PI);
        return t < 2 * M_PI ? t : 0.0;
    }
    dPOINT at(double u) const {
        const double t = a0 - u * total, r = rs + (re - rs) * u;
        return dPOINT(c.x + r * std::cos(t), c.y + r * std::sin(t));
    }
    // Beyond the sweep: the nearer end.
    double distance(const dPOINT& p) const {
        const double at = clockwise_from_start(std::atan2(p.y - c.y, p.x - c.x));
        if (at > total)
            return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - e.x, p.y - e.y));
        return std::abs(std::hypot(p.x - c.x, p.y - c.y) - (rs + (re - rs) * at / total));
    }
    // Points along the reading, its ends exact, chords at most 0.01 unit from it (a ten-millionth
    // of the radius past 100,000 units).
    std::vector<dPOINT> points() const {
        const double r = std::max(rs, re), sagitta = std::max(0.01, r * 1e-7);
        const double step = r > sagitta ? 2 * std::acos(1 - sagitta / r) : M_PI / 4;
        const int n = std::clamp(int(std::ceil(total / step)), 8, 4096);
        std::vector<dPOINT> out{s};
        for (int k = 1; k < n; ++k)
            out.push_back(at(double(k) / n));
        out.push_back(e);
        return out;
    }
};

// An arc whose ends lie at different whole distances from its centre: the program's edge
// meetings (intersect_edges_rounded) read such an arc with a unit's allowance inside its radius
// and take an end within 0.9 unit of its circle for a meeting, wider than the arc as read.
inline bool uneven_arc(const lPOLY_EDGE& e) {
    return e.is_arc() && ARC_RADII(edge_clockwise_arc(e, e.flags)).differ;
}

inline double distance_as_read(const lPOLY_EDGE& e, const dPOINT& p) {
    if (e.is_arc())
        return ARC_AS_READ(e).distance(p);
    const lPOINT a = e.start_point(), b = e.end_point();
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0)
                              : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The two edges, as read, cross between points of their polylines (a point they share, such as
// a common end, is no crossing).
inline bool edges_cross_as_read(const lPOLY_EDGE& x, const lPOLY_EDGE& y) {
    auto points = [](const lPOLY_EDGE& e) {
        if (e.is_arc())
            return ARC_AS_READ(e).points();
        return std::vector<dPOINT>{dPOINT(e.start_point().x, e.start_point().y),
                                   dPOINT(e.end_point().x, e.end_point().y)};
    };
    const std::vector<dPOINT> px = points(x), py = points(y);
    auto side = [](const dPOINT& a, const dPOINT& b, const dPOINT& c) {
        const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    for (size_t i = 0; i + 1 < px.size(); ++i)
        for (size_t j = 0; j + 1 < py.size(); ++j) {
            const dPOINT &a = px[i], &b = px[i + 1], &c = py[j], &d = py[j + 1];
            if (std::max(a.x, b.x) < std::min(c.x, d.x) ||
                std::max(c.x, d.x) < std::min(a.x, b.x) ||
                std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
                continue;
            if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0)
                return true;
        }
    return false;
}

// Whether the rings of a group meet other than where they pass through a common vertex. The
// program's edge meeting (lPOLYGROUP::has_crossings, which passes through common vertices do not
// count) decides, except where an uneven arc takes part: there its wider reading is no touch of
// the engine's result, and the meeting counts only when the two edges, read as the engine reads
// them, cross between their ends or both come within the snapping's reach of the meeting point.
// (The engine itself, meeting such a point again in a later run, cuts the arc there only within
// that reach.)
inline bool rings_meet(const lPOLYGROUP& g) {
    if (!g.has_crossings(true))
        return false;
    std::vector<lPOLY_EDGE> edges;
    for (const lPOLY* p = g.polygons; p; p = p->next)
        if (!p->is_degenerate())
            for (int32_t i = 0; i < p->used; i += p->vertex_size(i))
                edges.push_back(p->get_edge(i));
    std::vector<lRECT> boxes;
    for (const lPOLY_EDGE& e : edges) {
        lRECT box = e.bounding_box();
        box.include_point(e.start_point());
        box.include_point(e.end_point());
        boxes.push_back(box);
    }
    // The point where the ordered pair meets, as has_crossings(true) counts it; invalid if none.
    auto counted_meeting = [](const lPOLY_EDGE& x, const lPOLY_EDGE& y) {
        const lRECT bx = x.bounding_box(), by = y.bounding_box();
        if (bx.width() < 2 && bx.height() < 2 && by.width() < 2 && by.height() < 2)
            return lPOINT::invalid();
        const END_PTS m = intersect_edges_rounded(x, y);
        if (m.p1.is_invalid())
            return lPOINT::invalid();
        const END_PTS ex{x.start_point(), x.end_point()}, ey{y.start_point(), y.end_point()};
        auto ends = [&](const lPOINT& p) {
            return p.is_invalid() ? 3 : (ex.which_end(p) ? 1 : 0) + (ey.which_end(p) ? 1 : 0);
        };
        const int k1 = ends(m.p1), k2 = ends(m.p2);
        if (k1 + k2 == 4 && !x.is_arc() && !y.is_arc())
            return m.p1;
        if (k1 == 2)
            return k2 > 1 ? lPOINT::invalid() : m.p2;
        return m.p1;
    };
    bool found = false;
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j) {
            if (boxes[i].is_disjoint(boxes[j]))
                continue;
            for (const auto& [x, y] : {std::pair(&edges[i], &edges[j]),
                                       std::pair(&edges[j], &edges[i])}) {
                const lPOINT p = counted_meeting(*x, *y);
                if (p.is_invalid())
                    continue;
                found = true;
                if (!uneven_arc(*x) && !uneven_arc(*y))
                    return true;
                const dPOINT q(p.x, p.y);
                if (edges_cross_as_read(*x, *y) ||
                    (distance_as_read(*x, q) <= k_snap_reach &&
                     distance_as_read(*y, q) <= k_snap_reach))
                    return true;
            }
        }
    // Where the pairs above do not find the meeting has_crossings found, it stands.
    return !found;
}

// The ring checks of a result: outlines counter-clockwise, holes clockwise and inside their
// outline, no ring crossing or touching itself or another of its group (rings_meet). Empty text
// when all hold.
inline std::string ring_check_failure(const lPOLYGROUP* chain) {
    for (const lPOLYGROUP* g = chain; g; g = g->next) {
        const lPOLY* o = g->polygons;
        if (!o || o->count < 2)
            return "empty group";
        if (o->area() <= 0)
            return "outline not counter-clockwise";
        for (const lPOLY* h = o->next; h; h = h->next) {
            if (h->area() >= 0)
                return "hole not clockwise";
            for (int32_t i = 0; i < h->used; i += h->vertex_size(i)) {
                const lPOINT v = h->vertex_point(i);
                if (!o->contains_point(v.x, v.y))
                    return "hole outside its outline";
            }
        }
        if (rings_meet(*g))
            return "rings cross";
    }
    return "";
}
