#pragma once
// What the view draws over the rendered layers: the crosshair, the mark and the screen grid.
// Their state lives here; the screen widget draws them over its cached layer image at every
// paint, so drawing never leaves traces. User-interface thread only.

#include "geometry/geometry_types.h"

#include <cstdint>

struct VIEW_OVERLAYS {
    // The crosshair is shown (hidden while a tool or dialog takes it away).
    bool crosshair_shown = true;
    // 0 grey (the view has the focus), 1 red (the focus is in an entry field of a bar or outside
    // the application).
    uint32_t crosshair_pen = 0;
    bool mark_shown = false;
    lPOINT mark;

    // The crosshair's pixel box: the crosshair pixel grown by the arm size, or the whole client
    // area with the full-screen cursor; clipped to the client area. Empty (inverted) when it
    // lies outside.
    lRECT crosshair_box() const;
    uint32_t crosshair_colour() const;
    // A mark at (x, y): with toggle a mark already there is removed; a mark elsewhere moves.
    void set_mark(int32_t x, int32_t y, bool toggle);
    void hide_mark() { mark_shown = false; }
};

extern VIEW_OVERLAYS g_view_overlays;
