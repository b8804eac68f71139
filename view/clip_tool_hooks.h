#pragma once
// The hooks through which the view's clipping tools reach their owners: Break Traces And Clip
// Polygons (a frame clips every active element to it, a click breaks the trace under the
// crosshair) and Clip And Replace (a frame clips and replaces the inside by a rectangular pad of
// the D code asked for when the tool starts). The element operations live above the view
// (view/element_clipping.h) and the D-code prompt in the shell; the program fills the table
// at start. An empty hook makes its tool say that it is not built yet and change nothing.
// User-interface thread only.

#include "foundation/geometry_types.h"

#include <functional>

struct CLIP_TOOL_HOOKS {
    // Clips to the box of the corners: inside true clips the inside; replace deletes it and puts
    // a pad of a D code from pad_dcode on. Returns the number clipped, -1 on failure.
    std::function<int(bool deselect_first, bool inside, bool replace, const END_PTS& corners,
                      int pad_dcode)>
        clip_to_box;
    // Asks the D code for the replacing pad ("D Code For Pad"); false when cancelled.
    std::function<bool(int* dcode)> ask_pad_dcode;
    // Breaks the straight trace nearest the crosshair at its nearest point.
    std::function<void(bool deselect_first)> split_trace_at_cursor;
};
extern CLIP_TOOL_HOOKS g_clip_tool_hooks;

// The D code chosen when Clip And Replace started (0 before any).
extern int g_clip_pad_dcode;

// The frame of the tools: 32837 clips keeping the inside without a modifier key and the outside
// with one; 33191 clips and replaces. The click of 32837 breaks a trace. False when the hook is
// missing (the "not built yet" message was shown).
bool clip_tool_frame(uint32_t command, const lRECT& frame, int modifiers);
bool clip_tool_click(int modifiers);
// The start of Clip And Replace: asks the pad's D code; false (the tool ends) when cancelled or
// when the prompt is not built.
bool clip_replace_tool_start();
