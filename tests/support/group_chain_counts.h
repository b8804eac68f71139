#pragma once
// Counts and measures over a chain of polygon groups for the tests' checks.

#include "geometry/lPOLYGROUP_CHAIN.h"

// The holes of all groups.
inline int chain_hole_count(const lPOLYGROUP_CHAIN& chain) {
    int n = 0;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* h = g->holes(); h; h = h->next)
            ++n;
    return n;
}

// The length of every outline and hole.
inline double chain_perimeter(const lPOLYGROUP_CHAIN& chain) {
    double p = 0;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        p += g->perimeter();
    return p;
}
