#pragma once
// Integer distances and closest points. Lengths of integer vectors are computed in reals and are
// exact on the axes; rounded distances are unsigned, half away from zero, 0x80000000 when they
// reach 2^31. 0xFFFFFFFF stands for "no distance yet" wherever a minimum is sought.

#include "geometry/geometry_types.h"

#include <cstdint>

inline constexpr uint32_t NO_DISTANCE = 0xFFFFFFFFu;

uint32_t hypot_rounded(int64_t dx, int64_t dy);
