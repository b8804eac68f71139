#pragma once
// Hand-made self-crossing and self-touching rings shared by the repair's tests.

#include "foundation/geometry_types.h"

#include <vector>

// A ring wound twice round: an outer loop and an inner loop, crossing once.
inline const std::vector<lPOINT> k_double_winding_ring{
    {0, 0}, {1000, 0}, {1000, 1000}, {200, 1000}, {200, 200}, {800, 200}, {800, 800}, {0, 800}};
// Two squares touching at one corner, walked as one ring through the shared corner.
inline const std::vector<lPOINT> k_touching_squares_ring{{0, 0},       {1000, 0},    {1000, 1000},
                                                         {2000, 1000}, {2000, 2000}, {1000, 2000},
                                                         {1000, 1000}, {0, 1000}};
