#pragma once
// What the view draws over the rendered layers: the crosshair, the mark, the job frame outline
// and the screen grid, and the interactive tracking of the job frame's corners.
// Their state lives here; the screen widget draws them over its cached layer image at every
// paint, so drawing never leaves traces. User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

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

    // The job frame outline is drawn.
    bool frame_shown = false;
    // 0 none; 255 the lower-left corner is grabbed (the frame follows the crosshair, size kept);
    // 1 the upper-right corner is grabbed (the frame is resized); 2 a new frame is spanned from
    // frame_anchor to the crosshair.
    uint8_t frame_grab = 0;
    lPOINT frame_anchor;

    // Applies the grab state to the job frame after the crosshair moved.
    void track_frame_corner();
    // Releases a grabbed corner (the crosshair becomes a cross again).
    void hide_crosshair_for_frame_release() { frame_grab = 0; }

    // XOR lines an edit tracks over the view (database coordinates). As with a pen that XORs,
    // drawing a line that is shown takes it away again.
    std::vector<END_PTS> xor_lines;
    void toggle_xor_line(const END_PTS& line);
    void clear_xor_lines() { xor_lines.clear(); }
};

// The job frame, kept in the settings (lower-left corner first).
lRECT job_frame();
// Sets the job frame; false for an inverted rectangle. The upper-right corner is clamped to at
// most 1,000,000,000, the lower-left to at least -1,000,000,000 and at most the upper-right.
bool set_frame_rect(const lRECT& r);
// Keeps the lower-left corner; the upper-right becomes lower-left + (width, height), clamped.
void set_frame_size(int32_t width, int32_t height);

extern VIEW_OVERLAYS g_view_overlays;
