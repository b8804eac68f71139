#pragma once
// Rendering the view into a colour frame: the background, then every visible layer through the
// layer pipeline. The screen widget shows the frame and draws the overlays over it.

class RgbFrame;

// What the view needs of the layer pipeline: the drawing of every visible layer onto the frame
// that g_draw_callbacks holds, at the mapping of the view window. False when the drawing was
// abandoned. Unset: the view shows the background only.
struct VIEW_DRAWING_HOOKS {
    bool (*draw_view)(RgbFrame& frame) = nullptr;
    // Screenful paging over the data box (0 first screenful, 1 next to the right, 2 next
    // upwards): moves the view window to the next screenful that shows something.
    void (*page_view)(int direction, const struct lRECT& data_box) = nullptr;
};
extern VIEW_DRAWING_HOOKS g_view_drawing_hooks;

// Renders the view at the current client size (g_clip_size + 1 pixels per axis) into frame,
// resizing it. Raises the interface lock while drawing (a paint arriving meanwhile only marks the
// view dirty), clears g_view_dirty, and leaves g_draw_callbacks without a surface afterwards.
// False when the interface is locked (nothing drawn, the view stays dirty) or the drawing was
// abandoned.
bool render_view(RgbFrame& frame);

// Paints the pending elements (tables 2 and 3, about to be committed; select as for
// redraw_pending) over the picture that render_view left in frame, at the current mapping. Where
// that would not give the picture a full drawing gives (see redraw_pending), or when the view is
// dirty or the interface locked, the frame stays as it is and the view is marked dirty instead.
// Leaves g_draw_callbacks without a surface. False when the drawing failed or was abandoned (the
// view is then marked dirty, so the next paint draws everything).
bool draw_pending_onto(RgbFrame& frame, bool select);
