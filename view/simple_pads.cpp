/*
 * Reduces a flashed pad to a simple shape in two stages. The aperture is first described as if
 * placed at the origin, with standard shapes taking their rotated extent and custom ones the box
 * of a part found by walking their primitives; the result is then shifted to the pad's position
 * and tied to its group and item. The returned record holds plain pointers to these two, so it
 * must not outlive them.
 */
#include "view/simple_pads.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/REGION.h"
#include "database/aperture_primitives.h"
#include "database/element_items.h"
#include "geometry/lPOLYGROUP.h"

#include <exception>
#include <memory>

namespace {

// The box of the first dark part of a custom aperture that covers its origin (the pad's
// reference point); outlines count by their polygon, other parts by their box.
bool custom_box_at_origin(const APERTURE& aperture, lRECT& out) {
    const PRIM_LIST_HEADER* list = aperture.rotated_primitive_list();
    if (!list)
        return false;
    bool found = false;
    // Returning true from the callback goes on to the next primitive and false ends the walk, so
    // the order of the primitives decides which part wins when several cover the origin.
    for_each_primitive_fn(list, [&](const PRIM_TYPE* record) {
        if (record->polarity != 1)
            return true;
        lRECT box;
        bool covers = false;
        try {
            // Parts that convert to a polygon are tested by their real outline, so an origin lying
            // in the box but outside the polygon does not count.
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

SIMPLE_PAD simple_pad_of_aperture(const APERTURE& aperture) {
    SIMPLE_PAD pad;
    pad.kind = k_simple_pad_none;
    const lPOINT size = aperture.get_size(true);
    switch (aperture.shape) {
    case k_shape_circle:
        pad.kind = k_simple_pad_round;
        break;
    case k_shape_drill:
        pad.kind = k_simple_pad_drill;
        break;
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_obround_x:
    case k_shape_diamond:
    case k_shape_octagon:
    case k_shape_rounded_rect:
    case k_shape_bullet:
        pad.kind = k_simple_pad_box;
        break;
    case k_shape_custom: {
        lRECT box;
        if (custom_box_at_origin(aperture, box)) {
            pad.kind = k_simple_pad_box;
            // The sum is formed in 64 bits so that two large coordinates cannot overflow before
            // the halving. A box from -10 to 30 gives the centre 10.
            pad.x = static_cast<int32_t>((int64_t(box.xmin) + box.xmax) / 2);
            pad.y = static_cast<int32_t>((int64_t(box.ymin) + box.ymax) / 2);
            pad.w = static_cast<int32_t>(box.width());
            pad.h = static_cast<int32_t>(box.height());
        }
        // Leaves before the common size assignment below, which would replace the part's box by
        // the extent of the whole aperture.
        return pad;
    }
    default:
        return pad;
    }
    pad.w = size.x;
    pad.h = size.y;
    return pad;
}

LAYER_PAD make_simple_pad(const REGION& group, const PAD_ITEM& item) {
    LAYER_PAD pad;
    pad.kind = k_simple_pad_none;
    if (const APERTURE* aperture = aperture_of_slot(group.slot)) {
        static_cast<SIMPLE_PAD&>(pad) = simple_pad_of_aperture(*aperture);
        // Offset and size are cleared for an undescribed shape, so that the addition below yields
        // exactly the pad's position.
        if (pad.kind == k_simple_pad_none)
            pad.x = pad.y = pad.w = pad.h = 0;
    }
    pad.x = static_cast<int32_t>(int64_t(pad.x) + item.pos.x);
    pad.y = static_cast<int32_t>(int64_t(pad.y) + item.pos.y);
    pad.group = &group;
    pad.item = &item;
    return pad;
}
