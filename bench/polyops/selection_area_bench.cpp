// The area and circumference of the selection on the largest copper layer of the shared test
// data (gerbv's hellboard front layer, every element selected) against shapely's unary_union of
// the same outlines (arcs chorded within 1 unit; python3-shapely, timed inside the script without
// its start-up, best of three). The goal is at most twice shapely's time: time_vs_shapely is our
// time over shapely's (2 or below meets it); area_vs_shapely checks that both measure the same.

#include "bench/support/empty_import_job.h"
#include "bench/support/hellboard_path.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/DBP_outlines.h"
#include "polyops/selection_area.h"
#include "polyops/set_operations.h"
#include "polysets/boolean_engine.h"
#include "tests/support/densified_ring.h"
#include "tests/support/foundation_units_scope.h"

#include <benchmark/benchmark.h>

#include "support/checkout_paths.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {


// Every element's outline of the selected layer 1, one polygon a line.
void write_outlines(const std::string& path) {
    std::ofstream out(path);
    out.precision(17);
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf())
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lPOLYGROUP_CHAIN chain = outline_polygons(DBP{r, i});
                    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
                        int rings = 0;
                        for (const lPOLY* p = g->polygons; p; p = p->next)
                            ++rings;
                        out << rings;
                        for (const lPOLY* p = g->polygons; p; p = p->next) {
                            const std::vector<dPOINT> pts = densified_ring(*p, 1.0);
                            out << " " << pts.size();
                            for (const dPOINT& q : pts)
                                out << " " << q.x << " " << q.y;
                        }
                        out << "\n";
                    }
                }
}

void BM_SelectionAreaOfHellboardFront(benchmark::State& state) {
    install_boolean_engine();
    UnitsScope units(1000, 0);
    empty_import_job();
    if (!import_gerber_file(hellboard_front_path().c_str(), 1)) {
        state.SkipWithError("the board did not import");
        return;
    }
    select_all(true);
    double ours = 0, area = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const AREA_AND_CIRCUMFERENCE m = selection_area_and_circumference();
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        area = m.area;
        ++runs;
        benchmark::DoNotOptimize(m);
    }
    char folder[] = "/tmp/quillon-bench-XXXXXX"; // mode 0700, ours alone
    if (!mkdtemp(folder)) {
        state.SkipWithError("no private temporary folder");
        return;
    }
    const std::string file = std::string(folder) + "/outlines.txt";
    write_outlines(file);
    const std::string command = std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR +
                                "/bench/polyops/shapely_union_time.py " + file;
    double shapely_s = 0, shapely_area = 0, shapely_length = 0;
    if (FILE* p = popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%lf %lf %lf", &shapely_s, &shapely_area, &shapely_length) != 3)
            shapely_s = 0;
        pclose(p);
    }
    std::remove(file.c_str());
    rmdir(folder);
    if (shapely_s <= 0) {
        state.SkipWithError("shapely did not answer (python3-shapely)");
        return;
    }
    state.counters["ours_s"] = ours / runs;
    state.counters["shapely_s"] = shapely_s;
    state.counters["time_vs_shapely"] = ours / runs / shapely_s;
    state.counters["area_vs_shapely"] = area / shapely_area;
    empty_import_job();
}
BENCHMARK(BM_SelectionAreaOfHellboardFront)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
