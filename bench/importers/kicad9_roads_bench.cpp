// The largest KiCad 9 demo board of the shared test data (StickHub) brought in by each road:
// its ODB++ archive, its IPC-2581 file, and its Gerber files with the drill program (the
// reference), each run into an emptied job. The ODB++ and IPC-2581 imports should take at most
// a few times the Gerber import's time: compare the three benchmarks' times.

#include "bench/support/empty_import_job.h"
#include "components/PackageStore.h"
#include "database/TOOL_TABLE.h"
#include "database/net_names.h"
#include "foundation/messages.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "importers/ipc2581/IPC2581_READER.h"
#include "importers/odb/odb_import.h"
#include "polyops/set_operations.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string k_board = std::string(QUILLON_TESTDATA_DIR) + "/kicad9/StickHub/";

void empty_job() {
    empty_import_job();
    install_boolean_engine();
    g_tool_table.reset();
    g_net_table.clear();
    register_special_nets();
    KRV::g_packages.clear();
}

void BM_KiCadBoardFromGerberFiles(benchmark::State& state) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(k_board + "gerber"))
        files.push_back(entry.path().string());
    for (auto _ : state) {
        state.PauseTiming();
        empty_job();
        state.ResumeTiming();
        int layer = 1;
        for (const std::string& f : files) {
            const bool drill = f.size() > 4 && f.compare(f.size() - 4, 4, ".drl") == 0;
            if (f.find(".gbrjob") != std::string::npos)
                continue;
            const bool ok =
                drill ? import_nc_file(f.c_str(), layer) : import_gerber_file(f.c_str(), layer);
            if (!ok)
                state.SkipWithError(("cannot import " + f).c_str());
            ++layer;
        }
    }
}
BENCHMARK(BM_KiCadBoardFromGerberFiles)->Unit(benchmark::kMillisecond);

void BM_KiCadBoardFromOdb(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        empty_job();
        state.ResumeTiming();
        if (!import_odb((k_board + "StickHub.zip").c_str(), 1, false))
            state.SkipWithError(("the ODB++ import failed: " + g_last_error_text.str()).c_str());
    }
}
BENCHMARK(BM_KiCadBoardFromOdb)->Unit(benchmark::kMillisecond);

void BM_KiCadBoardFromIpc2581(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        empty_job();
        state.ResumeTiming();
        if (!import_ipc2581((k_board + "StickHub.xml").c_str(), 1))
            state.SkipWithError(("the IPC-2581 import failed: " + g_last_error_text.str()).c_str());
    }
}
BENCHMARK(BM_KiCadBoardFromIpc2581)->Unit(benchmark::kMillisecond);

} // namespace
