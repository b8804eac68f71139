// libFuzzer target of the HP-GL translator: every input is translated as a plot, its first byte
// choosing the import options (the option bits and a first new D code near the top of the range
// or the default); a fault ends in its error text, and a translation must be Gerber text that
// ends with M02 and defines every D code it selects.

#include "importers/hpgl_translate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Every "D<n>*" selection (n >= 10) has its "%ADD<n>" definition.
bool selections_are_defined(const std::string& gerber) {
    std::set<long> defined;
    for (size_t at = gerber.find("%ADD"); at != std::string::npos; at = gerber.find("%ADD", at + 1))
        defined.insert(std::strtol(gerber.c_str() + at + 4, nullptr, 10));
    for (size_t at = gerber.find("\nD"); at != std::string::npos; at = gerber.find("\nD", at + 1)) {
        char* end = nullptr;
        const long n = std::strtol(gerber.c_str() + at + 2, &end, 10);
        if (end && *end == '*' && n >= 10 && !defined.count(n))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t bits = data[0];
    Farrow::HPGL_TRANSLATE_OPTIONS options;
    options.ignore_ip = bits & 0x01;
    options.isotropic = bits & 0x02;
    options.zero_length_pads = bits & 0x04;
    options.auto_text_dcode = bits & 0x08;
    options.ignore_polygon_fills = bits & 0x20;
    options.first_new_dcode = (bits & 0x40) ? 99899 : 101;
    std::string gerber;
    CString error;
    if (Farrow::translate_hpgl(std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
                               gerber, &error, nullptr, options)) {
        if (gerber.size() < 6 || gerber.compare(gerber.size() - 5, 5, "M02*\n") != 0)
            abort();
        if (!selections_are_defined(gerber))
            abort();
    } else if (error.IsEmpty()) {
        abort();
    }
    return 0;
}
