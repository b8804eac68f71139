// libFuzzer target of the file-type guess: every input is recognised as the start of a file
// (kind, number format and the coordinate pre-scan), under a name with a drill extension so that
// the name-only road is taken too. A recognised extent must be ordered.

#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/file_type_guess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    IMPORT_FILE_INFO info;
    const std::string head(reinterpret_cast<const char*>(data), size);
    if (guess_file_type_of_text(head, "board.drl", info) && info.extent_valid &&
        (info.x_min > info.x_max || info.y_min > info.y_max))
        std::abort();
    return 0;
}
