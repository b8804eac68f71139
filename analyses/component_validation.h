#pragma once
// Components > Validate Components: the placed components of each board side are checked
// against the copper of that side and against the board outline, and every problem becomes a
// marker of the marker navigator (view/markers.h):
// - package: "Package %s has overlapping pins" / "Package %s has all pins outside outline", once
//   per package and side;
// - board outline (resistors, capacitors, diodes, ICs: the polarised-or-passive class):
//   "Component outside board outline", or "Component closer than %s to board outline" with the
//   margin in the display unit;
// - pins: "Pad too small", "Disconnected pin" (not for a pin over a drill hole or off the board),
//   "No connection to copper", "All pins connect to same copper" (not for resistors);
// - overlap: "Component overlaps other component" on both partners.
// Components inside step-and-repeat blocks are checked once per copy, every check at the copy's
// offset. A run never changes the job; the markers stay until the navigator is cleared.
// The options (margin, connectors also) live in the settings store. User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "foundation/geometry_types.h"
#include "foundation/values_with_units.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>

namespace settings_field {
// Validation options and the pad spacing prompt (the margin's and the spacing's unit codes as
// signed bytes, the spacing in thousandths of its unit).
inline constexpr Setting<uint8_t> comp_val_connectors_also{4017};
inline constexpr Setting<int8_t> comp_val_margin_unit{4018};
inline constexpr Setting<int8_t> pad_spacing_unit{4019};
inline constexpr Setting<uint32_t> pad_spacing_thousandths{4020};
inline constexpr Setting<double> comp_val_margin_value{4024};
} // namespace settings_field

// The options as values with their units (defaults 120 mil, connectors checked, 0.25 mm).
VALUE_WITH_UNITS comp_val_margin();
void set_comp_val_margin(const VALUE_WITH_UNITS& margin);
bool comp_val_connectors_also();
void set_comp_val_connectors_also(bool on);
VALUE_WITH_UNITS pad_spacing_setting();
void set_pad_spacing_setting(const VALUE_WITH_UNITS& spacing);

// The command is enabled: an active component layer (CMU or CML) holds a component.
bool validate_components_enabled();

// What a run found: the report text ("Layers %d <-> %d: validated OK" / "errors found" lines;
// empty when no side has both a component and a copper layer) and the markers added.
struct VALIDATION_RESULT {
    CString report;
    int markers = 0;
};
// The run without its boxes: the navigator's list is cleared first and filled.
VALIDATION_RESULT run_component_validation();

// Components > Validate Components: the run, then "No matching component and copper layers
// found" or the report in an information box and the marker navigator of the result windows
// ("Components Validation") when markers were added.
void validate_components();
