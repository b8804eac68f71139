#pragma once
// The operations of the one view window (database/VIEW_WINDOW.h holds its centre, zoom and
// crosshair position, there called previous_centre, and the scale state): the conversion between
// database coordinates and client pixels, and everything that changes the shown window: zoom
// steps, zoom to a box or to the data, set centre and zoom, bring a point into view, pan, and
// crosshair steps. Zoom 1.0 is true size on the calibrated screen. The pixel mapping is the
// renderer's (db_to_screen, g_view_scale, g_view_box, g_view_centre), kept in step with the
// window by the mapping hook installed here, so every drawer sees the same window. Database y
// grows upwards, pixel y downwards; every conversion rounds half away from zero.
// User-interface thread only.

#include "database/VIEW_WINDOW.h"
#include "foundation/geometry_types.h"

#include <cstdint>

struct VIEW_CALIBRATION {
    double pixels_per_mm_x = 96.0 / 25.4;
    double pixels_per_mm_y = 96.0 / 25.4;
    int32_t char_width = 7;
    int32_t char_height = 16;
    uint32_t window_text_colour = 0;
    uint32_t grey_text_colour = 0x808080;
    // The operating system's densities, pixels per millimetre.
    double os_pixels_per_mm_x = 96.0 / 25.4;
    double os_pixels_per_mm_y = 96.0 / 25.4;

    // Stored calibration values of 0 mean "not calibrated": the device densities (dots per inch)
    // are used then. Also sets the crosshair arm size from the screen height in pixels.
    void init(double device_dpi_x, double device_dpi_y, int32_t screen_height, double stored_x,
              double stored_y);
};

extern VIEW_CALIBRATION g_view_calibration;
// The crosshair in client pixels, kept in step with the cursor.
extern lPOINT g_last_pixel;
extern double g_reference_zoom;
extern double g_previous_zoom;
extern lPOINT g_crosshair_arm;
// View option bit 7: arrow steps that leave the window pan the view.
extern bool g_pan_at_view_margins;

// The crosshair position (the cursor of tools, markers and exports).
inline lPOINT view_cursor() {
    return g_view_window.previous_centre;
}

// Database units per millimetre of the current database.
double db_units_per_mm();
// 0.001 <= z <= the zoom ceiling.
bool is_valid_zoom(double z);

// Connects the view window to the renderer's mapping (idempotent; the operations below do it).
void install_view_window_hooks();
// Base scale and ceiling from the calibration and the database units; re-clamps the zoom.
void recalc_scale();
// The client area changed to cx x cy pixels (the widget size).
void set_client_size(int32_t cx, int32_t cy);
// Clamps and stores a zoom (user_zoom marks the change as the user's), recomputing scale,
// visible box and grid.
void apply_zoom(double z, bool user_zoom);
// Zoom by 1.39 in or out. With anchor 1 the database point under `pixel` (the crosshair pixel
// when null) stays under it; anchor 0 centres on that point; other anchors keep the centre.
// Beeps and does nothing while the interface is locked.
void zoom_step(bool in, const lPOINT* pixel, int anchor);
// Makes r fill 90% of the client area. cursor_mode > 0 puts the crosshair on r's middle, < 0 on
// the origin when visible (else the middle) and does not redraw.
void zoom_to_rect(const lRECT& r, int cursor_mode, bool user_zoom);
// zoom_to_rect on the extent of the selected elements, crosshair on its middle.
void zoom_to_selection();
// Zooms on the visible data (no redraw of its own).
void zoom_extents(bool include_origin, bool with_frame, bool user_zoom);

// Zoom and insert options, bit 0: To Show All leaves the origin out (the menu's "...Include
// ( &0,0 )" is checked while the bit is clear); bit 1: arc chamfer mode of the insert tools.
constexpr uint8_t k_show_all_without_origin = 1;
extern uint8_t g_zoom_insert_options;
// To Show All: zoom_extents with the origin unless the option leaves it out, without the frame.
// No redraw of its own.
void zoom_show_all(bool user_zoom);
// The view fits the data after an import: at once (as To Show All, not a user zoom) and, while a
// view exists, once more just before its next drawing, so that a client area that is still
// being laid out when the import ends (the window at start-up) shows all the data in its first
// picture. No redraw of its own.
void zoom_to_imported_data();
// Called by the view before it draws: runs the fit that zoom_to_imported_data left for it.
// True when it did.
bool apply_pending_data_fit();
// Forgets a fit left for the next drawing (the view goes, or the user zoomed meanwhile).
void cancel_pending_data_fit();
// Centres on (x, y) at the clamped zoom and moves the crosshair there; false (with a beep when
// redraw is asked) for a point outside the coordinate limits.
bool set_view(double z, int32_t x, int32_t y, bool redraw, bool user_zoom);
// Stores the centre and recomputes the visible box; nothing else.
void set_center(int32_t x, int32_t y);
// Brings a point into view: moves the crosshair there, recentring when it is not visible.
void center_on(int32_t x, int32_t y, bool redraw);
lPOINT pixel_to_db(int32_t px, int32_t py);

// Moves the crosshair to a database point (to the centre when the point is not visible) and
// recomputes its pixel; tells the view to redraw its overlays.
void set_cursor(int32_t x, int32_t y);

// Direction codes of the pan operations.
constexpr int k_dir_right = 1, k_dir_up = 2, k_dir_left = 4, k_dir_down = 8;
// Arrow keys (fraction 0: a crosshair step, 1 pixel when fine, else 14 pixels or to the next grid
// line) and Ctrl+arrows (fraction 0.9 of the visible box: a pan).
void pan_or_step(bool fine, double fraction, int direction);
// Moves centre and crosshair by 90% of the visible box; beeps and changes nothing when the moved
// window leaves the coordinate limits.
void pan_screen(int direction);
void set_center_at(int32_t x, int32_t y);
// n client pixels in database units per axis, each rounded and at least 1.
lPOINT pixel_step(int n);
// How far from the crosshair a tool's click picks an element: 8 client pixels in database units
// (at least 1).
uint32_t pick_distance();
// Minus: to the reference zoom, or back to the zoom in force before.
void toggle_reference_zoom();
void set_reference_zoom();
