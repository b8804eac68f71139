/*
 * Hands out the compiled-in QUILLON_TEST_BINARY_DIR string from one translation unit.
 */
#include "support/test_paths.h"
#include "support/checkout_paths.h"

const char* test_binary_dir() { return QUILLON_TEST_BINARY_DIR; }
