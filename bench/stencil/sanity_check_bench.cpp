// The stencil sanity check of mixtape's paste layer against a copy of itself with one opening
// moved (one marker), on the board as it is and on a 10 x 10 panel of it: the panel has 100
// times the shapes and must take at most 120 times one board's time. The counter "markers" is
// the number of problems found (1 and 100).

#include "bench/support/empty_import_job.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/layer_operations.h"
#include "foundation/units.h"
#include "geometry/transform.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/DBP_outlines.h"
#include "polyops/set_operations.h"
#include "stencil/sanity_check.h"
#include "tests/support/stencil_pad_moves.h"
#include "view/markers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const std::string k_paste = QUILLON_TESTDATA_DIR "/tracespace/boards/8bit-mixtape/mixtape.gtp";

void translate_layer(int layer, lPOINT by) {
    const lPOINT saved = transform_offset;
    transform_offset = by;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf()) {
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    DBP{r, i}.translate_by_offset();
                r->recompute_extent();
            }
    transform_offset = saved;
}

// The paste file n x n times on a layer, the tiles one board extent (plus 100 mil) apart.
void import_panel(int layer, int n) {
    if (!import_gerber_file(k_paste.c_str(), layer))
        std::abort();
    const lRECT one = ELEMENT_TABLES[0].layers[layer].extent(true, false, true);
    const int32_t dx = one.xmax - one.xmin + int32_t(100 * g_db_units_per_mil);
    const int32_t dy = one.ymax - one.ymin + int32_t(100 * g_db_units_per_mil);
    const auto pos = [&](int t) { return lPOINT((t % n) * dx, (t / n) * dy); };
    // Each import lands at the origin; the layer then moves by the step that leaves every tile
    // at its place when the last import is in.
    for (int t = 0; t < n * n; ++t) {
        if (t > 0 && !import_gerber_file(k_paste.c_str(), layer))
            std::abort();
        const lPOINT next = t + 1 < n * n ? pos(t + 1) : lPOINT(0, 0);
        translate_layer(layer, lPOINT(pos(t).x - next.x, pos(t).y - next.y));
    }
    // One panel file would be one run of paint: the tiles' paint groups go into the first
    // paint sublayer.
    SUBLAYER* first = nullptr;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        if (s->number & 1) {
            if (!first)
                first = s;
            else
                move_region_list(first, s, false);
        }
    remove_empty_sublayers_all();
}

void load(int n) {
    static int loaded = 0;
    if (loaded == n)
        return;
    empty_import_job();
    install_boolean_engine();
    import_panel(1, n);
    import_panel(2, n);
    // One moved opening: one problem, so that no timestamp question comes.
    move_pad_right_by_share(nearest_pad_to_middle(2), 0.3);
    loaded = n;
}

void run_check(benchmark::State& state, int n) {
    load(n);
    int found = 0;
    for (auto _ : state)
        found = check_stencil_against_pads(25);
    state.counters["markers"] = found;
    g_marker_list.clear();
}

void BM_SanityCheckOneBoard(benchmark::State& state) {
    run_check(state, 1);
}
BENCHMARK(BM_SanityCheckOneBoard)->Unit(benchmark::kMillisecond);

void BM_SanityCheckTenByTen(benchmark::State& state) {
    run_check(state, 10);
}
BENCHMARK(BM_SanityCheckTenByTen)->Unit(benchmark::kMillisecond);

} // namespace
