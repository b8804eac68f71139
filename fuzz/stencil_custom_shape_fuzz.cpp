// libFuzzer target of the custom shape text of stencil models: every input is read with
// custom_shape_from_text. A refused text must be refused with the program's exception; an
// accepted chain is written, read and written again, and the two texts must agree (for a chain
// with arcs, whose polygon text is not exact, the groups must read again, as many as there were).

#include "foundation/exceptions.h"
#include "fuzz/fuzz_input.h"
#include "stencil/stencil_custom_shape.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    // The first byte picks the database's unit system.
    set_display_unit(size && (data[0] & 1) ? k_unit_mm : k_unit_mil);
    const std::string text(reinterpret_cast<const char*>(data), size);
    lPOLYGROUP_CHAIN chain;
    try {
        chain = custom_shape_from_text(text.c_str());
    } catch (const KRV_EXC_BASE&) {
        return 0;
    }
    const CString first = custom_shape_text(chain);
    lPOLYGROUP_CHAIN again;
    try {
        again = custom_shape_from_text(first);
    } catch (const KRV_EXC_BASE&) {
        std::abort(); // what the writer wrote must read
    }
    if (first.Find("M(") >= 0) {
        if (again.count() != chain.count())
            std::abort();
        return 0;
    }
    if (custom_shape_text(again) != first)
        std::abort();
    return 0;
}
