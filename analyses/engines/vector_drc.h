#pragma once
// The vector design-rule engine: the gaps of each checked board layer measured on the exact
// geometry of its elements, never on merged or rendered copper. Every element (pad flash,
// trace, arc, region, the strokes of text) contributes its own outline with straight and
// circular edges as the element outliner builds it (arcs stay arcs, no chords). Regions come
// cleaned and grown by the element sets' swell of 0.01 mil (view/element_outline_sets.h), so
// that regions drawn with cut-in lines lose them and regions that meet overlap, as in the
// merged copper; the swell is given back to their gaps and to the gaps' ends (a grown outline
// is the region's sum with a disc, so the gap stays exact). Elements that overlap or touch
// (within one database unit) form one copper area, one net of the board layer; the gap between two
// areas is the smallest exact edge distance between an element of one and an element of the
// other, which is the distance of the areas themselves (an area is the union of its elements).
// A gap between two pads is a pad to pad gap (code 2), between a pad and anything else a trace
// to pad gap (3), else a trace to trace gap (1); regions count as traces, or as pads when the
// polygons-as-pads setting is on. A gap below the rule of its kind (with the kind's option bit
// on) is a violation; along one pair of areas the findings within 20 mil of a closer one are
// dropped, so a long run of too-close copper is one finding at its closest place.
//
// Layers with clear-polarity data or a negative state have no exact union of elements: they
// are measured on their merged copper as the contour engine measures them, and the note names
// them. Annular rings are left to the contour and raster checks (the note says so when the
// ring option is on). Violations are appended in board layer order. A user abort polled on
// the way throws. User-interface thread only.

#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <vector>

// One gap between two areas of a board layer (tests, the histogram and the bench).
struct VECTOR_GAP {
    int board_layer = 0;
    int area1 = 0, area2 = 0; // area numbers of the board layer, area1 < area2
    int32_t code = 0;         // 1, 2 or 3
    double distance = 0;      // exact, database units
    END_PTS points;           // the two closest points (rounded)
};

// The gaps of the layers below `limit` (database units): every pair of areas closer than the
// limit with its smallest gap (one per pair), or, with all_places, also the further places of
// the pair that lie 20 mil or more from a closer one. With `rules`, only the gaps below the
// rule of their kind (drc_spacing_rule, the distance rounded to a unit) count, so that a closer
// place of a pair that breaks no rule never stands in for one that does.
std::vector<VECTOR_GAP> vector_area_gaps(const LAYER_CHOOSER_BASE& layers, int32_t limit,
                                         bool polygons_as_pads, bool all_places,
                                         const lRECT* frame = nullptr, CString* note = nullptr,
                                         const DRC_PARAMETERS* rules = nullptr);

// One element narrower than a limit (tests and the bench): the two points of its narrowest
// place and its width, exact.
struct VECTOR_WIDTH {
    int board_layer = 0;
    double distance = 0;
    END_PTS points;
};

// The elements of the layers narrower than `limit` (database units), each measured on its own
// exact outline at its narrowest place: a trace or arc its stroke, a flash its shape, a region
// its narrowest neck (given back the region's growth). Layers with clear data are measured on
// their merged copper. A neck that two elements make where they barely overlap is no element's
// width: the raster measure (raster_area_widths) finds it. The vector check of the menu reports
// these against the copper width rule (drc_min_width).
std::vector<VECTOR_WIDTH> vector_element_widths(const LAYER_CHOOSER_BASE& layers, int32_t limit,
                                                const lRECT* frame = nullptr);

// The check: the gaps below the rules as violations, appended to `out`; `note` receives what
// was not measured exactly (empty when everything was). The number of violations added.
int run_vector_engine(const DRC_PARAMETERS& rules, const LAYER_CHOOSER_BASE& layers,
                      std::vector<CDRCViolation>& out, const lRECT* frame = nullptr,
                      CString* note = nullptr);
