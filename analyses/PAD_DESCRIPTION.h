#pragma once
// The description of one flashed pad used by the raster and pad analyses: a type, the pad's
// position (without any step-and-repeat offset) and the size of its aperture, in database
// units. Type 0 a round pad (circle), 1 a drill hit, 3 a pad with a box-like outline (square,
// rectangle, obrounds, diamond, octagon, rounded rectangle, bullet, and a custom aperture, whose
// position and size are those of the box of its part that covers the pad's reference point),
// 4 no description (every other shape, and a custom aperture none of whose parts covers the
// reference point).

#include <cstdint>

struct REGION;
struct PAD_ITEM;

struct PAD_DESCRIPTION {
    int32_t type = 4;
    int32_t x = 0;
    int32_t y = 0;
    int32_t size_x = 0;
    int32_t size_y = 0;
    const REGION* group = nullptr;  // not owned
    const PAD_ITEM* item = nullptr; // not owned

    // group: a pad group (kind 0); item: one of its pads.
    PAD_DESCRIPTION(const REGION& group, const PAD_ITEM& item);
};
constexpr int32_t k_pad_description_none = 4;

// The aperture of a D-code slot; null for a slot outside the table.
const struct APERTURE* aperture_of_slot(int32_t slot);
