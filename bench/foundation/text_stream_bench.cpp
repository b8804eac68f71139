// Throughput of the text stream: writing Gerber-like lines (plain and translated) and reading
// them back block by block, as the Gerber and NC readers do.

#include "foundation/TEXT_BLOCK_READER.h"
#include "foundation/TEXT_STREAM.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The path is built once per process, so the write and read benchmarks share one file. The process
// id keeps simultaneous runs apart.
std::string scratch_file() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("quillon-bench-" + std::to_string(getpid())))
            .string();
    return path;
}

void write_lines(int code, int lines) {
    open_text_stream(scratch_file().c_str(), "wb", code, false);
    // For i = 0 the text is X000000Y200000D01*, 18 characters; the byte counts below take 20 per
    // line.
    for (int i = 0; i < lines; ++i)
        text_stream_printf_line("X%06dY%06dD01*", i, lines - i);
    close_text_stream();
}

void BM_WriteLines(benchmark::State& state) {
    const int code = int(state.range(0));
    const int lines = 200000;
    for (auto _ : state)
        write_lines(code, lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * lines * 20);
}
BENCHMARK(BM_WriteLines)->Arg(k_text_ascii)->Arg(k_text_ebcdic)->Arg(k_text_eia);

void BM_ReadBlocks(benchmark::State& state) {
    const int code = int(state.range(0));
    const int lines = 200000;
    // Written before the timed loop, so only reading is measured, and in the same code the loop
    // then opens it with.
    write_lines(code, lines);
    for (auto _ : state) {
        open_text_stream(scratch_file().c_str(), "rb", code, false);
        TEXT_BLOCK_READER& r = g_block_reader;
        // The reader is a global that outlives each pass, so every pass resets it and fetches one
        // character before the first read_block(). The loop fetches the next one after each
        // end_block() in the same way.
        r.reset();
        r.next_char();
        int blocks = 0;
        while (r.read_block(true) != -1) {
            r.end_block();
            r.next_char();
            ++blocks;
        }
        close_text_stream();
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * lines * 20);
    std::remove(scratch_file().c_str());
}
BENCHMARK(BM_ReadBlocks)->Arg(k_text_ascii)->Arg(k_text_ebcdic);

} // namespace
