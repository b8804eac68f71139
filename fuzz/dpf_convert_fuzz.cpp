// libFuzzer target of the DPF converter: every input is converted as a DPF text held in memory,
// with a small output cap so that nested blocks cannot make the run slow. Faults end in a
// refusal naming the line; a conversion that succeeds ends its Gerber text with M02.

#include "importers/dpf/DPF_IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string gerber, error;
    if (Dunmore::dpf_to_gerber_text(text, gerber, error, size_t(1) << 20)) {
        if (gerber.size() < 5 || gerber.compare(gerber.size() - 5, 5, "M02*\n") != 0)
            std::abort();
    } else if (error.rfind("line ", 0) != 0 && error != "the converted file grows too large") {
        std::abort();
    }
    return 0;
}
