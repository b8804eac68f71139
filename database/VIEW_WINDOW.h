#pragma once
// The view window of the job: centre, zoom (magnification; larger shows less) and the previous
// centre, saved in and restored from the job file, with the limits that keep it sane. The rest
// of the view (mapping, grid, cursor) is reached through the element store's services
// (database/db_services.h), which the view fills; without it the window only keeps its numbers.
// User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>

struct VIEW_WINDOW {
    lPOINT centre;
    double zoom = 1.0;
    lPOINT previous_centre;

    // Centre and previous centre within +/-1,000,000,000 and 0.001 <= zoom <= the ceiling.
    bool is_valid() const;
    // Clamps to the floor and the ceiling; a change sets the view-dirty flag (and with mark the
    // view-changed bit) and is announced. Always applies the scale and recomputes the mapping.
    void set_zoom(double new_zoom, bool mark);
    void apply_scale() const;
    // False for an invalid point.
    bool set_center_and_zoom(double new_zoom, const lPOINT& point, bool mark);
    // Takes over a saved window (nothing when its centre is invalid).
    void restore(const VIEW_WINDOW& saved);
    // Centres on a box and zooms so that it fills the client area times factor; a single point
    // counts as a box of 10000 x RESOLUTION. False without a client area.
    bool zoom_to_rect_scaled(const lRECT& box, double factor, bool mark);
    // Zooms so that the box takes factor of the visible area, unless it already does within the
    // tolerance (percent).
    void zoom_to_rect_relative(const lRECT& box, double factor, double tolerance_percent);
    // Moves the centre by pixels; false when the new centre is invalid or the same.
    bool pan_by_pixels(int dx, int dy);
};

// The process-wide view state beside the window.
struct ViewState {
    double sx = 1.0, sy = 1.0; // pixels per database unit at zoom 1
    double zoom_ceiling = 1.0e6;
    int client_width = 0, client_height = 0; // pixels
    lPOINT client_centre;                    // pixels
    double scale_x = 1.0, scale_y = 1.0;     // the view's current pixels per database unit
    lRECT view_box;                          // the visible area, database units
    uint8_t flags = 0;                       // bit 2: the view changed
};
constexpr uint8_t k_view_changed_bit = 4;

extern VIEW_WINDOW g_view_window;
extern ViewState g_view_state;

// max(client centre x, y) / (min(sx, sy) x 2147483647) + 0.0005.
double zoom_floor();
