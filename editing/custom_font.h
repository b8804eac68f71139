#pragma once
// The custom stroke font as editable layers. "Show Custom Font" puts character 32 + i on layer
// i + 1 (layers 1 to 95, each named by its character, "space", "slash", "colon" and "backslash"
// for the four that cannot be names): three zero-size reference pads mark the origin, the cell's
// top-right corner and the advance, strokes become traces and dots pads of a 10-mil round D code.
// "Change Custom Font" reads those layers back and writes the font in the wide form.
//
// Both work on the job's element tables (user-interface thread only) and throw KRV_EXCEPTION with
// the user's message on failure. Change checks every layer before it writes anything, so a
// failing layer leaves the font file as it was. The caller brackets them as one edit.

#include "platform/CString.h"

inline constexpr int k_custom_font_style = 7;

// The layer name of glyph i (character 32 + i).
CString glyph_layer_name(int glyph);

// Builds the glyph layers of a style's font; returns the font file's path. Throws "This
// operation can only be done when no data is loaded. Do \"File > New\"" while any layer holds
// data, "Cannot create text D Code" when no round D code can be had, and the font reader's
// errors.
CString show_custom_font(int style);

// Writes the glyph layers as the font of the style (for "Custom": the user's copy in the
// settings folder, never the shipped file); returns the path written. Throws the per-layer
// messages ("Layer %d must contain only pads and linear traces", "... only 3 pads", "... exactly
// 3 pads. Have found %d", "Horizontal pads have different Y coordinates in layer %d", "Pads have
// no Y displacement in layer %d") or "Can't write file" when the file cannot be replaced.
CString update_custom_font(int style);
