#pragma once
// Conversions between element forms that change D codes: full circles drawn with an aperture
// become flashes of round D codes (Convert Circles To Pads), and round apertures become drill
// tools or the reverse (Pads To Holes, Holes To Pads). Each is one undo step holding the
// elements it changed and the D codes and tools it made; the D codes it needs are found or made
// before any element changes, so a D code that cannot be made changes nothing. User-interface
// thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/APP_SETTINGS.h"

#include <cstdint>

namespace settings_field {
// Convert Circles To Pads: the circle's aperture width counts in the pad's diameter (the default
// answer of its question, kept from the last answer).
inline constexpr Setting<uint8_t> circles_include_dcode_width{3776};
} // namespace settings_field

// Every selected full circle (an arc with all quadrant bits) becomes a pad at its centre, of a
// round D code of the circle's diameter, plus the width of the aperture that drew it when
// include_width. One D code serves every circle of the same diameter; an existing round D code
// of that diameter is reused. The new pads keep the circles' layers and sublayers and become the
// selection. Returns the number converted ("%d circles converted" on the status line); -1 when
// the step-and-repeat question was declined or no D code could be made (nothing changed).
int convert_circles_to_pads(bool include_width);

// Pads to holes (direction 1: round apertures 'C' to drill tools 'N') or holes to pads
// (direction 0, the reverse) over the selected elements of the chosen layers in paint sublayers
// (nothing selected: nothing changes): every D code of the source shape gets a twin of the other
// shape with the same diameter (found or made from D2000) and its pads, traces, arcs and text
// blocks move onto it. Pads to holes also turns each partial arc of a round aperture into a rout
// path of the twin's tool. D codes of other shapes, and round ones with a hole, are left and listed
// in the message. Returns the number of elements transcoded; -1 when declined or when the walk
// failed (then nothing moved).
int transcode_pads_and_holes(uint8_t direction, const LAYER_CHOOSER_BASE& layers);
// ConvertPadsToHoles: the layer range text ("All", "a" or "a-b", 0 <= a <= b <= 255) converted
// pads to holes; -1 without a message for an invalid text.
int automation_convert_pads_to_holes(const char* layers);
