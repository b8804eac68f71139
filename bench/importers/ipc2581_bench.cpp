// One synthetic design, 20,000 pads and 20,000 traces on one copper layer with two D codes,
// imported as IPC-2581 (read from memory) and as the same design's RS-274X file (read through
// the Gerber import). The IPC-2581 import should take at most twice the Gerber import's time:
// compare the two benchmarks' times.

#include "bench/support/empty_import_job.h"
#include "components/PackageStore.h"
#include "foundation/IUserMessages.h"
#include "gerber_nc_import/import_dispatch.h"
#include "importers/ipc2581/IPC2581_READER.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Builds one grid design as text in two formats and times the import of each. The XML text and the
// Gerber file are each made on first use and kept for the whole run, and both benchmarks fetch
// theirs before the timed loop, so generating them is not measured. Each iteration empties the job
// with the clock paused, then imports into layer 1. Both generators loop over the same grid with
// the same sizes, so a change to one must be matched in the other or the times stop being
// comparable.
constexpr int k_side = 141; // 141 x 141 places, about 20,000

class QuietMessages : public KRV::IUserMessages {
public:
    void Warning(bool, const char*, const char*, ...) override {}
    // Throws rather than returns, so the code that reported the error does not carry on past this
    // call.
    void Error(const char*, ...) override { throw std::domain_error("domain_error"); }
    void Progress(const char*, ...) override {}
    IProgressDialog* ProgressWindow() override { return nullptr; }
};

const std::string& ipc_text() {
    static const std::string text = [] {
        std::ostringstream s;
        // Sizes are in millimetres: C1 is the 0.6 pad (D10 in the Gerber text) and L1 the 0.2
        // round trace (D11).
        s << "<?xml version=\"1.0\"?><IPC-2581 revision=\"B\"><Content><DictionaryStandard>"
             "<EntryStandard id=\"C1\"><Circle diameter=\"0.6\"/></EntryStandard>"
             "</DictionaryStandard><DictionaryLineDesc><EntryLineDesc id=\"L1\"><LineDesc "
             "lineEnd=\"ROUND\" lineWidth=\"0.2\"/></EntryLineDesc></DictionaryLineDesc>"
             "</Content><Ecad><CadHeader units=\"MILLIMETER\"/><CadData><LayerDesc><Layer "
             "name=\"TOP\" layerFunction=\"SIGNAL\" side=\"TOP\"/></LayerDesc><StepList><Step "
             "name=\"board\"><LayerFeature layerRef=\"TOP\"><Set><Features>";
        // Traces run 0.5 mm along x from each place on a 1 mm grid. The one from x = 3 ends at 3.6
        // with its round cap, short of the next pad's edge at 3.7.
        for (int i = 0; i < k_side; ++i)
            for (int j = 0; j < k_side; ++j)
                s << "<Line startX=\"" << i << "\" startY=\"" << j << "\" endX=\"" << i + 0.5
                  << "\" endY=\"" << j << "\"><LineDescRef id=\"L1\"/></Line>";
        s << "</Features>";
        for (int i = 0; i < k_side; ++i)
            for (int j = 0; j < k_side; ++j)
                s << "<Pad><Location x=\"" << i << "\" y=\"" << j
                  << "\"/><StandardPrimitiveRef id=\"C1\"/></Pad>";
        s << "</Set></LayerFeature></Step></StepList></CadData></Ecad></IPC-2581>";
        return s.str();
    }();
    return text;
}

const std::string& gerber_path() {
    static const std::string path = [] {
        // A folder of its own (the import may leave its report beside the file), removed at exit.
        static const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("quillon-bench-ipc2581-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        // Registered after the static folder is constructed, so at exit it runs before that path
        // is destroyed.
        std::atexit([] {
            std::error_code ec;
            // The error_code overload reports a failed removal without throwing a
            // filesystem_error, which would terminate the program if it left an exit handler.
            std::filesystem::remove_all(folder, ec);
        });
        const std::string p = (folder / "design.gbr").string();
        std::ofstream out(p, std::ios::binary);
        // The 4.6 format in millimetres makes 1000000 one millimetre, so i = 3 gives X3000000 and
        // a trace end at X3500000. The largest value, 140500000, still fits an int.
        out << "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.6*%\n%ADD11C,0.2*%\nD11*\n";
        for (int i = 0; i < k_side; ++i)
            for (int j = 0; j < k_side; ++j)
                out << "X" << i * 1000000 << "Y" << j * 1000000 << "D02*\nX" << i * 1000000 + 500000
                    << "Y" << j * 1000000 << "D01*\n";
        out << "D10*\n";
        for (int i = 0; i < k_side; ++i)
            for (int j = 0; j < k_side; ++j)
                out << "X" << i * 1000000 << "Y" << j * 1000000 << "D03*\n";
        out << "M02*\n";
        // The stream closes as the lambda returns, so the file is complete before a caller gets
        // its path.
        return p;
    }();
    return path;
}

void BM_ipc2581_import(benchmark::State& state) {
    const std::string& text = ipc_text();
    for (auto _ : state) {
        state.PauseTiming();
        empty_import_job();
        KRV::g_packages.clear();
        state.ResumeTiming();
        QuietMessages messages;
        IPC2581_READER reader;
        reader.read_buffer(text.data(), text.size(), "bench.xml", 1, &messages);
    }
    // Traces plus pads: 2 x 141 x 141 = 39,762.
    state.counters["elements"] = 2.0 * k_side * k_side;
}
BENCHMARK(BM_ipc2581_import)->Unit(benchmark::kMillisecond);

void BM_same_design_as_gerber(benchmark::State& state) {
    const std::string& path = gerber_path();
    for (auto _ : state) {
        state.PauseTiming();
        empty_import_job();
        state.ResumeTiming();
        import_gerber_file(path.c_str(), 1);
    }
    state.counters["elements"] = 2.0 * k_side * k_side;
}
BENCHMARK(BM_same_design_as_gerber)->Unit(benchmark::kMillisecond);

} // namespace
