#pragma once
// The strip test of the thin-polygon tests (lPOLY::is_thin, defined in polysets/lPOLY_thin.cpp).

#include "geometry/LINE_ABC.h"

#include <cstdint>

// True when (x, y) lies on the same side of both lines (outside the strip between them); a
// point exactly on either line counts as inside.
bool point_outside_strip(int32_t x, int32_t y, const LINE_ABC& first, const LINE_ABC& second);
