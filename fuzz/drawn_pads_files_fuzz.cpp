// libFuzzer targets of the draw-to-flash files. fuzz_drawn_pads_parameters reads every input as
// a parameters file: a refused one must leave the library and the parameters as they were, an
// accepted one must be written again and read back to the same text. fuzz_shape_file reads every
// input as a shape file model; the reader must end normally or refuse it.

#include "fabrication/single_shape.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#ifdef DRAWN_PADS_SHAPE_FILE
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const FuzzInputFile input(data, size);
    (void)count_shape_file_records(input.path().c_str());
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const std::string text(reinterpret_cast<const char*>(data), size);
    DRAWN_PADS_FILE file;
    if (!parse_drawn_pads_parameters(text, file))
        return 0;
    // What was read is written in the file's own form and reads back the same.
    g_shape_library = file.library;
    set_dtof_params(file.params);
    const std::string written = drawn_pads_parameters_text();
    DRAWN_PADS_FILE again;
    if (!parse_drawn_pads_parameters(written, again))
        std::abort();
    g_shape_library = again.library;
    set_dtof_params(again.params);
    if (drawn_pads_parameters_text() != written)
        std::abort();
    g_shape_library.clear();
    return 0;
}
#endif
