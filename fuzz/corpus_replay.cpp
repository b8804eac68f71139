// Replays committed fuzz corpora in the ordinary build: each corpus target's
// LLVMFuzzerTestOneInput, compiled under a name of its own (corpus_replay.cmake), is called once
// with every file of its corpus folder, in name order. A crash or an abort names the file it
// was reading; a file that runs longer than its time limit is a hang and fails the run naming
// it. No coverage, no mutation, no sanitizers (scripts/replay_fuzz_corpus.sh replays the same
// corpora under them).
//
//   fuzz_corpus_replay TARGET FOLDER_OR_FILE... [--seconds N]
//
// Exit status: 0 every file ran, 1 a bad command line or an unreadable file; a crash ends the
// process by its signal, a hang with status 3.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#define QUILLON_REPLAY_TARGET(name) extern "C" int name##_replay_one(const uint8_t*, size_t);
#include "fuzz_replay_targets.h"
#undef QUILLON_REPLAY_TARGET

namespace {

namespace fs = std::filesystem;

using ONE_INPUT = int (*)(const uint8_t*, size_t);

struct REPLAY_TARGET {
    const char* name;
    ONE_INPUT one;
};

const REPLAY_TARGET k_targets[] = {
#define QUILLON_REPLAY_TARGET(name) {#name, name##_replay_one},
#include "fuzz_replay_targets.h"
#undef QUILLON_REPLAY_TARGET
};

// The file being read, for the signal handlers (a fixed buffer: nothing is allocated there).
char g_current[4096];

void write_text(const char* text) {
    const ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
    (void)ignored;
}

void on_crash(int sig) {
    write_text("fuzz_corpus_replay: crashed on ");
    write_text(g_current);
    write_text("\n");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void on_alarm(int) {
    write_text("fuzz_corpus_replay: hang (time limit) on ");
    write_text(g_current);
    write_text("\n");
    _exit(3);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER_OR_FILE... [--seconds N]\n", argv[0]);
        return 1;
    }
    const std::string wanted = argv[1];
    const auto target = std::find_if(std::begin(k_targets), std::end(k_targets),
                                     [&](const REPLAY_TARGET& t) { return wanted == t.name; });
    if (target == std::end(k_targets)) {
        std::fprintf(stderr, "fuzz_corpus_replay: no target '%s' in this driver\n", argv[1]);
        return 1;
    }
    unsigned seconds = 20;
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = unsigned(std::strtoul(argv[++i], nullptr, 10));
            continue;
        }
        const fs::path p = argv[i];
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            for (const fs::directory_entry& e : fs::directory_iterator(p, ec))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "fuzz_corpus_replay: no corpus file for %s\n", target->name);
        return 1;
    }
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, on_crash);
    std::signal(SIGALRM, on_alarm);
    const auto start = std::chrono::steady_clock::now();
    double slowest = 0;
    std::string slowest_name;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "fuzz_corpus_replay: can't read %s\n", file.c_str());
            return 1;
        }
        std::snprintf(g_current, sizeof g_current, "%s", file.c_str());
        const auto t0 = std::chrono::steady_clock::now();
        alarm(seconds);
        // libFuzzer hands a target a buffer of exactly the input's size.
        target->one(data.empty() ? nullptr : data.data(), data.size());
        alarm(0);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (took > slowest) {
            slowest = took;
            slowest_name = file.filename().string();
        }
    }
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu files replayed in %.2f s (slowest %s, %.3f s)\n", target->name,
                files.size(), total, slowest_name.c_str(), slowest);
    return 0;
}
