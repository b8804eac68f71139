// The copper-area layer compare of hellboard's front copper against a copy imported 2 mil to the
// right, against Clipper's exclusive or of the same chorded outlines (union of each layer, then
// the exclusive or): the compare (both layers' areas, both differences, an inscribed circle per
// piece) must take at most 1.5 times Clipper's. The counter "markers" is the number of
// differences found (the budget is large enough for all).
//
// Last measured (RelWithDebInfo, one iteration, CPU time, a machine loaded 30 to 75 on 8
// cores, the runs taken by turns): 6.7-8.8 s against Clipper's 5.7-6.2 s, 1.14-1.41x a run over
// five runs (target 1.5x: met on every run), the same 4,322 pieces marked; the engine before
// its work arrays were kept between runs took 8.3-10.3 s in the same sessions (1.37-1.73x).
// What made it so: both differences come from one run of the Boolean engine (they share its
// crossings and winding counts); the markers are placed by a bounded pole-of-inaccessibility
// search (polyops/shape_match.cpp), which settles every piece here without a Voronoi diagram;
// the engine's ray tests stop at the first piece of their band that ends before the ray starts
// (each band kept farthest first), its hot-point snapping looks only through the grid cells
// along each piece, and its largest work arrays are kept between runs (uniting a layer makes
// many runs, and memory fresh from the system costs a page fault per page on first touch: a
// profile showed a sixth of the compare in writing fresh pieces and spans). Profile now: about
// two fifths in uniting each layer's elements, a quarter in outlining them (Clipper's side
// does that too), a sixth in the two differences, a tenth in the markers; in the engine the
// bent pieces' crossing search, the ray tests and the hot-point snapping lead. Before: 12.3-14.7
// s against 4.7-5.2 s (2.5-2.8x); earlier still 19.0-19.5 s against 5.9-6.2 s (about 3.2x).

#include "analyses/layercompare/layer_compare.h"
#include "bench/support/empty_import_job.h"
#include "bench/support/hellboard_path.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "foundation/units.h"
#include "geometry/transform.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/set_operations.h"
#include "polysets/GRP_QT.h"
#include "support/clipper_paths.h"
#include "view/element_outline_sets.h"
#include "view/markers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

void load_board() {
    static bool loaded = false;
    if (loaded)
        return;
    empty_import_job();
    install_boolean_engine();
    const std::string path = hellboard_front_path();
    if (!import_gerber_file(path.c_str(), 1))
        std::abort();
    if (!import_gerber_file(path.c_str(), 2))
        std::abort();
    // The copy moves 2 mil to the right.
    const lPOINT saved = transform_offset;
    transform_offset = lPOINT(int32_t(std::lround(2 * g_db_units_per_mil)), 0);
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf())
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    DBP{r, i}.translate_by_offset();
    transform_offset = saved;
    loaded = true;
}

ClipperLib::Paths united_paths(int layer) {
    GRP_QT set;
    build_layer_set(set, layer, 3, nullptr, -1);
    ClipperLib::Paths united;
    ClipperLib::SimplifyPolygons(clipper_paths(set.groups.head), united, ClipperLib::pftNonZero);
    return united;
}

void BM_CopperCompare(benchmark::State& state) {
    load_board();
    const int32_t tolerance = int32_t(std::lround(0.5 * g_db_units_per_mil));
    int found = 0;
    for (auto _ : state)
        found = compare_layer_lists({1}, {2}, k_compare_copper, 0x7FFFFFFF, tolerance);
    state.counters["markers"] = found;
    g_marker_list.clear();
}
BENCHMARK(BM_CopperCompare)->Unit(benchmark::kMillisecond);

void BM_ClipperXor(benchmark::State& state) {
    load_board();
    size_t pieces = 0;
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPaths(united_paths(1), ClipperLib::ptSubject, true);
        c.AddPaths(united_paths(2), ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctXor, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        pieces = out.size();
    }
    state.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_ClipperXor)->Unit(benchmark::kMillisecond);

} // namespace
