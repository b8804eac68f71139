#pragma once
// The screen grid: a lattice of points over the data that the crosshair can snap to. The grid is
// anchored (fixed in the database plane, snapping on) or dragged (passing through the crosshair,
// snapping off), with a fixed interval or one that adapts to the zoom so that points stay at
// least about 100 mil (fixed) or 275 mil (variable) apart on the calibrated screen. The option
// bits live in the settings' view options byte: bit 0 shown, bit 1 variable, bit 2 dragged.
// User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <vector>

constexpr uint8_t k_view_opt_grid_shown = 0x01;
constexpr uint8_t k_view_opt_grid_variable = 0x02;
constexpr uint8_t k_view_opt_grid_dragged = 0x04;
constexpr uint8_t k_view_opt_full_screen_cursor = 0x10;
constexpr uint8_t k_view_opt_board0_visible = 0x20;
constexpr uint8_t k_view_opt_pan_at_margins = 0x80;

// Where the settings file keeps the spacing asked for (0 in a file that never held one: the
// default spacing stays).
inline constexpr Setting<int32_t> k_grid_spacing_x{3536};
inline constexpr Setting<int32_t> k_grid_spacing_y{3540};

struct SCREEN_GRID {
    // The spacing asked for, database units, each at least 1.
    lPOINT spacing_setting{100000, 100000};
    // The spacing in use at the current zoom.
    lPOINT spacing{100000, 100000};
    lPOINT origin;
    bool snapping = false;
    bool follows_crosshair = false;
    bool too_dense = false;

    // Stores the spacing asked for (0 becomes 1), in the settings record too, and recomputes.
    void set_spacing(int32_t x, int32_t y);
    // After every zoom change and option change.
    void recompute();
    // mode 0 toggles shown, 1 fixed/variable, 2 anchored/dragged.
    void set_option(int mode);
    // p - origin rounded to whole spacings per axis (halves away from zero), + origin.
    lPOINT snap(lPOINT p) const;
    // The same for a real point: each coordinate first rounded to an integer (halves away from
    // zero).
    void snap_point_real(dPOINT& p) const;
    // The crosshair point tools start from: with Auto-Snap active and an element within its
    // tolerance, the crosshair moved onto that element; else the snapped cursor when snapping,
    // moved to a visible neighbour when the snapped point lies just outside the view.
    lPOINT snap_cursor();
    // The client pixels of the grid points over the visible box (empty when the grid is hidden
    // or too dense); with at_crosshair the grid first passes through the cursor.
    std::vector<lPOINT> visible_points(bool at_crosshair);
};

extern SCREEN_GRID g_screen_grid;

// With different x and y spacings and not single: both effective spacings separated by a blank;
// else the effective x spacing; in the user unit with its decimals, trailing zeros removed.
CString grid_spacing_text(bool single);

// Auto-Snap: bit 7 of the pick flags and the tolerance (database units) in the settings.
bool auto_snap_active();
int32_t auto_snap_tolerance();
void set_auto_snap(bool active, int32_t tolerance);
// Moves the crosshair onto the closest active element (its nearest point, brought into view)
// when one lies within the tolerance (-1: any distance); with Align To Endpoints Only only the
// ends of traces and arcs count. False, the crosshair left, when none does.
bool snap_to_closest_element(int32_t tolerance);

uint8_t view_options();
void set_view_options(uint8_t options);
// Takes the grid spacing and the panning at the view's margins kept in the settings.
void load_screen_grid_settings();
