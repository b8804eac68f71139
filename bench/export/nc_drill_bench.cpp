// The drill layer of the largest board of the shared test data as a 10 x 10 step and repeat,
// written expanded by our NC drill writer, beside gerbv re-exporting the same holes as a drill
// file (`gerbv -x drill` of our expanded Excellon output, one run). The board is read and the
// block built once before the timing.

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "export/COORD_WRITER.h"
#include "export/nc_drill_writer.h"
#include "export/output_files.h"
#include "foundation/TEXT_STREAM.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"
#include "gerber_nc_import/nc_import.h"

#include "batch_job.h"
#include "child_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string k_drill =
    std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.plated-drill.cnc";

// Reads the drill file into layer 1 and puts its groups into one 10 x 10 block; false when the
// file cannot be read.
bool prepare_panel() {
    prepare_batch_job();
    g_nc_import_options = NC_IMPORT_OPTIONS{};
    g_nc_drill_settings = NC_DRILL_SETTINGS{};
    if (!import_nc_file(k_drill.c_str(), 1))
        return false;
    SUBLAYER* sub = ELEMENT_TABLES[0].layers[1].head;
    if (!sub || !sub->first)
        return false;
    lRECT box;
    for (const REGION* r = sub->first; r; r = r->next)
        box.include(r->box);
    REGION* list = sub->first;
    sub->first = nullptr;
    SR_BLOCK* block =
        create_sr_block(sub, 10, 10, int(box.width()) + 100000, int(box.height()) + 100000, 0);
    block->first = list;
    for (REGION* r = list; r; r = r->next)
        r->holder = block;
    return true;
}

// The expanded Excellon program of the panel at `path`.
bool write_panel(const std::string& path) {
    NC_EXPORT_OPTIONS o;
    o.format.nc_flags = 0x41;     // tool table, INCH line, no pattern codes
    o.format.format_flags = 0x03; // leading zeros omitted: the form gerbv reads as it is
    o.omit_mn = 1;
    o.format.integer_digits = 3;
    set_overwrite_approved(true);
    if (!open_output_file(path.c_str(), 0))
        return false;
    const bool ok = write_nc_file(o, {1}, lPOINT(0, 0));
    if (!ok)
        discard_text_stream();
    return close_output_file(path.c_str()) && ok;
}

void BM_NcDrillPanelExpanded(benchmark::State& state) {
    if (!prepare_panel()) {
        state.SkipWithError("the largest board's drill file is missing or unreadable");
        return;
    }
    const std::string out = scratch("quillon_nc_panel.drl");
    for (auto _ : state)
        if (!write_panel(out)) {
            state.SkipWithError("the NC export failed");
            return;
        }
    state.counters["bytes"] = double(fs::file_size(out));
    fs::remove(out);
}
BENCHMARK(BM_NcDrillPanelExpanded)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GerbvDrillPanel(benchmark::State& state) {
    const std::string in = scratch("quillon_nc_panel_in.drl");
    if (!prepare_panel() || !write_panel(in)) {
        state.SkipWithError("the panel could not be written");
        return;
    }
    const std::string out = scratch("quillon_gerbv_panel.drl");
    for (auto _ : state) {
        ChildUsage usage;
        if (!run_program({"gerbv", "-x", "drill", "-o", out, in}, usage)) {
            state.SkipWithError("gerbv failed or is not installed");
            return;
        }
    }
    fs::remove(in);
    fs::remove(out);
}
BENCHMARK(BM_GerbvDrillPanel)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
