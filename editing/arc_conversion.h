#pragma once
// Arc conversion: arcs broken into quadrant arcs (no arc element spans more than one quadrant)
// or replaced by chords (straight traces of the arc's aperture) under one of four criteria, for
// the visible layers (Tools > Convert Arcs) or for the selection (Edit > Edit Selection >
// Special). Each run is one undo step: the converted arcs are deleted with undo records and their
// pieces committed beside them (a selected arc's pieces stay selected). A run that converts
// nothing records nothing. User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "geometry/CHORD_PARAMS.h"

#include <cstdint>
#include <string>

namespace settings_field {
// The chord parameters. Lengths are database units (0: the default), angles hundredths of a
// degree (0: the default), the mode is stored plus one (0: the default, Sagitta).
inline constexpr Setting<uint8_t> chord_mode_plus_one{4128};
inline constexpr Setting<int32_t> chord_max_length{4132};
inline constexpr Setting<int32_t> chord_min_length{4136};
inline constexpr Setting<int32_t> chord_sagitta{4140};
inline constexpr Setting<uint16_t> chord_angle_centi{4152};
inline constexpr Setting<uint16_t> chord_bounded_angle_centi{4154};
} // namespace settings_field

// The stored chord parameters with the defaults filled in (Sagitta; 4 mil, 10 degrees, 4 mil,
// 10 degrees, 1 mil).
CHORD_PARAMS stored_chord_params();
void store_chord_params(const CHORD_PARAMS& params);
// Registers the length fields for conversion with the job's units (once).
void register_chord_unit_settings();

// A chord angle is accepted when 0 < a <= 90.
bool valid_chord_angle(double degrees);

// The automation form: a mode name ("Length", "Angle", "Bounded angle", "Sagitta", any case) and
// its values in user units (lengths) or degrees. False for an unknown mode or a value out of
// range (nothing written).
bool chord_params_from_mode(const std::string& mode, double value, double value2,
                            CHORD_PARAMS& out);

// The last run's counts: arcs converted and pieces (chords or quadrant arcs) made.
extern int g_arcs_converted;
extern int g_arc_pieces;

// Quadrant arcs over the visible layers with data; the status line reports.
bool break_active_arcs_into_quadrants();
// Chords (stored parameters) over the visible layers with data; the status line reports.
bool convert_active_arcs_to_chords();
// The selection's arcs as chords (chords true) or quadrant arcs; an information box reports.
// -1 when the step-and-repeat question was declined, else the number of arcs converted.
int convert_selected_arcs(bool chords);
// True when the selection holds an arc (shown and visible).
bool selection_has_arcs();
