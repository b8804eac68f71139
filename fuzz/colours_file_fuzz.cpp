// libFuzzer target of the colours setup file reader: every input is read as a colours file on
// top of the current colours. A refused input must be reported as error 187 and leave the scheme
// marked failed; an accepted one must hold colour indexes below 16 only, and what it gives must
// read back the same after being written. Nothing may crash or hang.

#include "fuzz/fuzz_input.h"
#include "layers_dcodes/COLOR_SCHEME.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    FuzzInputFile input(data, size, "colours.cfg");
    COLOR_SCHEME read(COLOR_SCHEME::CURRENT);
    read.load(input.path().c_str());
    if (!read.ok()) {
        // A bad line is error 187; only an input beyond the reader's size limit is refused as
        // a file that cannot be read.
        if (read.layer_map[0] != COLOR_SCHEME::k_load_failed ||
            (g_last_error_code != 187 && size <= 4096))
            std::abort();
        return 0;
    }
    for (int l = 1; l <= 255; ++l)
        if (read.layer_map[l] > 15)
            std::abort();
    const std::string again = input.path() + ".again";
    if (!read.save(again.c_str()))
        std::abort();
    COLOR_SCHEME back(COLOR_SCHEME::CURRENT);
    back.load(again.c_str());
    if (!back.ok() || !back.same_as(read, true))
        std::abort();
    return 0;
}
