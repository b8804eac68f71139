// Seeded random chains of 2 to 50 groups (boxes, circles, stars and stadiums, many with holes,
// some touching their outline, copies, mirrored and shifted twins, groups without area) through the
// polygon set's union and difference, against Clipper (arcs densified to 0.05 unit) and GEOS
// (0.005 unit, so that its boundary lies within a few hundredths of a unit of the true one): the
// sweep and the strip union of regroup_chain, GRP_QT::add_chain into a set and GRP_QT::subtract
// from it. Each result passes the ring checks, its area agrees with both oracles within the
// engine's rounding allowance, its boundary lies within 1 unit of GEOS's (Hausdorff distance; more
// for operations whose result went through several roundings, hausdorff_limit), its groups share
// no area, and the nearest-member searches over it equal a brute force.
//
// 12 cases run by default. QUILLON_POLYSET_CASES=n runs n cases from QUILLON_POLYSET_FIRST
// (default 0); the full comparison is 100,000 cases, run in shards. The cases the engine does not
// settle yet are listed below and run on request.
#include "bench/support/thread_cpu_clock.h"
#include "foundation/exceptions.h"
#include "geometry/distance.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/GRP_QT.h"
#include "polysets/boolean_engine.h"
#include "polysets/regroup_chain.h"
#include "support/boolean_engine_guard.h"
#include "support/geometry_lpoly_words.h"
#include "support/random_set_operands.h"
#include "support/set_operation_oracles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

// CPU seconds spent per step of the cases run so far, the engine's operations ("sweep",
// "add_chain", ...) apart from the oracle's own work ("oracle ..."): QUILLON_POLYSET_TIMES=1 prints
// them for each case and for the whole run.
std::map<std::string, double> step_seconds;

class StepClock {
public:
    explicit StepClock(const char* step) : step_(step), start_(thread_cpu_seconds()) {}
    StepClock(const StepClock&) = delete;
    StepClock& operator=(const StepClock&) = delete;
    ~StepClock() { stop(); }
    // Ends the step early (the steps counted must not nest).
    void stop() {
        if (step_)
            step_seconds[step_] += thread_cpu_seconds() - start_;
        step_ = nullptr;
    }

private:
    const char* step_;
    double start_;
};

std::string step_times_text(const std::map<std::string, double>& seconds) {
    std::string s;
    double engine = 0, oracle = 0;
    for (const auto& [step, t] : seconds) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " %s %.3f", step.c_str(), t);
        s += buf;
        (step.rfind("oracle", 0) == 0 ? oracle : engine) += t;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, " | engine %.3f oracle %.3f", engine, oracle);
    return s + buf;
}

// A chain of 2 to 50 random groups of case n: about a third are twins of earlier ones (copies,
// mirrored, shifted by the grid); some are spread far apart, some have no area at all.
lPOLYGROUP_CHAIN random_chain(int n) {
    RandomShapes gen(0x9e7a5 + uint64_t(n));
    const int64_t scales[] = {1000, 100000, 100000000};
    gen.scale = scales[n % 3];
    gen.grid = std::max<int64_t>(1, gen.scale / 8);
    const int count = int(gen.uniform(2, 50));
    const bool spread = gen.chance(0.5) && gen.scale < 100000000;
    std::vector<std::unique_ptr<lPOLYGROUP>> groups;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<lPOLYGROUP> g;
        if (!groups.empty() && gen.chance(0.3)) {
            g = gen.partner(*groups[size_t(gen.uniform(0, int64_t(groups.size()) - 1))]);
        } else if (gen.chance(0.03)) {
            // No area: a flat outline, or a group without polygons.
            const int32_t x = gen.on_grid(-gen.scale / 2, gen.scale / 2);
            g = gen.chance(0.5)
                    ? std::make_unique<lPOLYGROUP>(random_ring_of(
                          {x, 0, int32_t(x + gen.grid), 0, int32_t(x + 2 * gen.grid), 0}))
                    : std::make_unique<lPOLYGROUP>();
        } else {
            g = gen.group();
            if (spread)
                g->translate({gen.on_grid(-2 * gen.scale, 2 * gen.scale),
                              gen.on_grid(-2 * gen.scale, 2 * gen.scale)});
        }
        // Rings that cross are for the repair of crossing groups, not the union: such a group
        // (a star whose corners fold over) is replaced by its box.
        if (g->polygons && g->has_crossings(false))
            g = std::make_unique<lPOLYGROUP>(lPOLY(g->polygons->box));
        groups.push_back(std::move(g));
    }
    lPOLYGROUP_CHAIN chain;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        chain.push_front(it->release());
    return chain;
}

std::vector<const lPOLYGROUP*> groups_of(const lPOLYGROUP_CHAIN& c) {
    std::vector<const lPOLYGROUP*> out;
    for (const lPOLYGROUP* g = c.head; g; g = g->next)
        out.push_back(g);
    return out;
}

// A group's area through Clipper: its rings even-odd.
ClipperLib::Paths clipper_group_area(const lPOLYGROUP& g) {
    const lPOLYGROUP alone(g);
    ClipperLib::Clipper c;
    c.AddPaths(clipper_paths(&alone), ClipperLib::ptSubject, true);
    ClipperLib::Paths area;
    c.Execute(ClipperLib::ctUnion, area, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return area;
}

// The union of groups' areas (clipper_group_area) through Clipper, non-zero.
ClipperLib::Paths clipper_union(std::vector<ClipperLib::Paths>::const_iterator first,
                                std::vector<ClipperLib::Paths>::const_iterator last) {
    ClipperLib::Clipper all;
    for (auto it = first; it != last; ++it)
        all.AddPaths(*it, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    all.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

double clipper_paths_area(const ClipperLib::Paths& paths) {
    double a = 0;
    for (const ClipperLib::Path& p : paths)
        a += ClipperLib::Area(p);
    return a / 256.0;
}

double clipper_difference_area(const ClipperLib::Paths& a, const ClipperLib::Paths& b) {
    ClipperLib::Clipper c;
    c.AddPaths(a, ClipperLib::ptSubject, true);
    c.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return clipper_paths_area(out);
}

// The polygons of a GEOS result (lines and points where operands only touch left out).
GEOSGeometry* polygons_only(GEOSContextHandle_t ctx, GEOSGeometry* r) {
    std::vector<GEOSGeometry*> parts;
    std::vector<const GEOSGeometry*> todo{r};
    while (!todo.empty()) {
        const GEOSGeometry* g = todo.back();
        todo.pop_back();
        const int type = GEOSGeomTypeId_r(ctx, g);
        if (type == GEOS_POLYGON && GEOSisEmpty_r(ctx, g) != 1)
            parts.push_back(GEOSGeom_clone_r(ctx, g));
        else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION)
            for (int k = 0; k < GEOSGetNumGeometries_r(ctx, g); ++k)
                todo.push_back(GEOSGetGeometryN_r(ctx, g, k));
    }
    GEOSGeom_destroy_r(ctx, r);
    return GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, parts.data(),
                                       unsigned(parts.size()));
}

// The union through GEOS of groups' operands (geos_operand of each group alone: its rings taken
// even-odd, arcs densified), each cloned.
GEOSGeometry* geos_union(GEOSContextHandle_t ctx, std::vector<GEOSGeometry*>::const_iterator first,
                         std::vector<GEOSGeometry*>::const_iterator last) {
    std::vector<GEOSGeometry*> parts;
    for (auto it = first; it != last; ++it)
        parts.push_back(*it ? GEOSGeom_clone_r(ctx, *it) : nullptr);
    GEOSGeometry* coll = GEOSGeom_createCollection_r(ctx, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                     unsigned(parts.size()));
    GEOSGeometry* u = GEOSUnaryUnion_r(ctx, coll);
    GEOSGeom_destroy_r(ctx, coll);
    return polygons_only(ctx, u);
}

double largest_radius(const std::vector<const lPOLYGROUP*>& groups) {
    double radius = 0;
    for (const lPOLYGROUP* g : groups)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            for (int32_t i = 0; i < p->used; i += p->vertex_size(i))
                if (p->is_arc_vertex(i))
                    radius = std::max(radius, double(p->coords[i + 3]));
    return radius;
}

double perimeter_of(const std::vector<const lPOLYGROUP*>& groups) {
    double p = 0;
    for (const lPOLYGROUP* g : groups)
        p += g->perimeter();
    return p;
}

double area_of(const std::vector<const lPOLYGROUP*>& groups) {
    double a = 0;
    for (const lPOLYGROUP* g : groups)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            a += std::abs(p->area());
    return a;
}

// The Hausdorff distance allowed per operation, in units (the densified arcs' sagitta on our
// side comes on top). Every engine run rounds the crossings it makes to whole units and snaps
// pieces passing within half a unit onto them, which moves the boundary by up to 0.71 unit;
// where a later run snaps the boundary again onto those points, the moves add up (a sharp
// corner 2 units from a strip line, whose two crossings with the line round to one point, is
// cut off 1.41 units short by the union that puts the pieces together again).
// - sweep: each component of overlapping groups is united in one run: 1 unit.
// - strips: a strip's groups are united, and those a taller group (or a component reaching
//   the next strip) meets are united again with it at a later doubling step: 1.5 units.
// - add_chain: the set's members were united, and the incoming groups are united and then
//   merged with them: 1.5 units.
// - subtract: the cutters are united on the strip path (two roundings), then each member is
//   cut by each cutter it meets: 2 units.
double hausdorff_limit(const std::string& operation) {
    if (operation == "sweep")
        return 1.0;
    if (operation == "subtract")
        return 2.0;
    return 1.5;
}

constexpr double k_hausdorff_trace = 1.0;

// The vertex of `from` farthest from the boundary of `to`, printed (QUILLON_POLYSET_TRACE).
void print_farthest_vertex(GEOSContextHandle_t ctx, const char* what, const GEOSGeometry* from,
                           const GEOSGeometry* to) {
    GEOSGeometry* boundary = GEOSBoundary_r(ctx, to);
    GEOSGeometry* points = GEOSGeom_extractUniquePoints_r(ctx, from);
    double worst = -1, wx = 0, wy = 0;
    for (int k = 0; boundary && points && k < GEOSGetNumGeometries_r(ctx, points); ++k) {
        const GEOSGeometry* p = GEOSGetGeometryN_r(ctx, points, k);
        double d = 0;
        if (GEOSDistance_r(ctx, p, boundary, &d) && d > worst) {
            worst = d;
            GEOSGeomGetX_r(ctx, p, &wx);
            GEOSGeomGetY_r(ctx, p, &wy);
        }
    }
    std::fprintf(stderr, "  farthest vertex of %s: (%.3f, %.3f) at %.3f\n", what, wx, wy, worst);
    // The other side's vertices near it.
    GEOSGeometry* others = GEOSGeom_extractUniquePoints_r(ctx, to);
    for (int k = 0; others && k < GEOSGetNumGeometries_r(ctx, others); ++k) {
        double x = 0, y = 0;
        const GEOSGeometry* p = GEOSGetGeometryN_r(ctx, others, k);
        GEOSGeomGetX_r(ctx, p, &x);
        GEOSGeomGetY_r(ctx, p, &y);
        if (std::hypot(x - wx, y - wy) < 10)
            std::fprintf(stderr, "    near: (%.3f, %.3f)\n", x, y);
    }
    if (others)
        GEOSGeom_destroy_r(ctx, others);
    for (GEOSGeometry* g : {boundary, points})
        if (g)
            GEOSGeom_destroy_r(ctx, g);
}

// Past 50,000 units of radius the densification is relative (a millionth of the radius) and the
// area bound alone decides; below, GEOS's reference and our result are densified to the fine
// sagitta for the Hausdorff distance.
constexpr double k_hausdorff_radius = 50000;

double reference_sagitta(const std::vector<const lPOLYGROUP*>& groups) {
    return largest_radius(groups) <= k_hausdorff_radius ? k_fine_sagitta : k_densify_sagitta;
}

struct Outcome {
    std::string why;
    double hausdorff = 0;
};

// Our result against the oracles' answer (GEOS geometry `theirs` densified as
// reference_sagitta(inputs) says, Clipper area `clip`); the Hausdorff distance allowed in units.
Outcome compare(GEOSContextHandle_t ctx, double allowed, const lPOLYGROUP_CHAIN& ours,
                GEOSGeometry* theirs, double clip, const std::vector<const lPOLYGROUP*>& inputs) {
    Outcome out;
    StepClock clock("oracle compare");
    // A group that overlaps nothing passes through as it came (oriented), touching or crossing
    // rings included; the ring checks hold for every other one.
    for (const lPOLYGROUP* g = ours.head; g && out.why.empty(); g = g->next) {
        const lPOLYGROUP alone(*g);
        const std::string rings = ring_check_failure(&alone);
        if (rings.empty())
            continue;
        bool passed_through = false;
        for (const lPOLYGROUP* in : inputs) {
            lPOLYGROUP oriented(*in);
            oriented.orient(true);
            passed_through = passed_through || oriented.equals(alone);
        }
        if (!passed_through)
            out.why = "ring check: " + rings;
    }
    if (!out.why.empty())
        return out;
    const double area = chain_area(ours.head);
    double geos_area = 0;
    GEOSArea_r(ctx, theirs, &geos_area);
    const double tol = 1e-6 * std::max(1.0, std::abs(clip)) + 0.71 * chain_perimeter(ours.head) +
                       0.05 * perimeter_of(inputs) + 2e-6 * area_of(inputs) + 1.0;
    const bool clip_ok = std::abs(area - clip) <= tol;
    const bool geos_ok = std::abs(area - geos_area) <= tol;
    const bool oracles_agree = std::abs(clip - geos_area) <= tol;
    if (!(clip_ok && geos_ok) && !(!oracles_agree && (clip_ok || geos_ok))) {
        std::ostringstream s;
        s.precision(17);
        s << "area " << area << " clipper " << clip << " geos " << geos_area;
        out.why = s.str();
        return out;
    }
    const double radius = largest_radius(inputs);
    clock.stop();
    if (radius <= k_hausdorff_radius) {
        StepClock distance_clock("oracle distance");
        GEOSGeometry* mine = geos_chain(ctx, ours.head, k_fine_sagitta);
        const bool mine_empty = GEOSisEmpty_r(ctx, mine) == 1;
        const bool theirs_empty = GEOSisEmpty_r(ctx, theirs) == 1;
        if (mine_empty != theirs_empty) {
            // One side has only features thinner than the engine keeps.
            out.hausdorff = mine_empty ? std::sqrt(geos_area) : std::sqrt(area);
        } else if (!mine_empty) {
            // The discrete Hausdorff distance at quarter points of the segments, each point
            // measured against the other boundary's segment index (GEOS's own discrete
            // Hausdorff compares every point with every segment: minutes for a chain of
            // densified circles).
            out.hausdorff = std::max(directed_boundary_distance(ctx, mine, theirs),
                                     directed_boundary_distance(ctx, theirs, mine));
        }
        if (out.hausdorff > k_hausdorff_trace && std::getenv("QUILLON_POLYSET_TRACE")) {
            print_farthest_vertex(ctx, "ours", mine, theirs);
            print_farthest_vertex(ctx, "GEOS's", theirs, mine);
        }
        const double limit = allowed + (radius > 0 ? k_fine_sagitta : 0.0);
        if (out.hausdorff > limit) {
            // Past the limit, features of either side narrower than a unit square's diagonal are
            // left out (thin_feature_distance): whole-unit rounding closes or opens them.
            const double plain = out.hausdorff;
            distance_clock.stop();
            StepClock thin_clock("oracle thin features");
            out.hausdorff = thin_feature_distance(ctx, mine, theirs, limit);
            if (std::getenv("QUILLON_POLYSET_TRACE"))
                std::fprintf(stderr, "  without thin features: %.3f (plain %.3f)\n",
                             out.hausdorff, plain);
        }
        GEOSGeom_destroy_r(ctx, mine);
        if (out.hausdorff > limit)
            out.why = "Hausdorff distance " + std::to_string(out.hausdorff);
    }
    return out;
}

// No two groups of the result share more area than their rounding allows.
std::string overlap_failure(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& ours) {
    StepClock clock("oracle overlap");
    const std::vector<const lPOLYGROUP*> g = groups_of(ours);
    for (size_t i = 0; i < g.size(); ++i)
        if (!g[i]->outline())
            return "group " + std::to_string(i) + " has no outline";
    // Each group as a GEOS polygon, made when its box first meets another's.
    std::vector<GEOSGeometry*> polygon(g.size(), nullptr);
    auto polygon_of = [&](size_t i) {
        if (!polygon[i])
            polygon[i] = geos_polygon(ctx, *g[i]);
        return polygon[i];
    };
    std::string failure;
    for (size_t i = 0; i < g.size() && failure.empty(); ++i)
        for (size_t j = i + 1; j < g.size() && failure.empty(); ++j) {
            if (g[i]->outline()->box.interiors_disjoint(g[j]->outline()->box))
                continue;
            // Groups that do not meet share nothing: the overlay is taken only for those that do.
            if (GEOSIntersects_r(ctx, polygon_of(i), polygon_of(j)) == 0)
                continue;
            GEOSGeometry* common = GEOSIntersection_r(ctx, polygon_of(i), polygon_of(j));
            double shared = 0;
            if (common) {
                GEOSArea_r(ctx, common, &shared);
                GEOSGeom_destroy_r(ctx, common);
            }
            if (shared > 1e-9 * std::max(g[i]->area(), g[j]->area()) + 0.5)
                failure = "groups " + std::to_string(i) + " and " + std::to_string(j) +
                          " share " + std::to_string(shared);
        }
    for (GEOSGeometry* p : polygon)
        if (p)
            GEOSGeom_destroy_r(ctx, p);
    return failure;
}

// The nearest-member searches over the result equal a brute force over its groups.
std::string nearest_failure(const lPOLYGROUP_CHAIN& ours, RandomShapes& gen) {
    if (!ours.head)
        return "";
    StepClock clock("oracle nearest");
    std::unique_ptr<GRP_QT> set = GRP_QT::from_chain(ours);
    const std::vector<const lPOLYGROUP*> g = groups_of(ours);
    const lRECT box = ours.get_bbox();
    for (int k = 0; k < 8; ++k) {
        const lPOINT p{int32_t(gen.uniform(box.xmin - 100, box.xmax + 100)),
                       int32_t(gen.uniform(box.ymin - 100, box.ymax + 100))};
        // The set measures with the indexed groups' distance, which rounds on its own.
        uint32_t best = NO_DISTANCE;
        for (const lPOLYGROUP* m : g) {
            pkPOLY other(std::make_unique<lPOLYGROUP>(*m));
            best = std::min(best, other.distance_to_point(p.x, p.y));
        }
        GRP_QT_ENTRY* e = set->closest_to_point(p.x, p.y);
        // As below: none is found when every member is farther than NO_DISTANCE.
        const uint32_t found = e ? e->poly.distance_to_point(p.x, p.y) : NO_DISTANCE;
        if (found != best)
            return "closest_to_point at " + std::to_string(p.x) + "," + std::to_string(p.y) +
                   ": " + std::to_string(found) + " brute force " + std::to_string(best);
    }
    for (int k = 0; k < 2; ++k) {
        pkPOLY probe(gen.group());
        probe.ensure_index(true);
        if (!probe.group)
            continue;
        uint32_t best = NO_DISTANCE;
        for (const lPOLYGROUP* m : g) {
            pkPOLY other(std::make_unique<lPOLYGROUP>(*m));
            best = std::min(best, other.distance_to(probe));
        }
        // A member farther than the distance's 32 bits hold measures NO_DISTANCE, as in the
        // brute force; then no member is nearer than any other and none is found.
        const GRP_QT_NEAREST r = set->closest_to(probe, 0, false);
        if (r.distance != best || (best != NO_DISTANCE && !r.entry))
            return "closest_to: " + std::to_string(r.distance) + " brute force " +
                   std::to_string(best);
    }
    return "";
}

std::string describe(const lPOLYGROUP_CHAIN& c) {
    std::string s;
    for (const lPOLYGROUP* g = c.head; g; g = g->next) {
        s += "[";
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            s += "{";
            for (int32_t i = 0; i < p->used; ++i)
                s += std::to_string(p->coords[i]) + (i + 1 < p->used ? "," : "");
            s += "}";
        }
        s += "] ";
    }
    return s;
}

class PolysetOracle : public ::testing::Test {
protected:
    EngineGuard engine_;
};

// Runs the operations of one case; empty text when all agree.
// The worst Hausdorff distance seen per operation, and the case it came from.
struct Worst {
    double distance = 0;
    int case_number = -1;
};
using WorstByOperation = std::map<std::string, Worst>;

// The operations of one chain whose first `k` groups make the set that add_chain and subtract
// start from; only the operation named runs when `only` is given.
std::string check_chain(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain, size_t k_first,
                        int n, WorstByOperation& worst, const std::string& only = "") {
    const std::vector<const lPOLYGROUP*> all = groups_of(chain);
    RandomShapes probes(0x51ea + uint64_t(n));
    probes.scale = std::max<int64_t>(1000, chain.get_bbox().width() / 2);
    probes.grid = std::max<int64_t>(1, probes.scale / 8);
    // Each group's operand is made once for the unions of the case (all groups, the set's part,
    // the incoming part).
    std::vector<ClipperLib::Paths> clip_areas;
    ClipperLib::Paths clip_all;
    {
        StepClock clock("oracle Clipper");
        for (const lPOLYGROUP* g : all)
            clip_areas.push_back(clipper_group_area(*g));
        clip_all = clipper_union(clip_areas.begin(), clip_areas.end());
    }
    const double sagitta = reference_sagitta(all);
    std::vector<GEOSGeometry*> geos_operands;
    GEOSGeometry* geos_all = nullptr;
    {
        StepClock clock("oracle GEOS union");
        for (const lPOLYGROUP* g : all) {
            const lPOLYGROUP alone(*g);
            geos_operands.push_back(geos_operand(ctx, &alone, sagitta));
        }
        geos_all = geos_union(ctx, geos_operands.begin(), geos_operands.end());
    }
    std::string why;
    auto check = [&](const char* what, const lPOLYGROUP_CHAIN& ours, GEOSGeometry* theirs,
                     double clip, const std::vector<const lPOLYGROUP*>& inputs) {
        if (!why.empty() || (!only.empty() && only != what))
            return;
        Outcome o = compare(ctx, hausdorff_limit(what), ours, theirs, clip, inputs);
        Worst& w = worst[what];
        if (o.hausdorff > w.distance)
            w = {o.hausdorff, n};
        if (o.why.empty())
            o.why = overlap_failure(ctx, ours);
        if (o.why.empty())
            o.why = nearest_failure(ours, probes);
        if (!o.why.empty())
            why = std::string(what) + ": " + o.why;
    };
    try {
        const double clip = clipper_paths_area(clip_all);
        auto runs = [&](const char* what) { return only.empty() || only == what; };
        if (runs("sweep")) {
            lPOLYGROUP_CHAIN sweep(chain);
            {
                StepClock clock("sweep");
                regroup_chain(sweep, false);
            }
            check("sweep", sweep, geos_all, clip, all);
        }
        if (runs("strips")) {
            lPOLYGROUP_CHAIN strips(chain);
            {
                StepClock clock("strips");
                regroup_chain_in_strips(strips);
            }
            check("strips", strips, geos_all, clip, all);
        }

        // The set holds the first part of the chain (united); the rest is added or cut.
        const size_t k = std::min(k_first, all.size());
        const std::vector<const lPOLYGROUP*> first(all.begin(), all.begin() + long(k));
        const std::vector<const lPOLYGROUP*> rest(all.begin() + long(k), all.end());
        auto set_of_first = [&] {
            auto set = std::make_unique<GRP_QT>();
            for (auto it = first.rbegin(); it != first.rend(); ++it)
                set->push_group(new lPOLYGROUP(**it));
            set->normalize();
            return set;
        };
        auto chain_of_rest = [&] {
            lPOLYGROUP_CHAIN c;
            for (auto it = rest.rbegin(); it != rest.rend(); ++it)
                c.push_front(new lPOLYGROUP(**it));
            return c;
        };
        if (runs("add_chain")) {
            std::unique_ptr<GRP_QT> set;
            {
                StepClock clock("add_chain");
                set = set_of_first();
                lPOLYGROUP_CHAIN incoming = chain_of_rest();
                set->add_chain(incoming);
                set->drop_tree();
            }
            check("add_chain", set->groups, geos_all, clip, all);
        }
        if (runs("subtract")) {
            std::unique_ptr<GRP_QT> set;
            {
                StepClock clock("subtract");
                set = set_of_first();
                lPOLYGROUP_CHAIN cutters = chain_of_rest();
                set->subtract(cutters);
                set->drop_tree();
            }
            GEOSGeometry *a = nullptr, *b = nullptr, *d = nullptr;
            {
                StepClock clock("oracle GEOS union");
                a = geos_union(ctx, geos_operands.begin(), geos_operands.begin() + long(k));
                b = geos_union(ctx, geos_operands.begin() + long(k), geos_operands.end());
                d = polygons_only(ctx, GEOSDifference_r(ctx, a, b));
            }
            double clip_difference = 0;
            {
                StepClock clock("oracle Clipper");
                clip_difference = clipper_difference_area(
                    clipper_union(clip_areas.begin(), clip_areas.begin() + long(k)),
                    clipper_union(clip_areas.begin() + long(k), clip_areas.end()));
            }
            check("subtract", set->groups, d, clip_difference, all);
            for (GEOSGeometry* x : {a, b, d})
                GEOSGeom_destroy_r(ctx, x);
        }
    } catch (const KRV_EXCEPTION& e) {
        why = std::string("threw: ") + e.message().GetString();
    } catch (const std::exception& e) {
        why = std::string("threw: ") + e.what();
    }
    GEOSGeom_destroy_r(ctx, geos_all);
    for (GEOSGeometry* g : geos_operands)
        if (g)
            GEOSGeom_destroy_r(ctx, g);
    if (!why.empty())
        why += "\n chain " + describe(chain);
    return why;
}

std::string check_case(GEOSContextHandle_t ctx, int n, WorstByOperation& worst) {
    const lPOLYGROUP_CHAIN chain = random_chain(n);
    return check_chain(ctx, chain, std::max<size_t>(1, size_t(chain.count()) / 2), n, worst);
}

// The start of a failure's text that names the operation and the kind of failure ("sweep:
// Hausdorff", "threw: The ring walk").
std::string failure_kind(const std::string& why) {
    return why.substr(0, std::min<size_t>(why.find('\n'), 16));
}

// The Hausdorff distance a failure's text names (0 for other failures).
double hausdorff_of(const std::string& why) {
    const std::string tag = "Hausdorff distance ";
    const size_t at = why.find(tag);
    return at == std::string::npos ? 0.0 : std::atof(why.c_str() + at + tag.size());
}

// A chain's groups as vertex words (M for the arc marker), one braced list of rings per group.
std::string chain_words(const std::vector<const lPOLYGROUP*>& groups) {
    std::string s;
    for (const lPOLYGROUP* g : groups) {
        s += "  {";
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            s += "{";
            for (int32_t i = 0; i < p->used; ++i)
                s += (p->coords[i] == ARC_MARKER ? std::string("M")
                                                 : std::to_string(p->coords[i])) +
                     (i + 1 < p->used ? ", " : "");
            s += p->next ? "}, " : "}";
        }
        s += "},\n";
    }
    return s;
}

// A failing case reduced to the fewest groups that still fail the same way: groups are left out
// one at a time (the set's part and the incoming part each keeping their own), and the rest is
// printed as vertex words.
void reduce_case(GEOSContextHandle_t ctx, int n, const std::string& why) {
    const lPOLYGROUP_CHAIN chain = random_chain(n);
    std::vector<const lPOLYGROUP*> first = groups_of(chain), rest;
    const size_t k = std::max<size_t>(1, first.size() / 2);
    rest.assign(first.begin() + long(k), first.end());
    first.resize(k);
    const std::string kind = failure_kind(why);
    const std::string operation = kind.substr(0, kind.find(':'));
    const std::string only = operation == "threw" ? "" : operation;
    // The failure of the two parts' copies chained (the set's part first).
    auto failure = [&](const std::vector<const lPOLYGROUP*>& f,
                       const std::vector<const lPOLYGROUP*>& r) {
        lPOLYGROUP_CHAIN c;
        for (const std::vector<const lPOLYGROUP*>* part : {&r, &f})
            for (auto it = part->rbegin(); it != part->rend(); ++it)
                c.push_front(new lPOLYGROUP(**it));
        WorstByOperation unused;
        return check_chain(ctx, c, f.size(), n, unused, only);
    };
    auto fails = [&](const std::vector<const lPOLYGROUP*>& f,
                     const std::vector<const lPOLYGROUP*>& r) {
        if (f.empty())
            return false;
        const std::string w = failure(f, r);
        // A distance must stay near the case's own: a wrong part tens of units off must not
        // be reduced to another case's rounding just past the bound.
        return !w.empty() && failure_kind(w) == kind &&
               hausdorff_of(w) >= 0.9 * hausdorff_of(why);
    };
    // Runs of groups first (half a part, then a quarter, ...), single groups at the end.
    for (size_t run = std::max(first.size(), rest.size()) / 2; run >= 1; run /= 2)
        for (bool changed = true; changed;) {
            changed = false;
            for (std::vector<const lPOLYGROUP*>* part : {&first, &rest})
                for (size_t end = part->size(); end > 0;) {
                    const size_t from = end > run ? end - run : 0;
                    const std::vector<const lPOLYGROUP*> taken(part->begin() + long(from),
                                                               part->begin() + long(end));
                    part->erase(part->begin() + long(from), part->begin() + long(end));
                    if (fails(first, rest)) {
                        changed = true;
                    } else {
                        part->insert(part->begin() + long(from), taken.begin(), taken.end());
                    }
                    end = from;
                }
        }
    const std::string w = failure(first, rest);
    std::fprintf(stderr, "case %d reduced to %zu + %zu groups: %s\n set:\n%s incoming:\n%s", n,
                 first.size(), rest.size(), w.substr(0, w.find('\n')).c_str(),
                 chain_words(first).c_str(), chain_words(rest).c_str());
}

// Cases the Boolean engine does not settle yet (a union or a band's intersection that comes out
// wrong, or a walk that stops with the internal error): the seeded run passes them over, and
// QUILLON_POLYSET_KNOWN=1 runs them in place of the seeded range until the engine settles them.
// None now: the last six (103, 114, 133, 141, 190 and 195) pass.
const std::vector<int> k_known_engine_cases;

bool is_known_engine_case(int n) {
    return std::find(std::begin(k_known_engine_cases), std::end(k_known_engine_cases), n) !=
           std::end(k_known_engine_cases);
}

} // namespace

TEST_F(PolysetOracle, UnionsAndDifferencesAgreeWithClipperAndGeos) {
    GeosContext geos;
    const int first = env_int("QUILLON_POLYSET_FIRST", 0);
    const int cases = env_int("QUILLON_POLYSET_CASES", 12);
    const bool trace = std::getenv("QUILLON_POLYSET_TRACE") != nullptr;
    const bool known = std::getenv("QUILLON_POLYSET_KNOWN") != nullptr;
    const bool times = std::getenv("QUILLON_POLYSET_TIMES") != nullptr;
    // A full run reports every failure (one line each) and the totals; the default run stops
    // after 20.
    const int max_failures = cases > 1000 ? cases : 20;
    std::vector<int> numbers;
    if (known)
        numbers.assign(std::begin(k_known_engine_cases), std::end(k_known_engine_cases));
    else
        for (int n = first; n < first + cases; ++n)
            numbers.push_back(n);
    int failures = 0, run = 0, passed_over = 0;
    WorstByOperation worst;
    for (const int n : numbers) {
        if (failures >= max_failures)
            break;
        if (!known && is_known_engine_case(n)) {
            ++passed_over;
            continue;
        }
        if (trace)
            std::fprintf(stderr, "case %d\n", n);
        const std::map<std::string, double> seconds_before = step_seconds;
        WorstByOperation measured;
        const std::string why = check_case(geos.ctx, n, measured);
        for (const auto& [what, w] : measured)
            if (w.distance > worst[what].distance)
                worst[what] = w;
        if (times) {
            // The case's steps and its Hausdorff distances, to compare one build with another.
            std::map<std::string, double> seconds = step_seconds;
            for (auto& [step, t] : seconds)
                t -= seconds_before.count(step) ? seconds_before.at(step) : 0.0;
            std::string distances;
            for (const auto& [what, w] : measured)
                distances += " " + what + " " + std::to_string(w.distance);
            std::fprintf(stderr, "case %d seconds:%s\ncase %d distances:%s\n", n,
                         step_times_text(seconds).c_str(), n, distances.c_str());
        }
        ++run;
        if (!why.empty()) {
            ++failures;
            if (cases > 1000)
                std::fprintf(stderr, "case %d: %s\n", n, why.substr(0, why.find('\n')).c_str());
            else
                ADD_FAILURE() << "case " << n << ": " << why;
            if (std::getenv("QUILLON_POLYSET_REDUCE"))
                reduce_case(geos.ctx, n, why);
        }
    }
    std::string worst_text;
    for (const auto& [what, w] : worst)
        worst_text += " " + what + " " + std::to_string(w.distance).substr(0, 5) + " (case " +
                      std::to_string(w.case_number) + ")";
    std::fprintf(stderr,
                 "polyset oracle: %d cases run, %d failed, %d known engine cases passed over, "
                 "worst Hausdorff:%s\n",
                 run, failures, passed_over, worst_text.c_str());
    if (times)
        std::fprintf(stderr, "polyset oracle seconds:%s\n", step_times_text(step_seconds).c_str());
    if (cases > 1000) {
        EXPECT_EQ(failures, 0);
    }
}

namespace {

using RING_WORDS = std::vector<int32_t>;
using GROUP_WORDS = std::vector<RING_WORDS>;
constexpr int32_t M = ARC_MARKER;

// Random cases reduced to their fewest groups (QUILLON_POLYSET_REDUCE), the set's part first.
struct REDUCED_CASE {
    const char* name;
    std::vector<GROUP_WORDS> set, incoming;
    const char* operation;
    // A case the operation does not settle yet (the comment above it says why): the Hausdorff
    // distance it measures now. It must fail that way and come no farther; once it passes, the
    // mark is to be taken off.
    double open_distance = 0;
    // The same for a case that fails otherwise: the start of its failure after the operation's
    // name ("ring check: rings cross").
    const char* open_failure = nullptr;
};

lPOLYGROUP_CHAIN chain_of(const REDUCED_CASE& c) {
    lPOLYGROUP_CHAIN chain;
    for (const std::vector<GROUP_WORDS>* part : {&c.incoming, &c.set})
        for (auto g = part->rbegin(); g != part->rend(); ++g) {
            // No rings: a group without polygons.
            auto* group =
                g->empty() ? new lPOLYGROUP() : new lPOLYGROUP(poly_from_words(g->front()));
            for (size_t k = 1; k < g->size(); ++k)
                group->add_hole(new lPOLY(poly_from_words((*g)[k])));
            chain.push_front(group);
        }
    return chain;
}

class ReducedPolysetCases : public ::testing::TestWithParam<REDUCED_CASE> {
protected:
    EngineGuard engine_;
};

} // namespace

TEST_P(ReducedPolysetCases, AgreeWithClipperAndGeos) {
    GeosContext geos;
    const REDUCED_CASE& c = GetParam();
    const lPOLYGROUP_CHAIN chain = chain_of(c);
    WorstByOperation worst;
    const std::string why = check_chain(geos.ctx, chain, c.set.size(), 0, worst, c.operation);
    if (c.open_distance == 0 && !c.open_failure) {
        EXPECT_EQ(why, "");
        return;
    }
    EXPECT_NE(why, "") << "the case passes now: take its open mark off";
    if (c.open_failure) {
        const std::string expected = std::string(c.operation) + ": " + c.open_failure;
        EXPECT_EQ(why.substr(0, expected.size()), expected) << why;
        return;
    }
    EXPECT_EQ(failure_kind(why), failure_kind(std::string(c.operation) + ": Hausdorff")) << why;
    EXPECT_LE(hausdorff_of(why), c.open_distance + 1e-3) << why;
}

// Case 12808: two of the generator's groups whose only ring has no vertices, moved by the grid
// as twins are, beside a set of one small circle. Moved, the rings' empty boxes wrapped round
// into boxes spanning the whole plane: the chain's box, which sizes the nearest-member probes,
// put probes past the coordinate range ("Malformed polygon vertex array (8 words)").
TEST(ReducedPolysetCase, MovedRingsWithoutVerticesBesideASmallCircle_12808) {
    EngineGuard engine;
    GeosContext geos;
    const REDUCED_CASE c{"",
                         {{{M, -50000, -37500, 2, 1, -50002, -37500, M, -50000, -37500, 2, 1,
                            -50000, -37498, M, -50000, -37500, 2, 1, -49998, -37500, M, -50000,
                            -37500, 2, 1, -50000, -37502}}},
                         {GROUP_WORDS{RING_WORDS{}}, GROUP_WORDS{RING_WORDS{}}},
                         ""};
    lPOLYGROUP_CHAIN chain = chain_of(c);
    const lPOINT shifts[] = {{25000, 12500}, {-12500, -25000}};
    lPOLYGROUP* g = chain.head->next;
    for (const lPOINT& shift : shifts) {
        g->polygons->translate(shift);
        g = g->next;
    }
    EXPECT_TRUE(chain.get_bbox() == chain.head->polygons->box);
    WorstByOperation worst;
    EXPECT_EQ(check_chain(geos.ctx, chain, c.set.size(), 12808, worst), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReducedPolysetCases,
    ::testing::Values(
        // A hole that touches the outline at one vertex, (500, -125), where two circles touch
        // (the gap between them and a third circle over it, about 60 units long): the incoming
        // groups' own union kept it, the set's union of them with its members (the strip path)
        // lost it, as the engine's self-clean of the two-group chain below did. At the cusp the
        // hole's arcs meet head-on; both pass since the orientation test reads such arcs by
        // their curvatures (the mend of case 17335).
        REDUCED_CASE{"HoleTouchingTheOutlineLostByTheSetsUnion_23283",
                     {{{641, 672, 277, 552, 69, 142, 411, 374, 331, 139, 589, 199}},
                      {{-976, 152, -274, 152, -274, 176, -976, 176}},
                      {{-248, -332, -252, -332, -369, -370, -365, -381, -371, -405}}},
                     {{{M, 357, 0, 155, 1, 202, 0, M, 357, 0, 155, 1, 357, 155, M, 357, 0, 155,
                        1, 512, 0, M, 357, 0, 155, 1, 357, -155},
                       {M, 357, 0, 77, 1, 280, 0, M, 357, 0, 77, 1, 357, 77, M, 357, 0, 77, 1,
                        434, 0, M, 357, 0, 77, 1, 357, -77}},
                      {{M, 500, -375, 250, 1, 250, -375, M, 500, -375, 250, 1, 500, -125, M,
                        500, -375, 250, 1, 750, -375, M, 500, -375, 250, 1, 500, -625},
                       {375, -500, 625, -500, 625, -250, 375, -250}},
                      {{-521, 125, -271, 125, -271, 875, -521, 875},
                       {M, -396, 500, 62, 1, -458, 500, M, -396, 500, 62, 1, -396, 562, M, -396,
                        500, 62, 1, -334, 500, M, -396, 500, 62, 1, -396, 438}},
                      {{-248, -332, -252, -332, -369, -370, -365, -381, -371, -405}},
                      {{M, 500, 0, 125, 1, 375, 0, M, 500, 0, 125, 1, 500, 125, M, 500, 0, 125,
                        1, 625, 0, M, 500, 0, 125, 1, 500, -125}}},
                     "add_chain"},
        REDUCED_CASE{"HoleTouchingTheOutlineLostByTheUnion_23283",
                     {{{M, 500, -375, 250, 3, 250, -375, M, 500, -375, 250, 3, 500, -625, M,
                        500, -375, 250, 3, 750, -375, M, 500, 0, 125, 3, 500, -125, M, 500, 0,
                        125, 3, 625, 0, M, 500, 0, 125, 3, 500, 125, M, 357, 0, 155, 3, 458,
                        118, M, 357, 0, 155, 3, 357, 155, M, 357, 0, 155, 3, 202, 0, M, 357, 0,
                        155, 3, 357, -155, M, 500, -375, 250, 3, 387, -152},
                       {M, 500, -375, 250, 3, 500, -125, M, 357, 0, 155, 3, 436, -133, M, 500,
                        0, 125, 3, 458, -118}},
                      {{641, 672, 277, 552, 69, 142, 411, 374, 331, 139, 589, 199}}},
                     {},
                     "sweep"},
        // The difference of the set's member (a star's tip poking out of a circle) and a box
        // with a circular hole gives a piece whose arc of the hole's circle, (-282, -175) to
        // (-274, -143), starts 0.4 unit outside that circle (its ends at radii 125 and 124) after
        // the edge from (-282, -171), 1.14 units inside it. The program's edge meeting reads such
        // an arc with a unit's allowance inside its circle and took (-282, -171) for a point of
        // it: the ring check read the ring as crossing itself. As the engine reads the arc, its
        // radius going from one end's distance to the other's, that vertex lies 1.4 units off
        // it, beyond the reach of the snapping (which would have split the arc there): the ring
        // is simple.
        REDUCED_CASE{"ArcEndOffItsCircleBesideTheEdgeBefore_23385",
                     {{{149, 364, -52, 50, -337, -197, -74, -75, 2, -273}},
                      {{M, 85, -250, 375, 1, -290, -250, M, 85, -250, 375, 1, 85, 125, M, 85,
                        -250, 375, 1, 460, -250, M, 85, -250, 375, 1, 85, -625}}},
                     {{{-772, -375, -22, -375, -22, 125, -772, 125},
                       {M, -397, -125, 125, 1, -522, -125, M, -397, -125, 125, 1, -397, 0, M,
                        -397, -125, 125, 1, -272, -125, M, -397, -125, 125, 1, -397, -250}}},
                     "subtract"},
        // Settled once a piece was bent only onto hot points near its own edge; it was: a star's
        // spike leaves the circle 1.6 units wide (its crossings round to (288, -92) and (287, -93))
        // and runs 150 units on to its tip at (140, -146); the union drops the whole spike beyond
        // the circle, 17 units of it wider than a unit square's diagonal. Found on the strip path;
        // the sweep of the two groups drops it too. The rounding of 19216's spike: its rounded
        // crossings a unit apart join its sides.
        REDUCED_CASE{"SpikeJustWiderThanADiagonalLeavingACircle_27159",
                     {{{456, 35, 282, 172, 169, 81, 373, -60, 140, -146, 375, -62}}},
                     {{{M, 408, -125, 125, 1, 283, -125, M, 408, -125, 125, 1, 408, 0, M, 408,
                        -125, 125, 1, 533, -125, M, 408, -125, 125, 1, 408, -250}}},
                     "strips"},
        // Settled once a piece was bent only onto hot points near its own edge; it was: a cutter's
        // needle, 2.1 units wide at its base at x = 25001 and 25,000 units long, enters the circle
        // 1.53 units wide, narrowing by a tenth of a unit in 1,200. One engine run: its crossings
        // with the circle round to (29778, -31628) and (29778, -31629), and the difference cuts no
        // slit beyond them (1,299 units of the slit are wider than a unit square's diagonal).
        REDUCED_CASE{"NeedleCutterLeavesNoSlitInACircle_27673",
                     {{{M, 50000, -16929, 25000, 1, 25000, -16929, M, 50000, -16929, 25000, 1,
                        50000, 8071, M, 50000, -16929, 25000, 1, 75000, -16929, M, 50000,
                        -16929, 25000, 1, 50000, -41929}}},
                     {{{42486, -18643, 25001, -36508, 28283, -19994, 13309, -40933, 25001,
                        -36512, 25001, -36511}}},
                     "subtract"},
        // The union of a ring, a box with a circular hole and a star holds a hole of about 10
        // square units, (-159, -250) (-151, -250) (-159, -253), between the box's corner, the
        // circle's bottom and a star edge; it shares the vertex (-159, -250) with the outline,
        // where the outline's arc of the circle of radius 250 ends 0.39 unit off its circle. The
        // ring point test (lPOLY::contains_point) reads the arc on that row at the circle's
        // bottom, x = -145, 14 units beside its end, and the hole's corner (-151, -250) between
        // fell outside the outline. Such an end is joined by a straight piece to the arc's point
        // on the next row where that point lies clear of the straight neighbour's line; here the
        // neighbour is the box's top and the point (-167, -249) lies a unit off it exactly, which
        // was not taken for clear. A unit clear is enough: joined, the hole is inside.
        REDUCED_CASE{"HoleAtABoxCornerBesideATangentCircle_28353",
                     {{{M, -145, 0, 250, 1, -395, 0, M, -145, 0, 250, 1, -145, 250, M, -145, 0,
                        250, 1, 105, 0, M, -145, 0, 250, 1, -145, -250},
                       {M, -145, 0, 125, 1, -270, 0, M, -145, 0, 125, 1, -145, 125, M, -145, 0,
                        125, 1, -20, 0, M, -145, 0, 125, 1, -145, -125}},
                      {{-659, -750, -159, -750, -159, -250, -659, -250},
                       {M, -409, -500, 125, 1, -534, -500, M, -409, -500, 125, 1, -409, -375, M,
                        -409, -500, 125, 1, -284, -500, M, -409, -500, 125, 1, -409, -625}}},
                     {{{524, -88, 254, -58, 120, 123, 34, -169, -195, -269, 27, -342, 152, -127,
                        329, -301}}},
                     "sweep"},
        // A box two units wide, (-388, -250)..(-386, 0), lost the 214 units of it above the set's
        // box it crosses, as 10548's box lost its ends, and is kept whole since the same mend. The
        // united ring's arc of the circle of radius 394 ends at (-123, -124), 0.93 unit inside
        // it (ends at radii 394 and 393), and passes the small circle's top (-125, -123), a
        // vertex of the ring 0.66 unit outside the circle, 1.56 units off the arc as the engine
        // reads it: no touch (as in 10548's ring), though the program's edge meeting takes a
        // point within 0.9 unit of such an arc for one.
        REDUCED_CASE{"BoxTwoUnitsWideLosesItsEnd_29817",
                     {{{M, -125, -125, 2, 1, -127, -125, M, -125, -125, 2, 1, -125, -123, M,
                        -125, -125, 2, 1, -123, -125, M, -125, -125, 2, 1, -125, -127}},
                      {{-500, -464, 0, -464, 0, -214, -500, -214},
                       {-375, -402, -125, -402, -125, -276, -375, -276}}},
                     {{{M, 250, 0, 394, 1, -144, 0, M, 250, 0, 394, 1, 250, 394, M, 250, 0, 394,
                        1, 644, 0, M, 250, 0, 394, 1, 250, -394}},
                      {{-388, -250, -386, -250, -386, 0, -388, 0}}},
                     "sweep"},
        // On the strip path (one strip) a hole between the box's top, the circle tangent to it
        // at (125, 250) and a sliver triangle gets the corner (167, 257), and the outline's
        // crossing beside it rounds to (168, 257) (the sweep: (168, 258)). The outline's arc
        // starts there 0.59 unit outside its circle, and the ring point test reads the arc on
        // that row at x = 166: the hole's corner between fell outside the outline. The arc's
        // point on the next row, (169, 258), lies 0.85 unit from the line of the steep edge
        // (167, 250)-(168, 257) before the arc, not clear of it; the end is now joined to the
        // point of the row after, 3.7 units clear, and the hole is inside.
        // The same case also went through the engine twice on the strip path (a component
        // united in its strip first, then again with a group taller than a strip at a later
        // step); since a component that a taller group still to join meets waits for it, that
        // is one run too.
        REDUCED_CASE{"HoleCornerBesideTheOutlinesCrossingOnTheStripPath_29985",
                     {{{7, 0, 211, 0, 211, 250, 7, 250}},
                      {{170, 293, 150, 51, 155, 43}}},
                     {{{-243, 347, M, 53, 500, 153, 3, 53, 347, M, 53, 500, 153, 3, 206, 500,
                        53, 653, M, -243, 500, 153, 3, -243, 653, M, -243, 500, 153, 3, -396,
                        500}},
                      {{-84, 159, -715, -66, -279, -1, -319, -173}},
                      {{158, -661, 480, -661, 480, -339, 158, -339}},
                      {{M, 125, 375, 125, 1, 0, 375, M, 125, 375, 125, 1, 125, 500, M, 125, 375,
                        125, 1, 250, 375, M, 125, 375, 125, 1, 125, 250},
                       {M, 125, 375, 62, 1, 63, 375, M, 125, 375, 62, 1, 125, 437, M, 125, 375,
                        62, 1, 187, 375, M, 125, 375, 62, 1, 125, 313}}},
                     "strips"},
        // Settled once a piece was bent only onto hot points near its own edge; it was: a cutter's
        // needle, 3 units wide at its base on the edge of a cutter box it is united with, tapering
        // over 15,000 units; the difference cuts no slit for it where it is wider than a unit
        // square's diagonal (304 units).
        REDUCED_CASE{"NeedleCutterUnitedWithABoxLeavesNoSlit_30010",
                     {{{-21561, 5619, -37498, 1, -33932, 9280, -57205, 15386, -42183, -24558,
                        -37500, -2, -24312, -25399}},
                      {{-57535, 40240, -57589, 34932, -55782, 13917, -46359, 11806, -46232,
                        15849, -49999, 24998, -37734, 22591}}},
                     {{{-44717, 25002, -44718, 25002, -52790, 11867, -44717, 24999, -44716,
                        24999}},
                      {{-55967, 25000, -5967, 25000, -5967, 75000, -55967, 75000}}},
                     "subtract"},
        // Settled once a piece was bent only onto hot points near its own edge; it was: a cutter's
        // spike, (250, -498) (366, -546) (251, -502), reaches 58 units into a ring; the
        // difference's notch ends 8 units short where the spike is still wider than a unit square's
        // diagonal.
        REDUCED_CASE{"SpikeOfACutterCutShortInARing_31245",
                     {{{M, 499, -500, 191, 1, 308, -500, M, 499, -500, 191, 1, 499, -309, M,
                        499, -500, 191, 1, 690, -500, M, 499, -500, 191, 1, 499, -691},
                       {M, 499, -500, 95, 1, 404, -500, M, 499, -500, 95, 1, 499, -405, M, 499,
                        -500, 95, 1, 594, -500, M, 499, -500, 95, 1, 499, -595}}},
                     {{{366, -546, 250, -498, 204, -353, 249, -501, 207, -617, 251, -502}}},
                     "subtract"},
        // A circle of radius 2 straddling the edge of a circle of radius 375, 3.4 units of it
        // outside. The united ring holds the vertex (-480, -377), 0.7 unit outside the big
        // circle, and next to it the big circle's arc from (-478, -376), 0.85 unit inside it:
        // the outline index, reading the arc on its circle, took the short edge between for a
        // crossing, and the ring went through the group-chain repair, which dropped the small
        // circle as a needle and wrote the big arc's 124 units beside it as its chord (4.86
        // units off). A ring whose arcs end off their circles is settled by the engine's own
        // clean-up, which finds it simple.
        // (The union alone also keeps its arc since meetings of pieces that are an end of neither go
        // where they lie nearest both edges' own courses.)
        REDUCED_CASE{"SmallCircleOnABigCirclesEdge_31836",
                     {{{M, -480, -375, 2, 1, -482, -375, M, -480, -375, 2, 1, -480, -373, M,
                        -480, -375, 2, 1, -478, -375, M, -480, -375, 2, 1, -480, -377}},
                      {{M, -125, -500, 375, 1, -500, -500, M, -125, -500, 375, 1, -125, -125, M,
                        -125, -500, 375, 1, 250, -500, M, -125, -500, 375, 1, -125, -875}}},
                     {},
                     ""},
        // Settled once a piece was bent only onto hot points near its own edge; it was: an incoming
        // star's spike, 1.53 units wide at its base by (25000, 25000) and 12,500 units long, leaves
        // the stadium at about (24378, 25588); the union drops it beyond, 69 units of it wider than
        // a unit square's diagonal (as 27159). Every operation runs: add_chain united the
        // incoming star and stadium first, which left the spike 2 units wide at its base,
        // (24378, 25588) and (24376, 25589), and united that result again with the set's quad,
        // whose corner reaches into the stadium; the second run dropped the spike (68.6 units
        // of it wider than the diagonal). The incoming groups now go through one run with the
        // members they meet.
        REDUCED_CASE{"SpikeJustWiderThanADiagonalLeavingAStadium_36310",
                     {{{12293, -1, 12500, -25002, 12502, -25001, 32511, -39964}}},
                     {{{36196, 30558, 24999, 25002, 15915, 33586, 25001, 24998, 25001, 24999,
                        36239, 19528}},
                      {{-35369, -680, M, 22827, 12500, 13180, 3, 22827, -680, M, 22827, 12500,
                        13180, 3, 36007, 12500, 22827, 25680, M, -35369, 12500, 13180, 3,
                        -35369, 25680, M, -35369, 12500, 13180, 3, -48549, 12500},
                       {-27410, 5910, 14868, 5910, 14868, 19090, -27410, 19090}}},
                     ""},
        // A needle triangle 4 units wide at its base, (-12502, -10902) (-12498, -10902), runs
        // nearly along the left side of a circle of radius 30,973 and crosses it about 2.5 units
        // wide near (-12194, -15625). Each side, bent onto its rounded crossing with the circle,
        // met the circle again a few units on (the crossing's rounding over the sine of the
        // shallow angle), was split and bent there, and so on round after round: both sides
        // zipped onto the circle and GEOS's boundary lay 4.4 units from ours. (The set's
        // triangle far away only keeps the set part from being empty.)
        REDUCED_CASE{"NeedleNearlyAlongACircle_39199",
                     {{{-175002, 119202, -170375, 114118, -161034, 112924}}},
                     {{{-12502, -10902, -11694, -23375, -12498, -10902}},
                      {{M, 18623, -12500, 30973, 1, -12350, -12500, M, 18623, -12500, 30973, 1,
                        18623, 18473, M, 18623, -12500, 30973, 1, 49596, -12500, M, 18623,
                        -12500, 30973, 1, 18623, -43473}},
                      {{7012, -756, -12885, -17036, 8704, -30358, 13607, -34899, 2, -21387}}},
                     "sweep"},
        // Where a star's edge leaves a circle of radius 25,000 at a shallow angle near
        // (44968, 23858), the edge and the arc zipped together from their rounded crossing
        // to (44941, 23867): the sliver of GEOS's answer, 28.5 units long (2.8 units of it past
        // the rule for thin features), was missing.
        REDUCED_CASE{"SliverWhereAStarEdgeLeavesACircle_39457",
                     {{{M, 37500, 0, 25000, 1, 12500, 0, M, 37500, 0, 25000, 1, 37500, 25000, M,
                        37500, 0, 25000, 1, 62500, 0, M, 37500, 0, 25000, 1, 37500, -25000}}},
                     {{{48752, 39927, 36492, 37501, 43518, 53477, 36488, 37500, 25361, 31808,
                        25826, 30979, 54607, 20273}}},
                     "sweep"},
        // Strip path only (the sweep passes): where a star's spike edge, from its corners by
        // (-37500, -50000), leaves a circle of radius 12,500 at a shallow angle near
        // (-37369, -51805), GEOS's answer held a sliver 24 units long (5.5 past the rule for
        // thin features) that ours lacked. The strip of the spike and the stadium was united
        // first, which moved the spike edge's end by 0.28 unit where it crosses the stadium's
        // edge, and the circle, taller than a strip, was united with that result at a later
        // step: at the shallow crossing the second run's point came out 24 units along. Settled
        // since a component that a taller group still to join meets waits for it; the zipper
        // along the shallow crossing is mended in the engine too (see 39457).
        REDUCED_CASE{"SliverWhereASpikeLeavesACircleOnTheStripPath_41725",
                     {{{-67365, -50012, M, -18205, -50000, 12, 3, -18205, -50012, M, -18205,
                        -50000, 12, 3, -18193, -50000, -18205, -49988, M, -67365, -50000, 12, 3,
                        -67365, -49988, M, -67365, -50000, 12, 3, -67377, -50000},
                       {M, -42785, -50000, 6, 1, -42791, -50000, M, -42785, -50000, 6, 1,
                        -42785, -49994, M, -42785, -50000, 6, 1, -42779, -50000, M, -42785,
                        -50000, 6, 1, -42785, -50006}},
                      {{M, -12500, -38977, 6980, 1, -19480, -38977, M, -12500, -38977, 6980, 1,
                        -12500, -31997, M, -12500, -38977, 6980, 1, -5520, -38977, M, -12500,
                        -38977, 6980, 1, -12500, -45957}}},
                     {{{M, -25000, -50000, 12500, 1, -37500, -50000, M, -25000, -50000, 12500,
                        1, -25000, -37500, M, -25000, -50000, 12500, 1, -12500, -50000, M,
                        -25000, -50000, 12500, 1, -25000, -62500},
                       {-31250, -56250, -18750, -56250, -18750, -43750, -31250, -43750}},
                      {{-37502, -50000, -49194, -54417, -37502, -50001, -38792, -62433, -36600,
                        -62468, -37499, -50002}},
                      {{M, 12500, -25000, 2, 1, 12498, -25000, M, 12500, -25000, 2, 1, 12500,
                        -24998, M, 12500, -25000, 2, 1, 12502, -25000, M, 12500, -25000, 2, 1,
                        12500, -25002}},
                      {{8497, -49587, M, 16503, -48026, 1561, 3, 16503, -49587, M, 16503,
                        -48026, 1561, 3, 18064, -48026, 16503, -46465, M, 8497, -48026, 1561, 3,
                        8497, -46465, M, 8497, -48026, 1561, 3, 6936, -48026}}},
                     "strips"},
        // A box less a circle of radius 375 whose bottom lies 67 units inside it and a circle of
        // radius 2 straddling that circle's edge near (-250, 21). The small circle becomes a hole
        // of the result sharing the vertex (-250, 22) with the outline, whose arc of the big
        // circle ends there 0.52 unit inside it (ends at radii 375 and 374) and passes the
        // hole's vertex (-248, 20), 0.7 unit outside the circle and 1.2 units off the arc as the
        // engine reads it: no touch, though the program's edge meeting takes a point within 0.9
        // unit of such an arc for one.
        REDUCED_CASE{"SmallCircleOnACuttersEdge_41889",
                     {{{-384, -567, 134, -567, 134, 67, -384, 67}}},
                     {{{M, -125, 375, 375, 1, -500, 375, M, -125, 375, 375, 1, -125, 750, M,
                        -125, 375, 375, 1, 250, 375, M, -125, 375, 375, 1, -125, 0}},
                      {{M, -250, 20, 2, 1, -252, 20, M, -250, 20, 2, 1, -250, 22, M, -250, 20,
                        2, 1, -248, 20, M, -250, 20, 2, 1, -250, 18}}},
                     "subtract"},
        // Settled once a piece was bent only onto hot points near its own edge; it was: the set's
        // star has a needle 4 units wide at its base by (-50000, -37500) and 37,000 long that
        // crosses a cutter star (whose own spikes meet by (-45980, -25000)) and reaches the cutter
        // box at x = -37500; the difference lacks 7,392 units of the needle wider than a unit
        // square's diagonal (16,661 plain).
        REDUCED_CASE{"NeedleOfTheSetCrossingTwoCutters_43792",
                     {{{-48690, -44751, -23690, -44751, -23690, -26297, -48690, -26297}},
                      {{-49998, -37500, -36127, -2660, -50002, -37499, -74393, -32026, -73769,
                        -45249, -68052, -63918, -51677, -62444, -22843, -63360}}},
                     {{{-37500, -20588, 37500, -20588, 37500, 49532, -37500, 49532}},
                      {{-36701, -22161, -45978, -24999, -39283, -15132, -44145, -16224, -45982,
                        -24999, -45528, -34002, -45979, -25002, -45978, -25001}}},
                     "subtract"},
        // Settled once a piece was bent only onto hot points near its own edge; it was: a cutter's
        // needle from (24300, 25002) and (24299, 24999) to (4353, 40069) is cut as no slit where it
        // is still wider than a unit square's diagonal (1,840 units; as 27673).
        REDUCED_CASE{"NeedleCutterLeavesNoSlitInAStadium_44272",
                     {{{-1768, 25000, M, 1768, 37500, 12500, 3, 1768, 25000, M, 1768, 37500,
                        12500, 3, 14268, 37500, 1768, 50000, M, -1768, 37500, 12500, 3, -1768,
                        50000, M, -1768, 37500, 12500, 3, -14268, 37500}},
                      {{26291, 38054, 23930, 67400, 15273, 68248, 1896, 49986, -4368, 28097,
                        10310, 28839}}},
                     {{{39986, 35235, 27412, 49806, 24300, 25002, 4353, 40069, 24299, 24999,
                        3283, -6056, 33209, 4071, 30152, 13954}}},
                     "subtract"},
        // A circle of radius 25,000 whose bottom (-37500, 12500) touches a box's top edge, less a
        // triangle whose corner (-37501, 12502) lies beside that point. The outline's arc of the
        // circle ends on the box's top at (-37503, 12500), 3 units beside the circle's bottom,
        // where the ring point test reads the arc on that row: the result's hole vertex
        // (-37501, 12500) between fell outside its outline. The arc's point on the next row lies
        // a unit above the box's top exactly; joined to it (as 28353's end), the hole is inside.
        REDUCED_CASE{"CutterCornerBesideATangentPoint_44860",
                     {{{M, -37500, 37500, 25000, 1, -62500, 37500, M, -37500, 37500, 25000, 1,
                        -37500, 62500, M, -37500, 37500, 25000, 1, -12500, 37500, M, -37500,
                        37500, 25000, 1, -37500, 12500}},
                      {{-19344, 24045, -24345, -3992, 7457, -15057}},
                      {{-65190, -37500, -15190, -37500, -15190, 12500, -65190, 12500}}},
                     {{{-37501, 12502, -45246, 2689, -35641, 139}}},
                     "subtract"},
        // Settled once a piece was bent only onto hot points near its own edge; it was: a star over
        // a ring of radii 199 and 99 about (1912, 1875): GEOS's answer keeps a part of the ring's
        // hole bounded by its circle near (1837, 1810) that lies 60 units from our boundary. Not
        // traced.
        REDUCED_CASE{"PartOfARingsHoleUnderAStar_46614",
                     {{{-85, 766, 361, 766, 361, 1016, -85, 1016},
                       {M, 138, 891, 62, 1, 76, 891, M, 138, 891, 62, 1, 138, 953, M, 138, 891,
                        62, 1, 200, 891, M, 138, 891, 62, 1, 138, 829}}},
                     {{{M, 1912, 1875, 199, 1, 1713, 1875, M, 1912, 1875, 199, 1, 1912, 2074, M,
                        1912, 1875, 199, 1, 2111, 1875, M, 1912, 1875, 199, 1, 1912, 1676},
                       {M, 1912, 1875, 99, 1, 1813, 1875, M, 1912, 1875, 99, 1, 1912, 1974, M,
                        1912, 1875, 99, 1, 2011, 1875, M, 1912, 1875, 99, 1, 1912, 1776}},
                      {{1716, 2284, 1421, 1988, 1748, 1984, 1773, 1862, 1939, 1728}}},
                     "sweep"},
        // Settled once a piece was bent only onto hot points near its own edge; it was: a star's
        // spike, 2.8 units wide at its base by (-50001, 37501), leaves a stadium and runs 12,500
        // units on to (-59954, 45061); the union drops 705 units of it wider than a unit square's
        // diagonal (as 19216 and 36310).
        REDUCED_CASE{"SpikeLeavingAStadium_48178",
                     {{{-45519, 42690, -50000, 37502, -59954, 45061, -50002, 37500, -42576,
                        27443}}},
                     {{{-50000, 16496, M, 0, 28996, 12500, 3, 0, 16496, M, 0, 28996, 12500, 3,
                        12500, 28996, 0, 41496, M, -50000, 28996, 12500, 3, -50000, 41496, M,
                        -50000, 28996, 12500, 3, -62500, 28996},
                       {M, -25000, 28996, 6250, 1, -31250, 28996, M, -25000, 28996, 6250, 1,
                        -25000, 35246, M, -25000, 28996, 6250, 1, -18750, 28996, M, -25000,
                        28996, 6250, 1, -25000, 22746}}},
                     "sweep"},
        // A quad's edge crosses a circle of radius 21,725 at 3.2 degrees near (20303, -54304).
        // Both were bent onto the rounded crossing, 0.3 unit off the circle; the bent edge met
        // the circle again 5 units on, was split and bent there, and round after round the two
        // zipped together for 46 units, to the eighth round's (20266, -54335), 2.5 units off the
        // edge: the sliver of GEOS's answer, 48 units long (23.8 past the rule for thin
        // features), was missing. A meeting that lies within the shared end's offset plus one
        // rounding over the sine of the angle is that end's own meeting.
        REDUCED_CASE{"SliverWhereAQuadEdgeCrossesACircle_49660",
                     {{{27485, -45896, 24999, -49998, 14221, -59882, 34680, -57909}}},
                     {{{M, 6534, -37500, 21725, 1, -15191, -37500, M, 6534, -37500, 21725, 1,
                        6534, -15775, M, 6534, -37500, 21725, 1, 28259, -37500, M, 6534, -37500,
                        21725, 1, 6534, -59225}}},
                     "sweep"},
        // Where a star's long edge meets the hole of a ring (radius 12,500 about (-12500, 0)) at
        // a shallow angle near (-15512, -12132), the edge and the hole's arc zipped together
        // from their crossing: the sliver of GEOS's answer, 21 units long (2.9 past the rule for
        // thin features), was missing.
        REDUCED_CASE{"SliverWhereAStarEdgeMeetsARingsHole_50326",
                     {{{M, -12500, 0, 25000, 1, -37500, 0, M, -12500, 0, 25000, 1, -12500,
                        25000, M, -12500, 0, 25000, 1, 12500, 0, M, -12500, 0, 25000, 1, -12500,
                        -25000},
                       {M, -12500, 0, 12500, 1, -25000, 0, M, -12500, 0, 12500, 1, -12500,
                        12500, M, -12500, 0, 12500, 1, 0, 0, M, -12500, 0, 12500, 1, -12500,
                        -12500}}},
                     {{{12502, -12195, 12499, -12193, -17870, -11730, -6107, -13734, -8194,
                        -25656, 3945, -31762, 10485, -24531, 12501, -12196}}},
                     "sweep"},
        // Two nearly parallel edges of different groups cross 2 units from a strip line, where
        // both cross the line within a unit of each other.
        REDUCED_CASE{"StripLineBesideACrossing_6001",
                     {{{-37501, 37500, -37499, 37500, -37499, 62500, -37501, 62500}},
                      {{M, -50000, -12500, 2, 1, -50002, -12500, M, -50000, -12500, 2, 1, -50000,
                        -12498, M, -50000, -12500, 2, 1, -49998, -12500, M, -50000, -12500, 2, 1,
                        -50000, -12502}}},
                     {{{74608, -13396, 50001, -17805, 58140, 3069, 40672, -9486, 44620, -29090,
                        55693, -28935, 50002, -17808}},
                      {{15595, 49998, M, 59405, 50000, 2, 3, 59405, 49998, M, 59405, 50000, 2, 3,
                        59407, 50000, 59405, 50002, M, 15595, 50000, 2, 3, 15595, 50002, M, 15595,
                        50000, 2, 3, 15593, 50000}},
                      {{48328, -8766, 41801, -96, 30089, -5227, 35498, -17515, 46382, -23395,
                        40256, -12502}},
                      {{M, 0, -37500, 25000, 1, -25000, -37500, M, 0, -37500, 25000, 1, 0, -12500,
                        M, 0, -37500, 25000, 1, 25000, -37500, M, 0, -37500, 25000, 1, 0,
                        -62500}}},
                     "strips"},
        REDUCED_CASE{"StripLineBesideACrossing_6025",
                     {{{M, -50000, -37500, 2, 1, -50002, -37500, M, -50000, -37500, 2, 1, -50000,
                        -37498, M, -50000, -37500, 2, 1, -49998, -37500, M, -50000, -37500, 2, 1,
                        -50000, -37502}}},
                     {{{50001, -43131, 38755, -34980, 49998, -43134, 42727, -53299, 46522, -51683,
                        49999, -43135, 51785, -72342}},
                      {{4587, -8970, -5690, -8929, -20161, -12499, -55274, -25672, -26378, -49481,
                        -9092, -18304}},
                      {{20312, -21794, 15510, -23468, -2087, -66342, 7855, -68231, 8746, -76816,
                        15182, -53059, 33662, -56240}},
                      {{M, -37500, 50000, 12500, 1, -50000, 50000, M, -37500, 50000, 12500, 1,
                        -37500, 62500, M, -37500, 50000, 12500, 1, -25000, 50000, M, -37500,
                        50000, 12500, 1, -37500, 37500},
                       {M, -37500, 50000, 6250, 1, -43750, 50000, M, -37500, 50000, 6250, 1,
                        -37500, 56250, M, -37500, 50000, 6250, 1, -31250, 50000, M, -37500,
                        50000, 6250, 1, -37500, 43750}},
                      {{58018, -25572, 71923, -9785, 15299, -18662, 49283, -34516, 37333,
                        -70059}}},
                     "strips"},
        // A spike of the member, 3.6 units wide at its base, reaches 6,000 units into a
        // circular cutter and is about 1.75 units wide where it crosses the circle: the engine
        // reads the spike's pieces inside the circle as no area, so no piece showed the two
        // overlapping, and the member stayed whole with its tip inside the cutter (6,662 units
        // off); its difference, which ends the spike at the circle, is now taken.
        REDUCED_CASE{"SpikeTipInsideACutter_6076",
                     {{{24659, -25000, 32977, -20308, 37505, -3554, 14856, -2001, 24656, -25002,
                        18967, -37740}}},
                     {{{27205, -43448, M, 22795, -37500, 5948, 1, 22795, -43448, M, 22795,
                        -37500, 5948, 1, 16847, -37500, 22795, -31552, M, 27205, -37500, 5948, 1,
                        27205, -31552, M, 27205, -37500, 5948, 1, 33153, -37500}}},
                     "subtract"},
        // A box two units wide whose top edge runs through a circle's leftmost point, where the
        // circle's arc pieces begin, added to a set holding the circle and a star that meets it.
        // The set's arc from the star's crossing to that point has its ends at rounded radii
        // 12,501 and 12,500, and the box's top corners, a unit either side of its end, were taken
        // as its meetings with the box: the arc folded over the box's top edge and the ring walk
        // stopped ("The ring walk cannot continue at (-49999, -25000).") in every operation.
        REDUCED_CASE{"BoxTopThroughACirclesLeftmostPoint_8068",
                     {{{-25674, -45815, -39191, -10792, -37500, -49862, -49191, -54287, -37498,
                        -49865}},
                      {{M, -37500, -25000, 12500, 1, -50000, -25000, M, -37500, -25000, 12500, 1,
                        -37500, -12500, M, -37500, -25000, 12500, 1, -25000, -25000, M, -37500,
                        -25000, 12500, 1, -37500, -37500}}},
                     {{{-50001, -50000, -49999, -50000, -49999, -25000, -50001, -25000}}},
                     ""},
        // A dart-shaped cutter whose point reaches 3,160 units past another cutter's edge, 1.1
        // units wide where it crosses it: its crossings with the edge round to points a unit
        // apart, one side of the dart passes through the unit square about the other side's
        // crossing and is bent onto it, and the two sides run between the same points: the
        // notch is no area. Narrower than a unit square's diagonal, it is a thin feature of the
        // reference (before, only features narrower than a unit were: 234 units off).
        REDUCED_CASE{"DartNarrowerThanADiagonalPastACuttersEdge_6187",
                     {{{11661, -54793, 68219, -54793, 68219, -4793, 11661, -4793}}},
                     {{{3489, -78715, 24619, -78715, 24619, -21241, 3489, -21241}},
                      {{19520, -37500, 27779, -28119, 19518, -37498, 7956, -42250}}},
                     "subtract"},
        // Two nearly parallel edges, one of the set's stored union (its vertex rounded 0.3 unit
        // off the member's edge) and one of the cutter, cross 179 units from where the members'
        // own edges cross: the difference holds a sliver less than 0.35 unit wide over those
        // 179 units, a thin feature of the result.
        REDUCED_CASE{"NearlyParallelEdgesOfARoundedUnion_7141",
                     {{{6543, -40244, -5829, -31991, -24310, -40293, -26272, -50020, -1274,
                        -50001, -7940, -60573, 496, -74937}},
                      {{-6543, -40244, 5829, -31991, 24310, -40293, 26272, -50020, 1274, -50001,
                        7940, -60573, -496, -74937}}},
                     {{{19043, -40244, 6671, -31991, -11810, -40293, -13772, -50020, 11226,
                        -50001, 4560, -60573, 12996, -74937}}},
                     "subtract"},
        // A set whose only group has no polygons took the incoming chain as it came: an incoming
        // group without polygons stayed in the set as a member with no outline, and a clockwise
        // circle stayed clockwise (the other path orients every incoming group).
        REDUCED_CASE{"EmptyGroupAddedToASetOfAnEmptyGroup_7707", {{}}, {{}}, "add_chain"},
        REDUCED_CASE{"ClockwiseCircleAddedToASetOfAnEmptyGroup_8817",
                     {{}},
                     {{{M, -31, -382, 125, 1, -156, -382, M, -31, -382, 125, 1, -31, -257, M, -31,
                        -382, 125, 1, 94, -382, M, -31, -382, 125, 1, -31, -507}}},
                     "add_chain"},
        REDUCED_CASE{"ClockwiseCircleAddedToASetOfAnEmptyGroup_9154",
                     {{}},
                     {{{M, -50000, 12500, 12500, 1, -62500, 12500, M, -50000, 12500, 12500, 1,
                        -50000, 25000, M, -50000, 12500, 12500, 1, -37500, 12500, M, -50000,
                        12500, 12500, 1, -50000, 0}}},
                     "add_chain"},
        // A cutter circle inside the member, put off as a hole, whose top touches the lower edge
        // of a stadium cut later: the stadium's cut brought the member's outline to the circle,
        // and the hole touched it without a common vertex.
        REDUCED_CASE{"HoleTouchedByALaterCut_8428",
                     {{{M, -48009, 25000, 25643, 1, -73652, 25000, M, -48009, 25000, 25643, 1,
                        -48009, 50643, M, -48009, 25000, 25643, 1, -22366, 25000, M, -48009, 25000,
                        25643, 1, -48009, -643}}},
                     {{{-87674, 25000, M, -12326, 37500, 12500, 3, -12326, 25000, M, -12326, 37500,
                        12500, 3, 174, 37500, -12326, 50000, M, -87674, 37500, 12500, 3, -87674,
                        50000, M, -87674, 37500, 12500, 3, -100174, 37500}},
                      {{M, -44647, 12500, 12500, 1, -57147, 12500, M, -44647, 12500, 12500, 1,
                        -44647, 25000, M, -44647, 12500, 12500, 1, -32147, 12500, M, -44647, 12500,
                        12500, 1, -44647, 0}}},
                     "subtract"},
        REDUCED_CASE{"HoleTouchedByALaterCut_7961",
                     {{{-62500000, -12500000, -37500000, -12500000, -37500000, 37500000, -62500000,
                        37500000}}},
                     {{{-49999998, 12500000, -33792915, 21881617, -49999998, 12500001, -50000000,
                        12500002, -45262226, 932654}},
                      {{-37500000, 16208879, M, -12500000, 21923760, 5714881, 3, -12500000,
                        16208879, M, -12500000, 21923760, 5714881, 3, -6785119, 21923760,
                        -12500000, 27638641, M, -37500000, 21923760, 5714881, 3, -37500000,
                        27638641, M, -37500000, 21923760, 5714881, 3, -43214881, 21923760}}},
                     "subtract"},
        REDUCED_CASE{"HoleTouchedByALaterCut_8368",
                     {{{-50000, -50205, M, 0, -37500, 12705, 3, 0, -50205, M, 0, -37500, 12705, 3,
                        12705, -37500, 0, -24795, M, -50000, -37500, 12705, 3, -50000, -24795, M,
                        -50000, -37500, 12705, 3, -62705, -37500},
                       {M, -25000, -37500, 6352, 1, -31352, -37500, M, -25000, -37500, 6352, 1,
                        -25000, -31148, M, -25000, -37500, 6352, 1, -18648, -37500, M, -25000,
                        -37500, 6352, 1, -25000, -43852}}},
                     {{{-23700, 27130, -61085, 47921, -65293, -10869, -12891, -9529, -37498, 18766,
                        -8897, 10856}},
                      {{-30801, -18301, -19199, -18301, -19199, -6699, -30801, -6699}},
                      {{-13872, -37502, -8329, -48703, -1565, -39683}},
                      {{M, -37500, 37500, 25000, 1, -62500, 37500, M, -37500, 37500, 25000, 1,
                        -37500, 62500, M, -37500, 37500, 25000, 1, -12500, 37500, M, -37500, 37500,
                        25000, 1, -37500, 12500}},
                      {{-19785, -37502, M, -5215, -37500, 2, 3, -5215, -37502, M, -5215, -37500, 2,
                        3, -5213, -37500, -5215, -37498, M, -19785, -37500, 2, 3, -19785, -37498,
                        M, -19785, -37500, 2, 3, -19787, -37500}},
                      {{28742, -7378, 22725, -5310, 12502, -12499, 12501, -12498, 12500, -12502,
                        17207, -24080, 12502, -12501}}},
                     "subtract"},
        // A ring less a stadium across its bottom and a box across its leftmost point: the
        // notch's edge from (126, 0) to (125, 0) met the arc leaving (125, 0), whose far end lies
        // at a rounded radius a unit smaller, at (126, 0) in place of their common vertex, and
        // the result read as crossing itself.
        REDUCED_CASE{"RingLessAStadiumAndABoxAtItsLeftmostPoint_13767",
                     {{{M, 500, 0, 375, 1, 125, 0, M, 500, 0, 375, 1, 500, 375, M, 500, 0, 375, 1,
                        875, 0, M, 500, 0, 375, 1, 500, -375},
                       {M, 500, 0, 187, 1, 313, 0, M, 500, 0, 187, 1, 500, 187, M, 500, 0, 187, 1,
                        687, 0, M, 500, 0, 187, 1, 500, -187}}},
                     {{{250, -547, M, 750, -375, 172, 3, 750, -547, M, 750, -375, 172, 3, 922,
                        -375, 750, -203, M, 250, -375, 172, 3, 250, -203, M, 250, -375, 172, 3, 78,
                        -375}},
                      {{124, 0, 126, 0, 126, 250, 124, 250}}},
                     "subtract"},
        // The set's united circles end an arc piece at the big circle's lowest point (25000,
        // 12500), its other end at a rounded radius a unit larger; a box edge of the set's other
        // group runs a unit below that point. Read at the larger radius, the arc met the edge
        // at (25000, 12499): the union with a star over both made a hole of the gap between
        // them whose arc ran through the outline's vertex at the arc's end.
        REDUCED_CASE{"ArcEndAUnitAboveAnEdge_6112",
                     {{{M, 0, 44274, 12500, 1, -12500, 44274, M, 0, 44274, 12500, 1, 0, 56774, M, 0,
                        44274, 12500, 1, 12500, 44274, M, 0, 44274, 12500, 1, 0, 31774}},
                      {{M, 25000, 37500, 25000, 1, 0, 37500, M, 25000, 37500, 25000, 1, 25000,
                        62500, M, 25000, 37500, 25000, 1, 50000, 37500, M, 25000, 37500, 25000, 1,
                        25000, 12500}},
                      {{15226, -20541, 48004, -20541, 48004, 12499, 15226, 12499}},
                      {{-12500, -36641, M, 12500, -18758, 17883, 3, 12500, -36641, M, 12500,
                        -18758, 17883, 3, 30383, -18758, 12500, -875, M, -12500, -18758, 17883, 3,
                        -12500, -875, M, -12500, -18758, 17883, 3, -30383, -18758},
                       {M, 0, -18758, 8941, 1, -8941, -18758, M, 0, -18758, 8941, 1, 0, -9817, M,
                        0, -18758, 8941, 1, 8941, -18758, M, 0, -18758, 8941, 1, 0, -27699}}},
                     {{{14764, 27197, -12498, 12501, -46726, 27823, -16602, -12161, -14326,
                        -12433}}},
                     "add_chain"},
        // The set's triangle crosses the ring's outer circle near its top, the incoming quad
        // its lower right: the set's union rounds the circle's pieces once, the merge with the
        // quad again. The 1.58 units measured were the rule for thin features' own: the
        // triangle, a needle about 1.6 units wide where its lower edge leaves the circle at a
        // shallow angle near (16148, -1090), leaves a sliver there whose cut the rule capped half
        // a diagonal off GEOS's boundary; every point of the result lies within 0.22 unit of it.
        // The sweep alone measures 0.54 since an arc end is joined to the arc's point two rows
        // on where the next row's is not clear of the straight neighbour.
        REDUCED_CASE{"TwoRoundingRunsPastTheBound_9664",
                     {{{12498, 1, 12499, -2, 20316, -2332}},
                      {{M, 12500, -25000, 24187, 1, -11687, -25000, M, 12500, -25000, 24187, 1,
                        12500, -813, M, 12500, -25000, 24187, 1, 36687, -25000, M, 12500, -25000,
                        24187, 1, 12500, -49187},
                       {M, 12500, -25000, 12093, 1, 407, -25000, M, 12500, -25000, 12093, 1, 12500,
                        -12907, M, 12500, -25000, 12093, 1, 24593, -25000, M, 12500, -25000, 12093,
                        1, 12500, -37093}}},
                     {{{37004, -43858, 27156, -38838, 27497, -57814, 48705, -55284}}},
                     "add_chain"},
        // Uniting the seven groups lost both ends of the box two units tall, (-422, 499)..(328,
        // 501), where it leaves the circle of radius 250 about (-125, 368): 222 units of it. The
        // engine's run keeps them. Its ring ends the arc of
        // radius 331 about (250, -481) at (0, -265), 0.6 unit inside the circle, and turns back
        // past the triangle's corner (1, -262), 0.6 unit outside it (the triangle's tip comes
        // within a unit of the circle without reaching it): a notch less than a unit wide, which
        // the outline index takes for the ring touching itself. The whole group of 35 vertices
        // went through the group-chain repair, whose clean-up (lPOLY::clean at size 10) took the
        // box's ends for needle spikes. Such a group is now settled by the engine, which keeps
        // it whole. The corner lies 0.6 unit from the arc's circle, but the arc ends at radii
        // 331 and 330, and as the engine reads it (its radius going from one end's distance to
        // the other's) the corner lies 1.2 units off it, beyond the snapping's reach: no touch.
        // The program's edge meeting, which takes a point within 0.9 unit of such an arc for a
        // touch, read one, and so did the ring check until it read such arcs as the engine
        // does. (Cut at that touch instead, the arc comes back about a centre moved by a unit,
        // 1.5 units from the oracles' boundary.) Without any one of the seven groups there is
        // no notch. Found through add_chain, whose set unites the same groups.
        REDUCED_CASE{"BoxTwoUnitsTallLosesItsEnd_10548",
                     {{{-365, -39, 365, -39, 365, 39, -365, 39}},
                      {{-422, 499, 328, 499, 328, 501, -422, 501}},
                      {{-522, 0, M, -172, 125, 125, 3, -172, 0, M, -172, 125, 125, 3, -47, 125,
                        -172, 250, M, -522, 125, 125, 3, -522, 250, M, -522, 125, 125, 3, -647,
                        125}},
                      {{M, -125, 368, 250, 1, -375, 368, M, -125, 368, 250, 1, -125, 618, M, -125,
                        368, 250, 1, 125, 368, M, -125, 368, 250, 1, -125, 118}},
                      {{M, -250, -250, 250, 1, -500, -250, M, -250, -250, 250, 1, -250, 0, M,
                        -250, -250, 250, 1, 0, -250, M, -250, -250, 250, 1, -250, -500}},
                      {{M, 250, -481, 331, 1, -81, -481, M, 250, -481, 331, 1, 250, -150, M, 250,
                        -481, 331, 1, 581, -481, M, 250, -481, 331, 1, 250, -812}},
                      {{1, -262, 47, -147, -203, -191}}},
                     {},
                     "sweep"},
        // A spike 12,500 units long, 3 units wide at its base inside the set's pentagon, leaves
        // the pentagon's edge (11276, 104280)-(-24998, 117741) 1.44 units wide (its sides cross
        // the edge 1.97 units apart, at (-18957.38, 115499.37) and (-18955.53, 115498.69)) and
        // runs 5,700 units on to its tip (-13803, 118057). Rounded to their nearest points the
        // crossings came a unit apart, (-18957, 115499) and (-18956, 115499); the first side,
        // bent onto its crossing, passed 0.45 unit from the second, was split there, and both
        // sides ran as one piece to the tip: the union had no spike (70 units from GEOS's past
        // the rule for thin features). The second crossing now goes to (-18955, 115499), 0.61
        // from its exact place, which the bent first side passes 0.89 unit off.
        REDUCED_CASE{"SpikeLeavingAnEdgeObliquely_19216",
                     {{{-24998, 117741, 2247, 141294, -38866, 152582, -27119, 105421, 11276,
                        104280}}},
                     {{{-13803, 118057, -25002, 112500, -25000, 112498, -24999, 112498}}},
                     "sweep"},
        // One engine run each, whose boundary lay 1.01 to 1.28 units from the exact union: a
        // point rounded once and then again. A circle's arc and a segment cross twice 23 units
        // apart: the arc between the crossings bulges 0.95 unit past the segment, and the two
        // pieces, taken for one course (middles within a unit), lost the cap.
        REDUCED_CASE{"CapBetweenASegmentAndAnArc_9726",
                     {{{107, -88, 60, -43, 123, 87, -41, 94, -250, -162, -258, -167, -97, -168, 52,
                        -368}}},
                     {{{M, 0, 3, 75, 1, -75, 3, M, 0, 3, 75, 1, 0, 78, M, 0, 3, 75, 1, 75, 3, M, 0, 3,
                        75, 1, 0, -72}}},
                     "sweep"},
        // The triangle's edge passes 0.49 unit outside the circle of radius 146 about
        // (-125, -250): taken to touch it at the circle's point nearest it, rounded to
        // (20, -264), 0.82 unit off the edge; the edge bent onto that point passed the pixel
        // of the circle's rightmost point (21, -250), 1.12 units off the edge, and was bent
        // onto it too.
        REDUCED_CASE{"SegmentPassingHalfAUnitOutsideACircle_10260",
                     {{{-875, -396, M, -125, -250, 146, 3, -125, -396, M, -125, -250, 146, 3, 21,
                        -250, -125, -104, M, -875, -250, 146, 3, -875, -104, M, -875, -250, 146, 3,
                        -1021, -250},
                       {M, -500, -250, 73, 1, -573, -250, M, -500, -250, 73, 1, -500, -177, M, -500,
                        -250, 73, 1, -427, -250, M, -500, -250, 73, 1, -500, -323}}},
                     {{{34, -123, -89, -147, 1, -476}}},
                     "sweep"},
        // The same with a stadium's arc of radius 70 that the edge passes 0.38 unit outside: the
        // touching point rounded to 0.92 unit off the edge, the bent edge crossed the arc twice
        // and its rounded crossings lay 1.27 units off it.
        REDUCED_CASE{"SegmentPassingInsideAStadiumsArc_10560",
                     {{{1917, 1692, 1558, 1299, 1718, 1221}}},
                     {{{1922, 1453, M, 2078, 1523, 70, 3, 2078, 1453, M, 2078, 1523, 70, 3, 2148,
                        1523, 2078, 1593, M, 1922, 1523, 70, 3, 1922, 1593, M, 1922, 1523, 70, 3,
                        1852, 1523}}},
                     "sweep"},
        // A spike's edge meets the circle at a point rounded 0.54 unit off it; bent onto that
        // point it passed the pixel of the other edge's crossing (-677, -472), 1.12 units off
        // its own course, and was bent onto it too.
        REDUCED_CASE{"SpikeEdgeBentPastTheOtherEdgesCrossing_11118",
                     {{{M, -875, -625, 250, 1, -1125, -625, M, -875, -625, 250, 1, -875, -375, M,
                        -875, -625, 250, 1, -625, -625, M, -875, -625, 250, 1, -875, -875}}},
                     {{{-623, -624, -705, -388, -627, -624, -529, -856, -544, -720, -347, -645}}},
                     "sweep"},
        // The set's circles of radius 25,000 about (-25000, -50000) and 12,500 about (-25000,
        // -12500) touch at (-25000, -25000), and the ring about (-19608, -37596) closes the gap
        // between them into a hole of three arcs whose rightmost vertex is that cusp. The set's
        // seven groups unite into three, each incoming group meets one of them, and the six take
        // the strip union, which orients every group afresh: the hole was taken there for a
        // counter-clockwise ring, filled, and the area came out 7.6 million square units high.
        REDUCED_CASE{"HoleAtTwoTouchingCirclesKeptByTheStrips_17335",
                     {{{37487, -18107, 37513, -18107, 37513, 69771, 37487, 69771}},
                      {{-58078, -89997, 16922, -89997, 16922, -39997, -58078, -39997}},
                      {{M, -25000, -50000, 25000, 1, -50000, -50000, M, -25000, -50000, 25000, 1,
                        -25000, -25000, M, -25000, -50000, 25000, 1, 0, -50000, M, -25000, -50000,
                        25000, 1, -25000, -75000}},
                      {{M, -84006, -75000, 37500, 1, -121506, -75000, M, -84006, -75000, 37500, 1,
                        -84006, -37500, M, -84006, -75000, 37500, 1, -46506, -75000, M, -84006,
                        -75000, 37500, 1, -84006, -112500}},
                      {{M, -19608, -37596, 35994, 1, -55602, -37596, M, -19608, -37596, 35994, 1,
                        -19608, -1602, M, -19608, -37596, 35994, 1, 16386, -37596, M, -19608,
                        -37596, 35994, 1, -19608, -73590},
                       {M, -19608, -37596, 17997, 1, -37605, -37596, M, -19608, -37596, 17997, 1,
                        -19608, -19599, M, -19608, -37596, 17997, 1, -1611, -37596, M, -19608,
                        -37596, 17997, 1, -19608, -55593}},
                      {{-162336, 49999, -162502, 37500, -172274, 23922, -165920, 31222, -158812,
                        25557, -162499, 37498, -162498, 37499}},
                      {{M, -25000, -12500, 12500, 1, -37500, -12500, M, -25000, -12500, 12500, 1,
                        -25000, 0, M, -25000, -12500, 12500, 1, -12500, -12500, M, -25000, -12500,
                        12500, 1, -25000, -25000},
                       {-31250, -18750, -18750, -18750, -18750, -6250, -31250, -6250}}},
                     {{{-162648, 8542, M, -155142, 21042, 12500, 3, -155142, 8542, M, -155142,
                        21042, 12500, 3, -142642, 21042, -155142, 33542, M, -162648, 21042, 12500,
                        3, -162648, 33542, M, -162648, 21042, 12500, 3, -175148, 21042},
                       {M, -158895, 21042, 6250, 1, -165145, 21042, M, -158895, 21042, 6250, 1,
                        -158895, 27292, M, -158895, 21042, 6250, 1, -152645, 21042, M, -158895,
                        21042, 6250, 1, -158895, 14792}},
                      {{46111, 25000, 56387, 32115, 46350, 51446, 41284, 36531, 34266, 28998,
                        34486, 20399, 46110, 24998}},
                      {{-100014, -49553, -103018, -48700, -136490, -50491, -124840, -54448,
                        -112501, -50146, -113723, -58452, -112500, -50146, -102520, -57671}}},
                     "add_chain"},
        // A box 4 units square across the corner of a big one, less the big box: an L of 12
        // square units, arms 2 units wide, stays.
        REDUCED_CASE{"SmallBoxAcrossACornerLessTheBigBox_12351",
                     {{{-625, 375, -375, 375, -375, 625, -625, 625}},
                      {{-377, 373, -373, 373, -373, 377, -377, 377}}},
                     {{{-625, 375, -375, 375, -375, 625, -625, 625}}},
                     "subtract"},
        // A star's spike, 1.2 to 2 units wide, runs along the box's bottom edge 0.4 unit below
        // it and on past its corner (-136, -500): rounding closes the slit between the two and
        // the spike joins the box. Opened first, the rule for thin features took the spike away
        // from GEOS's answer and left the slit, 1.7 units from our boundary; closed first it
        // closes the slit as rounding does (every point of ours lies within 0.31 of GEOS's).
        REDUCED_CASE{"ThinSpikeBesideAThinSlit_55161",
                     {{{-136, -500, 614, -500, 614, -250, -136, -250}},
                      {{236, -484, -123, -467, -4, -500, -329, -501, -2, -502, -13, -842, 50, -631,
                        170, -635}}},
                     {},
                     "sweep"},
        // Where the second star's edge leaves the first at a shallow angle the rule for thin
        // features cuts the sliver between them off with a rounded cap, half a diagonal inside
        // GEOS's answer: measured as boundary, the cap lay 1.11 units from ours, whose every point
        // lies within 0.6 unit of GEOS's boundary.
        REDUCED_CASE{"CapOfACutSliverMeasuredLessItsOffset_48999",
                     {{{371, -308, 357, -214, 369, -308, 250, -231, 235, -360, 371, -312}}},
                     {{{271, -249, 341, 60, 275, 0, 176, -167, 267, -249, 70, -98, 267, -250, 537,
                        -385}}},
                     "sweep"},
        // The star's bottom edge runs up at a slope of about one in two to its corner
        // (-498, 499) on the boxes' bottom line y = 499, passing 0.43, 0.85 and 1.27 units below
        // the boxes' corners (-499, 499), (-500, 499) and (-501, 499). Snapping bends it onto the
        // first (one rounding); the bent piece passes the second's pixel, and the search for bent
        // pieces' meetings bent it onto that too, and so along the row: the vertex (-501, 499)
        // ended 1.27 units from the star's edge. Such an end is now taken only on a run made
        // again where the result passes through it and a piece of the result passes its pixel;
        // here the corners lie inside the union and the first run's boundary stands.
        REDUCED_CASE{"EdgeBentAlongARowOfCorners_52380",
                     {{{-191, 671, -416, 558, -428, 721, -513, 728, -728, 622, -596, 453, -498,
                        499}}},
                     {{{-500, 499, -250, 499, -250, 501, -500, 501}},
                      {{-501, 499, -499, 499, -499, 501, -501, 501}}},
                     "sweep"},
        // The same with an arc: the circle's piece from its rounded crossing (-463, 136)
        // with the box's top, 0.51 unit off the circle, is read through its ends and passes within
        // a unit of the end (-460, 136) of a bent piece of the box's top, 1.21 units inside the
        // circle; the touch bends the arc's piece onto it.
        // Passes since the engine splits a bent piece at another piece's end only where it passes
        // that end's pixel or the end lies within one rounding of its own edge.
        REDUCED_CASE{"ArcPieceBentOntoAnEndInsideItsCircle_51123",
                     {{{-143, 152, -394, 151, -516, 127, -392, 147, -268, 138}},
                      {{M, -375, 500, 375, 1, -750, 500, M, -375, 500, 375, 1, -375, 875, M, -375,
                        500, 375, 1, 0, 500, M, -375, 500, 375, 1, -375, 125},
                       {-563, 312, -187, 312, -187, 688, -563, 688}}},
                     {{{-625, 136, -375, 136, -375, 386, -625, 386}}},
                     "sweep"},
        // The same with two circles of radius 125 a unit apart: both bent onto the rounded
        // point (-580, -30), the piece of the one meets the end (-623, -113) of the other's piece
        // as read through its ends, and is bent onto it, 1.42 units inside its own circle.
        // Passes since the engine splits a bent piece at another piece's end only where it passes
        // that end's pixel or the end lies within one rounding of its own edge.
        REDUCED_CASE{"ArcPieceBentOntoATwinCirclesEnd_62916",
                     {{{M, -500, -125, 125, 1, -625, -125, M, -500, -125, 125, 1, -500, 0, M, -500,
                        -125, 125, 1, -375, -125, M, -500, -125, 125, 1, -500, -250}}},
                     {{{-750, -637, -250, -637, -250, -113, -750, -113},
                       {-625, -506, -375, -506, -375, -244, -625, -244}},
                      {{-520, -67, M, -480, 0, 67, 3, -480, -67, M, -480, 0, 67, 3, -413, 0, -480,
                        67, M, -520, 0, 67, 3, -520, 67, M, -520, 0, 67, 3, -587, 0}},
                      {{-499, -250, M, -251, -125, 125, 3, -251, -250, M, -251, -125, 125, 3, -126,
                        -125, -251, 0, M, -499, -125, 125, 3, -499, 0, M, -499, -125, 125, 3, -624,
                        -125}}},
                     "sweep"},
        // Ours drops the set's needle, thinner than 0.6 unit, where it leaves a cutter circle;
        // GEOS keeps it, and the rule for thin features opened both answers with GEOS's buffer,
        // which gave up on the whole multipolygon ("unable to assign hole to a shell": a circle
        // of radius 31,542 less the cutters' union) though it buffers each polygon alone: the
        // case measured infinity. The buffer now goes polygon by polygon when the whole fails.
        REDUCED_CASE{"NeedleBesideACircleWhoseDifferenceGeosCannotBuffer_59308",
                     {{{49969, 886, 37502, 1, 18014, 5278, 37500, -2}},
                      {{M, 37500, -43387, 31542, 1, 5958, -43387, M, 37500, -43387, 31542, 1,
                        37500, -11845, M, 37500, -43387, 31542, 1, 69042, -43387, M, 37500,
                        -43387, 31542, 1, 37500, -74929}}},
                     {{{27791, -62500, 52791, -62500, 52791, -37500, 27791, -37500},
                       {34041, -56250, 46541, -56250, 46541, -43750, 34041, -43750}},
                      {{M, 25000, 0, 5668, 1, 19332, 0, M, 25000, 0, 5668, 1, 25000, 5668, M,
                        25000, 0, 5668, 1, 30668, 0, M, 25000, 0, 5668, 1, 25000, -5668}},
                      {{37165, -23290, 52572, -19846, 34039, -1691, 3297, -12591, 12572, -26339,
                        -3810, -49005, 52838, -50126, 37358, -26877}},
                      {{25000, -50001, 50000, -50001, 50000, -49999, 25000, -49999}},
                      {{M, 45872, -37500, 12500, 1, 33372, -37500, M, 45872, -37500, 12500, 1,
                        45872, -25000, M, 45872, -37500, 12500, 1, 58372, -37500, M, 45872,
                        -37500, 12500, 1, 45872, -50000}},
                      {{62038, -46634, 46515, -62004, 49140, -62470}}},
                     "subtract"},
        // A stadium with a hole (a circle of radius 29) united with a circle of radius 125 that
        // cuts into the hole, as the set holds it, and a circle of radius 250 below: the strip
        // path filled the hole (60 units from GEOS's boundary), the sweep kept it. The hole's
        // rightmost vertex (-221, 0), where the big circle's arc leaves it, lies 0.7 unit inside
        // that circle and the edge from (-221, 1), just inside the circle too, runs in to it; the
        // orientation test took the arc's sense there (counter-clockwise) as for an edge coming
        // out to the circle, and the strip path, which orients fresh copies, turned the hole
        // into an outline.
        REDUCED_CASE{"HoleCutByACircleReadCounterClockwiseByTheStrips_57102",
                     {{{M, -125, -79, 125, 3, -250, -79, M, -125, -79, 125, 3, -125, -204, M,
                        -125, -79, 125, 3, 0, -79, M, -122, 0, 58, 3, -77, 36, -122, 58, M, -378,
                        0, 58, 3, -378, 58, M, -378, 0, 58, 3, -436, 0, -378, -58, -248, -58},
                       {-221, 1, M, -125, -79, 125, 3, -221, 0, M, -250, 0, 29, 1, -238, -27, M,
                        -250, 0, 29, 1, -250, -29, M, -250, 0, 29, 1, -279, 0, M, -250, 0, 29, 1,
                        -250, 29}}},
                     {{{M, -250, -405, 250, 1, -500, -405, M, -250, -405, 250, 1, -250, -155, M,
                        -250, -405, 250, 1, 0, -405, M, -250, -405, 250, 1, -250, -655}}},
                     "strips"},
        // A box with a hole (a circle of radius 62) united with a circle of radius 154 and a
        // shape holding a circle of radius 125 that cut into the hole, as the set holds it, and
        // a star's arm over it: the strip path filled the hole (126 units from GEOS's boundary
        // in the case reduced by groups; add_chain 15.7 in the case), the sweep kept it. The
        // two circles that cut the hole do not meet (half a unit apart); the hole's rightmost
        // vertex (-235, -185) closes the gap 4.5 units past their closest points, where the ring
        // comes down one circle and doubles back up the other with tangents 3.6 degrees off
        // head-on, leaning the other way. The orientation test read that lean (the strip path
        // orients fresh copies); the curvatures decide at such a cusp now.
        REDUCED_CASE{"HoleClosedBetweenTwoCirclesReadCounterClockwiseByTheStrips_61071",
                     {{{M, -375, -250, 154, 3, -529, -250, M, -375, -250, 154, 3, -375, -404, -221,
                        -250, M, 375, -125, 125, 3, 375, -250, M, 375, -125, 125, 3, 500, -125,
                        375, 0, -379, 0, M, -375, -250, 154, 3, -379, -96},
                       {M, -375, -250, 154, 3, -235, -185, M, -250, -125, 62, 1, -310, -110, -250,
                        -63, M, -125, -125, 125, 3, -235, -65, M, -125, -125, 125, 3, -250,
                        -125}}},
                     {{{-100, 89, -184, 51, -240, 0, -473, -84, -236, -1}}},
                     "strips"},
        // A star's spike (101, 124) (284, -47) (105, 124), 1.47 units wide where it leaves the
        // cutter stadium near (187, 44), reaches into the set's stadium. The cutters' union
        // rounded its crossings with the stadium to (187, 44) and (188, 44), a unit apart, and
        // the difference, a second rounding, cut no slit: 4.7 units of the slit were wider than
        // a unit square's diagonal. It passes since the engine keeps two crossings on one edge
        // apart where a bent side would join them (the mend of 19216).
        REDUCED_CASE{"SpikeNarrowedByTheCuttersUnionCutsNoSlit_5967",
                     {{{-125, -98, M, 125, 27, 125, 3, 125, -98, M, 125, 27, 125, 3, 250, 27, 125,
                        152, M, -125, 27, 125, 3, -125, 152, M, -125, 27, 125, 3, -250, 27}}},
                     {{{105, 125, 256, 172, 306, 271, -17, 92, -30, 42, 101, 124, 284, -47, 105,
                        124}},
                      {{-125, 27, M, 125, 152, 125, 3, 125, 27, M, 125, 152, 125, 3, 250, 152,
                        125, 277, M, -125, 152, 125, 3, -125, 277, M, -125, 152, 125, 3, -250,
                        152}}},
                     "subtract"},
        // A star's spike, 1.51 units wide at its base by (-24088, -37500) and 37,500 long,
        // runs through a circle of radius 37,500; with a second cutter the cutters are united
        // first, and the slit the difference cuts ends 2.1 units short where the spike is still
        // about 1.4 units wide (near (-20657, -39605)). Each cutter alone passes: two roundings
        // of a spike just wider than the diagonal, as 5967. It measured 2.10 while the rule for
        // thin features counted the cut's cap in full; less the cap's own offset it passes.
        REDUCED_CASE{"SpikeThroughACircleCutAfterTheCuttersUnion_51466",
                     {{{M, -25000, -37500, 37500, 1, -62500, -37500, M, -25000, -37500, 37500, 1,
                        -25000, 0, M, -25000, -37500, 37500, 1, 12500, -37500, M, -25000, -37500,
                        37500, 1, -25000, -75000}}},
                     {{{-43629, -3841, -30315, -25002, -29705, -37485, -8215, -58982}},
                      {{-24089, -37498, -59237, -24428, -61467, -34479, -53633, -60596, -5365,
                        -69952, -16507, -47438, -24087, -37501, 7871, -57117}}},
                     "subtract"},
        // One engine run (a single cutter). A star's needle, a unit wide at its base
        // (37498, 48425) and 24,700 long, dips 9.4 units into a circle of radius 25,000 at a
        // shallow angle (about 1.6 degrees) near (28627, 49726); where its edge leaves the circle
        // near (29243, 49635) GEOS's answer lay 2.04 units from ours past the rule for thin
        // features while the cut's cap counted in full; less the cap's own offset it passes.
        REDUCED_CASE{"NeedleDippingIntoABigCircleAtAShallowAngle_34873",
                     {{{M, 25000, 25000, 25000, 1, 0, 25000, M, 25000, 25000, 25000, 1, 25000,
                        50000, M, 25000, 25000, 25000, 1, 50000, 25000, M, 25000, 25000, 25000, 1,
                        25000, 0}}},
                     {{{59170, 60891, 32318, 72881, 37498, 48425, 12765, 52053, 37498, 48424,
                        25484, 44981, 49498, 44917}}},
                     "subtract"},
        // A circle less a heptagon: the piece left has the arc of the circle (radius 91 about
        // (310, -260)) from (219, -260) to (259, -336), 0.53 unit outside the circle there (its
        // ends at radii 91 and 92), and the edge on to (259, -334), 1.13 units inside it. The
        // program's edge meeting reads such an arc with a unit's allowance inside its circle
        // and met that edge's far end; as the engine reads the arc (its radius going from one
        // end's distance to the other's) the end lies 1.66 units off it: the ring is simple.
        REDUCED_CASE{"EdgeEndInsideAnArcEndingOffItsCircle_2883",
                     {{{M, 310, -260, 91, 1, 219, -260, M, 310, -260, 91, 1, 310, -169, M, 310,
                        -260, 91, 1, 401, -260, M, 310, -260, 91, 1, 310, -351}}},
                     {{{611, -205, 377, -286, 361, 16, 259, -334, 315, -530, 405, -535, 465,
                        -289}}},
                     "subtract"},
        // A heptagon with a circular hole united with a ring (radii 125 and 62 about (-70,
        // 250)): a hole of the union has the edge (-22, 287)-(-21, 289) and then the arc of the
        // ring's inner circle from (-21, 289), 0.63 unit outside that circle (ends at radii 63
        // and 62). The edge's far end lies 1.4 units inside the circle, 2 units off the arc as
        // the engine reads it; the program's edge meeting took it for a point of the arc.
        REDUCED_CASE{"HoleEdgeEndInsideAnArcEndingOffItsCircle_5583",
                     {{{207, 485, -463, 521, -321, 324, -247, 327, -328, 210, -22, 287, -1, 352},
                       {M, -128, 365, 77, 1, -205, 365, M, -128, 365, 77, 1, -128, 442, M, -128,
                        365, 77, 1, -51, 365, M, -128, 365, 77, 1, -128, 288}}},
                     {{{M, -70, 250, 125, 1, -195, 250, M, -70, 250, 125, 1, -70, 375, M, -70,
                        250, 125, 1, 55, 250, M, -70, 250, 125, 1, -70, 125},
                       {M, -70, 250, 62, 1, -132, 250, M, -70, 250, 62, 1, -70, 312, M, -70, 250,
                        62, 1, -8, 250, M, -70, 250, 62, 1, -70, 188}}},
                     "sweep"},
        // The set's own union (nothing incoming): a circle of radius 125 about (480, -125)
        // touches a box's top edge at (480, -250), and a box two units square straddles that
        // edge at x = 500, leaving a hole of 9.5 square units between the three. The outline's
        // arc starts at (501, -249), on the small box's edge, 0.77 unit outside its circle; the
        // ring point test reads it on that row at x = 496, and the hole's vertex (499, -249)
        // between fell outside its outline. The arc's point on the next row, (502, -248), lies a
        // unit beside the small box's edge exactly; joined to it (as 28353's end), the hole is
        // inside.
        REDUCED_CASE{"HoleBesideASmallBoxAtATangentPoint_52875",
                     {{{749, -2000, 751, -2000, 751, -1500, 749, -1500}},
                      {{499, -251, 501, -251, 501, -249, 499, -249}},
                      {{-875, 1999, -625, 1999, -625, 2001, -875, 2001}},
                      {{1962, 693, 1586, 611, 1799, 268}},
                      {{293, -750, 707, -750, 707, -250, 293, -250}},
                      {{M, 480, -125, 125, 1, 355, -125, M, 480, -125, 125, 1, 480, 0, M, 480,
                        -125, 125, 1, 605, -125, M, 480, -125, 125, 1, 480, -250},
                       {417, -188, 543, -188, 543, -62, 417, -62}}},
                     {},
                     "add_chain"},
        // Strip path: a star's spike leaves a stadium 1.6 units wide; the strip holding both (and
        // a thin box) was united first, and the spike's crossings with the stadium's arc,
        // (-54269.5, 40744.2) and (-54271.3, 40743.6), rounded to (-54270, 40744) and
        // (-54271, 40744): 0.6 unit apart across the spike. The box from (-15177, 12500), taller
        // than a strip, joined at the next step, and that second run bent one side of the spike
        // onto the other side's end 0.6 unit from it: the spike, 12,500 units long, came out with
        // no area (705 units of it wider than a unit square's diagonal). The component the tall
        // box meets now waits for it and is united once.
        REDUCED_CASE{"SpikeUnitedTwiceOnTheStripPath_48178",
                     {{{-45519, 42690, -50000, 37502, -59954, 45061, -50002, 37500, -42576,
                        27443}}},
                     {{{-40419, 19030, -40417, 19030, -40417, 44030, -40419, 44030}},
                      {{-15177, 12500, 9823, 12500, 9823, 37500, -15177, 37500}},
                      {{56779, 29923, 49673, 30046, 37501, 25002, 38699, 47750, 35054, 37258,
                        37500, 25002, 36056, 16480, 46424, 1647}},
                      {{-30321, -87500, 44679, -87500, 44679, -12500, -30321, -12500}},
                      {{-50000, 16496, M, 0, 28996, 12500, 3, 0, 16496, M, 0, 28996, 12500, 3,
                        12500, 28996, 0, 41496, M, -50000, 28996, 12500, 3, -50000, 41496, M,
                        -50000, 28996, 12500, 3, -62500, 28996},
                       {M, -25000, 28996, 6250, 1, -31250, 28996, M, -25000, 28996, 6250, 1,
                        -25000, 35246, M, -25000, 28996, 6250, 1, -18750, 28996, M, -25000,
                        28996, 6250, 1, -25000, 22746}}},
                     "strips"},
        // Strip path, as 48178: the first run left a spike of the set's star leaving a ring 1 unit
        // wide at its base, (-142, 236) and (-141, 236), and the box (-125, -360)..(375, 110),
        // taller than a strip, united with it at the next step, dropped the spike to its tip
        // (-192, 193) (10 units of it wider than a unit square's diagonal).
        REDUCED_CASE{"SpikeUnitedTwiceOnTheStripPath_53481",
                     {{{-83, 368, -179, 342, -126, 252, -247, 278, -127, 250, -192, 193, -126,
                        248}},
                      {{M, -23, 456, 250, 1, -273, 456, M, -23, 456, 250, 1, -23, 706, M, -23,
                        456, 250, 1, 227, 456, M, -23, 456, 250, 1, -23, 206},
                       {-148, 331, 102, 331, 102, 581, -148, 581}},
                      {{224, 73, 226, 73, 226, 665, 224, 665}}},
                     {{{-125, -360, 375, -360, 375, 110, -125, 110},
                       {M, 125, -125, 117, 1, 8, -125, M, 125, -125, 117, 1, 125, -8, M, 125,
                        -125, 117, 1, 242, -125, M, 125, -125, 117, 1, 125, -242}},
                      {{-873, 290, -788, 439, -876, 292, -971, 221, -881, 205}},
                      {{M, 1096, -1726, 250, 1, 846, -1726, M, 1096, -1726, 250, 1, 1096, -1476,
                        M, 1096, -1726, 250, 1, 1346, -1726, M, 1096, -1726, 250, 1, 1096,
                        -1976}}},
                     "strips"},
        // The set's own union (made when the set is built) left the star's spike 1 unit wide
        // where it leaves the ring, (-142, 236) and (-141, 236), as on the strip path above; the
        // incoming box 2 units tall overlaps the ring's leftmost point, and the run that unites
        // it with the member bent one side of the spike onto the other's end and dropped the
        // spike (10 units of it wider than a unit square's diagonal). The set holds only its
        // members' rounded union, so the second run cannot be left out here; it passes since
        // the engine keeps two crossings on one edge apart where a bent side would join them.
        REDUCED_CASE{"SpikeOfTheSetsOwnUnionLostToALaterAdd_53481",
                     {{{-83, 368, -179, 342, -126, 252, -247, 278, -127, 250, -192, 193, -126,
                        248}},
                      {{M, -23, 456, 250, 1, -273, 456, M, -23, 456, 250, 1, -23, 706, M, -23,
                        456, 250, 1, 227, 456, M, -23, 456, 250, 1, -23, 206},
                       {-148, 331, 102, 331, 102, 581, -148, 581}}},
                     {{{-733, 491, -267, 491, -267, 493, -733, 493}}},
                     "add_chain"},
        // One engine run each, 1.06 to 1.69 units from the exact union: a piece bent onto a rounded
        // point and then split where the pieces bent so meet, more than one rounding off its own
        // edge. An arc piece bent onto a point half a unit inside its circle (its ends' radii now
        // differ) was taken to meet a vertex of the other side 1.34 units inside the circle: the
        // triangle's vertex (-29, -484), two units from where its edge crosses the circle.
        REDUCED_CASE{"VertexInsideABentArcTakenForAMeeting_20463",
                     {{{M, 78, -422, 125, 1, -47, -422, M, 78, -422, 125, 1, 78, -297,
                        M, 78, -422, 125, 1, 203, -422, M, 78, -422, 125, 1, 78, -547}},
                      {{-102, -436, -29, -484, 241, -358}}},
                     {},
                     "sweep"},
        // The same with the ends (541, 377) and (543, 375) of a stadium's cap 1.4 units inside the
        // big circle's arc.
        REDUCED_CASE{"CapInsideABentArcTakenForAMeeting_18264",
                     {{{M, 414, 250, 181, 1, 233, 250, M, 414, 250, 181, 1, 414, 431,
                        M, 414, 250, 181, 1, 595, 250, M, 414, 250, 181, 1, 414, 69}}},
                     {{{541, 373, M, 459, 375, 2, 1, 459, 373, M, 459, 375, 2, 1, 457, 375,
                        459, 377, M, 541, 375, 2, 1, 541, 377, M, 541, 375, 2, 1, 543, 375}},
                      {{250, 390, M, 500, 479, 89, 3, 500, 390, M, 500, 479, 89, 3, 589, 479,
                        500, 568, M, 250, 479, 89, 3, 250, 568, M, 250, 479, 89, 3, 161, 479},
                       {268, 434, 482, 434, 482, 524, 268, 524}}},
                     "sweep"},
        // The same with a star's tip (-370, -469) 1.06 units inside the circle's arc.
        REDUCED_CASE{
            "TipInsideABentArcTakenForAMeeting_12927",
            {{{-130, -216, -272, -1, -375, -258, -251, -251, -370, -469, -249, -252, -249, -251}},
             {{-292, -422, -395, -415, -437, -258, -524, -363, -606, -510, -438, -742, -498,
               -501}}},
            {{{M, -250, -500, 125, 1, -375, -500, M, -250, -500, 125, 1, -250, -375,
               M, -250, -500, 125, 1, -125, -500, M, -250, -500, 125, 1, -250, -625}}},
            "sweep"},
        // A star's edge crosses the circle of radius 12,500 at 2.6 degrees, the crossing
        // rounded to (58440, -34220), 0.32 unit inside the circle. The edge's piece bent onto that
        // point met the circle again 7 units on; that meeting, rounded, lay 0.95 unit off the edge,
        // and the pieces bent onto it met the circle again further on, each round farther off
        // (1.45, 1.69 units). The arc piece as the rays read it does not meet the edge there;
        // dropping such meetings far off both courses settles it, but the arc is written on its
        // circle, which the edge then crosses: a difference's rings crossed (case 2494).
        // Passes since a meeting with a bent arc piece within the reach of the shallow angle counts
        // as the shared end's own.
        REDUCED_CASE{"ShallowCrossingMetAgainEachRound_17629",
                     {{{74626, -20693, 50008, -9156, 41823, -15546, 29536, -39360, 49999, -25002,
                        57579, -34940}}},
                     {{{M,      50000, -25000, 12500,  1,     37500, -25000, M,     50000, -25000,
                        12500,  1,     50000,  -12500, M,     50000, -25000, 12500, 1,     62500,
                        -25000, M,     50000,  -25000, 12500, 1,     50000,  -37500}}},
                     "sweep"},
        // The same where a quad's edge crosses the set's hole of radius 6,463: 0.24, 0.75,
        // 1.09, 1.51 units off the edge.
        // Passes since a meeting with a bent arc piece within the reach of the shallow angle counts
        // as the shared end's own.
        REDUCED_CASE{
            "ShallowCrossingOfAHoleMetAgainEachRound_24832",
            {{{30915, 23125, 16338, 25811, 12840, 8390, 31836, 1357, 44656, -41, 37502, 12499,
               37502, 12500},
              {M, 28748, 12885, 6463, 1, 22285, 12885, M, 28748, 12885, 6463, 1, 28748, 19348,
               M, 28748, 12885, 6463, 1, 35211, 12885, M, 28748, 12885, 6463, 1, 28748, 6422}}},
            {{{50548, 18053, 39160, 24888, 32530, 3155, 40830, 12498}}},
            "sweep"},
        // The same where a star's edge crosses a stadium's arc of radius 98: 0.35, 0.66,
        // 1.11, 1.56.
        // Passes since a meeting with a bent arc piece within the reach of the shallow angle counts
        // as the shared end's own.
        REDUCED_CASE{
            "ShallowCrossingOfAStadiumMetAgainEachRound_4710",
            {{{-499, -348, M, -249, -250, 98, 3, -249, -348, M, -249, -250, 98, 3, -151, -250,
               -249, -152, M, -499, -250, 98, 3, -499, -152, M, -499, -250, 98, 3, -597, -250}}},
            {{{-198, 101, -150, -249, -104, -205, -109, -124, 173, -12}}},
            "sweep"},
        // A stadium's cap of radius 2 ends at (11, -75), 0.52 unit inside a stadium's arc of
        // radius 125. The big arc's piece bent onto that point crosses the cap's arc as the rays
        // read it, and that crossing rounded to (12, -74), 1.02 units off the big arc; the piece
        // bent onto it passed through the pixel of the cap's other end (13, -73), 1.52 units off.
        // Passes since a meeting of pieces that is an end of neither goes where it lies nearest
        // both edges' own courses: (11, -74), 0.11 off the big circle and 0.24 off the cap's.
        REDUCED_CASE{
            "BentArcPassingACapsEnd_27441",
            {{{13,  -77, M, 237, -75, 2, 3, 237, -77, M, 237, -75, 2, 3, 239, -75,
               237, -73, M, 13,  -75, 2, 3, 13,  -73, M, 13,  -75, 2, 3, 11,  -75}},
             {{125, -250, M, 625, -125, 125, 3, 625, -250, M, 625, -125, 125, 3, 750, -125,
               625, 0,    M, 125, -125, 125, 3, 125, 0,    M, 125, -125, 125, 3, 0,   -125},
              {187, -188, 563, -188, 563, -62, 187, -62}}},
            {},
            "sweep"},
        // The circle's arc, bent onto its rounded crossing (121, 458) with a star's edge (0.54 off
        // the circle), passed the top corners (124, 458) and (126, 458) of a box two units wide
        // and was split there, 0.96 and 1.21 units off its own course.
        // Passes since such a crossing goes to another whole point within one rounding from which
        // the bent pieces pass no far hot point: (121, 459).
        REDUCED_CASE{"BentArcPassingABoxsCorners_31713",
                     {{{M, -500, 0, 2, 1, -502, 0, M, -500, 0, 2, 1, -500, 2,
                        M, -500, 0, 2, 1, -498, 0, M, -500, 0, 2, 1, -500, -2}}},
                     {{{140, 210, M, 636, 335, 125, 3, 636, 210, M, 636, 335, 125, 3, 761, 335,
                        636, 460, M, 140, 335, 125, 3, 140, 460, M, 140, 335, 125, 3, 15,  335}},
                      {{106, 307, 124, 493, 18, 403, 63, 250}},
                      {{124, 208, 126, 208, 126, 458, 124, 458}}},
                     "sweep"},
        // A stadium's cap of radius 2 touches a circle of radius 375 from inside (its leftmost
        // point (-727, -247) 0.11 inside the circle). The circle's piece from its crossing
        // (-715, -216) to that point bulges 0.37 from its chord and is written as the chord, which
        // cuts through the cap; the chord's crossing with the cap's arc, rounded to (-726, -246),
        // lay 1.04 inside the circle, and the circle's boundary was bent onto it. Passes since
        // meetings of bent pieces and crossings whose bent pieces would pass far points go to a
        // whole point within one rounding of both courses (the mends of 27441 and 31713).
        REDUCED_CASE{"ChordOfAnArcCuttingACapTouchingItFromInside_3174",
                     {{{M, -375, -375, 375, 1, -750, -375, M, -375, -375, 375, 1, -375, 0,
                        M, -375, -375, 375, 1, 0, -375, M, -375, -375, 375, 1, -375, -750},
                       {-563, -563, -187, -563, -187, -187, -563, -187}},
                      {{-725, -249, M, -25, -247, 2, 3, -25, -249, M, -25, -247, 2, 3, -23, -247,
                        -25, -245, M, -725, -247, 2, 3, -725, -245, M, -725, -247, 2, 3, -727,
                        -247}}},
                     {{{-906, -216, M, -94, -125, 91, 3, -94, -216, M, -94, -125, 91, 3, -3, -125,
                        -94, -34, M, -906, -125, 91, 3, -906, -34, M, -906, -125, 91, 3, -997,
                        -125}}},
                     "sweep"},
        // A stadium's cap of radius 125 lies 0.05 inside a circle of radius 250 (internally
        // tangent near (-28, 2)) and starts at (-50, 0), 1.03 inside the circle. The first run's
        // walk stops; on the run that searches the readings, the circle's piece is split where
        // the cap's reading crosses it, at (-37, 1) (0.53 inside the circle), and the piece from
        // (-72, -2) bent onto that point, read through its ends, passed 0.70 from (-50, 0): within
        // the half diagonal by which an arc piece is taken to pass a pixel, so it was split there
        // too, 1.03 off its own circle.
        // Passes since a meeting of pieces whose bent pieces would pass a far hot point goes to a
        // whole point next to it within one rounding of both courses from which they pass none:
        // (-36, 1), 0.39 inside the circle, the piece bent onto it passing (-50, 0) at 0.79.
        REDUCED_CASE{"BentArcPassingTheStartOfACapInsideIt_17529",
                     {{{M, -72, 248, 250, 1, -322, 248, M, -72, 248, 250, 1, -72, 498,
                        M, -72, 248, 250, 1, 178, 248, M, -72, 248, 250, 1, -72, -2},
                       {M, -72, 248, 125, 1, -197, 248, M, -72, 248, 125, 1, -72, 373,
                        M, -72, 248, 125, 1, 53, 248, M, -72, 248, 125, 1, -72, 123}},
                      {{-450, 0, M, -50, 125, 125, 3, -50, 0, M, -50, 125, 125, 3, 75, 125, -50,
                        250, M, -450, 125, 125, 3, -450, 250, M, -450, 125, 125, 3, -575, 125}}},
                     {{{M, 72, 248, 250, 3, 322, 248, M, 72, 248, 250, 3, 72, 498,
                        M, 72, 248, 250, 3, -178, 248, M, 72, 248, 250, 3, 72, -2},
                       {M, 72, 248, 125, 3, 197, 248, M, 72, 248, 125, 3, 72, 373,
                        M, 72, 248, 125, 3, -53, 248, M, 72, 248, 125, 3, 72, 123}}},
                     "sweep"},
        // The same with a stadium's cap of radius 2 whose rightmost point (49, 448) lies 0.23
        // inside a cap of radius 24: the big arc's piece from that point, bent onto it, was split
        // at (48, 449), where the small cap's arc leaves its reading, and then at the small cap's
        // end (47, 450), 1.17 inside its circle (1.05 with the sliver between them left out as
        // thinner than a unit).
        // Moving the meetings of pieces nearer both edges' courses once put the meeting (48, 449)
        // onto the small cap's end (49, 448), which is no split of that cap's arc, and the walk
        // stopped ("The ring walk cannot continue at (47, 450)"): a meeting moves only to a point
        // that is an end of neither edge and lies within one rounding of both.
        // Passes since the meeting (48, 449), whose bent big piece would pass (47, 450), goes to
        // (49, 449), 0.17 outside the big circle and 0.24 off the small one, from which neither
        // bent piece passes a far hot point.
        REDUCED_CASE{"BentArcTakingTheEndOfASmallCapInsideIt_32997",
                     {{{-500, -252, M, 0, -250, 2, 3, 0, -252, M, 0, -250, 2, 3, 2, -250, 0, -248,
                        M, -500, -250, 2, 3, -500, -248, M, -500, -250, 2, 3, -502, -250}}},
                     {{{-473, 415, M, 27, 439, 24, 3, 27, 415, M, 27, 439, 24, 3, 51, 439, 27, 463,
                        M, -473, 439, 24, 3, -473, 463, M, -473, 439, 24, 3, -497, 439}},
                      {{-297, 446, M, 47, 448, 2, 3, 47, 446, M, 47, 448, 2, 3, 49, 448, 47, 450,
                        M, -297, 448, 2, 3, -297, 450, M, -297, 448, 2, 3, -299, 448}}},
                     "sweep"},
        // Open: two outlines of the real layer nollezappare/EtchLayer2Bottom.gdo (moved by
        // (-3352600, -1305900)), one engine run. A straight trace's edge from (-5550, -5551) runs
        // 7,849.56 from (0, 0); the end cap of an arc draw with the same pen (radius 7,850) about
        // (0, 0) runs from (-5600, -5501), 7,849.9 from the centre, to (5600, 5502), 7,850.6, and
        // is stored with radius 7,851 (its ends round to different radii; the arc keeps the
        // larger). The engine reads the cap through its ends, 0.33 from the edge's end, and
        // follows the edge; read on its stored radius the cap lies 1.44 beyond the edge.
        REDUCED_CASE{"PenCapStoredAsAnUnevenArc_EtchLayer2Bottom",
                     {{{M, 0, 0, 7850, 3, 5551, 5550, M, 0, 0, 7850, 3, 0, 7850,
                        M, 0, 0, 7850, 3, -7850, 0, -5550, -5551, M, 5700, -5700, 7850, 3, 150,
                        -11251, M, 5700, -5700, 7850, 3, 5700, -13550, M, 5700, -5700, 7850, 3,
                        13550, -5700, 11251, -150}}},
                     {{{M, -6300, 4800, 7850, 3, -2482, 11659, M, -6300, 4800, 7850, 3, -6300,
                        12650, M, -6300, 4800, 7850, 3, -14150, 4800, M, -19797, -19450, 19903, 1,
                        -10118, -2059, M, 0, 0, 7851, 3, -5600, -5501, M, 0, 0, 7851, 3, 0, -7851,
                        M, 0, 0, 7851, 3, 7851, 0, M, -19796, -19451, 35603, 3, 5600, 5502}}},
                     "sweep",
                     1.408},
        // A set's quad less a disc of radius 250 that its edge passes 0.07 unit outside: the
        // touching point rounded 0.1 unit inside the circle, the edge's pieces bent onto it met
        // the circle 7 units either side, and those meetings, taken for a shallow crossing met
        // again, were dropped; the thin wedges either side were written crossing each other.
        REDUCED_CASE{"EdgeTouchingACutterDisc_20622",
                     {{{501, 1240, 671, 1060, 720, 1185, 921, 1083, 674, 1058, 759, 968, 724,
                        899}}},
                     {{{M, 875, 1125, 250, 1, 625, 1125, M, 875, 1125, 250, 1, 875, 1375, M, 875,
                        1125, 250, 1, 1125, 1125, M, 875, 1125, 250, 1, 875, 875}}},
                     "subtract"},
        // The same in the sweep's union: a star's edge tangent to a ring's outer circle of
        // radius 44 (the touching point rounded 0.4 unit inside it); the boundary cut across the
        // gap between the edge and the circle, 1.76 units off.
        REDUCED_CASE{"StarEdgeTangentToARing_37878",
                     {{{M, -1375, -1500, 44, 1, -1419, -1500, M, -1375, -1500, 44, 1, -1375, -1456,
                        M, -1375, -1500, 44, 1, -1331, -1500, M, -1375, -1500, 44, 1, -1375, -1544},
                       {M, -1375, -1500, 22, 1, -1397, -1500, M, -1375, -1500, 22, 1, -1375, -1478,
                        M, -1375, -1500, 22, 1, -1353, -1500, M, -1375, -1500, 22, 1, -1375,
                        -1522}},
                      {{-991, -1210, -1052, -1287, -1125, -1386, -1368, -1328, -1350, -1427, -1371,
                        -1432, -1236, -1612}}},
                     {},
                     "sweep"},
        // A small circle, (-460, -250) radius 2, less a circle of radius 250 joined to a box: the
        // union's arc, from its crossing with the box rounded to (-483, -246), 0.44 unit inside
        // its circle, is split at the small circle's end (-458, -250) and written as chords there.
        // The chord to (-483, -246) leaves the small circle at (-461.95, -249.37), 0.63 unit from
        // its end (-462, -250), and the edge meeting gives that end for the crossing; the end lies
        // 1.1 units off the arc as read and the chord does not pass its pixel, so it was no split
        // of the chord, and the two crossed between their ends: the walk stopped ("The ring walk
        // cannot continue at (-462, -250)"). An end beside which the two cross splits the piece.
        REDUCED_CASE{"CrossingMergedIntoACircleEndBesideABentChord_18672",
                     {{{M, -460, -250, 2, 1, -462, -250, M, -460, -250, 2, 1, -460, -248, M, -460,
                        -250, 2, 1, -458, -250, M, -460, -250, 2, 1, -460, -252}}},
                     {{{M, -441, 0, 250, 1, -691, 0, M, -441, 0, 250, 1, -441, 250, M, -441, 0,
                        250, 1, -191, 0, M, -441, 0, 250, 1, -441, -250}},
                      {{-517, -267, -483, -267, -483, -233, -517, -233}}},
                     "subtract"},
        // A stadium's cap, centre (-171, -500), less a circle of radius 125 two units to its right
        // and a box's hole edge at x = -195 crossing both: the circles cross at (-170, -375), and
        // the edge meets them at y = -377.33 and -377.73, rounded to (-195, -377) and (-195, -378).
        // Between the two arcs lies a sliver 0.4 unit wide at the edge, and as written its sides
        // came within a third of a unit of each other (its arc joined to its row at (-187, -376)):
        // the ring touched itself. A ring of two arcs along one course to neighbouring points and
        // the unit between them is dropped as a rounding sliver.
        REDUCED_CASE{"SliverOfTwinCirclesCutByAnEdge_14817",
                     {{{-171, -625, M, 317, -500, 125, 3, 317, -625, M, 317, -500, 125, 3, 442,
                        -500, 317, -375, M, -171, -500, 125, 3, -171, -375, M, -171, -500, 125,
                        3, -296, -500}}},
                     {{{M, -169, -500, 125, 1, -294, -500, M, -169, -500, 125, 1, -169, -375, M,
                        -169, -500, 125, 1, -44, -500, M, -169, -500, 125, 1, -169, -625}},
                      {{-232, -407, M, -18, -375, 32, 3, -18, -407, M, -18, -375, 32, 3, 14, -375,
                        -18, -343, M, -232, -375, 32, 3, -232, -343, M, -232, -375, 32, 3, -264,
                        -375},
                       {-195, -391, -55, -391, -55, -359, -195, -359}}},
                     "subtract"},
        // The same twin circles a unit apart, cut by a box's top at (-624, -113) and (-623, -113),
        // where the sliver lies inside the union: the outer circle's arc must stay the boundary.
        // Closing the sliver by splitting that arc at the inner one's end (as the 14817 sliver
        // might have been closed) put the boundary on the inner circle, 1.27 units off.
        REDUCED_CASE{"TwinCirclesCutByABoxTopKeepTheOuterArc_62916",
                     {{{M, -500, -125, 125, 1, -625, -125, M, -500, -125, 125, 1, -500, 0, M, -500,
                        -125, 125, 1, -375, -125, M, -500, -125, 125, 1, -500, -250}}},
                     {{{M, -500, 24, 125, 1, -625, 24, M, -500, 24, 125, 1, -500, 149, M, -500, 24,
                        125, 1, -375, 24, M, -500, 24, 125, 1, -500, -101}},
                      {{-750, -637, -250, -637, -250, -113, -750, -113},
                       {-625, -506, -375, -506, -375, -244, -625, -244}},
                      {{-499, -250, M, -251, -125, 125, 3, -251, -250, M, -251, -125, 125, 3, -126,
                        -125, -251, 0, M, -499, -125, 125, 3, -499, 0, M, -499, -125, 125, 3, -624,
                        -125}}},
                     "sweep"},
        // Two thin spikes of mirrored stars cross at 15 degrees above their shared base vertex
        // (0, 377): the crossings of their outer sides, (0.485, 380.697) and (-0.485, 380.697),
        // both rounded to (0, 381), and each spike's side bent onto it passed the pixel of the
        // crossing of the inner sides (0, 384), 0.91 unit off its course, and was split there: the
        // diamond where the spikes cross, 3.4 square units wider than a unit square's diagonal,
        // was lost (3.19 units under the rule for thin features). Passes since the crossings go
        // to (1, 381) and (-1, 381), within one rounding of their exact places.
        REDUCED_CASE{"ThinSpikesCrossingWhereTheirCrossingsRoundToOnePoint_83436",
                     {{{0, 377, 16, 499, -1, 377, -124, 359, -2, 374, -79, 278, 15, 273}},
                      {{0, 377, -16, 499, 1, 377, 124, 359, 2, 374, 79, 278, -15, 273}}},
                     {},
                     "sweep"},
        // As 27441: a stadium's cap of radius 2 ends at (-734, -500), 0.52 unit inside a circle of
        // radius 125; the crossing of the bent arc's reading with the cap's arc rounded to
        // (-733, -501), 1.02 units off the circle, and the bent arc then took the cap's end
        // (-732, -502), 1.52 off. Passes since the crossing goes to (-734, -501).
        REDUCED_CASE{"BentArcCrossingASmallCapAsRead_95472",
                     {{{-625, -126, -375, -126, -375, -124, -625, -124}}},
                     {{{-620, -575, M, 14, -450, 125, 3, 14, -575, M, 14, -450, 125, 3, 139, -450,
                        14, -325, M, -620, -450, 125, 3, -620, -325, M, -620, -450, 125, 3, -745,
                        -450}},
                      {{-732, -502, M, -268, -500, 2, 3, -268, -502, M, -268, -500, 2, 3, -266,
                        -500, -268, -498, M, -732, -500, 2, 3, -732, -498, M, -732, -500, 2, 3,
                        -734, -500}}},
                     "sweep"},
        // A circle of radius 375 crosses a stadium's cap of radius 2 at (373.623, -242.450),
        // rounded to (374, -242); the big arc bent onto it passed the pixel of the cap's end
        // (373, -241), 1.19 units inside the circle, and was split there. Passes since the
        // crossing goes to (374, -243), from which the bent arc passes no such end.
        REDUCED_CASE{"BentArcPassingACapsEndInsideIt_68481",
                     {{{375, -243, M, 625, -241, 2, 3, 625, -243, M, 625, -241, 2, 3, 627, -241,
                        625, -239, M, 375, -241, 2, 3, 375, -239, M, 375, -241, 2, 3, 373, -241}}},
                     {{{M, 487, 115, 375, 1, 112, 115, M, 487, 115, 375, 1, 487, 490, M, 487, 115,
                        375, 1, 862, 115, M, 487, 115, 375, 1, 487, -260}}},
                     "sweep"},
        // A star's edge, bent onto its rounded crossing (-390, -491) with a stadium's cap of
        // radius 18, passed the end (-375, -498) of a thin stadium's cap (0.75 off its course),
        // and the meeting of the bent pieces there rounded to (-374, -499), 1.25 off. Passes
        // since a meeting of pieces that is an end of neither goes where it lies nearest both
        // edges' own courses.
        REDUCED_CASE{"StarEdgeBentPastAThinCapsEnd_93855",
                     {{{M, 500, -250, 2, 1, 498, -250, M, 500, -250, 2, 1, 500, -248, M, 500,
                        -250, 2, 1, 502, -250, M, 500, -250, 2, 1, 500, -252}}},
                     {{{-361, -236, -141, -300, -307, -429, -258, -482, -253, -552, -411, -481,
                        -424, -477}},
                      {{-625, -502, M, -375, -500, 2, 3, -375, -502, M, -375, -500, 2, 3, -373,
                        -500, -375, -498, M, -625, -500, 2, 3, -625, -498, M, -625, -500, 2, 3,
                        -627, -500}},
                      {{-595, -518, M, -405, -500, 18, 3, -405, -518, M, -405, -500, 18, 3, -387,
                        -500, -405, -482, M, -595, -500, 18, 3, -595, -482, M, -595, -500, 18, 3,
                        -613, -500}}},
                     "sweep"},
        // A circle of radius 125 with a hole of radius 62 and a stadium of radius 80 whose arc
        // crosses the hole twice, at (81, 319) and (96, 308): the lens between the two arcs is
        // 1.2 units deep, their middles 0.72 and 0.96 apart along the axes. Taken as one course
        // (a unit along each axis), the two arcs were bundled and the hole's arc written, 1.196
        // units from the union's boundary on the stadium's arc.
        REDUCED_CASE{"StadiumArcCrossingARingsHoleTwice_71682",
                     {{{M, 125, 363, 125, 1, 0, 363, M, 125, 363, 125, 1, 125, 488, M, 125, 363,
                        125, 1, 250, 363, M, 125, 363, 125, 1, 125, 238},
                       {M, 125, 363, 62, 1, 63, 363, M, 125, 363, 62, 1, 125, 425, M, 125, 363,
                        62, 1, 187, 363, M, 125, 363, 62, 1, 125, 301}}},
                     {{{-153, 170, M, 41, 250, 80, 3, 41, 170, M, 41, 250, 80, 3, 121, 250, 41,
                        330, M, -153, 250, 80, 3, -153, 330, M, -153, 250, 80, 3, -233, 250}}},
                     "sweep"},
        // A box two units wide, (374, 125)..(376, 375), stands on the top of a cutter's circle of
        // radius 250, its bottom corners 0.51 and 0.65 unit outside it; the boundaries do not
        // meet. The box's first vertex, within the point tests' tolerance of the circle, read as
        // inside it, and the subtraction took the whole box for covered and dropped it (296.8
        // units in the whole case). The answer is now read at the first of the box's vertices
        // and edge middles clear of the circle.
        REDUCED_CASE{"BoxStandingHalfAUnitAboveACuttersCircle_71481",
                     {{{-125, -125, 125, -125, 125, 125, -125, 125}},
                      {{374, 125, 376, 125, 376, 375, 374, 375}}},
                     {{{M, 358, -125, 250, 1, 108, -125, M, 358, -125, 250, 1, 358, 125, M, 358,
                        -125, 250, 1, 608, -125, M, 358, -125, 250, 1, 358, -375}},
                      {{430, -42, 428, -42, 428, 708, 430, 708}}},
                     "subtract"},
        // The set's own union (nothing cut): a ring of radii 5 and 2 centred on the point where a
        // stadium's bottom edge meets its arc of radius 125. The united outline's arc of that
        // circle starts at (-120, 250), where the small circle's top half meets it, and the ring
        // point test reads the arc on that row at the circle's bottom, x = -125: the hole's
        // corner (-123, 250) between fell outside the outline. Beside an arc of another circle
        // the end was never joined to the next row; it now is where that arc lies wholly on or
        // below the end's row and the joint, away from the end, stays a unit clear of the other
        // circle (two nearly tangent circles' lens, 626 below, must not be crossed).
        REDUCED_CASE{"RingOnAStadiumsTangentPoint_72519",
                     {{{-625, 250, M, -125, 375, 125, 3, -125, 250, M, -125, 375, 125, 3, 0, 375,
                        -125, 500, M, -625, 375, 125, 3, -625, 500, M, -625, 375, 125, 3, -750,
                        375},
                       {M, -375, 375, 62, 1, -437, 375, M, -375, 375, 62, 1, -375, 437, M, -375,
                        375, 62, 1, -313, 375, M, -375, 375, 62, 1, -375, 313}},
                      {{M, -125, 250, 5, 1, -130, 250, M, -125, 250, 5, 1, -125, 255, M, -125,
                        250, 5, 1, -120, 250, M, -125, 250, 5, 1, -125, 245},
                       {M, -125, 250, 2, 1, -127, 250, M, -125, 250, 2, 1, -125, 252, M, -125,
                        250, 2, 1, -123, 250, M, -125, 250, 2, 1, -125, 248}}},
                     {},
                     "subtract"},
        // A stadium with a box hole, the box's middle filled by a circle of radius 125, minus a
        // circle of the same radius 125 units lower: the two circles cross at (141.75, 187.5),
        // half a unit from the box's corner (142, 187), where the hole is left touching the
        // outline. The cutter's two arcs meeting there are read on that row a unit beside the
        // point, and the end was joined to the cutter's point on the next row, (142, 188): 0.47
        // unit inside the hole's arc, which passes that pixel, so the two rings read as crossing
        // (on both sides). At a point where rings meet, a joint now skips a row whose point lies
        // in the pixel of another piece: (143, 189).
        REDUCED_CASE{"HoleTouchingTheCutWhereTwoCirclesCross_43398",
                     {{{-257, 125, M, 493, 250, 125, 3, 493, 125, M, 493, 250, 125, 3, 618, 250,
                        493, 375, M, -257, 250, 125, 3, -257, 375, M, -257, 250, 125, 3, -382,
                        250},
                       {-132, 187, 368, 187, 368, 313, -132, 313}},
                      {{M, 250, 250, 125, 1, 125, 250, M, 250, 250, 125, 1, 250, 375, M, 250, 250,
                        125, 1, 375, 250, M, 250, 250, 125, 1, 250, 125}}},
                     {{{M, 250, 125, 125, 1, 125, 125, M, 250, 125, 125, 1, 250, 250, M, 250, 125,
                        125, 1, 375, 125, M, 250, 125, 125, 1, 250, 0}}},
                     "subtract"},
        // Not a failure on the present engine: the joint above beside another circle's arc,
        // two stadiums' caps meeting 1 to 4 units above their bottoms, must not move the union's
        // boundary past a unit (a joint from (-78, -496) to (-70, -495), 0.58 unit off the
        // circle at its middle, gave 1.011).
        REDUCED_CASE{"CapsMeetingJustAboveTheirBottoms_71424",
                     {{{-105, -500, M, -855, -375, 125, 1, -855, -500, M, -855, -375, 125, 1,
                        -980, -375, -855, -250, M, -105, -375, 125, 1, -105, -250, M, -105, -375,
                        125, 1, 20, -375}}},
                     {{{-154, -499, M, -96, -443, 56, 3, -96, -499, M, -96, -443, 56, 3, -40,
                        -443, -96, -387, M, -154, -443, 56, 3, -154, -387, M, -154, -443, 56, 3,
                        -210, -443}}},
                     "sweep"},
        // An incoming box whose lower-left corner (125, -484) lies 0.51 unit outside the arc of
        // the set's united outline (a ring of radius 250 about (-125, -500), a box and a stadium),
        // the boundaries apart. The box's first vertex lay within the point tolerance of that arc
        // and counted as inside it: the box was taken for covered by the member and dropped
        // (62,500 square units). A vertex on the other's boundary no longer decides; the first
        // one clear of it does.
        REDUCED_CASE{"BoxBesideTheSetsArcTakenForCovered_27621",
                     {{{M, -125, -500, 250, 1, -375, -500, M, -125, -500, 250, 1, -125, -250, M,
                        -125, -500, 250, 1, 125, -500, M, -125, -500, 250, 1, -125, -750},
                       {M, -125, -500, 125, 1, -250, -500, M, -125, -500, 125, 1, -125, -375, M,
                        -125, -500, 125, 1, 0, -500, M, -125, -500, 125, 1, -125, -625}},
                      {{-416, -500, -16, -500, -16, 0, -416, 0},
                       {M, -216, -250, 100, 1, -316, -250, M, -216, -250, 100, 1, -216, -150, M,
                        -216, -250, 100, 1, -116, -250, M, -216, -250, 100, 1, -216, -350}},
                      {{-364, -15, M, 364, 110, 125, 3, 364, -15, M, 364, 110, 125, 3, 489, 110,
                        364, 235, M, -364, 110, 125, 3, -364, 235, M, -364, 110, 125, 3, -489,
                        110},
                       {-245, 47, 245, 47, 245, 173, -245, 173}}},
                     {{{125, -484, 375, -484, 375, -234, 125, -234}}},
                     "add_chain"},
        // A dart of the set, 4 units wide at its base and 168 long, leaves a stadium's cap of
        // radius 165 near (207, 268), about 1.5 units wide there. The set's own union rounds its
        // crossings with the cap to (208, 267) and (206, 269): 2.8 units apart, but along the
        // dart, which is left 0.59 unit wide between them. The add (an incoming quad well away
        // from the dart) takes the member's whole boundary through the engine again, and there
        // the side from (208, 267) passed the pixel of the other side's end (206, 269), 0.59 unit
        // off, and was snapped onto it: both sides ran as one from there and the dart was lost
        // (56 units; 3.05 past the rule for thin features). A side is now kept off a point that
        // is only the other side's end.
        REDUCED_CASE{"DartOfTheSetsUnionLostToALaterAdd_60414",
                     {{{158, 344, 248, 202, 234, 77, 252, 201}},
                      {{-125, -40, M, 125, 125, 165, 3, 125, -40, M, 125, 125, 165, 3, 290, 125,
                        125, 290, M, -125, 125, 165, 3, -125, 290, M, -125, 125, 165, 3, -290,
                        125}},
                      {{-125, -40, M, 125, 125, 165, 3, 125, -40, M, 125, 125, 165, 3, 290, 125,
                        125, 290, M, -125, 125, 165, 3, -125, 290, M, -125, 125, 165, 3, -290,
                        125}}},
                     {{{125, 142, 92, 340, 309, -29, 218, 69}}},
                     "add_chain"},
        // Two circles of radius 25,000,000 whose centres lie 217,072 apart, each with a square
        // hole, the second subtracted from the first: the circles cross at the top at half a
        // degree, and the lens left on the right is 1.2 units wide 139 units from the crossing.
        // Joining the first circle's arc end at the crossing, (0, 74999764), to its point on the
        // next row, (139, 74999765), made the lens cross itself: the end lies 0.4 unit inside the
        // other circle, and the joint crosses it 35 units along.
        REDUCED_CASE{"LensOfNearlyTangentCirclesLeftByASubtraction_626",
                     {{{M, 108536, 50000000, 25000000, 1, -24891464, 50000000, M, 108536,
                        50000000, 25000000, 1, 108536, 75000000, M, 108536, 50000000, 25000000, 1,
                        25108536, 50000000, M, 108536, 50000000, 25000000, 1, 108536, 25000000},
                       {-12391464, 37500000, 12608536, 37500000, 12608536, 62500000, -12391464,
                        62500000}}},
                     {{{M, -108536, 50000000, 25000000, 3, 24891464, 50000000, M, -108536,
                        50000000, 25000000, 3, -108536, 75000000, M, -108536, 50000000, 25000000,
                        3, -25108536, 50000000, M, -108536, 50000000, 25000000, 3, -108536,
                        25000000},
                       {12391464, 37500000, -12608536, 37500000, -12608536, 62500000, 12391464,
                        62500000}}},
                     "subtract"},
        // A circle of radius 307 less one of radius 250 tangent to it inside at (0, 375) (with a
        // third circle): the thin lens between them near the tangent point, its arcs' middles
        // within a unit, was taken for a rounding sliver of one course and dropped (68.9 units
        // off). Only arcs of one circle up to the crossings' rounding make such a sliver.
        REDUCED_CASE{"LensOfCirclesTangentInsideIsNoRoundingSliver_47538",
                     {{{M, 307, 375, 307, 1, 0, 375, M, 307, 375, 307, 1, 307, 682, M, 307, 375,
                        307, 1, 614, 375, M, 307, 375, 307, 1, 307, 68}}},
                     {{{M, 250, 125, 302, 1, -52, 125, M, 250, 125, 302, 1, 250, 427, M, 250, 125,
                        302, 1, 552, 125, M, 250, 125, 302, 1, 250, -177},
                       {99, -26, 401, -26, 401, 276, 99, 276}},
                      {{M, 250, 375, 250, 1, 0, 375, M, 250, 375, 250, 1, 250, 625, M, 250, 375,
                        250, 1, 500, 375, M, 250, 375, 250, 1, 250, 125},
                       {M, 250, 375, 125, 1, 125, 375, M, 250, 375, 125, 1, 250, 500, M, 250, 375,
                        125, 1, 375, 375, M, 250, 375, 125, 1, 250, 250}}},
                     "subtract"},
        // A ring's hole of radius 125 touches a stadium's top edge y = -1250 at the hole's own
        // vertex (-1250, -1250), and an incoming circle crosses the hole's circle 2.5 units above
        // the edge, at (-1274.76, -1247.52), rounded to (-1275, -1248), 0.51 outside the hole's
        // circle. The hole's arc piece between those two points, its far end's radius rounding to
        // 126, was read by the edge meeting on a circle a unit larger, which the tangent edge's
        // piece (-1250, -1250)..(-1274, -1250) crosses at (-1266, -1250), 16 units from the
        // shared end: beyond the reach within which a meeting beside a shared end is checked
        // against the pieces' readings, so both pieces were split there and the hole's boundary
        // bent 1.02 off its circle. The arc is read at the radius of its end on the edge.
        REDUCED_CASE{"HoleTangentToAStadiumsEdge_717",
                     {{{M, -1250, -1125, 250, 1, -1500, -1125, M, -1250, -1125, 250, 1, -1250, -875,
                        M, -1250, -1125, 250, 1, -1000, -1125, M, -1250, -1125, 250, 1, -1250,
                        -1375},
                       {M, -1250, -1125, 125, 1, -1375, -1125, M, -1250, -1125, 125, 1, -1250,
                        -1000, M, -1250, -1125, 125, 1, -1125, -1125, M, -1250, -1125, 125, 1,
                        -1250, -1250}},
                      {{-1719, -1500, M, -1237, -1375, 125, 3, -1237, -1500, M, -1237, -1375, 125,
                        3, -1112, -1375, -1237, -1250, M, -1719, -1375, 125, 3, -1719, -1250, M,
                        -1719, -1375, 125, 3, -1844, -1375}}},
                     {{{M, -1500, -1356, 250, 1, -1750, -1356, M, -1500, -1356, 250, 1, -1500,
                        -1106, M, -1500, -1356, 250, 1, -1250, -1356, M, -1500, -1356, 250, 1,
                        -1500, -1606}}},
                     "sweep"},
        // The hole left where a box's hole of radius 62, a stadium's cap of radius 70 and an
        // incoming circle of radius 125 meet, a triangle of three arcs about 25 units across. Every
        // split lies within 0.66 of its edge's course, but the incoming circle's side, from
        // (350, 194) to (337, 212), bulges 0.48 from its chord and both rounded crossings lie
        // inside that circle (0.66 and 0.35): written as the chord, its middle lay 1.0 unit inside
        // the circle (1.011 from the exact hole). It is now bent through (344, 204), the whole
        // point nearest the arc's middle.
        REDUCED_CASE{"FlatArcBetweenEndsRoundedInside_53352",
                     {{{97, 32, 521, 32, 521, 282, 97, 282},
                       {M, 309, 157, 62, 1, 247, 157, M, 309, 157, 62, 1, 309, 219, M, 309, 157,
                        62, 1, 371, 157, M, 309, 157, 62, 1, 309, 95}},
                      {{92, 55, M, 342, 125, 70, 3, 342, 55, M, 342, 125, 70, 3, 412, 125, 342,
                        195, M, 92, 125, 70, 3, 92, 195, M, 92, 125, 70, 3, 22, 125}}},
                     {{{M, 244, 129, 125, 1, 119, 129, M, 244, 129, 125, 1, 244, 254, M, 244, 129,
                        125, 1, 369, 129, M, 244, 129, 125, 1, 244, 4},
                       {181, 66, 307, 66, 307, 192, 181, 192}}},
                     "sweep"},
        // A thin spike of the incoming star, its sides a few units apart, crosses a star's long
        // edge from (0, -12502) near (69, -12890) (the set holds that star twice, with its
        // mirror). A bent piece of the spike's other side passes the pixel of (69, -12890), an
        // end of another piece 0.72 unit from that side's course: the first run leaves such an
        // end out. But it ends on the union, and the union's piece (69, -12889)..(-186, -13548)
        // passes its pixel: left out, the rings cross. The run is made again taking such ends
        // (the first run's fallback), and the rings hold.
        REDUCED_CASE{"FarEndOnTheResultTakenOnTheRunMadeAgain_62959",
                     {{{15259, -9136, 0, -12498, 0, -12502, 2967, -29227, 2, -12501, 24177,
                        -18861}},
                      {{15259, -9136, 0, -12498, 0, -12502, 2967, -29227, 2, -12501, 24177,
                        -18861}},
                      {{-15259, -9136, 0, -12498, 0, -12502, -2967, -29227, -2, -12501, -24177,
                        -18861}}},
                     {{{9860, 12501, 18801, 35846, -652, 5735, 9858, 12498, -7657, -32924}}},
                     "sweep"},
        // A star's edge cuts a circle of radius 12,500 as a chord 1.65 units deep, entering at
        // (37534.40, -24073.22) and leaving 406 units on. The circle's arc piece and the edge's
        // piece share the rounded entry (37534, -24073); the edge meeting gives (37536, -24047),
        // 26 units on: within the shallow reach (76 units) but beyond its cap of 15, so the
        // meeting stands as found rather than being checked against the pieces' readings. Every
        // operation keeps within its bound; no round walks the meeting along.
        REDUCED_CASE{"ShallowMeetingBeyondTheReachCap_41677",
                     {{{49998, 37498, 50002, 37498, 50002, 37502, 49998, 37502}}},
                     {{{72692, -39508, 57312, -39862, 38418, -14333, 34741, -54866, 56738, -60528,
                        74738, -53608}},
                      {{M, 50000, -25000, 12500, 1, 37500, -25000, M, 50000, -25000, 12500, 1,
                        50000, -12500, M, 50000, -25000, 12500, 1, 62500, -25000, M, 50000,
                        -25000, 12500, 1, 50000, -37500}}},
                     ""},
        // A circle of radius 12,500,000 with a square hole, less a hexagon whose edge leaves the
        // circle's bottom at a shallow angle. The circle's arc piece (50015262, -49999990)..
        // (50007071, -49999998), its ends 12,499,999.32 and 12,500,000.00 from the centre, shares
        // its first end with the cut's piece to (50003884, -49999999), which runs a little inside
        // the arc's chord. Read at the shared end's rounded radius the circle passes 0.32 inside
        // that end and crossed the piece 797 units along, where the arc passes 0.38 outside it:
        // the ring check saw the result's rings cross there. A segment from a shared end inside
        // the chord meets the arc at that end only.
        REDUCED_CASE{"CutterLeavingACirclesBottomInsideAnArcsChord_66197",
                     {{{M, 50000000, -37500000, 12500000, 1, 37500000, -37500000, M, 50000000,
                        -37500000, 12500000, 1, 50000000, -25000000, M, 50000000, -37500000,
                        12500000, 1, 62500000, -37500000, M, 50000000, -37500000, 12500000, 1,
                        50000000, -50000000},
                       {43750000, -43750000, 56250000, -43750000, 56250000, -31250000, 43750000,
                        -31250000}}},
                     {{{62499996, -49990377, 72973601, -43510019, 56726643, -29024250, 31676880,
                        -32992258, 49999998, -50000000, 50000001, -50000002}}},
                     "subtract"}),
    [](const ::testing::TestParamInfo<REDUCED_CASE>& info) { return std::string(info.param.name); });

