/*
 * Finds the element whose area holds a point by walking both tables of each chosen layer.
 * element_containing_point hands a CONTAINING_SEARCH with the best distance so far to
 * containing_leaf, the callback that walk_regions runs. The leaf rejects by box, then outline,
 * then distance, and leaves its best hit as the one entry of the shared g_closest_candidates, from
 * which choose_closest_candidate fills the result. CURRENT_SR_OFFSET links walk and leaf, so it is
 * zeroed before each table and restored afterwards.
 */
#include "view/element_containing_point.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/element_walks.h"
#include "geometry/distance.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"
#include "view/closest_search.h"

#include <algorithm>
#include <cstdint>

namespace {

struct CONTAINING_SEARCH {
    lPOINT point;
    // Above any int32_t distance, so the first hit is accepted.
    int64_t best = INT64_MAX;
};

lRECT grown_by(const lRECT& box, int32_t hx, int32_t hy) {
    // Growing an inverted box could turn it valid: xmin 1 and xmax 0 grown by 5 give -4 to 5.
    if (box.is_inverted())
        return box;
    return lRECT(box.xmin - hx, box.ymin - hy, box.xmax + hx, box.ymax + hy);
}

bool containing_leaf(REGION* region, void* context) {
    auto* search = static_cast<CONTAINING_SEARCH*>(context);
    const int kind = region->kind;
    if (kind > KIND_COMPONENT)
        return true;
    // The point in the coordinates of the copy being walked.
    const lPOINT q(search->point.x - CURRENT_SR_OFFSET.x, search->point.y - CURRENT_SR_OFFSET.y);
    int32_t hx = 0, hy = 0;
    if (kind <= KIND_ARC) {
        const APERTURE* a = aperture_of_slot(region->slot);
        if (!a)
            return true;
        const lPOINT size = a->get_size(true);
        // An aperture of no size draws no area.
        if (size.x <= 0 && size.y <= 0)
            return true;
        // Half sizes round up so the box never cuts into the aperture: 5 gives 3, 4 gives 2.
        hx = (std::max(size.x, 0) + 1) / 2;
        hy = (std::max(size.y, 0) + 1) / 2;
        if (!grown_by(region->box, hx, hy).contains(q))
            return true;
    }
    for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
        const DBP element{region, item};
        // Traces and arcs grow by their aperture, routing paths by their tool.
        const lRECT box =
            kind <= KIND_ARC ? grown_by(element.extent(false), hx, hy) : element.extent(true);
        // The cheap box test spares most elements the building of an outline.
        if (!box.contains(q))
            continue;
        const std::unique_ptr<lPOLYGROUP_CHAIN> area = outline(element);
        if (!area || !area->contains_point(q))
            continue;
        const int32_t d = element.distance_to(q, nullptr);
        // Strictly nearer wins, so of two elements at distance 40 the first stays.
        if (d < 0 || d >= search->best)
            continue;
        search->best = d;
        g_closest_candidates.clear();
        g_closest_candidates.push_back({element, lPOINT(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y)});
        if (d == 0)
            return false;
    }
    return true;
}

} // namespace

bool element_containing_point(lPOINT point, const LAYER_CHOOSER_BASE& layers, bool into_blocks,
                              ELEMENT_VALUE& out) {
    g_closest_candidates.clear();
    free_cached_outline();
    g_query_point = point;
    CONTAINING_SEARCH search{point};
    bool going = true;
    for (int l = 0; going && layers.next(l);) {
        // Keeps the index into layers within 1 to 255.
        if (l < 1 || l > 255)
            continue;
        for (int table : {0, 1}) {
            if (!going)
                break;
            const SR_OFFSET saved = CURRENT_SR_OFFSET;
            CURRENT_SR_OFFSET = SR_OFFSET();
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s && going; s = s->next)
                going = walk_regions(s, false, into_blocks, into_blocks ? SR_EXPAND : 0,
                                     containing_leaf, &search);
            CURRENT_SR_OFFSET = saved;
        }
    }
    free_cached_outline();
    if (g_closest_candidates.empty())
        return false;
    return choose_closest_candidate(out, nullptr) != nullptr;
}
