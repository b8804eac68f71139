// Ordering 100,000 drill hits: the nearest-neighbour chain against a chain built on CGAL's k-d
// tree (incremental nearest-neighbour search skipping hits already taken), and the serpentine
// order. The chain should stay within two times the k-d tree chain.
#include "database/drill_order.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"

#include <CGAL/Orthogonal_incremental_neighbor_search.h>
#include <CGAL/Search_traits_2.h>
#include <CGAL/Simple_cartesian.h>

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

using KERNEL = CGAL::Simple_cartesian<double>;
using POINT_2 = KERNEL::Point_2;
using TRAITS = CGAL::Search_traits_2<KERNEL>;
using SEARCH = CGAL::Orthogonal_incremental_neighbor_search<TRAITS>;
using TREE = SEARCH::Tree;

// The fixed seed makes every call return the same hits for the same count, so the three benchmarks
// order identical points and their times can be compared.
std::vector<lPOINT> random_hits(int count) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> coord(0, 300000000);
    std::vector<lPOINT> hits(static_cast<size_t>(count));
    for (lPOINT& p : hits)
        p = lPOINT(coord(rng), coord(rng));
    return hits;
}

// Stores the hits as pads of one region and returns a list of that region's items. The database is
// cleared first, so the region holds nothing but these hits. The list refers to items in the
// database, which is why the callers clear it only after their last pass.
DBP_LIST build_list(const std::vector<lPOINT>& hits) {
    clear_database(true, true);
    // The region comes before the pads, since add_pad_item is given only a position and no place
    // to put it.
    REGION* r = EL_PLACE{0, 1, 1}.add_region(KIND_PAD, 10);
    ELEMENT_TABLES[0].raise_highest(1);
    for (const lPOINT& p : hits)
        add_pad_item(p);
    DBP_LIST list;
    list.add_region_items(r);
    return list;
}

void BM_order_nearest_neighbour(benchmark::State& state) {
    const std::vector<lPOINT> hits = random_hits(static_cast<int>(state.range(0)));
    const DBP_LIST original = build_list(hits);
    for (auto _ : state) {
        state.PauseTiming();
        // The ordering rearranges the list in place, so each pass starts from an untimed copy.
        // Without it, the second pass would be given hits that are already in order.
        DBP_LIST list = original;
        state.ResumeTiming();
        order_nearest_neighbour(list, 0);
        benchmark::DoNotOptimize(list.items.front());
    }
    clear_database(true, true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_order_nearest_neighbour)->Arg(100000)->Unit(benchmark::kMillisecond);

// Builds the comparison chain: starting from the origin, it repeatedly moves to the nearest hit
// not yet taken. Converting the points, building the tree and filling the lookup table all happen
// inside the timed loop.
void BM_cgal_kd_tree_chain(benchmark::State& state) {
    const std::vector<lPOINT> hits = random_hits(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<POINT_2> points;
        points.reserve(hits.size());
        for (const lPOINT& p : hits)
            points.emplace_back(p.x, p.y);
        TREE tree(points.begin(), points.end());
        // Taken points are skipped by coordinates; equal points are few in random data.
        std::vector<bool> taken(points.size(), false);
        POINT_2 current(0, 0);
        size_t done = 0;
        std::vector<POINT_2> chain;
        chain.reserve(points.size());
        // Finds the indices of the hits at a position. The key holds x in the upper 32 bits and y
        // in the lower 32, so (3, 5) becomes 12884901893. Hits at equal positions share one entry,
        // hence a list of indices.
        std::unordered_map<long long, std::vector<size_t>> at;
        for (size_t i = 0; i < points.size(); ++i)
            at[(static_cast<long long>(hits[i].x) << 32) ^ static_cast<uint32_t>(hits[i].y)]
                .push_back(i);
        while (done < points.size()) {
            // The search yields points by increasing distance from current, so the first one with
            // an untaken hit is the nearest. Taken points stay in the tree and are passed over
            // again in every later search.
            SEARCH search(tree, current);
            for (auto it = search.begin(); it != search.end(); ++it) {
                const POINT_2& q = it->first;
                // A double holds every 32-bit integer exactly, so casting back gives the same key
                // that was built from the integer coordinates.
                auto& v = at[(static_cast<long long>(q.x()) << 32) ^
                             static_cast<uint32_t>(int32_t(q.y()))];
                // One index is taken per visit. If hits 4 and 9 share a position, the first visit
                // takes 4; the next search starts at that position, meets it again at distance
                // zero and takes 9.
                bool found = false;
                for (size_t i : v)
                    if (!taken[i]) {
                        taken[i] = true;
                        found = true;
                        break;
                    }
                if (found) {
                    chain.push_back(q);
                    current = q;
                    ++done;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(chain.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_cgal_kd_tree_chain)->Arg(100000)->Unit(benchmark::kMillisecond);

// Uses the same hits and the same untimed list copy as the nearest-neighbour benchmark, so the two
// timed sections differ only in the ordering they call.
void BM_order_serpentine(benchmark::State& state) {
    const std::vector<lPOINT> hits = random_hits(static_cast<int>(state.range(0)));
    const DBP_LIST original = build_list(hits);
    for (auto _ : state) {
        state.PauseTiming();
        DBP_LIST list = original;
        state.ResumeTiming();
        order_serpentine(list, 1);
        benchmark::DoNotOptimize(list.items.front());
    }
    clear_database(true, true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_order_serpentine)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
