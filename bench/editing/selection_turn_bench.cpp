// Rotating and mirroring the whole selected hellboard front layer against moving the same
// selection: each turn takes at most five times the move. Undo is off, as for a job larger than
// the undo limit; every pass turns (or moves) back, so the layer stays where it was.
#include "database/ELEMENT_TABLE.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/selection_edits.h"
#include "editing/selection_rotation.h"
#include "geometry/transform.h"
#include "gerber_nc_import/import_dispatch.h"

#include "bench/support/headless_session.h"
#include "bench/support/hellboard_path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void load_front_selected() {
    start_headless_session();
    set_undo_memory_limit(0);
    clear_database(true, false);
    if (!import_gerber_file(CString(hellboard_front_path().c_str()), 1))
        std::abort();
    select_all(true);
}

void BM_MoveFrontLayer(benchmark::State& state) {
    load_front_selected();
    int sign = 1;
    for (auto _ : state) {
        transform_offset = lPOINT(sign * 12345, sign * -6789);
        benchmark::DoNotOptimize(move_or_copy_selection(k_move_by_offset, 0));
        sign = -sign;
    }
    clear_database(true, false);
}

void BM_RotateFrontLayer90(benchmark::State& state) {
    load_front_selected();
    double angle = 90;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rotate_or_mirror_selection(0, 0, false, angle, false, ""));
        angle = angle == 90 ? 270 : 90;
    }
    clear_database(true, false);
}

void BM_MirrorFrontLayerX(benchmark::State& state) {
    load_front_selected();
    for (auto _ : state)
        benchmark::DoNotOptimize(rotate_or_mirror_selection(0, 0, true, 0, true, ""));
    clear_database(true, false);
}

BENCHMARK(BM_MoveFrontLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateFrontLayer90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorFrontLayerX)->Unit(benchmark::kMillisecond);

} // namespace
