// The contour netlist extraction of the largest board of the shared test data, gerbv's hellboard:
// front (CPU), the two inner groups and back (CPL) copper with the plated drill, every board
// layer merged into areas, each element given its area's net and the board layers joined through
// the holes. Counters: the nets and the holes that joined copper.

#include "analyses/drc/board_layer_netlist.h"
#include "analyses/engines/contour_netlist.h"
#include "bench/support/empty_import_job.h"
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "polyops/set_operations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void load_hellboard() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    empty_import_job();
    install_boolean_engine();
    const std::string dir = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/";
    const struct {
        const char* file;
        int type;
    } layers[] = {{"hellboard.front.gbr", k_lt_cpu},
                  {"hellboard.group1.gbr", k_lt_gd1},
                  {"hellboard.group2.gbr", k_lt_gd1 + 1},
                  {"hellboard.back.gbr", k_lt_cpl}};
    for (int i = 0; i < 4; ++i) {
        if (!import_gerber_file((dir + layers[i].file).c_str(), i + 1))
            std::abort();
        layer_desc(i + 1).type = uint8_t(layers[i].type);
        layer_desc(i + 1).bnum = uint8_t(i + 1);
        layer_desc(i + 1).state |= LAYER_VISIBLE;
    }
    if (!import_nc_file((dir + "hellboard.plated-drill.cnc").c_str(), 5))
        std::abort();
    layer_desc(5).type = k_lt_dri;
    layer_desc(5).bnum = 0;
    layer_desc(5).state |= LAYER_VISIBLE;
}

void BM_ContourNetlistHellboard(benchmark::State& state) {
    load_hellboard();
    for (auto _ : state) {
        CEX_APP_PARAMS params;
        make_cex_params(params, nullptr, false, false);
        mark_used_dcodes();
        CNL_PARAMS options;
        if (cnl_init(&params, &options) != 0)
            std::abort();
        BOARD_LAYER_ARRAY array;
        if (!extract_board_layer_nets(array, &params, &options))
            std::abort();
        cnl_extract_nets(nullptr, nullptr);
    }
    state.counters["nets"] = double(cnl_last_summary().nets);
    state.counters["holes"] = double(cnl_last_summary().holes);
}
BENCHMARK(BM_ContourNetlistHellboard)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
