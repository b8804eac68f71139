/*
 * Fills a pad description by first converting the pad to a LAYER_PAD.
 */
#include "view/PAD_DESCRIPTION.h"

#include "view/simple_pads.h"

PAD_DESCRIPTION::PAD_DESCRIPTION(const REGION& g, const PAD_ITEM& i)
    : PAD_DESCRIPTION(make_simple_pad(g, i)) {}
