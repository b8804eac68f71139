#pragma once
// The slab sizing of large polygon sets: how many horizontal slabs (a power of two, 1 to 256)
// and how high, so that each slab's sweep stays small. Slab lines lie at box.ymin + k * height.
// Pure arithmetic over the polygons' boxes; no state.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <list>
#include <span>

class lPOLY;

struct SLAB_PLAN {
    lRECT box;              // union of the polygons' boxes (empty for none)
    int32_t count = 0;      // number of polygons
    int32_t slab_count = 1; // a power of two from 1 to 256
    int32_t slab_height = 1;
    bool flag = false; // as the caller gave it

    // More than 5 polygons are split when their boxes are small against the union's height: with
    // the flag by sqrt(n) x (H - 1.2 m) / H, else by max(H / m, n / 45) (m the mean polygon
    // height), as log2 rounded and capped at 8; a slab is never 100 units high or less unless
    // there is one slab. Height = (H >> k) + 1.
    static SLAB_PLAN plan(const std::list<const lPOLY*>& polygons, bool flag);
    // The same over an array (no list node a polygon).
    static SLAB_PLAN plan(std::span<const lPOLY* const> polygons, bool flag);
};

inline SLAB_PLAN plan_slabs(const std::list<const lPOLY*>& polygons, bool flag) {
    return SLAB_PLAN::plan(polygons, flag);
}

inline SLAB_PLAN plan_slabs(std::span<const lPOLY* const> polygons, bool flag) {
    return SLAB_PLAN::plan(polygons, flag);
}
