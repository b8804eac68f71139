#pragma once
// Screen calibration: the user sizes a square of known size (2 inches in an English database,
// 6 cm in a metric one) on the monitor with a ruler, and the measured pixel densities become the
// stored calibration that the view uses from the next start (0 means: use the operating
// system's densities). User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "platform/CString.h"
#include "view/view_window_ops.h"

// The stored calibration, pixels per millimetre; 0 when not calibrated.
extern double g_stored_pixels_per_mm_x;
extern double g_stored_pixels_per_mm_y;
// Where the settings file keeps it.
inline constexpr Setting<double> k_stored_pixels_per_mm_x{3520};
inline constexpr Setting<double> k_stored_pixels_per_mm_y{3528};
// The stored calibration from the settings record (a value that is not a positive finite
// density, a damaged file's for instance, reads as 0: the operating system's value is used).
void load_stored_calibration();

// "%.3f X %.3f".
CString ratio_text(double x, double y);
// A pointer movement counts as a drag only when it reaches factor millimetres on the calibrated
// screen in both axes.
bool is_short_move(const VIEW_CALIBRATION& calibration, double factor_mm, int dx, int dy);

// Start (finish false): asks, then puts the reference square as the job frame at the lower left
// of the view and brings its upper-right corner (the one the user drags) into view. Finish:
// measures the frame and stores the new calibration, in the settings record too (the settings
// file keeps it for the next start). os_ppmm_x/y are the operating system's
// densities. False when the user declined or nothing was carried out.
bool calibrate_screen(bool finish, double os_ppmm_x, double os_ppmm_y);
