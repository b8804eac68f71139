// libFuzzer target of the offsets: the input becomes a vertex array (the outline of a group,
// refused as files refuse malformed arrays) and a signed width; the group is offset with round
// and with sharp corners, its outline edge-wise, and its inscribed circle is asked for. Every
// offset result must be well-formed (outlines counter-clockwise, holes clockwise; a width below
// 2 leaves the input as it came, unchecked); the only failures
// allowed are the Voronoi kit's and the Boolean engine's std::runtime_error, and only for an
// outline that crosses or touches itself, and the edge-wise offset's refusal of a move beyond
// the coordinate range.

#include "fuzz/poly_checks.h"
#include "fuzz/vertex_array_input.h"
#include "polyops/medial_axis.h"
#include "polyops/polygon_offset.h"
#include "polyops/set_operations.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

void check_groups(const lPOLYGROUP_CHAIN& chain) {
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        const lPOLY* o = g->polygons;
        if (!o)
            std::abort();
        check_well_formed(*o);
        if (o->area() <= 0)
            std::abort();
        for (const lPOLY* h = o->next; h; h = h->next) {
            check_well_formed(*h);
            if (h->area() >= 0)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    install_boolean_engine();
    if (size < 4)
        return 0;
    int32_t w;
    std::memcpy(&w, data, 4);
    w %= 2000001; // up to 1e6 either way
    data += 4;
    size -= 4;
    const std::unique_ptr<lPOLYGROUP> g = read_group(data, size);
    if (!g || g->is_empty())
        return 0;
    const bool crossing = g->has_crossings(true);
    for (bool sharp : {false, true}) {
        try {
            lPOLYGROUP_CHAIN chain;
            chain.assign_group(*g);
            offset_group_chain(chain, w, sharp);
            // A width below 2 changes nothing: the chain is the input as it came.
            if (w / 2 != 0)
                check_groups(chain);
        } catch (const std::runtime_error&) {
            if (!crossing)
                std::abort();
        }
    }
    lPOLY ring = *g->outline();
    ring.next = nullptr;
    try {
        ring.offset_edgewise(w / 2, true, 100);
        check_well_formed(ring);
    } catch (const std::runtime_error& e) {
        // Refused only where a moved edge or arc would leave the coordinate range.
        if (!std::strstr(e.what(), "beyond the coordinate range"))
            std::abort();
    }
    try {
        largest_inscribed_circle(*g);
    } catch (const std::runtime_error&) {
        if (!crossing)
            std::abort();
    }
    return 0;
}
