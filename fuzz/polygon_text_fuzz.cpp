// libFuzzer target of the polygon text reader (the stencil files' aperture outlines): every
// input is read as polygon text with lPOLY::from_text. Malformed text must be refused with
// "Incorrect polygon format" and nothing else; a polygon that is read must be a well-formed vertex
// array whose own text reads back.

#include "foundation/exceptions.h"
#include "fuzz/poly_checks.h"
#include "geometry/lPOLY.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    lPOLY poly;
    try {
        poly = lPOLY::from_text(text.c_str());
    } catch (const KRV_EXCEPTION& e) {
        if (std::strcmp(e.message().GetString(), "Incorrect polygon format") != 0)
            std::abort();
        return 0;
    }
    check_well_formed(poly);
    if (poly.used == 0)
        return 0;
    try {
        check_well_formed(lPOLY::from_text(poly.to_text().GetString()));
    } catch (const KRV_EXCEPTION&) {
        // A polygon of a single point writes a text that is refused: nothing else may be.
        if (poly.count > 1)
            std::abort();
    }
    return 0;
}
