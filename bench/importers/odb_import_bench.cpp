// The ODB++ import of a generated job: the hand-made test job's layers scaled up to a board of
// n by n pads (top and bottom copper with a trace between neighbours, a drill hole per pad, a
// netlist point per pad), repeated twice by a panel step. Measured: the converter alone, and
// the whole import (converter, neutral directory load and net mapping) into an emptied job.

#include "bench/support/empty_import_job.h"
#include "components/PackageStore.h"
#include "database/TOOL_TABLE.h"
#include "database/net_names.h"
#include "foundation/CFolderUtils.h"
#include "importers/odb/odb_archive.h"
#include "importers/odb/odb_converter.h"
#include "importers/odb/odb_import.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A job of n * n pads per copper layer; returns its folder.
fs::path make_job(int n) {
    const fs::path job = fs::path(CFolderUtils::MakeUniqueFolder("odbbench").GetString());
    write(job / "matrix/matrix",
          "STEP {\nCOL=1\nNAME=pcb\n}\nSTEP {\nCOL=2\nNAME=panel\n}\n"
          "LAYER {\nROW=1\nCONTEXT=BOARD\nTYPE=SIGNAL\nNAME=top\nPOLARITY=POSITIVE\n}\n"
          "LAYER {\nROW=2\nCONTEXT=BOARD\nTYPE=SIGNAL\nNAME=bottom\nPOLARITY=POSITIVE\n}\n"
          "LAYER {\nROW=3\nCONTEXT=BOARD\nTYPE=DRILL\nNAME=drill\nPOLARITY=POSITIVE\n}\n");
    write(job / "steps/pcb/stephdr", "UNITS=INCH\n");
    write(job / "steps/panel/stephdr",
          "UNITS=INCH\nSTEP-REPEAT {\nNAME=pcb\nX=0.5\nY=0.5\nDX=" + std::to_string(n * 0.05 + 1) +
              "\nDY=0\nNX=2\nNY=1\nANGLE=0\nMIRROR=NO\n}\n");
    std::ostringstream copper, drill, net;
    copper << "UNITS=INCH\n$0 r8\n$1 rect40x30\n";
    drill << "UNITS=INCH\n$0 r12\n";
    net << "H optimize n staggered n\n";
    for (int k = 0; k < n * n / 50 + 1; ++k)
        net << "$" << k << " N" << k << "\n";
    char buf[160];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = i * 0.05, y = j * 0.05;
            std::snprintf(buf, sizeof buf, "P %.4f %.4f 1 P 0 0\n", x, y);
            copper << buf;
            std::snprintf(buf, sizeof buf, "P %.4f %.4f 0 P 0 0\n", x, y);
            drill << buf;
            if (j + 1 < n) {
                std::snprintf(buf, sizeof buf, "L %.4f %.4f %.4f %.4f 0 P 0\n", x, y, x, y + 0.05);
                copper << buf;
            }
            std::snprintf(buf, sizeof buf, "%d 0.006 %.4f %.4f B e e\n", (i * n + j) / 50, x, y);
            net << buf;
        }
    write(job / "steps/pcb/layers/top/features", copper.str());
    write(job / "steps/pcb/layers/bottom/features", copper.str());
    write(job / "steps/pcb/layers/drill/features", drill.str());
    write(job / "steps/pcb/layers/drill/tools",
          "UNITS=INCH\nTOOLS {\nNUM=1\nTYPE=PLATED\nFINISH_SIZE=12\nDRILL_SIZE=12\n}\n");
    write(job / "steps/pcb/netlists/cadnet/netlist", net.str());
    return job;
}

void BM_odb_convert(benchmark::State& state) {
    const fs::path job = make_job(int(state.range(0)));
    for (auto _ : state) {
        const fs::path work = fs::path(CFolderUtils::MakeUniqueFolder("odbbenchwork").GetString());
        Elstow::ImportODB(job, work / "Neutral", work / "Temp", nullptr, {}, false);
        remove_work_folder(work);
    }
    remove_work_folder(job);
    state.counters["pads"] = double(state.range(0) * state.range(0) * 3);
}
BENCHMARK(BM_odb_convert)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_odb_import(benchmark::State& state) {
    const fs::path job = make_job(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        empty_import_job();
        g_tool_table.reset();
        KRV::g_packages.clear();
        state.ResumeTiming();
        if (!import_odb(CString(job.string().c_str()), 1, false))
            state.SkipWithError("the import failed");
    }
    remove_work_folder(job);
    state.counters["pads"] = double(state.range(0) * state.range(0) * 3);
}
BENCHMARK(BM_odb_import)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
