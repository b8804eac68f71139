// Duplicate Elements on the hellboard front layer loaded twice onto one layer: the exact search of
// pads, traces and arcs plus the outline comparison of polygons, as the menu row runs them
// (without the selection moves). With QUILLON_DUPLICATE_OUTLINES=<file> the elements' outlines
// are written there, one "x y x y ..." line each, for scripts/duplicate_strtree_timing.py, which
// times a shapely STRtree search for equal outlines over the same elements.
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/duplicate_search.h"
#include "database/selection_moves.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/element_outlines.h"
#include "view/element_comparison.h"

#include "bench/support/headless_session.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The front layer imported into layers 1 and 2, then layer 2's elements copied onto layer 1.
void load_doubled_front() {
    clear_database(true, false);
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";
    for (int layer = 1; layer <= 2; ++layer) {
        init_gerber_options(g_import_options, true);
        if (!import_gerber_file(CString(path.c_str()), layer))
            std::abort();
    }
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf())
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    DBP{r, i}.copy_to(0, 1);
}

void write_outlines(const char* file) {
    std::ofstream out(file);
    ELEMENT_OUTLINER outliner;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf())
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    lPOLYGROUP_CHAIN chain;
                    outliner.add_item(*r, i, lPOINT{0, 0}, chain);
                    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
                        const lPOLY* p = g->polygons;
                        for (int32_t k = 0; p && k < p->used; k += p->vertex_size(k)) {
                            const lPOINT v = p->vertex_point(k);
                            out << v.x << ' ' << v.y << ' ';
                        }
                        out << '\n';
                    }
                }
}

int duplicate_elements_of_layer_1() {
    int found = find_duplicate_elements([] { return ACT_KEEP; }, EDIT_WALK_DISPLAYED,
                                        [](const REGION& r) { return r.layer() == 1; });
    COMPARISON_CONTEXT context;
    context.flags = k_rel_duplicate | k_rel_same_polarity;
    context.kinds = (1u << KIND_POLYGON) | (1u << KIND_PATH);
    found += int(compare_layers(context, 1, 1).size());
    return found;
}

void BM_DuplicateElementsDoubledFrontLayer(benchmark::State& state) {
    start_headless_session();
    load_doubled_front();
    if (const char* file = std::getenv("QUILLON_DUPLICATE_OUTLINES"))
        write_outlines(file);
    int found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = duplicate_elements_of_layer_1());
    state.counters["elements"] = ELEMENT_TABLES[0].count_elements();
    state.counters["duplicates"] = found;
    clear_database(true, false);
}
BENCHMARK(BM_DuplicateElementsDoubledFrontLayer)->Unit(benchmark::kMillisecond);

} // namespace
