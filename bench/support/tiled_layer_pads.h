#pragma once
// The pads of a layer's unselected table repeated `copies` x `copies` times, each copy one
// extent width and height (plus 1000 units) from the last, as the benchmarks of a 10 x 10 panel
// build it. One copy leaves the layer as it is.

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"

#include <vector>

inline void tile_layer_pads(int layer, int copies) {
    if (copies <= 1)
        return;
    const lRECT box = ELEMENT_TABLES[0].layers[layer].extent(false, false, true);
    const int32_t w = box.xmax - box.xmin + 1000, h = box.ymax - box.ymin + 1000;
    struct PAD {
        int slot;
        lPOINT p;
    };
    std::vector<PAD> pads;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD && !r->sublayer_is_scratch())
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    pads.push_back({r->slot, static_cast<PAD_ITEM*>(i)->pos});
    for (int i = 0; i < copies; ++i)
        for (int j = 0; j < copies; ++j) {
            if (i == 0 && j == 0)
                continue;
            for (const PAD& p : pads) {
                EL_PLACE{0, layer, 1}.add_region(KIND_PAD, p.slot);
                add_pad_item(lPOINT(p.p.x + i * w, p.p.y + j * h));
            }
        }
}
