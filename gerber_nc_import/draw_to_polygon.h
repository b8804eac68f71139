#pragma once
// Draws with apertures that a trace cannot carry: the import turns a draw of a diamond, of a
// macro that is one rectangle, and (outside the Gerber import, whose square and rectangular
// traces the database draws as such) a slanted draw of a square or rectangle into the hexagon the
// aperture sweeps from the start to the end point.

#include "foundation/geometry_types.h"

#include <cstdint>

struct APERTURE;
class lPOLYGROUP;

// Whether a draw with the aperture can be imported at all: round, square, rectangular, diamond,
// fill, undefined and drill apertures, and macros that are one rectangle, all unrotated. Others
// ask the import's warning 31.
bool draw_aperture_supported(const APERTURE& aperture);

// False when no draw with the aperture can become a polygon (a rotated aperture, or a shape with
// no rectangle to sweep): DrawToPolygon then gives null for every draw.
bool aperture_may_sweep(const APERTURE& aperture);

// The swept outline of the draw from s to e as a new one-polygon group owned by the caller, or
// null when the draw stays a trace (a round, fill, undefined or drill aperture; a square or
// rectangle in a Gerber import (kind 0) or along an axis; a sweep under 2 units; an aperture that
// is not supported). `import_kind` as g_import_kind: for the DPF import (3) the aperture turns
// with the draw.
lPOLYGROUP* DrawToPolygon(lPOINT s, lPOINT e, const APERTURE& aperture, uint32_t import_kind);
