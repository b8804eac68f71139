// Every process a test program starts preloads quillon_fast_png_write.so (built beside the test
// programs; see fast_png_write.cpp), so that the outside renderers whose pictures the tests
// compare with ours write their PNG files quickly. The test program itself is not affected.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/checkout_paths.h"

namespace {

const bool k_fast_png_for_children = [] {
    const std::string shim = std::string(QUILLON_TEST_BINARY_DIR) + "/quillon_fast_png_write.so";
    if (std::getenv("LD_PRELOAD") == nullptr && access(shim.c_str(), R_OK) == 0)
        setenv("LD_PRELOAD", shim.c_str(), 0);
    return true;
}();

} // namespace
