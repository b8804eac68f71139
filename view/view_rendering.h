#pragma once
// Rendering the view into a colour frame: the background, then every visible layer through the
// layer pipeline. The screen widget shows the frame and draws the overlays over it.

class RgbFrame;

// The drawing of the layers themselves is the window seam's draw_view (view/view_window_seam.h).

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
