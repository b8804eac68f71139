#pragma once
// Defines D code `number` with a shape and its two sizes for a test; answers its slot.

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"

#include <gtest/gtest.h>

#include <cstdint>

inline int define_test_dcode(int number, int shape, int32_t x, int32_t y) {
    APERTURE a;
    a.reset(shape);
    a.x = x;
    a.y = y;
    EXPECT_TRUE(define_dcode(a, number));
    return dcode_slot_of(number);
}
