#pragma once
// The aperture shapes of the stencil models: the single aperture of a pad pair (homebase,
// inverted homebase and V homebase with their split, rounded and simple variants) in its local
// frame, built from sizes already evaluated. STENCIL_MODEL::pair_apertures (stencil/
// stencil_model.h, with the collector and rectangle helpers) evaluates the model's texts and
// assembles the pair from it.
//
// The local frame of a pair: the first pad at the origin, the pair axis along +x towards the
// second pad; x is the width, y the height. All sizes are database units. Failures throw
// KRV_EXCEPTION with the texts named below. User-interface thread only (the aperture outlines
// and the polygon transforms use process-wide state).

#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>

// The sizes a homebase-type aperture is built from, already evaluated.
struct PAIR_SHAPE_SIZES {
    int kind = 1;         // 1 homebase, 2 inverted homebase, 3 V homebase
    int32_t width = 0;    // W: the reduced pad size along the pair axis
    int32_t height = 0;   // H: across it
    int32_t nose = 0;     // N: homebase nose (kind 1) or inverted nose (kinds 2, 3)
    int32_t shoulder = 0; // S: shoulder (kind 1) or notch depth (kinds 2, 3)
    int32_t feet = 0;     // F: height of each foot beside the notch (kinds 2, 3)
    bool split = false;
    bool rounded = false;
    bool simple = false;
};

// The single aperture of a homebase-type pair in the local frame, centred on the origin with
// its nose (or notch) at +x. Refusals: "Invalid shoulder dimension" (shoulder or depth not
// below the width, or negative), "Invalid nose dimension" (kinds 1 and 2: nose not below the
// height, or negative), "Invalid stencil dimensions" (half sizes of 0, feet not below half the
// height or negative, a rounded inverted homebase whose feet exceed its depth or whose notch
// circle has no radius).
lPOLYGROUP_CHAIN homebase_aperture(const PAIR_SHAPE_SIZES& sizes);

// The chain's outlines offset evenly on every side (sharp corners) by half the smaller of the
// two changes that would bring its box to w x h: a shape other than a box shrinks or grows
// towards the target and stays within it. Empty when the shape vanishes.
void offset_outline_towards(lPOLYGROUP_CHAIN& chain, int32_t w, int32_t h);
