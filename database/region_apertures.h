#pragma once
// What an element group's D-code slot says about its aperture. A group names its D code by slot
// (10000: none); a routing-path group's slot holds its tool instead.

#include <cstdint>

struct REGION;
struct APERTURE;
struct lRECT;

// 0 for routing paths and for slot 10000.
int region_dcode_number(const REGION& region);
// A routing path's own tool, a drill aperture's tool number, else 0.
int region_tool_number(const REGION& region);
// The slot's aperture (the sentinel's "no shape" for slot 10000 and routing paths).
const APERTURE& region_aperture(const REGION& region);
// The aperture's X; -1 for slot 10000.
int32_t region_aperture_x(const REGION& region);
bool region_aperture_is_square_or_rect(const REGION& region);
// Whether items of the group may be drawn with the aperture (the group's own when null): always
// for groups that are neither traces nor arcs and for round or fill apertures; never for arcs
// otherwise; traces only with a square or rectangle.
bool region_aperture_allows_draw(const REGION& region, const APERTURE* aperture);

// Grows a box by round(width * factor) left and right and round(height * factor) top and bottom.
void inflate_by_fraction(lRECT& box, double factor);
// Grows a box by the aperture's rotated half extent.
void inflate_by_aperture(lRECT& box, const APERTURE& aperture);
