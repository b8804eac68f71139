#include "polyops/slab_slicing.h"

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/set_operations.h"
#include "polysets/boolean_engine.h"

#include <algorithm>
#include <list>

namespace {

constexpr int32_t k_band_margin = 5;
constexpr int32_t k_piece_tag = -64;

int32_t clamp_to_int32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool fits_band(int64_t ymin, int64_t ymax, int64_t line, int64_t h) {
    return ymin >= line - k_band_margin && ymax <= line + h + k_band_margin;
}

// Floor division for a positive divisor.
int64_t floor_div(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

SLAB_BAND slab_band(const SLAB_PLAN& plan, int64_t line) {
    const int64_t h = std::max<int32_t>(1, plan.slab_height);
    return {clamp_to_int32(line - k_band_margin), clamp_to_int32(line + h + k_band_margin)};
}

void cut_band(const lPOLYGROUP& group, SLAB_BAND band, lPOLYGROUP_CHAIN& out) {
    const lPOLY* outline = group.outline();
    if (!outline)
        return;
    const lRECT& box = outline->box;
    // The band's rectangle reaches past the group on both sides, so only its two lines cut.
    const lRECT cut(clamp_to_int32(int64_t(box.xmin) - 1), band.lo,
                    clamp_to_int32(int64_t(box.xmax) + 1), band.hi);
    lPOLYGROUP rect{lPOLY(cut)};
    lPOLYGROUP* pieces = combine_groups(&group, &rect, SET_INTERSECTION);
    lPOLYGROUP_CHAIN kept;
    while (pieces) {
        lPOLYGROUP* g = pieces;
        pieces = pieces->next;
        g->next = nullptr;
        if (!g->outline() || g->outline()->is_degenerate() || !(g->area() > 0)) {
            delete g;
            continue;
        }
        g->tag = k_piece_tag;
        kept.push_front(g);
    }
    // Pieces in the engine's order at the head of out.
    while (lPOLYGROUP* g = kept.pop_front())
        out.push_front(g);
}

bool slice_group_into_slabs(const SLAB_PLAN& plan, const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    const lPOLY* outline = group.outline();
    if (!outline || outline->is_degenerate())
        return false;
    const int64_t h = std::max<int32_t>(1, plan.slab_height);
    const int64_t ymin = outline->box.ymin, ymax = outline->box.ymax;
    const int64_t first = int64_t(plan.box.ymin) + h * floor_div(ymin - plan.box.ymin, h);
    if (fits_band(ymin, ymax, first, h))
        return true;
    lPOLYGROUP_CHAIN pieces;
    cut_band(group, slab_band(plan, first), pieces);
    for (int64_t line = first + h; line < ymax; line += h) {
        if (fits_band(ymin, ymax, line, h)) {
            // Kept whole rather than cut into slivers.
            return true;
        }
        cut_band(group, slab_band(plan, line), pieces);
    }
    if (pieces.is_empty())
        return false;
    // The pieces at the head of out, the lowest band first (each band pushed its pieces at the
    // head of `pieces`, so the highest band's come first there).
    while (lPOLYGROUP* g = pieces.pop_front())
        out.push_front(g);
    return true;
}

namespace {

STRIP_PARTITION plan_strips_hook(const lPOLYGROUP_CHAIN& chain) {
    std::list<const lPOLY*> outlines;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        if (g->outline())
            outlines.push_back(g->outline());
    const SLAB_PLAN plan = plan_slabs(outlines, false);
    STRIP_PARTITION p;
    p.count = std::max<int32_t>(1, plan.slab_count);
    p.start = plan.box.is_inverted() ? 0 : plan.box.ymin;
    p.width = std::max<int32_t>(1, plan.slab_height);
    return p;
}

bool slice_hook(const STRIP_PARTITION& strips, const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    SLAB_PLAN plan;
    plan.slab_count = strips.count;
    plan.slab_height = strips.width;
    plan.box = lRECT(0, strips.start, 0,
                     clamp_to_int32(int64_t(strips.start) + int64_t(strips.count) * strips.width));
    return slice_group_into_slabs(plan, group, out);
}

void clean_hook(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    clean_group_outline(group, out);
}

} // namespace

void install_slab_slicing() {
    g_boolean_engine.plan_strips = plan_strips_hook;
    g_boolean_engine.slice = slice_hook;
    g_boolean_engine.clean = clean_hook;
}
