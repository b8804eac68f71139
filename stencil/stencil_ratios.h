#pragma once
// Stencil ratios: how a stencil opening compares with the stencil's wall. The wall thickness T
// is the kept setting `stencil_wall_thickness` (the value with the unit it was typed in); the
// area and aspect ratios use the box around the selected elements (L its width, W its height),
// the surface area ratio the selection's summed area A and circumference C:
//   area ratio          (L x W) / (2 x (L + W) x T)
//   aspect ratio        min(L, W) / T
//   surface area ratio  A / (T x C)
// An empty box gives 0. Every ratio refuses to run without a positive thickness (it would show
// infinity or no number). User-interface thread only (the selection and settings are
// process-wide).

#include "analyses/dfm/DFM_PARAMETERS.h"
#include "foundation/APP_SETTINGS.h"
#include "platform/CString.h"

#include <cstdint>

namespace settings_field {
// Decimal digits of the checkplot's numbers (0 to 3).
inline constexpr Setting<int32_t> checkplot_decimals{4200};
// The centre offset the sanity check allows, percent of the pad's size (0 to 100).
inline constexpr Setting<double> allowed_centre_offset_percent{4204};
} // namespace settings_field

enum class STENCIL_RATIO { area, surface_area, aspect };

// "Area Ratio", "Surface Area Ratio", "Aspect Ratio".
const char* stencil_ratio_name(STENCIL_RATIO kind);

// The ratios of a box L x W (database units) for a thickness T > 0 (database units); 0 for an
// empty box (L or W not above 0).
double stencil_area_ratio(double L, double W, double T);
double stencil_aspect_ratio(double L, double W, double T);
// A / (T x C); 0 when there is no circumference.
double stencil_surface_area_ratio(double A, double C, double T);

// The kept wall thickness in database units; 0 when it is not a positive length.
double stencil_wall_thickness_db();
// The ratio of the current selection. Throws KRV_EXCEPTION "The stencil wall thickness must be
// greater than 0" when the kept thickness is not positive; the surface area ratio's selection
// refusals are reported by the measure itself (and give 0).
double selection_stencil_ratio(STENCIL_RATIO kind);
// The value as the result box shows it ("%.5f") and its label ("For thickness %s" with the
// thickness and its unit).
CString stencil_ratio_value_text(double ratio);
CString stencil_ratio_label();
