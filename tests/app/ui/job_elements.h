#pragma once
// Every element of tables 0 and 1 as a multiset of texts: table, the blocks around it (text
// blocks by their text and font, step-and-repeat blocks by grid and id), kind, D-code slot and
// its geometry, so that a change followed by Undo can be checked to give back exactly the job.
#include "database/ELEMENT_TABLE.h"
#include "database/TEXT_BLOCK.h"
#include "database/element_items.h"
#include "database/sr_blocks.h"

#include <functional>
#include <set>
#include <string>

inline std::multiset<std::string> job_elements() {
    std::multiset<std::string> out;
    std::function<void(const LIST_HOLDER*, int, const std::string&)> walk =
        [&](const LIST_HOLDER* holder, int table, const std::string& in) {
            for (const REGION* r = holder->first; r; r = r->next) {
                if (const SR_BLOCK* sr = r->sr_block()) {
                    walk(sr, table,
                         in + "[" + std::to_string(sr->nx) + "x" + std::to_string(sr->ny) + " " +
                             std::to_string(sr->dx) + "," + std::to_string(sr->dy) + " id" +
                             std::to_string(sr->block_id) + "]");
                    continue;
                }
                if (r->kind == KIND_TEXT) {
                    const TEXT_BLOCK* t = r->text_block();
                    out.insert("T" + std::to_string(table) + in + " block " + t->text.str() + " " +
                               t->font_name.str());
                    walk(t, table, in + "/" + t->text.str());
                    continue;
                }
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    std::string e = "T" + std::to_string(table) + in + " k" +
                                    std::to_string(r->kind) + " s" + std::to_string(r->slot);
                    if (r->kind == KIND_PAD) {
                        const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
                        e += " " + std::to_string(p.x) + "," + std::to_string(p.y);
                    } else if (r->kind == KIND_TRACE) {
                        const END_PTS s = static_cast<const TRACE_ITEM*>(i)->seg;
                        e += " " + std::to_string(s.p1.x) + "," + std::to_string(s.p1.y) + "-" +
                             std::to_string(s.p2.x) + "," + std::to_string(s.p2.y);
                    }
                    out.insert(e);
                }
            }
        };
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                walk(s, t, "");
    return out;
}

// The same elements whichever table holds them: Undo gives the elements of a step back
// selected, so a change and its Undo are compared this way.
inline std::multiset<std::string> elements_any_table() {
    std::multiset<std::string> out;
    for (const std::string& e : job_elements())
        out.insert(e.substr(2));
    return out;
}
