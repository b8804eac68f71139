/*
 * Loads the settings, then fills the screen grid's spacing and recomputes it.
 */
#include "app/settings_at_start.h"

#include "foundation/APP_SETTINGS.h"
#include "foundation/units.h"
#include "geometry/transform.h"
#include "view/SCREEN_GRID.h"

void load_settings_at_start(const char* name) {
    TRANSFORM_STATE transform;
    g_app_settings.persist(1, name);
    const int32_t spacing = 10 * RESOLUTION;
    const int32_t x = g_app_settings.get(k_grid_spacing_x),
                  y = g_app_settings.get(k_grid_spacing_y);
    // Each axis falls back separately: a stored x of 0 with y of 25 gives {spacing, 25}.
    g_screen_grid.spacing_setting = {x > 0 ? x : spacing, y > 0 ? y : spacing};
    g_screen_grid.recompute();
    transform.restore();
}
