#pragma once
// Elements as area: the outline groups of one stored element (a pad's aperture outline at its
// position, the area a trace's or an arc's aperture covers, the polygon itself with its holes, the
// area a routing path's tool mills), moved by a step-and-repeat offset. Outlines come
// counter-clockwise with clockwise holes; an element whose aperture has no area (size 0, an
// undefined D code) has no outline. Components have none.
//
// ELEMENT_OUTLINER keeps the outline of the last aperture it outlined, so that the items of one
// group (one aperture) are outlined from one aperture outline. It reads the D-code table and
// replaces the global aperture outline (polysets/aperture_outlines.h). User-interface thread
// only; allocation failure throws std::bad_alloc.

#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>

struct APERTURE;
struct ELEMENT_VALUE;
struct ITEM_LINK;
struct REGION;

class ELEMENT_OUTLINER {
public:
    // The outline groups of an item of a leaf group, moved by the offset, pushed at the chain's
    // head. Returns the number of groups added.
    int add_item(const REGION& region, ITEM_LINK* item, lPOINT offset, lPOLYGROUP_CHAIN& out);
    // The same for an element value (its stored geometry plus its offset).
    int add_value(const ELEMENT_VALUE& value, lPOLYGROUP_CHAIN& out);

private:
    // The outline of the slot's aperture about the origin (cached per slot); null without one.
    const lPOLYGROUP_CHAIN* pad_outline(int32_t slot);
    int add_kind(int kind, int32_t slot, ITEM_LINK* item, const ELEMENT_VALUE* value, lPOINT offset,
                 lPOLYGROUP_CHAIN& out);

    int32_t cached_slot_ = -1;
    bool cached_ok_ = false;
    lPOLYGROUP_CHAIN cached_;
};

// Whether the elements of a leaf group cover area: polygons and routing paths always; pads,
// traces and arcs only when their aperture exists and has a non-zero width and height.
bool element_has_extent(const REGION& region);

// The element value's outline groups (the value's kind, slot and geometry) into `out` (emptied
// first).
void element_value_outline_groups(const ELEMENT_VALUE& value, lPOLYGROUP_CHAIN& out);
