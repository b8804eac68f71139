#pragma once
// The mapping of file coordinates into database units shared by the readers: a mirror, a
// rotation (right angles exact), user scale factors combined with the digit scale of the number
// format, and an offset in database units. The number-format code keeps digit_scale, unit_scale
// and the two metric bytes current; the parameter statements set mirror, angle, scales and
// offset. Plain value type; the readers' instance is g_import_transform.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>

struct IMPORT_TRANSFORM {
    uint32_t mirror = 0; // bit 0 negates X, bit 1 negates Y
    double angle = 0.0;  // degrees, 0 <= angle < 360
    double sine = 0.0;   // valid only when angle is not a whole number of right angles
    double cosine = 1.0;
    int32_t offset_x = 0;
    int32_t offset_y = 0;
    double digit_scale = 1.0; // database units per unit of a coordinate's last digit
    double scale_x = 1.0;
    double scale_y = 1.0;
    double effective_scale_x = 1.0; // scale_x * digit_scale
    double effective_scale_y = 1.0;
    double unit_scale = 1.0; // database units per file unit
    uint8_t file_metric = 0;
    uint8_t db_metric = 0;

    // 0 or more sets (non-zero) or clears (zero) the axis' bit; a negative value leaves it.
    void set_mirror(int x, int y);
    // Brought into [0, 360); sine and cosine kept for angles that are not right angles.
    void set_angle(double degrees);
    void set_scales(double sx, double sy);
    void set_scale(int axis, double s);
    void update_effective_scales();
    // Mirror, angle, offset and user scales back to identity; the number-format fields stay.
    void reset_coordinates();

    bool one_axis_mirror() const { return mirror == 1 || mirror == 2; }
    // The angle as a count of right angles (0..3), or -1 when it is not one.
    int right_angle_quarters() const {
        return angle == 0.0 ? 0 : angle == 90.0 ? 1 : angle == 180.0 ? 2 : angle == 270.0 ? 3 : -1;
    }

    lPOINT rotate(const lPOINT& p) const; // halves away from zero
    // Inline, with apply_real: the readers call them for every point.
    dPOINT rotate(const dPOINT& p) const {
        switch (right_angle_quarters()) {
        case 0:
            return p;
        case 1:
            return {-p.y, p.x};
        case 2:
            return {-p.x, -p.y};
        case 3:
            return {p.y, -p.x};
        default:
            return {p.x * cosine - p.y * sine, p.x * sine + p.y * cosine};
        }
    }
    // A file point of integer digits: effective scales, mirror, rotation, offset. Coordinates
    // that leave the 32-bit range give the invalid point.
    lPOINT apply(double x, double y) const;
    // As apply without the offset (displacements such as arc centre offsets).
    lPOINT apply_linear(double x, double y) const;
    dPOINT apply_real(double x, double y) const {
        dPOINT p{x * effective_scale_x, y * effective_scale_y};
        if (mirror & 1)
            p.x = -p.x;
        if (mirror & 2)
            p.y = -p.y;
        p = rotate(p);
        return {p.x + offset_x, p.y + offset_y};
    }
    // A value written in file units (with a decimal point): user scale times unit scale,
    // mirror, rotation; no offset.
    lPOINT apply_file_units(double x, double y) const;

    // "mirror x, mirror y, angle, offset x, offset y" (missing items 0).
    static IMPORT_TRANSFORM parse(const CString& text);
    // Mirror, angle and offset of a child placement inside a parent placement.
    static IMPORT_TRANSFORM compose_nested(const IMPORT_TRANSFORM& parent,
                                           const IMPORT_TRANSFORM& child);
};

extern IMPORT_TRANSFORM g_import_transform;
