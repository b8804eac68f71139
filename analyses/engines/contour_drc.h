#pragma once
// The contour design-rule engine: the copper of each checked board layer merged into areas (each
// area one net of that board layer), and
// - the gaps between different areas, measured by the edge-pair test of the width and spacing
//   checks (analyses/dfm/width_spacing.h): a gap whose two ends lie on pads is a pad to pad gap
//   (code 2), one pad end a trace to pad gap (3), else a trace to trace gap (1); a gap below the
//   rule of its kind (with the kind's option bit on) is a violation;
// - the annular rings of the drill holes: the copper area around a hole's centre, its closest
//   boundary less the hole's radius, against the ring rule of the layer's kind (outer 5, plane
//   7, other 6; a plane area holding more than one hole is a thermal, 8), and a hole on no
//   copper at all (9).
// Violations are appended in board layer order. A user abort polled on the way throws.
// User-interface thread only.

#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <map>
#include <vector>

class lPOLYGROUP;

// The copper layers a check looks at: the given layers that are active, hold data and carry
// copper (no drill, via, mask, paste or silkscreen layer).
bool is_contour_copper_layer(int layer);

// The copper layers of `layers` (is_contour_copper_layer) by their board layer number, in
// ascending order of board layers.
std::map<int, std::vector<int>> drc_board_layers(const LAYER_CHOOSER_BASE& layers);

// The copper of a layer merged into areas, both element tables; a negative layer's copper is
// the plane over its extent (a mil beyond it) that its drawn data is cut from (each run's
// polarity turned over), as the view and the raster show it.
lPOLYGROUP_CHAIN drc_layer_copper(int layer);

// A drill hole of the drill layers among `layers` (DRI, PTH and the drill types; not PAD): its
// centre and radius (the flash's box).
struct DRC_HOLE {
    lPOINT centre;
    int32_t radius = 0;
};
std::vector<DRC_HOLE> drc_drill_holes(const LAYER_CHOOSER_BASE& layers);

// The spacing rule for a gap of `code` (k_drc_trace_trace, k_drc_pad_pad, k_drc_trace_pad): 0 when
// that check is off. The largest rule that is on: how near the engines look.
int32_t drc_spacing_rule(const DRC_PARAMETERS& rules, int32_t code);
int32_t drc_largest_spacing_rule(const DRC_PARAMETERS& rules);
// The violation of a gap between the two points.
CDRCViolation drc_gap_violation(const END_PTS& points, int32_t distance, int board_layer,
                                int32_t code);

// The gaps and rings of the layers (picked layers of the sheet), appended to `out`. The frame,
// when given, keeps only the copper inside it. The number of violations added.
int run_contour_engine(const DRC_PARAMETERS& rules, const LAYER_CHOOSER_BASE& layers,
                       std::vector<CDRCViolation>& out, const lRECT* frame = nullptr);

// Keeps the groups whose box lies wholly inside `frame`; the others are freed.
void keep_groups_inside(lPOLYGROUP_CHAIN& chain, const lRECT& frame);

// The same gap measure on a prepared set of areas (tests and the bench): pads are the outlines
// that make an end a pad end.
int check_area_gaps(const DRC_PARAMETERS& rules, int board_layer, const lPOLYGROUP_CHAIN& areas,
                    const std::vector<const lPOLYGROUP*>& pads, std::vector<CDRCViolation>& out);
