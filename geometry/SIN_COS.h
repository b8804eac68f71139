#pragma once
// A cached rotation: the sine and cosine of an angle kept with the angle in degrees and radians.

#include "foundation/geometry_types.h"

inline constexpr double DEG_TO_RAD = 0.017453292519943295;

struct SIN_COS {
    double sin = 0.0;
    double cos = 0.0;
    double degrees = 0.0;
    double radians = 0.0;

    void set_degrees(double d);
    // Unit direction of v; a zero vector gives sin 0, cos 1. Degrees and radians are untouched.
    void set_direction(const lPOINT& v);
    dPOINT rotate(const dPOINT& p) const { return {p.x * cos - p.y * sin, p.x * sin + p.y * cos}; }
    dPOINT rotate_back(const dPOINT& p) const {
        return {p.x * cos + p.y * sin, p.y * cos - p.x * sin};
    }
    lPOINT rotate_lpoint(const lPOINT& p) const { return rotate(dPOINT(p)).round(); }
    void rotate_corners(lPOINT* points) const {
        for (int i = 0; i < 4; ++i)
            points[i] = rotate_lpoint(points[i]);
    }
};
