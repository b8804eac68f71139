/*
 * Computes the three stencil ratios and the texts that show them. selection_stencil_ratio takes
 * the wall thickness from the settings, measures the selection in the way the asked ratio needs,
 * and hands both to one of the plain formulas. The formulas do no unit conversion, so thickness
 * and measurements must both be in database units.
 */
#include "stencil/stencil_ratios.h"

#include "database/ELEMENT_TABLE.h"
#include "foundation/exceptions.h"
#include "foundation/number_text.h"
#include "polyops/selection_area.h"

#include <algorithm>
#include <cmath>

const char* stencil_ratio_name(STENCIL_RATIO kind) {
    switch (kind) {
    case STENCIL_RATIO::area:
        return "Area Ratio";
    case STENCIL_RATIO::surface_area:
        return "Surface Area Ratio";
    case STENCIL_RATIO::aspect:
        break;
    }
    return "Aspect Ratio";
}

double stencil_area_ratio(double L, double W, double T) {
    // The negated test also sends a NaN to the 0 result.
    if (!(L > 0 && W > 0 && T > 0))
        return 0.0;
    // With L = 20, W = 10 and T = 5 this is 200 / (2 x 30 x 5) = 0.66667.
    return (L * W) / (2.0 * (L + W) * T);
}

double stencil_aspect_ratio(double L, double W, double T) {
    if (!(L > 0 && W > 0 && T > 0))
        return 0.0;
    return std::min(L, W) / T;
}

double stencil_surface_area_ratio(double A, double C, double T) {
    if (!(C > 0 && T > 0))
        return 0.0;
    return A / (T * C);
}

double stencil_wall_thickness_db() {
    const VALUE_WITH_UNITS t = g_app_settings.get(settings_field::stencil_wall_thickness);
    if (t.unit < 0 || !std::isfinite(t.value) || !(t.value > 0))
        return 0.0;
    const double db = t.in_db_system() > 0 ? double(t.to_db()) : 0.0;
    // Zero stands for every unusable setting, and selection_stencil_ratio turns it into the
    // exception.
    return db > 0 && db < 0x7FFFFFFF ? db : 0.0;
}

double selection_stencil_ratio(STENCIL_RATIO kind) {
    const double T = stencil_wall_thickness_db();
    if (!(T > 0))
        throw KRV_EXCEPTION("The stencil wall thickness must be greater than 0");
    if (kind == STENCIL_RATIO::surface_area) {
        const AREA_AND_CIRCUMFERENCE m = selection_area_and_circumference();
        return stencil_surface_area_ratio(m.area, m.circumference, T);
    }
    const lRECT box = ELEMENT_TABLES[1].extent(true, false, true);
    if (box.is_inverted())
        return 0.0;
    // Converted to double before subtracting, so a very wide box cannot overflow the coordinate
    // type.
    const double L = double(box.xmax) - box.xmin, W = double(box.ymax) - box.ymin;
    return kind == STENCIL_RATIO::area ? stencil_area_ratio(L, W, T)
                                       : stencil_aspect_ratio(L, W, T);
}

CString stencil_ratio_value_text(double ratio) {
    return format_cstring("%.5f", ratio);
}

CString stencil_ratio_label() {
    return format_cstring(
        "For thickness %s",
        g_app_settings.get(settings_field::stencil_wall_thickness).to_text().GetString());
}
