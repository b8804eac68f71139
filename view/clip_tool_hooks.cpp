/*
 * Routes a frame, a click and the tool start to callbacks in one table; an empty entry gives a
 * beep and an error and returns false. The start stores the prompted D code in g_clip_pad_dcode,
 * which a later replacing frame passes on.
 */
#include "view/clip_tool_hooks.h"

#include "foundation/messages.h"
#include "view/tool_state.h"

CLIP_TOOL_HOOKS g_clip_tool_hooks;
int g_clip_pad_dcode = 0;

namespace {

bool not_built(const char* what) {
    sound_warning_beep();
    show_error("%s is not built yet", what);
    return false;
}

} // namespace

bool clip_tool_frame(uint32_t command, const lRECT& frame, int modifiers) {
    if (!g_clip_tool_hooks.clip_to_box)
        return not_built("Clipping elements to a frame");
    const END_PTS corners(frame.xmin, frame.ymin, frame.xmax, frame.ymax);
    if (command == tool_id::clip_replace)
        g_clip_tool_hooks.clip_to_box(true, true, true, corners, g_clip_pad_dcode);
    else
        g_clip_tool_hooks.clip_to_box(true, (modifiers & 7) == 0, false, corners, 0);
    return true;
}

bool clip_tool_click(int modifiers) {
    if (!g_clip_tool_hooks.split_trace_at_cursor)
        return not_built("Breaking a trace at a click");
    g_clip_tool_hooks.split_trace_at_cursor((modifiers & 7) == 0);
    return true;
}

bool clip_replace_tool_start() {
    if (!g_clip_tool_hooks.ask_pad_dcode)
        return not_built("The D code prompt of Clip And Replace");
    // The prompt works on a copy, so a cancel leaves the stored D code as it was.
    int dcode = g_clip_pad_dcode;
    if (!g_clip_tool_hooks.ask_pad_dcode(&dcode))
        return false;
    g_clip_pad_dcode = dcode;
    return true;
}
