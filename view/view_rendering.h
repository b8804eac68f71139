#pragma once
// Rendering the view into a colour frame: the background, then every visible layer through the
// layer pipeline. The screen widget shows the frame and draws the overlays over it.

class RgbFrame;

// What the view draws and fits: the drawing of every visible layer onto the frame that
// g_draw_callbacks holds, at the mapping of the view window (false when the drawing was
// abandoned; unset: the view shows the background only), and the extent of the visible data of
// the unselected and selected tables (unset: the element database's visible extent). The
// program sets the drawing at start (app/core_rendering_services.cpp: the layer pipeline);
// tests put their own pictures and extents in its place.
struct VIEW_DRAWING_HOOKS {
    bool (*draw_view)(RgbFrame& frame) = nullptr;
    struct lRECT (*data_extent)() = nullptr;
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
