#pragma once
// A board outline made into a fill polygon: the traces and arcs of one layer (arcs as chords of
// sagitta 10) are copied into another layer as traces of a fill (F) aperture of polygon id 1,
// D code `dcode`. Returns the copied edges (empty when the D code could not be defined).

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "geometry/CHORD_PARAMS.h"

#include <vector>

inline std::vector<END_PTS> copy_outline_as_f_traces(int from_layer, int to_layer, int dcode) {
    APERTURE f;
    f.reset(k_shape_fill);
    f.x = 1;
    if (!define_dcode(f, dcode))
        return {};
    const int slot = dcode_slot_of(dcode);
    std::vector<END_PTS> edges;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[from_layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    if (r->kind == KIND_TRACE) {
                        edges.push_back(static_cast<TRACE_ITEM*>(i)->seg);
                    } else if (r->kind == KIND_ARC) {
                        CHORD_PARAMS chords;
                        chords.mode = 3;
                        chords.sagitta = 10;
                        for (const END_PTS& c :
                             chords.chords_of_arc(static_cast<ARC_ITEM*>(i)->arc, true))
                            edges.push_back(c);
                    }
    for (const END_PTS& e : edges) {
        EL_PLACE{0, to_layer, 1}.add_region(KIND_TRACE, slot);
        add_trace_item(e);
    }
    ELEMENT_TABLES[0].raise_highest(to_layer);
    return edges;
}
