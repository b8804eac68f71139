// The self-crossing repair on the seeded random self-crossing groups of the cross-checks (rings
// with corners in any order, some edges half circles, every other one with a self-crossing hole
// across the outline): repair_group_chain of 200 groups per iteration, against Clipper's
// even-odd clean of the same rings (arcs densified to a sagitta of 0.05 unit). And the edge
// tracer on the shuffled, randomly turned edges of 50 rings of 400 corners each.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/edge_connectivity.h"
#include "polyops/group_chain_repair.h"
#include "polyops/set_operations.h"
#include "tests/support/clipper_paths.h"
#include "tests/support/random_crossing_rings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const std::vector<lPOLYGROUP_CHAIN>& groups() {
    static const std::vector<lPOLYGROUP_CHAIN> g = [] {
        install_boolean_engine();
        std::vector<lPOLYGROUP_CHAIN> out;
        for (int n = 0; n < 200; ++n) {
            std::mt19937_64 rng(0xbe7c + uint64_t(n));
            const int64_t scale = 2000000;
            lPOLY outline = random_crossing_ring(rng, scale, {0, 0});
            if (outline.count < 3 || outline.is_degenerate())
                continue;
            lPOLYGROUP_CHAIN c;
            auto* group = new_poly_group(new lPOLY(outline));
            if (n % 2) {
                lPOLY hole = random_crossing_ring(rng, scale / 2, {int32_t(scale / 3), 0});
                if (hole.count >= 3 && !hole.is_degenerate())
                    group->add_hole(new lPOLY(hole));
            }
            c.push_front(group);
            out.push_back(std::move(c));
        }
        return out;
    }();
    return g;
}

void BM_RepairRandomCrossingGroups(benchmark::State& state) {
    const std::vector<lPOLYGROUP_CHAIN>& g = groups();
    for (auto _ : state)
        for (const lPOLYGROUP_CHAIN& c : g) {
            lPOLYGROUP_CHAIN work(c);
            benchmark::DoNotOptimize(repair_group_chain(work, 10, 0));
        }
}
BENCHMARK(BM_RepairRandomCrossingGroups)->Unit(benchmark::kMillisecond);

// Clipper's even-odd clean of the same rings, the densified paths made once.
void BM_ClipperEvenOddSameRings(benchmark::State& state) {
    std::vector<ClipperLib::Paths> paths;
    for (const lPOLYGROUP_CHAIN& c : groups())
        paths.push_back(clipper_paths(c.head));
    for (auto _ : state)
        for (const ClipperLib::Paths& p : paths) {
            ClipperLib::Clipper clipper;
            clipper.AddPaths(p, ClipperLib::ptSubject, true);
            ClipperLib::Paths solution;
            clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd,
                            ClipperLib::pftEvenOdd);
            benchmark::DoNotOptimize(solution);
        }
}
BENCHMARK(BM_ClipperEvenOddSameRings)->Unit(benchmark::kMillisecond);

void BM_ConnectShuffledEdges(benchmark::State& state) {
    EDGE_CHAIN edges;
    std::mt19937_64 rng(0x7ace);
    for (int r = 0; r < 50; ++r) {
        const lPOINT centre{int32_t(r % 10) * 3000000, int32_t(r / 10) * 3000000};
        std::vector<lPOINT> corners;
        for (int k = 0; k < 400; ++k) {
            const double a = 2 * M_PI * k / 400;
            const double radius = 1000000 + double(rng() % 200000);
            corners.push_back({centre.x + int32_t(std::lround(radius * std::cos(a))),
                               centre.y + int32_t(std::lround(radius * std::sin(a)))});
        }
        for (size_t k = 0; k < corners.size(); ++k) {
            lPOLY_EDGE e;
            e.start = corners[k];
            e.end = corners[(k + 1) % corners.size()];
            if (rng() % 2)
                std::swap(e.start, e.end);
            edges.push_back(e);
        }
    }
    std::vector<lPOLY_EDGE> shuffled(edges.edges.begin(), edges.edges.end());
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    edges.edges.assign(shuffled.begin(), shuffled.end());
    for (auto _ : state) {
        std::list<lPOLY*> out;
        connect_edge_chain(out, edges, 0, 0, 0);
        benchmark::DoNotOptimize(out.size());
        for (lPOLY* p : out)
            delete p;
    }
}
BENCHMARK(BM_ConnectShuffledEdges)->Unit(benchmark::kMillisecond);

} // namespace
