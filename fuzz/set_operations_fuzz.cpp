// libFuzzer target of the Boolean engine: the input becomes two vertex arrays (through
// set_coords_checked, so malformed arrays are refused as they are for files), each the outline
// of a group, and the four operations (union, intersection, both differences) and both
// self-cleans run on them. Every result must pass the ring checks: outlines counter-clockwise,
// holes clockwise, well-formed vertex arrays. The walk's internal error is allowed only for
// operands that cross themselves.

#include "foundation/exceptions.h"
#include "fuzz/vertex_array_input.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/set_operations.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

void check_rings(const lPOLYGROUP* chain) {
    for (const lPOLYGROUP* g = chain; g; g = g->next) {
        const lPOLY* o = g->polygons;
        if (!o || !o->coords || lPOLY::count_vertices_checked(o->coords, o->used) < 0)
            std::abort();
        if (o->area() <= 0)
            std::abort();
        for (const lPOLY* h = o->next; h; h = h->next)
            if (lPOLY::count_vertices_checked(h->coords, h->used) < 0 || h->area() >= 0)
                std::abort();
    }
}

void run(const lPOLYGROUP* a, const lPOLYGROUP* b, SET_MODE mode, bool may_fail) {
    try {
        lPOLYGROUP* r = combine_groups(a, b, mode);
        check_rings(r);
        free_poly_group_chain(r);
    } catch (const std::runtime_error&) {
        if (!may_fail)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::unique_ptr<lPOLYGROUP> a = read_group(data, size);
    const std::unique_ptr<lPOLYGROUP> b = read_group(data, size);
    if (!a || !b)
        return 0;
    const bool crossing = a->has_crossings(true) || b->has_crossings(true);
    run(a.get(), b.get(), SET_UNION, crossing);
    run(a.get(), b.get(), SET_INTERSECTION, crossing);
    run(a.get(), b.get(), SET_DIFFERENCE, crossing);
    run(b.get(), a.get(), SET_DIFFERENCE, crossing);
    run(a.get(), nullptr, SET_CLEAN_WINDING, true);
    run(a.get(), nullptr, SET_CLEAN_OUTLINE, true);
    return 0;
}
