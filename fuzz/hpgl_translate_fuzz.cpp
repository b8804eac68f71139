// libFuzzer target of the HP-GL translator: every input is translated as a plot; a fault ends in
// its error text, and a translation must be Gerber text that ends with M02.

#include "importers/hpgl_translate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string gerber;
    CString error;
    if (Farrow::translate_hpgl(std::string(reinterpret_cast<const char*>(data), size), gerber,
                               &error)) {
        if (gerber.size() < 6 || gerber.compare(gerber.size() - 5, 5, "M02*\n") != 0)
            abort();
    } else if (error.IsEmpty()) {
        abort();
    }
    return 0;
}
