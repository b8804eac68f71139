#pragma once
// Shave Pads vs Trace and Shave Selected: pads cut back from their neighbours to a gap.
// Shave Pads vs Trace: each selected pad's outline is intersected with the one selected trace's
// outline grown by the gap; each non-empty piece, grown by a hair (half of a twentieth of the
// gap, of 0.1 user units at most) so that no sliver of copper stays on its edge, becomes a
// scratch polygon over the pad; the pads themselves are not changed. Shave Selected: one pad
// (and a pad partner) replaced by its outline cut flat. Lengths are database units.
// User-interface thread only; the Boolean engine's exceptions pass.

#include "database/DBP.h"

#include <cstdint>
#include <memory>
#include <vector>

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

struct PADS_AND_TRACE {
    int layer = 0;
    std::vector<DBP> pads;
    DBP trace;
};

// Collects the selection's pads and its one trace (step-and-repeat blocks, text blocks and
// scratch groups skipped). Null when usable; otherwise the refusal: "Selection should be in one
// layer only", "Selection should contain pads and one trace only", "There are no pads in the
// selection" or "There is no trace in the selection".
const char* collect_pads_and_trace(PADS_AND_TRACE& out);
// The scratch polygons that shave the pads to the gap, pushed into `out`; their number (0: the
// pads are already at the gap).
int pad_shaving_polygons(const PADS_AND_TRACE& plan, int32_t gap, lPOLYGROUP_CHAIN& out);

// Shave Selected: one pad cut back from a partner (another pad, a trace or an arc) of its layer.
struct SHAVE_PAIR {
    DBP pad;     // the second selected element when it is a pad, else the first
    DBP partner; // the other one
};
// The two selected elements (visible layers): null when they are two pads, or a pad and a trace
// or arc, of one layer; else "Select two pads, or a pad and a trace, in one layer".
const char* collect_shave_pair(SHAVE_PAIR& out);
// The shaved outlines: the closest points of the two outlines d apart; when d is below the gap,
// the pad's outline is cut flat, square to the line between the closest points, (gap - d) / 2
// further back when the partner is a pad (which is cut back the same way) and gap - d when it
// is a trace or arc. Null when planned; else the refusal, "Pad
// shape is too complex" (an outline of more than one group) or "Gap is already large enough"
// (`distance` then holds d).
struct SHAVE_CUTS {
    int32_t distance = 0;
    std::unique_ptr<lPOLYGROUP> pad;     // the pad's new outline
    std::unique_ptr<lPOLYGROUP> partner; // a pad partner's new outline (null for a trace)
};
const char* plan_pair_shave(const SHAVE_PAIR& pair, int32_t gap, SHAVE_CUTS& out);
// The pad (and a pad partner) replaced by its shaved outline as a polygon of its layer and
// sublayer, waiting in the pending unselected table; the replaced pads recorded for undo and
// deleted. The number of pads replaced. Runs inside the caller's edit bracket.
int apply_pair_shave(const SHAVE_PAIR& pair, SHAVE_CUTS& cuts);
