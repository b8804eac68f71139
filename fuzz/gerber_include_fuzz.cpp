// libFuzzer target of Gerber include files: the input is split at its 0x01 bytes into a master
// file and up to two more files ("a.gbr", "b.gbr") of the master's folder, which its IF
// statements (and theirs) may name. Includes of every depth, cycles and names leaving the folder
// must end in a read or a refusal, never a crash or a hang.

#include "fuzz/counting_sink.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t first = all.find('\x01');
    const std::string master = all.substr(0, first);
    const FuzzInputFile input(reinterpret_cast<const uint8_t*>(master.data()), master.size());
    const std::filesystem::path folder = std::filesystem::path(input.path()).parent_path();
    size_t at = first;
    for (const char* name : {"a.gbr", "b.gbr"}) {
        if (at == std::string::npos)
            break;
        const size_t next = all.find('\x01', at + 1);
        const std::string part = all.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        FILE* f = std::fopen((folder / name).c_str(), "wb");
        if (!f || std::fwrite(part.data(), 1, part.size(), f) != part.size() || std::fclose(f))
            std::abort();
        at = next;
    }

    read_gerber_into_counting_sink(input.path());
    return 0;
}
