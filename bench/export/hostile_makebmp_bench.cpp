// The unattended Gerber-to-bitmap run at 300 dots per inch on files made to cost as much as the
// reader's limits allow (docs/reader_limits.md). Target for each: under 30 s and 2 GiB on one
// core, whether the file is drawn or ends at a limit. Each run is a child process, so that it
// reports its own peak memory (counter peak_kb) next to the time.

#include "export/BatchBitmap.h"

#include "batch_job.h"
#include "child_run.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string hostile_scratch(const std::string& name) {
    return scratch("hostile_" + name);
}

const std::string k_head = "%FSLAX24Y24*%%MOIN*%%ADD11C,0.01*%\n";

std::string polygons_macro() {
    std::string s = "%AMP100*";
    for (int k = 0; k < 100; ++k)
        s += "5,1,10000,0,0,0.1,0*";
    return s + "%\n";
}

// The cases: a step and repeat at the copy limit, flashes of a million-vertex aperture up to
// the drawing limit, and a call tree ended by the visit limit.
std::string hostile_file(int which) {
    std::string s = k_head;
    switch (which) {
    case 0:
        return s + "%SRX10000Y10000I0.0001J0.0001*%D11*X0Y0D03*%SR*%M02*\n";
    case 1: {
        s += polygons_macro() + "%ADD12P100*%\nD12*\n";
        for (int k = 0; k < 499; ++k)
            s += "X" + std::to_string(k * 100) + "Y0D03*\n";
        return s + "M02*\n";
    }
    default: {
        s += "%AML8*$1=1*%\n";
        for (int k = 7; k >= 0; --k) {
            s += "%AML" + std::to_string(k) + "*";
            for (int i = 0; i < 10; ++i)
                s += "122,L" + std::to_string(k + 1) + ",0,0*";
            s += "%\n";
        }
        return s + "%ADD10L0*%\nD10*X0Y0D03*M02*\n";
    }
    }
}

void BM_MakeBmpHostileFile(benchmark::State& state) {
    const int which = int(state.range(0));
    const std::string gerber = hostile_scratch("in.gbr");
    std::ofstream(gerber, std::ios::binary) << hostile_file(which);
    const std::string params = hostile_scratch("run.prm");
    std::ofstream(params) << "Gerber=" << gerber << "\noutput=" << hostile_scratch("out.bmp")
                          << "\ndpi=300\n";
    long peak_kb = 0;
    bool drawn = false;
    for (auto _ : state) {
        drawn = run_child(
            [&] {
                prepare_batch_job();
                return run_bmp_parameter_file(params.c_str());
            },
            peak_kb);
    }
    state.counters["peak_kb"] = double(peak_kb);
    state.counters["drawn"] = drawn ? 1 : 0;
    std::filesystem::remove(gerber);
    std::filesystem::remove(params);
    std::filesystem::remove(hostile_scratch("out.bmp"));
}
BENCHMARK(BM_MakeBmpHostileFile)
    ->ArgName("file")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
