#pragma once
// Replacing a custom aperture by an equal standard shape, and building custom apertures from
// outlines. Two roads lead to a standard shape:
// - the direct conversion of a custom aperture whose primitives already describe one standard
//   shape: a single dark circle (with an optional concentric clear circle as its hole), a single
//   dark rectangle, or a single dark line centred on the origin;
// - the recognition from outlines: the aperture's outline is compared with the outlines of the
//   standard shapes of its size (circle, octagon, diamond, square, rectangle, obround, bullet,
//   rounded rectangle); a shape is accepted only when its outline lies within the tolerance of
//   the aperture's outline all round (`outline_in_band`, or the inner and outer candidates of
//   the rounded-rectangle recogniser).
// Every Gerber import offers its custom apertures to simplify_custom_aperture_auto.
// Process-wide state: the polygon kit's (offsets, edge trees). User-interface thread only.
// Nothing is reported: a shape that is not recognised stays as it was.

#include <cstdint>

#include "database/APERTURE.h"
#include "foundation/geometry_types.h"

class lPOLY;
class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

// Mode bits of a recognition request.
enum : int {
    k_recognize_custom_result = 1, // build a "<Drawn>" custom aperture when no shape fits
    k_recognize_simplify = 2,      // the request comes from simplifying an aperture
};

// A recognition request: the group to match (a copy, owned by the request), the tolerance in
// database units, the mode bits, the flag (any rotation allowed: rotated rectangles become S or
// R with their angle; no diamond candidate, no bullet turned by 180 degrees) and the result:
// shape k_shape_none when no standard shape fits. `centre` receives the middle of the
// recognised shape (database units, where the group lies).
struct RECOGNITION_REQUEST {
    RECOGNITION_REQUEST(const lPOLYGROUP& group, int32_t tolerance, int mode, int flag);
    ~RECOGNITION_REQUEST();
    RECOGNITION_REQUEST(const RECOGNITION_REQUEST&) = delete;
    RECOGNITION_REQUEST& operator=(const RECOGNITION_REQUEST&) = delete;

    lPOLYGROUP* group = nullptr;
    int32_t tolerance = 0;
    int mode = 0;
    int flag = 0;
    APERTURE result;
    lPOINT centre;
};

// The recognition itself (see the file comment); the request's group copy is freed.
void recognize_aperture_shape(RECOGNITION_REQUEST& request);

// The rounded-rectangle recogniser on one polygon: shape 17 "Q" with the polygon's box size, the
// mean corner radius rounded down to a step of 4 units and, with `any_angle`, the rotation of its
// longest side; shape 12 "?" when the polygon is no rounded rectangle within the tolerance.
APERTURE recognize_rounded_rectangle(const lPOLY& polygon, int32_t tolerance, bool any_angle);

// The aperture's outline placed at (x, y) compared with the polygon (group) through their edge
// trees: mode 1, the outline lies inside it; mode 0, it lies inside the outline.
bool outline_matches(const APERTURE& aperture, int mode, const lPOLY& polygon, int32_t x,
                     int32_t y);
bool outline_matches(const APERTURE& aperture, int mode, const lPOLYGROUP& group, int32_t x,
                     int32_t y);

// False for an empty group and for a group with holes; otherwise whether the candidate lies
// inside the group's outline grown by t and, unless the outline shrunk by t is empty, the shrunk
// outline lies inside the candidate (the candidate's boundary stays in the band of width 2t
// about the outline).
bool outline_in_band(const lPOLYGROUP& group, const lPOLYGROUP& candidate, int32_t t);

// A custom ("M") aperture named "<Drawn>" whose primitives are the polygons of the group (the
// outline dark, the holes clear); on failure the aperture becomes shape 19. True on success.
bool make_drawn_aperture(APERTURE& aperture, const lPOLYGROUP& group);
// The same from a chain: every non-empty group of the chain is one polygon-set primitive of the
// "<Drawn>" aperture, moved so that the chain's box centre is the origin when `centre` is set,
// as it lies otherwise (importers pass their symbol's own origin). An empty chain or a failed
// build leaves shape 19 and answers false.
bool make_drawn_aperture(APERTURE& aperture, const lPOLYGROUP_CHAIN& chain, bool centre);
// The names the shape catalogue and the importers use for the two forms above.
inline bool make_drawn_custom_aperture(APERTURE& aperture, const lPOLYGROUP& group) {
    return make_drawn_aperture(aperture, group);
}
inline bool aperture_from_group_list(APERTURE& aperture, const lPOLYGROUP_CHAIN& chain,
                                     bool centre) {
    return make_drawn_aperture(aperture, chain, centre);
}

// Shape 17 "Q" with X size x, Y size y and corner radius min(min(x, y) / 3, r).
void make_rounded_rectangle(APERTURE& aperture, int32_t x, int32_t y, int32_t r);

// `tolerance` in database units; with `exact` it is taken as given, else limited to the smaller
// size / 80. `flag` allows any rotation angle of the result. The direct conversion is tried
// first, then the recognition from the outline. True when the aperture changed.
bool simplify_custom_aperture(APERTURE& aperture, int32_t tolerance, bool exact, int flag);
// The same with the tolerance min(smaller size / 80, 0.05 mil) and flag 1: the Gerber import's
// offer of every custom aperture it defines.
bool simplify_custom_aperture_auto(APERTURE& aperture);

// The target takes over the source's shape, sizes, rotation and data; the source is left as
// shape 12 "?" without data.
void aperture_move(APERTURE& target, APERTURE& source);
