#pragma once
// Finding pads of a loaded board by their aperture, for the tests that act on one of them.
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/element_items.h"

#include <functional>

// The first unselected pad, layers ascending, whose aperture passes the test; empty when none.
inline DBP first_unselected_pad(const std::function<bool(const APERTURE&)>& wanted) {
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD && r->items.next) {
                    const DBP pad{r, r->items.next};
                    if (const APERTURE* a = pad.aperture(); a && wanted(*a))
                        return pad;
                }
    return DBP{};
}
