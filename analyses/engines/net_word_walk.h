#pragma once
// The one walk over the net words of a board layer's elements, shared by the board-layer
// extraction (which gives each element the net of its area) and the contour netlist engine
// (which renumbers those nets as the board's): every layer carrying the board layer number and
// passing the caller's test, both element tables, every item of the leaf groups that has a net
// word. The visitor may rewrite the word; it must not add or remove elements. User-interface
// thread only.

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_items.h"

#include <cstdint>

// test(layer) -> bool picks the layers; visit(region, item, word) sees each net word (the
// item's kind and D code are the group's).
template <class LayerTest, class Visit>
void for_each_board_layer_net_word(int board_layer, LayerTest&& test, Visit&& visit) {
    for (int layer = 1; layer <= 255; ++layer) {
        if (layer_desc(layer).bnum != board_layer || !test(layer))
            continue;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (!r->is_leaf())
                        continue;
                    for (ITEM_LINK* i = r->items.next; i; i = i->next)
                        if (int32_t* word = item_net_word(r->kind, i))
                            visit(*r, i, *word);
                }
    }
}
