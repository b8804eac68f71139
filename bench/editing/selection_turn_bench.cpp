// Rotating and mirroring the whole selected hellboard front layer against moving the same
// selection: each turn takes at most five times the move. Undo is off, as for a job larger than
// the undo limit; every pass turns (or moves) back, so the layer stays where it was.
#include "database/ELEMENT_TABLE.h"
#include "database/aperture_services.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/selection_edits.h"
#include "editing/selection_rotation.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "geometry/transform.h"
#include "platform/HeadlessMessageSink.h"
#include "view/selection_state.h"

#include "bench/support/hellboard_path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void load_front_selected() {
    static HeadlessMessageSink sink(nullptr);
    set_message_sink(&sink);
    g_verbosity = 0;
    RESOLUTION = 1000;
    install_aperture_db_services();
    install_selection_services();
    init_gerber_options(g_import_options, true);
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
