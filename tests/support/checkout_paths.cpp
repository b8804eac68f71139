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

} // namespace quillon_test
