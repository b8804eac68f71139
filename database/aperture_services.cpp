#include "database/aperture_services.h"

#include "database/DCODE_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "geometry/geometry_types.h"

namespace {

void half_size(int slot, int32_t* hx, int32_t* hy) {
    *hx = *hy = 0;
    if (slot < 0 || slot >= k_no_dcode_slot)
        return;
    const lPOINT s = g_dcode_table.entries[slot].aperture.get_size(true);
    const lPOINT h = half_extent(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y));
    *hx = h.x;
    *hy = h.y;
}

int32_t tool_half(int tool) {
    if (tool < 1 || tool > 255)
        return 0;
    return (g_tool_table.diameters[tool] + 1) / 2;
}

// The tables count in unsigned words; the store adds signed amounts (the two types may alias).
int32_t* counter(int kind, int slot) {
    if (kind == 4)
        return slot >= 1 && slot <= 255 ? reinterpret_cast<int32_t*>(&g_tool_table.uses[slot])
                                        : nullptr;
    if (slot < 0 || slot >= k_no_dcode_slot)
        return nullptr;
    DIX_DESC& e = g_dcode_table.entries[slot];
    switch (kind) {
    case 0:
        return reinterpret_cast<int32_t*>(&e.flashes);
    case 1:
        return reinterpret_cast<int32_t*>(&e.traces);
    case 2:
        return reinterpret_cast<int32_t*>(&e.arcs);
    default:
        return nullptr;
    }
}

} // namespace

void install_aperture_db_services() {
    g_db_services.dcode_slot_is_blanked = dcode_slot_is_blanked;
    g_db_services.aperture_half_size = half_size;
    g_db_services.tool_half_diameter = tool_half;
    g_db_services.use_counter = counter;
}
