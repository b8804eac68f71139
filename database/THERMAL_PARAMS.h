#pragma once
// The thermal aperture model: a ring cut by straight gaps (shape 5, letter H). A thermal keeps
// its outer diameter as X, its cut width as Y and rotation 0; its owned 240-byte block holds
// {i32 inner diameter; i32 cuts (1..8); f64 first cut angle in degrees} and then its primitive
// list: one dark ring and up to 8 clear square-ended cut lines. Shape 7 is a thermal whose
// primitive list is still to be made; making it turns the aperture into shape 5.

#include <cstdint>

#include "platform/CString.h"

struct APERTURE;

struct THERMAL_PARAMS {
    int32_t outer = 0;
    int32_t inner = 0;
    int32_t cut = 0;
    double angle = 45.0;
    int32_t cuts = 4;

    // Angle 45, 4 cuts, cut = min(outer / 5, default cut width); an inner diameter outside
    // 1..outer-1 becomes round(0.6 outer).
    static THERMAL_PARAMS from_sizes(int32_t outer, int32_t inner);
    static THERMAL_PARAMS from_aperture(const APERTURE& thermal);
    // "Outer=%s Inner=%s Cut=%s X %d Angle=%s".
    void describe(CString& out) const;
};

// 400 micrometres (metric) or 15 mils (English) in database units.
int32_t default_thermal_cut_width();
// A thermal from parameters; an invalid result leaves the aperture undefined (false).
bool make_thermal_aperture(APERTURE& out, const THERMAL_PARAMS& params);

// Block field access (the block must be a thermal block).
int32_t& thermal_inner(uint8_t* block);
int32_t& thermal_cuts(uint8_t* block);
double& thermal_angle(uint8_t* block);
// A fresh block: empty list, a ring record and 8 dark square-ended lines at the origin.
uint8_t* new_thermal_block();
