/*
 * Answers questions about a group's aperture by turning its slot into an entry of g_dcode_table,
 * and grows boxes by a fraction or an aperture. Routing paths are sorted out before the table is
 * indexed, because their slot is a tool and would pick an unrelated entry.
 */
#include "database/region_apertures.h"

#include "database/DCODE_TABLE.h"
#include "database/REGION.h"
#include "foundation/geometry_types.h"
#include "foundation/round_to_int.h"

namespace {

bool slot_in_table(int slot) {
    return slot >= 0 && slot < k_no_dcode_slot;
}

} // namespace

int region_dcode_number(const REGION& r) {
    if (r.kind == KIND_PATH || !slot_in_table(r.slot))
        return 0;
    return g_dcode_table.entries[r.slot].number;
}

int region_tool_number(const REGION& r) {
    if (r.kind == KIND_PATH)
        return r.slot;
    const APERTURE& a = region_aperture(r);
    // A drill aperture keeps its tool number in y.
    return a.shape == k_shape_drill ? a.y : 0;
}

const APERTURE& region_aperture(const REGION& r) {
    // Paths and slots out of range are sent to the sentinel entry, so the reference returned
    // always names a real table entry.
    const int slot = r.kind == KIND_PATH || !slot_in_table(r.slot) ? k_no_dcode_slot : r.slot;
    return g_dcode_table.entries[slot].aperture;
}

int32_t region_aperture_x(const REGION& r) {
    return r.slot == k_no_dcode_slot ? -1 : region_aperture(r).x;
}

bool region_aperture_is_square_or_rect(const REGION& r) {
    const int s = region_aperture(r).shape;
    return r.kind != KIND_PATH && (s == k_shape_square || s == k_shape_rectangle);
}

bool region_aperture_allows_draw(const REGION& r, const APERTURE* aperture) {
    if (r.kind != KIND_TRACE && r.kind != KIND_ARC)
        return true;
    const int s = (aperture ? *aperture : region_aperture(r)).shape;
    if (s == k_shape_circle || s == k_shape_fill)
        return true;
    if (r.kind == KIND_ARC)
        return false;
    return s == k_shape_square || s == k_shape_rectangle;
}

void inflate_by_fraction(lRECT& box, double factor) {
    // Both amounts are taken from the box before it grows: 200 by 100 with factor 0.1 adds 20 and
    // 10 on each side, giving 240 by 120.
    box.inflate_xy(round_to_int(static_cast<double>(box.width()) * factor),
                   round_to_int(static_cast<double>(box.height()) * factor));
}

void inflate_by_aperture(lRECT& box, const APERTURE& aperture) {
    const lPOINT s = aperture.get_size(true);
    // Half the size goes on each side, so the box grows by about one whole aperture in each
    // direction.
    const lPOINT h = half_extent(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y));
    box.inflate_xy(h.x, h.y);
}
