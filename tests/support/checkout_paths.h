#pragma once

// The checkout's source folder, the tests' build folder and the built programs, as the build
// configured them. They are compiled into one small file (checkout_paths.cpp) that every test and
// bench program links, so that the other files' compile commands name no absolute path and a second
// checkout (a worktree, a CI clone in another folder) takes them from the compiler cache.

namespace quillon_test {
const char* source_dir();
const char* test_binary_dir();
const char* program();
const char* bench_dir();     // the checkout's bench/ folder
const char* probe_program(); // the tests' stand-in for the sibling programs ("" without tests)
} // namespace quillon_test

#define QUILLON_SOURCE_DIR (::quillon_test::source_dir())
#define QUILLON_TEST_BINARY_DIR (::quillon_test::test_binary_dir())
#define QUILLON_PROGRAM (::quillon_test::program())
#define QUILLON_BENCH_DIR (::quillon_test::bench_dir())
#define QUILLON_PROBE_PROGRAM (::quillon_test::probe_program())
