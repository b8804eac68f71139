/*
 * Flattens pad positions, trace ends and arc ends into one vector by walking table, layer,
 * sublayer, region and item in turn. Nothing in the vector marks where an item begins, so two
 * results compare index by index only while the lists keep their order.
 */
#include "support/database_coordinates.h"

#include "database/ELEMENT_TABLE.h"
#include "database/PATH_ITEM.h"
#include "database/element_items.h"
#include "geometry/lARC.h"

std::vector<int64_t> job_coordinates() {
    std::vector<int64_t> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        // The region's kind tells the real type of its items, so each cast is
                        // valid only under its own check; other kinds add nothing.
                        if (r->kind == KIND_PAD) {
                            auto* p = static_cast<PAD_ITEM*>(i);
                            out.insert(out.end(), {p->pos.x, p->pos.y});
                        } else if (r->kind == KIND_TRACE) {
                            auto* tr = static_cast<TRACE_ITEM*>(i);
                            out.insert(out.end(),
                                       {tr->seg.p1.x, tr->seg.p1.y, tr->seg.p2.x, tr->seg.p2.y});
                        } else if (r->kind == KIND_ARC) {
                            const lARC& a = static_cast<ARC_ITEM*>(i)->arc;
                            out.insert(out.end(), {a.start_abs().x, a.start_abs().y, a.end_abs().x,
                                                   a.end_abs().y});
                        }
                    }
    return out;
}
