// Feeds arbitrary bytes to the Gerber reader as a file. The reader must end every input
// normally or with its own failure, never crash, hang or grow without bound.

#include "foundation/messages.h"
#include "foundation/units.h"
#include "fuzz/counting_sink.h"
#include "fuzz/fuzz_input.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const FuzzInputFile input(data, size);
    read_gerber_into_counting_sink(input.path());
    return 0;
}
