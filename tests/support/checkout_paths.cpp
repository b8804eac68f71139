/*
 * Returns build-time macros as paths; only the probe program's macro may be left undefined.
 */
#include "support/checkout_paths.h"

namespace quillon_test {

const char* source_dir() {
    return QUILLON_CHECKOUT_SOURCE_DIR;
}

const char* test_binary_dir() {
    return QUILLON_CHECKOUT_TEST_BINARY_DIR;
}

const char* program() {
    return QUILLON_CHECKOUT_PROGRAM;
}

const char* bench_dir() {
    // Adjacent literals join at compile time, so the macro must be a quoted string.
    return QUILLON_CHECKOUT_SOURCE_DIR "/bench";
}

const char* probe_program() {
#ifdef QUILLON_CHECKOUT_PROBE_PROGRAM
    return QUILLON_CHECKOUT_PROBE_PROGRAM;
#else
    return "";
#endif
}

} // namespace quillon_test
