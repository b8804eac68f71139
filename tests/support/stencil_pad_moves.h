#pragma once
// Moving one stencil opening off its pad, as the stencil checks' tests and benchmark do: the pad
// of a layer (table 0) nearest the middle of the layer's extent (clear of a paste frame round
// the board), moved right by a share of its outline's width.

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "polyops/DBP_outlines.h"

#include <cmath>

struct PAD_AT {
    REGION* region = nullptr;
    PAD_ITEM* pad = nullptr;
};

inline PAD_AT nearest_pad_to_middle(int layer) {
    const lRECT all = ELEMENT_TABLES[0].layers[layer].extent(false, false, true);
    const double mx = (double(all.xmin) + all.xmax) / 2, my = (double(all.ymin) + all.ymax) / 2;
    PAD_AT best;
    double best_d = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    PAD_ITEM* p = static_cast<PAD_ITEM*>(i);
                    const double d = std::hypot(p->pos.x - mx, p->pos.y - my);
                    if (!best.pad || d < best_d) {
                        best = {r, p};
                        best_d = d;
                    }
                }
    return best;
}

// The distance moved (database units).
inline int32_t move_pad_right_by_share(const PAD_AT& at, double share) {
    const lRECT outline = outline_polygons(DBP{at.region, at.pad}).get_bbox();
    const int32_t dx = int32_t(std::lround(share * (double(outline.xmax) - outline.xmin)));
    at.pad->pos.x += dx;
    at.region->recompute_extent();
    return dx;
}
