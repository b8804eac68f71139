/*
 * Turns a dragged frame into one of two clip calls and records the outcome in g_last_clip_frame.
 */
#include "view/clip_tools.h"

#include "foundation/exceptions.h"
#include "view/element_clipping.h"
#include "view/tool_state.h"

int g_clip_pad_dcode = 0;
CLIP_FRAME_RECORD g_last_clip_frame;

int clip_tool_frame(uint32_t command, const lRECT& frame, int modifiers) {
    const END_PTS corners(frame.xmin, frame.ymin, frame.xmax, frame.ymax);
    const bool replace = command == tool_id::clip_replace;
    const bool inside = replace || (modifiers & 7) == 0;
    // Stays -1 if the guarded call does not finish, so the record and the result both show
    // failure.
    int n = -1;
    run_guarded([&] {
        n = replace ? clip_elements_to_box(true, true, corners, g_clip_pad_dcode)
                    : clip_elements_to_box_side(true, inside, corners);
    });
    g_last_clip_frame = {corners, inside, n};
    return n;
}
