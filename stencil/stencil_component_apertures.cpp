// The apertures of a Component model: every landing gets its own aperture, its pad reduced or
// expanded with left and right read relative to the component (left faces out of the component
// in a row arrangement), and build_apertures, which makes the pattern chain of any model kind.

#include "stencil/stencil_model.h"
#include "stencil/stencil_aperture_geometry.h"

#include "database/APERTURE.h"
#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/aperture_outlines.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

lPOINT box_size(const lRECT& b) {
    return {b.xmax - b.xmin, b.ymax - b.ymin};
}

// The middle of the landing outline's box: where the pad's own area is centred (not the
// aperture origin for a custom shape drawn off its origin).
lPOINT outline_middle(const LANDING& landing) {
    const lRECT& b = landing.outline.box;
    return mid_point(b.min_corner(), b.max_corner());
}

[[noreturn]] void pad_too_small() {
    throw KRV_EXCEPTION(164); // "Pad dimensions do not allow creation of aperture", shown now
}

// The reduced size of an outline box of w x h; exchanged before and after when `exchange`.
STENCIL_SIZE reduced_landing_size(STENCIL_OPTIONS& options, lPOINT size, bool exchange) {
    if (exchange)
        std::swap(size.x, size.y);
    STENCIL_SIZE s = options.apply_reduce_expand(size.x, size.y);
    if (exchange)
        std::swap(s.w, s.h);
    return s;
}

bool all_amounts_zero(const STENCIL_OPTIONS& options) {
    for (int32_t a : options.amounts)
        if (a != 0)
            return false;
    return true;
}

} // namespace

lPOLYGROUP_CHAIN component_landing_outline(const STENCIL_MODEL& model, const LANDING& landing,
                                           int w, int h) {
    if (all_amounts_zero(model.options)) {
        // The landing's own outline clipped to w x h; at its own box size (as the model asks
        // it) the outline stays exactly as it is.
        lPOLYGROUP_CHAIN chain = landing.outline_group();
        if (box_size(chain.get_bbox()) != lPOINT{w, h}) {
            const std::unique_ptr<lPOLYGROUP> box(centred_rectangle_group(w, h));
            chain.combine_each_with(*box);
        }
        return chain;
    }
    APERTURE a(landing.aperture);
    bool resized = true;
    switch (a.shape) {
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_obround_x:
    case k_shape_bullet:
    case k_shape_rounded_rect:
        if (a.shape == k_shape_square)
            a.set_shape(k_shape_rectangle);
        a.x = w;
        a.y = h;
        resized = a.check_sizes(false);
        break;
    case k_shape_circle:
        // A round pad reduced unevenly becomes an obround of the reduced size; Y of a circle
        // is its hole, which a landing never has.
        if (w != h)
            a.set_shape(k_shape_obround);
        a.x = w;
        a.y = w != h ? h : 0;
        resized = a.check_sizes(false);
        break;
    default: {
        // Custom and the other shapes: the pad's own outline offset evenly on every side by the
        // smaller of the two changes, so that it stays within w x h.
        lPOLYGROUP_CHAIN chain = landing.outline_group();
        offset_outline_towards(chain, w, h);
        if (chain.is_empty())
            throw_error("Cannot change %s", landing.aperture.columns_text().GetString());
        chain.center_at_origin();
        return chain;
    }
    }
    if (!resized)
        throw_error("Cannot change %s", landing.aperture.columns_text().GetString());
    lPOLYGROUP_CHAIN chain;
    group_chain_from_aperture(chain, a, true);
    if (chain.is_empty())
        throw_error("Cannot change %s", landing.aperture.columns_text().GetString());
    chain.center_at_origin();
    return chain;
}

lPOLYGROUP_CHAIN STENCIL_MODEL::component_apertures() {
    const LANDING_CLASSIFICATION c = pattern.classification();
    const lRECT centres = pattern.centre_box();
    lPOLYGROUP_CHAIN result;
    for (const LANDING& landing : pattern.landings) {
        const lPOINT size = box_size(landing.outline.box);
        bool exchange = c.flag != 0;
        bool mirror_x = false, mirror_y = false;
        if (c.arrangement == 4) {
            const uint32_t f = side_flags(landing.centre.x, landing.centre.y, centres);
            exchange = (f & (4 | 8)) != 0; // on the bottom or the top side
            mirror_x = (f & 2) != 0;       // right side
            mirror_y = !mirror_x && (f & 8) != 0;
        } else if (c.arrangement == 2 && pattern.on_far_row(landing.centre)) {
            mirror_x = c.flag == 0;
            mirror_y = c.flag != 0;
        }
        const STENCIL_SIZE s = reduced_landing_size(options, size, exchange);
        if (s.w < 1 || s.h < 1)
            pad_too_small();
        lPOINT off = options.centre_shift();
        if (exchange)
            std::swap(off.x, off.y);
        if (mirror_x)
            off.x = -off.x;
        if (mirror_y)
            off.y = -off.y;
        lPOLYGROUP_CHAIN chain = component_landing_outline(*this, landing, s.w, s.h);
        chain.translate(landing.centre + outline_middle(landing) + off);
        result.splice_front(chain.head);
        chain.head = nullptr;
    }
    return result;
}

void STENCIL_MODEL::build_apertures() {
    if (kind != STENCIL_COMPONENT) {
        pattern.pattern_chain = pair_apertures();
        return;
    }
    const LANDING_CLASSIFICATION c = pattern.classification();
    if (c.rows > 4)
        throw KRV_EXCEPTION("Component has too many rows (max 4 allowed)");
    for (const LANDING& landing : pattern.landings) {
        const STENCIL_SIZE s =
            reduced_landing_size(options, box_size(landing.outline.box), c.flag != 0);
        if (s.w < 1 || s.h < 1)
            pad_too_small();
    }
    pattern.pattern_chain = component_apertures();
}
