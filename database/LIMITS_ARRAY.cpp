#include "database/LIMITS_ARRAY.h"

#include <algorithm>
#include <cstdint>

LIMITS_ARRAY g_limits;

void LIMITS_ARRAY::add_frame(const LIMITS& frame) {
    frames_.push_back({std::min(frame.x1, frame.x2), std::min(frame.y1, frame.y2),
                       std::max(frame.x1, frame.x2), std::max(frame.y1, frame.y2)});
}

bool LIMITS_ARRAY::remove_nearest_frame(const lPOINT& cursor, const lRECT& visible) {
    size_t best = frames_.size();
    uint32_t best_distance = 0;
    for (size_t i = 0; i < frames_.size(); ++i) {
        const lRECT b = frames_[i].box();
        if (b.is_disjoint(visible))
            continue;
        const uint32_t d = b.distance_to_point(cursor.x, cursor.y);
        if (best == frames_.size() || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    if (best == frames_.size())
        return false;
    frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(best));
    return true;
}
