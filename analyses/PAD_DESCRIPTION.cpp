/*
 * Finds what a flashed pad looks like by reading its aperture from the global D-code table. The
 * constructor takes the slot from the pad group, maps the shape code to a type, and for a custom
 * aperture asks custom_box_at_origin for the part over the reference point. Nothing is owned or
 * changed.
 */
#include "analyses/PAD_DESCRIPTION.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/REGION.h"
#include "database/aperture_primitives.h"
#include "geometry/lPOLYGROUP.h"

#include <exception>
#include <memory>

const APERTURE* aperture_of_slot(int32_t slot) {
    if (slot < 0 || slot >= k_dcode_slots)
        return nullptr;
    return &g_dcode_table.entries[slot].aperture;
}

namespace {

// The box of the first dark part of a custom aperture that covers its origin (the pad's
// reference point); outlines count by their polygon, other parts by their box.
bool custom_box_at_origin(const APERTURE& aperture, lRECT& out) {
    const PRIM_LIST_HEADER* list = aperture.rotated_primitive_list();
    if (!list)
        return false;
    bool found = false;
    // The callback returns true to go on and false to stop, so the first covering part in list
    // order wins.
    for_each_primitive_fn(list, [&](const PRIM_TYPE* record) {
        if (record->polarity != 1)
            return true;
        lRECT box;
        bool covers = false;
        try {
            if (std::unique_ptr<lPOLYGROUP> group = record->to_poly_group()) {
                covers = group->outline() && group->contains_point(0, 0);
                box = covers ? group->outline()->box : lRECT();
            } else {
                primitive_bounding_box(record, box);
                covers = !box.is_inverted() && box.contains(lPOINT(0, 0));
            }
        } catch (const std::exception&) {
            covers = false; // a damaged part describes nothing
        }
        if (covers && !box.is_inverted()) {
            out = box;
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace

PAD_DESCRIPTION::PAD_DESCRIPTION(const REGION& g, const PAD_ITEM& i) : group(&g), item(&i) {
    x = i.pos.x;
    y = i.pos.y;
    const APERTURE* aperture = aperture_of_slot(g.slot);
    // Without an aperture the position is already set, while the type stays 4 and the size 0.
    if (!aperture)
        return;
    const lPOINT size = aperture->get_size(false);
    size_x = size.x;
    size_y = size.y;
    switch (aperture->shape) {
    case k_shape_circle:
        type = 0;
        break;
    case k_shape_drill:
        type = 1;
        break;
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_obround_x:
    case k_shape_diamond:
    case k_shape_octagon:
    case k_shape_rounded_rect:
    case k_shape_bullet:
        type = 3;
        break;
    case k_shape_custom: {
        lRECT box;
        if (custom_box_at_origin(*aperture, box)) {
            type = 3;
            // The box is relative to the pad, so its middle is added to the pad position: a box
            // from 100 to 300 on a pad at 1000 gives 1200. The sum is formed in 64 bits to avoid
            // overflow.
            x = static_cast<int32_t>(i.pos.x + (int64_t(box.xmin) + box.xmax) / 2);
            y = static_cast<int32_t>(i.pos.y + (int64_t(box.ymin) + box.ymax) / 2);
            size_x = static_cast<int32_t>(box.width());
            size_y = static_cast<int32_t>(box.height());
        }
        break;
    }
    default:
        break;
    }
}
