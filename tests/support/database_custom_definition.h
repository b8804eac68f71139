#pragma once
// A small custom aperture definition as the bytes a job file stores: an outline of 400 by 300
// with a clear round hole.

#include <cstdint>
#include <vector>

#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"

inline std::vector<uint8_t> outline_with_hole_definition() {
    PrimListBuffer list;
    list.append_outline(1, {{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    list.append_circle(0, 100, 200, 150);
    MACRO_BUILDER builder("Odd", 2);
    builder.add_list(list.header());
    const S_HEADER* def = builder.finish();
    if (!def)
        return {};
    const auto* p = reinterpret_cast<const uint8_t*>(def);
    return std::vector<uint8_t>(p, p + def->total_bytes());
}
