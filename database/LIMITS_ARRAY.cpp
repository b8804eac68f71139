/*
 * Edits the process-wide list of limit frames and finds the frame nearest the cursor. Each change
 * to the list also frees the cached polygons, which would otherwise still show the old frames.
 * build_index fills a LIMITS_INDEX from the list only while the limits are active.
 */
#include "database/LIMITS_ARRAY.h"

#include "database/LIMITS_INDEX.h"

#include <algorithm>
#include <cstdint>

LIMITS_ARRAY g_limits;

namespace {

LIMITS ordered(const LIMITS& f) {
    return {std::min(f.x1, f.x2), std::min(f.y1, f.y2), std::max(f.x1, f.x2), std::max(f.y1, f.y2)};
}

} // namespace

void LIMITS_ARRAY::add_frame(const LIMITS& frame) {
    frames_.push_back(ordered(frame));
    free_polygons();
}

void LIMITS_ARRAY::transform_frames() {
    for (size_t i = frames_.size(); i-- > 0;) {
        lPOINT a{frames_[i].x1, frames_[i].y1}, b{frames_[i].x2, frames_[i].y2};
        a.transform();
        b.transform();
        // A transform can swap corners: negating x turns (0,0)-(10,5) into (0,0)-(-10,5), which is
        // stored as (-10,0)-(0,5).
        frames_[i] = ordered({a.x, a.y, b.x, b.y});
    }
    free_polygons();
}

LIMITS_INDEX LIMITS_ARRAY::build_index(bool limits_switch) const {
    LIMITS_INDEX index;
    if (is_active(limits_switch))
        index.build(frames_);
    return index;
}

bool LIMITS_ARRAY::remove_nearest_frame(const lPOINT& cursor, const lRECT& visible) {
    size_t best = frames_.size();
    uint32_t best_distance = 0;
    for (size_t i = 0; i < frames_.size(); ++i) {
        const lRECT b = frames_[i].box();
        if (b.is_disjoint(visible))
            continue;
        const uint32_t d = b.distance_to_point(cursor.x, cursor.y);
        // `best` equal to the size means no candidate yet; the strict comparison keeps the earlier
        // of two equally near frames.
        if (best == frames_.size() || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    if (best == frames_.size())
        return false;
    frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(best));
    free_polygons();
    return true;
}
