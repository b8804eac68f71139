/*
 * Calibration takes two calls of calibrate_screen: the first places a square of known size as the
 * job frame, the second measures in pixels what the user made of it and divides by the nominal
 * millimetres. The job frame and METRIC_UNITS carry the state between the calls, so the unit mode
 * must be the same in both. Only the stored densities are written here; the running
 * g_view_calibration stays as it is until a restart.
 */
#include "view/screen_calibration.h"

#include "foundation/c_number.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"

#include <cmath>
#include <cstdlib>

double g_stored_pixels_per_mm_x = 0.0;
double g_stored_pixels_per_mm_y = 0.0;

namespace {

bool within_two_percent(double measured, double reference) {
    // A density reported as 0 matches nothing, and the division is avoided.
    if (reference == 0)
        return false;
    const double r = measured / reference;
    // 3.85 measured against 3.78 gives 1.019 and passes; 3.90 gives 1.032 and does not.
    return r >= 0.98 && r <= 1.02;
}

} // namespace

void load_stored_calibration() {
    const auto density = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    g_stored_pixels_per_mm_x = density(g_app_settings.get(k_stored_pixels_per_mm_x));
    g_stored_pixels_per_mm_y = density(g_app_settings.get(k_stored_pixels_per_mm_y));
}

CString ratio_text(double x, double y) {
    return c_real_fixed(x, 3) + " X " + c_real_fixed(y, 3);
}

bool is_short_move(const VIEW_CALIBRATION& calibration, double factor_mm, int dx, int dy) {
    // One short axis is enough: at 4 pixels per mm and a factor of 2 the limit is 8 pixels, so a
    // movement of 20 by 7 is still short.
    return std::abs(dx) < round_to_int_saturating(calibration.pixels_per_mm_x * factor_mm) ||
           std::abs(dy) < round_to_int_saturating(calibration.pixels_per_mm_y * factor_mm);
}

bool calibrate_screen(bool finish, double os_ppmm_x, double os_ppmm_y) {
    const VIEW_CALIBRATION& cal = g_view_calibration;
    if (!finish) {
        const CString now = ratio_text(cal.pixels_per_mm_x, cal.pixels_per_mm_y);
        const CString os = ratio_text(os_ppmm_x, os_ppmm_y);
        if (!ask_continue(
                "The purpose of this operation is to accurately calibrate your screen so that\n"
                "at zoom level 1.0 objects will show at accurate dimensions on screen.\n"
                "It is also useful for adjusting screen aspect ratio (so that a circle will not "
                "show\nas an oval).\n"
                "You will be prompted to size a rectangle on screen so that it shows as a square\n"
                "of given dimensions. The dimension is 2 inches if you are in English mode\n"
                "or 6 cm in metric.\n\n"
                "Current settings for the screen resolution in %s: %s\nOperating system reports: "
                "%s",
                "pixels per mm", now.GetString(), os.GetString()))
            return false;
        // A margin of an eighth of the English square's side, which is 20000 times RESOLUTION at
        // zoom 1; it keeps the frame off the corner of the view.
        const int32_t q = RESOLUTION * 10000 / 4;
        const lPOINT lower_left(g_view_box.xmin + q, g_view_box.ymin + q);
        const double r = RESOLUTION * (METRIC_UNITS ? 60000.0 : 20000.0);
        // Dividing by the zoom keeps the square's size on the screen the same: at zoom 2 it spans
        // half as many units.
        const int32_t d = round_to_int_saturating(r / g_view_window.zoom);
        const lRECT frame(lower_left.x, lower_left.y, lower_left.x + d, lower_left.y + d);
        set_frame_rect(frame);
        center_on(frame.xmax, frame.ymax, true);
        return true;
    }
    const lRECT frame = job_frame();
    // The sides of the prompted squares in millimetres: 6 cm, or 2 inches of 25.4 mm.
    const double s = METRIC_UNITS ? 60.0 : 50.8;
    // The difference is taken in double, so a very wide frame cannot overflow 32 bits. A metric
    // frame 240 pixels wide gives 240 / 60 = 4 pixels per mm.
    const int32_t wx = round_to_int_saturating((double(frame.xmax) - frame.xmin) * g_view_scale.sx);
    const int32_t wy = round_to_int_saturating((double(frame.ymax) - frame.ymin) * g_view_scale.sy);
    double mx = wx / s;
    double my = wy / s;
    // The running calibration is compared first; a match on both axes leaves the stored values and
    // the settings untouched.
    if (within_two_percent(mx, cal.pixels_per_mm_x) &&
        within_two_percent(my, cal.pixels_per_mm_y)) {
        show_info_or_status(true, "Old settings were accurate and have beed preserved");
        return true;
    }
    if (within_two_percent(mx, os_ppmm_x) && within_two_percent(my, os_ppmm_y)) {
        // A match with the system's densities is stored as 0, so later changes of those are
        // followed. mx and my take the system's values only for the message below.
        g_stored_pixels_per_mm_x = g_stored_pixels_per_mm_y = 0;
        mx = os_ppmm_x;
        my = os_ppmm_y;
    } else {
        g_stored_pixels_per_mm_x = mx;
        g_stored_pixels_per_mm_y = my;
    }
    // Both branches come here, so falling back to the system's densities also replaces an older
    // calibration in the settings.
    g_app_settings.set(k_stored_pixels_per_mm_x, g_stored_pixels_per_mm_x);
    g_app_settings.set(k_stored_pixels_per_mm_y, g_stored_pixels_per_mm_y);
    show_info("You must close and restart %s for changes to take effect.\nNew resolution is: %s %s",
              g_app_title.GetString(), ratio_text(mx, my).GetString(), "pixels per mm");
    return true;
}
