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
            out.hausdorff = thin_feature_distance(ctx, mine, theirs);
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

// Cases the Boolean engine does not settle yet (one pair's union, or a band's intersection with
// a thin spike, comes out wrong; or the walk stops with the internal error). They run with
// QUILLON_POLYSET_KNOWN=1 in place of the seeded range and fail until the engine settles them.
// Cases 7 to 97 of the list before pass since features narrower than a unit are left out of
// the reference; the rest were not run again.
const int k_known_engine_cases[] = {103, 114, 133, 141, 190, 195};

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
        // Open: the difference of the set's member (a star's tip poking out of a circle) and a
        // box with a circular hole gives a piece whose arc of the hole's circle starts at
        // (-282, -171), 1.14 units inside that circle: the star's edge crosses the big circle
        // and the hole's circle within a unit of there. Read at its radius of 125 the arc
        // crosses the piece's next edge, (-282, -175)-(-274, -143); the engine's own validity
        // check, which reads an arc piece through its rounded ends, finds no crossing.
        REDUCED_CASE{"ArcStartOffItsCircleCrossesTheNextEdge_23385",
                     {{{149, 364, -52, 50, -337, -197, -74, -75, 2, -273}},
                      {{M, 85, -250, 375, 1, -290, -250, M, 85, -250, 375, 1, 85, 125, M, 85,
                        -250, 375, 1, 460, -250, M, 85, -250, 375, 1, 85, -625}}},
                     {{{-772, -375, -22, -375, -22, 125, -772, 125},
                       {M, -397, -125, 125, 1, -522, -125, M, -397, -125, 125, 1, -397, 0, M,
                        -397, -125, 125, 1, -272, -125, M, -397, -125, 125, 1, -397, -250}}},
                     "subtract",
                     0,
                     "ring check: rings cross"},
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
        // Open: the union of a ring, a box with a circular hole and a star holds a hole of about
        // 10 square units, (-159, -250) (-151, -250) (-159, -253), between the box's corner, the
        // circle's bottom and a star edge; it shares the vertex (-159, -250) with the outline,
        // where the outline's arc ends 0.39 unit off its circle, and the ring check finds the
        // hole's corner (-151, -250) outside the outline.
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
                     "sweep",
                     0,
                     "ring check: hole outside its outline"},
        // Open, no longer for lost area: a box two units wide, (-388, -250)..(-386, 0), lost the
        // 214 units of it above the set's box it crosses, as 10548's box lost its ends, and is
        // kept whole since the same mend; the ring checks read a touch in the united ring, as
        // they do in 10548's.
        REDUCED_CASE{"BoxTwoUnitsWideLosesItsEnd_29817",
                     {{{M, -125, -125, 2, 1, -127, -125, M, -125, -125, 2, 1, -125, -123, M,
                        -125, -125, 2, 1, -123, -125, M, -125, -125, 2, 1, -125, -127}},
                      {{-500, -464, 0, -464, 0, -214, -500, -214},
                       {-375, -402, -125, -402, -125, -276, -375, -276}}},
                     {{{M, 250, 0, 394, 1, -144, 0, M, 250, 0, 394, 1, 250, 394, M, 250, 0, 394,
                        1, 644, 0, M, 250, 0, 394, 1, 250, -394}},
                      {{-388, -250, -386, -250, -386, 0, -388, 0}}},
                     "sweep",
                     0,
                     "ring check: rings cross"},
        // Open: on the strip path (one strip) a hole between the box's top, the circle tangent
        // to it at (125, 250) and a sliver triangle gets the corner (167, 257), and the
        // outline's crossing beside it rounds to (168, 257) (the sweep: (168, 258)); the ring
        // check finds the hole's corner outside the outline.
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
                     "strips",
                     0,
                     "ring check: hole outside its outline"},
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
        // Open: a circle of radius 2 straddling the edge of a circle of radius 375, 3.4 units of
        // it outside: the union keeps a vertex at (-480, -377) and its arc of the big circle
        // runs up to 4.9 units off that circle, 65 units from the small one.
        REDUCED_CASE{"SmallCircleOnABigCirclesEdge_31836",
                     {{{M, -480, -375, 2, 1, -482, -375, M, -480, -375, 2, 1, -480, -373, M,
                        -480, -375, 2, 1, -478, -375, M, -480, -375, 2, 1, -480, -377}},
                      {{M, -125, -500, 375, 1, -500, -500, M, -125, -500, 375, 1, -125, -125, M,
                        -125, -500, 375, 1, 250, -500, M, -125, -500, 375, 1, -125, -875}}},
                     {},
                     "sweep",
                     4.860},
        // Settled once a piece was bent only onto hot points near its own edge; it was: an incoming
        // star's spike, 1.53 units wide at its base by (25000, 25000) and 12,500 units long, leaves
        // the stadium at about (24378, 25588); the union drops it beyond, 69 units of it wider than
        // a unit square's diagonal (as 27159).
        REDUCED_CASE{"SpikeJustWiderThanADiagonalLeavingAStadium_36310",
                     {{{12293, -1, 12500, -25002, 12502, -25001, 32511, -39964}}},
                     {{{36196, 30558, 24999, 25002, 15915, 33586, 25001, 24998, 25001, 24999,
                        36239, 19528}},
                      {{-35369, -680, M, 22827, 12500, 13180, 3, 22827, -680, M, 22827, 12500,
                        13180, 3, 36007, 12500, 22827, 25680, M, -35369, 12500, 13180, 3,
                        -35369, 25680, M, -35369, 12500, 13180, 3, -48549, 12500},
                       {-27410, 5910, 14868, 5910, 14868, 19090, -27410, 19090}}},
                     "sweep"},
        // Open: a needle triangle 4 units wide at its base, (-12502, -10902) (-12498, -10902),
        // runs nearly along the left side of a circle of radius 30,973 and crosses it about 2.5
        // units wide near (-12194, -15625), where GEOS's boundary lies 4.4 units from ours.
        // (The set's triangle far away only keeps the set part from being empty.)
        REDUCED_CASE{"NeedleNearlyAlongACircle_39199",
                     {{{-175002, 119202, -170375, 114118, -161034, 112924}}},
                     {{{-12502, -10902, -11694, -23375, -12498, -10902}},
                      {{M, 18623, -12500, 30973, 1, -12350, -12500, M, 18623, -12500, 30973, 1,
                        18623, 18473, M, 18623, -12500, 30973, 1, 49596, -12500, M, 18623,
                        -12500, 30973, 1, 18623, -43473}},
                      {{7012, -756, -12885, -17036, 8704, -30358, 13607, -34899, 2, -21387}}},
                     "sweep",
                     4.393},
        // Open: where a star's edge leaves a circle of radius 25,000 at a shallow angle near
        // (44941, 23867), GEOS's answer holds a sliver 28.5 units long (2.8 units of it past
        // the rule for thin features) that ours lacks.
        REDUCED_CASE{"SliverWhereAStarEdgeLeavesACircle_39457",
                     {{{M, 37500, 0, 25000, 1, 12500, 0, M, 37500, 0, 25000, 1, 37500, 25000, M,
                        37500, 0, 25000, 1, 62500, 0, M, 37500, 0, 25000, 1, 37500, -25000}}},
                     {{{48752, 39927, 36492, 37501, 43518, 53477, 36488, 37500, 25361, 31808,
                        25826, 30979, 54607, 20273}}},
                     "sweep",
                     2.767},
        // Open, strip path only (the sweep passes): where a star's spike edge, from its
        // corners by (-37500, -50000), leaves a circle of radius 12,500 at a shallow angle near
        // (-37369, -51805), GEOS's answer holds a sliver 24 units long (5.5 past the rule for
        // thin features) that ours lacks.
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
                     "strips",
                     5.473},
        // Open: a box less a circle of radius 375 whose bottom lies 67 units inside it and a
        // circle of radius 2 straddling that circle's edge near (-250, 21): the result's rings
        // cross (as 31836's small circle on a big one's edge, here in the difference).
        REDUCED_CASE{"SmallCircleOnACuttersEdge_41889",
                     {{{-384, -567, 134, -567, 134, 67, -384, 67}}},
                     {{{M, -125, 375, 375, 1, -500, 375, M, -125, 375, 375, 1, -125, 750, M,
                        -125, 375, 375, 1, 250, 375, M, -125, 375, 375, 1, -125, 0}},
                      {{M, -250, 20, 2, 1, -252, 20, M, -250, 20, 2, 1, -250, 22, M, -250, 20,
                        2, 1, -248, 20, M, -250, 20, 2, 1, -250, 18}}},
                     "subtract",
                     0,
                     "ring check: rings cross"},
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
        // Open: a circle of radius 25,000 whose bottom (-37500, 12500) touches a box's top edge,
        // less a triangle whose corner (-37501, 12502) lies beside that point: a hole of the
        // result lies outside its outline.
        REDUCED_CASE{"CutterCornerBesideATangentPoint_44860",
                     {{{M, -37500, 37500, 25000, 1, -62500, 37500, M, -37500, 37500, 25000, 1,
                        -37500, 62500, M, -37500, 37500, 25000, 1, -12500, 37500, M, -37500,
                        37500, 25000, 1, -37500, 12500}},
                      {{-19344, 24045, -24345, -3992, 7457, -15057}},
                      {{-65190, -37500, -15190, -37500, -15190, 12500, -65190, 12500}}},
                     {{{-37501, 12502, -45246, 2689, -35641, 139}}},
                     "subtract",
                     0,
                     "ring check: hole outside its outline"},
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
        // Open: where a quad's edge crosses a circle of radius 21,725 at a shallow angle near
        // (20303, -54304), GEOS's answer holds a sliver 48 units long (23.8 past the rule for
        // thin features) that ours lacks.
        REDUCED_CASE{"SliverWhereAQuadEdgeCrossesACircle_49660",
                     {{{27485, -45896, 24999, -49998, 14221, -59882, 34680, -57909}}},
                     {{{M, 6534, -37500, 21725, 1, -15191, -37500, M, 6534, -37500, 21725, 1,
                        6534, -15775, M, 6534, -37500, 21725, 1, 28259, -37500, M, 6534, -37500,
                        21725, 1, 6534, -59225}}},
                     "sweep",
                     23.757},
        // Open: where a star's long edge meets the hole of a ring (radius 12,500 about
        // (-12500, 0)) at a shallow angle near (-15512, -12132), GEOS's answer holds a sliver 21
        // units long (2.9 past the rule for thin features) that ours lacks.
        REDUCED_CASE{"SliverWhereAStarEdgeMeetsARingsHole_50326",
                     {{{M, -12500, 0, 25000, 1, -37500, 0, M, -12500, 0, 25000, 1, -12500,
                        25000, M, -12500, 0, 25000, 1, 12500, 0, M, -12500, 0, 25000, 1, -12500,
                        -25000},
                       {M, -12500, 0, 12500, 1, -25000, 0, M, -12500, 0, 12500, 1, -12500,
                        12500, M, -12500, 0, 12500, 1, 0, 0, M, -12500, 0, 12500, 1, -12500,
                        -12500}}},
                     {{{12502, -12195, 12499, -12193, -17870, -11730, -6107, -13734, -8194,
                        -25656, 3945, -31762, 10485, -24531, 12501, -12196}}},
                     "sweep",
                     2.896},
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
        // quad again, and the boundary ends 1.58 units from the exact one (the sweep, one run:
        // 0.54).
        REDUCED_CASE{"TwoRoundingRunsPastTheBound_9664",
                     {{{12498, 1, 12499, -2, 20316, -2332}},
                      {{M, 12500, -25000, 24187, 1, -11687, -25000, M, 12500, -25000, 24187, 1,
                        12500, -813, M, 12500, -25000, 24187, 1, 36687, -25000, M, 12500, -25000,
                        24187, 1, 12500, -49187},
                       {M, 12500, -25000, 12093, 1, 407, -25000, M, 12500, -25000, 12093, 1, 12500,
                        -12907, M, 12500, -25000, 12093, 1, 24593, -25000, M, 12500, -25000, 12093,
                        1, 12500, -37093}}},
                     {{{37004, -43858, 27156, -38838, 27497, -57814, 48705, -55284}}},
                     "add_chain",
                     1.585},
        // Open, no longer for lost area: uniting the seven groups lost both ends of the box two
        // units tall, (-422, 499)..(328, 501), where it leaves the circle of radius 250 about
        // (-125, 368): 222 units of it. The engine's run keeps them. Its ring ends the arc of
        // radius 331 about (250, -481) at (0, -265), 0.6 unit inside the circle, and turns back
        // past the triangle's corner (1, -262), 0.6 unit outside it (the triangle's tip comes
        // within a unit of the circle without reaching it): a notch less than a unit wide, which
        // the outline index takes for the ring touching itself. The whole group of 35 vertices
        // went through the group-chain repair, whose clean-up (lPOLY::clean at size 10) took the
        // box's ends for needle spikes. Such a group is now settled by the engine, which keeps
        // it whole; the ring checks still read the corner 0.6 unit from the arc as a touch.
        // (Cut at that touch instead, the arc comes back about a centre moved by a unit, 1.5
        // units from the oracles' boundary.) Without any one of the seven groups there is no
        // notch. Found through add_chain, whose set unites the same groups.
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
                     "sweep",
                     0,
                     "ring check"},
        // Open: a spike 12,500 units long, 3 units wide at its base inside the set's pentagon,
        // leaves the pentagon's edge (11276, 104280)-(-24998, 117741) 1.44 units wide (its sides
        // cross the edge 1.97 units apart, at (-18957.38, 115499.37) and (-18955.53,
        // 115498.69)) and runs 5,700 units on to its tip (-13803, 118057). The crossings round to
        // (-18957, 115499) and (-18956, 115499), a unit apart; the side from the first to the
        // tip then passes 0.45 unit from the second, within the half unit at which an edge end
        // meets a segment, so it is split there and both sides run as one piece to the tip: the
        // union has no spike. Kept apart, the ring would touch itself there by that rule; on the
        // unit grid a base this narrow is not kept with the crossings rounded to their nearest
        // points. GEOS keeps the spike; taken out as thin below 1.41 units, 70 units of it stay.
        // Add_chain and the strip union of the two give the same.
        REDUCED_CASE{"SpikeLeavingAnEdgeObliquely_19216",
                     {{{-24998, 117741, 2247, 141294, -38866, 152582, -27119, 105421, 11276,
                        104280}}},
                     {{{-13803, 118057, -25002, 112500, -25000, 112498, -24999, 112498}}},
                     "sweep",
                     70.357},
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
        // Open: a star's edge crosses the circle of radius 12,500 at 2.6 degrees, the crossing
        // rounded to (58440, -34220), 0.32 unit inside the circle. The edge's piece bent onto that
        // point met the circle again 7 units on; that meeting, rounded, lay 0.95 unit off the edge,
        // and the pieces bent onto it met the circle again further on, each round farther off
        // (1.45, 1.69 units). The arc piece as the rays read it does not meet the edge there;
        // dropping such meetings far off both courses settles it, but the arc is written on its
        // circle, which the edge then crosses: a difference's rings crossed (case 2494).
        REDUCED_CASE{"ShallowCrossingMetAgainEachRound_17629",
                     {{{74626, -20693, 50008, -9156, 41823, -15546, 29536, -39360, 49999, -25002,
                        57579, -34940}}},
                     {{{M,      50000, -25000, 12500,  1,     37500, -25000, M,     50000, -25000,
                        12500,  1,     50000,  -12500, M,     50000, -25000, 12500, 1,     62500,
                        -25000, M,     50000,  -25000, 12500, 1,     50000,  -37500}}},
                     "sweep",
                     1.687},
        // Open, the same where a quad's edge crosses the set's hole of radius 6,463: 0.24, 0.75,
        // 1.09, 1.51 units off the edge.
        REDUCED_CASE{
            "ShallowCrossingOfAHoleMetAgainEachRound_24832",
            {{{30915, 23125, 16338, 25811, 12840, 8390, 31836, 1357, 44656, -41, 37502, 12499,
               37502, 12500},
              {M, 28748, 12885, 6463, 1, 22285, 12885, M, 28748, 12885, 6463, 1, 28748, 19348,
               M, 28748, 12885, 6463, 1, 35211, 12885, M, 28748, 12885, 6463, 1, 28748, 6422}}},
            {{{50548, 18053, 39160, 24888, 32530, 3155, 40830, 12498}}},
            "sweep",
            1.507},
        // Open, the same where a star's edge crosses a stadium's arc of radius 98: 0.35, 0.66,
        // 1.11, 1.56.
        REDUCED_CASE{
            "ShallowCrossingOfAStadiumMetAgainEachRound_4710",
            {{{-499, -348, M, -249, -250, 98, 3, -249, -348, M, -249, -250, 98, 3, -151, -250,
               -249, -152, M, -499, -250, 98, 3, -499, -152, M, -499, -250, 98, 3, -597, -250}}},
            {{{-198, 101, -150, -249, -104, -205, -109, -124, 173, -12}}},
            "sweep",
            1.402},
        // Open: a stadium's cap of radius 2 ends at (11, -75), 0.52 unit inside a stadium's arc of
        // radius 125. The big arc's piece bent onto that point crosses the cap's arc as the rays
        // read it at (12, -74), 1.02 units off the big arc, and the piece bent onto that passes
        // through the pixel of the cap's other end (13, -73), 1.52 units off: a bent piece passing
        // a vertex its edge never came near, split there (unsplit, the walk would find pieces
        // crossing).
        REDUCED_CASE{
            "BentArcPassingACapsEnd_27441",
            {{{13,  -77, M, 237, -75, 2, 3, 237, -77, M, 237, -75, 2, 3, 239, -75,
               237, -73, M, 13,  -75, 2, 3, 13,  -73, M, 13,  -75, 2, 3, 11,  -75}},
             {{125, -250, M, 625, -125, 125, 3, 625, -250, M, 625, -125, 125, 3, 750, -125,
               625, 0,    M, 125, -125, 125, 3, 125, 0,    M, 125, -125, 125, 3, 0,   -125},
              {187, -188, 563, -188, 563, -62, 187, -62}}},
            {},
            "sweep",
            1.432},
        // Open, the same: the circle's arc bent past the top corners (124, 458) and (126, 458) of a
        // box two units wide, 0.96 and 1.21 units off its own course.
        REDUCED_CASE{"BentArcPassingABoxsCorners_31713",
                     {{{M, -500, 0, 2, 1, -502, 0, M, -500, 0, 2, 1, -500, 2,
                        M, -500, 0, 2, 1, -498, 0, M, -500, 0, 2, 1, -500, -2}}},
                     {{{140, 210, M, 636, 335, 125, 3, 636, 210, M, 636, 335, 125, 3, 761, 335,
                        636, 460, M, 140, 335, 125, 3, 140, 460, M, 140, 335, 125, 3, 15,  335}},
                      {{106, 307, 124, 493, 18, 403, 63, 250}},
                      {{124, 208, 126, 208, 126, 458, 124, 458}}},
                     "sweep",
                     1.200}),
    [](const ::testing::TestParamInfo<REDUCED_CASE>& info) { return std::string(info.param.name); });

