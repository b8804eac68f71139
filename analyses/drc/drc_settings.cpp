/*
 * Copies the check rules between the raw settings image and DRC_PARAMETERS and limits the width
 * and resolution settings when they are read.
 */
#include "analyses/drc/drc_settings.h"

#include "foundation/units.h"

#include <algorithm>
#include <cstring>

DRC_PARAMETERS make_drc_parameters() {
    DRC_PARAMETERS p;
    // The first 60 bytes match the settings block; mask_mask, the last 4 of 64, is kept elsewhere
    // and copied separately.
    std::memcpy(static_cast<void*>(&p), g_app_settings.image() + drc_settings::k_rules_offset, 60);
    p.mask_mask = g_app_settings.get(drc_settings::mask_mask);
    return p;
}

void store_drc_parameters(const DRC_PARAMETERS& p) {
    std::memcpy(g_app_settings.image() + drc_settings::k_rules_offset, &p, 60);
    g_app_settings.set(drc_settings::mask_mask, p.mask_mask);
}

int32_t drc_min_width() {
    return std::max<int32_t>(0, g_app_settings.get(drc_settings::min_width));
}

void set_drc_min_width(int32_t width) {
    g_app_settings.set(drc_settings::min_width, std::max<int32_t>(0, width));
}

double raster_pixel_mils() {
    const double r = std::clamp(g_app_settings.get(drc_settings::raster_resolution), 0.005, 20.0);
    // Metric values count 0.01 mm, so 2.54 becomes 1 mil.
    return METRIC_UNITS ? r * 0.01 / 0.0254 : r;
}
