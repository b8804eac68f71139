#pragma once
// Selection frames: the window (mode 0), the touching window (mode 1) and the selection line
// (mode 2) that window selection, window deletion and the stretch move work with. A group is
// first tested as a whole against the frame; each item of a group that may be selected is then
// tested by a per-kind test, which reads the item from g_walk_cursor. Boxes are inclusive.

#include "database/REGION.h"

// Window modes: first point the lower-left corner, second the upper-right; line mode: the ends.
extern const END_PTS* g_selection_frame;
extern int32_t g_frame_mode;    // 0 window, 1 window touching, 2 line
extern uint8_t g_select_inside; // window mode: 1 inside, 0 outside

class lPOLYGROUP_CHAIN;
// Line mode: the outline of the aperture of the pad group being tested (about the origin, turned
// by the aperture's angle), built per pad group by the builder below and freed by the scope.
extern lPOLYGROUP_CHAIN* g_frame_pad_outline;
// Builds a slot's aperture outline (null when it has none); installed by the polygon-set layer.
// Without a builder the line test falls back to the aperture's dark primitives.
using FRAME_PAD_OUTLINE_BUILDER = lPOLYGROUP_CHAIN* (*)(int slot);
extern FRAME_PAD_OUTLINE_BUILDER g_frame_pad_outline_builder;

using ITEM_TEST = bool (*)();
bool always_true();

// True when the group can be skipped as a whole.
bool region_frame_test(const REGION* region);
// The per-item test for a group, or null when the group cannot be selected.
ITEM_TEST item_selector(bool frame, const REGION* region);
// Select inside: both corners in the window; outside: both corners outside it.
bool frame_box_test(const lRECT& box);

// Installs a frame and mode for one operation and puts the previous frame back.
class FRAME_SCOPE {
public:
    FRAME_SCOPE(const END_PTS* frame, int mode);
    ~FRAME_SCOPE();
    FRAME_SCOPE(const FRAME_SCOPE&) = delete;
    FRAME_SCOPE& operator=(const FRAME_SCOPE&) = delete;

private:
    const END_PTS* saved_;
};
