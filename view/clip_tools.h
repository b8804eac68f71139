#pragma once
// The view's clipping tools: Break Traces And Clip Polygons (a frame clips every active element
// to it, a click breaks the trace under the crosshair: the edit tools register that click) and
// Clip And Replace (a frame clips and replaces the inside by a rectangular pad of the D code
// asked for when the tool starts: the window layer registers that start, which sets
// g_clip_pad_dcode). The frames run the element clipping (view/element_clipping.h).
// User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>

// The D code chosen when Clip And Replace started (0 before any).
extern int g_clip_pad_dcode;

// The last frame a clipping tool clipped to: its corners, whether the inside was clipped, and
// the number clipped (-1 on failure).
struct CLIP_FRAME_RECORD {
    END_PTS corners;
    bool inside = true;
    int clipped = 0;
};
extern CLIP_FRAME_RECORD g_last_clip_frame;

// The frame of the tools: 32837 clips keeping the inside without a modifier key and the outside
// with one; 33191 clips and replaces. Returns the number clipped, -1 on failure.
int clip_tool_frame(uint32_t command, const lRECT& frame, int modifiers);
