#pragma once
// The limit frames (blankout areas): rectangles of the database plane that the user marks to be
// left out of the display and of the checks. One process-wide list, `g_limits`, in the order the
// frames were made; each frame is kept with x1 <= x2 and y1 <= y2. The list holds only the
// rectangles: the view draws them over the layers while they are shown, and the job changes
// through the callers (which mark it changed and redraw). The frames' polygons (one group per
// frame, overlapping frames united) are a cache, freed by every change and built on request.
// User-interface thread only; nothing here fails except by std::bad_alloc, which leaves the list
// as it was.

#include "foundation/geometry_types.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstddef>
#include <vector>

struct LIMITS {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;

    lRECT box() const { return lRECT(x1, y1, x2, y2); }
    bool operator==(const LIMITS& o) const = default;
};

class LIMITS_INDEX;

class LIMITS_ARRAY {
public:
    const std::vector<LIMITS>& frames() const { return frames_; }
    size_t size() const { return frames_.size(); }
    bool empty() const { return frames_.empty(); }

    // Appends the frame, its corners put in order (the polygons are freed).
    void add_frame(const LIMITS& frame);
    // Among the frames whose box meets `visible`, the one nearest `cursor` (distance to its box,
    // 0 inside; the first of equally near ones) is removed. False, nothing removed, when there is
    // no frame or none meets `visible`.
    bool remove_nearest_frame(const lPOINT& cursor, const lRECT& visible);
    // Replaces every frame at once (the caller has checked the new list completely).
    void replace(std::vector<LIMITS> frames) {
        frames_ = std::move(frames);
        free_polygons();
    }
    // Removes every frame.
    void clear() {
        frames_ = {};
        free_polygons();
    }
    // Both corners of every frame (last to first) through the current coordinate transform, each
    // frame's corners put in order again; the polygons are freed. The database conversion and the
    // outputs that install a transform call it.
    void transform_frames();

    // The limits count while they are switched on (the view's blankout switch) and there is a
    // frame.
    bool is_active(bool limits_switch) const { return limits_switch && !frames_.empty(); }
    // The frames' polygons: a group per frame (tag -64), overlapping frames united (regrouped,
    // polysets/limits_polygons.cpp); built when missing. Allocation failure throws std::bad_alloc.
    const lPOLYGROUP_CHAIN& build_polygons();
    void free_polygons() { polygons_.clear(); }
    bool has_polygons() const { return !polygons_.is_empty(); }
    // The index the checks query: empty (answering false) unless the limits are active.
    LIMITS_INDEX build_index(bool limits_switch) const;

private:
    std::vector<LIMITS> frames_;
    lPOLYGROUP_CHAIN polygons_;
};

extern LIMITS_ARRAY g_limits;
