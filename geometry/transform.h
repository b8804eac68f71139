#pragma once
// The process-wide current coordinate transform. Geometry records carry no transforms: a caller
// installs a transform function, runs ordinary geometry code (which maps every point through
// `lPOINT::transform`), and restores what it found. `TRANSFORM_STATE` is that snapshot; it also
// restores itself when it goes out of scope, so an exception cannot leave a transform installed.
//
// Angles are counter-clockwise with y up. User-interface thread only; nothing here is locked.

#include "foundation/geometry_types.h"
#include "geometry/SIN_COS.h"

#include <cstdint>

// A transform function maps a real point in place.
using TRANSFORM_FN = void (*)(dPOINT*);

void identity_transform(dPOINT* p);
void rotate_dpoint_90(dPOINT* p);  // (-y, x)
void negate_dpoint(dPOINT* p);     // (-x, -y)
void rotate_dpoint_270(dPOINT* p); // (y, -x)
void rotate_dpoint_45(dPOINT* p);
void rotate_dpoint_135(dPOINT* p);
void rotate_dpoint_225(dPOINT* p);
void rotate_dpoint_315(dPOINT* p);
// Through `current_sin_cos`.
void sin_cos_rotate_fn(dPOINT* p);
void sin_cos_unrotate_fn(dPOINT* p);
void mirror_dpoint_x(dPOINT* p); // (-x, y)
void mirror_dpoint_y(dPOINT* p); // (x, -y)
// (x, y) + `transform_offset`.
void add_offset_to_dpoint(dPOINT* p);

// Exact integer quarter turns counter-clockwise.
lPOINT rotate_lpoint_90(const lPOINT& p);
lPOINT rotate_lpoint_180(const lPOINT& p);
lPOINT rotate_lpoint_270(const lPOINT& p);
// q quarter turns counter-clockwise, q in -3..3 (q and q + 4 turn alike).
void rotate_lpoint_quarters(lPOINT& p, int q);

// The rotation and mirror selector; `current_rotation` is the one instance, saved and restored
// together with `current_sin_cos`.
struct ROTATION {
    int32_t angle = 0;   // whole degrees 0..359; -180 or 0 for a mirror
    int32_t quarter = 0; // 0..3 for multiples of 90 degrees, 4 otherwise, 2 for a mirror
    double requested_angle = 0.0;
    TRANSFORM_FN forward = nullptr;
    TRANSFORM_FN inverse = nullptr;
    uint8_t is_mirror = 0;
    uint8_t mirror_x = 0;

    // Returns the quarter (0..3, or 4).
    int set_angle(double degrees);
    int set_angle_and_apply(double degrees);
    // Flag set negates x, clear negates y.
    void set_mirror(bool negate_x);
    void set_mirror_and_apply(bool negate_x);
    // Installs the rotation that turns +x into (dx, dy); returns the rounded length of (dx, dy).
    uint32_t set_direction_and_apply(int32_t dx, int32_t dy);
    void apply_inverse() const;
};

extern TRANSFORM_FN current_transform_fn;
extern ROTATION current_rotation;
extern SIN_COS current_sin_cos;
// The move offset of the commands that move things.
extern lPOINT transform_offset;

// Null installs `identity_transform`.
void set_transform_function(TRANSFORM_FN fn);
bool is_identity_transform();
// The length (len, 0) carried through the current transform, rounded (exact on the axes).
uint32_t transformed_length(uint32_t len);
// Turns p by the selector's quarter count (the inverse turn with `inverse`); quarter 0 or 4: none.
void rotate_by_current_quarters(dPOINT& p, bool inverse);

// A snapshot of the current function, `current_sin_cos` and `current_rotation`. Constructing it
// saves; the destructor restores unless `restore` already ran (or `release` was called).
class TRANSFORM_STATE {
public:
    TRANSFORM_STATE() { save(); }
    ~TRANSFORM_STATE();
    TRANSFORM_STATE(const TRANSFORM_STATE&) = delete;
    TRANSFORM_STATE& operator=(const TRANSFORM_STATE&) = delete;

    void save();
    // Saves, then installs fn (identity when null).
    void save_and_set(TRANSFORM_FN fn);
    void restore();
    // Keeps whatever is installed when the snapshot goes out of scope.
    void release() { armed_ = false; }

private:
    TRANSFORM_FN fn_ = nullptr;
    SIN_COS sin_cos_;
    ROTATION rotation_;
    bool armed_ = false;
};
