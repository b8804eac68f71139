#pragma once
// Generate Polygon Outlines: the pads (and with "TracesAlso" the traces, arcs and routing paths)
// of the chosen layers replaced by their outlines, grown by an X and a Y margin, as polygons or
// as F trace contours. With a destination layer the elements stay and their outlines go to the
// destination (the next source layer's to the next layer, after each source layer that made
// outlines); "Same" replaces them in place (recorded for undo). Polygons and components stay as
// they are; an element whose aperture's larger size is below the minimum size is kept.
//
// The settings text of the automation property OutlinesSettings: "TracesAlso=True, F=False,
// MinSize=..., XMargin=..., YMargin=..." (lengths in the display unit, the margins as typed:
// the parameters keep them doubled, the total growth of the aperture's size). Setting it reads
// the items by key (any case, "DCode" accepted and ignored); an unknown key or a bad value
// stops the text with nothing of it taken.
//
// Failures: error 50 "The shape of D%d is undefined", "Margin too big for D Code %d" (what was
// done stays, in the caller's undo step), error 10 "Layer number higher than 255".
// User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

#include <cstdint>
#include <string>

// Flag bits of the outline parameters.
enum : uint8_t {
    k_outline_clear_destination = 1,
    k_outline_in_frame = 2,
    k_outline_traces_also = 4,
    k_outline_milestone = 8,
    k_outline_f_traces = 16,
    k_outline_current_dcode = 32,
};

struct OUTLINE_PARAMS {
    uint8_t flags = 0;
    int32_t min_size = 0;  // database units
    int32_t x_margin2 = 0; // twice the X margin (database units)
    int32_t y_margin2 = 0;
};

// The process-wide parameters and the remembered layers of the Outlines sheet (emptied when the
// element database is cleared).
extern OUTLINE_PARAMS g_outline_params;
extern LAYER_CHOOSER_BASE g_outline_layers;
void install_outline_reset_hook();

CString outline_settings_text(const OUTLINE_PARAMS& params);
// False with `error` naming the item for an unknown key or a bad value; params then unchanged.
bool parse_outline_settings(const std::string& text, OUTLINE_PARAMS& params, CString* error);

struct OUTLINE_COUNTS {
    int outlined = 0; // elements outlined
    int made = 0;     // polygons or F traces stored
};

// Runs the generation over the source layers into `destination` (0: the same layers) inside
// the caller's undo step and commits; reports "%s generated" with "polygon" or "F trace".
OUTLINE_COUNTS generate_polygon_outlines(const LAYER_CHOOSER_BASE& sources, int destination,
                                         const OUTLINE_PARAMS& params);
