#include "geometry/distance.h"

uint32_t hypot_rounded(int64_t dx, int64_t dy) {
    return round_length(vector_length_xy(double(dx), double(dy)));
}

double lPOINT::distance(int32_t px, int32_t py) const {
    return vector_length_xy(double(px) - x, double(py) - y);
}

uint32_t lPOINT::distance_rounded(int32_t px, int32_t py) const {
    return round_length(distance(px, py));
}
