#pragma once
// The description of one flashed pad used by the raster analyses: the simple pad record of the
// pad (view/simple_pads.h) under the field names of the raster libraries' pad lists. Type 0 a
// round pad, 1 a drill hit, 3 a box-like outline (a custom aperture by the box of its part that
// covers the pad's reference point), 4 no description; position and size in database units,
// the size with the aperture's rotation applied.

#include "view/simple_pads.h"

#include <cstdint>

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
    explicit PAD_DESCRIPTION(const LAYER_PAD& pad)
        : type(pad.kind), x(pad.x), y(pad.y), size_x(pad.w), size_y(pad.h), group(pad.group),
          item(pad.item) {}
};
constexpr int32_t k_pad_description_none = k_simple_pad_none;
