// The Boolean engine against Clipper on the seeded random operand pairs of the cross-checks
// (boxes, circles, star polygons and stadiums with holes, many degenerate): union,
// intersection and both differences of 300 pairs per iteration. The engine keeps arcs; Clipper
// gets the arcs densified to a sagitta of 0.05 unit (coordinates scaled by 16). The goal is no
// more time than Clipper's.

#include "polyops/set_operations.h"
#include "tests/support/clipper_paths.h"
#include "tests/support/random_set_operands.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int k_pairs = 300;

using PAIRS = std::vector<std::pair<std::unique_ptr<lPOLYGROUP>, std::unique_ptr<lPOLYGROUP>>>;

const PAIRS& pairs() {
    static const PAIRS p = [] {
        PAIRS out;
        for (int n = 0; n < k_pairs; ++n)
            out.push_back(random_operand_pair(n));
        return out;
    }();
    return p;
}

void BM_EngineRandomPairs(benchmark::State& state) {
    const PAIRS& p = pairs();
    for (auto _ : state) {
        for (const auto& [a, b] : p)
            for (SET_MODE mode : {SET_UNION, SET_INTERSECTION, SET_DIFFERENCE}) {
                lPOLYGROUP* r = combine_groups(a.get(), b.get(), mode);
                benchmark::DoNotOptimize(r);
                free_poly_group_chain(r);
                if (mode == SET_DIFFERENCE) {
                    r = combine_groups(b.get(), a.get(), mode);
                    free_poly_group_chain(r);
                }
            }
    }
}
BENCHMARK(BM_EngineRandomPairs)->Unit(benchmark::kMillisecond);

// Clipper on the same pairs, the densified paths made once (outside the timing).
void BM_ClipperRandomPairs(benchmark::State& state) {
    std::vector<std::pair<ClipperLib::Paths, ClipperLib::Paths>> paths;
    for (const auto& [a, b] : pairs())
        paths.push_back({clipper_paths(a.get()), clipper_paths(b.get())});
    for (auto _ : state) {
        for (const auto& [a, b] : paths)
            for (int k = 0; k < 4; ++k) {
                ClipperLib::Clipper c;
                const bool swap = k == 3;
                c.AddPaths(swap ? b : a, ClipperLib::ptSubject, true);
                c.AddPaths(swap ? a : b, ClipperLib::ptClip, true);
                ClipperLib::Paths out;
                const ClipperLib::ClipType type = k == 0   ? ClipperLib::ctUnion
                                                  : k == 1 ? ClipperLib::ctIntersection
                                                           : ClipperLib::ctDifference;
                c.Execute(type, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
                benchmark::DoNotOptimize(out);
            }
    }
}
BENCHMARK(BM_ClipperRandomPairs)->Unit(benchmark::kMillisecond);

} // namespace
