// The cutting order of rout paths: ordering 20,000 paths of one tool (sort_export_paths: the
// nearest-neighbour walk through the entry-point tree) should take at most 1/20 of the same
// walk done by testing every remaining path at each step.
#include "export/nc_rout_writer.h"
#include "geometry/ROUTING_PATH.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int k_paths = 20000;

// Closed squares of side 1000 scattered over a field of 1e9 units, one tool, one layer.
std::vector<std::unique_ptr<ROUTING_PATH>>& scattered_paths() {
    static std::vector<std::unique_ptr<ROUTING_PATH>> paths = [] {
        std::vector<std::unique_ptr<ROUTING_PATH>> out;
        std::mt19937 random(20000);
        std::uniform_int_distribution<int32_t> coordinate(0, 99999000);
        for (int i = 0; i < k_paths; ++i) {
            const int32_t x = coordinate(random) * 10, y = coordinate(random) * 10;
            out.push_back(std::make_unique<ROUTING_PATH>(lPOLY(lRECT{x, y, x + 1000, y + 1000}),
                                                         3, 0, 0));
            out.back()->compensated_path();
        }
        return out;
    }();
    return paths;
}

std::vector<EXPORT_PATH> export_list() {
    std::vector<EXPORT_PATH> list;
    for (auto& p : scattered_paths()) {
        EXPORT_PATH e;
        e.path = p.get();
        e.tool = 3;
        e.layer = 1;
        list.push_back(e);
    }
    return list;
}

void BM_OrderRoutPaths(benchmark::State& state) {
    const std::vector<EXPORT_PATH> list = export_list();
    for (auto _ : state) {
        std::vector<EXPORT_PATH> copy = list;
        sort_export_paths(copy);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_OrderRoutPaths)->Unit(benchmark::kMillisecond);

void BM_AllPairsNearestWalk(benchmark::State& state) {
    const std::vector<EXPORT_PATH> list = export_list();
    std::vector<lPOINT> entry, exit;
    for (const EXPORT_PATH& e : list) {
        entry.push_back(rout_entry_point(*e.path));
        exit.push_back(rout_exit_point(*e.path));
    }
    for (auto _ : state) {
        std::vector<bool> used(list.size(), false);
        lPOINT at{0, 0};
        for (size_t k = 0; k < list.size(); ++k) {
            size_t best = list.size();
            uint32_t best_d = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                if (used[i])
                    continue;
                const uint32_t d = at.distance_rounded(entry[i]);
                if (best == list.size() || d < best_d) {
                    best = i;
                    best_d = d;
                }
            }
            used[best] = true;
            at = exit[best];
        }
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_AllPairsNearestWalk)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
