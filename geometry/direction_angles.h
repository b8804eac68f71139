#pragma once
// Angles in degrees between directions, from pseudo-angles (no trigonometry), and the global
// matrix transform installed as the current coordinate transform.
//
// A pseudo-angle difference d gives d * 8.38190317349087e-8 degrees (a little above 360 / 2^32,
// so a quarter turn is about 90.00000002); the conversion is linear in the pseudo-angle.

#include "geometry/TWO_D_TRANSFORMATION.h"

class lPOLY;

#include <cstdint>

inline constexpr double PSEUDO_ANGLE_DEGREES = 8.38190317349087e-8;

// The program's one global affine matrix; the identity at start.
extern TWO_D_TRANSFORMATION g_matrix_transform;

// Angle in [0, 180] between the vectors (v[0], v[1]) and (v[2], v[3]): 0 for parallel vectors of
// one direction, 180 for opposite ones.
double vector_angle_deg(const int32_t v[4]);
// The angle at (x2, y2) between the directions to (x1, y1) and (x3, y3).
double vertex_angle_deg(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
// The angle between two segments {x1, y1, x2, y2}.
double segment_angle_deg(const int32_t a[4], const int32_t b[4]);
// The turn from one direction to the other measured one way round, in [0, 360).
double signed_turn_angle_deg(int32_t ax, int32_t ay, int32_t bx, int32_t by, bool flag);
// a / 0x20000000: 0..7.
int pseudo_angle_octant(uint32_t a);
// Installs `g_matrix_transform` as the current coordinate transform (the identity function when
// it is exactly the identity).
void install_matrix_transform();
// Applies `g_matrix_transform` to a polygon (installed for the call, the previous transform
// restored), keeping arc senses unless the matrix mirrors, then normalises (4, 3); returns the
// normalisation's result (true when it changed anything).
bool apply_matrix_transform(lPOLY& poly);
