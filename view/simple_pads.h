#pragma once
// Simple pad records: a flashed pad reduced to a circle, a drill hole or an axis-parallel box
// with its centre and size (SIMPLE_PAD, geometry/lPOLY.h), for the pad-based analyses, the
// layer-pads collection of the view (collect_layer_pads, view/flash_collection.h) and the
// components. User-interface thread only (reads the D-code table).

#include "geometry/lPOLY.h"

struct APERTURE;
struct REGION;
struct PAD_ITEM;

// The kinds of a simple pad: lPOLY(const SIMPLE_PAD&) takes kind 2 or less as a circle of
// diameter w, the others as the w x h box centred on (x, y).
constexpr int32_t k_simple_pad_round = 0;
constexpr int32_t k_simple_pad_drill = 1;
constexpr int32_t k_simple_pad_box = 3;
constexpr int32_t k_simple_pad_none = 4;

// A simple pad with the element group and item it came from (both owned by the database). It
// is a SIMPLE_PAD for every pad question (polysets/simple_pad_queries.h) and outline.
struct LAYER_PAD : SIMPLE_PAD {
    const REGION* group = nullptr;
    const PAD_ITEM* item = nullptr;
};

// The pad item of a pad group as a simple pad: by the aperture's shape, a circle gives kind 0,
// the drill tool kind 1, a square, rectangle, obround, diamond, octagon, rounded rectangle or
// bullet kind 3, each with the aperture's extent with its rotation applied as w x h; a custom
// aperture gives kind 3 only when one of its dark parts holds the aperture's origin (centre and
// size then those of that part's box); everything else, an undefined slot included, kind 4 at
// the pad's position. The group and item are recorded.
LAYER_PAD make_simple_pad(const REGION& group, const PAD_ITEM& item);

// The shape part of the above for an aperture placed at the origin: kind, centre offset and size.
SIMPLE_PAD simple_pad_of_aperture(const APERTURE& aperture);
