/*
 * Decides whether two selected items form a stencil pair, from the count and region checks down to
 * the geometry test on the two centres.
 */
#include "stencil/stencil_pair_rule.h"

#include "components/landing.h"
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/REGION.h"
#include "editing/edge_to_edge.h"

bool is_stencil_pair(int count, const DBP items[2]) {
    // The count and emptiness tests come first because the region pointers are dereferenced right
    // below.
    if (count != 2 || items[0].empty() || items[1].empty())
        return false;
    const REGION& first = *items[0].region;
    const REGION& second = *items[1].region;
    if (second.kind != KIND_PAD)
        return false;
    if (first.slot != second.slot || first.layer() != second.layer())
        return false;
    if (first.kind != KIND_PAD || first.sublayer_is_scratch())
        return false;
    // Slot and layer were found equal above, so looking up the first item's aperture is enough.
    const APERTURE* aperture = items[0].aperture();
    if (!aperture || (aperture->shape != k_shape_square && aperture->shape != k_shape_rectangle))
        return false;
    const lPOINT a = items[0].center();
    const lPOINT b = items[1].center();
    return is_pair_geometry(a.x, a.y, b.x, b.y, *aperture);
}

bool selection_is_stencil_pair() {
    DBP items[2];
    const int count = get_two_selected_items(items);
    return is_stencil_pair(count, items);
}
