#pragma once
// The area a layer covers: its sublayers merged into one chain (polyops/layer_outline_stacks.h),
// outlines counted and holes taken off. A layer that cannot be stacked fails the calling test.

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/POLARITY_STACK.h"

#include <gtest/gtest.h>

#include <cmath>

inline double chain_area(const lPOLYGROUP_CHAIN& chain) {
    double a = 0;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            a += p == g->polygons ? std::fabs(p->area()) : -std::fabs(p->area());
    return a;
}

inline double merged_layer_area(int layer) {
    POLARITY_STACK stack;
    EXPECT_TRUE(layer_polarity_stack(stack, layer));
    return chain_area(merge_polarity_stack(stack));
}
