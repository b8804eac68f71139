// libFuzzer target of the stencil definition reader (model files and StencilFromModel texts):
// every input is read into a default stencil model with STENCIL_MODEL::from_text, in an
// English and a metric database. A refused text must be refused with the program's exception;
// an accepted one is written, read again and written again, and the two texts must agree (a
// custom shape with arcs must read again with as many groups: the polygon text of an arc is not
// exact, so its vertices may move by a unit).

#include "foundation/exceptions.h"
#include "fuzz/fuzz_input.h"
#include "stencil/stencil_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void read_and_write_back(const std::string& text) {
    STENCIL_MODEL model;
    try {
        model.from_text(text.c_str());
    } catch (const KRV_EXC_BASE&) {
        return;
    }
    const CString first = model.to_text();
    if (first.IsEmpty())
        std::abort();
    STENCIL_MODEL again;
    try {
        again.from_text(first);
    } catch (const KRV_EXC_BASE&) {
        std::abort(); // what the writer wrote must read
    }
    if (first.Find("M(") >= 0) {
        if (again.kind != model.kind ||
            again.pattern.aperture_chain.count() != model.pattern.aperture_chain.count())
            std::abort();
        return;
    }
    if (again.to_text() != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const std::string text(reinterpret_cast<const char*>(data), size);
    set_display_unit(k_unit_mil);
    read_and_write_back(text);
    set_display_unit(k_unit_mm);
    read_and_write_back(text);
    return 0;
}
