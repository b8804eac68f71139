// The drill-to-pad alignment of the ekf2 job's drill layer (moved by 13, -7 mil) onto its top
// copper: the anchored search against a brute-force trial of every drill-pad pair offset on the
// same layers, each checked with the same pad grid. The counter `search_vs_brute_force` is the
// ratio of the two times; it should stay at or below 1/20 (0.05).
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_lengths.h"
#include "database/layer_names.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_entry_points.h"
#include "layers_dcodes/layer_alignment.h"
#include "platform/HeadlessMessageSink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

namespace {

struct LAYERS {
    std::vector<lPOINT> drills;
    std::vector<lPOINT> pads;
    int mil = 0;
};

const LAYERS& ekf2_layers() {
    static const LAYERS layers = [] {
        static HeadlessMessageSink sink(nullptr);
        set_message_sink(&sink);
        g_verbosity = 0;
        const std::string folder = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/ekf2";
        if (!std::filesystem::is_directory(folder)) {
            std::fprintf(stderr, "missing test folder %s\n", folder.c_str());
            std::abort();
        }
        clear_database(true, false);
        import_directory(folder.c_str());
        LAYERS out;
        int drill = 0, copper = 0;
        for (int l = 1; l <= 255; ++l) {
            const CString name = layer_name(l);
            if (name.Find("drill0") >= 0)
                drill = l;
            if (name.Find("l0.grb") >= 0)
                copper = l;
        }
        out.drills = plated_drill_positions(drill);
        out.pads = paint_flash_positions(copper);
        out.mil = to_db_units(1.0);
        if (out.drills.empty() || out.pads.empty()) {
            std::fprintf(stderr, "ekf2: no drill or pad positions (layers %d, %d)\n", drill,
                         copper);
            std::abort();
        }
        for (lPOINT& p : out.drills)
            p = lPOINT(p.x + 13 * out.mil, p.y - 7 * out.mil);
        return out;
    }();
    return layers;
}

// Every drill-pad pair offset is tried, each checked against the pads' grid until a drill
// misses; the first offset that every drill matches is the answer.
lPOINT brute_force(const std::vector<lPOINT>& drills, const std::vector<lPOINT>& pads,
                   int tolerance) {
    const ALIGN_POINT_GRID grid(pads, tolerance);
    lPOINT found(INT32_MAX, INT32_MAX);
    for (const lPOINT& p : drills)
        for (const lPOINT& q : pads) {
            const int64_t dx = int64_t(q.x) - p.x, dy = int64_t(q.y) - p.y;
            bool all = true;
            for (const lPOINT& r : drills)
                if (!grid.any_within(r.x + dx, r.y + dy, tolerance)) {
                    all = false;
                    break;
                }
            if (all && found.x == INT32_MAX)
                found = lPOINT(int32_t(dx), int32_t(dy));
        }
    return found;
}

template <class F> double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AutoAlignSearch(benchmark::State& state) {
    const LAYERS& l = ekf2_layers();
    CString message;
    double brute = 0;
    lPOINT brute_result;
    brute = seconds([&] { brute_result = brute_force(l.drills, l.pads, 2 * l.mil); });
    double search = 0;
    int runs = 0;
    for (auto _ : state) {
        lPOINT d;
        search += seconds([&] { d = align_point_sets(l.drills, l.pads, 2 * l.mil, &message); });
        ++runs;
        if (d.x != -13 * l.mil || d.y != 7 * l.mil)
            state.SkipWithError("the search did not find (-13, 7) mil");
        benchmark::DoNotOptimize(d);
    }
    // The brute force stops at the first pair offset within the tolerance, which need not be
    // the exact one.
    if (brute_result.x == INT32_MAX)
        state.SkipWithError("the brute force found no offset");
    state.counters["drills"] = double(l.drills.size());
    state.counters["pads"] = double(l.pads.size());
    state.counters["search_vs_brute_force"] = runs ? (search / runs) / brute : 0;
}
BENCHMARK(BM_AutoAlignSearch)->Unit(benchmark::kMillisecond);

} // namespace
